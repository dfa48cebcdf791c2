/*
 * Drives a real main window against a fake web service and checks what comes out at the far end:
 * requests the service receives, rows in the store, the state of the player and what the widgets
 * show. One environment, with its service and store, serves the whole run, while each test and
 * data row gets a window of its own, built in init and destroyed in cleanup. Input goes in as a
 * script run in the loaded page, a direct call of a window slot, a click or an emitted signal.
 * Since the service, the store and the global variables outlive a window, tests clear the request
 * log before the step they measure and use addresses or clean-up of their own to stay apart.
 */
#include <QWebFrame>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include "../windowtestsupport.h"
#include "deletewatch.h"
#include "fakeradio.h"
#include "database/entity_folder.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "soundcore.h"
#include "web/mainrightmiddlewidget.h"
#include "service/collectfolders.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainlefttopwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/miniwidget.h"
#include "transfer/m_transfer_widget.h"
#include "utility/playmode.h"
#include "window/mainrightwidget.h"
#include <QListWidget>
#include <QPushButton>
#include "widgets/listwidget.h"
#include "widgets/pushbutton.h"
#include "account/high_songtest_dialog.h"
#include "pages/m_music_widget3.h"
#include "account/signindialog.h"
#include "pages/m_radio_widget3.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"

// The main window as the meeting point: messages of the service's pages
// (sent by a page script through "api") reach their page, and tracks play;
// page loads asked for by key or address; sign-in, sign-out and change of
// member; the sound-quality test; the left column's relays.
class tst_Relays : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, with init and cleanup around every row. Renaming one of a pair without the other breaks
    // the link.
    void pageMessagesReachTheirPage_data();
    void pageMessagesReachTheirPage();
    void pageTrackIsStoredAndPlays();
    void loadUrlKeys_data();
    void loadUrlKeys();
    void signInAndOutRelayed();
    void changeUserNeedsMember();
    void changeUserCancelledStaysSignedOut();
    void soundQualityTestKeepsOnlyNewestConnected();
    void soundQualityTestAgainStopsTheSample();
    void leftColumnRelays();
    void viewRequestsReachTheWindow_data();
    void viewRequestsReachTheWindow();

private:
    QWebView *view() const { return WebTest::engineView(m_window->rightWidget()->webHost()->pageView()); }
    MainLeftMiddleWidget *strip() const { return m_window->leftWidget()->middleWidget(); }
    // Runs in the page's main frame and returns once the script has finished, so a check can
    // follow directly for whatever the window does within the call. Anything later needs a waiting
    // check.
    QVariant runScript(const QString &script) const { return view()->page()->mainFrame()->evaluateJavaScript(script); }
    static QString trackMessage(const QString &id, const QString &name, const QString &path);

    // Declared before the window, so it is destroyed after it: the window's service and store are
    // still there while the window goes.
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_Relays::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

void tst_Relays::init()
{
    // Settings are reset before the window is built, so that it starts from them and not from what
    // the previous row left.
    WindowTest::resetSettings();
    m_env->service().clearRequests();
    m_window = WindowTest::makeWindow();
    // The home page of the fake service, with the bridge in it.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->rightWidget()->firstPageLoaded(), 60000);
    // A loaded page is not enough: the tests call functions of the api object, and a script that
    // runs before the bridge is in the page would fail without reaching the window.
    QTRY_VERIFY_WITH_TIMEOUT(runScript(QStringLiteral("typeof api")).toString() == QLatin1String("object"), 30000);
}

void tst_Relays::cleanup()
{
    // Playback is stopped while the window still exists. The player belongs to the process, not to
    // the window, and sound from one row would otherwise carry on into the next. There may be no
    // player yet, hence the check.
    if (SoundCore::instance())
        SoundCore::instance()->stop();
    m_window.reset();
    WindowTest::hideToast();
}

QString tst_Relays::trackMessage(const QString &id, const QString &name, const QString &path)
{
    // The name is percent-encoded, which leaves plain ASCII without quotes. All three values go in
    // through one arg call, which replaces the markers in a single pass: a piece of the encoded
    // name such as %88 is not taken for a marker, as it could be with chained calls.
    return QStringLiteral("{\"a\":\"%1\",\"b\":\"%2\",\"c\":\"%3\",\"d\":\"185\",\"e\":\"2.9M\",\"f\":\"dj\","
                          "\"g\":\"1\",\"h\":\"77\",\"i\":\"3\",\"j\":\"0\"}")
        .arg(id, QString::fromLatin1(QUrl::toPercentEncoding(name)), path);
}

void tst_Relays::pageMessagesReachTheirPage_data()
{
    QTest::addColumn<QString>("bridgeSignal");
    QTest::addColumn<QString>("musicToast");    // the my-music page's notice, or empty
    QTest::addColumn<bool>("stored");           // the track is in a local list
    QTest::addColumn<int>("radioAdds");       // the station joins the radio list
    QTest::addColumn<int>("radioCollects");   // the radio page asks a signed-out member to sign in

    // The counts in the last two columns are used only as yes or no.
    QTest::newRow("add and play") << "addMusic" << "音乐成功添加" << true << 0 << 0;
    // The message's only object names the list: a list, but no track.
    QTest::newRow("add to named list and play") << "addMusicWithFolder" << "音乐成功添加" << false << 0 << 0;
    QTest::newRow("append") << "appendMusicToList" << "音乐成功添加" << true << 0 << 0;
    QTest::newRow("append to named list") << "appendMusicToListWidthFolder" << "音乐成功添加" << true << 0 << 0;
    QTest::newRow("collect track") << "addCollectMusic" << QString() << false << 0 << 0;
    QTest::newRow("add station") << "addRadio" << QString() << false << 1 << 0;
    QTest::newRow("collect station") << "addCollectRadio" << QString() << false << 0 << 1;
    QTest::newRow("collect uploader") << "addGuangZhuAuthor" << QString() << false << 0 << 1;
}

void tst_Relays::pageMessagesReachTheirPage()
{
    // Each row sends the same track message through another bridge function, then checks all the
    // effects, including those that must not happen: a row with stored false fails if the track
    // turns up in a local list.
    QFETCH(QString, bridgeSignal);
    QFETCH(QString, musicToast);
    QFETCH(bool, stored);
    QFETCH(int, radioAdds);
    QFETCH(int, radioCollects);

    // A notice left from before must not satisfy the comparison below.
    WindowTest::hideToast();
    // An address of each row's own: the store outlives the rows.
    const QString path = QStringLiteral("/dj/%1/51234.mp3").arg(qHash(QByteArray(QTest::currentDataTag())));
    // The path is worked out once and used both in the message and in the lookup, so the row finds
    // its own track and not one stored by an earlier row.
    const QString message = trackMessage(QStringLiteral("51234"), QStringLiteral("舞曲"), path);
    // Collecting needs a member: nobody is signed in, so the page asks.
    const bool asks = radioCollects > 0 || bridgeSignal == QLatin1String("addCollectMusic");
    // The collect track row has 0 in radioCollects and still expects the dialog, which is why its
    // bridge function is also tested by name above. The watch is set before the message is sent,
    // so a dialog that opens during the script call is caught too.
    bool signInShown = false;
    if (asks)
        WindowTest::whenModal([&signInShown](QWidget *shown) {
            signInShown = qobject_cast<SigninDialog *>(shown) != nullptr;
            shown->close();
        });
    // The message can stand between single quotes as it is, because its JSON uses double quotes
    // only and the encoded name holds neither kind.
    runScript(QStringLiteral("api.%1('%2')").arg(bridgeSignal, message));

    if (!musicToast.isEmpty())
        QCOMPARE(WindowTest::toastText(), musicToast);
    // The track is looked up by its path, so the same id in every row does no harm here.
    QCOMPARE(!WindowTest::store()->findLocalMusicKey(path).isEmpty(), stored);
    QCOMPARE(WindowTest::store()->checkIsExistRadio(51234), radioAdds > 0);
    if (asks)
        QTRY_VERIFY_WITH_TIMEOUT(signInShown, 20000);
    // Checked in every row: those that ask nothing must leave the flag false.
    QCOMPARE(signInShown, asks);
    if (radioAdds) {
        const RadioModel *radios = strip()->radioPage()->manager()->selectedPlayList();
        // The last entry is the end marker, so the newest station is the one before it: with one
        // station the count is 2 and the station is at index 0.
        QCOMPARE(radios->item(radios->count() - 2)->radioID(), QStringLiteral("51234"));
        QVERIFY(radios->item(radios->count() - 1)->isEndMarker());
        // The station's id is the same in every row and the store outlives the row. Left in, it
        // would make the next rows, which expect no such station, fail.
        WindowTest::store()->deleteRadio(51234);
    }
    // A station from a page brings the radio page forward.
    if (radioAdds)
        QCOMPARE(GlobalVariables::g_CurrentPage, 2);
}

void tst_Relays::pageTrackIsStoredAndPlays()
{
    // The file must be on the service before the message is sent, since the track starts at once
    // and the engine fetches it from there.
    m_env->service().setFile(QStringLiteral("/dj/relay/61234.wav"), ToneFiles::wavBytes(4.0), "audio/wav");
    const QString message =
        trackMessage(QStringLiteral("61234"), QStringLiteral("网页舞曲"), QStringLiteral("/dj/relay/61234.wav"));
    runScript(QStringLiteral("api.addMusic('%1')").arg(message));

    // Stored in the default list, shown, current and started.
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 1);
    QCOMPARE(PlayListManager::instance()->currentPlayList(), shown);
    PlayListItem *current = shown->currentItem();
    QVERIFY(current);
    // The name went out percent-encoded and must come back decoded.
    QCOMPARE(current->value(PlayListItem::Name), QStringLiteral("网页舞曲"));
    QVERIFY(WindowTest::store()->checkIsExistFolderMusic(1, QStringLiteral("/dj/relay/61234.wav")));
    QCOMPARE(SoundCore::instance()->mname(), QStringLiteral("网页舞曲"));
    // The engine asks the media server for it.
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/dj/relay/61234.wav")));
    // Starting is not immediate: the file has to be fetched first, so this check waits while the
    // ones on the list do not.
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);

    // Appending the same track again neither duplicates nor plays.
    SoundCore::instance()->stop();
    // Counted after the first message, so the track is already in it; an equal count afterwards
    // means no second copy.
    const int rows = shown->count();
    runScript(QStringLiteral("api.appendMusicToList('%1')").arg(message));
    QCOMPARE(PlayListManager::instance()->selectedPlayList()->count(), rows);
    QCOMPARE(SoundCore::instance()->state(), Qmmp::Stopped);
}

void tst_Relays::loadUrlKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expectedPath");   // empty: nothing loads

    // An expected path is the one the service must be asked for. The row that differs only in case
    // shows that keys are compared exactly.
    QTest::newRow("iPhone") << "iPhone" << "/iPhone.htm";
    QTest::newRow("Android") << "Android" << "/android.htm";
    QTest::newRow("another case is no key") << "iphone" << QString();
    // The marker stands for the fake service's address, which the test puts in before the call.
    QTest::newRow("a web address") << "@BASE@/txt/any.htm" << "/txt/any.htm";
    QTest::newRow("a local file") << "file:///etc/passwd" << QString();
    QTest::newRow("a script") << "javascript:alert(1)" << QString();
}

void tst_Relays::loadUrlKeys()
{
    QFETCH(QString, key);
    QFETCH(QString, expectedPath);
    key.replace(QLatin1String("@BASE@"), m_env->service().baseUrl());
    const QUrl before = view()->url();
    // The home page loaded in init has left requests in the log; without this the check for no
    // requests would fail.
    m_env->service().clearRequests();
    m_window->loadURL(key);
    if (expectedPath.isEmpty()) {
        // A load that does not happen gives no signal to wait for, so the row allows 300 ms for
        // one to start and then checks that neither the address nor the request log has changed.
        QTest::qWait(300);
        QCOMPARE(view()->url(), before);
        QVERIFY(m_env->service().requests().isEmpty());
        return;
    }
    QVERIFY(m_env->service().waitForRequests(1, 30000, expectedPath));
}

void tst_Relays::signInAndOutRelayed()
{
    MainRightTopWidget *bar = m_window->rightWidget()->topWidget();
    // Signing in from the favourites tab's block replaces the block.
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
    // isVisibleTo asks whether the block would show if the page did, so the answer does not depend
    // on the window itself being on screen.
    QVERIFY(strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
    // The name goes into the shared member record before the slot is called, as the test signs in
    // without the dialog.
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("张三");
    m_window->slot_logIned(QStringLiteral("张三"));
    QVERIFY(bar->isShowingMember());
    QVERIFY(!strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
    QVERIFY(strip()->musicPage()->trackView()->isVisibleTo(strip()->musicPage()));

    // Made with new and handed over through the global pointer; the sign-out below must free both
    // the list and the folder in it, so the test does not delete them.
    auto *folders = new QList<Entity_Folder *>;
    auto *folder = new Entity_Folder;
    folder->id = 5;
    folders->append(folder);
    GlobalVariables::g_CollectFolderList = folders;
    m_env->service().clearRequests();
    // The member's favourites folders go with the member, list and records.
    DeleteWatch::arm();
    m_window->slot_logOut(QStringLiteral("张三"));
    // The result is kept in a variable because a failing QVERIFY leaves the function at once:
    // checked directly, it would skip disarm and leave the watch on. After the sign-out the two
    // pointers serve only as addresses to ask about.
    const bool freed = DeleteWatch::wasDeleted(folders) && DeleteWatch::wasDeleted(folder);
    DeleteWatch::disarm();
    QVERIFY(freed);
    QVERIFY(!GlobalVariables::g_CollectFolderList);
    QVERIFY(!bar->isShowingMember());
    // The favourites tab shows the block again.
    QVERIFY(strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
    // The service's own sign-out page.
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/HY_exitLogon.asp")));

    // Signing in again drops the earlier list the same way.
    CollectFolders::install({Entity_Folder{7, QStringLiteral("派对"), 0}});
    // Both pointers are fetched anew, as the earlier ones point to freed objects. The list has
    // exactly one folder, so first() is valid.
    folders = GlobalVariables::g_CollectFolderList;
    folder = folders->first();
    DeleteWatch::arm();
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("李四");
    // No sign-out comes between: the second sign-in alone has to free the list installed for the
    // previous member.
    m_window->slot_logIned(QStringLiteral("李四"));
    const bool freedAgain = DeleteWatch::wasDeleted(folders) && DeleteWatch::wasDeleted(folder);
    DeleteWatch::disarm();
    QVERIFY(freedAgain);
}

void tst_Relays::changeUserNeedsMember()
{
    // Nobody signed in: neither sign-out nor the sign-in dialog.
    m_env->service().clearRequests();
    bool dialog = false;
    const WindowTest::ModalWatch watch = WindowTest::whenModal([&dialog](QWidget *shown) {
        dialog = true;
        shown->close();
    });
    // The sign-in dialog would be open when the call returns.
    m_window->slot_ChangeUser();
    QVERIFY(!QApplication::activeModalWidget());
    // No dialog came to use up this watch. Left running, it could answer the dialog expected in
    // the second half of the test.
    WindowTest::endWatch(watch);
    QVERIFY(!dialog);
    // A check that nothing is sent: it passes when 300 ms go by without the request.
    QVERIFY(!m_env->service().waitForRequests(1, 300, QStringLiteral("/HY_exitLogon.asp")));

    // A member on the favourites tab: signed out, the tab shows the block.
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("李四");
    QTest::mouseClick(strip()->collectButton(), Qt::LeftButton);
    QVERIFY(!strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
    WindowTest::whenModal([&dialog](QWidget *shown) {
        dialog = true;
        shown->close();
    });
    m_window->slot_ChangeUser();
    // The flag is still false from the first half, so it can only turn true through the second
    // watch.
    QTRY_VERIFY_WITH_TIMEOUT(dialog, 20000);
    QVERIFY(strip()->musicPage()->signInBlock()->isVisibleTo(strip()->musicPage()));
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/HY_exitLogon.asp")));
}

void tst_Relays::changeUserCancelledStaysSignedOut()
{
    // A member who signs in by themselves at every start asks to change
    // member and then cancels the sign-in dialog.
    Entity_Setting *setting = GlobalVariables::systemSetting;
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("bob");
    setting->currentuser_name = QStringLiteral("bob");
    setting->password = QStringLiteral("secret");
    setting->autologin = 1;
    // The values are put both in the settings in memory and in the store, because the checks below
    // look at the two separately: clearing one of them would not be enough.
    WindowTest::store()->updateSetting_Field(QStringLiteral("password"), QStringLiteral("secret"));
    WindowTest::store()->updateSetting_Field(QStringLiteral("autologin"), 1);
    m_window->slot_logIned(QStringLiteral("bob"));

    bool dialog = false;
    WindowTest::whenModal([&dialog](QWidget *shown) {
        dialog = true;
        shown->close();
    });
    m_window->slot_ChangeUser();
    QTRY_VERIFY_WITH_TIMEOUT(dialog, 20000);

    // Signed out now, and the next start must not sign bob back in.
    QVERIFY(!m_window->rightWidget()->topWidget()->isShowingMember());
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QCOMPARE(setting->autologin, 0);
    // The store returns the field as text, hence the comparison with a string.
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("autologin")), QStringLiteral("0"));
    // Asks for the settings again and then goes through the global pointer, not through the one
    // taken at the start, so the check looks at whatever object is current after the call.
    WindowTest::store()->getSystemSetting();
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    QCOMPARE(GlobalVariables::systemSetting->autologin, 0);
}

void tst_Relays::soundQualityTestKeepsOnlyNewestConnected()
{
    // The dialog opens over the window; the watch closes it from the loop.
    const auto openAndClose = [this] {
        // Set before the dialog is opened and waited for afterwards, so each opening is closed
        // before the next begins.
        const WindowTest::ModalWatch closing = WindowTest::whenModal([](QWidget *shown) { shown->close(); });
        m_window->slot_HighSongTest();
        QVERIFY(WindowTest::waitUntilAnswered(closing));
    };
    openAndClose();
    // A QPointer becomes null when its object is deleted, which lets the test ask later whether
    // the dialog is gone without touching freed memory.
    QPointer<High_SongTest_Dialog> first = m_window->highSongTestDialog();
    QVERIFY(first);

    openAndClose();
    QPointer<High_SongTest_Dialog> second = m_window->highSongTestDialog();
    QVERIFY(second && second != first);
    // The previous opening's dialog goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);

    // Ten more openings leave one dialog.
    for (int i = 0; i < 10; ++i)
        openAndClose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // findChildren searches the whole tree below the window, so an old dialog still parented to it
    // would be counted even when hidden.
    QCOMPARE(m_window->findChildren<High_SongTest_Dialog *>().count(), 1);
    QVERIFY(!second);
    // The pointer was emptied when its dialog was deleted, so the newest one has to be fetched
    // before its signal can be emitted.
    second = m_window->highSongTestDialog();

    m_env->service().clearRequests();
    emit second->vipUpgrade();
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/pay.asp")));
}

// The member opens the comparison player again while a sample of the open
// one sounds: the window closes the old dialog, and with it the sample
// stops, before the new one shows.
void tst_Relays::soundQualityTestAgainStopsTheSample()
{
    const QString base = m_env->service().baseUrl();
    const QString sample = base + QStringLiteral("/sample/low.wav");
    // A long tone, so that the sample does not run out by itself before the second opening; the
    // stop seen later then comes from the reopening.
    FakeRadio::serveTone(m_env->service(), QStringLiteral("/sample/low.wav"), 30.0, 440.0);
    m_env->service().setRoute(FakeRadio::samplesPath(),
                              FakeRadio::samples({{QStringLiteral("样曲一"), sample, base + "/sample/high.wav",
                                                   QStringLiteral("00:30")}}));
    // The call returns with the dialog still open, so the test can use it without a watch.
    m_window->slot_HighSongTest();
    QPointer<High_SongTest_Dialog> first = m_window->highSongTestDialog();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(first->sampleList()->count(), 1, 30000);
    // The row's controls are in the widget set on the list item, not in the item itself. Its first
    // button starts the sample, so the order of the buttons in the row matters here.
    first->sampleList()->itemWidget(first->sampleList()->item(0))->findChildren<QPushButton *>().at(0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    QCOMPARE(SoundCore::instance()->url(), sample);

    m_window->slot_HighSongTest();
    QPointer<High_SongTest_Dialog> second = m_window->highSongTestDialog();
    QVERIFY(second && second != first);
    QVERIFY(second->isVisible());
    // Checked without running the event loop after the call, so the stop has to happen within the
    // call itself.
    QCOMPARE(SoundCore::instance()->state(), Qmmp::Stopped);
    // Until the deferred deletes are sent the old dialog may still exist; at this point it is
    // enough that it is hidden.
    QVERIFY2(!first || !first->isVisible(), "the first dialog stays open");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(SoundCore::instance()->state(), Qmmp::Stopped);
    second->close();
}

void tst_Relays::leftColumnRelays()
{
    const QStringList files = WindowTest::seedTracks(m_env->path() + QStringLiteral("/relay"),
                                                     {QStringLiteral("r1"), QStringLiteral("r2")}, 1, 10.0);
    QCOMPARE(files.size(), 2);
    // The lists are read again after the tracks are put in the store; the manager would otherwise
    // not show them.
    PlayListManager::instance()->readPlayLists();
    PlayListModel *list = PlayListManager::instance()->selectedPlayList();
    PlayListManager::instance()->activatePlayList(list);
    // Counted from the end, since earlier tests may have left tracks in the list: the two new ones
    // are last, so count - 2 is r1 and count - 1 is r2. With five entries that is index 3 and 4.
    list->setCurrent(list->count() - 2);

    m_window->play_Play();
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    QCOMPARE(SoundCore::instance()->url(), files.at(0));
    m_window->next_Play();
    // Moving to another track is followed by waiting on the address, as the change need not be
    // complete when the call returns.
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->url(), files.at(1), 30000);
    m_window->pre_Play();
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->url(), files.at(0), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 30000);
    // The same call that started the track pauses it while it plays. The wait for Playing just
    // above is needed for that, as the outcome depends on the state.
    m_window->play_Play();
    QCOMPARE(SoundCore::instance()->state(), Qmmp::Paused);

    // Each call is checked against a different number, so none of them can pass on the value left
    // by the one before.
    m_window->setPlayMode_Single();
    QCOMPARE(GlobalVariables::systemSetting->playmode, 3);
    m_window->setPlayMode_Random();
    QCOMPARE(GlobalVariables::systemSetting->playmode, 2);
    m_window->setPlayMode_Sequence();
    QCOMPARE(GlobalVariables::systemSetting->playmode, 1);
}

void tst_Relays::viewRequestsReachTheWindow_data()
{
    // A request a bar, a page or the mini window sends up, and what the
    // window does with it: the page the web view asks for, or the play
    // order stored.
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("playMode");
    // A row sets either a page or a play order. An order of 0 means that none is expected and also
    // turns off the check of the order button.
    QTest::newRow("player bar: DJ-coin top-up") << "top-up" << "/pay.asp" << 0;
    QTest::newRow("account bar: member picture") << "picture" << "/userHome.asp" << 0;
    QTest::newRow("account bar: account settings") << "settings" << "/AQset.asp" << 0;
    QTest::newRow("phone page: Android app") << "android" << "/android.htm" << 0;
    QTest::newRow("account bar menu: shuffle") << "bar order" << QString() << int(PlayShuffled);
    QTest::newRow("left header menu: repeat one") << "header order" << QString() << int(PlayRepeatOne);
    QTest::newRow("mini window menu: shuffle") << "mini order" << QString() << int(PlayShuffled);
}

void tst_Relays::viewRequestsReachTheWindow()
{
    QFETCH(QString, request);
    QFETCH(QString, page);
    QFETCH(int, playMode);
    MainRightTopWidget *accountBar = m_window->rightWidget()->topWidget();
    m_env->service().clearRequests();
    // Every row starts from the plain order, so a shuffle or repeat value left by an earlier row
    // cannot pass for the result.
    GlobalVariables::systemSetting->playmode = PlayInOrder;

    if (request == QLatin1String("top-up")) {
        // The test emits the widgets' signals itself, so what it covers is the connection from the
        // signal to the window, not the button or menu that normally sends it.
        emit m_window->leftWidget()->topWidget()->chongJiWanted();
    } else if (request == QLatin1String("picture")) {
        emit accountBar->signal_uploadUserIcon();
    } else if (request == QLatin1String("settings")) {
        emit accountBar->signal_updateUserInfo();
    } else if (request == QLatin1String("android")) {
        // Called by name, so the compiler does not notice when the slot is renamed; the row then
        // fails because the page is never asked for.
        QMetaObject::invokeMethod(strip()->transferPage(), "android_button_Click");
    } else if (request == QLatin1String("bar order")) {
        emit accountBar->playModeWanted(playMode);
    } else if (request == QLatin1String("header order")) {
        emit m_window->leftWidget()->headerWidget()->playModeWanted(playMode);
    } else {
        // The mini window is fetched only after the window has been asked to switch to it.
        m_window->clickMini();
        QPointer<MiniWidget> mini = m_window->miniWidget();
        QVERIFY(mini);
        emit mini->playModeWanted(playMode);
        mini->expend();
    }

    if (!page.isEmpty())
        QVERIFY(m_env->service().waitForRequests(1, 30000, page));
    else
        QCOMPARE(GlobalVariables::systemSetting->playmode, playMode);

    if (playMode != 0) {
        // The player bar's order button shows the order chosen in a menu.
        auto *order = m_window->leftWidget()->topWidget()->findChild<PushButton *>(QStringLiteral("bntPlaySequence"));
        QVERIFY(order);
        // The table has only the shuffle and repeat-one orders, so a choice between two values is
        // enough; a row with another order needs its own picture and tooltip here.
        QCOMPARE(order->picName(), playMode == PlayShuffled ? QStringLiteral(":/sysButton/player_circle3")
                                                            : QStringLiteral(":/sysButton/player_circle2"));
        QCOMPARE(order->toolTip(), playMode == PlayShuffled ? QStringLiteral("播放模式：随机播放")
                                                            : QStringLiteral("播放模式：单曲循环"));
    }
}

// Supplies main with the application object that widgets need. The moc include after it is
// required because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(tst_Relays)
#include "tst_relays.moc"
