// The account bar's sign-in side against the fake service: the automatic
// sign-in at start (request, day counter, answer, late answers), a sign-in
// through a dialog, the member's picture and VIP mark, the favourites
// folders, and signing out for good.

#include <QtTest>
#include <QLineEdit>
#include <QComboBox>
#include <QCheckBox>

#include <memory>

#include "accountbartestsupport.h"
#include "hugepicture.h"
#include "database/entity_account.h"
#include "player/mediaplayer.h"
#include "account/accountclock.h"
#include "account/signindialog.h"
#include "widgets/pushbutton.h"
#include "widgets/imageview.h"
#include "widgets/picturelimit.h"
#include "account/userinfo_dialog.h"
#include "account/welcomewidget.h"

using namespace AccountBarTest;

namespace {

// Each message logged while recordLog() is installed, in order. passwordIsNeverLogged() clears it
// before use.
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;

// Keeps a copy of the message and then passes it on, so the test's normal output is not swallowed
// while recording.
void recordLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// The day the account clock is held at. The day counter rows are written around it: 2026-03-01 is
// the day before, 2026-03-02 is the same day.
const QDate kToday(2026, 3, 2);

} // namespace

// Each test plays a program start: it prepares the stored account and the service's answers, then
// builds a Window, whose constructor begins the automatic sign-in. The service, the settings and
// the signed-in member are shared by all tests, so init() puts them back before each test and each
// data row. What was prepared after the Window was built would come too late for the first
// request.
class tst_AccountBarSignin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noRequestWithoutStoredMember_data();
    void noRequestWithoutStoredMember();
    void dayCounter_data();
    void dayCounter();
    void storedTextsKeepTheQueryKeys();
    void successShowsMemberAndFetchesFolders();
    void cachedPictureIsShownWithoutDownload();
    void failureKeepsTheMessage_data();
    void failureKeepsTheMessage();
    void lateAnswerKeepsTheDialogMember();
    void memberWithoutPicture();
    void vipMarkFollowsTheMember();
    void memberNameFits_data();
    void memberNameFits();
    void servicePathIsNeverOpenedLocally();
    void oversizedPictureIsNotDecoded_data();
    void oversizedPictureIsNotDecoded();
    void endlessPictureIsCutOff();
    void signingOutIsMeant();
    void passwordIsNeverLogged();
    void nextStartFollowsTheRememberBox_data();
    void nextStartFollowsTheRememberBox();

private:
    // The reference is good for as long as m_env lives, that is, from initTestCase() to the end of
    // the run.
    FakeService &service() { return m_env->service(); }
    // Stands for starting the program. The automatic sign-in may already be running when it
    // returns, but its answer has not been handled yet, because no event loop has run in between.
    std::unique_ptr<Window> makeWindow()
    {
        auto window = std::make_unique<Window>();
        return window;
    }
    // The full address of a picture on the fake service. An empty name gives an address that ends
    // in a slash, which servicePathIsNeverOpenedLocally() uses.
    QString pictureAddress(const QString &name) const
    {
        return m_env->service().baseUrl() + QStringLiteral("/pic/") + name;
    }

    // Built once and kept for all tests, so requests, failures and routes would carry over from
    // one test to the next without init().
    std::unique_ptr<Environment> m_env;
};

// A failed check in here makes Qt Test skip the whole run, so no test has to ask again whether the
// environment is valid.
void tst_AccountBarSignin::initTestCase()
{
    m_env = std::make_unique<Environment>();
    QVERIFY(m_env->isValid());
    new MediaPlayer(qApp);
    // Held at noon of a fixed day, so the day counter gives the same result whenever the tests
    // run, even across midnight.
    AccountClock::setClock([]() { return QDateTime(kToday, QTime(12, 0)); });
}

// Sets up the usual case: the service accepts bob, a VIP member with a picture, and has two
// folders for him. Tests that need something else replace a route or set a failure afterwards, and
// must do so before they build their Window.
void tst_AccountBarSignin::init()
{
    resetState();
    service().clearFailures();
    service().clearRequests();
    service().setRoute(loginPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("欢迎回来"),
                                                 QStringLiteral("bob"), QStringLiteral("1"),
                                                 pictureAddress(QStringLiteral("bob.png"))));
    service().setRoute(foldersPath(), folderAnswer({{QStringLiteral("11"), QStringLiteral("默认歌单")},
                                                    {QStringLiteral("12"), QStringLiteral("夜店")}}));
    service().setFile(QStringLiteral("/pic/bob.png"), pictureBytes(), "image/png");
    // The cache is emptied as well, because a picture saved by an earlier test would be shown
    // without a download. The folder itself must exist again, as tests write into it directly.
    QDir(GlobalVariables::folder_root_images_cache).removeRecursively();
    QDir().mkpath(GlobalVariables::folder_root_images_cache);
}

// The welcome panel is a window of its own. Hiding it here also covers tests that stopped at a
// failed check, so that it does not stay over the next test's window.
void tst_AccountBarSignin::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<WelcomeWidget *>(w))
            w->hide();
    }
}

// Each row breaks just one of the conditions for an automatic sign-in: the switch has to be
// exactly 1, and both a name and a password have to be stored.
void tst_AccountBarSignin::noRequestWithoutStoredMember_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("autologin");

    QTest::newRow("automatic sign-in off") << "bob" << "secret" << 0;
    QTest::newRow("any other switch value") << "bob" << "secret" << 2;
    QTest::newRow("no stored name") << "" << "secret" << 1;
    QTest::newRow("no stored password") << "bob" << "" << 1;
}

void tst_AccountBarSignin::noRequestWithoutStoredMember()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, autologin);
    storeAccount(name, password, autologin);
    // A day other than today, so the visit would be counted if the bar went that far. Only then
    // does the check that days is still 0 mean something.
    GlobalVariables::systemSetting->lastlogindate = QStringLiteral("2026-01-01");

    auto window = makeWindow();
    QVERIFY(!window->bar()->autoLoginRunning());
    // A request could still be waiting in the thread pool. Only when the pool is empty does an
    // empty request list prove that none was sent.
    QVERIFY(PoolWait::drained());
    QVERIFY(service().requestsFor(loginPath()).isEmpty());
    // Delivers whatever the workers may have queued for the bar, so the checks below see its final
    // state.
    QCoreApplication::processEvents();

    QVERIFY(!window->bar()->isShowingMember());
    QVERIFY(!window->bar()->welcomeWidget());
    QVERIFY(window->bar()->signinMessage().isEmpty());
    // Nothing was counted either.
    QCOMPARE(GlobalVariables::systemSetting->days, 0);
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("days")), QStringLiteral("0"));
    // Nobody is signed in, so the pages are told no member and no password;
    // the stored row keeps the name.
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("currentuser_name")), name);
}

// Each row starts from 5 days. An empty storedDay means that the last sign-in day must stay as it
// was, and an empty pid has to go out as "default".
void tst_AccountBarSignin::dayCounter_data()
{
    QTest::addColumn<QString>("lastDay");
    QTest::addColumn<bool>("serviceDown");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("dayLogon");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("storedDay");
    QTest::addColumn<QString>("sentPcId");

    QTest::newRow("first sign-in of a new day") << "2026-03-01" << false << "" << "0" << 6 << "2026-03-02"
                                                << "default";
    QTest::newRow("again the same day") << "2026-03-02" << false << "PC-42" << "1" << 5 << "" << "PC-42";
    QTest::newRow("new day, service down: counted all the same")
        << "2025-12-31" << true << "" << "0" << 6 << "2026-03-02" << "default";
}

// Follows one sign-in from the counter to the store. With 2026-03-01 as the last day the count
// goes from 5 to 6 and dayLogon is sent as 0. With 2026-03-02 it stays 5 and dayLogon is 1.
void tst_AccountBarSignin::dayCounter()
{
    QFETCH(QString, lastDay);
    QFETCH(bool, serviceDown);
    QFETCH(QString, pid);
    QFETCH(QString, dayLogon);
    QFETCH(int, days);
    QFETCH(QString, storedDay);
    QFETCH(QString, sentPcId);

    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->days = 5;
    s->lastlogindate = lastDay;
    s->pid = pid;
    // The stored row is given the same 5, because the row for the same day expects to find that
    // number in the store afterwards.
    store()->updateSetting_Field(QStringLiteral("days"), 5);
    if (serviceDown)
        service().setFailure(loginPath(), FakeService::Status, 500);

    auto window = makeWindow();
    // Counted before the request goes out.
    QCOMPARE(s->days, days);
    // The request is sent from another thread, so the test must wait for it to arrive before it
    // can read the query.
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    const RecordedRequest request = service().requestsFor(loginPath()).first();
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("bob"));
    QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), QStringLiteral("secret"));
    QCOMPARE(request.queryValue(QStringLiteral("PCid")), sentPcId);
    QCOMPARE(request.queryValue(QStringLiteral("dayLogon")), dayLogon);
    // Compares names, order and number of the keys in one go, so an added, missing or moved
    // parameter fails here.
    QStringList keys;
    for (const auto &item : request.query)
        keys << item.first;
    QCOMPARE(keys, QStringList({"HYname", "HYpwd", "PCid", "dayLogon"}));

    QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
    // Checked a second time now that the answer is in: neither a success nor a server error may
    // count the day again or take it back.
    QCOMPARE(s->days, days);
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("days")), QString::number(days));
    if (!storedDay.isEmpty()) {
        QCOMPARE(s->lastlogindate, storedDay);
        QCOMPARE(store()->getSystemSettingField(QStringLiteral("lastlogindate")), storedDay);
    } else {
        QCOMPARE(s->lastlogindate, lastDay);
    }
}

// These characters have a meaning in an address. Unescaped, the name a&b=c would arrive as HYname
// "a" and an extra key "b", and the # would cut off the rest of the query.
void tst_AccountBarSignin::storedTextsKeepTheQueryKeys()
{
    storeAccount(QStringLiteral("a&b=c"), QStringLiteral("p+q#r"));
    auto window = makeWindow();
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    const RecordedRequest request = service().requestsFor(loginPath()).first();
    // Looks at the address as it was sent, before the service decodes it: & has to be %26 and =
    // has to be %3D. The decoded values are compared below.
    QVERIFY2(request.rawTarget.contains("HYname=a%26b%3Dc&"), request.rawTarget.constData());
    QCOMPARE(request.query.size(), 4);
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("a&b=c"));
    QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), QStringLiteral("p+q#r"));
    QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
}

// Goes through a whole successful sign-in in the order it happens: the answer fills in the member,
// the bar changes over to him, the welcome panel appears, and then the picture and the folders
// arrive on their own.
void tst_AccountBarSignin::successShowsMemberAndFetchesFolders()
{
    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    // The answer can only be handled once events run, so right after the start the bar still shows
    // nobody.
    QVERIFY(!bar->isShowingMember());

    QTRY_VERIFY_WITH_TIMEOUT(!bar->autoLoginRunning(), 30000);
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    QCOMPARE(user->HYname, QStringLiteral("bob"));
    QCOMPARE(user->DJbi, QStringLiteral("120"));
    QCOMPARE(bar->signinMessage(), QStringLiteral("欢迎回来"));

    QVERIFY(bar->isShowingMember());
    QCOMPARE(bar->userNameButton()->text(), QStringLiteral("bob"));
    QVERIFY(bar->loginButton()->isHidden());
    QVERIFY(bar->registerButton()->isHidden());
    QVERIFY(bar->separatorLabel()->isHidden());
    QVERIFY(!bar->vipMark()->isHidden());

    // Name and password from the answer, in memory only.
    QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("pw-bob"));
    // Reading the row replaces the settings in memory. That the password is "secret" again shows
    // that "pw-bob" from the answer was not written to the store.
    store()->getSystemSetting();
    QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("secret"));

    // The welcome panel, and the page does not hear of it (no relay).
    QVERIFY(bar->welcomeWidget());
    QVERIFY(bar->welcomeWidget()->isVisible());
    QVERIFY(!window->main.calls.contains(QStringLiteral("slot_logIned(bob)")));

    // The picture is downloaded into the cache; the folders arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!bar->pictureDownloadRunning(), 30000);
    // After a download the bar reports the picture's address. For a picture taken from the cache
    // it reports the file's path, as the next test checks.
    QCOMPARE(bar->shownPicture(), pictureAddress(QStringLiteral("bob.png")));
    QVERIFY(QFileInfo::exists(GlobalVariables::folder_root_images_cache + QStringLiteral("/bob.png")));
    // This is a count of running fetches, not a flag, and the folder list is complete only when it
    // is back at 0.
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
    QVERIFY(GlobalVariables::g_CollectFolderList);
    QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);
    QCOMPARE(GlobalVariables::g_CollectFolderList->at(1)->folder_name, QStringLiteral("夜店"));
    QCOMPARE(GlobalVariables::g_CollectFolderList->at(1)->id, 12);
    QCOMPARE(service().requestsFor(foldersPath()).first().queryValue(QStringLiteral("HYname")), QStringLiteral("bob"));
}

// The cache is searched by the last part of the picture's address, so a file called bob.png stands
// in for /pic/bob.png. It has to be there before the Window is built.
void tst_AccountBarSignin::cachedPictureIsShownWithoutDownload()
{
    const QString cached = GlobalVariables::folder_root_images_cache + QStringLiteral("/bob.png");
    QFile file(cached);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pictureBytes(Qt::red));
    file.close();

    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    auto window = makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
    QCOMPARE(window->bar()->shownPicture(), cached);
    QVERIFY(!window->bar()->pictureDownloadRunning());
    QTRY_COMPARE_WITH_TIMEOUT(window->bar()->folderFetchesRunning(), 0, 30000);
    // Asked after the folders have arrived, so a picture request sent along with them would be in
    // the list by now.
    QVERIFY(service().requestsFor(QStringLiteral("/pic/bob.png")).isEmpty());
    QCOMPARE(window->bar()->memberPicture()->size(), QSize(40, 40));
}

// -1 is no failure of the service but a proper answer that refuses the member, and then the
// service's own words are shown. The other three rows give no usable answer and share one general
// message.
void tst_AccountBarSignin::failureKeepsTheMessage_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("message");

    QTest::newRow("refused") << -1 << "密码错误";
    QTest::newRow("server error") << int(FakeService::Status) << "自动登录失败，可能是网络问题，请稍后再试。";
    QTest::newRow("connection refused") << int(FakeService::Refuse) << "自动登录失败，可能是网络问题，请稍后再试。";
    QTest::newRow("broken answer") << int(FakeService::Malformed) << "自动登录失败，可能是网络问题，请稍后再试。";
}

// However the sign-in fails, the bar shows the reason and stays as it is for a visitor, while the
// stored account is left alone.
void tst_AccountBarSignin::failureKeepsTheMessage()
{
    QFETCH(int, failure);
    QFETCH(QString, message);
    if (failure < 0)
        service().setRoute(loginPath(), memberAnswer(QStringLiteral("0"), message));
    else
        service().setFailure(loginPath(), FakeService::Failure(failure), 500);
    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));

    auto window = makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
    QCOMPARE(window->bar()->signinMessage(), message);
    QVERIFY(!window->bar()->isShowingMember());
    QVERIFY(!window->bar()->loginButton()->isHidden());
    QVERIFY(!window->bar()->welcomeWidget());
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    // Nobody is signed in, so the pages are told no member and no password:
    // a page asking now would greet "bob" beside a bar that shows nobody and
    // act for him with a password the service did not take.
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    // The stored row keeps both: the next start tries again.
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("currentuser_name")), QStringLiteral("bob"));
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("autologin")), QStringLiteral("1"));
    // Loads the row back into the settings the way a start does. The name and password return, so
    // they were cleared in memory only.
    store()->getSystemSetting();
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral("bob"));
    QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("secret"));
    // The failure is told in the bar's message alone: no toast appears, and no folders are asked
    // for when nobody is signed in.
    QVERIFY(toastText().isEmpty());
    QVERIFY(service().requestsFor(foldersPath()).isEmpty());
}

// Two sign-ins overlap here. Bob's answer is held back for 1.5 seconds, carol signs in during that
// time, and when his answer comes it must be dropped without touching her data.
void tst_AccountBarSignin::lateAnswerKeepsTheDialogMember()
{
    service().setFailure(loginPath(), FakeService::Delay, 1500);
    // A folder list that differs from the one in init(), so the last check can tell which answer
    // the program kept.
    service().setRoute(QStringLiteral("/qiv_load_folder.asp"),
                       folderAnswer({{QStringLiteral("31"), QStringLiteral("carol的歌单")}}));
    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));

    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    // Carol may only come in when bob's request has reached the service. Otherwise the test could
    // pass without any late answer.
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    QVERIFY(bar->autoLoginRunning());

    // Meanwhile carol signs in through the dialog.
    signIn(QStringLiteral("carol"));
    // Calls the slot by name, as the dialog's signal would reach it. It runs at once, so the main
    // window's record can be compared on the next line.
    QMetaObject::invokeMethod(bar, "Logined", Q_ARG(QString, QStringLiteral("carol")));
    QCOMPARE(window->main.calls, QStringList({"slot_logIned(carol)"}));
    QCOMPARE(bar->userNameButton()->text(), QStringLiteral("carol"));

    QTRY_VERIFY_WITH_TIMEOUT(!bar->autoLoginRunning(), 30000);
    QCOMPARE(GlobalVariables::currentUserInfo->HYname, QStringLiteral("carol"));
    // Bob's answer says VIP "1" and carol has "0", so a mixture of the two members would show up
    // here and in the hidden mark below.
    QCOMPARE(GlobalVariables::currentUserInfo->HYVIP, QStringLiteral("0"));
    QCOMPARE(bar->userNameButton()->text(), QStringLiteral("carol"));
    QVERIFY(bar->vipMark()->isHidden());
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral("bob"));
    QVERIFY(!bar->welcomeWidget());
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
    // Just one request, and it is carol's: the dropped answer must not start a fetch for bob.
    QCOMPARE(service().requestsFor(foldersPath()).size(), 1);
    QCOMPARE(service().requestsFor(foldersPath()).first().queryValue(QStringLiteral("HYname")),
             QStringLiteral("carol"));
    QCOMPARE(GlobalVariables::g_CollectFolderList->first()->folder_name, QStringLiteral("carol的歌单"));
}

// The automatic sign-in and the one through the dialog treat a member without a picture
// differently, and both ways are run here on the same bar.
void tst_AccountBarSignin::memberWithoutPicture()
{
    service().setRoute(loginPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("ok"), QStringLiteral("bob")));
    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->autoLoginRunning(), 30000);
    QVERIFY(bar->isShowingMember());
    // The automatic sign-in fetches folders only for a member with a picture.
    QCOMPARE(bar->folderFetchesRunning(), 0);
    // No fetch is counted as running, but the pool is emptied as well before the missing request
    // is taken as proof.
    QVERIFY(PoolWait::drained());
    QVERIFY(service().requestsFor(foldersPath()).isEmpty());
    QCOMPARE(bar->shownPicture(), QStringLiteral(":/sysButton/user"));

    // A dialog sign-in fetches them whatever the picture.
    signIn(QStringLiteral("dave"));
    // Goes in through the main window, as after a dialog sign-in. The two folders it brings are
    // the ones from init().
    window->main.slot_logIned(QStringLiteral("dave"));
    QVERIFY(service().waitForRequests(1, 30000, foldersPath()));
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
    QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);
}

// The mark must be set from each new member and not only switched on. If it were cleared only at
// sign-out, the second member here would inherit it from the first.
void tst_AccountBarSignin::vipMarkFollowsTheMember()
{
    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    QVERIFY(bar->vipMark()->isHidden());

    signIn(QStringLiteral("vip"), QStringLiteral("1"));
    window->main.slot_logIned(QStringLiteral("vip"));
    QVERIFY(!bar->vipMark()->isHidden());

    // Another member without VIP, without a sign-out in between.
    signIn(QStringLiteral("plain"), QStringLiteral("0"));
    window->main.slot_logIned(QStringLiteral("plain"));
    QVERIFY(bar->vipMark()->isHidden());
    QCOMPARE(bar->userNameButton()->text(), QStringLiteral("plain"));
    // Lets the fetches started by the two sign-ins finish while the window still exists.
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

// Three widths times two names make six rows. 658 is 1010 - 352, the narrowest the column gets,
// and the width goes into the row's title so that each title is different.
void tst_AccountBarSignin::memberNameFits_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("name");
    const QString longName = QStringLiteral("DJ小明的夜店慢摇舞曲专用账号2026");
    // 1010 is the main window's least width; its column is 352 narrower.
    for (int width : {658, 760, 1010}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 px, short").arg(width))) << width << QStringLiteral("auditor");
        QTest::newRow(qPrintable(QStringLiteral("%1 px, long").arg(width))) << width << longName;
    }
}

// The name is drawn whole, or elided with the whole name as the tool-tip;
// the button is never narrower than the text it shows, and the window
// buttons stay in the bar.
void tst_AccountBarSignin::memberNameFits()
{
    QFETCH(int, windowWidth);
    QFETCH(QString, name);
    auto window = makeWindow();
    window->main.resize(windowWidth, 640);
    window->main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window->main));
    MainRightTopWidget *bar = window->bar();
    // Signed in as VIP, so the mark takes its share of the bar and less room is left for the name.
    signIn(name, QStringLiteral("1"));
    window->main.slot_logIned(name);
    QTRY_COMPARE(bar->folderFetchesRunning(), 0);
    // The new name changes what the layout needs, and Qt only posts that as an event. Sending it
    // now makes the positions measured below final.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QPushButton *button = bar->userNameButton();
    QVERIFY(button->isVisible());
    const QString shown = button->text();
    if (shown == name) {
        QCOMPARE(button->toolTip(), QStringLiteral("显示用户资料"));
    } else {
        // An elided name has to end in the single character U+2026. Without that character, the
        // rest must be the beginning of the real name.
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        QVERIFY(name.startsWith(shown.chopped(1)));
        QCOMPARE(button->toolTip(), name);
    }
    QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(shown),
             qPrintable(QStringLiteral("%1 px for %2 px of text").arg(button->width())
                            .arg(button->fontMetrics().horizontalAdvance(shown))));
    const QRect inBar(QPoint(0, 0), bar->size());
    QVERIFY(inBar.contains(button->geometry()));
    // The close button has no accessor here, so it is looked for by its tool-tip among the bar's
    // direct children.
    for (QWidget *child : bar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->toolTip() == QStringLiteral("关闭") && child->isVisible())
            QVERIFY2(inBar.contains(child->geometry()), "the close button is pushed out of the bar");
    }
    // From 760 pixels up the result is fixed: the short name is shown whole, and the long one is
    // elided even at 1010. At 658 either is accepted, as long as the checks above hold.
    if (windowWidth >= 760)
        QCOMPARE(shown == name, name == QStringLiteral("auditor"));
}

// The picture's address comes from the service, so it must not be able to make the program read a
// file of the user's. The default picture has to stay, even though the named file exists and is a
// real picture.
void tst_AccountBarSignin::servicePathIsNeverOpenedLocally()
{
    // A picture that exists on this computer, named by the service.
    const QString local = m_env->path() + QStringLiteral("/private.png");
    QFile file(local);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(pictureBytes(Qt::green));
    file.close();

    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    // Tried as a bare path and as a file address, since the two could be recognised in different
    // places.
    for (const QString &address : {local, QStringLiteral("file://") + local}) {
        signIn(QStringLiteral("eve"), QStringLiteral("0"), address);
        window->main.slot_logIned(QStringLiteral("eve"));
        QCOMPARE(bar->shownPicture(), QStringLiteral(":/sysButton/user"));
        QVERIFY(!bar->pictureDownloadRunning());
    }

    // A picture whose name is no file name is shown but not cached.
    service().setFile(QStringLiteral("/pic/"), pictureBytes(), "image/png");
    // The address ends in a slash, so no file name is left to save it under. The picture is shown
    // from the download, and the cache folder must stay empty.
    signIn(QStringLiteral("eve"), QStringLiteral("0"), pictureAddress(QString()));
    window->main.slot_logIned(QStringLiteral("eve"));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->pictureDownloadRunning(), 30000);
    QCOMPARE(bar->shownPicture(), pictureAddress(QString()));
    QCOMPARE(QDir(GlobalVariables::folder_root_images_cache).entryList(QDir::Files), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

// Each row is too large in one direction only, with 40 pixels in the other, so the limits on width
// and on height are each tested alone.
void tst_AccountBarSignin::oversizedPictureIsNotDecoded_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("too wide") << 5000 << 40;
    QTest::newRow("too tall") << 40 << 5000;
}

void tst_AccountBarSignin::oversizedPictureIsNotDecoded()
{
    // The service names the picture. One whose header claims more than any
    // picture the program reads (a few kilobytes can claim 20000 x 20000,
    // gigabytes to decode while the window stands still) is not decoded:
    // the bar shows no picture of the member, and nothing is cached.
    QFETCH(int, width);
    QFETCH(int, height);
    service().setFile(QStringLiteral("/pic/huge.png"), HugePicture::monoPng(width, height), "image/png");

    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    signIn(QStringLiteral("eve"), QStringLiteral("0"), pictureAddress(QStringLiteral("huge.png")));
    window->main.slot_logIned(QStringLiteral("eve"));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->pictureDownloadRunning(), 30000);
    // Shows that the picture really was fetched. Without this the default picture could just as
    // well mean that nothing had been asked for.
    QVERIFY(!service().requestsFor(QStringLiteral("/pic/huge.png")).isEmpty());
    QCOMPARE(bar->shownPicture(), QStringLiteral(":/sysButton/user"));
    QVERIFY(!QFileInfo::exists(GlobalVariables::folder_root_images_cache + QStringLiteral("/huge.png")));
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

void tst_AccountBarSignin::endlessPictureIsCutOff()
{
    // An answer that announces far more than any picture (a page, a stream)
    // is not waited for and held in memory to its end: the download is cut
    // off at once, and the bar shows no picture of the member.
    const QString path = QStringLiteral("/pic/endless.png");
    // The body is 1024 bytes over the limit, so its announced length alone is reason enough to
    // stop.
    service().setFile(path, QByteArray(int(PictureLimit::kMostBytes) + 1024, 'x'), "image/png");
    FakeFileQuirks quirks;
    // The service stops sending after 1024 bytes. A program that waited for the rest would still
    // be downloading when the 30 seconds below are over.
    quirks.stallAfter = 1024;
    service().setFileQuirks(path, quirks);

    auto window = makeWindow();
    MainRightTopWidget *bar = window->bar();
    signIn(QStringLiteral("eve"), QStringLiteral("0"), pictureAddress(QStringLiteral("endless.png")));
    window->main.slot_logIned(QStringLiteral("eve"));
    QTRY_VERIFY_WITH_TIMEOUT(!bar->pictureDownloadRunning(), 30000);
    QCOMPARE(bar->shownPicture(), QStringLiteral(":/sysButton/user"));
    QVERIFY(!QFileInfo::exists(GlobalVariables::folder_root_images_cache + QStringLiteral("/endless.png")));
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

// Follows a sign-out from the click to the next start. It must clear the member in memory and the
// automatic sign-in in the stored row, but not the account list that the sign-in dialog offers.
void tst_AccountBarSignin::signingOutIsMeant()
{
    // Two places are filled: the list of remembered accounts here, and the settings row used at
    // start on the next line. Only the second may change at sign-out.
    store()->insertAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    storeAccount(QStringLiteral("bob"), QStringLiteral("secret"));
    auto window = std::make_unique<Window>();
    MainRightTopWidget *bar = window->bar();
    QTRY_VERIFY_WITH_TIMEOUT(!bar->autoLoginRunning(), 30000);
    QVERIFY(bar->isShowingMember());
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);

    // The account popup's sign-out.
    QTest::mouseClick(bar->userNameButton(), Qt::LeftButton);
    QVERIFY(bar->userinfoDialog());
    QVERIFY(bar->userinfoDialog()->isVisible());
    QTest::mouseClick(bar->userinfoDialog()->logoutButton(), Qt::LeftButton);

    QCOMPARE(window->main.calls.last(), QStringLiteral("slot_logOut(bob)"));
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    QVERIFY(user->HYname.isEmpty());
    QVERIFY(user->HYpwd.isEmpty());
    QVERIFY(user->HYVIP.isEmpty());
    QVERIFY(user->DJbi.isEmpty());
    QVERIFY(user->homeImg.isEmpty());
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    QCOMPARE(GlobalVariables::systemSetting->autologin, 0);
    QVERIFY(!bar->isShowingMember());
    QVERIFY(!bar->loginButton()->isHidden());
    QVERIFY(bar->vipMark()->isHidden());
    QCOMPARE(bar->shownPicture(), QStringLiteral(":/sysButton/user"));

    // The stored row forgets the password and the automatic sign-in; the
    // remembered account stays.
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("autologin")), QStringLiteral("0"));
    // The caller owns the list and its entries. The pointer frees only the list, so the entries
    // are deleted separately below.
    std::unique_ptr<QList<Entity_Account *>> accounts(store()->getAccountList());
    QCOMPARE(accounts->size(), 1);
    QCOMPARE(store()->getAccountPassword(accounts->first()->user_name), QStringLiteral("secret"));
    qDeleteAll(*accounts);

    // The next start reads the row and signs nobody in.
    window.reset();
    store()->getSystemSetting();
    QVERIFY(GlobalVariables::systemSetting->password.isEmpty());
    QCOMPARE(GlobalVariables::systemSetting->autologin, 0);
    // Forgets the first sign-in, so the empty list below speaks for the second start alone.
    service().clearRequests();
    auto next = std::make_unique<Window>();
    QVERIFY(!next->bar()->autoLoginRunning());
    QVERIFY(PoolWait::drained());
    QVERIFY(service().requestsFor(loginPath()).isEmpty());
    QVERIFY(!next->bar()->isShowingMember());
    // The pages are not told the member who signed out.
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
}

// Records each log line during an accepted and a refused sign-in, then looks for the password in
// all of them.
void tst_AccountBarSignin::passwordIsNeverLogged()
{
    // Unusual enough that it cannot turn up in a log line by chance, as a short word such as
    // "secret" could.
    const QString password = QStringLiteral("Zq9-unlikely-secret");
    g_logLines.clear();
    g_previousHandler = qInstallMessageHandler(recordLog);
    for (bool refused : {false, true}) {
        service().setRoute(loginPath(),
                           refused ? memberAnswer(QStringLiteral("0"), QStringLiteral("密码错误"))
                                   : memberAnswer(QStringLiteral("1"), QStringLiteral("ok"), QStringLiteral("bob")));
        storeAccount(QStringLiteral("bob"), password);
        auto window = makeWindow();
        QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(window->bar()->folderFetchesRunning(), 0, 30000);
        // Puts the settings and the member back between the two rounds, since init() does not run
        // inside a test.
        resetState();
    }
    qInstallMessageHandler(g_previousHandler);
    // A line known to be logged at sign-in must be among the records. If the recorder had caught
    // nothing, the search below would pass without having looked at anything.
    QVERIFY(g_logLines.join(QLatin1Char('\n')).contains(QStringLiteral("start login:back:1")));
    for (const QString &line : qAsConst(g_logLines))
        QVERIFY2(!line.contains(password), qPrintable(line));
}

void tst_AccountBarSignin::nextStartFollowsTheRememberBox_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::newRow("保存密码 ticked") << true;
    QTest::newRow("保存密码 cleared") << false;
}

// First signs in through the real dialog, then starts the program again with only what the dialog
// left in the store. Ticked, that leads to one request and a member in the bar; cleared, to
// neither.
void tst_AccountBarSignin::nextStartFollowsTheRememberBox()
{
    QFETCH(bool, ticked);
    {
        SigninDialog dialog;
        dialog.rememberBox()->setChecked(ticked);
        dialog.show();
        dialog.nameBox()->setEditText(QStringLiteral("bob"));
        dialog.passwordField()->setText(QStringLiteral("secret"));
        dialog.signinButton()->click();
        // The dialog closes itself when the service accepts the member. If it is still open after
        // 30 seconds, the test fails here.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
    }
    QCOMPARE(GlobalVariables::currentUserInfo->HYname, QStringLiteral("bob"));

    // The next start: nobody signed in, the settings as the store keeps them.
    *GlobalVariables::currentUserInfo = Entity_Userinfo();
    store()->getSystemSetting();
    service().clearRequests();
    auto window = makeWindow();
    QVERIFY(PoolWait::drained());
    // With the pool empty the number is final: one request with the box ticked, none without it.
    QCOMPARE(service().requestsFor(loginPath()).size(), ticked ? 1 : 0);
    if (ticked) {
        const RecordedRequest request = service().requestsFor(loginPath()).first();
        QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("bob"));
        // The password sent at the next start is the one from the service's answer, not the
        // "secret" typed into the dialog.
        QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), QStringLiteral("pw-bob"));
    }
    // True at once when the box was cleared, as no sign-in was started.
    QTRY_VERIFY_WITH_TIMEOUT(!window->bar()->autoLoginRunning(), 30000);
    QCOMPARE(window->bar()->isShowingMember(), ticked);
    // What the pages are told as the member's name follows who is signed in.
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name,
             ticked ? GlobalVariables::currentUserInfo->HYname : QString());
}

// Provides main() with a QApplication and runs the private slots as tests. The moc include after
// it is needed because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(tst_AccountBarSignin)
#include "tst_accountbar_signin.moc"
