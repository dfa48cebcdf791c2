// The local-list column: painting of its entries, the refresh and scroll
// geometry it shares with the track list, the press and release rules, the
// hover, dragging entries into a new order (also by autoscroll), the menu
// and dragged files, which it refuses.

#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "../widgettestenv.h"
#include "dropurls.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "utility/globalvariables.h"
#include "widgets/folderlistview.h"
#include "widgets/skin.h"
#include "widgetprobe.h"

namespace {

using WidgetProbe::hasColour;
using WidgetProbe::sendMove;
using WidgetProbe::shown;

// Key 0 holds the id and key 1 the name that FolderName() gives back, which is what names() and
// the title checks compare. fill() gives the recent plays entry the id "-1" in place of a positive
// number.
FolderItem *entry(const QString &id, const QString &name)
{
    auto *item = new FolderItem;
    item->m_metaData.insert(0, id);
    item->m_metaData.insert(1, name);
    item->m_metaData.insert(2, QStringLiteral("0"));
    return item;
}

// "默认列表", "List 2" ... "List <n-1>", then "最近播放".
void fill(FoldersModel &model, int n)
{
    model.add(entry(QStringLiteral("1"), QStringLiteral("默认列表")));
    // The loop adds n - 2 entries between the two fixed ones, so the model ends up with n; n has
    // to be at least 2, since both fixed entries are added in any case. The ids start at 12 and
    // stay clear of the "1" of the first entry. A list's number is its row plus one: row 5 holds
    // "List 6".
    for (int i = 2; i < n; ++i)
        model.add(entry(QString::number(i + 10), QStringLiteral("List %1").arg(i)));
    model.add(entry(QStringLiteral("-1"), QStringLiteral("最近播放")));
}

// The names in model order, so that a test can compare the outcome of a drag with one list.
QStringList names(const FoldersModel &model)
{
    QStringList result;
    for (FolderItem *item : model.items())
        result << item->FolderName();
    return result;
}

QList<int> selectedRows(const FoldersModel &model)
{
    return model.selectedIndexes();
}

// The middle of visible row k.
QPoint rowPoint(int k, int x = 60)
{
    // Rows are 26 px high, so row 2 gives y = 2 * 26 + 13 = 65. The row counts from the top of the
    // view, not of the model: after scroll(4), rowPoint(1) lies on model row 5. It may also lie
    // below the last entry, which some tests use on purpose.
    return QPoint(x, k * 26 + 13);
}

// Twice: the first move into a row only sets the hover.
void dragTo(QWidget *w, QPoint pos)
{
    // The left button is passed as held, so the view sees a drag; the hover test sends the same
    // kind of move with no button.
    sendMove(w, pos, Qt::LeftButton);
    sendMove(w, pos, Qt::LeftButton);
}

} // namespace

class tst_FolderListView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void hitTest_data();
    void hitTest();
    void refreshKeepsTheLastPageFull_data();
    void refreshKeepsTheLastPageFull();
    void wheelAndScroll();
    void currentEntryInViewOnceSized_data();
    void currentEntryInViewOnceSized();
    void paintsEntries();
    void press_data();
    void press();
    void pressOnOneOfSeveralSelected();
    void hover();
    void dragReorders();
    void dragOfABlockStopsAtTheTop();
    void autoscrollWhileHeldAbove();
    void menuAndDrops();
    void filesAreRefused_data();
    void filesAreRefused();

private:
    // Fills the model, then gives the view its size before its model, so the row count is known
    // when the entries arrive. currentEntryInViewOnceSized builds its view by hand because it
    // needs the opposite order.
    void makeView(int entries, int height);

    // Members are destroyed in reverse order of declaration: the view goes before the model it
    // shows, and the environment outlasts both. Keep this order when adding members.
    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<FoldersModel> m_model;
    std::unique_ptr<FolderListView> m_view;
};

void tst_FolderListView::initTestCase()
{
    // The environment is set up before the skin is first asked for, and both serve all the tests;
    // the model and the view are made anew for each one.
    m_env = std::make_unique<WidgetTestEnv>();
    Skin::instance();
}

void tst_FolderListView::init()
{
    m_model = std::make_unique<FoldersModel>(QStringLiteral("folders"));
}

void tst_FolderListView::cleanup()
{
    // The view points to the model without owning it, as makeView hands it a bare pointer, so the
    // view has to go first.
    m_view.reset();
    m_model.reset();
}

void tst_FolderListView::makeView(int entries, int height)
{
    // The entries are in the model before the view is attached, so the view starts from a full
    // model and no test sees it grow.
    fill(*m_model, entries);
    m_view = std::make_unique<FolderListView>();
    m_view->resize(180, height);
    m_view->setModel(m_model.get());
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void tst_FolderListView::hitTest_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("row");

    QTest::newRow("top edge") << 0 << 0;
    // A row takes in its lower boundary: y = 26 is still row 0 and y = 27 is row 1, and in the
    // same way y = 52 closes row 1. Row 0 also has y = 0, which makes it one pixel taller than the
    // others.
    QTest::newRow("boundary belongs to the upper row") << 26 << 0;
    QTest::newRow("just below it") << 27 << 1;
    QTest::newRow("second boundary") << 52 << 1;
    QTest::newRow("last visible row") << 100 << 3;
    // Five entries end at 5 * 26 = 130, so y = 140 is inside the view, where a sixth row would
    // fit, but on no entry.
    QTest::newRow("below the last entry") << 140 << -1;
    QTest::newRow("above the view") << -1 << -1;
}

void tst_FolderListView::hitTest()
{
    QFETCH(int, y);
    QFETCH(int, row);
    makeView(5, 200); // 7 rows fit, 5 entries
    QCOMPARE(m_view->rowCount(), 7);
    QCOMPARE(m_view->rowAt(y), row);
}

void tst_FolderListView::refreshKeepsTheLastPageFull_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollTo");
    QTest::addColumn<int>("removeFromEnd");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("maximum");

    QTest::newRow("fits: nothing to scroll") << 3 << 100 << 2 << 0 << 0 << 0;
    // Only whole rows count: 100 / 26 gives 3. The largest first row is entries minus rows, here
    // 10 - 3 = 7, so scrolling to 4 is taken as it is while 50 in the next case is cut to 7.
    QTest::newRow("100 px hold 3 rows") << 10 << 100 << 4 << 0 << 4 << 7;
    QTest::newRow("scroll past the end") << 10 << 100 << 50 << 0 << 7 << 7;
    // Eight entries are left and the maximum falls to 8 - 3 = 5, so a view standing at 7 has to
    // move up or its page would end in empty rows. In the next case two entries are left for three
    // rows, and both values become 0.
    QTest::newRow("removing at the end pulls back") << 10 << 100 << 7 << 2 << 5 << 5;
    QTest::newRow("so few left that all fit") << 10 << 100 << 7 << 8 << 0 << 0;
}

void tst_FolderListView::refreshKeepsTheLastPageFull()
{
    QFETCH(int, entries);
    QFETCH(int, height);
    QFETCH(int, scrollTo);
    QFETCH(int, removeFromEnd);
    QFETCH(int, first);
    QFETCH(int, maximum);
    makeView(entries, height);
    QSignalSpy positions(m_view.get(), &FolderListView::positionChanged);
    m_view->scroll(scrollTo);
    if (removeFromEnd) {
        // Selects the last rows, counting back from the end: with 10 entries and 2 to remove these
        // are rows 9 and 8. They go in one removeSelected() call, so the view has to correct its
        // first row by more than one at once.
        for (int i = 0; i < removeFromEnd; ++i)
            m_model->setSelected(entries - 1 - i, true);
        m_model->removeSelected();
    }
    QCOMPARE(m_view->firstRow(), first);
    // Where the view has nothing to report the spy may stay empty; if anything was reported, the
    // last report must carry the final first row and maximum, since the slider is set from it.
    if (!positions.isEmpty())
        QCOMPARE(positions.last(), (QVariantList{first, maximum}));
    // The titles cover the visible entries alone: two when two are left for three rows, otherwise
    // a full page.
    QCOMPARE(m_view->titles().size(), qMin(m_model->count() - first, m_view->rowCount()));
    QCOMPARE(m_view->titles().first(), m_model->item(first)->FolderName());
}

void tst_FolderListView::wheelAndScroll()
{
    makeView(20, 130); // 5 rows
    QSignalSpy positions(m_view.get(), &FolderListView::positionChanged);
    // An angle delta of 120 is one notch of a common wheel; a negative one scrolls down. One notch
    // moves three rows, and the maximum reported with it is 20 - 5 = 15.
    QWheelEvent down(QPointF(10, 10), QPointF(m_view->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &down);
    QCOMPARE(m_view->firstRow(), 3);
    QCOMPARE(positions.last(), (QVariantList{3, 15}));
    // Two notches up would lead from row 3 to 3 - 6 = -3.
    QWheelEvent up(QPointF(10, 10), QPointF(m_view->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, 240), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view.get(), &up);
    QCOMPARE(m_view->firstRow(), 0); // clamped at the top

    // The current entry is brought into view, centred.
    m_model->setCurrent(17);
    // Centred in five rows means two rows above the entry: 17 - 2 = 15, which is also the maximum.
    // Entry 2 gives 2 - 2 = 0.
    QCOMPARE(m_view->firstRow(), 15);
    m_model->setCurrent(2);
    QCOMPARE(m_view->firstRow(), 0);
}

void tst_FolderListView::currentEntryInViewOnceSized_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("scrolledTo"); // by the bar before the first layout; -1: not
    QTest::addColumn<int>("first");

    // With 30 entries and 5 rows the maximum is 25. Entry 25 is centred at 25 - 2 = 23; entry 29
    // would give 27 and is held at 25; entry 2 gives 0. In the last case the scroll to 10 came
    // first and wins over centring, although entry 25 is then out of view.
    QTest::newRow("far down the column") << 25 << -1 << 23;
    QTest::newRow("the last entry") << 29 << -1 << 25;
    QTest::newRow("among the first rows") << 2 << -1 << 0;
    QTest::newRow("scrolled before it was laid out") << 25 << 10 << 10;
}

// The column gets its model, with the current entry the settings chose,
// before it has a height (as at start-up): once it is laid out, the current
// entry is in view. A later resize leaves the column where the member
// scrolled it.
void tst_FolderListView::currentEntryInViewOnceSized()
{
    QFETCH(int, current);
    QFETCH(int, scrolledTo);
    QFETCH(int, first);
    fill(*m_model, 30);
    QVERIFY(m_model->setCurrent(current));
    m_view = std::make_unique<FolderListView>();
    m_view->setModel(m_model.get());
    // The view has had no resize to its real height yet, so the position asked for here has to be
    // remembered until the rows are known.
    if (scrolledTo >= 0)
        m_view->scroll(scrolledTo);
    m_view->resize(180, 130); // 5 rows
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    QCOMPARE(m_view->rowCount(), 5);
    QCOMPARE(m_view->firstRow(), first);
    if (scrolledTo < 0)
        QCOMPARE(m_view->titles().value(current - first), m_model->item(current)->FolderName());

    // The current entry is far from row 10 in three of the cases, so a resize that centred it
    // again would show up here. The new height of 156 px holds exactly 6 rows.
    m_view->scroll(10);
    m_view->resize(180, 156);
    QTRY_COMPARE(m_view->rowCount(), 6);
    QCOMPARE(m_view->firstRow(), 10);
}

void tst_FolderListView::paintsEntries()
{
    makeView(4, 130); // 默认列表, List 2, List 3, 最近播放
    QVERIFY(m_model->setCurrent(1));
    // Row 1 is both current and selected, row 2 is highlighted and rows 0 and 3 are neither, so
    // one picture holds all the states compared below.
    m_model->setSelected(1, true);
    m_model->setHighlighted(2, true);
    // With the default settings no list numbers appear.
    QCOMPARE(m_view->titles(), (QStringList{"默认列表", "List 2", "List 3", "最近播放"}));

    const QImage image = shown(m_view.get());
    // A column close to the right edge, clear of the texts and icons, where a row shows just its
    // background.
    const int right = m_view->width() - 3;
    // No background of its own.
    QCOMPARE(image.pixelColor(right, 13).alpha(), 0);
    // Selected and current: the selection's black at alpha 165 over the
    // current entry's at alpha 50.
    const int band = image.pixelColor(right, 26 + 13).alpha();
    // Source-over blending gives 165 + 50 * (1 - 165 / 255), about 183. The limits leave some room
    // for rounding, yet exclude 165 and 50, the values with one layer missing.
    QVERIFY2(band > 177 && band < 189, qPrintable(QString::number(band)));
    QCOMPARE(image.pixelColor(right, 26 + 13).red(), 0);
    // Texts: the current entry amber, the hovered one red, the others light.
    QVERIFY(hasColour(image, QRect(18, 26, 140, 24), QColor(0xff, 0xb4, 0x00)));
    QVERIFY(hasColour(image, QRect(18, 52, 140, 24), QColor(225, 2, 2)));
    QVERIFY(hasColour(image, QRect(18, 0, 140, 24), QColor(0xe9, 0xe5, 0xe5)));
    // The current list's icon at the left edge of its row only; recent plays
    // carries its own picture.
    const QImage icon = QImage(QStringLiteral(":/main/m_music")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.size(), QSize(16, 16));
    const QImage recent = QImage(QStringLiteral(":/main/m_recent")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(recent.size(), QSize(16, 16));
    bool iconRow1 = false, iconRow0 = false, recentRow3 = false;
    // Scans the left 17 px of rows 0, 1 and 3, which start at y = 0, 26 and 78. Row 1 must hold a
    // pixel of the exact amber, row 0 must be fully transparent there, and row 3 needs a clearly
    // opaque pixel.
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 17; ++x) {
            iconRow0 |= image.pixelColor(x, y).alpha() > 0;
            iconRow1 |= image.pixelColor(x, 26 + y) == QColor(0xff, 0xb4, 0x00);
            recentRow3 |= image.pixelColor(x, 78 + y).alpha() > 100;
        }
    QVERIFY(iconRow1);
    QVERIFY(!iconRow0);
    QVERIFY(recentRow3);
}

void tst_FolderListView::press_data()
{
    QTest::addColumn<QList<int>>("selectedBefore");
    QTest::addColumn<int>("currentBefore");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("selectedAfter");
    QTest::addColumn<int>("currentAfter");
    QTest::addColumn<int>("emitted");

    const int left = Qt::LeftButton, right = Qt::RightButton, none = Qt::NoModifier;
    // The last column counts selectionChanged: one for a click that changes the selection or the
    // current entry, none when the clicked entry is already both current and the sole selected
    // one.
    QTest::newRow("click another entry") << QList<int>{0} << 0 << 2 << left << none << QList<int>{2} << 2 << 1;
    QTest::newRow("click the only selected entry") << QList<int>{2} << 2 << 2 << left << none << QList<int>{2} << 2 << 0;
    QTest::newRow("right click an unselected entry")
        << QList<int>{0, 1} << 0 << 3 << right << none << QList<int>{3} << 3 << 1;
    QTest::newRow("right click the selected entry") << QList<int>{3} << 3 << 3 << right << none << QList<int>{3} << 3 << 0;
    // The menu acts on the current entry: the one clicked must be it.
    QTest::newRow("right click a selected entry that is not current")
        << QList<int>{3} << 0 << 3 << right << none << QList<int>{3} << 3 << 1;
    QTest::newRow("right click one of several selected, another current")
        << QList<int>{1, 2, 3} << 0 << 2 << right << none << QList<int>{2} << 2 << 1;
    // Here the current entry is 0 but the anchor is row 1, so the range 1 to 4 shows that the
    // extension starts at the row clicked last and not at the current one.
    QTest::newRow("shift extends from the anchor")
        << QList<int>{} << 0 << 4 << left << int(Qt::ShiftModifier) << QList<int>{1, 2, 3, 4} << 4 << 1;
    QTest::newRow("ctrl inverts an entry")
        << QList<int>{1} << 1 << 1 << left << int(Qt::ControlModifier) << QList<int>{} << 1 << 1;
    // Six entries end at y = 156 and row 7 has its middle at 195, still inside the 200 px view: a
    // click there leaves everything as it was.
    QTest::newRow("click below the entries") << QList<int>{1} << 1 << 7 << left << none << QList<int>{1} << 1 << 0;
}

void tst_FolderListView::press()
{
    QFETCH(QList<int>, selectedBefore);
    QFETCH(int, currentBefore);
    QFETCH(int, row);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, selectedAfter);
    QFETCH(int, currentAfter);
    QFETCH(int, emitted);
    makeView(6, 200);
    // The test depends on the text of the data row's name; renaming that row means changing it
    // here too. This click sets the anchor, and the lines after it reset the selection and the
    // current entry but have to leave the anchor alone.
    if (QTest::currentDataTag() == QByteArray("shift extends from the anchor"))
        QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(1)); // the anchor
    m_model->clearSelection();
    for (int r : selectedBefore)
        m_model->setSelected(r, true);
    m_model->setCurrent(currentBefore);

    // The spy starts after the set-up, so the anchor click and the model calls above are not
    // counted.
    QSignalSpy changed(m_view.get(), &FolderListView::selectionChanged);
    QTest::mouseClick(m_view.get(), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), rowPoint(row));
    QCOMPARE(selectedRows(*m_model), selectedAfter);
    QCOMPARE(m_model->currentIndex(), currentAfter);
    QCOMPARE(changed.count(), emitted);
}

void tst_FolderListView::pressOnOneOfSeveralSelected()
{
    makeView(6, 200);
    m_model->setCurrent(0);
    for (int r : {1, 2, 3})
        m_model->setSelected(r, true);
    QSignalSpy changed(m_view.get(), &FolderListView::selectionChanged);
    // The press alone cannot tell a click from the start of a drag, so the narrowing to one entry
    // has to wait for a release without movement.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QCOMPARE(selectedRows(*m_model), (QList<int>{1, 2, 3})); // kept for a drag
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QCOMPARE(selectedRows(*m_model), (QList<int>{2}));
    QCOMPARE(m_model->currentIndex(), 0); // not made current
    QCOMPARE(changed.count(), 0);
}

void tst_FolderListView::hover()
{
    makeView(4, 200);
    sendMove(m_view.get(), rowPoint(1), Qt::NoButton);
    QVERIFY(m_model->isHighlighted(1));
    sendMove(m_view.get(), rowPoint(2), Qt::NoButton);
    QVERIFY(!m_model->isHighlighted(1));
    QVERIFY(m_model->isHighlighted(2));
    // Below the last entry the hover goes.
    sendMove(m_view.get(), rowPoint(6), Qt::NoButton);
    for (int r = 0; r < 4; ++r)
        QVERIFY(!m_model->isHighlighted(r));
    sendMove(m_view.get(), rowPoint(0), Qt::NoButton);
    QVERIFY(m_model->isHighlighted(0));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view.get(), &leave);
    QVERIFY(!m_model->isHighlighted(0));
}

void tst_FolderListView::dragReorders()
{
    makeView(6, 200); // 默认列表, List 2 .. List 5, 最近播放
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    // The press has made row 1 current. With row 0 current instead, the moves have to carry the
    // selected entry and not the current one.
    m_model->setCurrent(0);
    dragTo(m_view.get(), rowPoint(2));
    // A jump over two rows in one step: the entries passed on the way each move up by one and keep
    // their order.
    dragTo(m_view.get(), rowPoint(4));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(4));
    QCOMPARE(names(*m_model),
             (QStringList{"默认列表", "List 3", "List 4", "List 5", "List 2", "最近播放"}));
    QCOMPARE(selectedRows(*m_model), (QList<int>{4}));
    QCOMPARE(m_view->titles().at(4), QStringLiteral("List 2"));
}

void tst_FolderListView::dragOfABlockStopsAtTheTop()
{
    makeView(6, 200);
    // A click and a shift click select rows 1 and 2, the block that the next press picks up.
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    QTest::mouseClick(m_view.get(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(2));
    // Press on the block and drag it up a row: it reaches the top ...
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    sendMove(m_view.get(), QPoint(60, 2 * 26 + 20), Qt::LeftButton); // sets the drag's start below
    dragTo(m_view.get(), rowPoint(1));
    QCOMPARE(names(*m_model).mid(0, 3), (QStringList{"List 2", "List 3", "默认列表"}));
    // ... and goes no further.
    dragTo(m_view.get(), rowPoint(0));
    QCOMPARE(names(*m_model).mid(0, 3), (QStringList{"List 2", "List 3", "默认列表"}));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(0));
}

void tst_FolderListView::autoscrollWhileHeldAbove()
{
    makeView(12, 130); // 5 rows
    m_view->scroll(4);
    QCOMPARE(m_view->firstRow(), 4);
    // Visible row 1 with the view at 4 is model row 5.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, rowPoint(1)); // row 5
    QCOMPARE(m_model->item(5)->FolderName(), QStringLiteral("List 6"));
    // y = -10 is above the view. The pointer stays there from now on, so whatever moves the entry
    // further comes from the view's own timer and not from more mouse events.
    dragTo(m_view.get(), QPoint(60, -10));
    // Every 50 ms one row up, the entry with it, until row 0.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->item(0)->FolderName(), QStringLiteral("List 6"), 30000);
    QCOMPARE(m_view->firstRow(), 0);
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(60, -10));
    QCOMPARE(names(*m_model).mid(0, 3), (QStringList{"List 6", "默认列表", "List 2"}));
}

void tst_FolderListView::menuAndDrops()
{
    makeView(4, 200);
    QAction *add = m_view->menu->addAction(QStringLiteral("新建列表"));
    QSignalSpy triggered(add, &QAction::triggered);
    // The timer is set before the menu is opened, because sendEvent below comes back after the
    // menu has closed: the menu runs an event loop of its own, and this callback fires inside it.
    // Without the close() the test would hang there.
    QTimer::singleShot(50, m_view.get(), [this, add] {
        QVERIFY(m_view->menu->isVisible());
        add->trigger();
        m_view->menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, rowPoint(3), m_view->mapToGlobal(rowPoint(3)));
    QCoreApplication::sendEvent(m_view.get(), &menuEvent);
    QCOMPARE(triggered.count(), 1);

    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refused(rowPoint(1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event starts out as ignored, so it ends up accepted only if something on its way accepts
    // it.
    refused.ignore();
    QCoreApplication::sendEvent(m_view.get(), &refused);
    QVERIFY(!refused.isAccepted());
}

void tst_FolderListView::filesAreRefused_data()
{
    // The shared rows supply the two columns fetched below: the dragged addresses and the drop
    // actions their source offers.
    addRefusedDropRows();
}

// Files belong on a track list, not on the column of lists: a drag of them
// is refused, so that the file manager is not told they were taken.
void tst_FolderListView::filesAreRefused()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(int, offered);
    makeView(4, 200);
    dropUrls(m_view.get(), rowPoint(1), urls, Qt::DropActions(offered), Qt::NoModifier, Qt::IgnoreAction);
    // Beyond the refusal itself, the four entries must still be all there are: no list was made
    // out of the files.
    QCOMPARE(m_model->count(), 4);
}

QTEST_MAIN(tst_FolderListView)
#include "tst_folderlistview.moc"
