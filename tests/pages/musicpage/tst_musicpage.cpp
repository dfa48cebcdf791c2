/*
 * Drives the music page of a freshly made main window against a fake service and a test store, and
 * checks what the member would then see. The init step empties the store and puts one track in the
 * default list. A test writes its own lists straight into the store, remakes the window so that
 * the lists are read at its start, opens a view and acts by click, menu, drop or message. The
 * outcome is compared in several places that have to agree: the page's widgets and title, the
 * shown track model, the column of lists, the store and the toast. Modal menus and dialogs run
 * inside the call that opens them, so their answers are arranged beforehand.
 */
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

#include <condition_variable>
#include <mutex>

#include "poolwait.h"
#include "windowtestsupport.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "pages/locallistcommands.h"
#include "pages/m_music_widget3.h"
#include "service/pagemessage.h"
#include "utility/shownview.h"
#include "pages/playlisttitlebar.h"
#include "player/fileloader.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "metadatamanager.h"
#include "soundcore.h"
#include "widgets/dialogowner.h"
#include "widgets/folderlistview.h"
#include "widgets/listwidget.h"
#include "widgets/playlistslider.h"
#include "widgets/pushbutton.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "dropurls.h"

// The my-music page in the real window: its views, the default list of the
// service, double-clicks, the tracks web pages send, the local-list
// commands of every menu that offers them, and drops.
class tst_MusicPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewsFollowTheShownList();
    void signInBlockMadeWhenFirstWanted_data();
    void signInBlockMadeWhenFirstWanted();
    void layout_data();
    void layout();
    void defaultListFetch_data();
    void defaultListFetch();
    void doubleClickPlays();
    void webMessages_data();
    void webMessages();
    void localListCommands_data();
    void localListCommands();
    void clearTakesOnlyTheRangeShown_data();
    void clearTakesOnlyTheRangeShown();
    void sortFlipsAndIgnoresOtherModes();
    void titleBarMenus_data();
    void titleBarMenus();
    void weekCountLine();
    void startNamesTheLastList_data();
    void startNamesTheLastList();
    void startShowsTheViewOfTheLastList_data();
    void startShowsTheViewOfTheLastList();
    void tracksJoiningTheHintedListWhileAwayShow();
    void theHintStaysWhileAListLeftBehindGrows();
    void listNamesRoundTrip();
    void aListNamedLikeTheDeviceListStaysTheMembers();
    void addFilesFilter();
    void drops_data();
    void drops();
    void hintDropLeavesTheFileWhereItIs_data();
    void hintDropLeavesTheFileWhereItIs();
    void aListGoingEndsTheFolderAddingToIt_data();
    void aListGoingEndsTheFolderAddingToIt();

private:
    // The strip and the page are looked up on each call instead of being kept, because many tests
    // replace m_window halfway. A widget pointer taken before such a change must not be used after
    // it.
    MainLeftMiddleWidget *strip() const { return m_window->leftWidget()->middleWidget(); }
    M_Music_Widget3 *page() const { return strip()->musicPage(); }
    // The column of lists and the shown track model come from the managers, not from the window.
    // What shown() returns can change with each list opened, so a test that needs the earlier
    // model has to hold on to it itself.
    static FoldersModel *column() { return FolderManager::instance()->selectedPlayList(); }
    static PlayListModel *shown() { return PlayListManager::instance()->selectedPlayList(); }
    static DatabaseManager *store() { return WindowTest::store(); }
    static int rowOf(const QString &name);
    static int ownList(const QString &name);
    static QStringList listNames(int folderId);
    static QStringList shownNames();
    void showList(const QString &name);
    void showView(const QString &view);
    static void failWrites(bool fail);
    static QString track(qint64 id, const QString &name, const QString &address);
    static void storeTrack(int folderId, qint64 id, const QString &name, const QString &address);
    static void accept(QWidget *dialog);
    static void reject(QWidget *dialog);

    // Members are destroyed in reverse order, so the environment outlives the window, which works
    // with its service and store.
    std::unique_ptr<WindowTest::Environment> m_env;
    // Empty between tests, since cleanup resets it. A test that changes the store or the settings
    // resets it first and then makes a new window, which reads the changed state.
    std::unique_ptr<MainWidget> m_window;
    // Lives as long as the test object, so files of one test are still there in the next. Tests
    // therefore write into subfolders of their own: "tones", "drops/...", "hintdrops/..." and
    // "going/...".
    QTemporaryDir m_files;
};

// Runs once before the first test. When a check fails here, QtTest runs none of the test
// functions, so they may take m_env and m_files as usable.
void tst_MusicPage::initTestCase()
{
    // The guard goes in before the environment and before the first window, so that it is already
    // there when the first dialog or menu opens.
    ModalGuard::install();
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    QVERIFY(m_files.isValid());
}

// Runs before each test and before each data row. The order matters: refusals off, store emptied,
// one default track put back, the service's records cleared, and the window made last so that it
// starts on that state.
void tst_MusicPage::init()
{
    // Settings live outside the window, so a list remembered by an earlier test would otherwise
    // decide what the new window opens with.
    WindowTest::resetSettings();
    // The refusing triggers are part of the database and outlast a window. One left behind would
    // refuse the deletes below and carry the old lists into this test.
    failWrites(false);
    // Every test starts from an empty store: no own list, no plays.
    QList<Entity_Folder *> *folders = store()->getFolderList();
    // The default list (id 1) and lists named 我的设备 keep their rows and lose just their tracks; the
    // other lists are deleted. A test can therefore meet a device list made by an earlier one,
    // which ownList copes with by looking before it inserts.
    for (Entity_Folder *folder : *folders) {
        if (folder->id != 1 && folder->folder_name != QStringLiteral("我的设备"))
            store()->deleteFolder(folder->id);
        // Asked for deleted and kept lists alike, as the kept ones have to start without tracks
        // too.
        store()->clearFolderMusic(folder->id);
    }
    // The entries and the list that holds them are both the caller's to free.
    qDeleteAll(*folders);
    delete folders;
    store()->clearMusicRecent();
    // A default list, so that no test but the fetch's asks the service.
    storeTrack(1, 900, QStringLiteral("默认舞曲"), QStringLiteral("/dj/default/900.wav"));
    // Cleared before the window is made, so requests counted later include what this window asks
    // at its start and nothing from the test before.
    m_env->service().clearRequests();
    m_env->service().clearFailures();
    // Reset first, then assigned. Assigning straight away would build the new window while the old
    // one still exists, since unique_ptr lets the old object go only after the new one has been
    // made.
    m_window.reset();
    m_window = WindowTest::makeWindow();
}

// Runs after each test or data row, a failed one as well, so it must cope with a test that stopped
// anywhere.
void tst_MusicPage::cleanup()
{
    // A failed check returns from the test at once and can skip its own failWrites(false).
    failWrites(false);
    // The sound core may not exist when nothing has asked for it. Where it does, playback ends
    // before the window goes.
    if (SoundCore::instance())
        SoundCore::instance()->stop();
    m_window.reset();
    WindowTest::hideToast();
}

// Gives the row of the first list with that name, or -1. Two lists can share a name, so a test
// that has such a pair must look by id instead.
int tst_MusicPage::rowOf(const QString &name)
{
    for (int row = 0; row < column()->count(); ++row) {
        if (column()->item(row)->FolderName() == name)
            return row;
    }
    return -1;
}

// Returns the id of the list with this name and makes the list when there is none, so repeating
// the call is harmless. It writes to the store alone; tests remake the window afterwards for the
// column to offer the new list.
int tst_MusicPage::ownList(const QString &name)
{
    const int id = store()->findFolder(name);
    if (id > 0)
        return id;
    Entity_Folder folder{0, name, 0};
    return store()->insertFolder(&folder);
}

// Names as the store holds them, in the store's order, whatever the model shows at the moment.
// Comparing this with the model catches a change that reached just one of the two.
QStringList tst_MusicPage::listNames(int folderId)
{
    QStringList names;
    const QList<PlayListItem *> items = store()->getFolderMusicList(folderId);
    for (PlayListItem *item : items)
        names << item->value(PlayListItem::Name);
    // The store hands out items the caller has to free; the names are copied out before that.
    qDeleteAll(items);
    return names;
}

// The same names read from the shown model. Together with listNames it tells whether screen and
// store agree, in order as well as in number.
QStringList tst_MusicPage::shownNames()
{
    QStringList names;
    for (int row = 0; row < shown()->count(); ++row)
        names << shown()->item(row)->value(PlayListItem::Name);
    return names;
}

// Opens a list as a click in the column does. The check inside leaves this helper only, so after
// an unknown name the calling test goes on with the failure already recorded.
void tst_MusicPage::showList(const QString &name)
{
    const int row = rowOf(name);
    QVERIFY2(row >= 0, qPrintable(name));
    // The slot takes no argument, so the row has to be current before it is called.
    column()->setCurrent(row);
    strip()->bnt_GridItemList_Clicked();
}

// "default", "own" (the list 派对), "range" (all recent plays), "week"
// (this week's plays, through the title bar), "favourites".
void tst_MusicPage::showView(const QString &view)
{
    // A name outside the five opens nothing and fails nothing. "empty", which the drop rows use,
    // is not known here; drops() translates it itself.
    if (view == QStringLiteral("default"))
        showList(QStringLiteral("默认列表"));
    else if (view == QStringLiteral("own"))
        showList(QStringLiteral("派对"));
    else if (view == QStringLiteral("range"))
        showList(QStringLiteral("最近播放"));
    else if (view == QStringLiteral("week")) {
        // Reached in two steps, as a member would: the recent plays first, then the title bar's
        // menu action that narrows them to the week.
        showList(QStringLiteral("最近播放"));
        page()->titleBar()->act_RecentThisWeekList();
    } else if (view == QStringLiteral("favourites"))
        QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
}

// Makes the store refuse writes, or lets them through again, by means of SQLite triggers that
// abort the statement. Reads still work, so a test can look at the store while it refuses. The
// delete and update triggers fire per row: a statement that matches no row is not refused, so a
// test of a refused clear needs tracks in the list.
void tst_MusicPage::failWrites(bool fail)
{
    QSqlQuery q(store()->connection());
    // Table and event, split at the blank below. Inserts into recent_music_list are left out, so
    // recording a play is not refused.
    const QStringList triggers{QStringLiteral("folder_music_list INSERT"), QStringLiteral("folder_music_list DELETE"),
                               QStringLiteral("folder INSERT"), QStringLiteral("folder UPDATE"),
                               QStringLiteral("folder DELETE"), QStringLiteral("recent_music_list DELETE")};
    // The position in the list makes the trigger's name: "folder INSERT" is third and becomes
    // test_refuse_2. The same names come up on each call, which is how a later call finds what an
    // earlier one made.
    int n = 0;
    for (const QString &trigger : triggers) {
        const QStringList parts = trigger.split(QLatin1Char(' '));
        const QString name = QStringLiteral("test_refuse_%1").arg(n++);
        // Dropped whether switching on or off, so switching on twice does not fail on a name that
        // exists already.
        q.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
        if (fail)
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(name, parts.at(1), parts.at(0))));
    }
}

// One track record as a web page sends it. The record stands alone: callers join several with bare
// commas and may put a {"n":...} record with a list name in front. Name and address are
// percent-encoded, so a quote or a comma in them cannot break the JSON.
QString tst_MusicPage::track(qint64 id, const QString &name, const QString &address)
{
    return QStringLiteral("{\"a\":\"%1\",\"b\":\"%2\",\"c\":\"%3\",\"d\":\"03%3A05\",\"e\":\"2.9M\",\"f\":\"dj\","
                          "\"g\":\"1\",\"h\":\"77\",\"i\":\"3\",\"j\":\"0\"}")
        .arg(id)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(address)));
}

// Writes a track and its link to a list straight into the store; an open model is not told. The id
// serves as music key too, so using one id in two lists, as 701 in localListCommands, stands for
// the same track in both.
void tst_MusicPage::storeTrack(int folderId, qint64 id, const QString &name, const QString &address)
{
    PlayListItem item;
    item.setValue(PlayListItem::Name, name);
    item.setValue(PlayListItem::Url, address);
    item.setValue(PlayListItem::UploadUrl, address);
    item.setValue(PlayListItem::MusicId, QString::number(id));
    item.setValue(PlayListItem::MusicKey, QString::number(id));
    item.setValue(PlayListItem::PlayTime, QStringLiteral("03:05"));
    item.setValue(PlayListItem::MusicType, QStringLiteral("0"));
    // Like the check in showList, this ends the helper and not the calling test.
    QVERIFY(store()->insertFolderMusicList(&item, folderId));
}

// Has the form of an answer for whenModal and chooseInMenu: it gets the open modal widget and says
// yes to it. The widget has to be a QDialog; a popup menu needs an answer of its own, as in
// titleBarMenus.
void tst_MusicPage::accept(QWidget *dialog)
{
    qobject_cast<QDialog *>(dialog)->accept();
}

// The answer that cancels, under the same condition as accept.
void tst_MusicPage::reject(QWidget *dialog)
{
    qobject_cast<QDialog *>(dialog)->reject();
}

// Walks one window through four states in a row: an empty own list, the same list with a track, an
// empty range of plays, and favourites signed out. Each step starts from what the last one left,
// so their order is part of the test.
void tst_MusicPage::viewsFollowTheShownList()
{
    // Asks whether the widget would show if the page did. isVisible() would also depend on the
    // window and the parents above the page.
    auto visible = [this](QWidget *w) { return w->isVisibleTo(page()); };

    // An own list without tracks: the hint under the title bar.
    ownList(QStringLiteral("空列表"));
    // The empty list went into the store after init had made its window, so a new window has to
    // read it.
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showList(QStringLiteral("空列表"));
    QVERIFY(visible(page()->hintBlock()));
    QVERIFY(visible(page()->titleBar()));
    QVERIFY(!visible(page()->trackView()));
    QVERIFY(!visible(page()->trackScrollBar()));
    QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - 空列表"));

    // A track arrives: the list replaces the hint, and the line counts it.
    auto *item = new PlayListItem;
    // Handed to the model by add() and not freed here.
    item->setValue(PlayListItem::Name, QStringLiteral("新歌"));
    shown()->add(item);
    QVERIFY(visible(page()->trackView()));
    QVERIFY(!visible(page()->hintBlock()));
    QCOMPARE(page()->titleText(), QStringLiteral("共 1 首歌曲 - 空列表"));

    // Any range, even an empty one, is a list.
    showList(QStringLiteral("最近播放"));
    // Empty because init cleared the plays and nothing has played since. That is what sets this
    // case apart from the empty own list above, which shows the hint.
    QCOMPARE(shown()->count(), 0);
    QVERIFY(visible(page()->trackView()));
    QVERIFY(!visible(page()->hintBlock()));
    QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - 最近播放"));

    // Favourites signed out: the block alone, and nothing asked.
    m_env->service().clearRequests();
    showView(QStringLiteral("favourites"));
    QVERIFY(visible(page()->signInBlock()));
    QVERIFY(!visible(page()->titleBar()));
    QVERIFY(!visible(page()->trackView()));
    QVERIFY(!visible(page()->hintBlock()));
    // A request sent from a pool thread could still be on its way. Its absence proves something
    // only once the pool has finished.
    QVERIFY(PoolWait::drained());
    QVERIFY(m_env->service().requests().isEmpty());
}

void tst_MusicPage::signInBlockMadeWhenFirstWanted_data()
{
    QTest::addColumn<QString>("button");
    // Carried as an int, which QtTest can store without registering the enum as a metatype; the
    // test casts it back to DialogOwner::Kind.
    QTest::addColumn<int>("dialog");
    QTest::newRow("sign in") << QStringLiteral("立即登录") << int(DialogOwner::Signin);
    QTest::newRow("register") << QStringLiteral("注册") << int(DialogOwner::Register);
}

// The block is not made with the page; the favourites tab makes it the
// first time it shows it to a member not signed in, whole and wired, and
// the lists hide it again.
void tst_MusicPage::signInBlockMadeWhenFirstWanted()
{
    QFETCH(QString, button);
    QFETCH(int, dialog);
    // Searches the page's children by object name and so does not go through the page's own
    // accessor. The answer is null as long as the block has not been made.
    auto made = [this] { return page()->findChild<QWidget *>(QStringLiteral("signInBlock")); };
    auto visible = [this](QWidget *w) { return w->isVisibleTo(page()); };
    // Two lists are opened first to show that ordinary views do not make the block.
    showView(QStringLiteral("range"));
    showView(QStringLiteral("default"));
    QVERIFY(!made());

    showView(QStringLiteral("favourites"));
    QWidget *block = made();
    QVERIFY(block);
    QCOMPARE(page()->signInBlock(), block);
    QVERIFY(visible(block));
    QCOMPARE(block->geometry(), QRect(0, 0, 290, 320));
    // The block lies at the page's origin, so one point means the same place in both. If another
    // widget covered it, the page would name that one. If the block had no child there, the page
    // would name the block itself and the block would answer null. Equality thus needs an
    // uncovered child of the block.
    QCOMPARE(page()->childAt(145, 20), block->childAt(145, 20));
    QVERIFY(!visible(page()->trackView()));
    const auto labels = block->findChildren<QLabel *>();
    QStringList texts;
    for (const QLabel *label : labels)
        texts << label->text();
    // Looks for these texts among the labels in whatever order they were made; further labels do
    // not disturb the test.
    for (const char *text : {"你还没有登录", "音乐云同步", "登录帐号就能开启音乐云同步", "还没有帐号？"})
        QVERIFY2(texts.contains(QString::fromUtf8(text)), text);

    // Found by its text, since both buttons are children of the same block. A text that matches
    // nothing leaves this null and fails below.
    QPushButton *pressed = nullptr;
    for (QPushButton *candidate : block->findChildren<QPushButton *>())
        if (candidate->text() == button)
            pressed = candidate;
    QVERIFY(pressed);
    // No dialog of this kind may exist before the click, so that the one found afterwards is known
    // to come from it.
    QVERIFY(!m_window->dialogs()->last(DialogOwner::Kind(dialog)));
    QTest::mouseClick(pressed, Qt::LeftButton);
    QDialog *opened = m_window->dialogs()->last(DialogOwner::Kind(dialog));
    QVERIFY(opened);
    // The dialog may show some time after the click returns, hence the waiting check.
    QTRY_VERIFY_WITH_TIMEOUT(opened->isVisible(), 30000);
    reject(opened);

    showView(QStringLiteral("default"));
    QVERIFY(!visible(block));
    // Hidden, not destroyed: the pointer stays the same, and the count of one after the second
    // visit shows that no second block was made.
    QCOMPARE(made(), block);
    showView(QStringLiteral("favourites"));
    QVERIFY(visible(block));
    QCOMPARE(page()->findChildren<QWidget *>(QStringLiteral("signInBlock")).size(), 1);
}

void tst_MusicPage::layout_data()
{
    // The expected heights fit a list 30 lower than the page and a slider 54 lower, not below
    // zero: 600 gives 570 and 546, while 48 gives 18 and, as 48 - 54 is negative, 0.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("listHeight");   // -1: nothing moved
    QTest::addColumn<int>("sliderHeight");

    QTest::newRow("smallest laid out") << QSize(251, 48) << 18 << 0;
    // This row and the next fix the limits from both sides: a width of 250 is refused and 251 laid
    // out, a height of 47 is refused and 48 laid out. In each of the two, the other side is ample,
    // so only one limit can be the cause.
    QTest::newRow("too narrow") << QSize(250, 600) << -1 << -1;
    QTest::newRow("too low") << QSize(400, 47) << -1 << -1;
    QTest::newRow("600 high") << QSize(300, 600) << 570 << 546;
}

// Uses a page of its own outside the window, so that no surrounding layout resizes it between the
// calls.
void tst_MusicPage::layout()
{
    QFETCH(QSize, size);
    QFETCH(int, listHeight);
    QFETCH(int, sliderHeight);
    M_Music_Widget3 alone(PlayListManager::instance());
    // First laid out at a size well within the limits. That gives known positions, which the
    // refused sizes must leave untouched.
    alone.resize(400, 300);
    alone.updatePositions();
    const QRect listBefore = alone.trackView()->geometry();
    const QRect sliderBefore = alone.trackScrollBar()->geometry();
    alone.resize(size);
    alone.updatePositions();
    if (listHeight < 0) {
        QCOMPARE(alone.trackView()->geometry(), listBefore);
        QCOMPARE(alone.trackScrollBar()->geometry(), sliderBefore);
        return;
    }
    // The title bar takes the top 24 pixels, the list starts at 25, and the slider keeps 10 pixels
    // at the right edge: for a width of 300 it starts at x = 290.
    QCOMPARE(alone.titleBar()->geometry(), QRect(0, 0, size.width(), 24));
    QCOMPARE(alone.trackView()->geometry(), QRect(0, 25, size.width(), listHeight));
    QCOMPARE(alone.trackScrollBar()->geometry(), QRect(size.width() - 10, 25, 10, sliderHeight));
}

void tst_MusicPage::defaultListFetch_data()
{
    QTest::addColumn<bool>("tracksAtStart");
    QTest::addColumn<int>("failure");       // FakeService::Failure
    // Goes with the failure of the same row, as 500 does with the status answer; 0 where the row
    // has nothing to pass.
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("meanwhile");   // what the member opens while the list is on its way
    // Not looked at in the favourites row, which ends after its checks of what is visible.
    QTest::addColumn<int>("rowsShown");

    // Two rows, one for each PLANT element of the answer set up in the test.
    QTest::newRow("answer") << false << int(FakeService::None) << 0 << "" << 2;
    QTest::newRow("tracks at start: no request") << true << int(FakeService::None) << 0 << "" << 1;
    QTest::newRow("status 500") << false << int(FakeService::Status) << 500 << "" << 0;
    QTest::newRow("cut") << false << int(FakeService::Truncate) << 40 << "" << 0;
    QTest::newRow("hanging") << false << int(FakeService::Hang) << 0 << "" << 0;
    // The one row is the track of the other list. Two or three rows here would mean the late
    // answer was put into whatever list was on screen.
    QTest::newRow("another list shown meanwhile") << false << int(FakeService::Delay) << 1500 << "list" << 1;
    // Signed out, the favourites tab shows its sign-in block; the list
    // arriving behind it must not put the default list's rows over it.
    QTest::newRow("favourites shown meanwhile") << false << int(FakeService::Delay) << 1500 << "favourites" << 0;
}

// Sets up the service's answer, empties the default list, and starts a window that has to ask for
// it. The test then either proves that no request came, or waits for the request, lets the member
// open something else, and looks at the page once the fetch is over.
void tst_MusicPage::defaultListFetch()
{
    QFETCH(bool, tracksAtStart);
    QFETCH(int, failure);
    QFETCH(int, param);
    QFETCH(QString, meanwhile);
    QFETCH(int, rowsShown);

    const QString path = QStringLiteral("/xml/morenPlayList.xml");
    // Set before the window is made, because the page asks while it starts.
    m_env->service().setRoute(path, "<root><PLANT><ID>31</ID><DJNAME>默认一</DJNAME><PLAYURL>/dj/31.mp3</PLAYURL>"
                                    "<TIME>03:00</TIME></PLANT><PLANT><ID>32</ID><DJNAME>默认二</DJNAME>"
                                    "<PLAYURL>/dj/32.mp3</PLAYURL><TIME>04:00</TIME></PLANT><zjs/></root>");
    if (failure != FakeService::None)
        m_env->service().setFailure(path, FakeService::Failure(failure), param);
    // The window from init goes before the store is emptied, so no open page sees its list vanish.
    m_window.reset();
    if (!tracksAtStart)
        store()->clearFolderMusic(1);
    // The list that can be opened while the answer is on its way. Its one track differs from those
    // of the answer, so mixed-up rows would show in the count.
    const int other = ownList(QStringLiteral("别的列表"));
    storeTrack(other, 41, QStringLiteral("别的"), QStringLiteral("/dj/41.mp3"));
    // Forgets what init's window may have asked; the count of exactly one further down depends on
    // it.
    m_env->service().clearRequests();
    m_window.reset();
    m_window = WindowTest::makeWindow();

    if (tracksAtStart) {
        // Nothing is proved by looking too soon: work still in the pool could yet send the
        // request.
        QVERIFY(PoolWait::drained());
        QVERIFY(m_env->service().requestsFor(path).isEmpty());
        QCOMPARE(shown()->count(), rowsShown);
        return;
    }
    // The member acts only once the service has the request, and these rows delay the answer. The
    // other view is therefore opened between the two, not before the request.
    QVERIFY(m_env->service().waitForRequests(1, 30000, path));
    if (meanwhile == QLatin1String("list"))
        showList(QStringLiteral("别的列表"));
    else if (meanwhile == QLatin1String("favourites"))
        showView(QStringLiteral("favourites"));
    // Also the way out of the failing rows: a cut or hanging answer has to end the fetch within
    // this time, too.
    QTRY_VERIFY_WITH_TIMEOUT(!page()->isFetchingDefaultList(), 30000);
    QVERIFY(PoolWait::drained());
    // One request, after a failure as well: the page does not ask again by itself.
    QCOMPARE(m_env->service().requestsFor(path).size(), 1);
    if (meanwhile == QLatin1String("favourites")) {
        QVERIFY(page()->signInBlock()->isVisibleTo(page()));
        QVERIFY(!page()->trackView()->isVisibleTo(page()));
        QVERIFY(!page()->hintBlock()->isVisibleTo(page()));
        return;
    }
    // Reached by the plain, the failing and the other-list rows; a failed fetch leaves the default
    // list open with 0 rows.
    QCOMPARE(shown()->count(), rowsShown);
    if (meanwhile == QLatin1String("list")) {
        QCOMPARE(page()->titleText(), QStringLiteral("共 1 首歌曲 - 别的列表"));
        return;
    }
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 默认列表").arg(rowsShown));
    // Neither an arrived list nor a failed fetch is announced by a toast.
    QCOMPARE(WindowTest::toastText(), QString());
}

void tst_MusicPage::doubleClickPlays()
{
    // The two seeded tracks follow the one init stored, so the default list reads 默认舞曲, 甲, 乙 in
    // rows 0, 1 and 2. The row numbers below rest on that.
    const QStringList files = WindowTest::seedTracks(m_files.filePath(QStringLiteral("tones")),
                                                     {QStringLiteral("甲"), QStringLiteral("乙")}, 1);
    QCOMPARE(files.size(), 2);
    showList(QStringLiteral("默认列表"));
    ListWidget *view = page()->trackView();
    // Walks down the view until rowAt() names the wanted row and clicks 3 pixels below its first
    // pixel, so the test need not know the row height. A row that is not in sight gives false, and
    // the caller's check fails.
    auto doubleClickRow = [view](int row) {
        for (int y = 0; y < view->height(); ++y) {
            if (view->rowAt(y) == row) {
                QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(40, y + 3));
                return true;
            }
        }
        return false;
    };
    QVERIFY(doubleClickRow(2));
    // The title is there as soon as the double-click returns, while the state is waited for, since
    // playback starts later.
    QCOMPARE(SoundCore::instance()->mname(), QStringLiteral("乙"));
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    SoundCore::instance()->stop();

    // The play is recorded: a row of the recent plays plays the same way.
    showList(QStringLiteral("最近播放"));
    // init cleared the plays, so this single row can only be the play just made.
    QCOMPARE(shown()->count(), 1);
    QVERIFY(doubleClickRow(0));
    QCOMPARE(SoundCore::instance()->mname(), QStringLiteral("乙"));
    SoundCore::instance()->stop();

    // A row without a music id, off the favourites tab: the current row.
    showList(QStringLiteral("默认列表"));
    // Row 1 is chosen because the last track played was 乙 in row 2: getting 甲 proves that the
    // current row was used and not the last play.
    shown()->setCurrent(1);
    page()->item_Clicked(-1);
    QCOMPARE(SoundCore::instance()->mname(), QStringLiteral("甲"));
}

void tst_MusicPage::webMessages_data()
{
    // A name that showView understands; it is the view open when the message comes in.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("slot");      // add, addFolder, append, appendFolder
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("list");      // the list shown afterwards
    // Read from the store, while the next column is read from the model. The two differ where one
    // address is sent twice: three rows shown, but two links stored.
    QTest::addColumn<QStringList>("stored"); // names the list holds afterwards
    QTest::addColumn<int>("rows");          // rows shown afterwards
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("played");    // empty: nothing plays

    // A shorter record than track() makes, with just four fields. Its id, address and time are
    // checked one by one at the end of webMessages.
    const QString pai = QStringLiteral("{\"a\":\"12\",\"b\":\"%E6%B4%BE\",\"c\":\"%2Fmp3%2Fx.mp3\",\"d\":\"04%3A10\"}");
    // The same id and address as the track init puts in the default list, so it counts as listed
    // there.
    const QString known = track(900, QStringLiteral("默认舞曲"), QStringLiteral("/dj/default/900.wav"));
    const QString a = track(501, QStringLiteral("甲曲"), QStringLiteral("/dj/501.mp3"));
    const QString b = track(502, QStringLiteral("乙曲"), QStringLiteral("/dj/502.mp3"));
    // The same id and address as the track webMessages stores in 派对, so it counts as listed in
    // that list.
    const QString partyKnown = track(600, QStringLiteral("派对曲"), QStringLiteral("/dj/600.mp3"));
    const QString comma = QStringLiteral(",");
    const QString ok = QStringLiteral("音乐成功添加");
    const QString def = QStringLiteral("默认列表");

    // With "add" the first track of the message also plays; with "append" nothing does, which is
    // what an empty last column stands for.
    QTest::newRow("派 record") << "default" << "add" << pai << false << def
                               << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("派")} << 2 << ok << "派";
    QTest::newRow("first already listed: plays it") << "default" << "add" << known + comma + a << false << def
                                                     << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")}
                                                     << 2 << "音乐开始播放." << "默认舞曲";
    QTest::newRow("append, one listed") << "default" << "append" << known + comma + a << false << def
                                        << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")} << 2
                                        << "音乐已经存在，不需要添加." << "";
    // The same record twice counts as two listed tracks, and the toast then differs from the row
    // above, where one track was listed.
    QTest::newRow("append, two listed") << "own" << "append" << partyKnown + comma + partyKnown + comma + a << false
                                        << "派对" << QStringList{QStringLiteral("派对曲"), QStringLiteral("甲曲")} << 2
                                        << "部分音乐已经存在，不需要添加." << "";
    QTest::newRow("one address twice: two rows, one link")
        << "own" << "append" << a + comma + a << false << "派对"
        << QStringList{QStringLiteral("派对曲"), QStringLiteral("甲曲")} << 3 << ok << "";
    QTest::newRow("named list, existing") << "favourites" << "addFolder" << "{\"n\":\"派对\"}," + b << false << "派对"
                                          << QStringList{QStringLiteral("派对曲"), QStringLiteral("乙曲")} << 2 << ok
                                          << "乙曲";
    QTest::newRow("named list, new") << "default" << "addFolder" << "{\"n\":\"新歌单\"}," + b << false << "新歌单"
                                     << QStringList{QStringLiteral("乙曲")} << 1 << ok << "乙曲";
    // A new list is shown from what was stored: one link, one row.
    QTest::newRow("named list, new, one address twice")
        << "default" << "addFolder" << "{\"n\":\"新歌单\"}," + b + comma + b << false << "新歌单"
        << QStringList{QStringLiteral("乙曲")} << 1 << ok << "乙曲";
    QTest::newRow("named list with a blank") << "default" << "addFolder" << "{\"n\": \"夜\"}," + b << false << "\"夜"
                                             << QStringList{QStringLiteral("乙曲")} << 1 << ok << "乙曲";
    QTest::newRow("named list, empty name") << "default" << "addFolder" << "{\"n\":\"\"}," + b << false << def
                                            << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    // This message has no {"n":...} record, so the target depends on the view: the own list when
    // one is open, and in the next row, from favourites, the default list.
    QTest::newRow("append to named list on own list") << "own" << "appendFolder" << a << false << "派对"
                                                      << QStringList{QStringLiteral("派对曲"), QStringLiteral("甲曲")} << 2
                                                      << ok << "";
    QTest::newRow("append to named list from favourites") << "favourites" << "appendFolder" << a << false << def
                                                          << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")}
                                                          << 2 << ok << "";
    QTest::newRow("favourites shown") << "favourites" << "add" << a << false << def
                                      << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")} << 2 << ok
                                      << "甲曲";
    QTest::newRow("range shown") << "week" << "append" << a << false << def
                                 << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")} << 2 << ok << "";
    // The switch from favourites to the default list happens although the message cannot be read,
    // so the member gets the failure toast on the music page.
    QTest::newRow("not JSON, after the switch") << "favourites" << "add" << "{\"a\":" << false << def
                                                << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    // What a page may hand over: a track without a number for an id would
    // share music key "0" with every other such track, and a title of
    // megabytes would stall every list that shows it.
    const QString noId = QStringLiteral(R"({"a":"x1","b":"%E4%B8%99","c":"%2Fdj%2F503.mp3"})");
    // Has an id and a name but no address field.
    const QString noPath = QStringLiteral(R"({"a":"504","b":"%E4%B8%81"})");
    // One letter past the bound, so the row would notice if the limit moved by one. arg() replaces
    // just the lowest-numbered marker, here %1, and so leaves the %2F escapes of the address
    // alone.
    const QString longTitle = QStringLiteral(R"({"a":"505","b":"%1","c":"%2Fdj%2F505.mp3"})")
                                  .arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('t')));
    // Four records with one usable among them: 甲曲 is added and the message as a whole still
    // succeeds. The next row has no usable one and fails.
    QTest::newRow("tracks without an id, a path or a short title are left out")
        << "default" << "append" << noId + comma + a + comma + noPath + comma + longTitle << false << def
        << QStringList{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")} << 2 << ok << "";
    QTest::newRow("only such tracks: nothing is added")
        << "default" << "add" << noId + comma + noId + comma + noPath << false << def
        << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    QTest::newRow("a message of megabytes: nothing is added")
        << "default" << "add" << QStringLiteral(R"({"a":"505","b":"%1","c":"%2Fdj%2F505.mp3"})")
                                     .arg(QString(2 * 1024 * 1024, QLatin1Char('t')))
        << false << def << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    QTest::newRow("a list name past its bound: nothing is added")
        << "default" << "addFolder"
        << QStringLiteral("{\"n\":\"%1\"},").arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('n'))) + b
        << false << def << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    // With the store refusing, the shown rows stay as they were too: a track must not appear on
    // screen that was not stored.
    QTest::newRow("store refuses") << "default" << "add" << a + comma + b << true << def
                                   << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
    QTest::newRow("store refuses a new list") << "default" << "addFolder" << "{\"n\":\"新歌单\"}," + b << true << def
                                              << QStringList{QStringLiteral("默认舞曲")} << 1 << "音乐添加失败." << "";
}

// Opens the view, delivers one message through the window's slot, and then checks the toast, the
// page, the title, the model, the store, the column and the player.
void tst_MusicPage::webMessages()
{
    QFETCH(QString, view);
    QFETCH(QString, slot);
    QFETCH(QString, message);
    QFETCH(bool, failing);
    QFETCH(QString, list);
    QFETCH(QStringList, stored);
    QFETCH(int, rows);
    QFETCH(QString, toast);
    QFETCH(QString, played);

    // Made for each row, so that "own" has a list to open and a message can name an existing one.
    const int party = ownList(QStringLiteral("派对"));
    storeTrack(party, 600, QStringLiteral("派对曲"), QStringLiteral("/dj/600.mp3"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showView(view);
    // Counted before the message, as the later check is about how many lists it added.
    const int entries = column()->count();
    // Switched on after the set-up, whose own writes must succeed, and off again straight after
    // the message.
    failWrites(failing);
    WindowTest::hideToast();

    if (slot == QStringLiteral("add"))
        m_window->addMusic(message);
    else if (slot == QStringLiteral("addFolder"))
        m_window->addMusicWithFolder(message);
    else if (slot == QStringLiteral("append"))
        m_window->appendMusic(message);
    else
        m_window->appendMusicWithFolder(message);
    failWrites(false);

    QCOMPARE(WindowTest::toastText(), toast);
    // Whichever view was open, the message ends on the music page.
    QCOMPARE(GlobalVariables::g_CurrentPage, 0);
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - %2").arg(rows).arg(list));
    QCOMPARE(shown()->count(), rows);
    // The id is looked up by name in the store and compared with the page's. Title, shown list and
    // stored list thus have to mean the same list.
    const int id = store()->findFolder(list);
    QVERIFY(id > 0);
    QCOMPARE(page()->shownFolderId(), id);
    QCOMPARE(listNames(id), stored);
    // init deletes such lists, so a 新歌单 found now was made by this message; where the store
    // refused, it is absent and adds nothing to the expected count.
    const int newEntries = store()->findFolder(QStringLiteral("新歌单")) > 0 ? 1 : 0;
    QCOMPARE(column()->count(), entries + newEntries + (list == QStringLiteral("\"夜") ? 1 : 0));
    // A new list stands just above the recent plays.
    if (column()->count() > entries)
        QCOMPARE(column()->item(column()->count() - 2)->FolderName(), list);
    // Without a track to play the player must not have started at all, as opposed to playing
    // something else.
    if (played.isEmpty()) {
        QCOMPARE(SoundCore::instance()->state(), Qmmp::Stopped);
    } else {
        QCOMPARE(SoundCore::instance()->mname(), played);
        QCOMPARE(shown()->currentItem()->value(PlayListItem::Name), played);
    }
    // Only this row looks at single fields. Row 0 is the default list's own track, so the new one
    // is row 1, and its values must come out percent-decoded: %2Fmp3%2Fx.mp3 as /mp3/x.mp3.
    if (QByteArray(QTest::currentDataTag()) == "派 record") {
        const PlayListItem *item = shown()->item(1);
        QCOMPARE(item->value(PlayListItem::UploadUrl), QStringLiteral("/mp3/x.mp3"));
        QCOMPARE(item->value(PlayListItem::PlayTime), QStringLiteral("04:10"));
        QCOMPARE(item->value(PlayListItem::MusicId), QStringLiteral("12"));
        QCOMPARE(item->value(PlayListItem::MusicKey), QStringLiteral("12"));
    }
}

void tst_MusicPage::localListCommands_data()
{
    QTest::addColumn<QString>("menu");      // bar, column, tracks
    QTest::addColumn<QString>("command");
    // A text is typed into the name prompt; "yes" and "no" answer a question. Empty means that no
    // dialog is expected.
    QTest::addColumn<QString>("answer");    // prompt text, "yes", "no"
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QString>("toast");

    // The title bar's menu and the column's menu run the same rows, so the same command has to
    // behave alike in both.
    for (const char *menu : {"bar", "column"}) {
        const QString m = QString::fromLatin1(menu);
        // The name holds a blank, a plus and signs with a meaning elsewhere, such as "&", which
        // marks a shortcut in Qt menus. It has to be stored exactly as typed.
        QTest::addRow("%s: create", menu) << m << "新建列表" << "夜&店 #1+" << false << "";
        QTest::addRow("%s: create refused by the store", menu) << m << "新建列表" << "夜店" << true << "列表创建失败.";
        QTest::addRow("%s: rename", menu) << m << "重命名列表" << "舞池&二 #+" << false << "";
        QTest::addRow("%s: rename refused by the store", menu) << m << "重命名列表" << "舞池" << true << "列表重命名失败.";
        // The part after the colon is the list to open before the command. The refusal comes
        // without a prompt, so there is no answer.
        QTest::addRow("%s: rename default list", menu) << m << "重命名列表:默认列表" << "" << false
                                                       << "默认列表和最近播放列表不能修改名称.";
        QTest::addRow("%s: rename device list", menu) << m << "重命名列表:我的设备" << "" << false
                                                      << "我的设备列表不能修改名称.";
        QTest::addRow("%s: clear", menu) << m << "清空列表" << "yes" << false << "音乐成功从列表中移除.";
        QTest::addRow("%s: clear cancelled", menu) << m << "清空列表" << "no" << false << "";
        QTest::addRow("%s: clear refused by the store", menu) << m << "清空列表" << "yes" << true << "列表清空失败.";
        QTest::addRow("%s: delete", menu) << m << "删除列表" << "yes" << false << "";
        QTest::addRow("%s: delete cancelled", menu) << m << "删除列表" << "no" << false << "";
        QTest::addRow("%s: delete refused by the store", menu) << m << "删除列表" << "yes" << true << "列表删除失败.";
    }
    // The bar offers the recent plays their own menu, without renaming.
    QTest::newRow("column: rename recent plays") << "column" << "重命名列表:最近播放" << "" << false
                                                 << "默认列表和最近播放列表不能修改名称.";
    QTest::newRow("tracks: create") << "tracks" << "创建新列表" << "新列表" << false << "";
    // For copying, the part after the colon is the list copied into, which the track menu offers
    // as an entry of its own.
    QTest::newRow("tracks: copy, one of three there") << "tracks" << "拷贝:派对" << "" << false << "音乐成功拷贝.";
    QTest::newRow("tracks: copy, all there") << "tracks" << "拷贝:舞池" << "" << false << "音乐成功拷贝.";
    QTest::newRow("tracks: copy refused by the store") << "tracks" << "拷贝:派对" << "" << true << "音乐拷贝失败.";
    QTest::newRow("tracks: remove") << "tracks" << "刪除歌曲" << "" << false << "音乐成功从列表中移除.";
    QTest::newRow("tracks: remove refused by the store") << "tracks" << "刪除歌曲" << "" << true << "音乐移除失败.";
    QTest::newRow("tracks: clear") << "tracks" << "清空列表" << "yes" << false << "音乐成功从列表中移除.";
}

// Stores the lists, opens one, selects its tracks, and runs one command through one of three
// menus. The checks at the end are chosen by the command's text and by whether it should have
// taken effect.
void tst_MusicPage::localListCommands()
{
    QFETCH(QString, menu);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, failing);
    QFETCH(QString, toast);

    // The list 舞池 with three tracks is shown; 派对 holds one of them.
    const int dance = ownList(QStringLiteral("舞池"));
    const int party = ownList(QStringLiteral("派对"));
    ownList(QStringLiteral("我的设备"));
    for (int n = 0; n < 3; ++n)
        storeTrack(dance, 700 + n, QStringLiteral("曲%1").arg(n), QStringLiteral("/dj/70%1.mp3").arg(n));
    storeTrack(party, 701, QStringLiteral("曲1"), QStringLiteral("/dj/701.mp3"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    QString entry = QStringLiteral("舞池");
    QString text = command;
    // "重命名列表:默认列表" becomes the command 重命名列表 on the opened list 默认列表. Copy commands are left whole
    // here, since their second part names a target and 舞池 is to stay open.
    if (command.contains(QLatin1Char(':')) && !command.startsWith(QStringLiteral("拷贝"))) {
        entry = command.section(QLatin1Char(':'), 1);
        text = command.section(QLatin1Char(':'), 0, 0);
    }
    showList(entry);
    const int entries = column()->count();
    // Below zero for the recent plays, which are a range and not a stored list; the rename check
    // relies on that.
    const int shownId = GlobalVariables::g_CurrentFolderID;
    // Copying and removing work on the selection, so all rows of the list are selected; the other
    // commands do not need it.
    for (int row = 0; row < shown()->count(); ++row)
        shown()->setSelected(row, true);

    // Stays empty when the row expects no dialog, and is passed on as such.
    std::function<void(QWidget *)> respond;
    if (answer == QStringLiteral("yes"))
        respond = accept;
    else if (answer == QStringLiteral("no"))
        respond = reject;
    else if (!answer.isEmpty())
        respond = [answer](QWidget *dialog) {
            auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
            QVERIFY(prompt);
            prompt->nameEdit()->setText(answer);
            QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
        };
    // Keeps the target's name for the check, while text becomes the menu entry to choose, which is
    // that same name.
    QString target;
    if (text.startsWith(QStringLiteral("拷贝"))) {
        target = text.section(QLatin1Char(':'), 1);
        text = target;
    }

    // On only now, so that the lists and tracks above could be stored.
    failWrites(failing);
    WindowTest::hideToast();
    // Attached after the list was opened and the rows selected, so the counts cover the command
    // alone.
    QSignalSpy refreshed(shown(), &PlayListModel::listChanged);
    QSignalSpy recounted(shown(), &PlayListModel::countChanged);
    if (menu == QStringLiteral("bar")) {
        WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); }, text, respond);
    } else if (menu == QStringLiteral("column")) {
        // The column's menu is not opened: its action is looked up by text, in submenus too, and
        // triggered directly.
        QAction *chosen = nullptr;
        const auto actions = strip()->listMenu()->findChildren<QAction *>();
        for (QAction *action : actions) {
            if (action->text() == text)
                chosen = action;
        }
        QVERIFY(chosen);
        // Armed before the trigger, because a dialog opened by the action runs inside trigger(),
        // which returns only once it has been answered.
        const WindowTest::ModalWatch answering = respond ? WindowTest::whenModal(respond) : WindowTest::ModalWatch();
        chosen->trigger();
        QVERIFY(WindowTest::waitUntilAnswered(answering));
    } else {
        WindowTest::chooseInMenu([this] {
            ListWidget *view = page()->trackView();
            // The context menu event is sent by hand, with the point in the view's and in global
            // coordinates, so that it opens the track menu in the first rows.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), view->mapToGlobal(QPoint(40, 10)));
            QApplication::sendEvent(view, &event);
        }, text, respond);
    }
    // Lets work the command handed to the pool finish before the refusal is lifted; otherwise a
    // late write could succeed in a row that expects it to be refused.
    QVERIFY(PoolWait::drained());
    failWrites(false);

    QCOMPARE(WindowTest::toastText(), toast);
    // False when the store refused, when the question was answered with no, or when the toast says
    // 不能, as in 我的设备列表不能修改名称. In these cases the checks below expect the state from before the
    // command.
    const bool done = !failing && answer != QStringLiteral("no") && toast.indexOf(QStringLiteral("不能")) < 0;
    if (text == QStringLiteral("新建列表") || text == QStringLiteral("创建新列表")) {
        QCOMPARE(column()->count(), entries + (done ? 1 : 0));
        QCOMPARE(store()->findFolder(answer) > 0, done);
        if (done) {
            // Above the recent plays; what was shown stays.
            QCOMPARE(column()->item(column()->count() - 2)->FolderName(), answer);
            QCOMPARE(GlobalVariables::g_CurrentFolderID, shownId);
        }
    } else if (text == QStringLiteral("重命名列表")) {
        // With an unsuccessful rename the old name is expected in the column, the store and the
        // title.
        const QString after = done ? answer : entry;
        QCOMPARE(column()->currentItem()->FolderName(), after);
        // The recent plays have a negative id and no row in the store, so there is nothing to look
        // up. For stored lists, the same id under the new name proves a rename and not a second
        // list.
        if (shownId > 0)
            QCOMPARE(store()->findFolder(after), shownId);
        QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - %2").arg(shown()->count()).arg(after));
    } else if (text == QStringLiteral("清空列表")) {
        QCOMPARE(shown()->count(), done ? 0 : 3);
        QCOMPARE(listNames(dance).size(), done ? 0 : 3);
        QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 舞池").arg(done ? 0 : 3));
        // The other list keeps its link, and so the track its row.
        QCOMPARE(listNames(party), QStringList{QStringLiteral("曲1")});
    } else if (text == QStringLiteral("删除列表")) {
        // The count goes down by one only when the deletion took effect.
        QCOMPARE(column()->count(), entries - (done ? 1 : 0));
        QCOMPARE(store()->findFolder(QStringLiteral("舞池")) > 0, !done);
        if (done)
            QCOMPARE(page()->shownFolderId(), GlobalVariables::g_CurrentFolderID);
    } else if (text == QStringLiteral("刪除歌曲")) {
        QCOMPARE(shown()->count(), done ? 0 : 3);
        // The selected rows go together: one refresh of the view, not one
        // a row (thousands of rows held the window for seconds).
        QCOMPARE(refreshed.count(), done ? 1 : 0);
        QCOMPARE(recounted.count(), done ? 1 : 0);
        QCOMPARE(listNames(dance).size(), done ? 0 : 3);
        QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 舞池").arg(done ? 0 : 3));
        QCOMPARE(listNames(party), QStringList{QStringLiteral("曲1")});
    } else if (!target.isEmpty()) {
        // A successful copy into 派对 keeps 曲1 where it was and adds the two missing tracks behind
        // it, giving 曲1, 曲0, 曲2. With the store refusing, just 曲1 is left.
        const QStringList expected = target == QStringLiteral("舞池") || failing
            ? (target == QStringLiteral("舞池") ? listNames(dance) : QStringList{QStringLiteral("曲1")})
            : QStringList{QStringLiteral("曲1"), QStringLiteral("曲0"), QStringLiteral("曲2")};
        QCOMPARE(listNames(store()->findFolder(target)), expected);
        // Copying leaves the list copied from as it was.
        QCOMPARE(shown()->count(), 3);
    }
}

void tst_MusicPage::clearTakesOnlyTheRangeShown_data()
{
    // The id that stands for a range of plays where a stored list has its positive id: -1 all, -2
    // today, -4 this week, -6 longer ago.
    QTest::addColumn<int>("range");
    QTest::addColumn<QStringList>("left");  // plays left, newest first

    // Plays today, 3 days ago, 20 days ago and 200 days ago.
    QTest::newRow("today") << -2 << QStringList{"三天前", "二十天前", "两百天前"};
    // Clearing the week takes the plays of today and of 3 days ago. The next range reaches the
    // play of 20 days ago as well, but not the one of 200 days.
    QTest::newRow("this week") << -4 << QStringList{"二十天前", "两百天前"};
    QTest::newRow("longer ago") << -6 << QStringList{"两百天前"};
    QTest::newRow("all") << -1 << QStringList{};
}

void tst_MusicPage::clearTakesOnlyTheRangeShown()
{
    QFETCH(int, range);
    QFETCH(QStringList, left);
    const struct
    {
        int daysAgo;
        const char *name;
    } plays[] = {{200, "两百天前"}, {20, "二十天前"}, {3, "三天前"}, {0, "今天"}};
    // Written by SQL and not by playing, because the test has to choose the dates.
    for (const auto &play : plays) {
        QSqlQuery q(store()->connection());
        q.prepare(QStringLiteral("INSERT INTO recent_music_list (name, upload_url, musickey, play_date) VALUES (?, ?, ?, ?)"));
        q.addBindValue(QString::fromUtf8(play.name));
        q.addBindValue(QStringLiteral("/dj/r%1.mp3").arg(play.daysAgo));
        // A different key and address for each play, so that they stay four separate entries.
        q.addBindValue(QStringLiteral("r%1").arg(play.daysAgo));
        q.addBindValue(QDate::currentDate().addDays(-play.daysAgo).toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(q.exec());
    }
    showList(QStringLiteral("最近播放"));
    // -1 has no action here: opening the recent plays already shows the whole range.
    const QHash<int, void (PlayListTitleBar::*)()> ranges{{-2, &PlayListTitleBar::act_RecentTodayList},
                                                           {-4, &PlayListTitleBar::act_RecentThisWeekList},
                                                           {-6, &PlayListTitleBar::act_RecentLongTimeList}};
    if (ranges.contains(range))
        (page()->titleBar()->*ranges.value(range))();
    // Makes sure that the range is really the one on screen before the clear, which goes by what
    // is shown.
    QCOMPARE(GlobalVariables::g_CurrentFolderID, range);
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
            QStringLiteral("清空最近播放"), accept);
    QCOMPARE(shown()->count(), 0);
    QStringList names;
    // Read with -1, the full range, so that plays outside the cleared one are seen; the shown
    // model would be empty either way.
    const QList<PlayListItem *> items = store()->getMusicRecentList(-1);
    for (PlayListItem *item : items)
        names << item->value(PlayListItem::Name);
    qDeleteAll(items);
    std::reverse(names.begin(), names.end());
    std::reverse(left.begin(), left.end());
    QCOMPARE(names, left);
}

// Sorts once from the title bar's menu and once from the column's. The stored order b, a, c is
// sorted in neither direction, so a sort that did nothing cannot pass.
void tst_MusicPage::sortFlipsAndIgnoresOtherModes()
{
    const int dance = ownList(QStringLiteral("舞池"));
    storeTrack(dance, 801, QStringLiteral("b"), QStringLiteral("/dj/801.mp3"));
    storeTrack(dance, 802, QStringLiteral("a"), QStringLiteral("/dj/802.mp3"));
    storeTrack(dance, 803, QStringLiteral("c"), QStringLiteral("/dj/803.mp3"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showList(QStringLiteral("舞池"));
    auto names = [] {
        QStringList out;
        for (int row = 0; row < shown()->count(); ++row)
            out << shown()->item(row)->value(PlayListItem::Name);
        return out;
    };
    const QStringList before = names();
    // Modes the page must ignore; the order has to stay as it was.
    for (int mode : {0, 4}) {
        page()->slot_Sort(mode);
        QCOMPARE(names(), before);
    }
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
            QStringLiteral("按歌曲名称排序"));
    const QStringList first = names();
    // Either direction is right, since it depends on the one the program held before this test.
    // What counts is that the second sort gives the exact reverse.
    QVERIFY(first == QStringList({"a", "b", "c"}) || first == QStringList({"c", "b", "a"}));
    // The column's entry flips the one direction the program keeps.
    QAction *byName = nullptr;
    const auto actions = strip()->listMenu()->findChildren<QAction *>();
    for (QAction *action : actions) {
        if (action->text() == QStringLiteral("按歌曲名称排序"))
            byName = action;
    }
    QVERIFY(byName);
    // Triggered from the other menu, which shows that both entries turn the same direction around.
    byName->trigger();
    QStringList flipped = first;
    std::reverse(flipped.begin(), flipped.end());
    QCOMPARE(names(), flipped);
}

void tst_MusicPage::titleBarMenus_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("firstEntry");   // empty: no menu

    QTest::newRow("yesterday's plays") << "range" << 0 << "今天播放";
    QTest::newRow("own list") << "own" << 0 << "新建列表";
    // On these pages the title bar's button must open nothing, although the list behind it is an
    // own list that has a menu on page 0.
    for (int p : {2, 3, 4})
        QTest::addRow("page %d", p) << "own" << p << "";
}

void tst_MusicPage::titleBarMenus()
{
    QFETCH(QString, view);
    // This local name hides the page() method, so the method is called through this-> in the rest
    // of the test.
    QFETCH(int, page);
    QFETCH(QString, firstEntry);
    ownList(QStringLiteral("派对"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showView(view);
    if (view == QStringLiteral("range"))
        this->page()->titleBar()->act_RecentYesterdayList();
    // Set directly, without showing another page, so that the title bar stays in sight and can be
    // clicked while the program takes another page to be the current one.
    GlobalVariables::g_CurrentPage = page;
    QString seen;
    // Notes the text of the first entry and closes the menu, without which the click below would
    // not return. If no menu opens, seen stays empty, which is what the rows for other pages
    // expect.
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&seen](QWidget *popup) {
        if (auto *menu = qobject_cast<QMenu *>(popup)) {
            seen = menu->actions().value(0) ? menu->actions().first()->text() : QString();
            menu->close();
        }
    });
    // The menu runs inside the click.
    QTest::mouseClick(this->page()->titleBar()->menuButton(), Qt::LeftButton);
    // In rows without a menu the watch is still waiting. It has to end here, as it holds a
    // reference to the local seen and would otherwise meet a popup of a later test.
    WindowTest::endWatch(watch);
    QCOMPARE(seen, firstEntry);
}

// This week's plays through the title bar: the count line counts them and
// names the range, not the list behind it.
void tst_MusicPage::weekCountLine()
{
    // Thirteen plays, k from 0 to 12: the first twelve are of today, which belongs to this week on
    // whatever weekday the test runs, and the last one must not be counted.
    for (int k = 0; k < 13; ++k) {
        QSqlQuery q(store()->connection());
        q.prepare(QStringLiteral("INSERT INTO recent_music_list (name, upload_url, musickey, play_date) VALUES (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("play %1").arg(k));
        q.addBindValue(QStringLiteral("/dj/w%1.mp3").arg(k));
        q.addBindValue(QStringLiteral("w%1").arg(k));
        // Twelve today, one long ago.
        q.addBindValue(QDate::currentDate().addDays(k < 12 ? 0 : -200).toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(q.exec());
    }
    showView(QStringLiteral("week"));
    QCOMPARE(shown()->count(), 12);
    QCOMPARE(page()->titleText(), QStringLiteral("共 12 首歌曲 - 本周播放"));
}

void tst_MusicPage::startNamesTheLastList_data()
{
    QTest::addColumn<QString>("list");   // as the column or the title bar's menu names it
    QTest::addColumn<int>("rows");

    // The one track is that of init. The other numbers come from the test: two tracks in 派对, three
    // plays in all, and one of them yesterday.
    QTest::newRow("default list") << "默认列表" << 1;
    QTest::newRow("own list") << "派对" << 2;
    QTest::newRow("all recent plays") << "最近播放" << 3;
    QTest::newRow("yesterday's plays") << "昨天播放" << 1;
}

// A start reopens the list or range of the last exit; the count line names
// that one, not the default list.
void tst_MusicPage::startNamesTheLastList()
{
    QFETCH(QString, list);
    QFETCH(int, rows);
    const int party = ownList(QStringLiteral("派对"));
    storeTrack(party, 701, QStringLiteral("甲"), QStringLiteral("/dj/701.mp3"));
    storeTrack(party, 702, QStringLiteral("乙"), QStringLiteral("/dj/702.mp3"));
    // The plays k = 0 and 1 are of today and k = 2 is of yesterday, so the full range and
    // yesterday's differ in their counts, 3 and 1.
    for (int k = 0; k < 3; ++k) {
        QSqlQuery q(store()->connection());
        q.prepare(QStringLiteral("INSERT INTO recent_music_list (name, upload_url, musickey, play_date) VALUES (?, ?, ?, ?)"));
        q.addBindValue(QStringLiteral("play %1").arg(k));
        q.addBindValue(QStringLiteral("/dj/p%1.mp3").arg(k));
        q.addBindValue(QStringLiteral("p%1").arg(k));
        // Two today, one yesterday.
        q.addBindValue(QDate::currentDate().addDays(k < 2 ? 0 : -1).toString(QStringLiteral("yyyy-MM-dd")));
        QVERIFY(q.exec());
    }
    // Stored lists go by their own id and ranges by a negative one: -1 for all plays, -3 for
    // yesterday's.
    const QHash<QString, int> ids{{QStringLiteral("默认列表"), 1}, {QStringLiteral("派对"), party},
                                  {QStringLiteral("最近播放"), -1}, {QStringLiteral("昨天播放"), -3}};
    // Closed before the last list is written below, so that nothing the old window does on closing
    // comes after it.
    m_window.reset();
    // As the store's settings row gives it to the next start.
    GlobalVariables::systemSetting->lasttab = 0;
    GlobalVariables::systemSetting->lasttab_id = ids.value(list);
    // Both the setting and the shared view have to name the list before the window is made, for it
    // opens with them.
    ShownView::instance()->showMusicList(ids.value(list));
    m_window = WindowTest::makeWindow();
    QCOMPARE(shown()->count(), rows);
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - %2").arg(rows).arg(list));
}

void tst_MusicPage::startShowsTheViewOfTheLastList_data()
{
    QTest::addColumn<bool>("withTracks");
    QTest::addColumn<bool>("range");
    QTest::addColumn<bool>("hint");

    QTest::newRow("empty own list: the hint") << false << false << true;
    QTest::newRow("own list with tracks") << true << false << false;
    QTest::newRow("empty range of plays: its list") << false << true << false;
}

// The list of the last exit shows at start as it shows when the member
// opens it: an own list without tracks offers its add buttons and takes
// dropped files, rather than an empty track list.
void tst_MusicPage::startShowsTheViewOfTheLastList()
{
    QFETCH(bool, withTracks);
    QFETCH(bool, range);
    QFETCH(bool, hint);
    const int party = ownList(QStringLiteral("派对"));
    if (withTracks)
        storeTrack(party, 701, QStringLiteral("甲"), QStringLiteral("/dj/701.mp3"));
    // -3 is the range of yesterday, empty here because init cleared the plays. An empty range and
    // an empty own list thus start side by side with different results.
    const int id = range ? -3 : party;
    m_window.reset();
    GlobalVariables::systemSetting->lasttab = 0;
    GlobalVariables::systemSetting->lasttab_id = id;
    ShownView::instance()->showMusicList(id);
    m_window = WindowTest::makeWindow();
    // The range row has no tracks either, so the count follows withTracks in all three rows.
    QCOMPARE(shown()->count(), withTracks ? 1 : 0);
    QCOMPARE(page()->hintBlock()->isVisibleTo(page()), hint);
    QCOMPARE(page()->trackView()->isVisibleTo(page()), !hint);
    QVERIFY(page()->titleBar()->isVisibleTo(page()));
    // Only an own list takes dropped files, as when it is opened.
    QCOMPARE(page()->trackView()->acceptDrops(), !range);
}

// The list on screen shows its add buttons, and the member is on another
// page when tracks join it (a download that lands in it, the rest of a
// folder still being read): back on this page the tracks show, not the
// add buttons under a title that counts them.
void tst_MusicPage::tracksJoiningTheHintedListWhileAwayShow()
{
    const int party = ownList(QStringLiteral("派对"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showList(QStringLiteral("派对"));
    // The starting point: an empty own list on screen with its hint.
    QCOMPARE(shown()->count(), 0);
    QVERIFY(page()->hintBlock()->isVisibleTo(page()));

    // The tracks have to arrive while another page is shown, as the page cannot simply change its
    // view then.
    ShownView::instance()->showPage(GlobalVariables::Page_Download);
    // The store gets the track first and the manager is told afterwards; it is takeStoredTracks
    // that brings the stored track into the open model.
    storeTrack(party, 702, QStringLiteral("乙"), QStringLiteral("/dj/702.mp3"));
    PlayListManager::instance()->takeStoredTracks(party);
    QTRY_COMPARE(shown()->count(), 1);

    // Coming back is the moment under test: title, hint and list all have to follow the model that
    // grew meanwhile.
    ShownView::instance()->showPage(GlobalVariables::Page_Music);
    QCOMPARE(page()->titleText(), QStringLiteral("共 1 首歌曲 - 派对"));
    QVERIFY(!page()->hintBlock()->isVisibleTo(page()));
    QVERIFY(page()->trackView()->isVisibleTo(page()));
}

// A list left for an empty one can live on: the playing list, or one still
// reading a folder dropped on it. Its tracks arriving are no change of the
// list shown, whose add buttons and drop hint stay.
void tst_MusicPage::theHintStaysWhileAListLeftBehindGrows()
{
    const int party = ownList(QStringLiteral("派对"));
    storeTrack(party, 703, QStringLiteral("丙"), QStringLiteral("/dj/703.mp3"));
    ownList(QStringLiteral("空列表"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showList(QStringLiteral("派对"));
    // The model can be destroyed when another list is opened. A QPointer turns null then, which is
    // checked below, instead of pointing at freed memory.
    const QPointer<PlayListModel> left = shown();
    QCOMPARE(left->count(), 1);
    // Made the playing list, so that it lives on after the member leaves it.
    PlayListManager::instance()->activatePlayList(left);

    showList(QStringLiteral("空列表"));
    // Without this the rest would prove nothing: the list left behind must still exist and must
    // not be the one shown.
    QVERIFY(left && left != shown());
    QCOMPARE(shown()->count(), 0);
    QVERIFY(page()->hintBlock()->isVisibleTo(page()));

    auto *joined = new PlayListItem;
    joined->setValue(PlayListItem::Name, QStringLiteral("丁"));
    joined->setValue(PlayListItem::Url, QStringLiteral("/dj/704.mp3"));
    joined->setValue(PlayListItem::UploadUrl, QStringLiteral("/dj/704.mp3"));
    // Added to the model left behind, not to the shown one, so the signals of its change come from
    // a list the page no longer shows.
    left->add(joined);
    QCOMPARE(left->count(), 2);
    QVERIFY(page()->hintBlock()->isVisibleTo(page()));
    QVERIFY(!page()->trackView()->isVisibleTo(page()));
    // The title must stay with the empty list, too, both its name and its count of 0.
    QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - 空列表"));
}

// Takes one name with special signs through its life: typed into the prompt, stored, shown in the
// column, offered in the track menu, read back by the rename prompt and stored again.
void tst_MusicPage::listNamesRoundTrip()
{
    const QString name = QStringLiteral("夜&店 #1+");
    showList(QStringLiteral("默认列表"));
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
            QStringLiteral("新建列表"), [name](QWidget *dialog) {
                auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
                prompt->nameEdit()->setText(name);
                QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
            });
    // Kept for the end, where the renamed list has to have the same id.
    const int id = store()->findFolder(name);
    QVERIFY(id > 0);
    // Second from the end, just above the recent plays.
    QCOMPARE(column()->item(column()->count() - 2)->FolderName(), name);

    // The track list's menu shows the name as it is ("&" is no shortcut
    // mark there) and copies into that list.
    shown()->setSelected(0, true);
    // A single "&" in a menu text marks a shortcut and is not drawn, so the entry has to carry it
    // doubled: 夜&&店 #1+.
    QString escaped = name;
    escaped.replace(QStringLiteral("&"), QStringLiteral("&&"));
    WindowTest::chooseInMenu([this] {
        ListWidget *view = page()->trackView();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 10), view->mapToGlobal(QPoint(40, 10)));
        QApplication::sendEvent(view, &event);
    }, escaped);
    QCOMPARE(listNames(id), QStringList{QStringLiteral("默认舞曲")});

    // Renamed back through the prompt, it keeps every character.
    showList(name);
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
            QStringLiteral("重命名列表"), [name](QWidget *dialog) {
                auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
                // The prompt has to open with the plain name, without the doubling used in menus.
                QCOMPARE(prompt->nameEdit()->text(), name);
                prompt->nameEdit()->setText(name + QStringLiteral("+"));
                QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
            });
    // The new name is 夜&店 #1++. Finding the old id under it shows that the list was renamed and
    // not made anew, and so the title still counts its copied track.
    QCOMPARE(store()->findFolder(name + QStringLiteral("+")), id);
    QCOMPARE(page()->titleText(), QStringLiteral("共 1 首歌曲 - %1+").arg(name));
}

// Renaming takes any name, that of the device list too; the list stays the
// member's to rename and delete, while the device list itself (the first
// list of that name, which the phone link fills) stays protected.
void tst_MusicPage::aListNamedLikeTheDeviceListStaysTheMembers()
{
    const QString device = QStringLiteral("我的设备");
    // Made before the other list, since the first list of that name is the device list. ownList
    // returns an existing one if an earlier test left it.
    const int deviceId = ownList(device);
    const int own = ownList(QStringLiteral("夜店"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    // Selects by id, because in this test two lists carry the same name and rowOf would stop at
    // the first. FolderID() is text, hence the converted number.
    const auto select = [this](int id) {
        for (int row = 0; row < column()->count(); ++row) {
            if (column()->item(row)->FolderID() == QString::number(id)) {
                column()->setCurrent(row);
                strip()->bnt_GridItemList_Clicked();
                return;
            }
        }
        QFAIL("no such list in the column");
    };
    const auto barMenu = [this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); };
    // Renames the list on screen through the title bar's menu, so select has to come first.
    const auto rename = [&barMenu](const QString &name) {
        WindowTest::chooseInMenu(barMenu, QStringLiteral("重命名列表"), [name](QWidget *dialog) {
            auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
            QVERIFY(prompt);
            prompt->nameEdit()->setText(name);
            QTest::mouseClick(prompt->okButton(), Qt::LeftButton);
        });
    };
    // Asks for the id in the store: findFolder goes by name and cannot tell the two lists apart.
    const auto stored = [](int id) {
        QSqlQuery q(store()->connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM folder WHERE id = ?"));
        q.addBindValue(id);
        return q.exec() && q.next() && q.value(0).toInt() == 1;
    };

    select(own);
    rename(device);
    QCOMPARE(column()->currentItem()->FolderName(), device);
    // With two lists of that name, the lookup still has to give the device list and not the
    // member's.
    QCOMPARE(store()->findFolder(device), deviceId);

    WindowTest::hideToast();
    // Renaming away from the protected name must go through without a refusal, which an empty
    // toast and the new name in the column show.
    rename(QStringLiteral("夜店二"));
    QCOMPARE(WindowTest::toastText(), QString());
    QCOMPARE(column()->currentItem()->FolderName(), QStringLiteral("夜店二"));

    // Given the device name once more, so that deleting is tried under it as well.
    rename(device);
    WindowTest::hideToast();
    WindowTest::chooseInMenu(barMenu, QStringLiteral("删除列表"), accept);
    QVERIFY(PoolWait::drained());
    QCOMPARE(WindowTest::toastText(), QString());
    QVERIFY(!stored(own));
    // The column still has a list of that name, the device list; just the member's is gone.
    QVERIFY(rowOf(device) >= 0);

    // The counter-check: on the device list the same two commands are refused, with a toast and
    // without a dialog to answer.
    select(deviceId);
    const struct
    {
        const char *command;
        const char *refusal;
    } refused[] = {{"删除列表", "我的设备列表不能删除."}, {"重命名列表", "我的设备列表不能修改名称."}};
    for (const auto &entry : refused) {
        WindowTest::hideToast();
        WindowTest::chooseInMenu(barMenu, QString::fromUtf8(entry.command));
        QCOMPARE(WindowTest::toastText(), QString::fromUtf8(entry.refusal));
    }
    QVERIFY(stored(deviceId));
    QCOMPARE(column()->currentItem()->FolderName(), device);
}

void tst_MusicPage::addFilesFilter()
{
    showList(QStringLiteral("默认列表"));
    // Stays empty if no file dialog comes up, which the check after the menu catches.
    QStringList filters;
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); }, QStringLiteral("添加文件"),
            [&filters](QWidget *dialog) {
                // Copies the filters out while the dialog is open, then cancels it, so that no
                // file is added and the menu call returns.
                if (auto *chooser = qobject_cast<QFileDialog *>(dialog))
                    filters = chooser->nameFilters();
                if (auto *modal = qobject_cast<QDialog *>(dialog))
                    modal->reject();
            });
    const MetaDataManager *meta = MetaDataManager::instance();
    QVERIFY(!filters.isEmpty());
    // The first filter joins the patterns of the supported types with blanks. The others have to
    // be those of the metadata manager, in its order.
    QCOMPARE(filters.first(), QStringLiteral("All Supported Bitstreams (%1)").arg(meta->nameFilters().join(QLatin1Char(' '))));
    QCOMPARE(filters.mid(1), meta->filters());
}

void tst_MusicPage::drops_data()
{
    // The names of showView, and "empty" for an own list without tracks, which drops() opens
    // itself.
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("data");      // file, folder, none, listed, web
    // -1 where the count is not looked at, as on the favourites tab.
    QTest::addColumn<int>("rows");          // rows shown once the loader is done
    QTest::addColumn<bool>("listView");
    QTest::addColumn<QString>("told");      // what the member is told; "" not looked at

    // In the rows that drop on the hint, the list takes its place even when the drop adds nothing,
    // as with plain text or a web address.
    QTest::newRow("file on the hint") << "empty" << "file" << 1 << true << "";
    QTest::newRow("folder on the hint") << "empty" << "folder" << 2 << true << "";
    QTest::newRow("no URLs on the hint") << "empty" << "none" << 0 << true << "";
    // Handed to the list by its full text; the file loader reads files only.
    QTest::newRow("web address on the hint") << "empty" << "web" << 0 << true << "";
    QTest::newRow("file on the list") << "own" << "file" << 2 << true << "";
    QTest::newRow("file already listed") << "own" << "listed" << 1 << true << "没有添加歌曲，1 首已在列表中。";
    // The member's folder again, for the file new in it.
    QTest::newRow("folder on the list, one of it listed")
        << "own" << "folder" << 2 << true << "已添加 1 首歌曲，1 首已在列表中。";
    // Here and in the next row the drop must leave things as they were: no row and no stored play
    // on the range, and the sign-in block still in front on favourites.
    QTest::newRow("range refused") << "range" << "file" << 0 << true << "";
    QTest::newRow("favourites refused") << "favourites" << "file" << -1 << false << "";
}

void tst_MusicPage::drops()
{
    QFETCH(QString, view);
    QFETCH(QString, data);
    QFETCH(int, rows);
    QFETCH(bool, listView);
    QFETCH(QString, told);

    // A folder for each data row, named by a hash of its tag, since m_files lives on between rows
    // and the tags hold blanks and commas.
    const QString folder = m_files.filePath(QStringLiteral("drops/%1").arg(qHash(QByteArray(QTest::currentDataTag()))));
    QVERIFY(QDir().mkpath(folder));
    QStringList tones;
    for (const QString &name : {QStringLiteral("一"), QStringLiteral("二")}) {
        tones << QDir(folder).filePath(name + QStringLiteral(".wav"));
        QVERIFY(ToneFiles::writeWav(tones.last(), 1.0, 440.0));
    }
    ownList(QStringLiteral("空列表"));
    const int party = ownList(QStringLiteral("派对"));
    // Puts the first tone in 派对 under its file path, so that dropping that file or the whole
    // folder meets a track already listed.
    PlayListItem listed;
    listed.setValue(PlayListItem::Name, QStringLiteral("一"));
    listed.setValue(PlayListItem::UploadUrl, tones.first());
    listed.setValue(PlayListItem::Url, tones.first());
    listed.setValue(PlayListItem::MusicKey, QStringLiteral("drop-%1").arg(qHash(folder)));
    listed.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    listed.setValue(PlayListItem::MusicId, QStringLiteral("0"));
    listed.setValue(PlayListItem::PlayTime, QStringLiteral("00:01"));
    QVERIFY(store()->insertFolderMusicList(&listed, party));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    // showView does not know "empty", so the default list is opened first and then the empty one.
    showView(view == QStringLiteral("empty") ? QStringLiteral("default") : view);
    if (view == QStringLiteral("empty"))
        showList(QStringLiteral("空列表"));

    auto *mime = new QMimeData;
    if (data == QStringLiteral("file"))
        mime->setUrls({QUrl::fromLocalFile(tones.last())});
    else if (data == QStringLiteral("listed"))
        mime->setUrls({QUrl::fromLocalFile(tones.first())});
    else if (data == QStringLiteral("web"))
        mime->setUrls({QUrl(QStringLiteral("http://127.0.0.1:9/dj/web.mp3"))});
    else if (data == QStringLiteral("folder"))
        mime->setUrls({QUrl::fromLocalFile(folder)});
    else
        mime->setText(QStringLiteral("plain"));
    mime->setData(QStringLiteral("text/uri-list"), mime->data(QStringLiteral("text/uri-list")) + QByteArray());
    // The drop lands where the member lets go: the hint or the list.
    QWidget *target = page()->hintBlock()->isVisible() ? static_cast<QWidget *>(page()) : page()->trackView();
    if (view == QStringLiteral("favourites"))
        target = page();
    // The same point serves for entering and dropping, and for the page as well as the list.
    const QPoint at(60, 120);
    QDragEnterEvent enter(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers to a widget whether it accepts drops or not, so the test has to ask, as
    // the drag system would. Asked once before the enter event, so that both events go the same
    // way.
    const bool acceptsDrops = target->acceptDrops();
    if (acceptsDrops)
        QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    if (acceptsDrops)
        QApplication::sendEvent(target, &drop);
    // Files are read by loaders in the background; counts and title are settled only when these
    // have finished.
    QVERIFY(WindowTest::waitForLoaders());
    if (rows >= 0)
        QCOMPARE(shown()->count(), rows);
    if (view == QStringLiteral("own"))
        QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 派对").arg(rows));
    if (!told.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(WindowTest::toastText(), told, 10000);
    QCOMPARE(page()->trackView()->isVisibleTo(page()), listView);
    if (view == QStringLiteral("range"))
        QCOMPARE(store()->getMusicRecentCount(-1), 0);
    // No QDrag owns the data here, so the test frees it, after both events that point to it are
    // done.
    delete mime;
}

// The hint answers the source as the list does: a drop accepted as a move
// would let a file manager remove the file the list now names.
void tst_MusicPage::hintDropLeavesTheFileWhereItIs_data()
{
    QTest::addColumn<int>("offered");   // Qt::DropActions of the source
    QTest::addColumn<int>("action");    // told back to the source; Ignore when refused

    // The offered actions are a set of flags, while the expected answer is one of them. Shift asks
    // for a move; the hint must answer with a copy, or a link where no copy is offered, and refuse
    // where a move is all there is.
    QTest::newRow("shift held over copy or move") << int(Qt::CopyAction | Qt::MoveAction) << int(Qt::CopyAction);
    QTest::newRow("move or link") << int(Qt::MoveAction | Qt::LinkAction) << int(Qt::LinkAction);
    QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::IgnoreAction);
}

void tst_MusicPage::hintDropLeavesTheFileWhereItIs()
{
    QFETCH(int, offered);
    QFETCH(int, action);

    const QString folder = m_files.filePath(QStringLiteral("hintdrops/%1").arg(qHash(QByteArray(QTest::currentDataTag()))));
    // A folder of its own for each row, for the same reason as in drops().
    QVERIFY(QDir().mkpath(folder));
    const QString tone = QDir(folder).filePath(QStringLiteral("拖.wav"));
    QVERIFY(ToneFiles::writeWav(tone, 1.0, 440.0));
    ownList(QStringLiteral("空列表"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showView(QStringLiteral("default"));
    showList(QStringLiteral("空列表"));
    QVERIFY(page()->hintBlock()->isVisible());

    // The helper sends the events and checks the action given back to the source against the
    // expected one.
    dropUrls(page(), QPoint(60, 120), {QUrl::fromLocalFile(tone)}, Qt::DropActions(offered), Qt::ShiftModifier,
             action);
    QVERIFY(WindowTest::waitForLoaders());
    // A check that fails inside the helper returns from the helper only, so the test has to stop
    // itself here.
    if (QTest::currentTestFailed())
        return;
    // A copy and a link both add the track; a refused drop adds nothing.
    QCOMPARE(shown()->count(), action != Qt::IgnoreAction ? 1 : 0);
}

void tst_MusicPage::aListGoingEndsTheFolderAddingToIt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("away");      // shown another list and back while the folder is read
    QTest::addColumn<bool>("refused");   // the store will not take the list's links out

    QTest::newRow("delete, the reading list shown") << "删除列表" << false << false;
    QTest::newRow("delete, after a visit elsewhere") << "删除列表" << true << false;
    QTest::newRow("clear, the reading list shown") << "清空列表" << false << false;
    QTest::newRow("clear, after a visit elsewhere") << "清空列表" << true << false;
    QTest::newRow("delete refused") << "删除列表" << false << true;
    QTest::newRow("clear refused") << "清空列表" << false << true;
    QTest::newRow("clear refused, after a visit elsewhere") << "清空列表" << true << true;
}

// A list deleted or emptied while a folder is still being added to it: the
// rest of the folder must not land in the store afterwards, as links of a
// list that is gone (kept for ever, shown nowhere) or as tracks filling the
// emptied list again, and the add must not report tracks as added. When the
// store refuses, the list keeps the tracks the ended add stored, and the
// member learns of that add with the refusal.
void tst_MusicPage::aListGoingEndsTheFolderAddingToIt()
{
    QFETCH(QString, command);
    QFETCH(bool, away);
    QFETCH(bool, refused);

    const QString folder = m_files.filePath(QStringLiteral("going/%1").arg(qHash(QByteArray(QTest::currentDataTag()))));
    QVERIFY(QDir().mkpath(folder));
    // Enough short files, t000.wav to t199.wav, for the folder to reach the store in several
    // batches. The refused rows rely on that when they expect fewer than 200 tracks to be kept.
    const int files = 200;
    for (int i = 0; i < files; ++i)
        QVERIFY(ToneFiles::writeWav(QDir(folder).filePath(QStringLiteral("t%1.wav").arg(i, 3, 10, QLatin1Char('0'))), 0.02));
    const int party = ownList(QStringLiteral("派对"));
    m_window.reset();
    m_window = WindowTest::makeWindow();
    showList(QStringLiteral("派对"));

    // The first stored batch is held where it is handed over, so the walk
    // is still far from its end when the list goes; a stop of the loader
    // lets it go on, as does the test once the command is done.
    struct Hold
    {
        // Guards both flags, which the loader's thread and the test's thread read and write.
        std::mutex lock;
        // Serves both directions, the loader telling that it has arrived and the test letting it
        // go on. Waiters therefore check the flag they need when they wake.
        std::condition_variable changed;
        bool reached = false;
        bool open = false;
        // May be called more than once, by the stop, the test and the scope guard; after the first
        // call it changes nothing.
        void release()
        {
            std::lock_guard<std::mutex> locker(lock);
            open = true;
            changed.notify_all();
        }
    };
    // Shared with the functions given to the loader, which may still hold it after this test has
    // returned.
    auto hold = std::make_shared<Hold>();
    // The loader is a child of the list's model and can go together with it, so the pointer has to
    // notice that.
    QPointer<FileLoader> loader = shown()->findChild<FileLoader *>();
    QVERIFY(loader);
    // A stop that waits for the loader while the loader waits in the held batch would never end.
    // Marking the stop therefore opens the hold.
    loader->setSeamForTest([hold](FileLoader::SeamPoint point) {
        if (point == FileLoader::SeamPoint::StopMarked)
            hold->release();
    });
    connect(loader.data(), &FileLoader::newPlayListItems, this, [hold](const QList<PlayListItem *> &) {
        // The direct connection runs this in the loader's thread, which is what holds the walk; a
        // queued one would block the test's thread instead. Waiting gives the lock back, so
        // release() can take it, and later batches pass at once.
        std::unique_lock<std::mutex> locker(hold->lock);
        if (hold->reached)
            return;
        hold->reached = true;
        hold->changed.notify_all();
        hold->changed.wait(locker, [&hold] { return hold->open; });
    }, Qt::DirectConnection);
    // If a check below fails and returns early, the loader must not be left waiting for ever.
    const auto opened = qScopeGuard([hold] { hold->release(); });

    shown()->add(folder);
    {
        std::unique_lock<std::mutex> locker(hold->lock);
        // Also right when the batch arrived before this wait began, since the flag is looked at
        // first.
        QVERIFY(hold->changed.wait_for(locker, std::chrono::seconds(60), [&hold] { return hold->reached; }));
    }
    // The visit elsewhere happens while the folder is still being read, so the command later meets
    // a reading list that was left and opened again.
    if (away) {
        showList(QStringLiteral("默认列表"));
        showList(QStringLiteral("派对"));
    }
    QSqlQuery q(store()->connection());
    const QString refusal = QStringLiteral("test_refuse_unlink");
    if (refused) {
        // Refuses the taking out of links alone. failWrites would also refuse inserts and so
        // disturb the loader, which is still storing tracks.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE DELETE ON folder_music_list "
                                      "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(refusal)));
    }
    // cleanup drops only the numbered triggers of failWrites, so this one has to go here, on an
    // early return as well.
    const auto dropRefusal = qScopeGuard([refusal] {
        QSqlQuery(store()->connection()).exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(refusal));
    });
    // The add the member ended tells nothing by itself: no "已添加 N 首歌曲"
    // of tracks that left with the list.
    QSignalSpy reports(PlayListManager::instance(), &PlayListManager::loadReport);
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); }, command, accept);
    // Lets the walk go on if the command did not stop the loader. Tracks it then still brought in
    // would show in the counts below.
    hold->release();
    // Either the loader went with its list or it has come to its end; both will do.
    QTRY_VERIFY_WITH_TIMEOUT(!loader || !loader->isRunning(), 60000);
    QVERIFY(WindowTest::waitForLoaders());
    QCOMPARE(reports.count(), 0);
    if (refused) {
        // The list as it was left, in the store as shown, with the add that
        // ended told beside the refusal.
        QVERIFY(rowOf(QStringLiteral("派对")) >= 0);
        // The stored links and the shown rows may come together a little later, hence the waiting
        // check before the number is taken.
        QTRY_COMPARE(listNames(party).size(), shown()->count());
        // More than none and fewer than 200: the add had begun and was really cut short, so the
        // number in the toast says something.
        const int kept = shown()->count();
        QVERIFY2(kept > 0 && kept < files, qPrintable(QString::number(kept)));
        QCOMPARE(shownNames(), listNames(party));
        const QString failed = command == QStringLiteral("删除列表") ? QStringLiteral("列表删除失败.")
                                                                     : QStringLiteral("列表清空失败.");
        // One toast carries both texts, the refusal first and the report of the ended add right
        // behind it, with the number of tracks that stayed.
        QCOMPARE(WindowTest::toastText(), failed + QStringLiteral("添加已中止，已添加 %1 首歌曲。").arg(kept));
        return;
    }
    QVERIFY2(!WindowTest::toastText().contains(QStringLiteral("已添加")), qPrintable(WindowTest::toastText()));

    // Counted by list id in the link table itself, since links of a deleted list can no longer be
    // reached through the list.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM folder_music_list WHERE folderid = %1").arg(party)));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    if (command == QStringLiteral("删除列表")) {
        // findFolder answers 0 for a name the store does not hold.
        QCOMPARE(store()->findFolder(QStringLiteral("派对")), 0);
        QCOMPARE(rowOf(QStringLiteral("派对")), -1);
    } else {
        // A cleared list stays open and empty, in the model and in the store.
        QCOMPARE(shown()->count(), 0);
        QCOMPARE(listNames(party), QStringList());
    }
}

// Supplies main() with an application object that the widgets need. The moc output is included
// after it because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_MusicPage)
#include "tst_musicpage.moc"
