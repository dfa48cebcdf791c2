/*
 * Drives the favourites tab of a real main window against a fake service and checks both what the
 * member sees and what the service receives. One environment and one fake last for the whole run,
 * while init() gives every test row a fresh window holding one local track and cleanup() lets the
 * worker threads end before the next row. A typical test fills the fake with folders and tracks,
 * signs a member in, opens the tab, waits until it is idle and then issues a command through a
 * widget, signal or slot. It then compares the rows shown, the page's cache, the toasts gathered
 * in m_toasts and the recorded requests. Answers can be planned to fail, come late or be held
 * back, which fixes the order of events in the overlap and sign-out tests. Menus and dialogs block
 * the call that opens them, so their handlers are registered before that call.
 */
#include <QAction>
#include <memory>
#include <QCursor>
#include <QLabel>
#include <QScreen>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "poolwait.h"
#include "windowtestsupport.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "fakefavourites.h"
#include "account/signindialog.h"
#include "pages/m_music_widget3.h"
#include "pages/playlisttitlebar.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/entity_music.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "soundcore.h"
#include "widgets/listwidget.h"
#include "widgets/menutext.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "fakeanswers.h"
#include "tonefiles.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainlefttopwidget.h"
#include "window/miniwidget.h"
#include "service/entity_musicifo.h"
#include "window/mainleftwidget.h"
#include "web/mainrightmiddlewidget.h"
#include "service/collectfolders.h"

namespace {

// The member most tests sign in as. The fake keeps folders per member name, so the name given to
// addFolder() and addTracks() must be the one given to signIn(), or the tab comes up empty.
const QString kMember = QStringLiteral("dj");
// The name of the next-page row for a folder of 45 tracks. The number is the folder's total, not
// what is left to fetch, so tests with 21 or 25 tracks build their own text.
const QString kMore = QStringLiteral("共45首 双击查看更多...");
// The one toast for a page that could not be loaded, whether it was the first page of a folder or
// a later one.
const QString kPageFailed = QStringLiteral("收藏音乐加载失败，请稍后再试.");

// Turns ids into one string, so that an expected list can stand in a text column of a data table:
// 1000 and 1002 give "1000,1002", and an empty list gives an empty string.
QString joined(const QList<qint64> &ids)
{
    QStringList parts;
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// A web page's track message for id.
QString webTrack(qint64 id)
{
    // The id goes in first and the name last. The name is percent-encoded, and an escape such as
    // %20 for its space would look like a place marker to any later arg() call. The page decodes
    // the name again: for id 2001 the row reads "网页 2001".
    return QStringLiteral("{\"a\":\"%1\",\"b\":\"%2\",\"c\":\"%2Fdj%2F%1.mp3\",\"d\":\"03%3A05\",\"e\":\"2.9M\","
                          "\"f\":\"dj\",\"g\":\"1\",\"h\":\"77\",\"i\":\"3\",\"j\":\"0\"}")
        .arg(id)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("网页 %1").arg(id))));
}

QString shownText(const QString &name)
{
    // Qt menus take a single "&" as the mark of a shortcut letter and show "&&" as one "&", so
    // "夜店&车载" stands in an action's text as "夜店&&车载". The copy is needed because replace() changes
    // the string it is called on.
    return QString(name).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The favourites tab of the my-music page in the real window, against a
// model of the service's favourites: browsing folders page by page, the
// track and folder commands with every kind of answer, names that need
// escaping, commands that overlap, and members who sign out or change
// while requests are on their way.
class tst_Favourites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every row of a data table, not just once per
    // function, so no row sees what an earlier one did to the window. A slot ending in _data fills
    // the table for the slot of the same name.
    void init();
    void cleanup();

    void signedOutSendsNothing_data();
    void signedOutSendsNothing();
    void pagesThroughThePlaceholder();
    void overlayMadeWhenARequestFirstWaits_data();
    void overlayMadeWhenARequestFirstWaits();
    void placeholderOnlyWhilePagesRemain_data();
    void placeholderOnlyWhilePagesRemain();
    void rememberedFolderAndDefaultFolder();
    void laterPageFailureKeepsRows_data();
    void laterPageFailureKeepsRows();
    void firstPageFailureAndEmptyFolder();
    void trackActions_data();
    void trackActions();
    void downloads();
    void webCollectRefusesBadTexts_data();
    void webCollectRefusesBadTexts();
    void webCollectMenuOpensWhereTheMemberIs_data();
    void webCollectMenuOpensWhereTheMemberIs();
    void webCollectWithoutFolders();
    void webCollectBeforeTheFolderList_data();
    void webCollectBeforeTheFolderList();
    void placeholderStaysLast();
    void folderListFailureKeepsTheList();
    void folderActions_data();
    void folderActions();
    void deleteAndClearActOnTheFolderShown();
    void menusFollowTheFolderShown();
    void namesArriveWhole();
    void oddNamesShowAsTyped_data();
    void oddNamesShowAsTyped();
    void heartRemovalLeavesTheList_data();
    void heartRemovalLeavesTheList();
    void heartCollectJoinsTheList_data();
    void heartCollectJoinsTheList();
    void overlappingActions_data();
    void overlappingActions();
    void signOutWhileRequestsPend_data();
    void signOutWhileRequestsPend();

private:
    // The accessors walk down from m_window at every call instead of keeping pointers, because
    // init() replaces the window and with it every widget reached here.
    MainLeftMiddleWidget *strip() const { return m_window->leftWidget()->middleWidget(); }
    M_Music_Widget3 *page() const { return strip()->musicPage(); }
    ListWidget *list() const { return page()->trackView(); }
    // Whichever list is on display: the tab's favourites, or the default list after
    // showDefaultList(). Tests that switch lists must therefore switch back before they compare
    // rows with the page's cache.
    static PlayListModel *shown() { return PlayListManager::instance()->selectedPlayList(); }
    FakeService &service() { return m_env->service(); }

    void signIn(const QString &name);
    void signOut();
    void openTab();
    // Waits until every request the page sent so far has been answered and
    // handled (its toasts shown, the next page asked for), and the page
    // shows no overlay.
    void waitIdle();
    void showDefaultList();
    // Opens folder id as the bar's folder entry does, and waits for it.
    void openFolder(qint64 id);
    // Requests of the favourites that the page sent (the account bar's own
    // folder fetch, with "HYname", left out).
    QList<RecordedRequest> pageRequests() const;
    // Narrows pageRequests() to one path, so the account bar's folder fetch stays out of these
    // counts too. The counts run from the last clearRequests(), and the list keeps the order in
    // which the requests were recorded.
    QList<RecordedRequest> requestsFor(const char *path) const;
    // Plays the shown row of musicId as a double-click does, the service
    // saying whether the track is a favourite; true once the player bar
    // knows it.
    bool playShownRow(qint64 musicId, bool favourite);
    static QStringList rowNames();
    static QList<qint64> rowIds();
    int rowOf(qint64 musicId) const;
    void selectRows(const QList<qint64> &ids);
    static QStringList menuTexts(QMenu *menu);
    QStringList barMenu();
    QStringList listMenu();

    // Members are destroyed in reverse order, so the window goes before the fake and the fake
    // before the environment whose service it was built on. Keep this order when adding members
    // that depend on one another.
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<FakeFavourites> m_favourites;
    std::unique_ptr<MainWidget> m_window;
    // Toast texts since the last clear. Tests compare the whole list, not just its last entry, so
    // a second, unexpected toast fails them too; they clear it right before the action they look
    // at.
    QStringList m_toasts;
};

// Builds what is shared by the whole run. The fake is made from the environment's service, so the
// environment has to be there, and valid, first. Later rows reuse both and rely on init() to bring
// them back to a known state.
void tst_Favourites::initTestCase()
{
    ModalGuard::install();
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    m_favourites.reset(new FakeFavourites(service()));
}

// Settings, fake and stored list are all put in their starting state before the window is made, so
// that whatever the window reads while it is built belongs to this row and not to the one before.
void tst_Favourites::init()
{
    WindowTest::resetSettings();
    m_favourites->reset();
    // The row counts in the tests rest on this size: 45 tracks make pages of 20, 20 and 5, and 25
    // tracks make pages of 20 and 5. While more pages remain the list shows one row extra, so a
    // first page reads as 21 rows.
    m_favourites->setPageSize(20);
    // The default list holds one catalogue track, so nothing is fetched.
    WindowTest::store()->clearFolderMusic(1);
    PlayListItem item;
    item.setValue(PlayListItem::Name, QStringLiteral("默认舞曲"));
    item.setValue(PlayListItem::Url, QStringLiteral("/dj/900.mp3"));
    item.setValue(PlayListItem::UploadUrl, QStringLiteral("/dj/900.mp3"));
    // The tests of row commands on a local list depend on this id: collecting the row must send
    // music_ID=900.
    item.setValue(PlayListItem::MusicId, QStringLiteral("900"));
    item.setValue(PlayListItem::MusicKey, QStringLiteral("900"));
    item.setValue(PlayListItem::PlayTime, QStringLiteral("03:05"));
    item.setValue(PlayListItem::MusicType, QStringLiteral("0"));
    QVERIFY(WindowTest::store()->insertFolderMusicList(&item, 1));
    service().clearRequests();
    service().clearFailures();
    // The old window has to be gone before the next is built: assigning alone would run
    // makeWindow() while the old one still existed. It can still be there when cleanup() ended
    // early on a failed check.
    m_window.reset();
    m_window = WindowTest::makeWindow();
    // Toasts of an earlier row are dropped here, and the connection is made only after the window
    // stands, so nothing shown while it was being built is counted.
    m_toasts.clear();
    connect(GlobalVariables::g_PopupWidget, &PopupWidget::shown, this, [this](const QString &text) { m_toasts << text; });
}

void tst_Favourites::cleanup()
{
    // Without this, a popup widget that lives on would keep the connection, the next init() would
    // add another, and a single toast would then be recorded twice.
    disconnect(GlobalVariables::g_PopupWidget, &PopupWidget::shown, this, nullptr);
    // Answers still on their way end before the next test.
    QVERIFY(PoolWait::drained());
    // The window is destroyed while no answer is pending, and the wait that follows gives pool
    // threads up to 30 seconds to end, so none of them runs on into the next row's set-up.
    m_window.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 30000);
    WindowTest::hideToast();
    if (SoundCore::instance())
        SoundCore::instance()->stop();
}

// Signs in without the dialog: the name is set globally first and the window is told afterwards,
// so whatever the slot starts already finds the member in place. It returns while the requests it
// caused are still on their way.
void tst_Favourites::signIn(const QString &name)
{
    GlobalVariables::currentUserInfo->HYname = name;
    m_window->slot_logIned(name);
}

void tst_Favourites::signOut()
{
    // The name is kept before it is cleared because the slot is told who left, while the global
    // name must already be empty when the slot runs.
    const QString name = GlobalVariables::currentUserInfo->HYname;
    GlobalVariables::currentUserInfo->HYname.clear();
    m_window->slot_logOut(name);
}

// Uses a real click, so the connection from the strip's button to the page is tested along with
// the page. The click returns before the answers are in; call waitIdle() before looking at rows.
void tst_Favourites::openTab()
{
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
}

// A failed check in a helper returns from the helper alone: the test is marked as failed, but its
// body runs on. Further failures after one from here are often just its consequence.
void tst_Favourites::waitIdle()
{
    QVERIFY(PoolWait::drained());
    QVERIFY(!page()->loadingOverlay()->isVisible());
}

// Finds the list by its folder id "1", the one init() stored the track under, so its place in the
// column does not matter. The row is made current first because the click handler takes no
// argument and has to learn from the model which list is meant.
void tst_Favourites::showDefaultList()
{
    FoldersModel *column = FolderManager::instance()->selectedPlayList();
    for (int row = 0; row < column->count(); ++row) {
        if (column->item(row)->FolderID() == QLatin1String("1")) {
            column->setCurrent(row);
            strip()->bnt_GridItemList_Clicked();
            return;
        }
    }
    QFAIL("no default list");
}

void tst_Favourites::openFolder(qint64 id)
{
    emit page()->titleBar()->collectFolderWanted(id);
    waitIdle();
}

// Keeps the requests under "/qiv_" and drops folder fetches without a "hyname" key. The spelling
// is the whole difference: the page writes "hyname" and the account bar "HYname". Testing for null
// and not for empty means that a page request with an empty name would still be counted.
QList<RecordedRequest> tst_Favourites::pageRequests() const
{
    QList<RecordedRequest> out;
    const QList<RecordedRequest> all = m_env->service().requests();
    for (const RecordedRequest &request : all) {
        if (!request.path.startsWith(QLatin1String("/qiv_")))
            continue;
        if (request.path == QLatin1String(FakeFavourites::kFolders) && request.queryValue(QStringLiteral("hyname")).isNull())
            continue;
        out << request;
    }
    return out;
}

QList<RecordedRequest> tst_Favourites::requestsFor(const char *path) const
{
    QList<RecordedRequest> out;
    const QList<RecordedRequest> all = pageRequests();
    for (const RecordedRequest &request : all) {
        if (request.path == QLatin1String(path))
            out << request;
    }
    return out;
}

// Includes the next-page row, which is an ordinary row of the model. With no list selected the
// loop ends at once and the result is empty.
QStringList tst_Favourites::rowNames()
{
    QStringList names;
    PlayListModel *model = shown();
    for (int row = 0; model && row < model->count(); ++row)
        names << model->item(row)->value(PlayListItem::Name);
    return names;
}

// The ids in row order, with an entry for the next-page row as well. An id text that is not a
// number becomes 0, as toLongLong() reports it.
QList<qint64> tst_Favourites::rowIds()
{
    QList<qint64> ids;
    PlayListModel *model = shown();
    for (int row = 0; model && row < model->count(); ++row)
        ids << model->item(row)->value(PlayListItem::MusicId).toLongLong();
    return ids;
}

// Looks the row up afresh at every call, since adding, removing and dragging shift the numbers.
// Returns -1 for an id that is not in the list, and the first row if an id occurs twice.
int tst_Favourites::rowOf(qint64 musicId) const
{
    return rowIds().indexOf(musicId);
}

// The answer to the play request has to be set up before the click, because it carries the
// favourite flag the player bar keeps. The wait then compares that flag: a bar with no record yet
// counts as not ready, and after 30 seconds the result is false.
bool tst_Favourites::playShownRow(qint64 musicId, bool favourite)
{
    const QString collected = favourite ? QStringLiteral("1") : QStringLiteral("0");
    service().setRoute(QStringLiteral("/load_play.asp"),
                       FakeAnswers::document(FakeAnswers::element(QStringLiteral("TingCount"), QStringLiteral("1"))
                                             + FakeAnswers::element(QStringLiteral("SCgequ"), collected)));
    shown()->setCurrent(rowOf(musicId));
    page()->item_Clicked(int(musicId));
    const MainLeftTopWidget *bar = m_window->leftWidget()->topWidget();
    return QTest::qWaitFor(
        [bar, collected] { return bar->statisticsRecord() && bar->statisticsRecord()->SCgequ == collected; }, 30000);
}

// Clears first, so the ids given are the whole selection afterwards; an empty list just clears it.
// The ids must be in the list shown, as rowOf() gives -1 for others.
void tst_Favourites::selectRows(const QList<qint64> &ids)
{
    shown()->clearSelection();
    for (qint64 id : ids)
        shown()->setSelected(rowOf(id), true);
}

// Flattens a menu into texts that are easy to compare. Separators are left out, a disabled entry
// stands in brackets, and a submenu becomes one text: a submenu X with an entry A and a disabled
// entry B reads "X › A|(B)". Entries keep Qt's doubled "&".
QStringList tst_Favourites::menuTexts(QMenu *menu)
{
    QStringList texts;
    const auto actions = menu->actions();
    for (QAction *action : actions) {
        if (action->isSeparator())
            continue;
        QString text = action->text();
        if (action->menu())
            texts << text + QStringLiteral(" › ") + menuTexts(action->menu()).join(QLatin1Char('|'));
        else
            texts << (action->isEnabled() ? text : QStringLiteral("(") + text + QStringLiteral(")"));
    }
    return texts;
}

// The menu blocks inside mouseClick(), so the reader is registered first. It copies the texts
// while the menu is open and closes it, which lets the click return. A popup that is not a menu is
// closed too and gives an empty list.
QStringList tst_Favourites::barMenu()
{
    QStringList texts;
    WindowTest::whenModal([&texts](QWidget *popup) {
        if (auto *menu = qobject_cast<QMenu *>(popup))
            texts = menuTexts(menu);
        popup->close();
    });
    QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton);
    return texts;
}

// Works as barMenu() does, but sends the context menu event straight to the list, with the same
// point in list and in screen coordinates. Tests that need the entries for a track select its row
// first.
QStringList tst_Favourites::listMenu()
{
    QStringList texts;
    WindowTest::whenModal([&texts](QWidget *popup) {
        if (auto *menu = qobject_cast<QMenu *>(popup))
            texts = menuTexts(menu);
        popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 10), list()->mapToGlobal(QPoint(20, 10)));
    QApplication::sendEvent(list(), &event);
    return texts;
}

// --- signed out ----------------------------------------------------------------------

void tst_Favourites::signedOutSendsNothing_data()
{
    QTest::addColumn<QString>("command");
    // True for the commands that answer a signed-out user with the sign-in dialog. The other
    // commands must pass without any dialog, and none of them, either way, may reach the service.
    QTest::addColumn<bool>("signInDialog");

    QTest::newRow("tab") << "tab" << false;
    QTest::newRow("row collect") << "collect" << true;
    QTest::newRow("row download") << "download" << true;
    QTest::newRow("row move") << "move" << true;
    QTest::newRow("row remove") << "remove" << false;
    QTest::newRow("web collect") << "web" << true;
    QTest::newRow("batch download") << "batch" << true;
    QTest::newRow("open folder") << "open" << false;
    QTest::newRow("latest favourites") << "latest" << false;
    QTest::newRow("create") << "create" << false;
    QTest::newRow("create answered") << "createAnswer" << false;
    QTest::newRow("rename") << "rename" << false;
    QTest::newRow("delete") << "delete" << false;
    QTest::newRow("clear") << "clear" << false;
    QTest::newRow("filing") << "file" << false;
    QTest::newRow("remove selected") << "removeSelected" << false;
    QTest::newRow("next page") << "more" << false;
}

void tst_Favourites::signedOutSendsNothing()
{
    QFETCH(QString, command);
    QFETCH(bool, signInDialog);

    m_favourites->addFolder(QString(), 7, QStringLiteral("Party"));
    // The default list's catalogue row: the row buttons act on it.
    showDefaultList();
    shown()->setSelected(0, true);
    bool dialogShown = false;
    // Any dialog that opens is closed, so no command can block the test, but only a sign-in dialog
    // sets the flag. Another kind of dialog in a row that expects sign-in therefore makes the row
    // fail.
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&dialogShown](QWidget *dialog) {
        dialogShown = qobject_cast<SigninDialog *>(dialog) != nullptr;
        dialog->close();
    });

    ListWidget *view = list();
    if (command == QLatin1String("tab")) {
        openTab();
        QVERIFY(page()->signInBlock()->isVisible());
        QVERIFY(!page()->titleBar()->isVisible());
    } else if (command == QLatin1String("collect")) {
        emit view->signal_Collect_Clicked(0, 10, 10);
    } else if (command == QLatin1String("download")) {
        emit view->signal_Download_Clicked(0);
    } else if (command == QLatin1String("move")) {
        emit view->signal_Move_Clicked(0, 10, 10);
    } else if (command == QLatin1String("remove")) {
        emit view->signal_DeleteCollect_Clicked(0);
    } else if (command == QLatin1String("web")) {
        page()->addCollectMusic(webTrack(2001));
    } else if (command == QLatin1String("batch")) {
        page()->slot_Act_DownloadInternetList();
    } else if (command == QLatin1String("open")) {
        page()->GetCollectFolderMusicData(7);
    } else if (command == QLatin1String("latest")) {
        page()->act_Collect_Share();
    } else if (command == QLatin1String("create")) {
        page()->slot_Act_CreateInternetList();
        page()->slot_Act_RenameInternetList();
    } else if (command == QLatin1String("createAnswer")) {
        page()->act_Collect_Create(QString(), QStringLiteral("Party"), QStringLiteral("add"));
        page()->act_Collect_Create(QStringLiteral("7"), QStringLiteral("Party"), QStringLiteral("update"));
    } else if (command == QLatin1String("rename")) {
        page()->slot_Act_RenameInternetList();
    } else if (command == QLatin1String("delete")) {
        page()->act_Collect_Delete();
    } else if (command == QLatin1String("clear")) {
        page()->act_Collect_Clear();
    } else if (command == QLatin1String("file")) {
        page()->slot_Act_AddInternetCollect(QStringLiteral("7"));
    } else if (command == QLatin1String("removeSelected")) {
        page()->slot_Act_DeleteInternetList();
    } else if (command == QLatin1String("more")) {
        page()->item_Clicked(-1);
    }
    // Dialogs open inside the command, or inside an answer's handler, and
    // are answered once it has returned: the watch ends with this row.
    QVERIFY(PoolWait::drained());
    if (signInDialog)
        QTRY_VERIFY_WITH_TIMEOUT(dialogShown, 20000);
    // The watch writes to a local variable through a reference, so it is ended while that variable
    // still exists and before the flag is compared.
    WindowTest::endWatch(watch);
    QCOMPARE(dialogShown, signInDialog);
    QCOMPARE(pageRequests().size(), 0);
    QVERIFY(!page()->downloadDialog());
    QVERIFY(!page()->downloadBatchDialog());
}

// --- browsing --------------------------------------------------------------------------

void tst_Favourites::overlayMadeWhenARequestFirstWaits_data()
{
    // The tab asks for the folder list first and for the page after it. Holding one or the other
    // shows that the overlay comes up for whichever request is the first to wait.
    QTest::addColumn<QString>("held");
    QTest::newRow("folder list") << QString::fromLatin1(FakeFavourites::kFolders);
    QTest::newRow("first page") << QString::fromLatin1(FakeFavourites::kPage);
}

// The page starts without its loading overlay; the first favourites request
// that waits makes it, whole, over the whole page and above every part made
// before it, and its answer hides it.
void tst_Favourites::overlayMadeWhenARequestFirstWaits()
{
    QFETCH(QString, held);
    // Counts the overlays by searching the page's children and does not ask the page for its
    // overlay, so that none at the start and a second one later would both be noticed.
    auto overlays = [this] { return page()->findChildren<QLightBoxWidget *>(); };
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 7, 3, 1000);
    showDefaultList();
    signIn(kMember);
    // The account bar's own folder fetch at sign-in is answered first, so
    // the request held is the page's.
    QVERIFY(PoolWait::drained());
    QVERIFY(overlays().isEmpty());

    service().holdNext(held);
    openTab();
    QTRY_COMPARE_WITH_TIMEOUT(service().heldCount(), 1, 30000);
    // The request reaches the service from its worker; the page hears that
    // it waits through the event loop.
    QTRY_COMPARE(overlays().size(), 1);
    QLightBoxWidget *overlay = overlays().first();
    QTRY_VERIFY(overlay->isVisible());
    QCOMPARE(page()->loadingOverlay(), overlay);
    QCOMPARE(overlay->geometry(), page()->rect());
    // Qt keeps sibling widgets in stacking order and raise() moves one to the end of its parent's
    // children, so being the last child means lying above the others.
    QCOMPARE(page()->children().last(), overlay);
    // childAt() returns the innermost widget at a point, which may be a label inside the overlay.
    // Either answer shows that a click in the middle of the page does not reach what lies beneath.
    QWidget *hit = page()->childAt(page()->rect().center());
    QVERIFY(hit == overlay || overlay->isAncestorOf(hit));
    QStringList texts;
    for (const QLabel *label : overlay->findChildren<QLabel *>())
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("Quindar")));
    QVERIFY(texts.contains(QStringLiteral("正在从互联网上下载数据 \n请稍后...")));

    service().releaseHeld();
    waitIdle();
    QCOMPARE(shown()->count(), 3);
    // The folder list and the page both waited by now, yet there is still one overlay: it is shown
    // and hidden again, not made anew for each request.
    QCOMPARE(overlays().size(), 1);
}

// Follows 45 tracks through three pages. The first leaves 20 tracks and the next-page row, 21
// rows; the second puts its 20 tracks in place of that row and adds a new one, 41 rows; the third
// brings the last 5 and no such row, 45 rows.
void tst_Favourites::pagesThroughThePlaceholder()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 7, 45, 1000);
    signIn(kMember);
    openTab();
    waitIdle();

    // The folder list, then the latest favourites without a folder key.
    const QList<RecordedRequest> first = pageRequests();
    QCOMPARE(first.size(), 2);
    QCOMPARE(first.at(0).path, QString::fromLatin1(FakeFavourites::kFolders));
    QCOMPARE(first.at(0).queryValue(QStringLiteral("hyname")), kMember);
    QCOMPARE(first.at(1).path, QString::fromLatin1(FakeFavourites::kPage));
    QVERIFY(first.at(1).queryValue(QStringLiteral("folderID")).isNull());
    QCOMPARE(first.at(1).queryValue(QStringLiteral("page")), QStringLiteral("1"));
    QCOMPARE(first.at(1).queryValue(QStringLiteral("HYname")), kMember);

    QCOMPARE(shown()->count(), 21);
    QCOMPARE(rowNames().last(), kMore);
    // The count in the title is the number of rows, so it includes the next-page row while there
    // is one.
    QCOMPARE(page()->titleText(), QStringLiteral("共 21 首歌曲"));

    // A double-click while the page is on its way asks only once.
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kPage), FakeFavourites::delayed(400));
    page()->item_Clicked(-1);
    page()->item_Clicked(-1);
    QVERIFY(page()->loadingOverlay()->isVisible());
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 2);
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    QCOMPARE(shown()->count(), 41);
    QCOMPARE(rowNames().count(kMore), 1);
    QCOMPARE(rowNames().last(), kMore);

    // The placeholder is found wherever a drag put it.
    shown()->clearSelection();
    // moveItems() works on the selected rows, so the next-page row, number 40 of 0 to 40, has to
    // be selected before it is moved to row 3.
    shown()->setSelected(40, true);
    shown()->moveItems(40, 3);
    QCOMPARE(rowNames().at(3), kMore);
    page()->item_Clicked(-1);
    waitIdle();
    QCOMPARE(shown()->count(), 45);
    QCOMPARE(rowNames().count(kMore), 0);
    QCOMPARE(page()->titleText(), QStringLiteral("共 45 首歌曲"));

    // Every page is there: nothing more is asked.
    page()->item_Clicked(-1);
    QVERIFY(PoolWait::drained());
    // Three page requests altogether, one for each page; the click without a next-page row added
    // none.
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 3);

    // The cache shows again without a request.
    showDefaultList();
    // No waitIdle() here on purpose: the count of requests after draining is the check that
    // leaving the tab and coming back fetches nothing.
    openTab();
    QVERIFY(PoolWait::drained());
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 3);
    QCOMPARE(shown()->count(), 45);
}

void tst_Favourites::placeholderOnlyWhilePagesRemain_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<int>("tracks");
    QTest::addColumn<bool>("omitPages");
    QTest::addColumn<int>("rows");

    QTest::newRow("one page") << true << 20 << false << 20;
    // The service holds 30 tracks but its answer leaves out the page information. The page then
    // has to take the 20 tracks it got as everything, without a next-page row.
    QTest::newRow("no page block") << true << 30 << true << 20;
    // The smallest folder with a second page: 20 tracks and the next-page row make 21 rows, which
    // happens to equal the 21 tracks.
    QTest::newRow("two pages") << true << 21 << false << 21;
    QTest::newRow("nothing collected") << true << 0 << false << 0;
    // A new member (or the guest) has no folder at all.
    QTest::newRow("no folder") << false << 0 << false << 0;
}

void tst_Favourites::placeholderOnlyWhilePagesRemain()
{
    QFETCH(bool, withFolder);
    QFETCH(int, tracks);
    QFETCH(bool, omitPages);
    QFETCH(int, rows);

    if (withFolder)
        m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    if (tracks > 0)
        m_favourites->addTracks(kMember, 7, tracks, 1000);
    FakeFavourites::Plan plan;
    plan.omitPages = omitPages;
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kPage), plan);
    signIn(kMember);
    openTab();
    waitIdle();
    QCOMPARE(shown()->count(), rows);
    // Among these cases 21 rows occur just where a next-page row is due, so the comparison checks
    // both ways: the row must be last there and must be missing where all 20 rows are tracks.
    if (rows > 0)
        QCOMPARE(rowNames().last() == QStringLiteral("共%1首 双击查看更多...").arg(tracks), rows == 21);
    // The latest favourites have no folder name to follow the count.
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲").arg(rows));
}

// Checks which folder a sign-in opens. The page remembers the folder last opened even after
// sign-out, but uses it only if it is in the new member's folder list; otherwise the latest
// favourites open, with -1 as the current folder.
void tst_Favourites::rememberedFolderAndDefaultFolder()
{
    m_favourites->addFolder(kMember, 5, QStringLiteral("默认歌单"));
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 5, 2, 500);
    m_favourites->addTracks(kMember, 7, 3, 700);
    signIn(kMember);
    openTab();
    waitIdle();

    // "默认歌单": both menus know it as -2; requests name its real id.
    openFolder(5);
    QCOMPARE(page()->titleBar()->m_folderId, qint64(-2));
    QCOMPARE(list()->cloudFolderId, qint64(-2));
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("folderID")), QStringLiteral("5"));
    QCOMPARE(rowIds(), (QList<qint64>{500, 501}));

    openFolder(7);
    QCOMPARE(page()->titleText(), QStringLiteral("共 3 首歌曲 - Party"));
    // The same member again: the folder list, then the folder remembered.
    signOut();
    QCOMPARE(page()->collectNextPage(), 1);
    QVERIFY(page()->signInBlock()->isVisible());
    QCOMPARE(shown()->count(), 0);
    // Cleared between sign-out and sign-in, so the counts below belong to the return alone. A
    // single page request shows that the remembered folder is opened directly, without fetching
    // the latest favourites first.
    service().clearRequests();
    signIn(kMember);
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kFolders).size(), 1);
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 1);
    QCOMPARE(requestsFor(FakeFavourites::kPage).at(0).queryValue(QStringLiteral("folderID")), QStringLiteral("7"));
    QCOMPARE(rowIds(), (QList<qint64>{700, 701, 702}));
    QCOMPARE(list()->cloudFolderId, qint64(7));

    // Another member without that folder: the latest favourites.
    signOut();
    // This member's only folder is 9, so the remembered 7 must not be asked for: the request has
    // no folder key at all.
    m_favourites->addFolder(QStringLiteral("other"), 9, QStringLiteral("Mine"));
    m_favourites->addTracks(QStringLiteral("other"), 9, 1, 900900);
    service().clearRequests();
    signIn(QStringLiteral("other"));
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 1);
    QVERIFY(requestsFor(FakeFavourites::kPage).at(0).queryValue(QStringLiteral("folderID")).isNull());
    QCOMPARE(rowIds(), (QList<qint64>{900900}));
    QCOMPARE(page()->currentCollectFolderID(), qint64(-1));
}

void tst_Favourites::laterPageFailureKeepsRows_data()
{
    // A kind of failure and its parameter, which here matters for the status row alone, where it
    // is the HTTP status. The columns are plain integers so that the enum needs no registration
    // with Qt's meta-types.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");

    QTest::newRow("error status") << int(FakeService::Status) << 500;
    QTest::newRow("cut body") << int(FakeService::Truncate) << 0;
    QTest::newRow("time-out") << int(FakeService::Hang) << 0;
    QTest::newRow("broken XML") << int(FakeService::Malformed) << 0;
}

void tst_Favourites::laterPageFailureKeepsRows()
{
    QFETCH(int, failure);
    QFETCH(int, param);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 7, 45, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    QCOMPARE(shown()->count(), 21);

    // A plan is used up by the next request on its path. That is why the retry further down gets a
    // proper answer without a new plan.
    FakeFavourites::Plan plan;
    plan.failure = failure;
    plan.param = param;
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kPage), plan);
    m_toasts.clear();
    // A hanging page ends with the program's own time-out: a shorter one
    // would also end the other requests of a busy machine.
    page()->item_Clicked(-1);
    waitIdle();
    QCOMPARE(m_toasts, QStringList{kPageFailed});
    QCOMPARE(shown()->count(), 21);
    QCOMPARE(rowNames().last(), kMore);
    // The page number moves on only when a page has arrived. After the failure it is still 2, and
    // the cache still holds 20 tracks and the next-page row, so the same click can be repeated.
    QCOMPARE(page()->collectNextPage(), 2);
    QCOMPARE(page()->collectCacheIds().size(), 21);

    // The retry brings page 2.
    page()->item_Clicked(-1);
    waitIdle();
    QCOMPARE(shown()->count(), 41);
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
}

// Tells two kinds of empty list apart. A failed first page leaves no cache, so the next visit has
// to ask again; a folder that really is empty is a valid answer, with its name in the title and no
// toast.
void tst_Favourites::firstPageFailureAndEmptyFolder()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Empty"));
    m_favourites->addTracks(kMember, 7, 3, 1000);
    signIn(kMember);
    openTab();
    waitIdle();

    FakeFavourites::Plan plan;
    plan.failure = FakeService::Status;
    plan.param = 500;
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kPage), plan);
    m_toasts.clear();
    openFolder(7);
    QCOMPARE(m_toasts, QStringList{kPageFailed});
    QCOMPARE(shown()->count(), 0);
    QVERIFY(!page()->hasCollectCache());

    // The next visit asks again.
    showDefaultList();
    openTab();
    waitIdle();
    // Rising ids show that folder 7 itself was fetched again: the fake lists the latest favourites
    // the other way round.
    QCOMPARE(rowIds(), (QList<qint64>{1000, 1001, 1002}));

    // An empty folder is no failure.
    m_toasts.clear();
    openFolder(8);
    QCOMPARE(shown()->count(), 0);
    QVERIFY(m_toasts.isEmpty());
    QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - Empty"));
}

// --- track actions ---------------------------------------------------------------------

void tst_Favourites::trackActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");      // "none", "0", "1"
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QString>("rows");        // music ids of the folder shown afterwards
    QTest::addColumn<QString>("query");       // key=value the request carries

    const QString shown = QStringLiteral("1000,1001,1002,1003");
    const QString refused = QStringLiteral("服务忙");
    // Eight commands, each run with three answers. Unless the answer is "1" the list must stay as
    // it was, so the rows after success need to be given just once per command. In the query,
    // pairs are separated by ";" because a list of ids contains commas.
    const struct
    {
        const char *action;
        const char *success;     // toast on "1"
        const char *failed;      // toast without an answer
        const char *rowsAfter;   // on "1"
        const char *query;
    } actions[] = {
        {"web into shown", "音乐收藏成功.", "音乐收藏失败.", "1000,1001,1002,1003,2001", "folderID=7;music_ID=2001"},
        {"web into other", "音乐收藏成功.", "音乐收藏失败.", "1000,1001,1002,1003", "folderID=8;music_ID=2001"},
        {"web already there", "音乐已经收藏过.", "音乐收藏失败.", "1000,1001,1002,1003", "folderID=7;music_ID=1001"},
        {"row collect", "音乐收藏成功.", "音乐收藏失败.", "1000,1001,1002,1003,900", "folderID=7;music_ID=900"},
        {"filing", "音乐收藏成功.", "音乐收藏失败.", "1000,1001,1002,1003", "folderID=8;music_ID=1000,1001,1003"},
        {"move", "音乐已移动收藏.", "音乐移动收藏失败.", "1000,1002,1003", "newFolderID=8;music_ID=1001"},
        {"remove one", "删除成功.", "删除收藏音乐失败，请稍后再试.", "1000,1002,1003", "music_ID=1001"},
        {"remove several", "删除成功.", "删除收藏音乐失败，请稍后再试.", "1001,1003", "music_ID=1000,1002"},
    };
    for (const auto &a : actions) {
        QTest::addRow("%s, no answer", a.action)
            << a.action << "none" << QString::fromUtf8(a.failed) << shown << a.query;
        QTest::addRow("%s, refused", a.action) << a.action << "0" << refused << shown << a.query;
        QTest::addRow("%s, done", a.action)
            << a.action << "1" << QString::fromUtf8(a.success) << QString::fromLatin1(a.rowsAfter) << a.query;
    }
}

void tst_Favourites::trackActions()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    QFETCH(QString, rows);
    QFETCH(QString, query);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 4, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    QCOMPARE(joined(rowIds()), QStringLiteral("1000,1001,1002,1003"));

    FakeFavourites::Plan plan;
    if (answer == QLatin1String("none")) {
        plan.noRecord = true;
    } else if (answer == QLatin1String("0")) {
        plan.backValue = QStringLiteral("0");
        plan.backInfo = QStringLiteral("服务忙");
    }
    // One plan for all three commands: each action uses just one of these paths, and the plans
    // left over on the others are harmless. For the answer "1" the plan is the default one.
    for (const char *path : {FakeFavourites::kAdd, FakeFavourites::kMove, FakeFavourites::kRemove})
        m_favourites->plan(QString::fromLatin1(path), plan);
    service().clearRequests();
    m_toasts.clear();

    if (action.startsWith(QLatin1String("web"))) {
        const qint64 id = action == QLatin1String("web already there") ? 1001 : 2001;
        const QString folder = action == QLatin1String("web into other") ? QStringLiteral("Car") : QStringLiteral("Party");
        // Two objects: the last one is collected.
        WindowTest::chooseInMenu([this, id] { page()->addCollectMusic(webTrack(3003) + QLatin1Char(',') + webTrack(id)); }, folder);
    } else if (action == QLatin1String("row collect")) {
        // A catalogue row of a local list, into the folder the tab shows.
        showDefaultList();
        WindowTest::chooseInMenu([this] { emit list()->signal_Collect_Clicked(0, 10, 10); }, QStringLiteral("Party"));
    } else if (action == QLatin1String("filing")) {
        // Track 1002 is left out of the selection so that the ids in the request, 1000,1001,1003,
        // show that the selection was sent and not a range or the whole list.
        selectRows({1000, 1001, 1003});
        page()->slot_Act_AddInternetCollect(QStringLiteral("8"));
    } else if (action == QLatin1String("move")) {
        WindowTest::chooseInMenu([this] { emit list()->signal_Move_Clicked(rowOf(1001), 10, 10); }, QStringLiteral("Car"));
    } else if (action == QLatin1String("remove one")) {
        emit list()->signal_DeleteCollect_Clicked(rowOf(1001));
    } else if (action == QLatin1String("remove several")) {
        selectRows({1000, 1002});
        page()->slot_Act_DeleteInternetList();
    }
    waitIdle();
    QCOMPARE(m_toasts, QStringList{toast});

    const QList<RecordedRequest> sent = pageRequests();
    // Exactly one request, the command itself. The page is not fetched again afterwards, so the
    // new rows checked below come from the page's own update of its list and cache.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).queryValue(QStringLiteral("HYname")), kMember);
    for (const QString &pair : query.split(QLatin1Char(';'))) {
        const QStringList kv = pair.split(QLatin1Char('='));
        QCOMPARE(sent.at(0).queryValue(kv.at(0)), kv.at(1));
    }

    // The list of the folder (shown again from the cache when the action
    // came from another list) and the cache agree.
    if (action == QLatin1String("row collect"))
        openTab();
    QCOMPARE(joined(rowIds()), rows);
    // The list shown and the cache are changed separately. If just one of them followed the
    // answer, the list would look right until the member left the tab and came back.
    QCOMPARE(joined(page()->collectCacheIds()), rows);
    if (answer == QLatin1String("1") && action == QLatin1String("web into shown")) {
        QCOMPARE(rowNames().last(), QStringLiteral("网页 2001"));
        QCOMPARE(page()->titleText(), QStringLiteral("共 5 首歌曲 - Party"));
    }
}

// With 25 tracks and a page size of 20 the last row is the next-page row. The test goes on to
// include it in single and in batch downloads, where it must not be taken for a track.
void tst_Favourites::downloads()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 7, 25, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    QCOMPARE(rowNames().last(), QStringLiteral("共25首 双击查看更多..."));

    // One row: the dialog gets that row's track; the placeholder none.
    WindowTest::whenModal([](QWidget *dialog) { dialog->close(); });
    emit list()->signal_Download_Clicked(rowOf(1003));
    QVERIFY(page()->downloadDialog());
    QCOMPARE(page()->downloadDialog()->music()->musicid, qint64(1003));
    // Keeps hold of the dialog made for track 1003. A QPointer becomes null when its object is
    // deleted, so the comparison below would notice both a new dialog and the old one having been
    // destroyed.
    QPointer<DownloadDialog> single = page()->downloadDialog();
    emit list()->signal_Download_Clicked(shown()->count() - 1);
    QCOMPARE(page()->downloadDialog(), single.data());

    // Several: the placeholder leaves the selection the dialog takes.
    selectRows({1001, 1002});
    shown()->setSelected(shown()->count() - 1, true);
    page()->slot_Act_DownloadInternetList();
    QVERIFY(page()->downloadBatchDialog());
    DownloadBatchDialog *batch = page()->downloadBatchDialog();
    QVERIFY(batch->isVisible());
    QCOMPARE(batch->trackCount(), 2);
    QCOMPARE(batch->track(0)->musicid, qint64(1001));
    QCOMPARE(batch->track(1)->musicid, qint64(1002));
    // Reads the selection back from the model: besides being left out of the batch, the next-page
    // row must have been deselected.
    QList<qint64> selected;
    for (int row : shown()->selectedIndexes())
        selected << shown()->item(row)->value(PlayListItem::MusicId).toLongLong();
    QCOMPARE(selected, (QList<qint64>{1001, 1002}));
    // The window stays on the page.
    QCOMPARE(GlobalVariables::g_CurrentPage, int(GlobalVariables::Page_Collect));
    // Even when the dialog asks for the downloads tab; its top-up and
    // gold-coin requests reach the window's member pages.
    emit batch->signal_ChangeToDownloadTab();
    QCOMPARE(GlobalVariables::g_CurrentPage, int(GlobalVariables::Page_Collect));
    service().clearRequests();
    emit batch->signal_ChongJi();
    QVERIFY(service().waitForRequests(1, 30000, QStringLiteral("/pay.asp")));
    emit batch->signal_BuyJinBi();
    QVERIFY(service().waitForRequests(1, 30000, QStringLiteral("/payJB.asp")));
    page()->downloadBatchDialog()->close();
}

void tst_Favourites::webCollectRefusesBadTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("not JSON") << "{\"a\":";
    QTest::newRow("empty") << "";
    QTest::newRow("id 0") << "{\"a\":\"0\",\"b\":\"x\"}";
    QTest::newRow("id not a number") << "{\"a\":\"abc\",\"b\":\"x\"}";
    // The last object of a text is the one collected. When it has no id the command has to fail,
    // and must not fall back on the usable object before it.
    QTest::newRow("last object without id") << webTrack(2001) + ",{\"b\":\"x\"}";
}

// Every text must give one toast, no menu and no request. The watch is kept until the workers are
// drained, so a menu that opened late would be caught as well.
void tst_Favourites::webCollectRefusesBadTexts()
{
    QFETCH(QString, text);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    signIn(kMember);
    openTab();
    waitIdle();
    service().clearRequests();
    m_toasts.clear();
    bool menuShown = false;
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&menuShown](QWidget *popup) {
        menuShown = true;
        popup->close();
    });
    page()->addCollectMusic(text);
    QVERIFY(PoolWait::drained());
    WindowTest::endWatch(watch);
    QVERIFY(!menuShown);
    QCOMPARE(m_toasts, QStringList{QStringLiteral("音乐收藏失败.")});
    QVERIFY(pageRequests().isEmpty());
}

// A web page's collect says nothing of where its button is: the menu opens
// at the pointer that clicked the page, or, when the pointer is off the
// window (a key press in the page), over the window's middle.
void tst_Favourites::webCollectMenuOpensWhereTheMemberIs_data()
{
    QTest::addColumn<bool>("pointerOnTheWindow");
    QTest::newRow("clicked in the page") << true;
    QTest::newRow("pointer elsewhere") << false;
}

void tst_Favourites::webCollectMenuOpensWhereTheMemberIs()
{
    QFETCH(bool, pointerOnTheWindow);
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    signIn(kMember);
    openTab();
    waitIdle();

    QWidget *web = m_window->findChild<MainRightMiddleWidget *>();
    QVERIFY(web && web->isVisible());
    const QRect screen = m_window->screen()->geometry();
    if (!pointerOnTheWindow) {
        // Room on the screen above the window for the pointer.
        const QPoint lower = m_window->pos() + QPoint(0, screen.height() / 2);
        m_window->move(lower);
        // Moving a window and setting the pointer can take effect later than the call, so both are
        // awaited before positions are compared.
        QTRY_COMPARE(m_window->pos(), lower);
    }
    const QRect frame = m_window->frameGeometry();
    const QPoint pointer = pointerOnTheWindow ? web->mapToGlobal(QPoint(web->width() / 3, web->height() / 3))
                                              : QPoint(screen.left() + 40, screen.top() + 40);
    // Checks the set-up and not the page: on a screen where the window could not be moved clear of
    // the corner, the test stops here instead of failing on the menu's place.
    QVERIFY(frame.contains(pointer) == pointerOnTheWindow);
    QCursor::setPos(pointer);
    QTRY_COMPARE(QCursor::pos(), pointer);

    QRect menuPlace;
    QStringList texts;
    WindowTest::whenModal([&](QWidget *popup) {
        menuPlace = popup->geometry();
        texts = menuTexts(qobject_cast<QMenu *>(popup));
        popup->close();
    });
    page()->addCollectMusic(webTrack(2001));
    QCOMPARE(texts, (QStringList{QStringLiteral("(添加云收藏)"), QStringLiteral("Party")}));
    if (pointerOnTheWindow) {
        QCOMPARE(menuPlace.topLeft(), pointer);
    } else {
        // From the window's middle, kept on the screen.
        const QPoint middle = m_window->mapToGlobal(m_window->rect().center());
        // Only the left edge is compared exactly. The window has been moved down by half a screen,
        // so a menu that starts at its middle may have to be shifted up to fit, and its top is not
        // predictable.
        QCOMPARE(menuPlace.left(), middle.x());
        QVERIFY(screen.contains(menuPlace));
        QVERIFY(menuPlace.intersects(frame));
        QVERIFY(!menuPlace.contains(pointer));
    }
}

// A member without folders reads that there are none and can make one
// from the menu; the next collect lists it.
void tst_Favourites::webCollectWithoutFolders()
{
    signIn(kMember);
    openTab();
    waitIdle();
    // A list that exists and is empty means that the member has no folders. A null list means that
    // it has not been fetched, which the page treats differently.
    QVERIFY(GlobalVariables::g_CollectFolderList && GlobalVariables::g_CollectFolderList->isEmpty());

    QStringList texts;
    WindowTest::whenModal([&texts](QWidget *popup) {
        texts = menuTexts(qobject_cast<QMenu *>(popup));
        popup->close();
    });
    page()->addCollectMusic(webTrack(2001));
    QCOMPARE(texts, (QStringList{QStringLiteral("(添加云收藏)"), QStringLiteral("(暂无收藏列表)"),
                                 QStringLiteral("创建新列表")}));

    service().clearRequests();
    // Picking the entry opens the name prompt inside the same call, so the handler that fills it
    // in is passed along. It closes a prompt that stayed open after OK, since the modal dialog
    // would otherwise keep the call from returning.
    WindowTest::chooseInMenu([this] { page()->addCollectMusic(webTrack(2001)); }, QStringLiteral("创建新列表"),
                             [](QWidget *dialog) {
                                 auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
                                 QVERIFY(prompt);
                                 QVERIFY(!prompt->isRenaming());
                                 prompt->nameEdit()->setText(QStringLiteral("Party"));
                                 prompt->okButton()->click();
                                 if (prompt->isVisible())
                                     prompt->close();
                             });
    // Asks the fake what it stored, so the folder is known to have reached the service and not
    // just the window's own list.
    QTRY_COMPARE_WITH_TIMEOUT(m_favourites->folders(kMember).size(), 1, 30000);
    QCOMPARE(m_favourites->folders(kMember).at(0).name, QStringLiteral("Party"));
    waitIdle();
    // Making the folder files nothing into it.
    QVERIFY(requestsFor(FakeFavourites::kAdd).isEmpty());

    texts.clear();
    WindowTest::whenModal([&texts](QWidget *popup) {
        texts = menuTexts(qobject_cast<QMenu *>(popup));
        popup->close();
    });
    page()->addCollectMusic(webTrack(2001));
    QCOMPARE(texts, (QStringList{QStringLiteral("(添加云收藏)"), QStringLiteral("Party")}));
}

// Before the member's folders have come (the sign-in's request failed, or
// a sign-in on a web page fetched none) the menu cannot tell that there are
// none: a folder made from it would stand in every menu for the member's
// others. The member is asked to try again, the list is fetched, and the
// next collect lists his folders. A request that failed, or the answer for
// a member who has signed out meanwhile, leaves the list unfetched.
void tst_Favourites::webCollectBeforeTheFolderList_data()
{
    // Two ways to arrive at an unknown folder list, combined with what becomes of the fetch that
    // the menu command starts: it is answered, it fails, or the member leaves before its answer.
    QTest::addColumn<bool>("signInFetchFails");
    QTest::addColumn<QString>("menuFetch");
    QTest::newRow("sign-in's request failed") << true << "answered";
    QTest::newRow("not fetched at sign-in") << false << "answered";
    QTest::newRow("menu's request failed too") << true << "failed";
    QTest::newRow("signed out meanwhile") << false << "signed out";
}

void tst_Favourites::webCollectBeforeTheFolderList()
{
    QFETCH(bool, signInFetchFails);
    QFETCH(QString, menuFetch);
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    FakeFavourites::Plan failure;
    failure.failure = FakeService::Status;
    failure.param = 500;
    if (signInFetchFails)
        m_favourites->plan(QString::fromLatin1(FakeFavourites::kFolders), failure);
    signIn(kMember);
    QVERIFY(PoolWait::drained());
    // Here the sign-in's own fetch did succeed, so its result is thrown away. Both kinds of row
    // then go on from the same state, a null list.
    if (!signInFetchFails)
        CollectFolders::drop();
    QVERIFY(!GlobalVariables::g_CollectFolderList);
    // The 300 ms leave time to check that no menu opened, and to sign out, before the answer
    // comes. An immediate answer could fill the list too early and hide the case being tested.
    FakeFavourites::Plan plan = menuFetch == QLatin1String("failed") ? failure : FakeFavourites::delayed(300);
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kFolders), plan);

    // No menu opens while the list is unknown.
    const QStringList askedToWait{QStringLiteral("正在获取收藏列表，请稍后再试。")};
    const auto collectWithoutMenu = [this, &askedToWait] {
        m_toasts.clear();
        // The flag is shared with the handler, so it stays valid however long the handler is kept,
        // even if this lambda returns early from a failed check.
        const auto menuOpened = std::make_shared<bool>(false);
        const WindowTest::ModalWatch watch = WindowTest::whenModal([menuOpened](QWidget *popup) {
            *menuOpened = true;
            popup->close();
        });
        page()->addCollectMusic(webTrack(2001));
        WindowTest::endWatch(watch);
        QVERIFY(!*menuOpened);
        QCOMPARE(m_toasts, askedToWait);
    };
    collectWithoutMenu();
    if (menuFetch == QLatin1String("signed out")) {
        signOut();
        // The held-up answer arrives during this wait, after the member has left. The list must
        // still be null then, or the next member would be offered folders that are not theirs.
        QVERIFY(PoolWait::drained());
        QVERIFY(!GlobalVariables::g_CollectFolderList);
        return;
    }
    if (menuFetch == QLatin1String("failed")) {
        QVERIFY(PoolWait::drained());
        QVERIFY(!GlobalVariables::g_CollectFolderList);
        // The failed fetch has ended, so this second attempt has to start another one. Its plan is
        // used up, and the answer now brings the list the wait below looks for.
        collectWithoutMenu();
    }
    QTRY_VERIFY_WITH_TIMEOUT(GlobalVariables::g_CollectFolderList, 30000);
    QStringList texts;
    WindowTest::whenModal([&texts](QWidget *popup) {
        texts = menuTexts(qobject_cast<QMenu *>(popup));
        popup->close();
    });
    page()->addCollectMusic(webTrack(2001));
    QCOMPARE(texts, (QStringList{QStringLiteral("(添加云收藏)"), QStringLiteral("Party")}));
}

// Follows the next-page row through every command that changes the list: adding puts tracks before
// it, while filing, removing and moving pass it over. A folder of 25 tracks starts out as 20
// tracks and that row.
void tst_Favourites::placeholderStaysLast()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 25, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    const QString more = QStringLiteral("共25首 双击查看更多...");
    QCOMPARE(rowNames().last(), more);

    // An added track goes before the next-page row, in the list and the cache.
    WindowTest::chooseInMenu([this] { page()->addCollectMusic(webTrack(2001)); }, QStringLiteral("Party"));
    // 20 tracks, the added one and the next-page row make 22. Track 2001 therefore stands at index
    // 20 and the next-page row at 21; in the cache that row has the id -1.
    QTRY_COMPARE_WITH_TIMEOUT(shown()->count(), 22, 30000);
    QCOMPARE(rowIds().at(20), qint64(2001));
    QCOMPARE(rowNames().last(), more);
    QCOMPARE(page()->collectCacheIds().at(20), qint64(2001));
    QCOMPARE(page()->collectCacheIds().last(), qint64(-1));

    // Filing, removing and the row buttons leave the next-page row out.
    service().clearRequests();
    selectRows({1000});
    shown()->setSelected(shown()->count() - 1, true);
    page()->slot_Act_AddInternetCollect(QStringLiteral("8"));
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kAdd).size(), 1, 30000);
    QCOMPARE(requestsFor(FakeFavourites::kAdd).at(0).queryValue(QStringLiteral("music_ID")), QStringLiteral("1000"));
    // An empty list clears the selection, so that the next-page row is the only one selected for
    // the removal that follows.
    selectRows({});
    shown()->setSelected(shown()->count() - 1, true);
    page()->slot_Act_DeleteInternetList();
    emit list()->signal_DeleteCollect_Clicked(shown()->count() - 1);
    bool menuShown = false;
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&menuShown](QWidget *popup) {
        menuShown = true;
        popup->close();
    });
    emit list()->signal_Move_Clicked(shown()->count() - 1, 10, 10);
    QVERIFY(PoolWait::drained());
    WindowTest::endWatch(watch);
    QVERIFY(!menuShown);
    QCOMPARE(requestsFor(FakeFavourites::kRemove).size(), 0);

    // The next page still replaces it.
    page()->item_Clicked(-1);
    waitIdle();
    QCOMPARE(rowNames().count(more), 0);
    // The folder now holds its 25 tracks and 2001. With 26 rows each of them is there once and the
    // next-page row is gone.
    QCOMPARE(shown()->count(), 26);
}

// The folder list and the page are fetched one after the other. A failure of the first must
// neither empty the folders already known, which the menus depend on, nor keep the second from
// being sent.
void tst_Favourites::folderListFailureKeepsTheList()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 2, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);

    FakeFavourites::Plan plan;
    plan.failure = FakeService::Status;
    plan.param = 500;
    m_favourites->plan(QString::fromLatin1(FakeFavourites::kFolders), plan);
    service().clearRequests();
    emit page()->titleBar()->collectLatestWanted();
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kFolders).size(), 1);
    QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);
    // The latest favourites come all the same.
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), 1);
    // The latest favourites come newest first, so the ids run down, while a folder's own page
    // lists them upwards. Other tests use this order to tell the two views apart.
    QCOMPARE(rowIds(), (QList<qint64>{1001, 1000}));
}

// --- folder actions ----------------------------------------------------------------------

void tst_Favourites::folderActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("answer");     // "none", "0", "1", "cancel"
    QTest::addColumn<QString>("toast");      // empty: none
    QTest::addColumn<QString>("folders");    // the folder list afterwards, "id name" joined with ";"
    QTest::addColumn<qint64>("shownFolder");

    const QString before = QStringLiteral("7 Party;8 Car");
    // The new folder gets the id 57 set in the test below, is added at the end and does not become
    // the folder shown.
    QTest::newRow("create") << "create" << "1" << "" << "7 Party;8 Car;57 夜店&车载" << qint64(7);
    QTest::newRow("create, no answer") << "create" << "none" << "创建收藏夹失败，请稍后再试." << before << qint64(7);
    QTest::newRow("create, refused") << "create" << "0" << "名称重复" << before << qint64(7);
    QTest::newRow("rename") << "rename" << "1" << "" << "7 夜店&车载;8 Car" << qint64(7);
    QTest::newRow("rename, no answer") << "rename" << "none" << "重命名收藏夹失败，请稍后再试." << before << qint64(7);
    // With the shown folder deleted, the page moves on to the first one that remains.
    QTest::newRow("delete") << "delete" << "1" << "" << "8 Car" << qint64(8);
    QTest::newRow("delete, refused") << "delete" << "0" << "名称重复" << before << qint64(7);
    QTest::newRow("delete, no answer") << "delete" << "none" << "删除收藏夹失败，请稍后再试." << before << qint64(7);
    QTest::newRow("delete, cancelled") << "delete" << "cancel" << "" << before << qint64(7);
    QTest::newRow("clear") << "clear" << "1" << "" << before << qint64(7);
    QTest::newRow("clear, no answer") << "clear" << "none" << "清空收藏夹失败，请稍后再试." << before << qint64(7);
    QTest::newRow("clear, cancelled") << "clear" << "cancel" << "" << before << qint64(7);
}

void tst_Favourites::folderActions()
{
    QFETCH(QString, action);
    QFETCH(QString, answer);
    QFETCH(QString, toast);
    QFETCH(QString, folders);
    QFETCH(qint64, shownFolder);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 3, 1000);
    m_favourites->addTracks(kMember, 8, 2, 800);
    m_favourites->setNextFolderId(57);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);

    FakeFavourites::Plan plan;
    if (answer == QLatin1String("none")) {
        plan.noRecord = true;
    } else if (answer == QLatin1String("0")) {
        plan.backValue = QStringLiteral("0");
        plan.backInfo = QStringLiteral("名称重复");
    }
    for (const char *path : {FakeFavourites::kCreate, FakeFavourites::kRename, FakeFavourites::kDelete,
                             FakeFavourites::kClear})
        m_favourites->plan(QString::fromLatin1(path), plan);
    service().clearRequests();
    m_toasts.clear();

    const QString newName = QStringLiteral("夜店&车载");
    // Used for creating and renaming alike. A prompt still visible after OK is closed here,
    // because the call that opened it would otherwise never return.
    const auto typeName = [newName](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        QVERIFY(prompt);
        prompt->nameEdit()->setText(newName);
        prompt->okButton()->click();
        if (prompt->isVisible())
            prompt->close();
    };
    // Answers the confirmation that precedes deleting and clearing. Rejecting it is the cancelled
    // case, which must not send anything.
    const auto question = [answer](QWidget *dialog) {
        auto *box = qobject_cast<MsgBox *>(dialog);
        QVERIFY(box);
        if (answer == QLatin1String("cancel"))
            box->reject();
        else
            box->accept();
    };
    const QStringList menu = barMenu();
    if (action == QLatin1String("create")) {
        QVERIFY(menu.contains(QStringLiteral("新建歌单")));
        WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
                     QStringLiteral("新建歌单"), typeName);
    } else if (action == QLatin1String("rename")) {
        WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
                     QStringLiteral("重命名歌单"), [typeName](QWidget *dialog) {
                         auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
                         QVERIFY(prompt && prompt->isRenaming());
                         QCOMPARE(prompt->nameEdit()->text(), QStringLiteral("Party"));
                         typeName(dialog);
                     });
    } else {
        // The bar's menu, or the command as the list's menu calls it.
        if (action == QLatin1String("delete")) {
            WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); },
                         QStringLiteral("删除歌单"), question);
        } else {
            // The confirmation opens inside the emitted signal, so its handler has to be in place
            // before the emit.
            WindowTest::whenModal(question);
            emit list()->signal_Act_ClearCollectFolder();
        }
    }
    waitIdle();
    QCOMPARE(m_toasts, toast.isEmpty() ? QStringList() : QStringList{toast});

    QStringList now;
    // Written as id and name in list order, for example "7 Party;8 Car", so a wrong order fails
    // the comparison just like a missing or renamed folder.
    for (const Entity_Folder *folder : *GlobalVariables::g_CollectFolderList)
        now << QStringLiteral("%1 %2").arg(folder->id).arg(folder->folder_name);
    QCOMPARE(now.join(QLatin1Char(';')), folders);
    QCOMPARE(page()->currentCollectFolderID(), shownFolder);
    // Creating changes no id of the menus: they still act on the folder shown.
    QCOMPARE(list()->cloudFolderId, shownFolder);
    QCOMPARE(page()->titleBar()->m_folderId, shownFolder);

    const QList<RecordedRequest> sent = pageRequests();
    if (answer == QLatin1String("cancel")) {
        QVERIFY(sent.isEmpty());
        return;
    }
    QVERIFY(!sent.isEmpty());
    if (action == QLatin1String("create"))
        QCOMPARE(sent.at(0).queryValue(QStringLiteral("folder_Name")), newName);
    else if (action == QLatin1String("rename"))
        QCOMPARE(sent.at(0).queryValue(QStringLiteral("folder_Name")), newName);
    // A folder being created has no id yet, so the key is checked for the other commands alone.
    // They must name folder 7, the one shown.
    if (action != QLatin1String("create"))
        QCOMPARE(sent.at(0).queryValue(QStringLiteral("folderID")), QStringLiteral("7"));

    if (answer != QLatin1String("1"))
        return;
    if (action == QLatin1String("create")) {
        // Every menu listing folders offers it, "&" and all.
        QVERIFY(barMenu().contains(shownText(newName)));
        shown()->setSelected(0, true);
        const QStringList contextMenu = listMenu();
        // menuTexts() puts a whole submenu into one text, so the entry is looked for inside that
        // text. value(0) gives an empty string when no submenu matches, and the check then fails
        // with the printed menu instead of reading past the end.
        QVERIFY2(contextMenu.filter(QStringLiteral("转移到")).value(0).contains(shownText(newName)),
                 qPrintable(contextMenu.join(QLatin1Char('\n'))));
        QVERIFY(contextMenu.filter(QStringLiteral("我的歌单")).value(0).contains(shownText(newName)));
    } else if (action == QLatin1String("rename")) {
        QCOMPARE(page()->titleText(), QStringLiteral("共 3 首歌曲 - 夜店&车载"));
        QVERIFY(barMenu().contains(shownText(newName)));
        QVERIFY(!barMenu().contains(QStringLiteral("Party")));
    } else if (action == QLatin1String("delete")) {
        // The first folder left opens.
        QCOMPARE(sent.last().queryValue(QStringLiteral("folderID")), QStringLiteral("8"));
        QCOMPARE(rowIds(), (QList<qint64>{800, 801}));
    } else if (action == QLatin1String("clear")) {
        QCOMPARE(shown()->count(), 0);
        QVERIFY(page()->collectCacheIds().isEmpty());
        QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - Party"));
    }
}

// The folder that delete and clear act on is whatever the page shows at that moment. The test
// first does things that involve other folders, then deletes one after another until none is left.
void tst_Favourites::deleteAndClearActOnTheFolderShown()
{
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 3, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);

    // A create and a filing into another folder leave the folder shown the
    // one delete and clear act on.
    WindowTest::whenModal([](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        prompt->nameEdit()->setText(QStringLiteral("New"));
        prompt->okButton()->click();
    });
    page()->slot_Act_CreateInternetList();
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kCreate).size(), 1, 30000);
    selectRows({1000});
    page()->slot_Act_AddInternetCollect(QStringLiteral("8"));
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kAdd).size(), 1, 30000);
    waitIdle();
    QCOMPARE(list()->cloudFolderId, qint64(7));
    QCOMPARE(page()->titleBar()->m_folderId, qint64(7));

    // Both confirmations here are accepted through QDialog, as the test does not depend on which
    // kind of dialog asks. The handler serves one dialog, so it is registered again before each
    // command.
    WindowTest::whenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); });
    page()->act_Collect_Clear();
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kClear).size(), 1, 30000);
    QCOMPARE(requestsFor(FakeFavourites::kClear).at(0).queryValue(QStringLiteral("folderID")), QStringLiteral("7"));

    // Deleting the only folder left opens the latest favourites.
    WindowTest::whenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); });
    page()->act_Collect_Delete();
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kDelete).size(), 1, 30000);
    QCOMPARE(requestsFor(FakeFavourites::kDelete).at(0).queryValue(QStringLiteral("folderID")), QStringLiteral("7"));
    waitIdle();
    QCOMPARE(page()->currentCollectFolderID(), qint64(8));
    // Deletes folder 8 and then the created one. The commands take no id: each deletes the folder
    // that the previous deletion left on display, and the ids listed merely name the ones
    // expected.
    for (qint64 id : {qint64(8), qint64(100)}) {
        Q_UNUSED(id)
        WindowTest::whenModal([](QWidget *dialog) { qobject_cast<QDialog *>(dialog)->accept(); });
        page()->act_Collect_Delete();
        waitIdle();
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kDelete).size(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(page()->currentCollectFolderID(), qint64(-1), 30000);
    QVERIFY(GlobalVariables::g_CollectFolderList->isEmpty());
    QVERIFY(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("folderID")).isNull());
    // Nothing is shown to delete or clear any more.
    page()->act_Collect_Delete();
    page()->act_Collect_Clear();
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kDelete).size(), 3);
    QCOMPARE(requestsFor(FakeFavourites::kClear).size(), 1);
}

// Three states of the same commands. For the latest favourites rename, delete and clear are all
// disabled; for "默认歌单" only clear is enabled; for an ordinary folder the commands are available.
// The bar's menu and the list's menu have to agree.
void tst_Favourites::menusFollowTheFolderShown()
{
    m_favourites->addFolder(kMember, 5, QStringLiteral("默认歌单"));
    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 5, 1, 500);
    m_favourites->addTracks(kMember, 7, 1, 700);
    signIn(kMember);
    openTab();
    waitIdle();

    const QStringList latestBar = barMenu();
    QVERIFY2(latestBar.contains(QStringLiteral("(重命名歌单)")) && latestBar.contains(QStringLiteral("(删除歌单)"))
                 && latestBar.contains(QStringLiteral("(清空歌单)")),
             qPrintable(latestBar.join(QLatin1Char('|'))));
    shown()->setSelected(0, true);
    const QStringList latestList = listMenu();
    QVERIFY(latestList.contains(QStringLiteral("(重命名歌单)")) && latestList.contains(QStringLiteral("(删除歌单)"))
            && latestList.contains(QStringLiteral("(清空歌单)")));

    openFolder(5);
    const QStringList defaultBar = barMenu();
    QVERIFY(defaultBar.contains(QStringLiteral("(重命名歌单)")) && defaultBar.contains(QStringLiteral("(删除歌单)"))
            && defaultBar.contains(QStringLiteral("清空歌单")));
    shown()->setSelected(0, true);
    const QStringList defaultList = listMenu();
    QVERIFY(defaultList.contains(QStringLiteral("(重命名歌单)")) && defaultList.contains(QStringLiteral("(删除歌单)"))
            && defaultList.contains(QStringLiteral("清空歌单")));
    // Called anyway, the commands leave "默认歌单" alone.
    page()->slot_Act_RenameInternetList();
    page()->act_Collect_Delete();
    waitIdle();
    QVERIFY(requestsFor(FakeFavourites::kDelete).isEmpty());

    openFolder(7);
    QVERIFY(barMenu().contains(QStringLiteral("删除歌单")));
    // The cache shown again keeps the folder's id.
    showDefaultList();
    openTab();
    // The tab comes back from its cache without a request, so nothing is awaited. The folder id
    // has to be restored together with the rows, or the menus would go by the list shown before.
    QCOMPARE(list()->cloudFolderId, qint64(7));
    QVERIFY(barMenu().contains(QStringLiteral("重命名歌单")));
}

void tst_Favourites::namesArriveWhole()
{
    // Each sign in this name means something in a URL: "&" and "=" divide the pairs, "+" can stand
    // for a space, "#" ends the query and "%" starts an escape. The fake files folders by member
    // name, so a name damaged on the way would find none.
    const QString name = QStringLiteral("夜店&车载+#1 50%=");
    m_favourites->addFolder(name, 7, name);
    m_favourites->addTracks(name, 7, 2, 1000);
    signIn(name);
    openTab();
    waitIdle();
    QCOMPARE(requestsFor(FakeFavourites::kFolders).at(0).queryValue(QStringLiteral("hyname")), name);
    QCOMPARE(requestsFor(FakeFavourites::kPage).at(0).queryValue(QStringLiteral("HYname")), name);
    QVERIFY(barMenu().contains(shownText(name)));

    // The folder entry of the bar opens it by id; the count line shows it.
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); }, shownText(name));
    waitIdle();
    QCOMPARE(page()->titleText(), QStringLiteral("共 2 首歌曲 - %1").arg(name));
    QCOMPARE(page()->titleBar()->m_folderName, name);

    // "添加云收藏" lists it literally.
    QStringList collectMenu;
    WindowTest::whenModal([&collectMenu](QWidget *popup) {
        collectMenu = menuTexts(qobject_cast<QMenu *>(popup));
        popup->close();
    });
    page()->addCollectMusic(webTrack(2001));
    QCOMPARE(collectMenu, (QStringList{QStringLiteral("(添加云收藏)"), shownText(name)}));

    WindowTest::whenModal([name](QWidget *dialog) {
        auto *prompt = qobject_cast<AddfolderDialog *>(dialog);
        prompt->nameEdit()->setText(name + QStringLiteral(" 新"));
        prompt->okButton()->click();
    });
    page()->slot_Act_CreateInternetList();
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kCreate).size(), 1, 30000);
    const RecordedRequest create = requestsFor(FakeFavourites::kCreate).at(0);
    QCOMPARE(create.queryValue(QStringLiteral("HYname")), name);
    QCOMPARE(create.queryValue(QStringLiteral("folder_Name")), name + QStringLiteral(" 新"));
    QTRY_COMPARE_WITH_TIMEOUT(m_favourites->folders(name).size(), 2, 30000);
    // The name has now made the whole way: typed into the prompt, encoded, sent, decoded and
    // stored by the fake.
    QCOMPARE(m_favourites->folders(name).at(1).name, name + QStringLiteral(" 新"));
}

void tst_Favourites::oddNamesShowAsTyped_data()
{
    QTest::addColumn<QString>("name");
    // Names a label or menu could get wrong: markup that could be drawn as rich text, 180 wide
    // letters, and 360 characters of markup that are both long and easily mistaken for rich text.
    QTest::newRow("markup") << QStringLiteral("<b>派对</b> & <i>夜店</i>");
    QTest::newRow("long, wide letters") << QStringLiteral("夜店车载串烧").repeated(30);
    QTest::newRow("long, markup") << QStringLiteral("<u>Party</u>").repeated(30);
}

void tst_Favourites::oddNamesShowAsTyped()
{
    QFETCH(QString, name);
    m_favourites->addFolder(kMember, 7, name);
    m_favourites->addTracks(kMember, 7, 2, 1000);
    m_favourites->addFolder(kMember, 8, QStringLiteral("车载"));
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    QCOMPARE(page()->titleText(), QStringLiteral("共 2 首歌曲 - %1").arg(name));

    // The count line looks like a plain label showing the same text.
    QLabel *line = page()->titleBar()->titleLabel();
    // A reference label with the same parent, object name, style sheet and geometry, so that the
    // same style rules apply to it, but with its format fixed to plain text. Comparing the two
    // pictures shows whether the real line drew "<b>" as letters or obeyed it.
    QLabel typed(page()->titleBar());
    typed.setObjectName(line->objectName());
    typed.setStyleSheet(line->styleSheet());
    typed.setTextFormat(Qt::PlainText);
    typed.setText(line->text());
    typed.setGeometry(line->geometry());
    QCOMPARE(line->grab().toImage(), typed.grab().toImage());

    // The bar's menu stays on the screen, and the folder's entry still
    // opens it.
    int menuWidth = 0;
    WindowTest::whenModal([&menuWidth](QWidget *popup) {
        menuWidth = popup->sizeHint().width();
        popup->close();
    });
    QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton);
    QVERIFY(menuWidth > 0);
    QVERIFY2(menuWidth <= page()->screen()->geometry().width(), qPrintable(QString::number(menuWidth)));
    // Another folder is opened first, so that choosing the entry has a visible effect: the current
    // folder must change from 8 back to 7.
    openFolder(8);
    QCOMPARE(page()->currentCollectFolderID(), qint64(8));
    // The entry is found by the text the program itself builds for menus. shownText() merely
    // doubles "&" and would look for the name at full length.
    WindowTest::chooseInMenu([this] { QTest::mouseClick(page()->titleBar()->menuButton(), Qt::LeftButton); }, menuText(name));
    waitIdle();
    QCOMPARE(page()->currentCollectFolderID(), qint64(7));
    QCOMPARE(rowIds(), (QList<qint64>{1000, 1001}));
}

void tst_Favourites::heartRemovalLeavesTheList_data()
{
    QTest::addColumn<QString>("backValue");
    QTest::addColumn<bool>("memberChanges");
    QTest::addColumn<QList<qint64>>("rowsLeft");
    QTest::newRow("removed") << QStringLiteral("1") << false << QList<qint64>{50001, 50003};
    QTest::newRow("refused") << QStringLiteral("0") << false << QList<qint64>{50001, 50002, 50003};
    // The same track in the next member's folder stays theirs.
    QTest::newRow("removed after another member signed in") << QStringLiteral("1") << true
                                                            << QList<qint64>{50001, 50002, 50003};
}

void tst_Favourites::heartRemovalLeavesTheList()
{
    QFETCH(QString, backValue);
    QFETCH(bool, memberChanges);
    QFETCH(QList<qint64>, rowsLeft);
    m_favourites->addFolder(kMember, 7, QStringLiteral("车载"));
    m_favourites->addTracks(kMember, 7, 3, 50001);
    // The second member has a folder with the same id, name and tracks. Nothing in the data tells
    // the two apart, so a late answer is kept out only if the page knows whose request it belonged
    // to.
    const QString other = QStringLiteral("eve");
    m_favourites->addFolder(other, 7, QStringLiteral("车载"));
    m_favourites->addTracks(other, 7, 3, 50001);
    FakeFavourites::Plan plan;
    plan.backValue = backValue;
    // The delay holds the removal back long enough for one member to leave and the other to sign
    // in while it is still pending.
    if (memberChanges)
        plan.delayMs = 1500;
    m_favourites->plan(QLatin1String(FakeFavourites::kRemove), plan);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    // The track is served, so that it plays on until the heart is clicked:
    // a track that failed would leave the player on the next one.
    const QString served = QStringLiteral("/dj/50002.mp3");
    service().setFile(served, ToneFiles::wavBytes(120.0, 440.0, 0.2, 8000, 1), "audio/wav");
    // Takes the file away again however the function ends, including a failed check, which returns
    // early; the service is shared with the tests that follow.
    const auto unserve = qScopeGuard([this, served] { service().removePath(served); });
    // The playing track is a favourite: the player bar's heart offers to
    // take it out.
    QVERIFY(playShownRow(50002, true));
    MainLeftTopWidget *bar = m_window->leftWidget()->topWidget();
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    QVERIFY(SoundCore::instance()->url().endsWith(served));

    WindowTest::whenModal([](QWidget *dialog) {
        if (auto *box = qobject_cast<MsgBox *>(dialog))
            box->accept();
        else
            dialog->close();
    });
    bar->findChild<QAbstractButton *>(QStringLiteral("bntCollect"))->click();
    // The request must have reached the service before the member changes. Otherwise the test
    // could pass simply because nothing had been sent.
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kRemove).size(), 1, 30000);
    if (memberChanges) {
        signOut();
        signIn(other);
    }
    QVERIFY(PoolWait::drained());
    QVERIFY(!page()->loadingOverlay()->isVisible());
    // Folder 7 is shown in every row: for the same member because it stayed open, and for the
    // other one because the remembered id is also found in that member's list.
    QCOMPARE(page()->currentCollectFolderID(), qint64(7));
    // The list, its cache and its count follow the service.
    QTRY_COMPARE_WITH_TIMEOUT(rowIds(), rowsLeft, 30000);
    QCOMPARE(page()->collectCacheIds(), rowsLeft);
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 车载").arg(rowsLeft.size()));
}

// Collects the playing track from the player bar or from the mini window. The track joins the rows
// and the cache only when the folder chosen is the one shown; filed elsewhere, it must leave both
// alone.
void tst_Favourites::heartCollectJoinsTheList_data()
{
    QTest::addColumn<bool>("fromMini");
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QList<qint64>>("rowsShown");
    QTest::newRow("into the folder shown") << false << QStringLiteral("车载") << QList<qint64>{50001, 50002, 50010};
    QTest::newRow("into another folder") << false << QStringLiteral("派对") << QList<qint64>{50001, 50002};
    QTest::newRow("mini window, into the folder shown")
        << true << QStringLiteral("车载") << QList<qint64>{50001, 50002, 50010};
    QTest::newRow("mini window, into another folder") << true << QStringLiteral("派对") << QList<qint64>{50001, 50002};
}

void tst_Favourites::heartCollectJoinsTheList()
{
    QFETCH(bool, fromMini);
    QFETCH(QString, folderName);
    QFETCH(QList<qint64>, rowsShown);
    m_favourites->addFolder(kMember, 7, QStringLiteral("车载"));
    m_favourites->addTracks(kMember, 7, 2, 50001);
    m_favourites->addFolder(kMember, 8, QStringLiteral("派对"));
    m_favourites->addFolder(kMember, 9, QStringLiteral("新歌"));
    // Track 50010 needs a folder of its own, so that there is a row to play it from while folder
    // 7, which does not hold it, can be shown afterwards.
    m_favourites->addTracks(kMember, 9, 1, 50010);
    signIn(kMember);
    openTab();
    waitIdle();
    // A track of folder 9 plays while folder 7 shows.
    openFolder(9);
    // The playing track is not yet a favourite: the heart offers the folders.
    QVERIFY(playShownRow(50010, false));
    MainLeftTopWidget *bar = m_window->leftWidget()->topWidget();
    openFolder(7);

    if (fromMini) {
        m_window->clickMini();
        QPointer<MiniWidget> mini = m_window->miniWidget();
        QVERIFY(mini);
        // The heart's menu is made from the folder list, so the list has to be there before an
        // entry is chosen from it.
        QTRY_VERIFY_WITH_TIMEOUT(GlobalVariables::g_CollectFolderList && !GlobalVariables::g_CollectFolderList->isEmpty(),
                                 30000);
        WindowTest::chooseInMenu([mini] { mini->collectButton()->click(); }, folderName);
    } else {
        WindowTest::chooseInMenu([bar] { bar->findChild<QAbstractButton *>(QStringLiteral("bntCollect"))->click(); }, folderName);
    }
    QTRY_COMPARE_WITH_TIMEOUT(requestsFor(FakeFavourites::kAdd).size(), 1, 30000);
    QVERIFY(PoolWait::drained());
    QTRY_COMPARE_WITH_TIMEOUT(rowIds(), rowsShown, 30000);
    QCOMPARE(page()->collectCacheIds(), rowsShown);
    QCOMPARE(page()->titleText(), QStringLiteral("共 %1 首歌曲 - 车载").arg(rowsShown.size()));
    // The row is made from the playing track and not from a fetched page, so its name is checked
    // as well as its id.
    if (rowsShown.contains(50010))
        QCOMPARE(rowNames().last(), FakeFavourites::trackName(50010));
}

// --- overlap ------------------------------------------------------------------------------

void tst_Favourites::overlappingActions_data()
{
    // Each row lets two things happen at once whose answers could disturb one another. Held or
    // delayed answers fix the order, so the outcome does not depend on how fast the machine is.
    QTest::addColumn<QString>("scenario");
    QTest::newRow("slow add, fast move") << "addThenMove";
    QTest::newRow("slow move, fast add") << "moveThenAdd";
    QTest::newRow("create during a page fetch") << "createDuringPage";
    QTest::newRow("remove while reordered") << "removeReordered";
}

void tst_Favourites::overlappingActions()
{
    QFETCH(QString, scenario);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addFolder(kMember, 8, QStringLiteral("Car"));
    m_favourites->addTracks(kMember, 7, 4, 1000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    m_toasts.clear();
    const QString add = QString::fromLatin1(FakeFavourites::kAdd);
    const QString move = QString::fromLatin1(FakeFavourites::kMove);

    if (scenario == QLatin1String("addThenMove") || scenario == QLatin1String("moveThenAdd")) {
        const bool addFirst = scenario == QLatin1String("addThenMove");
        // The first command's answer is held until the second one's is in.
        service().holdNext(addFirst ? add : move);
        const auto collect = [this] {
            WindowTest::chooseInMenu([this] { page()->addCollectMusic(webTrack(2001)); }, QStringLiteral("Party"));
        };
        const auto moveOne = [this] {
            WindowTest::chooseInMenu([this] { emit list()->signal_Move_Clicked(rowOf(1001), 10, 10); }, QStringLiteral("Car"));
        };
        if (addFirst) {
            collect();
            moveOne();
        } else {
            moveOne();
            collect();
        }
        // The toast that comes first belongs to the second command, because the first one's answer
        // is still held. The held count checks this before the release, and the toasts then stand
        // in the order of the answers.
        QTRY_COMPARE_WITH_TIMEOUT(m_toasts.size(), 1, 30000);
        QCOMPARE(service().heldCount(), 1);
        service().releaseHeld();
        waitIdle();
        QCOMPARE(m_toasts, addFirst ? (QStringList{QStringLiteral("音乐已移动收藏."), QStringLiteral("音乐收藏成功.")})
                                    : (QStringList{QStringLiteral("音乐收藏成功."), QStringLiteral("音乐已移动收藏.")}));
        // Both orders must end alike: 1001 has left for the other folder and 2001 stands last.
        // Each answer changes just its own track and does not put back the list as it was when the
        // command was sent.
        QCOMPARE(rowIds(), (QList<qint64>{1000, 1002, 1003, 2001}));
        QCOMPARE(page()->collectCacheIds(), (QList<qint64>{1000, 1002, 1003, 2001}));
        QCOMPARE(requestsFor(FakeFavourites::kAdd).last().queryValue(QStringLiteral("folderID")), QStringLiteral("7"));
        QCOMPARE(requestsFor(FakeFavourites::kMove).last().queryValue(QStringLiteral("newFolderID")), QStringLiteral("8"));
    } else if (scenario == QLatin1String("createDuringPage")) {
        // The page stays on its way until the create has been answered.
        service().holdNext(QString::fromLatin1(FakeFavourites::kPage));
        emit page()->titleBar()->collectFolderWanted(8);
        QVERIFY(page()->loadingOverlay()->isVisible());
        // Calls the page as the prompt would after OK, so no dialog opens while the page is being
        // fetched.
        page()->act_Collect_Create(QString(), QStringLiteral("Fresh"), QStringLiteral("add"));
        QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::g_CollectFolderList->size(), 3, 30000);
        // The create has been answered but the page has not. The overlay must stay, since hiding
        // it at any answer would uncover a list that is still about to change.
        QVERIFY(page()->loadingOverlay()->isVisible());
        service().releaseHeld();
        waitIdle();
        QCOMPARE(page()->currentCollectFolderID(), qint64(8));
        QCOMPARE(list()->cloudFolderId, qint64(8));
        QCOMPARE(page()->titleText(), QStringLiteral("共 0 首歌曲 - Car"));
        QVERIFY(m_toasts.isEmpty());
    } else if (scenario == QLatin1String("removeReordered")) {
        m_favourites->plan(QString::fromLatin1(FakeFavourites::kRemove), FakeFavourites::delayed(500));
        // The row number is resolved now, when 1001 stands in row 1. By the time the answer comes
        // that row holds 1002, so the removal has to go by id: going by row would take out the
        // wrong track.
        emit list()->signal_DeleteCollect_Clicked(rowOf(1001));
        // The member drags rows meanwhile: 1001 ends up last.
        shown()->clearSelection();
        shown()->setSelected(rowOf(1001), true);
        shown()->moveItems(rowOf(1001), 3);
        QCOMPARE(rowIds(), (QList<qint64>{1000, 1002, 1003, 1001}));
        waitIdle();
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(rowIds(), (QList<qint64>{1000, 1002, 1003}));
        QCOMPARE(page()->collectCacheIds(), (QList<qint64>{1000, 1002, 1003}));
    }
}

// --- sign-out while requests pend ---------------------------------------------------------

void tst_Favourites::signOutWhileRequestsPend_data()
{
    QTest::addColumn<bool>("anotherMember");
    QTest::newRow("sign-out") << false;
    QTest::newRow("another member signs in") << true;
}

// Leaves two requests waiting while the member signs out: one that would add rows and one that
// would add a track and show a toast. Their answers are released only after the sign-out, and in
// one row after another member's list has come.
void tst_Favourites::signOutWhileRequestsPend()
{
    QFETCH(bool, anotherMember);

    m_favourites->addFolder(kMember, 7, QStringLiteral("Party"));
    m_favourites->addTracks(kMember, 7, 45, 1000);
    m_favourites->addFolder(QStringLiteral("next"), 9, QStringLiteral("Next"));
    m_favourites->addTracks(QStringLiteral("next"), 9, 2, 5000);
    signIn(kMember);
    openTab();
    waitIdle();
    openFolder(7);
    QCOMPARE(shown()->count(), 21);
    m_toasts.clear();

    // Page 2 and an add into the folder shown, both answered only after the
    // member has gone.
    service().holdNext(QString::fromLatin1(FakeFavourites::kPage));
    service().holdNext(QString::fromLatin1(FakeFavourites::kAdd));
    page()->item_Clicked(-1);
    WindowTest::chooseInMenu([this] { page()->addCollectMusic(webTrack(2001)); }, QStringLiteral("Party"));
    QTRY_COMPARE_WITH_TIMEOUT(service().heldCount(), 2, 30000);
    // A local list shown meanwhile is not covered; the tab is again.
    showDefaultList();
    QVERIFY(!page()->loadingOverlay()->isVisible());
    openTab();
    QVERIFY(page()->loadingOverlay()->isVisible());

    signOut();
    // The overlay goes at sign-out although both requests are still held: they no longer concern
    // anyone who is looking at the page.
    QVERIFY(!page()->loadingOverlay()->isVisible());
    QVERIFY(page()->signInBlock()->isVisible());
    QCOMPARE(shown()->count(), 0);
    QCOMPARE(page()->collectNextPage(), 1);
    QCOMPARE(page()->collectPageCount(), 1);
    QCOMPARE(page()->collectRecordCount(), 0);
    QVERIFY(!page()->hasCollectCache());
    if (anotherMember) {
        // The next member's favourites come while the old answers still wait.
        signIn(QStringLiteral("next"));
        // This member does not have the remembered folder 7, so the latest favourites open, newest
        // first. Two requests are still held afterwards, which shows that these rows came from new
        // requests and not from the old ones.
        QTRY_COMPARE_WITH_TIMEOUT(rowIds(), (QList<qint64>{5001, 5000}), 30000);
        QVERIFY(!page()->loadingOverlay()->isVisible());
        QCOMPARE(service().heldCount(), 2);
    }
    // The late answers arrive and change nothing.
    service().releaseHeld();
    QVERIFY(PoolWait::drained());
    QCOMPARE(service().heldCount(), 0);
    QVERIFY(m_toasts.isEmpty());
    // The next member's first page has arrived, so 2 is next; signed out, the number stays at its
    // start value of 1. The late page 2 of the first member must not move it on.
    QCOMPARE(page()->collectNextPage(), anotherMember ? 2 : 1);
    if (anotherMember) {
        QCOMPARE(rowIds(), (QList<qint64>{5001, 5000}));
        QCOMPARE(page()->collectCacheIds(), (QList<qint64>{5001, 5000}));
        QCOMPARE(page()->currentCollectFolderID(), qint64(-1));
        const RecordedRequest last = requestsFor(FakeFavourites::kPage).last();
        QCOMPARE(last.queryValue(QStringLiteral("HYname")), QStringLiteral("next"));
    } else {
        QVERIFY(page()->signInBlock()->isVisible());
        QCOMPARE(shown()->count(), 0);
        QVERIFY(!page()->hasCollectCache());
    }
}

// Provides main() with an application object and runs the class above. The class is declared in a
// .cpp file, so its generated moc code has to be included below, after the declaration.
QTEST_MAIN(tst_Favourites)
#include "tst_favourites.moc"
