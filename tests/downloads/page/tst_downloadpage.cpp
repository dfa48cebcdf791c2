// The downloads page: the scheduler's host (queue loaded, one-second timer,
// row and toolbar commands, delete-all question, VIP reminder), its two tabs
// with counters and the empty hint, its layout, and what the finished rows
// offer: reveal, delete records or files, copy into local lists, new list,
// buy again, history and help.

#include <QDBusConnection>
#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QMovie>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QScopeGuard>
#include <QTimer>
#include <QWebSettings>
#include <QWebView>
#include <QtTest>

#include "widgets/dialogowner.h"
#include "window/shareddialogs.h"
#include "../../connectionguard.h"
#include "../downloadtestsupport.h"
#include "desktopstandins.h"
#include "tonefiles.h"
#include "account/signindialog.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "dialogs/widget.h"
#include "downloads/downloaddialog.h"
#include "downloads/downloadlistwidget.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "downloads/m_download_widget3.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "webview/webview.h"
#include "widgets/msgbox.h"
#include "widgets/playlistslider.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"

using namespace DownloadTest;

namespace {

// The main window as the page's dialogs reach it.
class LinkWindow : public QWidget
{
public:
    // Each signal of the dialog owner is wired to a slot that only notes its own name in calls, so
    // a test can compare the exact sequence that got through. The connections take this window as
    // context and end with it.
    LinkWindow()
    {
        SharedDialogs::install(dialogs);
        connect(&dialogs, &DialogOwner::signal_ChongJi, this, [this] { slot_ChongJi(); });
        connect(&dialogs, &DialogOwner::signal_BuyJinBi, this, [this] { slot_BuyJinBi(); });
        connect(&dialogs, &DialogOwner::signal_ChangeUser, this, [this] { slot_ChangeUser(); });
        connect(&dialogs, &DialogOwner::signal_ChangeToDownloadTab, this, [this] { slot_ChangeToDownloadTab(); });
        connect(&dialogs, &DialogOwner::signal_ForgetPwd, this, [this] { slot_ForgetPassword(); });
        connect(&dialogs, &DialogOwner::signal_userQQLogin, this, [this](QString json) { slot_userQQLogin(json); });
    }
    // Names in order of arrival. It is declared before dialogs and so outlives it during
    // destruction.
    QStringList calls;
    DialogOwner dialogs;
    void slot_ChongJi() { calls << QStringLiteral("ChongJi"); }
    void slot_BuyJinBi() { calls << QStringLiteral("BuyJinBi"); }
    void slot_ChangeUser() { calls << QStringLiteral("ChangeUser"); }
    void slot_ChangeToDownloadTab() { calls << QStringLiteral("ChangeToDownloadTab"); }
    void slot_ForgetPassword() { calls << QStringLiteral("ForgetPassword"); }
    // Only the fact of the call is kept; the JSON text is dropped.
    void slot_userQQLogin(QString) { calls << QStringLiteral("userQQLogin"); }
};

} // namespace

// A test first fills the fresh store through queueServed() and finished(), then builds the
// managers and the page with makePage(), because the page reads the store while it is constructed.
// Rows added later show only after an explicit reload. The page's timer is stopped, so the queue
// moves only when a test calls updateTaskInfo() or starts the timer again. Results are read from
// the page's widgets, from its models and, independently, from the store.
class tst_DownloadPage : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; a failed check here keeps the tests from running. The message
    // box and the toast popup are globals shared by the whole run, which is why toast() can still
    // hold the text of an earlier action.
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_env.start());
        GlobalVariables::msg_box = new MsgBox;
        GlobalVariables::g_PopupWidget = new PopupWidget;
        // From here on QDesktopServices hands http and file addresses to m_opened instead of
        // starting a browser or file manager, and the tests read the list kept there.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_opened, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_opened, "open");
        m_bus = m_fileManager.offer();
    }
    // Runs before each test function and again before each of its data rows, so no row sees
    // downloads or lists stored by the one before.
    void init()
    {
        QVERIFY(m_env.freshStore());
        // commandsReachTheScheduler() relies on this value: it queues two tracks and expects both
        // in the task list after a single tick.
        GlobalVariables::systemSetting->download_thread_count = 2;
        // An empty name is the signed-out state; redownload() sets one for its signed-in row.
        // Clearing it here also covers a test that failed before its own clearing.
        GlobalVariables::currentUserInfo->HYname.clear();
        m_opened.opened.clear();
        m_fileManager.shown.clear();
    }
    // The window goes first because it owns the page, whose views show models taken from the
    // managers; the managers follow. tabsFitAndStartInTheirColours() also calls this by hand to
    // get a second page within one test.
    void cleanup()
    {
        m_window.reset();
        m_folders.reset();
        m_lists.reset();
        m_manager.reset();
    }
    // The handlers are removed while m_opened still exists, since QDesktopServices keeps only a
    // pointer to it. The globals are set to null after deletion so that nothing finds a dead
    // widget through them.
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        delete GlobalVariables::msg_box;
        GlobalVariables::msg_box = nullptr;
        delete GlobalVariables::g_PopupWidget;
        GlobalVariables::g_PopupWidget = nullptr;
        m_env.stop();
    }

    // The scheduler's host.
    void constructionLoadsAndStartsTheTimer();
    void newsPopupStaysHiddenAndSilent();
    void timerRunsTheQueue();
    void completionShowsInTheShownFinishedList();
    // A slot ending in _data is not a test; it fills the table for the slot of the same name,
    // which then runs once for each row.
    void completionJoinsTheShownDefaultList_data();
    void completionJoinsTheShownDefaultList();
    void aFileThatCannotBeStoredIsToldOf();
    void aLongFolderLeavesWhatToDoInSight();
    void commandsReachTheScheduler();
    void deleteAllAsksFirst_data();
    void deleteAllAsksFirst();
    void vipReminderPlaysOnTheMark();

    // Tabs, counters, hint, layout.
    void hintFollowsTheShownList();
    void finishedCounterCountsTheTable();
    void layout_data();
    void layout();
    void hintStaysAboveTheBottomBar_data();
    void hintStaysAboveTheBottomBar();
    void tabsFitAndStartInTheirColours();
    void filesDroppedOnTheFinishedListAreRefused();

    // The finished rows.
    void deleteRowRefusesThePlayingTrack();
    void deleteRecordsKeepsPlayingAndFiles();
    void deleteFilesRemovesOnlyRegularFiles();
    void contextDeletesKeepCounterAndHint_data();
    void contextDeletesKeepCounterAndHint();
    void copyIntoListSkipsPresent();
    void newListLandsSecondToLast();
    void redownload_data();
    void redownload();
    void reveal_data();
    void reveal();
    void historyAndHelp();

private:
    // Puts a track into the stored queue and makes the local service offer 3000 bytes for it, so
    // the download can really complete. The bytes are returned for comparison with the saved file.
    // The second argument of pattern() comes from the tag's length: 1 for "b", 3 for "w22".
    QByteArray queueServed(const QString &tag)
    {
        // The item returned by queue() is the caller's to delete; only the path it is served under
        // is needed here.
        QScopedPointer<PlayListItem> row(m_env.queue(tag));
        const QByteArray data = pattern(3000, quint32(tag.size()));
        m_env.service().setFile(Environment::servedPath(row.data()), data, "application/octet-stream", 1000);
        return data;
    }
    // A finished download with its file on disk; the file's path.
    QString finished(const QString &tag, const QString &name = QString())
    {
        // Without a name the file is called after its tag. reveal() passes names with special
        // characters, and deleteFilesRemovesOnlyRegularFiles() one that it later turns into a
        // folder.
        const QString path = m_env.finalFolder() + QLatin1Char('/') + (name.isEmpty() ? tag + QStringLiteral(".mp3") : name);
        writeFile(path, "audio");
        Entity_Music m = m_env.music(tag);
        // The id follows from the tag's length: "c1" gets 102, "c22" 103 and "c333" 104. Tracks
        // stored side by side therefore use tags of different lengths, as equal lengths would
        // share an id.
        m.musicid = 100 + tag.size();
        m.upload_url = QStringLiteral("2016/%1.mp3").arg(tag);
        m.local_url = path;
        // QVERIFY leaves its function with a plain return, which a function returning QString does
        // not allow. The lambda gives it a void function to leave; the failure is still recorded,
        // and the path is returned either way.
        [&] { QVERIFY(m_env.store()->insertMusicDownloaded(&m)); }();
        return path;
    }
    void makePage()
    {
        // The managers exist before the page because its constructor already loads the queue into
        // the download manager, as constructionLoadsAndStartsTheTimer() checks.
        m_manager.reset(new DownloadManager);
        m_lists.reset(new PlayListManager);
        m_folders.reset(new FolderManager);
        m_window.reset(new LinkWindow);
        m_window->resize(272, 470);
        m_page = new M_Download_Widget3(m_window.data());
        m_page->setDialogOwner(&m_window->dialogs);
        m_page->resize(272, 470);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.data()));
        // The constructor leaves the timer running. Stopping it gives the tests control over each
        // tick, which vipReminderPlaysOnTheMark() needs in order to count them.
        m_page->taskTimer()->stop();
    }
    // Opens the finished tab and selects these rows.
    PlayListModel *finishedTab(const QList<int> &selected = {})
    {
        // The model is taken from the view after the tab has been opened. The selection matters to
        // the slot_Act_ commands, which work on the selected rows; slot_Delete_Clicked() and
        // slot_Folder_Clicked() are given a row number instead.
        m_page->bntDownloadedBlock_Click();
        PlayListModel *model = m_page->finishedList()->model();
        for (int row : selected)
            model->setSelected(row, true);
        return model;
    }
    // The finished list becomes the playing list, its first row current.
    void playFirst(PlayListModel *rows)
    {
        // Both steps are needed for a track to count as playing: its list has to be the active
        // one, and its row the current one in that list. The delete commands spare exactly this
        // track.
        m_lists->activatePlayList(rows);
        QVERIFY(rows->setCurrent(0));
    }
    // The popup keeps its last text, so a test expecting the same words twice has to empty it in
    // between, as copyIntoListSkipsPresent() does.
    QString toast() const { return GlobalVariables::g_PopupWidget->text(); }
    // Asks the manager on every call, because building the page or reading the lists again selects
    // a new model, and a kept pointer would go on showing the earlier one.
    DownloadModel *model() const { return m_manager->selectedPlayList(); }
    // Reads the store and not the page's model, so a test can tell a row that only left the view
    // from a record that is gone. In these rows UploadUrl holds the path of the local file, the
    // same string that finished() returns.
    QStringList finishedPaths()
    {
        QStringList paths;
        const QList<PlayListItem *> rows = m_env.store()->getMusicDownloadedList();
        for (PlayListItem *row : rows)
            paths << row->value(PlayListItem::UploadUrl);
        // The list handed out by the store belongs to the caller.
        qDeleteAll(rows);
        return paths;
    }

    // Members are destroyed in reverse order: window, folders, lists, manager and the environment
    // last. This is the order cleanup() uses, so keep it when adding fields.
    Environment m_env;
    OpenedUrls m_opened;
    FileManagerStandIn m_fileManager;
    bool m_bus = false;
    QScopedPointer<DownloadManager> m_manager;
    QScopedPointer<PlayListManager> m_lists;
    QScopedPointer<FolderManager> m_folders;
    QScopedPointer<LinkWindow> m_window;
    // Owned by m_window as its child and valid only while that window lives; each test that uses
    // it assigns it anew.
    M_Download_Widget3 *m_page = nullptr;
};

// The page keeps the news popup for its whole life: a window of its own,
// hidden, whose page is never asked for.
void tst_DownloadPage::newsPopupStaysHiddenAndSilent()
{
    // Earlier requests are forgotten so that the search for the popup's address further down
    // concerns this page alone.
    m_env.service().clearRequests();
    m_manager.reset(new DownloadManager);
    m_lists.reset(new PlayListManager);
    m_window.reset(new LinkWindow);
    m_page = new M_Download_Widget3(m_window.data());
    m_window->show();
    // The popup has no parent that would delete it, so the page has to. The guarded pointer turns
    // null on deletion, and the last check of this test reads it after the window and its page are
    // gone.
    QPointer<Widget> popup = m_page->newsPopup();
    QVERIFY(popup);
    QVERIFY(popup->isWindow());
    QVERIFY(!popup->parentWidget());
    QVERIFY(popup->isHidden());
    QVERIFY(popup->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(popup->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(popup->webView()->size(), QSize(300, 200));
    QVERIFY(!qobject_cast<QWebView *>(popup->webView()->engineWidget())->settings()->testAttribute(QWebSettings::JavascriptCanOpenWindows));
    QVERIFY(!qobject_cast<QWebView *>(popup->webView()->engineWidget())->settings()->testAttribute(QWebSettings::DeveloperExtrasEnabled));
    QCOMPARE(Widget::pageAddress().path(), QStringLiteral("/miniweb/pop.htm"));
    // Leaves time for a delayed request; checking at once would pass even if the popup loaded its
    // page a moment later.
    QTest::qWait(300);
    QVERIFY(m_env.service().requestsFor(QStringLiteral("/miniweb/pop.htm")).isEmpty());
    QVERIFY(popup->isHidden());
    m_window.reset();
    QVERIFY(!popup);
}

void tst_DownloadPage::constructionLoadsAndStartsTheTimer()
{
    queueServed(QStringLiteral("a"));
    // The manager loads a list of its own when it is built. That list is remembered to show that
    // the page makes and selects a second one, which its view then uses.
    m_manager.reset(new DownloadManager);
    DownloadModel *first = m_manager->selectedPlayList();
    m_lists.reset(new PlayListManager);
    m_window.reset(new LinkWindow);
    m_page = new M_Download_Widget3(m_window.data());
    // Its own load of the queue, beside the manager's first.
    QCOMPARE(m_manager->playLists().size(), 2);
    QVERIFY(m_manager->selectedPlayList() != first);
    QCOMPARE(m_page->downloadList()->model(), m_manager->selectedPlayList());
    QCOMPARE(model()->count(), 1);
    QVERIFY(m_page->taskTimer()->isActive());
    QCOMPARE(m_page->taskTimer()->interval(), 1000);
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(1)"));
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(0)"));
    // The queue tab is in front and holds one row, so there is nothing to hint at.
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
}

void tst_DownloadPage::timerRunsTheQueue()
{
    const QByteArray data = queueServed(QStringLiteral("b"));
    makePage();
    m_page->taskTimer()->start();
    // A completed track leaves the queue, so an empty model marks the end of the download. The
    // timer ticks once a second, and the limit of 30 seconds leaves ample room.
    QVERIFY(QTest::qWaitFor([&] { return model()->count() == 0; }, 30000));
    // The hash compares the whole content, so a truncated or mixed-up file fails even if it has
    // the right name.
    QCOMPARE(fileSha(m_env.music(QStringLiteral("b")).local_url), sha(data));
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(0)"));
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(1)"));
    // The completion applies the hint rule.
    QVERIFY(m_page->hint()->isVisibleTo(m_page));
}

// A download that completes while the member looks at the finished tab
// appears there at once, and the tab's counter counts the rows shown.
void tst_DownloadPage::completionShowsInTheShownFinishedList()
{
    finished(QStringLiteral("w1"));
    const QByteArray data = queueServed(QStringLiteral("w22"));
    makePage();
    // The tab is opened before the download starts. It is not opened again afterwards, so the
    // second row can only come from the completion itself.
    finishedTab();
    QCOMPARE(m_page->finishedList()->model()->count(), 1);
    m_page->taskTimer()->start();
    QVERIFY(QTest::qWaitFor([&] { return model()->count() == 0; }, 30000));
    QCOMPARE(fileSha(m_env.music(QStringLiteral("w22")).local_url), sha(data));
    QVERIFY(m_page->finishedList()->isVisibleTo(m_page));
    // The model is fetched again after the wait, so the test holds whether the page adds to its
    // model or replaces it.
    const PlayListModel *shown = m_page->finishedList()->model();
    QVERIFY(shown);
    QCOMPARE(shown->count(), 2);
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(2)"));
    // The new track stands after the older one, in row 1.
    QCOMPARE(shown->item(1)->value(PlayListItem::UploadUrl), m_env.music(QStringLiteral("w22")).local_url);
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
}

void tst_DownloadPage::completionJoinsTheShownDefaultList_data()
{
    QTest::addColumn<bool>("ownListShown");
    QTest::newRow("default list on screen") << false;
    QTest::newRow("an own list on screen") << true;
}

// A download lands in the default list. When the my-music page shows that
// list, the track is there at once, not only when the list is opened
// again; another list on screen stays as it was.
void tst_DownloadPage::completionJoinsTheShownDefaultList()
{
    QFETCH(bool, ownListShown);
    // A track already in the default list. Its id of 900 lies far from the ids just above 100 that
    // finished() gives out.
    PlayListItem before;
    before.setValue(PlayListItem::Name, QStringLiteral("old"));
    before.setValue(PlayListItem::MusicKey, QStringLiteral("old"));
    before.setValue(PlayListItem::Url, QStringLiteral("/music/old.mp3"));
    before.setValue(PlayListItem::UploadUrl, QStringLiteral("/music/old.mp3"));
    before.setValue(PlayListItem::MusicId, QStringLiteral("900"));
    before.setValue(PlayListItem::PlayTime, QStringLiteral("03:05"));
    before.setValue(PlayListItem::MusicType, QStringLiteral("0"));
    QVERIFY(m_env.store()->insertFolderMusicList(&before, 1));
    Entity_Folder own;
    own.folder_name = QStringLiteral("Party");
    const int ownId = m_env.store()->insertFolder(&own);
    // Id 1 is the default list, so a list of the member's own must have a higher one; otherwise
    // both data rows would test the same list.
    QVERIFY(ownId > 1);
    queueServed(QStringLiteral("w22"));
    makePage();
    // Has to be set before readPlayLists() below, which selects the list to show by this id.
    GlobalVariables::g_CurrentFolderID = ownListShown ? ownId : 1;
    // The id is global and init() does not reset it. The guard restores it on every way out,
    // including the early return of a failed check.
    const auto restoreList = qScopeGuard([] { GlobalVariables::g_CurrentFolderID = 1; });
    m_lists->readPlayLists();
    // The pointer is kept on purpose: after the download the same model must still be selected,
    // which shows that the track was added to it and the list was not rebuilt.
    PlayListModel *shown = m_lists->selectedPlayList();
    QCOMPARE(shown->count(), ownListShown ? 0 : 1);

    m_page->taskTimer()->start();
    QVERIFY(QTest::qWaitFor([&] { return model()->count() == 0; }, 30000));
    QCOMPARE(m_lists->selectedPlayList(), shown);
    if (ownListShown) {
        // An update may still be waiting in the event queue. It gets its chance to arrive before
        // the test concludes that the other list stayed empty.
        QCoreApplication::processEvents();
        QCOMPARE(shown->count(), 0);
        return;
    }
    // The queue can be empty before the row reaches the list, so the count is polled and not read
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(shown->count(), 2, 10000);
    QCOMPARE(shown->item(1)->value(PlayListItem::UploadUrl), m_env.music(QStringLiteral("w22")).local_url);
    QCOMPARE(shown->item(0)->value(PlayListItem::UploadUrl), QStringLiteral("/music/old.mp3"));
}

void tst_DownloadPage::aFileThatCannotBeStoredIsToldOf()
{
    queueServed(QStringLiteral("g"));
    // A file where the quality folder should be: the whole download cannot
    // be moved in.
    QDir(m_env.finalFolder()).removeRecursively();
    // With a plain file under that name the folder cannot be created, while the transfer itself
    // still succeeds. Only the last step, moving the file into place, is made to fail.
    QVERIFY(writeFile(m_env.finalFolder(), "not a folder"));
    makePage();
    // One tick by hand starts the task; the transfer then goes on through the events handled while
    // waiting below.
    m_page->updateTaskInfo();
    QVERIFY(QTest::qWaitFor([&] { return model()->item(0)->value(PlayListItem::Status) == QLatin1String("error"); },
                            30000));
    // The toast shows the path with the separators of the platform, so the expected folder is
    // converted the same way.
    QVERIFY2(toast().contains(QDir::toNativeSeparators(m_env.finalFolder())), qPrintable(toast()));
    QVERIFY(toast().contains(QStringLiteral("无法存入")));
    // The failed track stays in the queue, where it can be started again, and does not count as
    // finished.
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(1)"));
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(0)"));
}

// The notice names the folder and ends with what to do: a folder of long
// names must not push those last words off the toast.
void tst_DownloadPage::aLongFolderLeavesWhatToDoInSight()
{
    // A download folder of long names, with its quality folder below.
    const QString deepest = QStringLiteral("Extended_Club_Mixes_Of_The_Summer_Dance_Collection/music/320k");
    // The folder starts two levels above the usual one and ends in music/320k. The names in
    // between make the path far longer than a toast can show on one line.
    const QString folder = QDir(m_env.finalFolder() + QStringLiteral("/../..")).absolutePath()
        + QStringLiteral("/My_Music_Library_Kept_On_The_External_Drive_Of_The_Family/")
        + QStringLiteral("DJ_Dance_Music_Downloaded_From_The_Service_In_High_Quality/")
        + QStringLiteral("Sorted_By_Year_And_Month_Of_The_Download_With_The_Best_Ones_First/") + deepest;
    // The entry is put together by hand because queueServed() offers no way to change the target
    // path.
    Entity_Music m = m_env.music(QStringLiteral("long"));
    m.local_url = folder + QStringLiteral("/long.mp3");
    QVERIFY(m_env.store()->insertMusicDownloadLog(&m));
    // The file is served completely, so the error can only come from storing it.
    m_env.service().setFile(QStringLiteral("/high/") + m.upload_url, pattern(3000, 4), "application/octet-stream", 1000);
    // A file where the folder should be: the download cannot be moved in.
    QVERIFY(writeFile(folder, "not a folder"));
    makePage();
    m_page->updateTaskInfo();
    QVERIFY(QTest::qWaitFor([&] { return model()->item(0)->value(PlayListItem::Status) == QLatin1String("error"); },
                            30000));
    QVERIFY(toast().contains(QStringLiteral("无法存入")));

    // This is the text the label really displays, which may be broken into lines or shortened,
    // while toast() gives the notice as it was set. Line breaks are removed first, since one could
    // fall inside the words searched for. The last 40 characters of the folder are
    // "f_The_Summer_Dance_Collection/music/320k".
    QString shown = GlobalVariables::g_PopupWidget->textLabel()->text();
    shown.remove(QLatin1Char('\n'));
    QVERIFY2(shown.endsWith(QStringLiteral("再点开始重试。")), qPrintable(shown));
    // The deepest folders, where the file was to go, stay named.
    QVERIFY2(shown.contains(folder.right(40)), qPrintable(shown));
}

void tst_DownloadPage::commandsReachTheScheduler()
{
    queueServed(QStringLiteral("c"));
    queueServed(QStringLiteral("dd"));
    makePage();
    m_page->updateTaskInfo();
    QCOMPARE(m_page->scheduler()->taskList().size(), 2);
    // Through the view's row buttons and the toolbar.
    QTest::mouseClick(m_page->downloadList(), Qt::LeftButton, Qt::NoModifier, QPoint(215, 45));
    // The click above hit the first row at x 215, its stop button. Only that row is stopped, and
    // the second is left for the toolbar button to stop.
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("stop"));
    QTest::mouseClick(m_page->stopAllButton(), Qt::LeftButton);
    QCOMPARE(model()->item(1)->value(PlayListItem::Status), QStringLiteral("stop"));
    // Stopped rows stay in the queue but no longer have a task.
    QVERIFY(m_page->scheduler()->taskList().isEmpty());
    // Rows are 62 pixels high, so the same height in the second row is 62 + 45 = 107. At x 240
    // sits the delete button.
    QTest::mouseClick(m_page->downloadList(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 62 + 45));
    QCOMPARE(model()->count(), 1);
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(1)"));
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
    // The last row goes through the slot directly. With it the queue is empty, and the hint has to
    // appear along with the new count.
    m_page->slot_deleteDownload(0);
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(0)"));
    QVERIFY(m_page->hint()->isVisibleTo(m_page));
}

void tst_DownloadPage::deleteAllAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void tst_DownloadPage::deleteAllAsksFirst()
{
    QFETCH(bool, confirm);
    queueServed(QStringLiteral("e"));
    queueServed(QStringLiteral("ff"));
    makePage();
    QString asked;
    // Set up before the call because bntDeleteAll_Click() does not return until the question is
    // answered. The timer fires inside the box's own event loop and presses the button there.
    QTimer::singleShot(0, this, [&] {
        MsgBox *box = GlobalVariables::msg_box;
        asked = box->messageText();
        QTest::mouseClick(confirm ? box->okButton() : box->cancelButton(), Qt::LeftButton);
    });
    m_page->bntDeleteAll_Click();
    // The text is only copied in the lambda and compared here: a failed check in there would leave
    // just the lambda and keep the box open with nobody to answer it.
    QCOMPARE(asked, QStringLiteral("你真的要删除所有下载?"));
    QCOMPARE(model()->count(), confirm ? 0 : 2);
    QCOMPARE(m_page->queueCountLabel()->text(), confirm ? QStringLiteral("(0)") : QStringLiteral("(2)"));
    // The hint appears exactly when the queue was emptied; after a cancel both rows stay and it
    // remains hidden.
    QCOMPARE(m_page->hint()->isVisibleTo(m_page), confirm);
}

void tst_DownloadPage::vipReminderPlaysOnTheMark()
{
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    // The membership ends five days from today. The date is computed so that the test does not
    // depend on the day it is run.
    GlobalVariables::currentUserInfo->VIPdate = QDate::currentDate().addDays(5).toString(QStringLiteral("yyyy-MM-dd"));
    makePage();
    QLabel mark;
    m_page->setVipMark(&mark);
    // Nothing may show during 310 ticks, and the next one has to start the animation. At one tick
    // a second that is 311 seconds, a little over five minutes.
    for (int tick = 1; tick <= 310; ++tick)
        m_page->updateTaskInfo();
    QVERIFY(!mark.movie());
    m_page->updateTaskInfo();
    QVERIFY(mark.movie());
    QCOMPARE(mark.movie()->fileName(), QStringLiteral(":/dialogui/vip_no"));
    // A wrong resource name would still be returned by fileName(); only a valid movie shows that
    // the image exists and can be read.
    QVERIFY(mark.movie()->isValid());
    // init() does not reset this field, so later tests would otherwise run as a VIP member.
    GlobalVariables::currentUserInfo->HYVIP.clear();
}

void tst_DownloadPage::hintFollowsTheShownList()
{
    // Queue empty, one finished download.
    finished(QStringLiteral("h1"));
    makePage();
    // Only the list in front counts: the hint shows over the empty queue although one finished
    // download exists.
    QVERIFY(m_page->hint()->isVisibleTo(m_page));
    QVERIFY(m_page->toolbar()->isVisibleTo(m_page));
    QVERIFY(m_page->queueTabButton()->styleSheet().contains(QLatin1String("#ffb400")));

    finishedTab();
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
    // The toolbar belongs to the queue and disappears along with its list.
    QVERIFY(!m_page->toolbar()->isVisibleTo(m_page));
    QVERIFY(!m_page->downloadList()->isVisibleTo(m_page));
    QVERIFY(m_page->finishedList()->isVisibleTo(m_page));
    QCOMPARE(m_page->finishedTabButton()->styleSheet(),
             QStringLiteral("color:#ffb400;font-weight:bold;background-color:transparent;border:none;padding:0px;"));
    QCOMPARE(m_page->queueTabButton()->styleSheet(),
             QStringLiteral("color:#b0b9be;font-weight:normal;background-color:transparent;border:none;padding:0px;"));

    // The record delete button empties the finished list: the hint shows.
    m_page->slot_Delete_Clicked(0);
    QVERIFY(m_page->hint()->isVisibleTo(m_page));

    // A queued track: the queue tab hides the hint, the finished tab (empty)
    // shows it, and a refresh keeps the tab.
    queueServed(QStringLiteral("q1"));
    // The track was queued after the page had been built. The manager reads the queue again into a
    // new model, and the view has to be given that model, or it would keep showing the old, empty
    // one.
    m_manager->readPlayLists();
    m_page->downloadList()->setModel(m_manager->selectedPlayList());
    m_page->bntDownloadBlock_Click();
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
    m_page->bntDownloadedBlock_Click();
    QVERIFY(m_page->hint()->isVisibleTo(m_page));
    finished(QStringLiteral("h2"));
    // Called with the finished tab in front: the refresh must bring in the new row and hide the
    // hint without switching back to the queue.
    m_page->loadDownloadList();
    QVERIFY(m_page->finishedList()->isVisibleTo(m_page));
    QCOMPARE(m_page->finishedList()->model()->count(), 1);
    QVERIFY(!m_page->hint()->isVisibleTo(m_page));
}

// The finished list shows what was downloaded; a file dropped on it from a
// file manager is no download. Taken in, it showed as a finished row that
// the tab's counter did not count, and went into whichever local list was
// chosen last, out of the member's sight.
void tst_DownloadPage::filesDroppedOnTheFinishedListAreRefused()
{
    finished(QStringLiteral("f1"));
    const QString dropped = m_env.finalFolder() + QStringLiteral("/../dropped.wav");
    // A real, readable sound file, so a refusal cannot come from a file that could not have been
    // added anyway.
    QVERIFY(ToneFiles::writeWav(dropped, 0.5));
    makePage();
    PlayListModel *rows = finishedTab();
    QCOMPARE(rows->count(), 1);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    // The widget the window system hands a drag to: the one under the
    // pointer, or the nearest of its parents, that takes drops.
    const QPoint inWindow = m_page->finishedList()->mapTo(m_window.data(), QPoint(40, 40));
    // childAt() returns the innermost widget, which often takes no drops itself. The loop climbs
    // until a parent does, and stops at the window at the latest.
    QWidget *target = m_window->childAt(inWindow);
    while (target && !target->isWindow() && !target->acceptDrops())
        target = target->parentWidget();
    // The climb also ends at a window that takes no drops. In that case there is no target, no
    // event is sent, and the drop counts as refused.
    if (target && !target->acceptDrops())
        target = nullptr;
    bool taken = false;
    if (target) {
        const QPoint at = target->mapFrom(m_window.data(), inWindow);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // The drop is sent even if the drag was refused on entering. That is stricter than a real
        // drag and also covers a widget that would accept the drop alone.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        taken = enter.isAccepted() || drop.isAccepted();
    }
    // Files may be read in the background. Counting before that is done could miss a row that
    // appears a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(!rows->isLoading(), 30000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_page->finishedList()->model(), rows);
    QCOMPARE(rows->count(), 1);
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(1)"));
    const QString path = QFileInfo(dropped).absoluteFilePath();
    // The store is asked as well, because a track can land in the chosen local list without
    // showing in the finished one.
    QVERIFY(!m_env.store()->checkIsExistFolderMusic(GlobalVariables::g_CurrentFolderID, path));
    QVERIFY(!taken);
}

void tst_DownloadPage::finishedCounterCountsTheTable()
{
    finished(QStringLiteral("n1"));
    finished(QStringLiteral("n22"));
    makePage();
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(2)"));
    // Stored without the page knowing. The counter follows after the refresh although the finished
    // tab has never been opened, so it does not depend on that list being shown.
    finished(QStringLiteral("n333"));
    m_page->loadDownloadList();
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(3)"));
    QVERIFY(!m_page->finishedList()->isVisibleTo(m_page));
}

// The limits are tested one at a time: 250 is too narrow even at a height of 600, and 47 is too
// low even at a width of 400. One pixel more in each direction, 251 by 48, is laid out.
void tst_DownloadPage::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("400 px list") << QSize(272, 470) << true;
    QTest::newRow("too narrow") << QSize(250, 600) << false;
    QTest::newRow("too low") << QSize(400, 47) << false;
    QTest::newRow("smallest") << QSize(251, 48) << true;
}

void tst_DownloadPage::layout()
{
    QFETCH(QSize, size);
    QFETCH(bool, laidOut);
    makePage();
    // The starting point for the refused sizes below. At a height of 470 the queue list gets 470 -
    // 70 = 400 pixels, and the bottom bar sits at 470 - 25 = 445.
    QCOMPARE(m_page->downloadList()->geometry(), QRect(0, 51, 272, 400));
    QCOMPARE(m_page->downloadSlider()->geometry(), QRect(262, 51, 10, 372));
    QCOMPARE(m_page->finishedList()->geometry(), QRect(0, 26, 272, 410));
    QCOMPARE(m_page->finishedSlider()->height(), 372);
    QCOMPARE(m_page->bottomBar()->pos(), QPoint(0, 445));

    // The window is kept 20 pixels larger than the page in both directions, so the page has room
    // for the size under test.
    m_window->resize(size + QSize(20, 20));
    m_page->resize(size);
    if (laidOut) {
        QCOMPARE(m_page->downloadList()->geometry(), QRect(0, 51, size.width(), size.height() - 70));
        QCOMPARE(m_page->bottomBar()->pos(), QPoint(0, size.height() - 25));
    } else {
        // A size below the limits leaves the children where the last accepted size put them.
        QCOMPARE(m_page->downloadList()->geometry(), QRect(0, 51, 272, 400));
        QCOMPARE(m_page->bottomBar()->pos(), QPoint(0, 445));
    }
}

void tst_DownloadPage::hintStaysAboveTheBottomBar_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("roomy page") << 470;
    QTest::newRow("smallest window") << 315;
    QTest::newRow("lower still") << 280;
}

// The empty queue's hint, its button last, stays clear of the bottom bar's
// two buttons, and its lines of text do not run into each other.
void tst_DownloadPage::hintStaysAboveTheBottomBar()
{
    QFETCH(int, height);
    makePage();
    m_window->resize(292, height + 20);
    m_page->resize(272, height);
    QWidget *hint = m_page->hint();
    QVERIFY(hint->isVisibleTo(m_page));
    // Qt can hold back the resize event of a widget that is not shown yet. Measuring before it has
    // arrived would use the old size.
    QTRY_VERIFY(!hint->testAttribute(Qt::WA_PendingResizeEvent));
    // Carries out the layout now instead of when its posted event is handled, so the positions
    // read below are final.
    hint->layout()->activate();
    // The button sits inside the hint, so its place is translated into the page's coordinates, the
    // ones the bar's geometry uses.
    const QRect button(m_page->hintButton()->mapTo(m_page, QPoint(0, 0)), m_page->hintButton()->size());
    const QRect bar = m_page->bottomBar()->geometry();
    // bottom() is the last row of pixels that belongs to the button, so it may touch the bar but
    // not share a row with it. On a page 280 high the bar starts at 255, and the button may reach
    // 254.
    QVERIFY2(button.bottom() < bar.top(), qPrintable(QStringLiteral("button ends at %1, the bar starts at %2")
                                                          .arg(button.bottom())
                                                          .arg(bar.top())));
    QList<QRect> texts;
    for (const QLabel *line : hint->findChildren<QLabel *>()) {
        if (line->text().isEmpty())
            continue;
        // Measures the space the words take up and not the label, whose rectangle can be larger
        // than its text. Alignment is included because it decides where in the label the text
        // lies.
        const QRect text = line->fontMetrics().boundingRect(line->contentsRect(), int(line->alignment()), line->text());
        texts << QRect(line->mapTo(m_page, text.topLeft()), text.size());
    }
    // Guards the loop below, which would pass without comparing anything if no text were found. A
    // line added to the hint has to be counted here.
    QCOMPARE(texts.size(), 4);
    for (int i = 1; i < texts.size(); ++i)
        QVERIFY2(!texts.at(i).intersects(texts.at(i - 1)), qPrintable(QString::number(i)));
}

// Each tab's text, in the bold of the active tab, fits the room its button
// leaves it under the program's own style sheet, which frames and pads every
// push button; tab and counter stay on the strip. And the idle tab is light
// on the dark strip from the start by a colour of its own, not by whatever
// the application's style gives buttons (the bare style draws it black).
void tst_DownloadPage::tabsFitAndStartInTheirColours()
{
    // Draws the tab onto black and counts the pixels with a lightness above 100 on a scale to 255.
    // Black text leaves none, readable text many; asking for more than ten ignores a few stray
    // ones.
    auto showsOnBlack = [](QPushButton *tab) {
        QImage face(tab->size(), QImage::Format_RGB32);
        face.fill(Qt::black);
        tab->render(&face);
        int light = 0;
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x)
                light += QColor(face.pixel(x, y)).lightness() > 100 ? 1 : 0;
        }
        return light > 10;
    };
    // The first round runs without the program's style sheet, where a tab relying on the
    // application's style would come out black.
    makePage();
    QVERIFY(showsOnBlack(m_page->queueTabButton()));
    QVERIFY(showsOnBlack(m_page->finishedTabButton()));

    QFile sheet(QStringLiteral(":/qss/sonvi"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The sheet applies to the whole application. It is taken off even after a failed check, since
    // the tests that follow would otherwise measure styled widgets.
    auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // The first page is torn down and a new one built, so the tabs are constructed with the sheet
    // already in force, as in the program.
    cleanup();
    makePage();
    const QList<QPushButton *> tabs{m_page->queueTabButton(), m_page->finishedTabButton()};
    for (QPushButton *tab : tabs) {
        // Asks the style for the area left to the text once frame and padding are taken off.
        // initFrom() fills in only what all widgets share, so the text and the flat look are added
        // by hand.
        QStyleOptionButton option;
        option.initFrom(tab);
        option.text = tab->text();
        option.features |= QStyleOptionButton::Flat;
        const QRect room = tab->style()->subElementRect(QStyle::SE_PushButtonContents, &option, tab);
        // One of the two tabs is idle and drawn in normal weight at this point, yet its text has
        // to fit when it becomes active. Both are therefore measured in bold.
        QFont bold = tab->font();
        bold.setBold(true);
        QVERIFY2(QFontMetrics(bold).horizontalAdvance(tab->text()) <= room.width(),
                 qPrintable(QStringLiteral("%1: %2 px of room").arg(tab->text()).arg(room.width())));
        QVERIFY(showsOnBlack(tab));
        // right() is the last column of the widget, so being smaller than the parent's width means
        // it lies fully inside.
        QVERIFY(tab->geometry().right() < tab->parentWidget()->width());
    }
    for (QLabel *counter : {m_page->queueCountLabel(), m_page->finishedCountLabel()})
        QVERIFY(counter->geometry().right() < counter->parentWidget()->width());
    QVERIFY(m_page->queueTabButton()->geometry().right() < m_page->queueCountLabel()->geometry().left());
    QVERIFY(m_page->finishedTabButton()->geometry().right() < m_page->finishedCountLabel()->geometry().left());
}

void tst_DownloadPage::deleteRowRefusesThePlayingTrack()
{
    const QString first = finished(QStringLiteral("p1"));
    const QString second = finished(QStringLiteral("p22"));
    makePage();
    PlayListModel *rows = finishedTab();
    playFirst(rows);
    // Makes sure that the track really counts as current; otherwise the refusal below would not be
    // tested at all.
    QCOMPARE(m_lists->currentPlayList()->currentItem()->value(PlayListItem::UploadUrl), first);
    m_page->slot_Delete_Clicked(0);
    QCOMPARE(toast(), QStringLiteral("音乐正在播放，不能删除."));
    QCOMPARE(rows->count(), 2);
    QCOMPARE(finishedPaths().size(), 2);

    // The second track is not playing, so its record goes. This command removes only the record,
    // and the file is still on disk afterwards.
    m_page->slot_Delete_Clicked(1);
    QCOMPARE(rows->count(), 1);
    QCOMPARE(finishedPaths(), QStringList{first});
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(1)"));
    QVERIFY(QFileInfo::exists(second));
}

void tst_DownloadPage::deleteRecordsKeepsPlayingAndFiles()
{
    const QString first = finished(QStringLiteral("r1"));
    const QString second = finished(QStringLiteral("r22"));
    const QString third = finished(QStringLiteral("r333"));
    makePage();
    // All three rows are selected, the playing one included. The command skips that one and
    // removes the other two, and still reports success.
    PlayListModel *rows = finishedTab({0, 1, 2});
    playFirst(rows);
    m_page->slot_Act_DeleteLocalList();
    QCOMPARE(toast(), QStringLiteral("音乐成功从列表中移除."));
    QCOMPARE(rows->count(), 1);
    QCOMPARE(finishedPaths(), QStringList{first});
    for (const QString &path : {first, second, third})
        QVERIFY(QFileInfo::exists(path));
}

void tst_DownloadPage::deleteFilesRemovesOnlyRegularFiles()
{
    const QString first = finished(QStringLiteral("f1"));
    const QString second = finished(QStringLiteral("f22"));
    // A row naming a folder: the row goes, the folder stays.
    const QString folderRow = finished(QStringLiteral("f333"), QStringLiteral("folder.mp3"));
    // The file written by finished() is replaced by a folder of the same name, while the record
    // keeps pointing to that path.
    QFile::remove(folderRow);
    QVERIFY(QDir().mkpath(folderRow));
    // Something inside the folder, to notice a delete that went through its contents.
    writeFile(folderRow + QStringLiteral("/inside.mp3"), "x");
    // The second track also sits in a local list and the recent plays.
    PlayListItem linked;
    linked.setValue(PlayListItem::MusicId, QStringLiteral("104"));
    linked.setValue(PlayListItem::Name, QStringLiteral("f22"));
    linked.setValue(PlayListItem::UploadUrl, second);
    linked.setValue(PlayListItem::MusicKey, QStringLiteral("f22_320k"));
    linked.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    QVERIFY(m_env.store()->insertFolderMusicList(&linked, 1));
    QVERIFY(m_env.store()->checkIsExistFolderMusic(1, second));
    makePage();
    PlayListModel *rows = finishedTab({0, 1, 2});
    // The first of the selected rows is playing, so both its record and its file have to survive
    // the command.
    playFirst(rows);
    m_page->slot_Act_DeleteMusicFile();
    QCOMPARE(toast(), QStringLiteral("音乐成功从列表中移除."));
    QCOMPARE(rows->count(), 1);
    QCOMPARE(finishedPaths(), QStringList{first});
    QVERIFY(QFileInfo::exists(first));
    QVERIFY(!QFileInfo::exists(second));
    QVERIFY(QFileInfo(folderRow).isDir());
    QVERIFY(QFileInfo::exists(folderRow + QStringLiteral("/inside.mp3")));
    // Deleting the file also takes the track out of the local list, which would otherwise hold an
    // entry without a file.
    QVERIFY(!m_env.store()->checkIsExistFolderMusic(1, second));
}

// The last column is the three stored downloads less the selected ones.
void tst_DownloadPage::contextDeletesKeepCounterAndHint_data()
{
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("left");
    QTest::newRow("records, some") << false << QList<int>{0, 2} << 1;
    QTest::newRow("records, all") << false << QList<int>{0, 1, 2} << 0;
    QTest::newRow("files, some") << true << QList<int>{1} << 2;
    QTest::newRow("files, all") << true << QList<int>{0, 1, 2} << 0;
}

// The finished tab's counter tells how many downloads the member has: after
// the context menu's deletes it shows the rows that are left, and an emptied
// list shows the hint.
void tst_DownloadPage::contextDeletesKeepCounterAndHint()
{
    QFETCH(bool, withFiles);
    QFETCH(QList<int>, selected);
    QFETCH(int, left);
    finished(QStringLiteral("k1"));
    finished(QStringLiteral("k22"));
    finished(QStringLiteral("k333"));
    makePage();
    // Nothing is playing here, so no row is spared and selecting all three really empties the
    // list.
    PlayListModel *rows = finishedTab(selected);
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(3)"));
    if (withFiles)
        m_page->slot_Act_DeleteMusicFile();
    else
        m_page->slot_Act_DeleteLocalList();
    QCOMPARE(rows->count(), left);
    QCOMPARE(finishedPaths().size(), left);
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(%1)").arg(left));
    // The hint is tied to the last row: it shows at zero and must stay hidden while even one is
    // left.
    QCOMPARE(m_page->hint()->isVisibleTo(m_page), left == 0);
}

void tst_DownloadPage::copyIntoListSkipsPresent()
{
    const QString a = finished(QStringLiteral("c1"));
    finished(QStringLiteral("c22"));
    finished(QStringLiteral("c333"));
    Entity_Folder list;
    list.folder_name = QStringLiteral("mine");
    const int id = m_env.store()->insertFolder(&list);
    QVERIFY(id > 0);
    // The track "c1" as it would already stand in the list, with the id 100 + 2 = 102 and the same
    // file path as the finished row.
    PlayListItem present;
    present.setValue(PlayListItem::MusicId, QStringLiteral("102"));
    present.setValue(PlayListItem::Name, QStringLiteral("c1"));
    present.setValue(PlayListItem::UploadUrl, a);
    present.setValue(PlayListItem::MusicKey, QStringLiteral("c1_320k"));
    present.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    QVERIFY(m_env.store()->insertFolderMusicList(&present, id));
    makePage();
    finishedTab({0, 1, 2});
    m_page->slot_Act_AddLocalCollect(QString::number(id));
    QCOMPARE(toast(), QStringLiteral("音乐成功拷贝."));
    const QList<PlayListItem *> stored = m_env.store()->getFolderMusicList(id);
    // One track was there and two were added. A fourth would mean that "c1" had been stored twice.
    QCOMPARE(stored.size(), 3);
    qDeleteAll(stored);
    // Again: every row present, nothing stored, the same toast.
    GlobalVariables::g_PopupWidget->showMetaData(QString());
    // The toast was emptied just above, so the text checked next can only come from this second
    // call.
    m_page->slot_Act_AddLocalCollect(QString::number(id));
    QCOMPARE(toast(), QStringLiteral("音乐成功拷贝."));
}

void tst_DownloadPage::newListLandsSecondToLast()
{
    makePage();
    FoldersModel *folders = m_folders->selectedPlayList();
    const int before = folders->count();
    // The check reads the list's last entry by index, which needs at least one. With a single list
    // at index 0, the new one takes index 0 and the old one moves to 1.
    QVERIFY(before >= 1);
    const QString last = folders->item(before - 1)->FolderName();
    // Runs as soon as events are handled, when the dialog exists. A failed check in here leaves
    // only the lambda; the wait for the new count would then run out and fail as well.
    QTimer::singleShot(0, this, [this] {
        AddfolderDialog *dialog = m_page->listNameDialog();
        QVERIFY(dialog);
        dialog->nameEdit()->setText(QStringLiteral("新列表"));
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    m_page->slot_Act_CreateLocalList();
    // The prompt opens over the page and answers by signal.
    QTRY_COMPARE(folders->count(), before + 1);
    QCOMPARE(folders->item(before - 1)->FolderName(), QStringLiteral("新列表"));
    QCOMPARE(folders->item(before)->FolderName(), last);
    QVERIFY(m_env.store()->findFolder(QStringLiteral("新列表")) > 0);
}

void tst_DownloadPage::redownload_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("signed out") << false;
    QTest::newRow("signed in") << true;
}

void tst_DownloadPage::redownload()
{
    QFETCH(bool, signedIn);
    finished(QStringLiteral("d1"));
    // The name is set before the page is built, so the page is signed in from the start.
    if (signedIn)
        GlobalVariables::currentUserInfo->HYname = QStringLiteral("member");
    makePage();
    finishedTab({0});
    // The dialog shows over the page; the page's code goes on at once.
    m_page->slot_Act_RedownloadMusic();
    QWidget *modal = QApplication::activeModalWidget();
    // The class name is copied while the dialog is alive and compared later, because the class
    // alone tells which of the two was opened.
    const QString opened = modal ? QString::fromLatin1(modal->metaObject()->className()) : QString();
    // Closes the dialog on every way out, so that it does not block the tests that follow. The
    // guarded pointer covers a dialog that has been deleted in the meantime.
    const auto closeModal = qScopeGuard([modal = QPointer<QWidget>(modal)] {
        if (modal)
            modal->close();
    });
    if (!signedIn) {
        QCOMPARE(opened, QStringLiteral("SigninDialog"));
        QVERIFY(m_page->signinDialog());
        QVERIFY(!m_page->downloadDialog());
        // Sent in the dialog's place to test the whole path: from the dialog through the owner to
        // the window, which notes the call.
        emit m_page->signinDialog()->signal_ForgetPwd();
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("ForgetPassword")});
        return;
    }
    QCOMPARE(opened, QStringLiteral("DownloadDialog"));
    DownloadDialog *dialog = m_page->downloadDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->music()->name, QStringLiteral("d1"));
    // Four signals are sent but only three names are expected: the wish to change to the download
    // tab must not reach the window.
    emit dialog->signal_ChongJi();
    emit dialog->signal_BuyJinBi();
    emit dialog->signal_ChangeUser();
    emit dialog->signal_ChangeToDownloadTab();
    QCOMPARE(m_window->calls, QStringList({QStringLiteral("ChongJi"), QStringLiteral("BuyJinBi"),
                                           QStringLiteral("ChangeUser")}));
    GlobalVariables::currentUserInfo->HYname.clear();
}

// Names with characters that have a meaning in quoted text, paths or a shell. Each has to come
// through unchanged, and the last row has no file at all.
void tst_DownloadPage::reveal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::newRow("double quote") << "say \"hi\".mp3" << true;
    QTest::newRow("backslash") << "back\\slash.mp3" << true;
    QTest::newRow("newline") << "two\nlines.mp3" << true;
    QTest::newRow("command") << "$(touch pwned).mp3" << true;
    QTest::newRow("missing") << "gone.mp3" << false;
}

void tst_DownloadPage::reveal()
{
    QFETCH(QString, name);
    QFETCH(bool, present);
    const QString path = finished(QStringLiteral("v1"), name);
    if (!present)
        QFile::remove(path);
    makePage();
    finishedTab({0});
    // Both ways to the folder are used, the row's button by number and the menu command by
    // selection, which is why two calls are expected below.
    m_page->slot_Folder_Clicked(0);
    m_page->slot_Act_OpenFolder();
    if (!present) {
        // A short wait, so that a call arriving late would still be noticed.
        QTest::qWait(50);
        QVERIFY(m_opened.opened.isEmpty());
        QVERIFY(m_fileManager.shown.isEmpty());
        return;
    }
    // Links in the path are resolved, because the folder of the test may itself be reached through
    // one.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (m_bus) {
        QTRY_COMPARE_WITH_TIMEOUT(m_fileManager.shown.size(), 2, 30000);
        for (const QStringList &uris : qAsConst(m_fileManager.shown)) {
            QCOMPARE(uris.size(), 1);
            // Strict parsing accepts only a properly encoded address, and decoding it must give
            // back the exact path, quotes and line breaks included.
            QCOMPARE(QUrl(uris.first(), QUrl::StrictMode).toLocalFile(), canonical);
        }
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_opened.opened.size(), 2, 30000);
        QCOMPARE(m_opened.opened.first(), QUrl::fromLocalFile(QFileInfo(canonical).absolutePath()));
    }
    // Had the "command" name been run by a shell, it would have created a file of this name.
    QVERIFY(!QFileInfo::exists(QFileInfo(path).absolutePath() + QStringLiteral("/pwned")));
}

void tst_DownloadPage::historyAndHelp()
{
    makePage();
    QSignalSpy records(m_page, &M_Download_Widget3::signal_loadDownloadRecords);
    QTest::mouseClick(m_page->recordsButton(), Qt::LeftButton);
    // The queue is empty, so its tab shows the hint, and with it the second button that leads to
    // the download records.
    m_page->bntDownloadBlock_Click();
    QTest::mouseClick(m_page->hintButton(), Qt::LeftButton);
    QCOMPARE(records.size(), 2);
    QTest::mouseClick(m_page->helpButton(), Qt::LeftButton);
    QCOMPARE(m_opened.opened.size(), 1);
    // The help page is looked up on the same service that the environment provides for the test.
    QCOMPARE(m_opened.opened.first().toString(), m_env.service().baseUrl() + QStringLiteral("/help2014/8.htm"));
}

// Creates the application object and runs the private slots in the order of their declaration. The
// class is declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(tst_DownloadPage)
#include "tst_downloadpage.moc"
