// The track list: its refresh and layout, the painting of a bound model
// (read back from the pixels of the view), the hover buttons, the press,
// release and double-click rules, reordering by dragging and autoscroll,
// dropped files, the context menu of each page, the pairing with the scroll
// bar, and a paint cost that does not grow with the list.

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QPainter>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "../widgettestenv.h"
#include "qmmp.h"
#include "tonefiles.h"
#include "database/entity_folder.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "utility/globalvariables.h"
#include "widgets/imageview.h"
#include "widgets/listwidget.h"
#include "widgets/playlistslider.h"
#include "widgets/popup_musicdetail_widget.h"
#include "widgets/skin.h"
#include "dropurls.h"
#include "readability.h"
#include "widgetprobe.h"

namespace {

using WidgetProbe::hasColour;
using WidgetProbe::hasInk;
using WidgetProbe::sendMove;
using WidgetProbe::shown;

// The two text colours the paint tests search for. Grey is a plain row's title and time; amber is
// the title of the current row and of the "more" row, so amber alone does not prove that a row is
// current.
const QColor kNormalText(0xaa, 0xaa, 0xaa);
const QColor kCurrentText(0xff, 0xb4, 0x00);

// Row k: "Track k", play time 03:kk, catalogue tracks of 64k unless told.
PlayListItem *track(int k, const QString &quality = QStringLiteral("64k"), int musicType = 0)
{
    // The item is returned without an owner. The tests pass it to a model with add(), and the
    // model frees it, for instance in clear(), so no test deletes a row itself.
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, QStringLiteral("Track %1").arg(k));
    // The seconds are k modulo 60, padded to two digits: row 5 gives 03:05 and row 75 gives 03:15.
    // Times therefore repeat in long lists, and only the name and the id identify a row.
    item->setValue(PlayListItem::PlayTime, QStringLiteral("03:%1").arg(k % 60, 2, 10, QLatin1Char('0')));
    // The id can be worked out from the row, which doubleClick() relies on: row 2 must report
    // 100002.
    item->setValue(PlayListItem::MusicId, QString::number(100000 + k));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("http://media.example/%1.mp3").arg(k));
    item->setValue(PlayListItem::Format, quality);
    item->setValue(PlayListItem::MusicType, QString::number(musicType));
    item->setValue(PlayListItem::FileSize, QStringLiteral("5.1M"));
    return item;
}

PlayListItem *moreRow()
{
    // The placeholder row at the end of a list. It has no address, and the tests expect it to be
    // drawn without number, time or buttons, and to report its id of -1 on a double click.
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, QStringLiteral("更多歌曲"));
    item->setValue(PlayListItem::PlayTime, QStringLiteral("-99"));
    item->setValue(PlayListItem::MusicId, QStringLiteral("-1"));
    return item;
}

// Whether the picture lies in the view at (x, y): every opaque pixel of the
// picture is found there unchanged.
bool pictureAt(const QImage &image, const QString &resource, int x, int y)
{
    const QImage picture = QImage(resource).convertToFormat(QImage::Format_ARGB32);
    // A resource that does not load counts as not found, so a wrong path fails the positive checks
    // instead of passing them.
    if (picture.isNull())
        return false;
    int compared = 0;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px) {
            const QColor c = picture.pixelColor(px, py);
            // Pixels that are partly transparent blend with the row's band underneath, so their
            // colour in the view depends on the row's state. Only the fully opaque ones must match
            // exactly.
            if (c.alpha() != 255)
                continue;
            ++compared;
            if (image.pixelColor(x + px, y + py) != c)
                return false;
        }
    // A picture without a single opaque pixel had nothing compared, and must not count as found.
    return compared > 0;
}

// Alpha of the dark band of visible row k, inset pixels from the view's
// right edge.
int bandAlpha(const QImage &image, int k, int inset = 2)
{
    // Three pixels below the row's top, clear of the edge line a selected row has there. Row 4 is
    // read at y 107. An inset of 1 is the last column, where the light edge runs; 4 lies inside
    // the band.
    return image.pixelColor(image.width() - inset, k * 26 + 3).alpha();
}

QPoint rowPoint(int k, int x = 60)
{
    // Rows are 26 pixels high and k counts from the top of the view, not of the list: after
    // scrolling, subtract firstRow() first. The default x of 60 lies on the title, left of the
    // buttons at 200 to 259.
    return QPoint(x, k * 26 + 13);
}

// The first move into a row only sets the hover; the second one reaches
// the drag and the button frame.
void moveTwice(QWidget *w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    sendMove(w, pos, buttons);
    sendMove(w, pos, buttons);
}

QStringList names(PlayListModel &model)
{
    // The names in model order. Since the names carry the original row numbers, the result shows
    // directly how a drag has moved the tracks.
    QStringList result;
    for (int i = 0; i < model.count(); ++i)
        result << model.item(i)->value(PlayListItem::Name);
    return result;
}

QList<int> selected(PlayListModel &model)
{
    // The rows come out in ascending order whatever the order of the clicks, so a result can be
    // compared with a plain list.
    QList<int> rows;
    for (int i = 0; i < model.count(); ++i)
        if (model.isSelected(i))
            rows << i;
    return rows;
}

// What a menu holds: "text" per action, "-" for a separator, "text>" for a
// submenu followed by its entries in brackets, "(off)" after disabled ones.
QString describe(const QMenu *menu)
{
    // Separators are tested first and submenus are described by recursion, so a menu with one
    // submenu reads like "A>[B,-,C],D(off)". The enabled state is written only for plain entries,
    // not for the submenu entry itself.
    QStringList parts;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            parts << QStringLiteral("-");
        else if (a->menu())
            parts << a->text() + QStringLiteral(">[") + describe(a->menu()) + QStringLiteral("]");
        else
            parts << a->text() + (a->isEnabled() ? QString() : QStringLiteral("(off)"));
    }
    return parts.join(QLatin1Char(','));
}

QAction *findAction(const QMenu *menu, const QString &text)
{
    // Depth first, and the first match wins. On the favourites page a folder name stands in two
    // submenus, and this finds the one under 转移到 because that comes first. An entry that opens a
    // submenu is searched but never returned itself.
    for (QAction *a : menu->actions()) {
        if (a->text() == text && !a->menu())
            return a;
        if (a->menu())
            if (QAction *inner = findAction(a->menu(), text))
                return inner;
    }
    return nullptr;
}

// The my-music page as the menu reaches it: the parent with its slots.
class MusicPage : public QWidget
{
    Q_OBJECT
public:
    int deleted = 0;
    int cleared = 0;
    // Each id is kept in the order it arrives, in 64 bits, so a value cut short on its way from
    // the menu would show up in the comparison.
    QList<qint64> loaded;
public slots:
    void act_Collect_Delete() { ++deleted; }
    void act_Collect_Clear() { ++cleared; }
    void GetCollectFolderMusicData(qint64 id) { loaded << id; }
};

} // namespace

// Each test gets a new page and model from init(), fills them through makeView(), drives the view
// with synthetic events and reads the result from the model, from signal spies or from the pixels.
// A function ending in _data supplies the rows for the test of the same name, and init() and
// cleanup() run around each of those rows.
class tst_ListWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refresh_data();
    void refresh();
    void emptyModel();
    void numbersAndElision();
    void paintsTheBoundModel();
    void paintsQualityAndPlaceholder();
    void selectionShowsOnEverySkin_data();
    void selectionShowsOnEverySkin();
    void noPaintDrawsNothing();
    void hoverFrameAndCursor();
    void hoverButtons_data();
    void hoverButtons();
    void pressRules_data();
    void pressRules();
    void shiftClickAcrossALongList_data();
    void shiftClickAcrossALongList();
    void doubleClick();
    void detailCardOnToolTip();
    void detailCardWhileTheListIsCleared();
    void detailCardMadeWhenFirstWanted_data();
    void detailCardMadeWhenFirstWanted();
    void dragReorders();
    void blockDragStopsAtTheFirstRow();
    void autoscrollAboveTheView();
    void autoscrollPastAShortList_data();
    void autoscrollPastAShortList();
    void dropsFilesAndAddresses();
    void dropLeavesTheFileWhereItIs_data();
    void dropLeavesTheFileWhereItIs();
    void contextMenu_data();
    void contextMenu();
    void contextMenuActions();
    void pairsWithTheScrollBar();
    void recentersOnTheCurrentRow();
    void paintCostIndependentOfLength();
    void switchRunsNoOtherEvent();

private:
    // The default height of 208 pixels shows exactly eight rows. Tests that depend on empty space
    // below the list, or on scrolling, pass their own height.
    void makeView(int rows, int height = 26 * 8, int width = 360);
    int baseline(int k) const;

    // One environment serves the whole run. It is declared before the page, so the page is
    // destroyed first.
    std::unique_ptr<WidgetTestEnv> m_env;
    std::unique_ptr<MusicPage> m_page;
    // Neither pointer owns anything: the model and the view are children of the page and die with
    // it.
    PlayListModel *m_model = nullptr;
    ListWidget *m_view = nullptr;
};

void tst_ListWidget::initTestCase()
{
    m_env = std::make_unique<WidgetTestEnv>();
    Skin::instance();
    // 96 DPI, as start-up works it out on a common screen.
    GlobalVariables::g_WindowRatio = 1.0f;
    // baseline() builds its font from this size, so the expected positions of the pictures follow
    // from it.
    GlobalVariables::g_FontSize = 9;
}

void tst_ListWidget::init()
{
    // Several tests switch the page, which changes the hover buttons and the menu. Starting from 0
    // each time keeps those changes from reaching the next test.
    GlobalVariables::g_CurrentPage = 0;
    m_page = std::make_unique<MusicPage>();
    // The page is the model's parent, so deleting the page also ends the model.
    m_model = new PlayListModel(QStringLiteral("list"), m_page.get());
}

void tst_ListWidget::cleanup()
{
    // This deletes the page together with its model and view. Tests that have already deleted the
    // page through release() leave the pointer empty, and the reset does nothing.
    m_page.reset();
    m_view = nullptr;
    m_model = nullptr;
}

// The manager swaps its shown model inside readPlayLists(), and the view
// follows in the signal; an event run there (a queued clear, a reload)
// would work on the manager halfway through the swap.
void tst_ListWidget::switchRunsNoOtherEvent()
{
    PlayListManager manager;
    // Declared after the manager and so destroyed before it, while the model it shows still
    // exists.
    ListWidget view;
    view.setModel(manager.selectedPlayList());
    connect(&manager, &PlayListManager::selectedPlayListChanged, &view, &ListWidget::setModel);
    bool reading = false;
    bool ran = false;
    bool ranWhileReading = false;
    // The call is only posted here. It can run once events are processed, so it acts as a
    // detector: if readPlayLists() ran an event loop, the lambda would find reading set to true.
    QMetaObject::invokeMethod(
        &manager, [&] {
            ran = true;
            ranWhileReading = reading;
        },
        Qt::QueuedConnection);
    reading = true;
    manager.readPlayLists();
    reading = false;
    // The view must already show the new model when readPlayLists() returns, without any event
    // having been delivered.
    QCOMPARE(view.model(), manager.selectedPlayList());
    QVERIFY(!ranWhileReading);
    // The posted call does arrive once events run. Without this check, a call that got lost would
    // also leave ranWhileReading false.
    QTRY_VERIFY_WITH_TIMEOUT(ran, 30000);
}

void tst_ListWidget::makeView(int rows, int height, int width)
{
    QList<PlayListItem *> items;
    for (int k = 0; k < rows; ++k)
        items << track(k);
    // All rows go in with one add(), before the view exists, so signals caught later by the spies
    // do not stem from the filling.
    m_model->add(items);
    m_view = new ListWidget(m_page.get());
    m_view->setGeometry(0, 0, width, height);
    m_view->setModel(m_model, nullptr);
    // The page is 20 pixels larger than the view each way. pairsWithTheScrollBar() uses the strip
    // on the right for its slider.
    m_page->resize(width + 20, height + 20);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

int tst_ListWidget::baseline(int k) const
{
    // This repeats the view's own text layout: the baseline lies the font's descent plus 2 pixels
    // above the row's lower end. With a descent of 3, row 0 has its baseline at 26 - 3 - 2 = 21.
    // The tests place the button pictures 20 pixels above it and the quality pictures 15, so a
    // change to the view's layout has to be made here too.
    QFont font = QApplication::font();
    font.setPointSize(GlobalVariables::g_FontSize);
    return (k + 1) * 26 - QFontMetrics(font).descent() - 2;
}

void tst_ListWidget::refresh_data()
{
    // The columns fall into three groups: the list and view to build, what is done to them, and
    // the first row, largest scroll position and number of titles expected afterwards.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("scrollTo");
    QTest::addColumn<int>("removeLast");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("visible");

    // 100 / 26 gives 3 whole rows, so the last page of 10 rows starts at 10 - 3 = 7.
    QTest::newRow("100 px hold 3 rows") << 10 << 100 << 0 << 0 << 0 << 7 << 3;
    QTest::newRow("a list that fits does not scroll") << 3 << 100 << 2 << 0 << 0 << 0 << 3;
    QTest::newRow("scroll") << 10 << 100 << 4 << 0 << 4 << 7 << 3;
    QTest::newRow("scroll past the end keeps the page full") << 10 << 100 << 40 << 0 << 7 << 7 << 3;
    // Scrolled to 7, then three rows go: 7 rows are left, the last page starts at 4, and the view
    // has to move back with it.
    QTest::newRow("removing at the end moves back") << 10 << 100 << 7 << 3 << 4 << 4 << 3;
    // Two rows are left, fewer than the page holds, so the largest position is 0 and not 2 - 3 =
    // -1.
    QTest::newRow("removing nearly all") << 10 << 100 << 7 << 8 << 0 << 0 << 2;
}

void tst_ListWidget::refresh()
{
    QFETCH(int, rows);
    QFETCH(int, height);
    QFETCH(int, scrollTo);
    QFETCH(int, removeLast);
    QFETCH(int, first);
    QFETCH(int, maximum);
    QFETCH(int, visible);
    makeView(rows, height);
    QCOMPARE(m_view->rowCount(), height / 26);
    // The spies are connected after makeView(), so the signals of the first layout are not
    // counted.
    QSignalSpy positions(m_view, &ListWidget::positionChanged);
    QSignalSpy counts(m_view, &ListWidget::signal_ListCountChange);
    m_view->scroll(scrollTo);
    for (int i = 0; i < removeLast; ++i)
        m_model->removeAt(m_model->count() - 1);
    // Each single removal must report one change of the count, whether or not it moved the view.
    QCOMPARE(counts.count(), removeLast);
    QCOMPARE(m_view->firstRow(), first);
    // Scrolling a list that fits may change nothing, so a refresh is asked for explicitly to have
    // a last position to compare.
    m_view->updateList();
    QCOMPARE(positions.last(), (QVariantList{first, maximum}));
    QCOMPARE(m_view->titles().size(), visible);
    // Drawn numbers start at one and the names at zero: with first row 4 the title begins "5.
    // Track 4".
    QVERIFY(m_view->titles().first().startsWith(QStringLiteral("%1. Track %2").arg(first + 1).arg(first)));
}

void tst_ListWidget::emptyModel()
{
    makeView(0, 200);
    QSignalSpy positions(m_view, &ListWidget::positionChanged);
    m_view->updateList();
    QVERIFY(!positions.isEmpty());
    // Each report is checked, not just the last, so that a passing negative maximum such as 0 - 7
    // cannot go unnoticed.
    for (const QVariantList &position : positions)
        QCOMPARE(position, (QVariantList{0, 0}));
    QCOMPARE(m_view->firstRow(), 0);
    QVERIFY(!hasInk(shown(m_view), m_view->rect()));
    QCOMPARE(m_view->rowAt(5), -1);
    // The wheel and scroll(int) change nothing.
    m_view->scroll(3);
    QCOMPARE(m_view->firstRow(), 0);
}

void tst_ListWidget::numbersAndElision()
{
    // The view starts empty and is then fed by hand, because this test needs a placeholder in the
    // middle and an overlong title.
    makeView(0, 26 * 4);
    m_model->add(track(0));
    m_model->add(moreRow());
    auto *longTitle = track(2);
    longTitle->setValue(PlayListItem::Name, QStringLiteral("A very long title ").repeated(10));
    m_model->add(longTitle);
    m_view->updateList();
    const QStringList titles = m_view->titles();
    QCOMPARE(titles.at(0), QStringLiteral("1. Track 0"));
    QCOMPARE(titles.at(1), QStringLiteral("更多歌曲")); // the placeholder gets no number
    // The placeholder shows no number but still counts as a row, so the track after it is number 3
    // and not 2.
    QVERIFY(titles.at(2).startsWith(QStringLiteral("3. A very long")));
    // U+2026 is the ellipsis that ends a title cut to the width available.
    QVERIFY(titles.at(2).endsWith(QChar(0x2026)));
    QCOMPARE(m_view->times().at(0), QStringLiteral("03:00"));
    // Music type and format, joined by a bar: a catalogue track (0) of 64k.
    QCOMPARE(m_view->musicTypes().at(0), QStringLiteral("0|64k"));
    QCOMPARE(m_view->getExtraString(0), QString());

    // Aligned numbers: none drawn, only room kept for them.
    QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Skinned/pl_align_numbers"), true);
    QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Skinned/pl_show_protocol"), true);
    // A second view on the same model, made after the settings were written, so its titles can be
    // compared with those of the first.
    ListWidget aligned(m_page.get());
    aligned.resize(360, 26 * 4);
    aligned.setModel(m_model);
    aligned.show();
    QCOMPARE(aligned.titles().at(0), QStringLiteral("Track 0"));
    // The room kept for the aligned number is taken from the title, so the long one is cut
    // earlier.
    QVERIFY(aligned.titles().at(2).size() < titles.at(2).size());
    QCOMPARE(aligned.getExtraString(0), QStringLiteral(" [http]"));
    QCOMPARE(aligned.getExtraString(1), QString()); // no address
    // The settings file is shared by the tests of this run, so the group is removed again.
    // Otherwise later views would draw no numbers.
    QSettings(Qmmp::configFile(), QSettings::IniFormat).remove(QStringLiteral("Skinned"));
}

void tst_ListWidget::paintsTheBoundModel()
{
    makeView(6, 26 * 6);
    // The steps go through states that later ones undo: row 1 is current for a while and row 2 is
    // selected for a while. The picture must show the final state only: rows 1 and 4 selected, row
    // 4 current and hovered.
    m_model->setCurrent(1);
    m_model->setSelected(2, true);
    m_model->setSelected(4, true);
    m_model->setCurrent(4);
    m_model->setHighlighted(4, true);
    m_model->setSelected(2, false);
    m_model->setSelected(1, true);
    // Row 0 plain, row 1 selected, row 4 selected + current + hovered.
    const QImage image = shown(m_view);
    QCOMPARE(bandAlpha(image, 0), 0); // no background of its own
    // The last column, where a selected row has its light edge, is empty on a plain row as well.
    QCOMPARE(image.pixelColor(m_view->width() - 1, 5).alpha(), 0);
    // A selected row: black at alpha 165 inside a light edge.
    QCOMPARE(bandAlpha(image, 1, 4), 165);
    QVERIFY(image.pixelColor(image.width() - 1, 26 + 3).red() > 100);
    // The current row's bands of 80 (current and hovered) under it.
    const int three = bandAlpha(image, 4, 4);
    // Three layers add up in alpha: 165 leaves 90/255 of the ground showing, and each band of 80
    // lets 175/255 of that through. 255 * (1 - 0.353 * 0.686 * 0.686) is about 213. The limits
    // leave 5 either way for rounding, while a missing band would give about 193.
    QVERIFY2(three > 207 && three < 219, qPrintable(QString::number(three)));
    // The layers are all black, so stacking them changes only the alpha and not the colour.
    QCOMPARE(image.pixelColor(image.width() - 4, 4 * 26 + 3).red(), 0);

    // Title and time of a plain row, in the normal colour; the title starts at x 10.
    QVERIFY(hasColour(image, QRect(10, 0, 60, 24), kNormalText));
    // The margin left of the title stays empty; the text begins at 10.
    QVERIFY(!hasInk(image, QRect(0, 0, 9, 24)));
    QVERIFY(hasColour(image, QRect(m_view->width() - 60, 0, 50, 24), kNormalText));
    // The hovered current row: amber title, hover buttons, no time.
    QVERIFY(hasColour(image, QRect(10, 4 * 26, 100, 24), kCurrentText));
    // The top of the hover pictures, 20 pixels above the text's baseline. Their columns start at
    // 200, 220 and 240.
    const int buttons = baseline(4) - 20;
    QVERIFY(pictureAt(image, QStringLiteral(":/sysButton/small_collect"), 200, buttons));
    QVERIFY(pictureAt(image, QStringLiteral(":/sysButton/small_download"), 220, buttons));
    QVERIFY(pictureAt(image, QStringLiteral(":/sysButton/small_rabishi"), 240, buttons));
    QVERIFY(!hasColour(image, QRect(m_view->width() - 60, 4 * 26, 50, 24), kCurrentText));
    // Inside the bands only their own grey: nothing drawn right of the buttons.
    QVERIFY(!hasInk(image, QRect(262, 4 * 26 + 2, m_view->width() - 266, 20), three + 2));

    // A local file under the pointer: folder and delete, nothing at 200.
    m_model->item(3)->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    // The old hover is cleared first, so that row 3 is the only hovered row.
    m_model->clearAllHighlight();
    m_model->setHighlighted(3, true);
    m_view->updateList();
    QImage local = shown(m_view);
    const int localButtons = baseline(3) - 20;
    QVERIFY(pictureAt(local, QStringLiteral(":/sysButton/small_folder"), 220, localButtons));
    QVERIFY(pictureAt(local, QStringLiteral(":/sysButton/small_rabishi"), 240, localButtons));
    // The hovered row has a faint band here, so the limit of 200 lets the band pass and reports
    // only something as strong as a picture.
    QVERIFY(!hasInk(local, QRect(200, 3 * 26 + 2, 18, 20), 200));

    // On the cloud favourites page a catalogue row offers "move".
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Collect;
    m_model->clearAllHighlight();
    m_model->setHighlighted(0, true);
    // The move picture takes the place of the collect picture at 200. The page number is put back
    // by init().
    QVERIFY(pictureAt(shown(m_view), QStringLiteral(":/sysButton/collect_move"), 200, baseline(0) - 20));
}

void tst_ListWidget::selectionShowsOnEverySkin_data()
{
    // 8 + 3 + 84 = 95 pictures, one data row each, so a failure names the skin it happened on.
    QTest::addColumn<QString>("picture");
    for (int n = 1; n <= 8; ++n)
        QTest::addRow("skin_%d", n) << QStringLiteral(":/skin/skin_%1_big").arg(n);
    for (const char *name : {"10", "-1", "-2"})
        QTest::addRow("skin %s", name) << QStringLiteral(":/skin/%1_big").arg(QLatin1String(name));
    for (int n = 1; n <= 84; ++n)
        QTest::addRow("colour %d", n) << QStringLiteral(":/skin/color%1_big").arg(n);
}

// The list lies see-through on the page's shade over the skin, dark or
// light: on every skin the program ships a selected row stands out from a
// plain one, and its text stays readable.
void tst_ListWidget::selectionShowsOnEverySkin()
{
    QFETCH(QString, picture);
    const QImage skin(picture);
    // A missing picture has to fail here. Drawing a null image leaves the ground untouched, and
    // the contrasts would then be measured against no skin.
    QVERIFY2(!skin.isNull(), qPrintable(picture));
    makeView(4, 26 * 4);
    // Row 3 is made current so that rows 0 and 1, which are compared below, differ in the
    // selection only.
    m_model->setCurrent(3);
    m_model->setSelected(1, true);

    // The skin stretched behind the view and the page's own shade over it.
    QImage ground(m_view->size(), QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends the painter before the image is copied and read.
        QPainter painter(&ground);
        painter.drawImage(ground.rect(), skin);
        painter.fillRect(ground.rect(), QColor(0, 0, 0, 104));
    }
    // The ground is kept unchanged as the reference; the view is drawn on the copy.
    QImage seen = ground;
    // Without DrawWindowBackground among the flags the view's background is not filled in, so the
    // rows blend with the skin as they do on the page.
    m_view->render(&seen, QPoint(), QRegion(), QWidget::DrawChildren);

    // How far the row's mark stands out from the ground, over the row's
    // margin left of the text and its top and bottom lines.
    const auto markContrast = [&](int k) {
        // 1.0 is the contrast of a colour with itself, and so the result for a row that leaves no
        // mark at all.
        double best = 1.0;
        const int top = k * 26;
        for (int y = top; y <= top + 24; ++y) {
            for (int x = 1; x < m_view->width() - 1; ++x) {
                // Skips the area where text may lie, so that the title cannot pass for the
                // selection mark. For row 1 (top 26) that is x from 9 on and y from 28 to 48. Left
                // over are the columns 1 to 8 and two lines each at the top and the bottom.
                if (x > 8 && y > top + 1 && y < top + 23)
                    continue;
                // The strongest pixel counts. On a dark skin the black band hardly shows, and the
                // light edge is enough to tell the row apart.
                best = qMax(best, Readability::contrast(seen.pixelColor(x, y), ground.pixelColor(x, y)));
            }
        }
        return best;
    };
    const double selected = markContrast(1);
    QVERIFY2(selected >= 3.0, qPrintable(QStringLiteral("selected row: %1").arg(selected)));
    // A plain row must leave the ground exactly as it was; the selection is seen against precisely
    // that.
    QCOMPARE(markContrast(0), 1.0);

    // The title over the selected row's own ground, against a plain row's.
    const auto textContrast = [&](int k) {
        // The title is searched in a box beginning at its first column, and its ground is read at
        // x 5, in the margin where no text is drawn.
        const QRect title(10, k * 26 + 3, 60, 18);
        return Readability::strongestContrast(seen, seen.pixelColor(5, k * 26 + 12), title);
    };
    const double selectedText = textContrast(1);
    // Two conditions: the text on the selected row is readable in itself, and the selection makes
    // it no worse than on a plain row, apart from 0.05 for rounding.
    QVERIFY2(selectedText >= 3.0 && selectedText >= textContrast(0) - 0.05,
             qPrintable(QStringLiteral("text on the selected row %1, on a plain one %2").arg(selectedText).arg(textContrast(0))));
}

void tst_ListWidget::paintsQualityAndPlaceholder()
{
    makeView(0, 26 * 4);
    // One row per case: 320k gets the hq picture, flac the sq picture, and 64k none.
    m_model->add(track(0, QStringLiteral("320k")));
    m_model->add(track(1, QStringLiteral("flac")));
    m_model->add(track(2, QStringLiteral("64k")));
    m_model->add(moreRow());
    // The current row is another one, so the amber found on row 3 below belongs to the placeholder
    // itself.
    m_model->setCurrent(2);
    m_model->setHighlighted(3, true); // the placeholder never shows buttons
    const QImage image = shown(m_view);
    QVERIFY(pictureAt(image, QStringLiteral(":/sysButton/hq"), 190, baseline(0) - 15));
    QVERIFY(pictureAt(image, QStringLiteral(":/sysButton/sq"), 190, baseline(1) - 15));
    // These absences mean something because both pictures were just found on the rows above, at
    // the same column and offset.
    QVERIFY(!pictureAt(image, QStringLiteral(":/sysButton/hq"), 190, baseline(2) - 15));
    QVERIFY(!pictureAt(image, QStringLiteral(":/sysButton/sq"), 190, baseline(2) - 15));
    // The placeholder: amber, 50 pixels further right, no time, no buttons.
    QVERIFY(!hasInk(image, QRect(0, 3 * 26, 58, 24)));
    // The title begins at 60 instead of 10, which is why the check above expects the first 58
    // columns to be empty.
    QVERIFY(hasColour(image, QRect(60, 3 * 26, 80, 24), kCurrentText));
    QVERIFY(!hasInk(image, QRect(200, 3 * 26, 60, 24), 200));
    QVERIFY(!hasInk(image, QRect(m_view->width() - 60, 3 * 26, 58, 24)));
}

void tst_ListWidget::noPaintDrawsNothing()
{
    makeView(5, 26 * 5);
    m_model->setSelected(1, true);
    // A selected row makes sure there would be both a band and text to draw. The second check,
    // with the flag off again, shows that the blank picture came from the flag.
    m_view->noPaint = true;
    m_view->update();
    QVERIFY(!hasInk(shown(m_view), m_view->rect()));
    m_view->noPaint = false;
    QVERIFY(hasInk(shown(m_view), m_view->rect()));
}

void tst_ListWidget::hoverFrameAndCursor()
{
    makeView(4, 26 * 4);
    // Row 2 becomes a local file, with pictures at 220 and 240 only.
    m_model->item(2)->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    sendMove(m_view, rowPoint(1, 225));
    QVERIFY(m_model->isHighlighted(1));
    QVERIFY(m_view->frameLabel()->isHidden()); // the first move only sets the hover
    sendMove(m_view, rowPoint(1, 225));
    QVERIFY(!m_view->frameLabel()->isHidden());
    // The frame snaps to the button and does not follow the pointer: x 225 lies in the button at
    // 220, and the top is 2 pixels into row 1.
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(220, 26 + 2));
    QCOMPARE(m_view->cursor().shape(), Qt::PointingHandCursor);
    // Still in row 1 but over the title: frame and hand cursor go, though the row is not left.
    sendMove(m_view, rowPoint(1, 100));
    QVERIFY(m_view->frameLabel()->isHidden());
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);

    // A local file has no picture at 200: no frame there.
    moveTwice(m_view, rowPoint(2, 205));
    QVERIFY(m_model->isHighlighted(2));
    QVERIFY(!m_model->isHighlighted(1));
    QVERIFY(m_view->frameLabel()->isHidden());
    // One move is enough here, since row 2 is hovered already.
    sendMove(m_view, rowPoint(2, 245));
    QCOMPARE(m_view->frameLabel()->pos(), QPoint(240, 2 * 26 + 2));

    // The event is sent by hand, so the result does not depend on where the real pointer is.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m_view, &leave);
    QVERIFY(!m_model->isHighlighted(2));
    QVERIFY(m_view->frameLabel()->isHidden());
}

void tst_ListWidget::hoverButtons_data()
{
    // The x values probe the limits of the three buttons: 200 to 219, 220 to 239 and 240 to 259.
    // 199 and 260 are the first pixels outside. An empty signal means that none of the seven may
    // be sent.
    QTest::addColumn<int>("musicType");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<bool>("withPosition");

    QTest::newRow("collect") << 0 << 0 << 205 << true << QByteArray(SIGNAL(signal_Collect_Clicked(int, int, int))) << true;
    QTest::newRow("move on the favourites page")
        << 0 << 1 << 219 << true << QByteArray(SIGNAL(signal_Move_Clicked(int, int, int))) << true;
    QTest::newRow("download") << 0 << 0 << 220 << true << QByteArray(SIGNAL(signal_Download_Clicked(int))) << false;
    QTest::newRow("delete") << 0 << 0 << 259 << true << QByteArray(SIGNAL(signal_Delete_Clicked(int))) << false;
    QTest::newRow("delete from the favourites")
        << 0 << 1 << 240 << true << QByteArray(SIGNAL(signal_DeleteCollect_Clicked(int))) << false;
    // The place of the missing picture still reacts: the click is reported with a signal of its
    // own, although no frame appears there.
    QTest::newRow("local file at 200 without a picture")
        << 1 << 0 << 200 << true << QByteArray(SIGNAL(signal_PC_Clicked(int))) << false;
    QTest::newRow("local file: its folder") << 1 << 0 << 230 << true << QByteArray(SIGNAL(signal_Folder_Clicked(int))) << false;
    QTest::newRow("local file: delete") << 1 << 3 << 250 << true << QByteArray(SIGNAL(signal_Delete_Clicked(int))) << false;
    QTest::newRow("not hovered: nothing") << 0 << 0 << 245 << false << QByteArray() << false;
    QTest::newRow("left of the buttons: nothing") << 0 << 0 << 199 << true << QByteArray() << false;
    QTest::newRow("right of the buttons: nothing") << 0 << 0 << 260 << true << QByteArray() << false;
}

void tst_ListWidget::hoverButtons()
{
    QFETCH(int, musicType);
    QFETCH(int, page);
    QFETCH(int, x);
    QFETCH(bool, hovered);
    QFETCH(QByteArray, signal);
    QFETCH(bool, withPosition);
    makeView(4, 26 * 4);
    GlobalVariables::g_CurrentPage = page;
    m_model->item(2)->setValue(PlayListItem::MusicType, QString::number(musicType));
    // Another row is selected beforehand, so that the click has a selection to replace.
    m_model->setSelected(0, true);
    if (hovered)
        sendMove(m_view, rowPoint(2, x));

    // All seven are watched, so a second signal sent along with the right one is caught too. The
    // entries are compared with the data rows as text, which means the signatures must be written
    // alike in both places, spaces included.
    const QByteArray all[] = {SIGNAL(signal_Collect_Clicked(int, int, int)), SIGNAL(signal_Move_Clicked(int, int, int)),
                              SIGNAL(signal_Download_Clicked(int)), SIGNAL(signal_Delete_Clicked(int)),
                              SIGNAL(signal_DeleteCollect_Clicked(int)), SIGNAL(signal_PC_Clicked(int)),
                              SIGNAL(signal_Folder_Clicked(int))};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &s : all)
        spies.push_back(std::make_unique<QSignalSpy>(m_view, s.constData()));

    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(2, x));
    for (size_t i = 0; i < spies.size(); ++i) {
        const bool expected = all[i] == signal;
        QCOMPARE(spies[i]->count(), expected ? 1 : 0);
        if (expected) {
            // The first argument is the row. Collect and move add the position of the click in the
            // view, here y = 2 * 26 + 13 = 65.
            QCOMPARE(spies[i]->first().at(0).toInt(), 2);
            if (withPosition)
                QCOMPARE(spies[i]->first().mid(1), (QVariantList{x, 2 * 26 + 13}));
        }
    }
    // The click first made the row the only selected one.
    QCOMPARE(selected(*m_model), QList<int>{2});
    QVERIFY(m_view->frameLabel()->isHidden());
}

void tst_ListWidget::pressRules_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<QString>("clicks"); // "L3" left on row 3, "R3" right, "S3" shift, "C3" ctrl
    QTest::addColumn<QList<int>>("after");

    QTest::newRow("click selects one") << QList<int>{1, 2} << "L4" << QList<int>{4};
    QTest::newRow("right click adds to the selection") << QList<int>{1} << "R3" << QList<int>{1, 3};
    QTest::newRow("right click on a selected row changes nothing") << QList<int>{1, 3} << "R3" << QList<int>{1, 3};
    // The selection has to survive the press, because the press may be the start of dragging the
    // whole block.
    QTest::newRow("click on one of several keeps them") << QList<int>{1, 2, 3} << "L2" << QList<int>{1, 2, 3};
    QTest::newRow("shift down from the anchor") << QList<int>{} << "L1 S4" << QList<int>{1, 2, 3, 4};
    // Ctrl adds 5 to the selected 6 and makes it the anchor. The Shift-click on 2 then adds the
    // span from 2 to 5, and 6 stays selected.
    QTest::newRow("shift up keeps others") << QList<int>{6} << "C5 S2" << QList<int>{2, 3, 4, 5, 6};
    // Row 2 was selected and is taken out; row 5 was not and is added.
    QTest::newRow("ctrl inverts") << QList<int>{1, 2} << "C2 C5" << QList<int>{1, 5};
    QTest::newRow("below the rows: nothing") << QList<int>{1} << "L9" << QList<int>{1};
}

void tst_ListWidget::pressRules()
{
    QFETCH(QList<int>, before);
    QFETCH(QString, clicks);
    QFETCH(QList<int>, after);
    // Eight tracks in room for ten: nothing scrolls, so view rows equal list rows, and row 9 is
    // empty space for "L9".
    makeView(8, 26 * 10);
    for (int r : before)
        m_model->setSelected(r, true);
    for (const QString &click : clicks.split(QLatin1Char(' '))) {
        // The first character is the kind of click and the rest is the row, so a step like "S12"
        // would be read correctly as well.
        const int row = click.mid(1).toInt();
        const QChar kind = click.at(0);
        const Qt::MouseButton button = kind == QLatin1Char('R') ? Qt::RightButton : Qt::LeftButton;
        const Qt::KeyboardModifiers mods = kind == QLatin1Char('S') ? Qt::ShiftModifier
                                           : kind == QLatin1Char('C') ? Qt::ControlModifier
                                                                      : Qt::NoModifier;
        QTest::mouseClick(m_view, button, mods, rowPoint(row));
    }
    QCOMPARE(selected(*m_model), after);
}

// A Shift-click from the top of a long list to a row near its end selects
// the span with one refresh of the view; a refresh a row held the window
// for seconds on 20,000 tracks.
void tst_ListWidget::shiftClickAcrossALongList_data()
{
    // Rows are given as list rows. The test turns them into view rows, since a click can only land
    // on a row that is shown.
    QTest::addColumn<int>("anchorRow"); // the row clicked first
    QTest::addColumn<int>("firstShown"); // scrolled there before the Shift-click
    QTest::addColumn<int>("shiftRow");
    QTest::newRow("down the list") << 0 << 2990 << 2995;
    QTest::newRow("up the list") << 2995 << 0 << 3;
    QTest::newRow("within the rows shown") << 1 << 0 << 6;
}

void tst_ListWidget::shiftClickAcrossALongList()
{
    QFETCH(int, anchorRow);
    QFETCH(int, firstShown);
    QFETCH(int, shiftRow);
    makeView(3000, 26 * 10);
    // Ten of 3000 rows are shown, so the last page starts at 2990. For the anchor 2995 the view is
    // scrolled there, and the click goes to view row 5.
    m_view->scroll(anchorRow < 10 ? 0 : 2990);
    QTest::mouseClick(m_view, Qt::LeftButton, {}, rowPoint(anchorRow - m_view->firstRow()));
    m_view->scroll(firstShown);
    // Created after the anchor click and the scrolling, so both spies count the Shift-click alone.
    QSignalSpy changed(m_model, &PlayListModel::listChanged);
    QSignalSpy refreshed(m_view, &ListWidget::positionChanged);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, rowPoint(shiftRow - firstShown));

    const QList<int> rows = selected(*m_model);
    // The count together with the first and the last row proves a span without gaps: from 0 to
    // 2995 that is 2996 rows.
    QCOMPARE(rows.count(), qAbs(shiftRow - anchorRow) + 1);
    QCOMPARE(rows.first(), qMin(anchorRow, shiftRow));
    QCOMPARE(rows.last(), qMax(anchorRow, shiftRow));
    // The model announces the whole span with one signal, which is what keeps the number of
    // refreshes independent of its length.
    QCOMPARE(changed.count(), 1);
    QVERIFY2(refreshed.count() <= 2, qPrintable(QString::number(refreshed.count())));
}

void tst_ListWidget::doubleClick()
{
    makeView(3, 26 * 5);
    // The placeholder is row 3; the view has room for five, which leaves row 4 empty for the last
    // double click.
    m_model->add(moreRow());
    QSignalSpy chosen(m_view, &ListWidget::selectionChanged);
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QCOMPARE(m_model->currentIndex(), 2);
    QCOMPARE(chosen.count(), 1);
    // The signal carries the track's id, 100000 + 2, and not its row.
    QCOMPARE(chosen.last().at(0).toInt(), 100002);

    // The placeholder: current row unchanged, its own id reported.
    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    QCOMPARE(m_model->currentIndex(), 2);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen.last().at(0).toInt(), -1);

    QTest::mouseDClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(4)); // no row
    QCOMPARE(chosen.count(), 2);
}

void tst_ListWidget::detailCardOnToolTip()
{
    makeView(3, 26 * 5);
    m_model->add(moreRow());
    // The help event is sent directly, so the test need not wait for the platform's tooltip delay.
    // The lambda returns whether the view handled the event, which it does even where no card is
    // to appear.
    auto tip = [this](QPoint pos) {
        QHelpEvent help(QEvent::ToolTip, pos, m_view->mapToGlobal(pos));
        return QCoreApplication::sendEvent(m_view, &help);
    };
    QVERIFY(tip(rowPoint(1, 250)));
    QCOMPARE(m_view->detailCard()->url(), QString()); // over the buttons: no card
    QVERIFY(tip(rowPoint(3, 50)));
    QCOMPARE(m_view->detailCard()->url(), QString()); // placeholder: no card
    QVERIFY(tip(rowPoint(1, 50)));
    QCOMPARE(m_view->detailCard()->url(), m_model->item(1)->url());
    // The card's address is set at once, but the card may appear later, so its visibility is
    // waited for.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->detailCard()->isVisible(), 30000);

    // Moves on the same track keep it, moves elsewhere close it.
    sendMove(m_view, rowPoint(1, 80));
    sendMove(m_view, rowPoint(1, 90));
    QVERIFY(m_view->detailCard()->isVisible());
    // Row 0 holds another track: the pointer has left the one the card describes, and the card
    // closes.
    moveTwice(m_view, rowPoint(0, 90));
    QVERIFY(!m_view->detailCard()->isVisible());
}

void tst_ListWidget::detailCardWhileTheListIsCleared()
{
    makeView(3, 26 * 5);
    // Copied beforehand, because the item is gone once the clear has run.
    const QString title = m_model->item(1)->value(PlayListItem::Name);
    // A clear already queued when the pointer comes to rest: it runs while
    // the card gets ready and frees the row the card was asked for.
    QMetaObject::invokeMethod(m_model, &PlayListModel::clear, Qt::QueuedConnection);
    QHelpEvent help(QEvent::ToolTip, rowPoint(1, 50), m_view->mapToGlobal(rowPoint(1, 50)));
    QVERIFY(QCoreApplication::sendEvent(m_view, &help));
    // Checked right after the event returns: the clear must have run during the handling of the
    // tooltip. Otherwise the row would have stayed alive throughout and the test would say nothing
    // about a freed one.
    QCOMPARE(m_model->count(), 0);
    // The card still shows the title of the freed row, so its contents were taken before the
    // clear.
    QCOMPARE(m_view->detailCard()->titleLabel()->text(), title);
}

void tst_ListWidget::detailCardMadeWhenFirstWanted_data()
{
    // Only the first data row expects a card; the others rest on the buttons, on the placeholder
    // and on empty space.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("x");
    QTest::addColumn<bool>("card");
    QTest::newRow("over a title") << 1 << 50 << true;
    QTest::newRow("over the hover buttons") << 1 << 250 << false;
    QTest::newRow("over the placeholder") << 3 << 50 << false;
    QTest::newRow("below the rows") << 4 << 50 << false;
}

// A list is shown, clicked, scrolled and left without any card; the first
// rest on a title makes it, showing that track, and its uploader picture
// still reports to the list's listeners.
void tst_ListWidget::detailCardMadeWhenFirstWanted()
{
    QFETCH(int, row);
    QFETCH(int, x);
    QFETCH(bool, card);
    makeView(3, 26 * 5);
    m_model->add(moreRow());
    // Id and name of the uploader, which the click on the card's picture has to report further
    // down.
    m_model->item(1)->setValue(PlayListItem::HYhomeID, QStringLiteral("777"));
    m_model->item(1)->setValue(PlayListItem::UploadHy, QStringLiteral("DJ阿文"));
    // Looks among the view's children instead of calling detailCard(), so that the check does not
    // depend on what that accessor does when there is no card yet.
    auto cards = [this] { return m_view->findChildren<Popup_MusicDetail_Widget *>(); };
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    sendMove(m_view, rowPoint(1, 80));
    sendMove(m_view, rowPoint(2, 80));
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(2));
    QVERIFY(cards().isEmpty());

    // Connected to the list before the card exists. The click on the card's picture must
    // nevertheless arrive here.
    QSignalSpy author(m_view, &ListWidget::signal_ClickAuthor);
    QHelpEvent help(QEvent::ToolTip, rowPoint(row, x), m_view->mapToGlobal(rowPoint(row, x)));
    QCoreApplication::sendEvent(m_view, &help);
    if (!card) {
        QVERIFY(cards().isEmpty());
        return;
    }
    QCOMPARE(cards().size(), 1);
    Popup_MusicDetail_Widget *shownCard = cards().first();
    QCOMPARE(m_view->detailCard(), shownCard);
    QCOMPARE(shownCard->url(), m_model->item(1)->url());
    QCOMPARE(shownCard->titleLabel()->text(), QStringLiteral("Track 1"));
    QTRY_VERIFY_WITH_TIMEOUT(shownCard->isVisible(), 30000);
    QTest::mouseClick(shownCard->userImage(), Qt::LeftButton);
    QCOMPARE(author.count(), 1);
    QCOMPARE(author.first().at(0).toString(), QStringLiteral("777"));
    QCOMPARE(author.first().at(1).toString(), QStringLiteral("DJ阿文"));

    // A press on the list hides the card it made.
    QVERIFY(QCoreApplication::sendEvent(m_view, &help));
    QTRY_VERIFY_WITH_TIMEOUT(shownCard->isVisible(), 30000);
    // A press without its release, to show that the press itself hides the card. The release
    // follows afterwards so that the button does not stay down.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QVERIFY(!shownCard->isVisible());
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
}

void tst_ListWidget::dragReorders()
{
    makeView(6, 26 * 6);
    // The dragged track is made the current one, to see the current index move along with it from
    // 1 to 4.
    m_model->setCurrent(1);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    // The pointer passes row 2 on its way to row 4, with two moves each, because the first move
    // into a row only sets the hover.
    moveTwice(m_view, rowPoint(2), Qt::LeftButton);
    moveTwice(m_view, rowPoint(4), Qt::LeftButton);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(4));
    QCOMPARE(names(*m_model), (QStringList{"Track 0", "Track 2", "Track 3", "Track 4", "Track 1", "Track 5"}));
    QCOMPARE(m_model->currentIndex(), 4); // the current track went with it
    // Only the dragged track is selected, at its new row.
    QCOMPARE(selected(*m_model), QList<int>{4});
    // Dragging clears the hover.
    for (int r = 0; r < 6; ++r)
        QVERIFY(!m_model->isHighlighted(r));
    // The view has taken over the new order as well, not just the model.
    QVERIFY(m_view->titles().at(4).endsWith(QStringLiteral("Track 1")));
}

void tst_ListWidget::blockDragStopsAtTheFirstRow()
{
    makeView(8, 26 * 8);
    m_model->setSelected(2, true);
    m_model->setSelected(3, true);
    // The press is on the lower row of the block. At rows 0 and 1 the block can go no higher, yet
    // the pointer can still move from row 1 to row 0.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(3));
    // A move inside row 3 (y 98, where the row spans 78 to 103) starts the drag without changing
    // the order.
    moveTwice(m_view, QPoint(60, 3 * 26 + 20), Qt::LeftButton);
    moveTwice(m_view, rowPoint(1), Qt::LeftButton);
    moveTwice(m_view, rowPoint(0), Qt::LeftButton);
    QCOMPARE(names(*m_model).mid(0, 3), (QStringList{"Track 2", "Track 3", "Track 0"}));
    moveTwice(m_view, QPoint(60, 2), Qt::LeftButton); // the block's top is row 0: refused
    // The order is the same as before the move: the refused step must neither push a track out nor
    // break up the block.
    QCOMPARE(names(*m_model).mid(0, 3), (QStringList{"Track 2", "Track 3", "Track 0"}));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    // Both stay selected after the release on one of them.
    QCOMPARE(selected(*m_model), (QList<int>{0, 1}));
}

void tst_ListWidget::autoscrollAboveTheView()
{
    makeView(20, 26 * 5);
    // Five of 20 rows are shown, from row 10, so view row 1 below is list row 11.
    m_view->scroll(10);
    QCOMPARE(m_view->firstRow(), 10);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(1)); // row 11
    // The pointer now rests above the view. No further moves are sent, so whatever scrolls and
    // drags from here on is driven by the view's timer.
    moveTwice(m_view, QPoint(60, -15), Qt::LeftButton);
    // One row every 50 ms, the track with it, until row 0.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->item(0)->value(PlayListItem::Name), QStringLiteral("Track 11"), 30000);
    QCOMPARE(m_view->firstRow(), 0);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(60, -15));
    QCOMPARE(names(*m_model).mid(0, 2), (QStringList{"Track 11", "Track 0"}));

    // And below the view, down to the end.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    // 20 pixels below the view, which ends at 130. The same track now travels from the first to
    // the last row.
    moveTwice(m_view, QPoint(60, 26 * 5 + 20), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_model->item(19)->value(PlayListItem::Name), QStringLiteral("Track 11"), 30000);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(60, 200));
    // The last page of 20 rows with five shown starts at 15; scrolling stops there.
    QCOMPARE(m_view->firstRow(), 15);
}

void tst_ListWidget::autoscrollPastAShortList_data()
{
    QTest::addColumn<int>("pressed");
    QTest::addColumn<bool>("below");
    // The whole order is compared, so a track lost or doubled at either end of the list would be
    // noticed.
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("lands");
    QTest::newRow("below: to the end")
        << 1 << true << QStringList{"Track 0", "Track 2", "Track 3", "Track 4", "Track 1"} << 4;
    QTest::newRow("above: to the top")
        << 3 << false << QStringList{"Track 3", "Track 0", "Track 1", "Track 2", "Track 4"} << 0;
}

void tst_ListWidget::autoscrollPastAShortList()
{
    // Five tracks in a view with room for eight: the row past the view is
    // past the list's end, or before its start.
    QFETCH(int, pressed);
    QFETCH(bool, below);
    QFETCH(QStringList, order);
    QFETCH(int, lands);
    makeView(5, 26 * 8);
    m_model->setSelected(pressed, true);
    const QString dragged = m_model->item(pressed)->value(PlayListItem::Name);
    // A press on the selected row, then the pointer held past the view.
    const QPoint outside(60, below ? 26 * 8 + 20 : -20);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, rowPoint(pressed));
    moveTwice(m_view, outside, Qt::LeftButton);
    // The timer moves the track step by step, so the test waits for it to land before letting go.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->item(lands)->value(PlayListItem::Name), dragged, 30000);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(names(*m_model), order);
    // The release selects the dragged track and no other.
    QCOMPARE(selected(*m_model), QList<int>{lands});
    // A list that fits must not scroll, however long the pointer is held outside.
    QCOMPARE(m_view->firstRow(), 0);
}

void tst_ListWidget::dropsFilesAndAddresses()
{
    // Declared in the function and therefore destroyed at its end, before cleanup() runs. That is
    // why the page, with the model and its loader, is deleted in the last line.
    PlaybackTest::Store store;
    QVERIFY(store.isOpen());
    PlaybackTest::resetSettings();
    const QString folder = m_env->path() + QStringLiteral("/music");
    // The folder must exist for the path "/sub/../two.wav" used below to lead to a real file.
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    QVERIFY(ToneFiles::writeWav(folder + QStringLiteral("/one.wav"), 0.5));
    QVERIFY(ToneFiles::writeWav(folder + QStringLiteral("/two.wav"), 0.5));
    makeView(2, 26 * 6);

    QMimeData data;
    // Two local files and one web address. The second path takes a detour, and the model is
    // expected to store it in its short form.
    data.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("/one.wav")),
                  QUrl::fromLocalFile(folder + QStringLiteral("/sub/../two.wav")),
                  QUrl(QStringLiteral("http://radio.example/live.m3u"))});
    QDragEnterEvent enter(rowPoint(1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(rowPoint(1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &drop);
    QVERIFY(drop.isAccepted());
    // The model's loader reads the files and appends them in order.
    QTRY_COMPARE_WITH_TIMEOUT(m_model->count(), 4, 30000);
    QCOMPARE(m_model->item(2)->url(), folder + QStringLiteral("/one.wav"));
    QCOMPARE(m_model->item(3)->url(), folder + QStringLiteral("/two.wav"));
    // The loader is waited for and the posted events are delivered before counting again, so that
    // a late extra row would be seen.
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoaderRunning(), 30000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_model->count(), 4); // the address was no file to read

    // Text without addresses is turned away when the drag enters. The drop is sent all the same,
    // and must start no loader.
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    QDragEnterEvent refused(rowPoint(1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &refused);
    QVERIFY(!refused.isAccepted());
    QDropEvent ignored(rowPoint(1), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view, &ignored);
    QVERIFY(!m_model->isLoaderRunning());
    QCOMPARE(m_model->count(), 4);
    delete m_page.release(); // the model's loader ends before the store goes
}

// The action a drop is accepted with goes back to the drag's source: a
// "move" lets a file manager remove the member's file, which the list has
// only named.
void tst_ListWidget::dropLeavesTheFileWhereItIs_data()
{
    QTest::addColumn<int>("offered");       // Qt::DropActions of the source
    QTest::addColumn<int>("modifiers");     // keys held while dragging
    QTest::addColumn<int>("action");        // told back to the source; Ignore when refused

    const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    // The source allows all three actions and Shift asks for a move, but the answer has to be a
    // copy.
    QTest::newRow("shift held: the source proposes a move") << all << int(Qt::ShiftModifier) << int(Qt::CopyAction);
    QTest::newRow("copy or move, no key") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::NoModifier) << int(Qt::CopyAction);
    // With no copy on offer the answer falls to the link, never to the move.
    QTest::newRow("move or link, shift held") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::ShiftModifier) << int(Qt::LinkAction);
    QTest::newRow("link only") << int(Qt::LinkAction) << int(Qt::NoModifier) << int(Qt::LinkAction);
    QTest::newRow("move only: refused") << int(Qt::MoveAction) << int(Qt::NoModifier) << int(Qt::IgnoreAction);
}

void tst_ListWidget::dropLeavesTheFileWhereItIs()
{
    QFETCH(int, offered);
    QFETCH(int, modifiers);
    QFETCH(int, action);

    PlaybackTest::Store store;
    QVERIFY(store.isOpen());
    PlaybackTest::resetSettings();
    // Each data row writes a file of its own, named after its tag.
    const QString file = m_env->path() + QStringLiteral("/moved/%1.wav").arg(QTest::currentDataTag());
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QVERIFY(ToneFiles::writeWav(file, 0.5));
    makeView(1, 26 * 6);

    // The helper sends the drag and the drop and compares the answer with the expected action.
    dropUrls(m_view, rowPoint(0), {QUrl::fromLocalFile(file)}, Qt::DropActions(offered),
             Qt::KeyboardModifiers(modifiers), action);
    // A failed check inside the helper leaves only the helper, so the failure is asked for here
    // and ends the test as well.
    if (QTest::currentTestFailed())
        return;
    const bool taken = action != Qt::IgnoreAction;
    if (taken)
        QTRY_COMPARE_WITH_TIMEOUT(m_model->count(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoaderRunning(), 30000);
    QCoreApplication::sendPostedEvents();
    // One track was there from the start; only an accepted drop adds the file as a second one.
    QCOMPARE(m_model->count(), taken ? 2 : 1);
    if (taken)
        QCOMPARE(m_model->item(1)->url(), file);
    delete m_page.release(); // the model's loader ends before the store goes
}

void tst_ListWidget::contextMenu_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("collectFolderId");
    QTest::addColumn<bool>("withFolders");
    QTest::addColumn<QString>("expected");

    // The names of the local lists are known only once the store is open, so a mark stands in for
    // them and the test replaces it. The texts are compared character by character, and the
    // entries use both 刪 and 删: keep each as the menu writes it.
    const QString local = QStringLiteral("添加到播放列表>[创建新列表,-,%LISTS%]");
    QTest::newRow("local lists") << 0 << 0 << true << local + QStringLiteral(",刪除歌曲,清空列表");
    QTest::newRow("radio page counts as local") << 2 << 0 << true << local + QStringLiteral(",刪除歌曲,清空列表");
    QTest::newRow("downloads")
        << 3 << 0 << true
        << QStringLiteral("打开文件夹,歌曲信息,-,") + local + QStringLiteral(",删除记录,彻底删除文件,重新下载高音质");
    // A folder of the member's own, with id 12, is the only case here in which rename, delete and
    // clear are all enabled.
    QTest::newRow("favourites, own folder")
        << 1 << 12 << true
        << QStringLiteral("转移到>[创建新列表,-,派对,健身],刪除歌曲,下载歌曲,-,新建歌单,重命名歌单,删除歌单,清空歌单,-,"
                          "我的歌单>[派对,健身]");
    // The id -1 also disables clearing. With the ids 0 and -2 further down, clearing stays
    // possible and only rename and delete are off.
    QTest::newRow("favourites, nothing shown")
        << 1 << -1 << true
        << QStringLiteral("转移到>[创建新列表,-,派对,健身],刪除歌曲,下载歌曲,-,新建歌单,重命名歌单(off),删除歌单(off),"
                          "清空歌单(off),-,我的歌单>[派对,健身]");
    // Without a list of cloud folders both submenus remain and hold just their fixed entries,
    // which for 我的歌单 means none.
    QTest::newRow("favourites, default folder")
        << 1 << 0 << false
        << QStringLiteral("转移到>[创建新列表,-],刪除歌曲,下载歌曲,-,新建歌单,重命名歌单(off),删除歌单(off),清空歌单,-,"
                          "我的歌单>[]");
    QTest::newRow("favourites, folder -2")
        << 1 << -2 << false
        << QStringLiteral("转移到>[创建新列表,-],刪除歌曲,下载歌曲,-,新建歌单,重命名歌单(off),删除歌单(off),清空歌单,-,"
                          "我的歌单>[]");
}

void tst_ListWidget::contextMenu()
{
    QFETCH(int, page);
    QFETCH(int, collectFolderId);
    QFETCH(bool, withFolders);
    QFETCH(QString, expected);

    PlaybackTest::Store store;
    QVERIFY(store.isOpen());
    PlaybackTest::resetSettings();
    Entity_Folder own;
    own.folder_name = QStringLiteral("夜店串烧");
    // The folder is stored before the manager is created, so that the manager's column contains
    // it.
    QVERIFY(store->insertFolder(&own) > 0);
    FolderManager folders;
    // Every local list of the column but recent plays.
    QStringList lists;
    FoldersModel *column = folders.selectedPlayList();
    for (int row = 0; row < column->count(); ++row)
        if (column->item(row)->FolderID() != QLatin1String("-1"))
            lists << column->item(row)->FolderName();
    QVERIFY(lists.contains(QStringLiteral("夜店串烧")));
    // Exactly one entry was left out, so the filter on "-1" removed recent plays and nothing else.
    QVERIFY(column->count() == lists.size() + 1);
    expected.replace(QStringLiteral("%LISTS%"), lists.join(QLatin1Char(',')));
    QList<Entity_Folder *> cloud;
    Entity_Folder party{12, QStringLiteral("派对"), 3};
    Entity_Folder gym{13, QStringLiteral("健身"), 5};
    cloud << &party << &gym;
    // The global list holds pointers to the two folders on this stack, so it has to be emptied
    // before the function returns.
    GlobalVariables::g_CollectFolderList = withFolders ? &cloud : nullptr;

    makeView(4, 26 * 4);
    GlobalVariables::g_CurrentPage = page;
    m_view->collectFolderId = collectFolderId;
    QString seen;
    // The menu runs its own event loop, and sending the event does not return until it closes. The
    // timer fires inside that loop, records the entries and closes the menu so that the test can
    // go on.
    QTimer::singleShot(0, m_view, [this, &seen] {
        seen = describe(m_view->contextMenu());
        m_view->contextMenu()->close();
    });
    // A right click on an unselected row selects it; then the menu opens.
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, rowPoint(2));
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowPoint(2), m_view->mapToGlobal(rowPoint(2)));
    QCoreApplication::sendEvent(m_view, &event);
    // Cleared before the comparison, because a failing QCOMPARE returns at once and would leave
    // the global pointing to folders that no longer exist.
    GlobalVariables::g_CollectFolderList = nullptr;
    QCOMPARE(seen, expected);
    delete m_page.release();
}

void tst_ListWidget::contextMenuActions()
{
    PlaybackTest::Store store;
    QVERIFY(store.isOpen());
    PlaybackTest::resetSettings();
    Entity_Folder own;
    own.folder_name = QStringLiteral("夜店串烧");
    const int ownId = store->insertFolder(&own);
    QVERIFY(ownId > 0);
    FolderManager folders;
    // Service folder ids run past 32 bits and reach both entries whole.
    QList<Entity_Folder *> cloud;
    // The id is above 2147483647, the largest signed 32-bit value, so passing it through an int
    // anywhere would change it.
    Entity_Folder party{3000000012LL, QStringLiteral("派对"), 3};
    cloud << &party;
    GlobalVariables::g_CollectFolderList = &cloud;
    makeView(4, 26 * 4);

    // No menu without a selection.
    QContextMenuEvent event(QContextMenuEvent::Mouse, rowPoint(1), m_view->mapToGlobal(rowPoint(1)));
    QCoreApplication::sendEvent(m_view, &event);
    // No timer is needed to close anything here: without a selection no menu is created and the
    // event returns at once.
    QVERIFY(!m_view->contextMenu());
    m_model->setSelected(1, true);

    // One menu entry: the page it is opened on, its text, the signal it must send and the
    // arguments of that signal. The same text can mean different things: 创建新列表 creates a local
    // list on page 0 and a cloud one on page 1.
    struct Case {
        int page;
        QString entry;
        QByteArray signal;
        QVariantList args;
    };
    const QList<Case> cases = {
        {0, QStringLiteral("夜店串烧"), SIGNAL(signal_Act_AddLocalCollect(QString)), {QString::number(ownId)}},
        {0, QStringLiteral("刪除歌曲"), SIGNAL(signal_Act_DeleteLocalList()), {}},
        {0, QStringLiteral("清空列表"), SIGNAL(signal_Act_ClearLocalList()), {}},
        {0, QStringLiteral("创建新列表"), SIGNAL(signal_Act_CreateLocalList()), {}},
        {3, QStringLiteral("打开文件夹"), SIGNAL(signal_Act_OpenFolder()), {}},
        {3, QStringLiteral("歌曲信息"), SIGNAL(signal_Act_MusicInfo()), {}},
        {3, QStringLiteral("删除记录"), SIGNAL(signal_Act_DeleteLocalList()), {}},
        {3, QStringLiteral("彻底删除文件"), SIGNAL(signal_Act_DeleteMusicFile()), {}},
        {3, QStringLiteral("重新下载高音质"), SIGNAL(signal_Act_RedownloadMusic()), {}},
        {1, QStringLiteral("派对"), SIGNAL(signal_Act_AddInternetCollect(QString)), {QStringLiteral("3000000012")}},
        {1, QStringLiteral("刪除歌曲"), SIGNAL(signal_Act_DeleteInternetList()), {}},
        {1, QStringLiteral("下载歌曲"), SIGNAL(signal_Act_DownloadInternetList()), {}},
        {1, QStringLiteral("新建歌单"), SIGNAL(signal_Act_CreateInternetList()), {}},
        {1, QStringLiteral("创建新列表"), SIGNAL(signal_Act_CreateInternetList()), {}},
        {1, QStringLiteral("重命名歌单"), SIGNAL(signal_Act_RenameInternetList()), {}},
    };
    // An ordinary folder id, needed because rename and delete are disabled for -1, 0 and -2, and
    // triggering a disabled action sends nothing.
    m_view->collectFolderId = 12;
    for (const Case &c : cases) {
        GlobalVariables::g_CurrentPage = c.page;
        // A new spy for each entry, so the count of 1 refers to this one menu.
        QSignalSpy spy(m_view, c.signal.constData());
        // Set up before the event is sent, since the call that opens the menu blocks until the
        // lambda closes it. The case may be captured by reference because the lambda runs within
        // this pass of the loop.
        QTimer::singleShot(0, m_view, [this, &c] {
            QAction *action = findAction(m_view->contextMenu(), c.entry);
            QVERIFY2(action, qPrintable(c.entry));
            action->trigger();
            m_view->contextMenu()->close();
        });
        QCoreApplication::sendEvent(m_view, &event);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first(), c.args);
    }

    // The folder entries reach the page's own slots, wired as the music page
    // wires them.
    connect(m_view, &ListWidget::signal_Act_DeleteCollectFolder, m_page.get(), &MusicPage::act_Collect_Delete);
    connect(m_view, &ListWidget::signal_Act_ClearCollectFolder, m_page.get(), &MusicPage::act_Collect_Clear);
    connect(m_view, &ListWidget::signal_Act_ShowCollectFolder, m_page.get(), &MusicPage::GetCollectFolderMusicData);
    GlobalVariables::g_CurrentPage = 1;
    for (const QString &entry : {QStringLiteral("删除歌单"), QStringLiteral("清空歌单")}) {
        QTimer::singleShot(0, m_view, [this, entry] {
            findAction(m_view->contextMenu(), entry)->trigger();
            m_view->contextMenu()->close();
        });
        QCoreApplication::sendEvent(m_view, &event);
    }
    QTimer::singleShot(0, m_view, [this] {
        // The submenu is looked up by hand: findAction() does not return entries that have a
        // submenu, and a search for the folder's name would end in 转移到 instead.
        QMenu *mine = nullptr;
        for (QAction *a : m_view->contextMenu()->actions())
            if (a->menu() && a->text() == QStringLiteral("我的歌单"))
                mine = a->menu();
        mine->actions().first()->trigger();
        m_view->contextMenu()->close();
    });
    QCoreApplication::sendEvent(m_view, &event);
    GlobalVariables::g_CollectFolderList = nullptr;
    QCOMPARE(m_page->deleted, 1);
    QCOMPARE(m_page->cleared, 1);
    // The id arrives whole at a slot that takes 64 bits, as it did above as text in the other
    // submenu.
    QCOMPARE(m_page->loaded, QList<qint64>{3000000012LL});
    delete m_page.release();
}

void tst_ListWidget::pairsWithTheScrollBar()
{
    makeView(40, 26 * 10);
    auto *slider = new PlayListSlider(m_page.get());
    slider->setGeometry(362, 0, 8, 26 * 10);
    slider->show();
    // The two are connected in both directions: the list reports its position and range to the
    // slider, and the slider's movement scrolls the list.
    connect(m_view, &ListWidget::positionChanged, slider, &PlayListSlider::setPos);
    connect(slider, &PlayListSlider::sliderMoved, m_view, &ListWidget::scroll);
    m_view->updateList();
    // 40 rows, of which ten are shown, leave the positions 0 to 30.
    QCOMPARE(slider->maximum(), 30);
    QCOMPARE(slider->value(), 0);

    // A press low on the track jumps there: the list follows, and its answer
    // comes back to the slider.
    const int track = slider->height() - 18;
    // The handle's travel is 260 - 18 = 242 pixels and starts 9 pixels down. Half of it is y 9 +
    // 121 = 130, which stands for position 15 of 30.
    QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(4, 9 + track / 2));
    QCOMPARE(m_view->firstRow(), 15);
    QCOMPARE(slider->value(), 15);
    QVERIFY(m_view->titles().first().startsWith(QStringLiteral("16. Track 15")));

    // The wheel moves three rows a notch, and the slider follows.
    QWheelEvent wheel(QPointF(50, 50), QPointF(m_view->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // An angle of -120 is one notch down: from 15 to 18.
    QCoreApplication::sendEvent(m_view, &wheel);
    QCOMPARE(m_view->firstRow(), 18);
    QCOMPARE(slider->value(), 18);
    QWheelEvent far(QPointF(50, 50), QPointF(m_view->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, -360),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_view, &far);
    // Three notches at once are nine rows: from 18 to 27. The next such event would lead to 36 and
    // is held at 30.
    QCOMPARE(m_view->firstRow(), 27);
    QCoreApplication::sendEvent(m_view, &far);
    QCOMPARE(m_view->firstRow(), 30); // clamped at the last page
    QCOMPARE(slider->value(), 30);
}

void tst_ListWidget::recentersOnTheCurrentRow()
{
    makeView(100, 26 * 10);
    m_model->setCurrent(57);
    // The current row was out of view and is brought to the middle: 57 - 10 / 2 = 52.
    QCOMPARE(m_view->firstRow(), 52);
    m_model->setCurrent(96);
    // 96 - 5 would be 91, but the last full page of 100 rows starts at 90.
    QCOMPARE(m_view->firstRow(), 90); // the last page stays full
    m_model->setCurrent(3);
    QCOMPARE(m_view->firstRow(), 0);
    m_model->setCurrent(5); // in view: nothing moves
    QCOMPARE(m_view->firstRow(), 0);
}

void tst_ListWidget::paintCostIndependentOfLength()
{
    // The same view on 50 and on 50,000 rows, scrolled to the middle: a
    // refresh and a paint read only the visible rows, so their cost does not
    // grow with the list (bench/listview times it).
    auto visibleTitles = [this](int rows) {
        // Model and view live only for this call. The view is declared later and so goes first,
        // before the model it reads.
        PlayListModel model(QStringLiteral("long"));
        QList<PlayListItem *> items;
        items.reserve(rows);
        for (int k = 0; k < rows; ++k)
            items << track(k, k % 3 == 0 ? QStringLiteral("320k") : QStringLiteral("64k"));
        model.add(items);
        ListWidget view(m_page.get());
        view.resize(360, 26 * 20);
        view.setModel(&model);
        // The middle of the list: row 25 of 50, or row 25000 of 50,000. The selected and the
        // hovered row set below lie within the page shown there.
        view.scroll(rows / 2);
        model.setSelected(rows / 2 + 3, true);
        model.setHighlighted(rows / 2 + 5, true);
        view.updateList();
        QImage canvas(view.size(), QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        // Rendering into an image paints at once, without a shown window or an event loop.
        view.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());
        return view.titles();
    };
    const auto small = visibleTitles(50);
    const auto large = visibleTitles(50000);
    QVERIFY(!large.isEmpty());
    // 520 pixels hold 20 rows, and one more is allowed for. This bounds the rows the view holds
    // instead of measuring time, so the result does not depend on the machine.
    QVERIFY2(large.size() <= 21, qPrintable(QString::number(large.size())));
    QCOMPARE(large.size(), small.size());
    // The rows held are the ones at the scroll position, numbered from one.
    QVERIFY2(large.first().startsWith(QStringLiteral("25001. ")), qPrintable(large.first()));
    // Row 25000 is number 25001, so with 20 titles the last is number 25020. First, last and count
    // together show that the titles follow one another without a gap.
    QVERIFY2(large.last().startsWith(QStringLiteral("%1. ").arg(25000 + large.size())), qPrintable(large.last()));
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the classes marked Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(tst_ListWidget)
#include "tst_listwidget.moc"
