// The player bar's buttons that act on the playing track: favourites (a
// folder menu to add, a confirmation to remove), download, comment and
// share, the listeners card and page and the author's page; local files and
// signed-out members; and overlapping jobs that each reach their own
// handler.

#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QtTest>

#include "database/entity_folder.h"
#include "playerbartestsupport.h"
#include "poolwait.h"
#include "playback/entity_music.h"
#include "service/entity_musicifo.h"
#include "web/comment_dialog.h"
#include "downloads/downloaddialog.h"
#include "web/mainrightmiddlewidget.h"
#include "web/share_dialog.h"
#include "account/signindialog.h"
#include "web/ting_dialog.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"
#include "widgets/roundimageview.h"
#include "dialogs/dingcai_dialog.h"

using namespace PlayerBarTest;

// Drives a player bar in a test window against a local fake service and judges it from outside: by
// the requests that arrive, the toast, the button pictures, the dialogs that open and the calls
// recorded on the main window. A typical test sets the service's answers, plays a track, puts a
// ModalCloser in place and then clicks. The closer has to exist before the click, because a
// question box is dealt with while the click is still running. Jobs run on the thread pool, so a
// check that nothing was sent comes after PoolWait::drained(). The service and several global
// variables are shared by the tests, so init() puts them back before each one.
class tst_PlayerBarActions : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. A failed check here makes Qt Test skip them all, so no test runs
    // without its service.
    void initTestCase()
    {
        QVERIFY(startWorld(m_home, m_service));
        const QByteArray page = "<html><body>page</body></html>";
        // The pages that the web dialogs and the author view load get a plain answer. init() does
        // not set these routes again, so a test that replaced one would change it for the tests
        // after it.
        for (const char *path : {"/index.asp", "/fenXiang.asp", "/tingList.asp", "/txt/zhouZhe/index.asp"})
            m_service.setRoute(QLatin1String(path), page, 200, "text/html; charset=utf-8");
    }

    // Runs before every test function and every data row. Requests and failures left by the row
    // before would spoil the request counts. The routes are set again because rows such as
    // "failed" replace them with a 500 answer.
    void init()
    {
        resetGlobals();
        m_service.clearRequests();
        m_service.clearFailures();
        // The statistics route has no default here: a test that needs statistics sets its own
        // before it starts the track, since the favourites state and the counts come from that
        // answer.
        m_service.setRoute(segmentsPath(), segments({}));
        m_service.setRoute(popularityPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("ok")));
        // The second folder name holds an ampersand on purpose: Qt menus read a single one as a
        // shortcut mark, so the name shows whether the bar escapes it.
        m_service.setRoute(foldersPath(), folderAnswer({{QStringLiteral("11"), QStringLiteral("默认歌单")},
                                                        {QStringLiteral("12"), QStringLiteral("派对 & 夜店")}}));
        m_service.setRoute(addPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("收藏成功")));
        m_service.setRoute(removePath(), actionAnswer(QStringLiteral("1"), QStringLiteral("已取消收藏")));
    }

    // The rows sit on both sides of the length limits: 5 and 10 digits are service tracks, 4 and
    // 11 are not. A local file's 13-digit key falls outside by its length alone, and an empty id
    // is refused too.
    void serviceTrack_data()
    {
        QTest::addColumn<QString>("musicId");
        QTest::addColumn<bool>("service");
        QTest::newRow("five digits") << "12345" << true;
        QTest::newRow("ten digits") << "1234567890" << true;
        QTest::newRow("four digits") << "1234" << false;
        QTest::newRow("eleven characters") << "12345678901" << false;
        QTest::newRow("clock key of a local file") << "1734567890123" << false;
        QTest::newRow("none") << "" << false;
    }
    void serviceTrack()
    {
        QFETCH(QString, musicId);
        QFETCH(bool, service);
        QCOMPARE(MainLeftTopWidget::isServiceTrack(musicId), service);
    }

    // --- favourites -----------------------------------------------------------------

    void addThroughTheFolderMenu()
    {
        // A plus sign in a query string is commonly read as a space, so this name arrives whole
        // only if the bar encodes it.
        signIn(QStringLiteral("a+b"));
        std::unique_ptr<Window> w = startTrack(QStringLiteral("0"));
        auto *collect = button(*w, "bntCollect");

        QStringList entries;
        bool headingDisabled = false;
        QStringList seen;
        // The menu's closer ends with this block, before the removal below.
        {
            // Runs when a modal window appears. It copies what the menu shows before choosing, as
            // the menu closes once an entry is chosen. Any other modal is closed, so that it
            // cannot block the test, and still turns up in the list of seen windows.
            ModalCloser closer([&](QWidget *modal) {
                if (auto *menu = qobject_cast<QMenu *>(modal)) {
                    for (QAction *action : menu->actions()) {
                        if (!action->isSeparator())
                            entries << action->text();
                    }
                    // The first entry is a heading and not a folder, so it must not be open to
                    // choosing.
                    headingDisabled = !menu->actions().first()->isEnabled();
                    // The entry is looked up by its shown text, with the ampersand doubled. The
                    // service sent "派对 & 夜店", the menu holds "派对 && 夜店", and the user sees a
                    // single ampersand.
                    chooseMenuEntry(menu, QStringLiteral("派对 && 夜店"));
                    return;
                }
                modal->close();
            });
            collect->click();
            // The request is awaited before the toast: if the test fails, this tells a change that
            // was never sent from an answer that was not shown.
            QVERIFY(m_service.waitForRequests(1, 30000, addPath()));
            QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("音乐已收藏."), 30000);
            // Copied out because the closer is destroyed at the end of the block, while the checks
            // come after it.
            seen = closer.seen;
        }
        QCOMPARE(seen, QStringList{QStringLiteral("QMenu")});
        QCOMPARE(entries, (QStringList{QStringLiteral("添加云收藏"), QStringLiteral("默认歌单"),
                                       QStringLiteral("派对 && 夜店")}));
        QVERIFY(headingDisabled);
        QCOMPARE(m_service.requestsFor(foldersPath()).first().queryValue(QStringLiteral("HYname")),
                 QStringLiteral("a+b"));
        const RecordedRequest add = m_service.requestsFor(addPath()).first();
        QCOMPARE(add.queryValue(QStringLiteral("HYname")), QStringLiteral("a+b"));
        // Folder 12 is the second one, so this proves that the chosen entry decides the folder. A
        // bar that took the first would send 11.
        QCOMPARE(add.queryValue(QStringLiteral("folderID")), QStringLiteral("12"));
        QCOMPARE(add.queryValue(QStringLiteral("music_ID")), QStringLiteral("12345"));
        QCOMPARE(collect->picName(), QStringLiteral(":/sysButton/player_collectted"));
        // The statistics record in memory has to follow the change as well as the picture, because
        // the next press goes by the favourites state.
        QCOMPARE(w->bar->statisticsRecord()->SCgequ, QStringLiteral("1"));
        // The two fetched folders stay in the global list. Other tests fill that list by hand to
        // start with the folders already known.
        QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);

        // The next press offers the removal; cancelling sends nothing.
        QString question;
        ModalCloser cancel([&](QWidget *modal) {
            if (auto *box = qobject_cast<MsgBox *>(modal)) {
                question = box->messageText();
                box->cancelButton()->click();
                return;
            }
            modal->close();
        });
        collect->click();
        // Compared straight after the click without waiting: the box has been shown and answered
        // by the time click() returns.
        QCOMPARE(question, QStringLiteral("你真的要取消收藏吗?"));
        // A removal sent by mistake would go out from a pool job, so the count of zero means
        // something only once the pool is empty.
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requestsFor(removePath()).size(), 0);
    }

    // Four outcomes of an add. The accepted row sends the message "x" but expects the bar's fixed
    // text, while the refusal expects the service's own words. A 500 and an answer without a
    // record both end in the general failure text.
    void addAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("collected");
        QTest::newRow("added") << actionAnswer(QStringLiteral("1"), QStringLiteral("x")) << 200 << "音乐已收藏." << true;
        QTest::newRow("refused") << actionAnswer(QStringLiteral("0"), QStringLiteral("收藏夹已满")) << 200 << "收藏夹已满"
                                 << false;
        QTest::newRow("failed") << QByteArray() << 500 << "音乐收藏失败." << false;
        QTest::newRow("no record") << FakeAnswers::document("") << 200 << "音乐收藏失败." << false;
    }
    void addAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, collected);
        // Replaces the success answer from init() for this row only; init() restores it before the
        // next.
        m_service.setRoute(addPath(), answer, status);
        signIn(QStringLiteral("alice"));
        std::unique_ptr<Window> w = startTrack(QStringLiteral("0"));
        ModalCloser closer([](QWidget *modal) { chooseMenuEntry(modal, QStringLiteral("默认歌单")); });
        button(*w, "bntCollect")->click();
        QVERIFY(m_service.waitForRequests(1, 30000, addPath()));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), toast, 30000);
        // Picture and record are checked together: on anything but success both must stay at "not
        // collected", or the next press would offer to remove a track that was never filed.
        QCOMPARE(button(*w, "bntCollect")->picName(), collected ? QStringLiteral(":/sysButton/player_collectted")
                                                                : QStringLiteral(":/sysButton/player_collect"));
        QCOMPARE(w->bar->statisticsRecord()->SCgequ, collected ? QStringLiteral("1") : QStringLiteral("0"));
    }

    // An empty folder list and a failed request are treated alike: without a folder there is
    // nothing to choose, so the member gets a message in place of an empty menu.
    void noFolders_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::newRow("empty list") << FakeAnswers::list({}) << 200;
        QTest::newRow("failed") << QByteArray() << 500;
    }
    void noFolders()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        m_service.setRoute(foldersPath(), answer, status);
        signIn(QStringLiteral("alice"));
        std::unique_ptr<Window> w = startTrack(QStringLiteral("0"));
        ModalCloser closer;
        button(*w, "bntCollect")->click();
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("获取收藏列表失败，请稍后再试。"), 30000);
        // No menu may have opened, not even one with just the heading. The closer without a
        // handler is there to record any modal that does.
        QVERIFY(closer.seen.isEmpty());
        QCOMPARE(m_service.requestsFor(addPath()).size(), 0);
    }

    void removeAfterConfirmation_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("listClearedMeanwhile");
        QTest::newRow("removed") << actionAnswer(QStringLiteral("1"), QStringLiteral("已取消收藏")) << 200 << "已取消收藏"
                                 << true << false;
        QTest::newRow("refused") << actionAnswer(QStringLiteral("0"), QStringLiteral("不能取消")) << 200 << "不能取消"
                                 << false << false;
        QTest::newRow("failed") << QByteArray() << 500 << "删除收藏音乐失败，请稍后再试." << false << false;
        // The playing list is cleared (its track freed) while the question
        // is open: the track asked about is still the one removed.
        QTest::newRow("list cleared while asking")
            << actionAnswer(QStringLiteral("1"), QStringLiteral("已取消收藏")) << 200 << "已取消收藏" << true << true;
    }
    // Starts from a collected track, so the press asks first. The answer to the request, and not
    // the OK click, decides whether the heart empties: after a refusal or a 500 it stays filled
    // and the record stays "1".
    void removeAfterConfirmation()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(bool, removed);
        QFETCH(bool, listClearedMeanwhile);
        m_service.setRoute(removePath(), answer, status);
        signIn(QStringLiteral("alice"));
        std::unique_ptr<Window> w = startTrack(QStringLiteral("1"));
        auto *collect = button(*w, "bntCollect");
        QCOMPARE(collect->picName(), QStringLiteral(":/sysButton/player_collectted"));
        QString title;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *box = qobject_cast<MsgBox *>(modal)) {
                title = box->titleText();
                // Clearing happens inside the handler, so the question is still open and the bar
                // is in the middle of its click. A bar that read the track from the list only
                // after the answer would find nothing there.
                if (listClearedMeanwhile)
                    player()->playListManager()->currentPlayList()->clear();
                box->okButton()->click();
                return;
            }
            modal->close();
        });
        collect->click();
        QCOMPARE(title, QStringLiteral("问题"));
        QVERIFY(m_service.waitForRequests(1, 30000, removePath()));
        const RecordedRequest remove = m_service.requestsFor(removePath()).first();
        QCOMPARE(remove.queryValue(QStringLiteral("HYname")), QStringLiteral("alice"));
        // In the row that clears the list, this id can only come from what the bar noted before it
        // asked.
        QCOMPARE(remove.queryValue(QStringLiteral("music_ID")), QStringLiteral("12345"));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(), toast, 30000);
        QCOMPARE(collect->picName(), removed ? QStringLiteral(":/sysButton/player_collect")
                                             : QStringLiteral(":/sysButton/player_collectted"));
        QCOMPARE(w->bar->statisticsRecord()->SCgequ, removed ? QStringLiteral("0") : QStringLiteral("1"));
    }

    void overlappingJobsReachTheirOwnHandlers_data()
    {
        QTest::addColumn<QString>("slowPath");
        QTest::newRow("popularity record slower") << popularityPath();
        QTest::newRow("favourites add slower") << addPath();
    }
    // Two jobs run at once and finish in a chosen order, once with each of them last. If their
    // results were mixed up, the popularity answer could end up in the toast or the heart could
    // miss its change.
    void overlappingJobsReachTheirOwnHandlers()
    {
        QFETCH(QString, slowPath);
        // Its answer waits until the other request has been answered too.
        m_service.holdNext(slowPath);
        signIn(QStringLiteral("alice"));
        std::unique_ptr<Window> w = startTrack(QStringLiteral("0"));
        // With the folders already known, the press opens the menu without a folder request, so
        // the popularity record and the add are the two jobs that overlap.
        GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>{new Entity_Folder{11, QStringLiteral("默认歌单"), 0}};

        // The popularity record falls due at second 240 ...
        ticks(w->bar, 240);
        // ... while the member adds the track to the favourites.
        ModalCloser closer([](QWidget *modal) { chooseMenuEntry(modal, QStringLiteral("默认歌单")); });
        // The popularity request may still be running at this point. Both requests are awaited
        // below before the order of their answers is checked.
        button(*w, "bntCollect")->click();
        QVERIFY(m_service.waitForRequests(1, 30000, addPath()));
        QVERIFY(m_service.waitForRequests(1, 30000, popularityPath()));
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 1, 30000);
        // The two rows need different signs that the quicker job is done. When the popularity
        // answer is held, the favourites toast shows it. When the add is held, nothing visible
        // changes, so the test waits until one pool thread is left, the one with the held request.
        if (slowPath == popularityPath())
            QTRY_COMPARE_WITH_TIMEOUT(toastText(), QStringLiteral("音乐已收藏."), 30000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 1, 30000);
        m_service.releaseHeld();
        QVERIFY(PoolWait::drained());
        // The popularity answer carries the message "ok". The toast must still hold the favourites
        // text after both jobs are done, whichever came last.
        QCOMPARE(toastText(), QStringLiteral("音乐已收藏."));
        QCOMPARE(button(*w, "bntCollect")->picName(), QStringLiteral(":/sysButton/player_collectted"));
    }

    // A slow service: the member presses the heart again before the answer
    // to his first press has come. The button still shows the state before;
    // the second press must neither send the change again nor ask about it.
    void secondPressWhileTheAnswerIsOnItsWay_data()
    {
        QTest::addColumn<QString>("collected");
        QTest::addColumn<bool>("foldersKnown");
        QTest::addColumn<QString>("heldPath");
        QTest::addColumn<QString>("sentPath");
        QTest::addColumn<QString>("picture");
        QTest::newRow("adding") << "0" << true << addPath() << addPath() << ":/sysButton/player_collectted";
        QTest::newRow("removing") << "1" << true << removePath() << removePath() << ":/sysButton/player_collect";
        QTest::newRow("folder list on its way")
            << "0" << false << foldersPath() << addPath() << ":/sysButton/player_collectted";
    }
    // Holds one answer back, presses twice, then lets it go. One change in all may reach the
    // service. In the folder list row the held request is the list and the change is the add that
    // follows it, so the two paths differ.
    void secondPressWhileTheAnswerIsOnItsWay()
    {
        QFETCH(QString, collected);
        QFETCH(bool, foldersKnown);
        QFETCH(QString, heldPath);
        QFETCH(QString, sentPath);
        QFETCH(QString, picture);
        // The hold is set before the first press, so the answer cannot slip through between the
        // two presses.
        m_service.holdNext(heldPath);
        signIn(QStringLiteral("alice"));
        std::unique_ptr<Window> w = startTrack(collected);
        if (foldersKnown)
            GlobalVariables::g_CollectFolderList =
                new QList<Entity_Folder *>{new Entity_Folder{11, QStringLiteral("默认歌单"), 0}};
        // Each press gets a closer of its own: the question box is one
        // shared dialog, and a closer acts once on a dialog.
        const auto answer = [](QWidget *modal) {
            if (auto *box = qobject_cast<MsgBox *>(modal)) {
                box->okButton()->click();
                return;
            }
            chooseMenuEntry(modal, QStringLiteral("默认歌单"));
        };
        auto *collect = button(*w, "bntCollect");
        {
            ModalCloser first(answer);
            collect->click();
            // Once the service holds the request, the first press is surely on its way and
            // unanswered, which is the state the second press has to meet.
            QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 1, 30000);
        }
        {
            ModalCloser second(answer);
            collect->click();
            // Checked before the release. In the folder list row the menu of the first press
            // appears only after it, and this same closer then answers it. That is why the closer
            // has to live to the end of the block.
            QCOMPARE(second.seen, QStringList());

            m_service.releaseHeld();
            QVERIFY(m_service.waitForRequests(1, 30000, sentPath));
            QTRY_COMPARE_WITH_TIMEOUT(collect->picName(), picture, 30000);
            // Waits out any further job, so that a second change sent late would still be counted
            // below.
            QVERIFY(PoolWait::drained());
        }
        QCOMPARE(m_service.requestsFor(heldPath).size(), 1);
        QCOMPARE(m_service.requestsFor(sentPath).size(), 1);

        // Once answered, the heart offers the other change again.
        ModalCloser third(answer);
        collect->click();
        // The other change needs a dialog again: after an add the question box, after a removal
        // the folder menu. A bar that never dropped its "busy" state would show neither, and the
        // wait would run out.
        QTRY_VERIFY_WITH_TIMEOUT(!third.seen.isEmpty(), 30000);
        QVERIFY(PoolWait::drained());
    }

    // --- sign-in and local files --------------------------------------------------

    void signedOutGetsTheSignIn_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("favourites") << "bntCollect";
        QTest::newRow("download") << "bntDownload";
    }
    // Both buttons need an account. A signed-out press opens the sign-in dialog and sends nothing,
    // and the dialog's sign-in signal has to get through to the main window.
    void signedOutGetsTheSignIn()
    {
        QFETCH(QString, buttonName);
        std::unique_ptr<Window> w = startTrack(QStringLiteral("0"));
        // Starting the track has already sent requests. startTrack() has waited for them, so after
        // this the log holds only what the press causes.
        m_service.clearRequests();
        ModalCloser closer([](QWidget *modal) {
            // Emitting the signal by hand stands in for a finished sign-in. The text "{}" is
            // passed on unchanged, as the recorded call shows.
            if (auto *signin = qobject_cast<SigninDialog *>(modal))
                emit signin->signal_userQQLogin(QStringLiteral("{}"));
            modal->close();
        });
        button(*w, buttonName.toLatin1().constData())->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("SigninDialog")}, 20000);
        QCOMPARE(w->window->calls, QStringList{QStringLiteral("slot_userQQLogin({})")});
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_service.requests().size(), 0);
        QCOMPARE(toastText(), QString());
    }

    void localFile_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("favourites") << "bntCollect" << "";
        QTest::newRow("download") << "bntDownload" << "";
        QTest::newRow("comment") << "bntComment" << "Comment_Dialog";
        QTest::newRow("share") << "bntShare" << "Share_Dialog";
    }
    // Favourites and download refuse a local file with a toast, while comment and share still
    // open, with page id 0 as the file has no id at the service.
    void localFile()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, dialog);
        signIn(QStringLiteral("alice"));
        Window w;
        play({localTrack(QStringLiteral("本地歌"))});
        // Gives the bar an empty statistics record directly, as no track start has fetched one
        // here.
        w.bar->handleDownloadMusicInfo(new Entity_MusicIfo);
        // Starts at -1 and not 0, so that a page really opened for id 0 can be told from no page
        // at all.
        int pageId = -1;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *comment = qobject_cast<Comment_Dialog *>(modal))
                pageId = comment->musicId();
            if (auto *share = qobject_cast<Share_Dialog *>(modal)) {
                pageId = share->musicId();
                QCOMPARE(share->musicName(), QStringLiteral("本地歌"));
            }
            modal->close();
        });
        button(w, buttonName.toLatin1().constData())->click();
        QVERIFY(PoolWait::drained());
        if (dialog.isEmpty()) {
            QCOMPARE(toastText(), QStringLiteral("本地音乐不能操作."));
            QVERIFY(closer.seen.isEmpty());
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{dialog}, 20000);
            QCOMPARE(pageId, 0);
            QCOMPARE(toastText(), QString());
        }
    }

    // Opens the dialog from the playing list alone, since no statistics have been fetched. The two
    // signals are emitted inside the handler while the dialog is alive, and the main window must
    // record them in the same order.
    void downloadOpensItsDialog()
    {
        signIn(QStringLiteral("alice"));
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        qint64 priced = 0;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *download = qobject_cast<DownloadDialog *>(modal)) {
                // A dialog without a track counts as 0, so a missing track fails the comparison
                // below and does not crash the test.
                priced = download->music() ? download->music()->musicid : 0;
                emit download->signal_ChangeToDownloadTab();
                emit download->signal_ChongJi();
            }
            modal->close();
        });
        button(w, "bntDownload")->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("DownloadDialog")}, 20000);
        QCOMPARE(priced, qint64(12345));
        QCOMPARE(w.window->calls,
                 (QStringList{QStringLiteral("slot_ChangeToDownloadTab()"), QStringLiteral("slot_ChongJi()")}));
    }

    // The member deletes the playing track from its list: the next row
    // becomes current while the deleted track plays on with its statistics
    // shown. The buttons must not act on that next track: no purchase, no
    // favourites change, no page of a track the member did not choose.
    void playingTrackRemovedFromItsList_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("favourites (the track shown as collected)") << "bntCollect";
        QTest::newRow("download") << "bntDownload";
        QTest::newRow("comment") << "bntComment";
        QTest::newRow("share") << "bntShare";
        QTest::newRow("listeners page") << "lblTingWord";
    }
    void playingTrackRemovedFromItsList()
    {
        QFETCH(QString, buttonName);
        signIn(QStringLiteral("alice"));
        // The track is reported as collected, so a wrong press on the heart would ask for removal.
        // The closer would answer OK, and a removal request for the next track would give the
        // mistake away.
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("1"),
                                                        {QStringLiteral("1")}));
        Window w;
        PlayListModel *list = play({track(QStringLiteral("12345"), QStringLiteral("Mix")),
                                    track(QStringLiteral("67890"), QStringLiteral("Next"))});
        QVERIFY(list);
        w.bar->slot_playMusic(QString());
        QVERIFY(PoolWait::drained());
        QVERIFY(w.bar->statisticsRecord());
        list->removeAt(0);
        // Makes sure the trap is set: 67890 is now current while the bar still shows 12345.
        // Otherwise the checks below would pass without proving anything.
        QCOMPARE(list->currentItem()->value(PlayListItem::MusicId), QStringLiteral("67890"));
        m_service.clearRequests();

        ModalCloser closer([](QWidget *modal) {
            if (auto *box = qobject_cast<MsgBox *>(modal)) {
                box->okButton()->click();
                return;
            }
            modal->close();
        });
        // Looked up as a general button because the rows mix the picture buttons with the
        // listeners label.
        w.bar->findChild<QAbstractButton *>(buttonName)->click();
        QVERIFY(PoolWait::drained());
        // The closer reports modal windows only. The loop adds dialogs that are visible without
        // being modal, so a page opened that way is caught too.
        QStringList shown = closer.seen;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && qobject_cast<QDialog *>(top))
                shown << QLatin1String(top->metaObject()->className());
        }
        QCOMPARE(shown, QStringList());
        QCOMPARE(m_service.requestsFor(removePath()).size(), 0);
        QCOMPARE(m_service.requestsFor(addPath()).size(), 0);
    }

    // Service ids run past 32 bits: the pages open for the whole id.
    void pageIdsKeepSixtyFourBits_data()
    {
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<QString>("musicId");
        QTest::addColumn<qint64>("pageId");
        for (const char *name : {"bntComment", "bntShare"}) {
            const QByteArray tag(name);
            // 2147483647 is the largest value of a signed 32-bit integer. The next row is one
            // higher and would turn negative if the id passed through an int anywhere on its way
            // to the page.
            QTest::newRow(tag + " largest 32-bit id") << name << "2147483647" << Q_INT64_C(2147483647);
            QTest::newRow(tag + " one past 32 bits") << name << "2147483648" << Q_INT64_C(2147483648);
            QTest::newRow(tag + " ten digits") << name << "9999999999" << Q_INT64_C(9999999999);
            // Five characters, but not a number: the page opens with id 0, and not with the
            // leading 12.
            QTest::newRow(tag + " not a number") << name << "12a45" << Q_INT64_C(0);
        }
    }
    void pageIdsKeepSixtyFourBits()
    {
        QFETCH(QString, buttonName);
        QFETCH(QString, musicId);
        QFETCH(qint64, pageId);
        Window w;
        play({track(musicId, QStringLiteral("Mix"))});
        qint64 opened = -1;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *comment = qobject_cast<Comment_Dialog *>(modal))
                opened = comment->musicId();
            if (auto *share = qobject_cast<Share_Dialog *>(modal))
                opened = share->musicId();
            modal->close();
        });
        button(w, buttonName.toLatin1().constData())->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 20000);
        QCOMPARE(opened, pageId);
    }

    // A track list picked on the comment page reaches the main window as an addMusic call with its
    // text unchanged. The dialog emits the signal itself here, so no page script is needed.
    void commentSendsTracksToTheMainWindow()
    {
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        int pageId = -1;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *comment = qobject_cast<Comment_Dialog *>(modal)) {
                pageId = comment->musicId();
                emit comment->transferAddMusic(QStringLiteral("[1]"));
            }
            modal->close();
        });
        button(w, "bntComment")->click();
        QTRY_COMPARE_WITH_TIMEOUT(pageId, 12345, 20000);
        QCOMPARE(w.window->calls, QStringList{QStringLiteral("addMusic([1])")});
    }

    // --- listeners and author ------------------------------------------------------------

    void listenersCardAndPage()
    {
        m_service.setRoute(statisticsPath(),
                           statistics(QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("2"),
                                      {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")}));
        Window w;
        // A child widget counts as visible only when its window is shown, so without this the
        // checks on the card could not succeed.
        w.window->show();
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w.bar->slot_playMusic(QString());
        QTRY_VERIFY_WITH_TIMEOUT(w.bar->statisticsRecord(), 30000);
        auto *count = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        QEvent enter(QEvent::Enter);
        // The events are sent straight to the widget, so the result does not depend on where the
        // real mouse pointer is.
        QApplication::sendEvent(count, &enter);
        auto *card = w.bar->findChild<Dingcai_Dialog *>();
        QVERIFY(card);
        QVERIFY(card->isVisible());
        QCOMPARE(card->shownIds().size(), 5);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(count, &leave);
        QVERIFY(!card->isVisible());

        int pageId = -1;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *ting = qobject_cast<Ting_Dialog *>(modal))
                pageId = ting->musicId();
            modal->close();
        });
        w.bar->findChild<QPushButton *>(QStringLiteral("lblTingWord"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("Ting_Dialog")}, 20000);
        QCOMPARE(pageId, 12345);
    }

    // The card shows the listeners of the track it was opened for: it goes
    // when the next track starts, and leaving the count closes it even when
    // the statistics now in hand name no listener.
    void listenersCardGoesWithItsTrack()
    {
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"),
                                                        {QStringLiteral("1"), QStringLiteral("2")}));
        Window w;
        w.window->show();
        PlayListModel *list =
            play({track(QStringLiteral("12345"), QStringLiteral("Mix")), track(QStringLiteral("23456"), QStringLiteral("Next"))});
        w.bar->slot_playMusic(QString());
        QTRY_VERIFY_WITH_TIMEOUT(w.bar->statisticsRecord(), 30000);
        auto *count = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        QEvent enter(QEvent::Enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(count, &enter);
        auto *card = w.bar->findChild<Dingcai_Dialog *>();
        QVERIFY(card && card->isVisible());

        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")));
        QVERIFY(list->setCurrent(1));
        w.bar->slot_playMusic(QString());
        // Checked before the new statistics are awaited: the start of the track itself has to
        // close the card, not the answer that comes later.
        QVERIFY(!card->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(w.bar->statisticsRecord(), 30000);
        QApplication::sendEvent(count, &enter);
        // The new record names no listener, so pointing at the count must not bring up an empty
        // card or the previous track's.
        QVERIFY(!card->isVisible());

        // The answer for the same track replaced while the card is up.
        auto *listeners = new Entity_MusicIfo;
        *listeners->homeID << QStringLiteral("7");
        w.bar->handleDownloadMusicInfo(listeners);
        QApplication::sendEvent(count, &enter);
        QVERIFY(card->isVisible());
        // Swaps in a record without listeners while the card is open. If leaving closed the card
        // only when there are listeners, it would now stay on screen.
        w.bar->handleDownloadMusicInfo(new Entity_MusicIfo);
        QApplication::sendEvent(count, &leave);
        QVERIFY(!card->isVisible());
    }

    // Until a new track's statistics come, the bar shows none of the track
    // before's: its listener and comment counts, or its filled heart, on a
    // track the member never filed.
    void statisticsOfTheTrackBeforeGoWithIt()
    {
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("128"), QStringLiteral("1"), QStringLiteral("5")));
        Window w;
        w.window->show();
        PlayListModel *list =
            play({track(QStringLiteral("12345"), QStringLiteral("Mix")), track(QStringLiteral("23456"), QStringLiteral("Next"))});
        w.bar->slot_playMusic(QString());
        auto *listeners = w.bar->findChild<QPushButton *>(QStringLiteral("lblTingCount"));
        auto *comments = w.bar->findChild<QLabel *>(QStringLiteral("lblCommentCount"));
        auto *collect = button(w, "bntCollect");
        QTRY_COMPARE_WITH_TIMEOUT(listeners->text(), QStringLiteral("128人"), 30000);
        QVERIFY(listeners->isVisible());
        QVERIFY(comments->isVisible());
        QCOMPARE(collect->picName(), QStringLiteral(":/sysButton/player_collectted"));

        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("2")));
        // Keeps the second answer back so that the gap lasts as long as the checks need. The log
        // is cleared next, so that the wait for one request means the new track's and not the
        // first one's.
        m_service.holdNext(statisticsPath());
        m_service.clearRequests();
        QVERIFY(list->setCurrent(1));
        w.bar->slot_playMusic(QString());
        QVERIFY(m_service.waitForRequests(1, 30000, statisticsPath()));
        QVERIFY(!listeners->isVisible());
        QVERIFY(!comments->isVisible());
        QCOMPARE(collect->picName(), QStringLiteral(":/sysButton/player_collect"));

        m_service.releaseHeld();
        // After the release the new values fill in and the hidden counts come back, which shows
        // they were hidden for the gap and not for good.
        QTRY_COMPARE_WITH_TIMEOUT(listeners->text(), QStringLiteral("3人"), 30000);
        QVERIFY(listeners->isVisible());
        QCOMPARE(comments->text(), QStringLiteral("2"));
        QVERIFY(comments->isVisible());
    }

    // A plain home id becomes part of the picture's address. An id with a path or a query in it,
    // or no id, gives the built-in user picture, so "7/../../x" never ends up in an address.
    void authorPictureAddress_data()
    {
        QTest::addColumn<QString>("homeId");
        QTest::addColumn<QString>("picture");
        QTest::newRow("home id") << "777" << "/Pic120/777.jpg";
        QTest::newRow("path in the id") << "7/../../x" << ":/sysButton/user";
        QTest::newRow("query in the id") << "7?a=b" << ":/sysButton/user";
        QTest::newRow("local file") << "" << ":/sysButton/user";
    }
    void authorPictureAddress()
    {
        QFETCH(QString, homeId);
        QFETCH(QString, picture);
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"), 0, homeId)});
        w.bar->slot_playMusic(QString());
        const QString shown = w.bar->findChild<RoundImageView *>(QStringLiteral("authorPicture"))->picName();
        // Only the end is compared, because the front part of the address depends on where the
        // service is reached. On a mismatch the whole address is printed.
        QVERIFY2(shown.endsWith(picture), qPrintable(shown));
    }

    // A click on the picture asks for the author's page with the home id and the name, and the
    // space in "DJ Wave" must survive the query. With a local file the same click gives only a
    // toast.
    void authorPage()
    {
        Window w;
        // The view belongs to the test window and is deleted with it. The signal is connected here
        // by hand, so the test covers the bar and the view but not how the main window joins them.
        auto *web = new MainRightMiddleWidget(w.window.get());
        connect(w.bar, &MainLeftTopWidget::authorWanted, web, &MainRightMiddleWidget::loadAuthor);
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"), 0, QStringLiteral("777"),
                    QStringLiteral("DJ Wave"))});
        w.bar->slot_playMusic(QString());
        auto *author = w.bar->findChild<RoundImageView *>(QStringLiteral("authorPicture"));
        QTest::mouseClick(author, Qt::LeftButton);
        QVERIFY(m_service.waitForRequests(1, 30000, QStringLiteral("/txt/zhouZhe/index.asp")));
        const RecordedRequest page = m_service.requestsFor(QStringLiteral("/txt/zhouZhe/index.asp")).first();
        QCOMPARE(page.queryValue(QStringLiteral("HYhomeID")), QStringLiteral("777"));
        QCOMPARE(page.queryValue(QStringLiteral("UPLOADHY")), QStringLiteral("DJ Wave"));

        // A local file has no author.
        play({localTrack(QStringLiteral("本地歌"))});
        w.bar->slot_playMusic(QString());
        QTest::mouseClick(author, Qt::LeftButton);
        QCOMPARE(toastText(), QStringLiteral("本地音乐不能操作."));
    }

private:
    // A catalogue track playing, its statistics in with the given favourites
    // state.
    std::unique_ptr<Window> startTrack(const QString &collected)
    {
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("3"), collected, QStringLiteral("1")));
        auto w = std::make_unique<Window>();
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w->bar->slot_playMusic(QString());
        // Every request the start sent (statistics and segments) is answered
        // before the test clears the log or counts what its command sent.
        if (!PoolWait::drained() || !w->bar->statisticsRecord())
            qWarning("statistics did not arrive");
        // A failed start is only reported as a warning above: the QVERIFY macros leave with a
        // plain return, which a function with a return value cannot use. The caller's own checks
        // then fail.
        return w;
    }

    // Finds a picture button by its object name. A wrong name gives null, which the callers do not
    // test for, so the names must match those in the bar.
    static PushButton *button(const Window &w, const char *name)
    {
        return w.bar->findChild<PushButton *>(QLatin1String(name));
    }

    // Declared before the service and so destroyed after it: the temporary folder is still there
    // while the service shuts down.
    QTemporaryDir m_home;
    FakeService m_service;
};

// Supplies main() with an application object for the widgets. The moc output is included below
// because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(tst_PlayerBarActions)
#include "tst_playerbar_actions.moc"
