// The painted download queue: which press hits which row button, how many
// rows fit and how it scrolls, what a row draws for its status, quality and
// progress, the hover frame, drops and the autoscroll of a held row.

#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QtTest>

#include "../../connectionguard.h"
#include "../../tooltipshown.h"
#include "dropurls.h"
#include "pressrules.h"
#include "selectionmark.h"
#include "downloads/downloadlistwidget.h"
#include "downloads/engine/downloadmodel.h"
#include "playback/playlistitem.h"
#include "widgets/tooltiptext.h"
#include "widgetprobe.h"

namespace {

using WidgetProbe::sendMove;

// Tests a DownloadListWidget over a DownloadModel by sending it presses, moves, wheel and tool tip
// events and by comparing painted pixels. row() and fill() make the queue entries, grab() turns
// the view into an image, and init() builds a new model and a shown view of 270 x 400 for every
// run, so nothing carries over between table rows. The coordinates rest on a row pitch of 62
// pixels: row 1 is reached by adding 62 to a position in row 0, row 2 by adding 124.
PlayListItem *row(const QString &name, const QString &status = QStringLiteral("waiting"),
                  const QString &format = QStringLiteral("64k"), qint64 total = 0, qint64 received = 0)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, name);
    item->setValue(PlayListItem::Status, status);
    item->setValue(PlayListItem::Format, format);
    // Both byte counts are stored as decimal text. With the default total of 0 a row has no known
    // size.
    item->setValue(PlayListItem::TotalBytes, QString::number(total));
    item->setValue(PlayListItem::ReceivedBytes, QString::number(received));
    item->setValue(PlayListItem::Speed, QStringLiteral("12.5KB/S"));
    return item;
}

// Appends to what the model already holds and does not clear it: a call with 3 and then one with 7
// leave 10 rows, the last seven again named from "track 0".
void fill(DownloadModel *model, int n)
{
    QList<PlayListItem *> rows;
    for (int i = 0; i < n; ++i)
        rows << row(QStringLiteral("track %1").arg(i));
    model->add(rows);
}

// The fixed format makes pixel() return opaque colours, which can be compared directly with qRgb()
// values and with another grab.
QImage grab(QWidget *w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_DownloadListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void init()
    {
        m_model.reset(new DownloadModel(QStringLiteral("queue"), nullptr));
        m_view.reset(new DownloadListWidget);
        m_view->resize(270, 400);
        m_view->setModel(m_model.data());
        m_view->show();
        // Events and grabs need a window that is really on screen, so no test starts before it is
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.data()));
    }
    void cleanup()
    {
        // The view goes first because it still refers to the model.
        m_view.reset();
        m_model.reset();
    }

    void rowButtons_data();
    void rowButtons();
    void pressRules_data();
    void pressRules();
    void selectedRowsShow();
    void rowsFitAndShortQueue();
    void wheelNotch_data();
    void wheelNotch();
    void progressBar_data();
    void progressBar();
    void qualityMarkAndStatusLook();
    void lowerLineKeepsClearOfItsNeighbours_data();
    void lowerLineKeepsClearOfItsNeighbours();
    void speedIsDrawnWhereTheLayoutPutsIt_data();
    void speedIsDrawnWhereTheLayoutPutsIt();
    void hoverFrameFromSecondMove();
    void dropQueuesNothing_data();
    void dropQueuesNothing();
    void autoscrollMovesPressedRow();
    void cutTitleReadInItsToolTip_data();
    void cutTitleReadInItsToolTip();

private:
    QScopedPointer<DownloadModel> m_model;
    QScopedPointer<DownloadListWidget> m_view;
};

// Crosses seven x with four y positions, 28 cases on both sides of each button edge. Start/stop
// covers x 210 to 229 and delete 231 to 249, both from 38 to 57 below the row's top; x 230 between
// them belongs to neither. So x 229 at 57 expects "startStop", while x 230 at 57 or x 229 at 58
// expects an empty string, meaning no signal.
void tst_DownloadListView::rowButtons_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QString>("signal");
    const int xs[] = {209, 210, 229, 230, 231, 249, 250};
    const int ys[] = {37, 38, 57, 58};
    for (int y : ys) {
        for (int x : xs) {
            QString expected;
            if (y >= 38 && y < 58) {
                if (x >= 210 && x <= 229)
                    expected = QStringLiteral("startStop");
                else if (x >= 231 && x <= 249)
                    expected = QStringLiteral("delete");
            }
            QTest::addRow("x%d T+%d", x, y) << x << y << expected;
        }
    }
}

void tst_DownloadListView::rowButtons()
{
    QFETCH(int, x);
    QFETCH(int, dy);
    QFETCH(QString, signal);
    fill(m_model.data(), 4);
    m_model->item(2)->setValue(PlayListItem::Status, QStringLiteral("downing"));
    QSignalSpy startStop(m_view.data(), &DownloadListWidget::signal_startStopDownload);
    QSignalSpy remove(m_view.data(), &DownloadListWidget::signal_deleteDownload);
    // Row 2 (top 124) is not selected: a button acts at once.
    QTest::mousePress(m_view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 124 + dy));
    QTest::mouseRelease(m_view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 124 + dy));
    // Both spies are checked in every case, so a press that sets off the wrong button, or both,
    // fails as well as one that sets off none.
    QCOMPARE(startStop.size(), signal == QLatin1String("startStop") ? 1 : 0);
    QCOMPARE(remove.size(), signal == QLatin1String("delete") ? 1 : 0);
    if (!signal.isEmpty()) {
        QSignalSpy &spy = signal == QLatin1String("delete") ? remove : startStop;
        // The signal's first argument is the row's index in the model.
        QCOMPARE(spy.first().first().toInt(), 2);
    }
    // The press selects row 2 and no other row whether or not it hit a button. Even the lowest
    // position, 124 + 58 = 182, still lies in that row.
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_model->isSelected(i), i == 2);
}

// Clicks with and without Shift and Ctrl, away from the row buttons.
void tst_DownloadListView::pressRules_data()
{
    // Fills the table for pressRules(), which fetches its columns by the names "clicks" and
    // "after".
    addPressRuleRows();
}

void tst_DownloadListView::pressRules()
{
    QFETCH(QString, clicks);
    QFETCH(QList<int>, after);
    fill(m_model.data(), 6);
    // Turns a row number into a point to click: row 3 gives y 206. At x 50 it is well left of the
    // buttons, which start at 210.
    playClicks(m_view.data(), clicks, [](int row) { return QPoint(50, 62 * row + 20); });
    QList<int> selected;
    // Collected in rising order, so the expected list has to be in rising order too, whatever the
    // order of the clicks.
    for (int i = 0; i < m_model->count(); ++i) {
        if (m_model->isSelected(i))
            selected << i;
    }
    QCOMPARE(selected, after);
}

// The rows a drag moves are the selected ones; the list, lying see-through
// on any skin, shows which they are.
void tst_DownloadListView::selectedRowsShow()
{
    fill(m_model.data(), 3);
    m_view->updateList();
    // Row 1 without 3 pixels at either side; its top is one row pitch down.
    const QRect second(3, DownloadListWidget::kRowPitch, m_view->width() - 6, DownloadListWidget::kRowHeight);
    // The lambda makes the change to be judged, selecting row 1 and refreshing the list. An empty
    // result means the selection shows well enough; otherwise the text becomes the failure
    // message.
    const QString missing = SelectionMark::shortOf(m_view.data(), second, [this] {
        m_model->setSelected(1, true);
        m_view->updateList();
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
}

void tst_DownloadListView::rowsFitAndShortQueue()
{
    // Six rows take 372 of the 400 pixels; the 28 left over do not count as a row.
    QCOMPARE(m_view->rowCount(), 6);
    QSignalSpy position(m_view.data(), &DownloadListWidget::positionChanged);
    fill(m_model.data(), 3);
    QVERIFY(!position.isEmpty());
    // The signal carries the first shown row and then the furthest row the list can scroll to.
    // Three rows in a view of six leave nothing to scroll, so both are 0.
    QCOMPARE(position.last().at(0).toInt(), 0);
    QCOMPARE(position.last().at(1).toInt(), 0);
    QCOMPARE(m_view->titles().size(), 3);
    // A press below the last row hits nothing.
    QCOMPARE(m_view->rowAt(62), 0);
    // A row's hit area starts one pixel after a multiple of 62: y 62 still belongs to row 0, and
    // row 2 ends at 186.
    QCOMPARE(m_view->rowAt(63), 1);
    QCOMPARE(m_view->rowAt(186), 2);
    QCOMPARE(m_view->rowAt(187), -1);

    fill(m_model.data(), 7);
    // The queue now has 3 + 7 = 10 rows, and 10 - 6 gives 4. titles() covers just the rows in
    // view, hence 6 below.
    QCOMPARE(position.last().at(1).toInt(), 4);
    QCOMPARE(m_view->titles().size(), 6);
}

void tst_DownloadListView::wheelNotch_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("startFirst");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expectedFirst");
    // A delta of 120 is one notch and moves three rows, kept between 0 and the number of rows
    // minus the six that fit. With 8 rows the limit is 2, so a notch down from 0 stops at 2 and
    // not at 3; from row 7 a notch up gives 4.
    QTest::newRow("one notch down") << 20 << 0 << -120 << 3;
    QTest::newRow("fewer remain") << 8 << 0 << -120 << 2;
    QTest::newRow("up at the top") << 20 << 0 << 120 << 0;
    QTest::newRow("one notch up") << 20 << 7 << 120 << 4;
    QTest::newRow("all fit") << 5 << 0 << -120 << 0;
}

void tst_DownloadListView::wheelNotch()
{
    QFETCH(int, rows);
    QFETCH(int, startFirst);
    QFETCH(int, delta);
    QFETCH(int, expectedFirst);
    fill(m_model.data(), rows);
    m_view->scroll(startFirst);
    // Makes sure the starting row was accepted, so that a wrong result below can be blamed on the
    // wheel.
    QCOMPARE(m_view->firstRow(), startFirst);
    // Only the angle delta is filled in, as from a plain mouse wheel; the pixel delta is empty.
    // sendEvent() returns after the view has handled the event, so the first row can be read at
    // once.
    QWheelEvent wheel(QPointF(10, 10), QPointF(m_view->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view.data(), &wheel);
    QCOMPARE(m_view->firstRow(), expectedFirst);
}

void tst_DownloadListView::progressBar_data()
{
    QTest::addColumn<qint64>("received");
    QTest::addColumn<int>("barEnd");
    QTest::newRow("nothing yet") << qint64(0) << -1;
    // barEnd is the last blue pixel, and -1 stands for no bar. The full bar runs from 6 to 253,
    // 248 pixels; half of it is 124, so it ends at 6 + 124 - 1 = 129.
    QTest::newRow("half") << qint64(500) << 5 + 124;
    QTest::newRow("all") << qint64(1000) << 253;
}

void tst_DownloadListView::progressBar()
{
    QFETCH(qint64, received);
    QFETCH(int, barEnd);
    m_model->add({row(QStringLiteral("a"), QStringLiteral("downing"), QStringLiteral("320k"), 1000, received)});
    const double fraction = double(received) / 1000.0;
    const QRect bar = m_view->progressBarRect(0, fraction);
    const QImage image = grab(m_view.data());
    const QRgb blue = qRgb(6, 113, 169);
    // A line that crosses the bar, measured up from the row's text baseline.
    const int y = m_view->baseline(0) - 28;
    if (barEnd < 0) {
        QVERIFY(bar.isEmpty());
        // An empty rectangle alone would not show that the painter drew nothing, so the whole
        // width of a full bar is searched for its colour.
        for (int x = 6; x < 254; ++x)
            QVERIFY(image.pixel(x, y) != blue);
        return;
    }
    QCOMPARE(bar.left(), 6);
    // QRect::right() is the last pixel inside the rectangle, which is why it can equal barEnd
    // directly.
    QCOMPARE(bar.right(), barEnd);
    QCOMPARE(bar.height(), 3);
    QCOMPARE(image.pixel(6, y), blue);
    QCOMPARE(image.pixel(barEnd, y), blue);
    // The pixel after the end must differ, or a bar painted too long would pass.
    QVERIFY(image.pixel(barEnd + 1, y) != blue);
}

void tst_DownloadListView::qualityMarkAndStatusLook()
{
    // Paints one row in a new model. The name, the byte counts and the speed stay the same from
    // call to call, so two pictures can differ only through format or status.
    auto markArea = [this](const QString &format, const QString &status) {
        m_model.reset(new DownloadModel(QStringLiteral("queue"), nullptr));
        m_model->add({row(QStringLiteral("same"), status, format)});
        m_view->setModel(m_model.data());
        return grab(m_view.data());
    };
    const QImage hq = markArea(QStringLiteral("320k"), QStringLiteral("waiting"));
    const QImage low = markArea(QStringLiteral("64k"), QStringLiteral("waiting"));
    const QImage flac = markArea(QStringLiteral("flac"), QStringLiteral("waiting"));
    const QRect mark(130, m_view->baseline(0) - 15, 17, 11);
    QVERIFY(hq.copy(mark) != low.copy(mark));
    // Only 320k has the mark; flac looks like 64k in this area.
    QCOMPARE(flac.copy(mark), low.copy(mark));

    const QImage waiting = low;
    const QImage error = markArea(QStringLiteral("64k"), QStringLiteral("error"));
    const QImage stop = markArea(QStringLiteral("64k"), QStringLiteral("stop"));
    const QImage downing = markArea(QStringLiteral("64k"), QStringLiteral("downing"));
    // A failed row is painted exactly like a waiting one, pixel for pixel, while stopped and
    // running rows each have a look of their own.
    QCOMPARE(error, waiting);
    QVERIFY(stop != waiting);
    QVERIFY(downing != waiting);
    QVERIFY(downing != stop);
}

void tst_DownloadListView::lowerLineKeepsClearOfItsNeighbours_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("inPlace");   // mark and speed in their own columns
    QTest::newRow("empty row") << "320k" << qint64(0) << "0KB/S" << true;
    QTest::newRow("megabytes, 320k") << "320k" << qint64(13000000) << "356.2KB/S" << false;
    QTest::newRow("megabytes, 64k") << "64k" << qint64(13000000) << "1356.2KB/S" << false;
    QTest::newRow("near a gigabyte, 320k") << "320k" << qint64(1073000000) << "99.9KB/S" << false;
    // This total does not fit in 32 bits, nor does the product with 3 taken from it in the test,
    // so the column has to be qint64.
    QTest::newRow("gigabytes, long speed") << "320k" << qint64(5300000000) << "123456.7KB/S" << false;
}

// At the default font the sizes and the speed would run into the mark and
// the start/stop button: each part of the lower line keeps clear of the
// others and ends before the row buttons, and where all fits the parts keep
// their columns.
void tst_DownloadListView::lowerLineKeepsClearOfItsNeighbours()
{
    QFETCH(QString, format);
    QFETCH(qint64, total);
    QFETCH(QString, speed);
    QFETCH(bool, inPlace);
    // Three quarters received gives the sizes text two long numbers, for example 9750000 of
    // 13000000 bytes.
    PlayListItem *item = row(QStringLiteral("long"), QStringLiteral("downing"), format, total, total * 3 / 4);
    item->setValue(PlayListItem::Speed, speed);
    m_model->add({item});
    const DownloadListWidget::RowLayout line = m_view->rowLayout(0);
    // Without a mark its rectangle is empty, and the loop below skips it since it takes up no
    // room.
    QCOMPARE(line.mark.isEmpty(), format != QLatin1String("320k"));
    const QList<QRect> parts{line.sizes, line.mark, line.speed};
    for (int i = 0; i < parts.size(); ++i) {
        if (parts.at(i).isEmpty())
            continue;
        QVERIFY2(parts.at(i).right() < line.startStop.left(), qPrintable(QString::number(i)));
        QVERIFY(!parts.at(i).intersects(line.remove));
        // Starting at i + 1 compares each pair once and no part with itself.
        for (int j = i + 1; j < parts.size(); ++j)
            QVERIFY2(!parts.at(i).intersects(parts.at(j)), qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    // Room may be made by shortening a text, but not by dropping it altogether.
    QVERIFY(!line.sizesText.isEmpty());
    QVERIFY(!line.speedText.isEmpty());
    if (inPlace) {
        QCOMPARE(line.mark.left(), 130);
        QCOMPARE(line.speed.left(), 155);
        // In its own column the speed also has to be shown uncut.
        QCOMPARE(line.speedText, speed);
    }
}

// The "moved" column is the reverse of "inPlace" in the table above: true where long sizes push
// the speed away from x 155.
void tst_DownloadListView::speedIsDrawnWhereTheLayoutPutsIt_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("moved");   // the layout moves the speed out of its column
    QTest::newRow("in its column") << "320k" << qint64(0) << "0KB/S" << false;
    QTest::newRow("near a gigabyte, 320k") << "320k" << qint64(1073000000) << "99.9KB/S" << true;
    QTest::newRow("gigabytes, long speed") << "320k" << qint64(5300000000) << "123456.7KB/S" << true;
}

// The painter draws the speed where rowLayout() says it is, not in the
// column it has when all fits: the pixels the speed text adds to the row
// (the same row painted without a speed is the reference) start at the
// layout's speed rectangle and stay on its line, before the row buttons.
// (Under QtTest the metrics measure at 96 dpi while the widget paints at its
// screen's, so the drawn text may run a little past the rectangle's right
// edge; where it starts does not depend on that.)
void tst_DownloadListView::speedIsDrawnWhereTheLayoutPutsIt()
{
    QFETCH(QString, format);
    QFETCH(qint64, total);
    QFETCH(QString, speed);
    QFETCH(bool, moved);
    // Paints a single row with the given speed text and hands back its layout through the pointer.
    // Both calls use the same format and byte counts, so the speed is the only input that changes.
    const auto paintRow = [&](const QString &shownSpeed, DownloadListWidget::RowLayout *line) {
        m_model.reset(new DownloadModel(QStringLiteral("queue"), nullptr));
        PlayListItem *item = row(QStringLiteral("long"), QStringLiteral("downing"), format, total, total * 3 / 4);
        item->setValue(PlayListItem::Speed, shownSpeed);
        m_model->add({item});
        m_view->setModel(m_model.data());
        *line = m_view->rowLayout(0);
        return grab(m_view.data());
    };
    DownloadListWidget::RowLayout withoutSpeed;
    const QImage reference = paintRow(QString(), &withoutSpeed);
    DownloadListWidget::RowLayout line;
    const QImage painted = paintRow(speed, &line);
    QVERIFY(withoutSpeed.speed.isEmpty());
    // Sizes and mark must sit in the same place in both pictures. If either moved, its pixels
    // would differ as well and be taken for the speed text.
    QCOMPARE(withoutSpeed.sizes, line.sizes);
    QCOMPARE(withoutSpeed.mark, line.mark);
    QVERIFY(!line.speed.isEmpty());
    QCOMPARE(line.speed.left() != 155, moved);
    QCOMPARE(painted.size(), reference.size());

    QRect drawn;
    // Grows a bounding box around every differing pixel. It starts as a null rectangle, which a
    // union leaves out, so the first difference sets the box.
    for (int y = 0; y < painted.height(); ++y) {
        for (int x = 0; x < painted.width(); ++x) {
            if (painted.pixel(x, y) != reference.pixel(x, y))
                drawn |= QRect(x, y, 1, 1);
        }
    }
    const QString where = QStringLiteral("drawn at x %1..%2, y %3..%4; the layout's speed at x %5..%6, y %7..%8")
                              .arg(drawn.left()).arg(drawn.right()).arg(drawn.top()).arg(drawn.bottom())
                              .arg(line.speed.left()).arg(line.speed.right()).arg(line.speed.top())
                              .arg(line.speed.bottom());
    // Equal pictures leave the box null with a width of 0, so a speed that is not drawn at all
    // fails here.
    QVERIFY2(drawn.width() > 5, qPrintable(where));
    // A glyph's side bearing is a pixel or two.
    QVERIFY2(drawn.left() >= line.speed.left() - 1 && drawn.left() <= line.speed.left() + 2, qPrintable(where));
    QVERIFY2(drawn.right() < line.startStop.left(), qPrintable(where));
    QVERIFY2(drawn.top() >= line.speed.top() && drawn.bottom() <= line.speed.bottom(), qPrintable(where));
}

void tst_DownloadListView::hoverFrameFromSecondMove()
{
    fill(m_model.data(), 3);
    // 45 below the row's top is within the buttons' height, and x 215 is over start/stop. This
    // first move marks the row as hovered but does not show the frame yet.
    sendMove(m_view.data(), QPoint(215, 62 + 45));
    QCOMPARE(m_view->hoveredRow(), 1);
    QVERIFY(m_model->isHighlighted(1));
    QVERIFY(!m_view->frameLabel()->isVisible());
    sendMove(m_view.data(), QPoint(216, 62 + 45));
    QVERIFY(m_view->frameLabel()->isVisible());
    // The frame moves with the button under the pointer: its left edge is at 210 for start/stop
    // and at 230 for delete, 39 below the row's top in both cases.
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(210, 62 + 39));
    sendMove(m_view.data(), QPoint(240, 62 + 45));
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(230, 62 + 39));
    // Still in row 1 but left of the buttons, so just the frame goes away.
    sendMove(m_view.data(), QPoint(100, 62 + 45));
    QVERIFY(!m_view->frameLabel()->isVisible());

    QEvent leave(QEvent::Leave);
    // Sent directly, so the test need not move the real pointer out of the window. Both the view's
    // hovered row and the model's highlight have to be cleared.
    QApplication::sendEvent(m_view.data(), &leave);
    QCOMPARE(m_view->hoveredRow(), -1);
    QVERIFY(!m_model->isHighlighted(1));
}

void tst_DownloadListView::dropQueuesNothing_data()
{
    // Fills the "urls" and "offered" columns that dropQueuesNothing() fetches.
    addRefusedDropRows();
}

// A download is bought, never made from a file: a drag of files is refused,
// so that the file manager is not told they were taken, and nothing queues.
void tst_DownloadListView::dropQueuesNothing()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, offered);
    fill(m_model.data(), 2);
    // The offered actions are an int in the table and are turned back into flags here.
    dropUrls(m_view.data(), QPoint(5, 5), urls, Qt::DropActions(offered), Qt::NoModifier, Qt::IgnoreAction);
    QCOMPARE(m_model->count(), 2);
}

void tst_DownloadListView::autoscrollMovesPressedRow()
{
    fill(m_model.data(), 10);
    // 186 is three times the row pitch, so exactly rows 0 to 2 show and row 2 is the lowest one.
    m_view->resize(270, 186);
    QCOMPARE(m_view->rowCount(), 3);
    // Kept as a pointer because the row's index changes while it is moved; indexOf() then finds
    // where it went.
    PlayListItem *held = m_model->item(2);
    QTest::mousePress(m_view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 124 + 10));
    QVERIFY(m_model->isSelected(2));
    sendMove(m_view.data(), QPoint(50, 124 + 20), Qt::LeftButton);
    // The view ends at 186, so y 300 with the button held is below it, and that starts the timer.
    sendMove(m_view.data(), QPoint(50, 300), Qt::LeftButton);
    QVERIFY(m_view->autoscrollTimer()->isActive());
    // Called by hand to get one step at a time without waiting for the timer. Each step moves the
    // held row one place down; after the first, rows 1 to 3 show and the held row is the lowest
    // again.
    m_view->autoscroll();
    QCOMPARE(m_view->firstRow(), 1);
    QCOMPARE(m_model->indexOf(held), 3);
    m_view->autoscroll();
    QCOMPARE(m_model->indexOf(held), 4);
    QTest::mouseRelease(m_view.data(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 300));
    QVERIFY(!m_view->autoscrollTimer()->isActive());
}


// A title too long for the row is cut with "…"; the pointer resting on its
// line shows the whole title. A title that fits needs no tip, nor does the
// row's lower line.
void tst_DownloadListView::cutTitleReadInItsToolTip_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("cut");
    // Three repeats make 147 characters, cut to exactly 120.
    QTest::newRow("120 characters")
        << QStringLiteral("Extended Club Mix of the Summer Dance Collection ").repeated(3).left(120) << true;
    QTest::newRow("Chinese") << QStringLiteral("夜店舞曲串烧超长版本之夏日舞曲精选合集").repeated(4) << true;
    QTest::newRow("no spaces") << QStringLiteral("DJ_Remix_2024_ClubMix_").repeated(6) << true;
    // Tags and entities in a title are plain characters: the tip has to show them as written and
    // not format them.
    QTest::newRow("markup") << QStringLiteral("<b>Guest</b> R&amp;B &lt;3 ").repeated(6).trimmed() << true;
    QTest::newRow("short") << QStringLiteral("track 1") << false;
}

void tst_DownloadListView::cutTitleReadInItsToolTip()
{
    QFETCH(QString, title);
    QFETCH(bool, cut);
    // The tested title is in row 1; row 0 has one that fits, for the last check of the test.
    m_model->add(QList<PlayListItem *>{row(QStringLiteral("first")), row(title)});
    QCOMPARE(m_view->titles().size(), 2);
    // titles() gives the text as drawn, so it differs from the full title exactly when that was
    // cut.
    QCOMPARE(m_view->titles().at(1) != title, cut);
    // Sends the event Qt makes when the pointer rests, so the test need not wait for the tool tip
    // delay.
    const auto tipAt = [this](QPoint pos) {
        QHelpEvent help(QEvent::ToolTip, pos, m_view->mapToGlobal(pos));
        QApplication::sendEvent(m_view.data(), &help);
    };
    // The first y that belongs to row 1.
    const int top = 63;
    tipAt(QPoint(40, top + 10));
    if (cut) {
        QTRY_VERIFY(QToolTip::isVisible());
        // The tip holds the title in the form toolTipText() gives it; shownAsTip() turns that back
        // into what the reader sees, which must be the full title.
        QCOMPARE(QToolTip::text(), toolTipText(title));
        QCOMPARE(shownAsTip(QToolTip::text()), title);
    } else {
        QVERIFY(!QToolTip::isVisible() || QToolTip::text().isEmpty());
    }
    // Over the row's progress line, and over the first row's title, which fits.
    tipAt(QPoint(40, top + 45));
    // Qt hides a tip after a short delay, so its going is polled for and not checked at once.
    QTRY_VERIFY(!QToolTip::isVisible() || QToolTip::text().isEmpty());
    tipAt(QPoint(40, 10));
    QTRY_VERIFY(!QToolTip::isVisible() || QToolTip::text().isEmpty());
}

QTEST_MAIN(tst_DownloadListView)
#include "tst_downloadlistview.moc"
