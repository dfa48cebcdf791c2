#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QTest>
#include <QWidget>

#include <functional>

// The selection a painted list keeps under clicks with and without Shift and
// Ctrl, one table for every list that follows the same rules.
//
// Columns "clicks" (QString: "L3" a left click on row 3, "S3" with Shift,
// "C3" with Ctrl, space separated) and "after" (QList<int>: the rows
// selected afterwards).
inline void addPressRuleRows()
{
    QTest::addColumn<QString>("clicks");
    QTest::addColumn<QList<int>>("after");
    QTest::newRow("shift with no row clicked before: from the top") << "S2" << QList<int>{0, 1, 2};
    QTest::newRow("shift down from the row clicked") << "L1 S3" << QList<int>{1, 2, 3};
    QTest::newRow("shift up from the row clicked") << "L4 S2" << QList<int>{2, 3, 4};
    QTest::newRow("shift after a ctrl click extends from it") << "C4 S3" << QList<int>{3, 4};
    QTest::newRow("ctrl toggles rows") << "C1 C3 C1" << QList<int>{3};
}

// Clicks view as the clicks text of the table says, row r at rowPoint(r)
// (a place on the row away from its buttons).
inline void playClicks(QWidget *view, const QString &clicks, const std::function<QPoint(int)> &rowPoint)
{
    for (const QString &click : clicks.split(QLatin1Char(' '))) {
        const int row = click.mid(1).toInt();
        const Qt::KeyboardModifiers mods = click.at(0) == QLatin1Char('S')   ? Qt::ShiftModifier
                                           : click.at(0) == QLatin1Char('C') ? Qt::ControlModifier
                                                                             : Qt::NoModifier;
        QTest::mouseClick(view, Qt::LeftButton, mods, rowPoint(row));
    }
}
