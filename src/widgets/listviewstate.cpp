/*
 * Does the row arithmetic of the painted lists on plain numbers: the caller passes in the row
 * count, and the state keeps the first visible row within it.
 */
#include "widgets/listviewstate.h"

#include <QFontMetrics>
#include <QtGlobal>

int ListViewState::rowAt(int y, int count) const
{
    const int visible = qMin(count - firstRow, rowCount);
    if (visible <= 0 || y < 0)
        return -1;
    // With a pitch of 26, y = 26 gives row 0, y = 27 and y = 52 give row 1.
    const int k = y <= pitch ? 0 : (y - 1) / pitch;
    if (k >= visible)
        return -1;
    return firstRow + k;
}

QVector<QPair<int, int>> ListViewState::clampFirstRow(int count)
{
    QVector<QPair<int, int>> announced;
    // With 100 rows, 10 visible and firstRow 95, the view steps back to 90.
    if (count <= firstRow + rowCount && rowCount < count)
        firstRow = count - rowCount;
    if (count > rowCount) {
        announced.append(qMakePair(firstRow, count - rowCount));
    } else {
        firstRow = 0;
        announced.append(qMakePair(0, 0));
    }
    // Still reached with an empty list, or when no whole row fits and the step above set firstRow
    // to count.
    if (firstRow >= count) {
        firstRow = 0;
        announced.append(qMakePair(0, qMax(count - rowCount, 0)));
    }
    return announced;
}

bool ListViewState::wheel(int delta, int count)
{
    if (count <= rowCount)
        return false;
    if ((firstRow == 0 && delta > 0) || (firstRow == count - rowCount && delta < 0))
        return false;
    firstRow += delta / -40; // truncated toward zero: a notch of 120 is three rows
    firstRow = qBound(0, firstRow, count - rowCount);
    userScrolling = false;
    return true;
}

void ListViewState::recenter(int current, int count)
{
    if (userScrolling || rowCount == 0)
        return;
    // With 100 rows and 10 visible from 0, current row 50 gives 45, while 98 is capped at 90.
    if (current >= firstRow + rowCount)
        firstRow = qMin(current - rowCount / 2, count - rowCount);
    else if (current < firstRow)
        firstRow = qMax(current - rowCount / 2, 0);
}

int ListViewState::numberWidth(const QFontMetrics &metrics, bool showNumbers, bool alignNumbers, int count)
{
    if (!showNumbers || !alignNumbers || count <= 0)
        return 0;
    return metrics.horizontalAdvance(QLatin1Char('9')) * QString::number(count).size();
}
