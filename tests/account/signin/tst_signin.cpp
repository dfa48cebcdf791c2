// The sign-in dialog against the fake service: what the request carries,
// the day counter, the answers and what they leave in memory and in the
// store, a request still out when the dialog goes, the remembered accounts
// and the registration link.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "../support/accounttestsupport.h"
#include "comboboxkeys.h"
#include "account/accountclock.h"
#include "account/accountitem.h"
#include "account/signindialog.h"
#include "utility/membersession.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"

using namespace AccountTest;

namespace {

// Runs a real SigninDialog with typed text and simulated clicks and keys, then compares what
// arrived at the fake service with what the dialog left behind. Before a test, init() empties the
// shared state in GlobalVariables and the store, pins the clock and installs an accepting answer.
// A test may then change the answer, seed accounts or settings, show a dialog and press its
// button. Answers come back asynchronously, so a test waits for the request to end or the dialog
// to hide before it reads memory, store and toast. cleanup() drains background work so that it
// cannot reach the next test.
const QDate kToday(2026, 3, 2);

// Noon is the default so that a test which does not care about the time stays far from a change of
// day; the midnight test passes its own times.
QDateTime at(const QDate &day, const QTime &time = QTime(12, 0))
{
    return QDateTime(day, time);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data builds the table
// for the slot of the same name, and init() and cleanup() surround every row of it, so rows share
// nothing but the environment.
class tst_Signin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestCarriesTheTypedTexts_data();
    void requestCarriesTheTypedTexts();
    void dayCounter_data();
    void dayCounter();
    void dayCounterAcrossMidnight();
    void emptyFieldsSendNothing_data();
    void emptyFieldsSendNothing();
    void successSignsInAndCloses();
    void refusalKeepsEverything_data();
    void refusalKeepsEverything();
    void noAnswer_data();
    void noAnswer();
    void passwordIsNeverLogged();
    void remember_data();
    void remember();
    void delayedAnswer_data();
    void delayedAnswer();
    void signInElsewhereClosesThePrompt_data();
    void signInElsewhereClosesThePrompt();
    void rememberedRowFillsTheFields_data();
    void rememberedRowFillsTheFields();
    void rememberedRowByKeyboard_data();
    void rememberedRowByKeyboard();
    void removingARememberedRowAsks_data();
    void removingARememberedRowAsks();
    void removingTheAccountOfTheAutomaticSignIn_data();
    void removingTheAccountOfTheAutomaticSignIn();
    void registerLink();
    void forgetPasswordClosesFirst();
    void labelsHaveRoomForTheirText();

private:
    // Usable only once initTestCase() has created m_env, as the pointer is dereferenced unchecked.
    FakeService &service() { return m_env->service(); }
    // Fills the form and presses the sign-in button of a shown dialog.
    void signIn(SigninDialog &dialog, const QString &name, const QString &password)
    {
        // Puts the texts in directly, without key events, then clicks. It does not wait: on return
        // the request has at most been started, and the caller has to wait for its end before
        // pressing again or looking at the results.
        dialog.nameBox()->setEditText(name);
        dialog.passwordField()->setText(password);
        QTest::mouseClick(dialog.signinButton(), Qt::LeftButton);
    }
    RecordedRequest onlyRequest()
    {
        // value(0) gives an empty request when none was recorded, so a comparison fails readably
        // where an index would run past the end. Callers wait for the first request before asking.
        const QList<RecordedRequest> requests = service().requestsFor(loginPath());
        return requests.value(0);
    }

    // Created once in initTestCase() and shared by the tests, which is why init() has to clear
    // routes, failures and recorded requests between them.
    std::unique_ptr<WebTest::Environment> m_env;
};

void tst_Signin::initTestCase()
{
    ModalGuard::install();
    // A hanging request gives up after 3 s instead of 10.
    qputenv("SONVI_REPLY_TIMEOUT_MS", "3000");
    m_env = std::make_unique<WebTest::Environment>();
    // A failure here makes Qt Test skip the test functions, so none of them runs without a working
    // service.
    QVERIFY(m_env->isValid());
}

void tst_Signin::init()
{
    resetState();
    // Today is 2 March 2026 for the dialog, whatever the computer says. The day-counter tables are
    // written against this date.
    AccountClock::setClock([]() { return at(kToday); });
    // A failure set by one test would otherwise go on replacing the answers of the next, and old
    // requests would spoil the counts.
    service().clearFailures();
    service().clearRequests();
    // The default is an accepted sign-in as bob. memberAnswer() derives the password in it from
    // the name, so the service returns "pw-bob" whatever was typed.
    service().setRoute(loginPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("登录成功"), QStringLiteral("bob")));
}

void tst_Signin::cleanup()
{
    // The order matters: first the workers finish, then the events they queued for this thread are
    // delivered. The other way round, a late event could arrive after the next init() has reset
    // the state.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    AccountClock::setClock({});
}

void tst_Signin::requestCarriesTheTypedTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<QString>("sentPcId");

    // Each of these characters means something in a URL. Sent unescaped, "&" would cut the name
    // off after "a", "#" would start a fragment, and "%41" would come back as "A".
    QTest::newRow("query characters") << "a&b+c" << "p=1#%41 x" << "" << "default";
    // A stored pid is sent as it stands; the rows with an empty one expect the word "default" in
    // its place.
    QTest::newRow("Chinese") << QStringLiteral("舞曲达人") << QStringLiteral("密码123") << "PC-7" << "PC-7";
    QTest::newRow("blanks only, not trimmed") << "   " << " pw " << "" << "default";
    QTest::newRow("escapes of the service") << "$/?@" << "+=&#" << "a b&c" << "a b&c";
}

void tst_Signin::requestCarriesTheTypedTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, pid);
    QFETCH(QString, sentPcId);
    GlobalVariables::systemSetting->pid = pid;

    SigninDialog dialog;
    dialog.show();
    signIn(dialog, name, password);
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    const RecordedRequest request = onlyRequest();
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), name);
    QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), password);
    QCOMPARE(request.queryValue(QStringLiteral("PCid")), sentPcId);
    QStringList keys;
    for (const auto &item : request.query)
        keys << item.first;
    // Compares the whole list, so an additional, missing, repeated or reordered parameter fails as
    // well as a wrong name.
    QCOMPARE(keys, QStringList({"HYname", "HYpwd", "PCid", "dayLogon"}));
    // The service records the request before the dialog has its answer. Waiting for the end keeps
    // the dialog on the stack from being destroyed with the request still out.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);
}

void tst_Signin::dayCounter_data()
{
    QTest::addColumn<QString>("lastDay");
    QTest::addColumn<bool>("serviceDown");
    QTest::addColumn<QString>("dayLogon");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("storedDay");

    // The count starts at 5 and today is 2026-03-02. A last day of 2026-03-01 differs from today,
    // so "0" is sent, the count becomes 6 and today is stored. With today already stored, "1" is
    // sent and the count stays 5. An empty storedDay means that lastDay is expected unchanged.
    QTest::newRow("first attempt of a day") << "2026-03-01" << false << "0" << 6 << "2026-03-02";
    QTest::newRow("second attempt of the day") << "2026-03-02" << false << "1" << 5 << "";
    QTest::newRow("first attempt, no answer: counted all the same") << "2025-12-31" << true << "0" << 6
                                                                      << "2026-03-02";
}

void tst_Signin::dayCounter()
{
    QFETCH(QString, lastDay);
    QFETCH(bool, serviceDown);
    QFETCH(QString, dayLogon);
    QFETCH(int, days);
    QFETCH(QString, storedDay);

    Entity_Setting *s = GlobalVariables::systemSetting;
    s->days = 5;
    s->lastlogindate = lastDay;
    // Memory and store start with the same values, so a later difference between them would show
    // that the dialog updated just one of the two.
    store()->updateScript({{QStringLiteral("days"), QVariant(5)}, {QStringLiteral("lastlogindate"), QVariant(lastDay)}});
    if (serviceDown)
        service().setFailure(loginPath(), FakeService::Status, 500);

    SigninDialog dialog;
    dialog.show();
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("secret"));
    // Counted before the request goes out.
    QCOMPARE(s->days, days);
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    QCOMPARE(onlyRequest().queryValue(QStringLiteral("dayLogon")), dayLogon);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);

    // Read back from the store, not from memory: a count held only in memory would be lost at the
    // next start.
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("days")), QString::number(days));
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("lastlogindate")),
             storedDay.isEmpty() ? lastDay : storedDay);
    QCOMPARE(s->lastlogindate, storedDay.isEmpty() ? lastDay : storedDay);
}

void tst_Signin::dayCounterAcrossMidnight()
{
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->lastlogindate = QStringLiteral("2026-03-01");
    // A refusal leaves the dialog open, so one and the same dialog can send all three attempts.
    service().setRoute(loginPath(), memberAnswer(QStringLiteral("0"), QStringLiteral("密码错误")));
    AccountClock::setClock([]() { return at(kToday, QTime(23, 59, 59)); });

    SigninDialog dialog;
    dialog.show();
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("wrong"));
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    // The button is disabled while a request runs, so a press before the end would send nothing
    // and the wait for the next request would fail.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("wrong"));
    QVERIFY(service().waitForRequests(2, 30000, loginPath()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);

    // Two seconds after the pinned time of the earlier attempts, but on 3 March. The dialog has to
    // ask the clock at each press; a date remembered from its construction would send "1" here.
    AccountClock::setClock([]() { return at(kToday.addDays(1), QTime(0, 0, 1)); });
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("wrong"));
    QVERIFY(service().waitForRequests(3, 30000, loginPath()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);

    QStringList sent;
    for (const RecordedRequest &request : service().requestsFor(loginPath()))
        sent << request.queryValue(QStringLiteral("dayLogon"));
    // Traced: the stored day is 1 March, so the first press on 2 March sends "0" and counts 1. The
    // second finds 2 March stored and sends "1" without counting. The third falls on 3 March,
    // sends "0" and counts 2.
    QCOMPARE(sent, QStringList({"0", "1", "0"}));
    QCOMPARE(s->days, 2);
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("lastlogindate")), QStringLiteral("2026-03-03"));
}

void tst_Signin::emptyFieldsSendNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::newRow("no name") << "" << "secret";
    QTest::newRow("no password") << "bob" << "";
    QTest::newRow("neither") << "" << "";
}

void tst_Signin::emptyFieldsSendNothing()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    SigninDialog dialog;
    dialog.show();
    signIn(dialog, name, password);
    QCOMPARE(toastText(), QStringLiteral("请输入用户名和密码."));
    QVERIFY(!dialog.requestRunning());
    QVERIFY(dialog.busyIndicator()->isHidden());
    // Background work is waited out first; an empty request list read at once would prove little,
    // as a request might still be on its way.
    QVERIFY(PoolWait::drained());
    QVERIFY(service().requestsFor(loginPath()).isEmpty());
    // A press that sends nothing is no attempt: neither the count nor the last day may move, or
    // the first real sign-in of the day would go out with "1".
    QCOMPARE(GlobalVariables::systemSetting->days, 0);
    QVERIFY(GlobalVariables::systemSetting->lastlogindate.isEmpty());
}

void tst_Signin::successSignsInAndCloses()
{
    SigninDialog dialog;
    QStringList events;
    connect(&dialog, &SigninDialog::signal_userLogined, this, [&](const QString &name) {
        // Records the visibility at the moment of the signal, which cannot be found out
        // afterwards. The expected "visible=1" says that listeners are told before the dialog
        // closes.
        events << QStringLiteral("logined(%1) visible=%2").arg(name).arg(dialog.isVisible());
    });
    // exec() blocks in its own event loop, so the sign-in is queued beforehand and runs inside it.
    // A failing QVERIFY in the lambda marks the test as failed but leaves just the lambda; exec()
    // goes on.
    QTimer::singleShot(0, this, [&]() {
        // The service answers with its own spelling of the name.
        signIn(dialog, QStringLiteral("BOB"), QStringLiteral("secret"));
        QVERIFY(dialog.requestRunning());
        QVERIFY(!dialog.busyIndicator()->isHidden());
        QVERIFY(!dialog.signinButton()->isEnabled());
    });
    // Ends exec() after 15 s should the sign-in not close the dialog, so that the test fails
    // instead of hanging. With the dialog as context, the timer does nothing once the dialog is
    // gone.
    QTimer::singleShot(15000, &dialog, &QWidget::close);
    const ModalGuard::Expected expected;
    // Even a successful sign-in ends with Rejected. Callers have to go by signal_userLogined, not
    // by the result of exec().
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    QCOMPARE(events, QStringList({"logined(bob) visible=1"}));
    QCOMPARE(toastText(), QStringLiteral("登录成功"));
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    // The name is the service's "bob", not the typed "BOB". The other details are the fixed values
    // of memberAnswer(), such as 120 for DJbi.
    QCOMPARE(user->HYname, QStringLiteral("bob"));
    QCOMPARE(user->DJbi, QStringLiteral("120"));
    QCOMPARE(user->homeID, QStringLiteral("777"));
    QCOMPARE(user->DBweixin, QStringLiteral("1"));
    QCOMPARE(user->backInfo, QStringLiteral("登录成功"));
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral("bob"));
}

void tst_Signin::refusalKeepsEverything_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("toast");
    QTest::newRow("refused") << memberAnswer(QStringLiteral("0"), QStringLiteral("密码错误")) << "密码错误";
    // backValue "1" alone does not sign anybody in: with an empty HYname the dialog treats the
    // answer as a refusal, yet still shows its backInfo as the toast.
    QTest::newRow("accepted, but nobody named")
        << memberAnswer(QStringLiteral("1"), QStringLiteral("登录成功"), QString()) << "登录成功";
}

void tst_Signin::refusalKeepsEverything()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, toast);
    service().setRoute(loginPath(), answer);

    SigninDialog dialog;
    QSignalSpy logined(&dialog, &SigninDialog::signal_userLogined);
    dialog.show();
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("wrong"));
    // The request count alone would be met too early, since the service has the request before the
    // dialog has dealt with the answer.
    QTRY_VERIFY_WITH_TIMEOUT(service().requestsFor(loginPath()).size() == 1 && !dialog.requestRunning(), 30000);

    QCOMPARE(toastText(), toast);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.nameBox()->currentText(), QStringLiteral("bob"));
    QCOMPARE(dialog.passwordField()->text(), QStringLiteral("wrong"));
    QVERIFY(dialog.busyIndicator()->isHidden());
    QVERIFY(dialog.signinButton()->isEnabled());
    QCOMPARE(logined.count(), 0);
    // The three stores of a sign-in are checked one by one, here and below: the member in memory,
    // the remembered accounts and the settings row.
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(rememberedNames().isEmpty());
    QVERIFY(store()->getSystemSettingField(QStringLiteral("currentuser_name")).isEmpty());
}

void tst_Signin::noAnswer_data()
{
    // The kind of failure travels as a plain int, which a test column takes without registering
    // the enum as a metatype; the test casts it back.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");
    QTest::newRow("status 500") << int(FakeService::Status) << 500;
    QTest::newRow("connection refused") << int(FakeService::Refuse) << 0;
    QTest::newRow("malformed answer") << int(FakeService::Malformed) << 0;
    QTest::newRow("no answer within the time-out") << int(FakeService::Hang) << 0;
}

void tst_Signin::noAnswer()
{
    QFETCH(int, failure);
    QFETCH(int, param);
    service().setFailure(loginPath(), FakeService::Failure(failure), param);

    SigninDialog dialog;
    QSignalSpy logined(&dialog, &SigninDialog::signal_userLogined);
    dialog.show();
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("secret"));
    // The hanging row ends through the 3 s time-out set in initTestCase(), well inside these 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);

    // The four kinds of failure give the same message, as none of them brings a backInfo that
    // could be shown.
    QCOMPARE(toastText(), QStringLiteral("登陆失败，可能是网络问题，请稍后再试."));
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.busyIndicator()->isHidden());
    QVERIFY(!dialog.busyIndicator()->isAnimated());
    QVERIFY(dialog.signinButton()->isEnabled());
    QCOMPARE(logined.count(), 0);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
}

void tst_Signin::passwordIsNeverLogged()
{
    // Installed before the first dialog and removed after the last, so messages from building and
    // destroying the dialogs are recorded too. It passes them on to the previous handler.
    LogRecorder log;
    {
        service().setRoute(loginPath(), memberAnswer(QStringLiteral("0"), QStringLiteral("密码错误")));
        SigninDialog dialog;
        dialog.show();
        signIn(dialog, QStringLiteral("bob"), QStringLiteral("Wrong-Pass-1"));
        QTRY_VERIFY_WITH_TIMEOUT(service().requestsFor(loginPath()).size() == 1 && !dialog.requestRunning(), 30000);
    }
    {
        service().setFailure(loginPath(), FakeService::Status, 500);
        SigninDialog dialog;
        dialog.show();
        signIn(dialog, QStringLiteral("bob"), QStringLiteral("Wrong-Pass-2"));
        // Requests add up across the blocks, so this second attempt is recognised by a count of 2.
        QTRY_VERIFY_WITH_TIMEOUT(service().requestsFor(loginPath()).size() == 2 && !dialog.requestRunning(), 30000);
        service().clearFailures();
    }
    {
        service().setRoute(loginPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("登录成功"), QStringLiteral("bob")));
        SigninDialog dialog;
        dialog.show();
        signIn(dialog, QStringLiteral("bob"), QStringLiteral("Right-Pass-3"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);
    }
    for (const QString &line : qAsConst(log.lines)) {
        // The typed passwords share "-Pass-", so one search finds any of them. "pw-bob" is the
        // password the accepted answer brings back, and "HYpwd" would give away a logged request
        // address or answer even if its value were escaped.
        QVERIFY2(!line.contains(QLatin1String("-Pass-")) && !line.contains(QLatin1String("pw-bob"))
                     && !line.contains(QLatin1String("HYpwd")),
                 qPrintable(line));
    }
}

void tst_Signin::remember_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("known");
    QTest::newRow("ticked, new name") << true << false;
    QTest::newRow("ticked, remembered with another password") << true << true;
    QTest::newRow("unticked, new name") << false << false;
    QTest::newRow("unticked, remembered with another password") << false << true;
}

void tst_Signin::remember()
{
    QFETCH(bool, ticked);
    QFETCH(bool, known);
    if (known)
        store()->insertAccount(QStringLiteral("bob"), QStringLiteral("old-password"));

    SigninDialog dialog;
    // The box has to come up ticked in a new dialog, also when the row is about to untick it.
    QVERIFY(dialog.rememberBox()->isChecked());
    dialog.rememberBox()->setChecked(ticked);
    dialog.show();
    signIn(dialog, QStringLiteral("bob"), QStringLiteral("secret"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 30000);

    // This run keeps the password either way (pages and downloads ask).
    Entity_Setting *s = GlobalVariables::systemSetting;
    QCOMPARE(s->currentuser_name, QStringLiteral("bob"));
    // What is kept is the password from the answer, "pw-bob", not the typed "secret".
    QCOMPARE(s->password, QStringLiteral("pw-bob"));
    QCOMPARE(s->autologin, ticked ? 1 : 0);

    // The store keeps it only when ticked.
    const QString kept = ticked ? QStringLiteral("pw-bob") : QString();
    // The name is remembered in all four rows; the tick decides only about the password. In the
    // last row the stored "old-password" therefore has to give way to an empty one.
    QCOMPARE(rememberedNames(), QStringList({"bob"}));
    QCOMPARE(store()->getAccountPassword(QStringLiteral("bob")), kept);
    // Reloads the settings from the store over those in memory. From here on the checks see what a
    // next start would find, and the pointer is fetched again instead of being relied on across
    // the reload.
    store()->getSystemSetting();
    s = GlobalVariables::systemSetting;
    QCOMPARE(s->currentuser_name, QStringLiteral("bob"));
    QCOMPARE(s->password, kept);
    QCOMPARE(s->autologin, ticked ? 1 : 0);
    // What the next start's automatic sign-in asks for: switched on, with a
    // stored password.
    QCOMPARE(s->autologin == 1 && !s->password.isEmpty(), ticked);
}

void tst_Signin::delayedAnswer_data()
{
    QTest::addColumn<bool>("deleteIt");
    QTest::newRow("closed before the answer") << false;
    QTest::newRow("deleted before the answer") << true;
}

void tst_Signin::delayedAnswer()
{
    QFETCH(bool, deleteIt);
    // 700 ms leave time to press again and then close or delete the dialog while the answer is
    // still out.
    service().setFailure(loginPath(), FakeService::Delay, 700);

    // On the heap so that one row can delete it in the middle of the request; the QPointer turns
    // null then, which the later checks rely on.
    QPointer<SigninDialog> dialog = new SigninDialog;
    QSignalSpy logined(dialog.data(), &SigninDialog::signal_userLogined);
    dialog->show();
    dialog->activateWindow();
    signIn(*dialog, QStringLiteral("bob"), QStringLiteral("secret"));
    QVERIFY(dialog->requestRunning());
    QVERIFY(!dialog->signinButton()->isEnabled());

    // A second press and Enter in either field send nothing more.
    QTest::mouseClick(dialog->signinButton(), Qt::LeftButton);
    dialog->signinButton()->click();
    QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
    QTest::keyClick(dialog->nameBox()->lineEdit(), Qt::Key_Enter);
    QTest::keyClick(dialog.data(), Qt::Key_Return);
    QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    // The ignored presses must not count either: five further tries, still one attempt.
    QCOMPARE(GlobalVariables::systemSetting->days, 1);

    if (deleteIt)
        delete dialog.data();
    else
        dialog->close();
    QVERIFY(!dialog || !dialog->requestRunning());

    // The answer comes and goes to nobody.
    QVERIFY(PoolWait::drained());
    QCOMPARE(service().requestsFor(loginPath()).size(), 1);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
    QVERIFY(rememberedNames().isEmpty());
    QVERIFY(store()->getSystemSettingField(QStringLiteral("currentuser_name")).isEmpty());
    QCOMPARE(logined.count(), 0);
    QVERIFY(toastText().isEmpty());
    // Frees the dialog of the row that only closed it. After a deletion the pointer is null and
    // this does nothing.
    delete dialog.data();
}

void tst_Signin::signInElsewhereClosesThePrompt_data()
{
    QTest::addColumn<bool>("requestOut");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("form shown: a sign-in elsewhere closes it") << false << true << false;
    QTest::newRow("own answer still out: closes, the answer signs nobody over") << true << true << false;
    // signInAnotherWay(false) reports details with an empty name. That is a change of the member
    // data but no sign-in, so the dialog has to tell the two apart.
    QTest::newRow("new details of nobody: no sign-in, it stays") << false << false << true;
}

void tst_Signin::signInElsewhereClosesThePrompt()
{
    // A page asked for the prompt, then signed the member in itself through
    // the bridge (or the automatic sign-in came through): the prompt has
    // nothing left to do and must not sign anybody in over that member.
    QFETCH(bool, requestOut);
    QFETCH(bool, elsewhere);
    QFETCH(bool, staysOpen);
    service().setFailure(loginPath(), FakeService::Delay, 700);

    SigninDialog dialog;
    QSignalSpy logined(&dialog, &SigninDialog::signal_userLogined);
    dialog.show();
    dialog.activateWindow();
    if (requestOut) {
        signIn(dialog, QStringLiteral("bob"), QStringLiteral("secret"));
        QVERIFY(dialog.requestRunning());
        QVERIFY(service().waitForRequests(1, 30000, loginPath()));
    }

    const QString signedIn = signInAnotherWay(elsewhere);

    // Checked without running the event loop in between: the dialog has to be closed by the time
    // the other sign-in returns.
    QCOMPARE(dialog.isVisible(), staysOpen);
    QVERIFY(!dialog.requestRunning());
    QVERIFY(PoolWait::drained());
    QCoreApplication::processEvents();
    // In the row with a request out, the late answer names bob. The member must still be carol,
    // and the empty settings and account list below show that bob's answer was dropped whole.
    QCOMPARE(GlobalVariables::currentUserInfo->HYname, signedIn);
    QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
    QVERIFY(rememberedNames().isEmpty());
    QCOMPARE(logined.count(), 0);
}

void tst_Signin::rememberedRowFillsTheFields_data()
{
    QTest::addColumn<int>("buttonCode");
    // The press is at (20, 10) inside the row every time; only the release point varies. Releasing
    // at y = 400, below the row, takes the click back, as with an ordinary button.
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("fills");
    QTest::newRow("left click") << int(Qt::LeftButton) << QPoint(20, 10) << true;
    QTest::newRow("released outside the row") << int(Qt::LeftButton) << QPoint(20, 400) << false;
    QTest::newRow("right button") << int(Qt::RightButton) << QPoint(20, 10) << false;
}

void tst_Signin::rememberedRowFillsTheFields()
{
    QFETCH(int, buttonCode);
    const auto button = Qt::MouseButton(buttonCode);
    QFETCH(QPoint, release);
    QFETCH(bool, fills);
    store()->insertAccount(QStringLiteral("alice"), QStringLiteral("a-pass"));
    store()->insertAccount(QStringLiteral("bob"), QStringLiteral("b-pass"));

    SigninDialog dialog;
    dialog.show();
    // The fields start empty.
    QVERIFY(dialog.nameBox()->currentText().isEmpty());
    QVERIFY(dialog.passwordField()->text().isEmpty());
    QListWidget *list = dialog.accountList();
    QCOMPARE(list->count(), 2);
    // The rows are widgets set on the list items, and the accounts come in the order they were
    // inserted: alice is 0 and bob is 1.
    auto *row = qobject_cast<AccountItem *>(list->itemWidget(list->item(1)));
    QVERIFY(row);
    QCOMPARE(row->getAccountNumber(), QStringLiteral("bob"));
    QSignalSpy removeSpy(row, QOverload<QString>::of(&AccountItem::removeAccount));

    // Opened first, so that the hidden list checked after a click that fills the fields shows that
    // choosing a row closes the drop-down.
    dialog.nameBox()->showPopup();
    QTest::mousePress(row, button, {}, QPoint(20, 10));
    QTest::mouseRelease(row, button, {}, release);
    QCOMPARE(dialog.nameBox()->currentText(), fills ? QStringLiteral("bob") : QString());
    QCOMPARE(dialog.passwordField()->text(), fills ? QStringLiteral("b-pass") : QString());
    if (fills)
        QVERIFY(!list->isVisible());
    QCOMPARE(removeSpy.count(), 0);
}

void tst_Signin::rememberedRowByKeyboard_data()
{
    QTest::addColumn<bool>("inDropDown");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("name");

    // The box starts with no row chosen, so the first Down reaches alice and a second one bob.
    QTest::newRow("Down on the closed box") << false << QList<int>{Qt::Key_Down} << "alice";
    QTest::newRow("Down twice on the closed box") << false << QList<int>{Qt::Key_Down, Qt::Key_Down} << "bob";
    QTest::newRow("Home and Return in the drop-down") << true << QList<int>{Qt::Key_Home, Qt::Key_Return} << "alice";
    QTest::newRow("End and Return in the drop-down") << true << QList<int>{Qt::Key_End, Qt::Key_Return} << "bob";
}

// The rows carry no text of their own: a row the keyboard makes current
// fills the fields as a click on it does, never with an empty name.
void tst_Signin::rememberedRowByKeyboard()
{
    QFETCH(bool, inDropDown);
    QFETCH(QList<int>, keys);
    QFETCH(QString, name);
    store()->insertAccount(QStringLiteral("alice"), QStringLiteral("a-pass"));
    store()->insertAccount(QStringLiteral("bob"), QStringLiteral("b-pass"));

    SigninDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Key presses go by focus, which needs an active window; without this wait the keys could be
    // lost.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QComboBox *box = dialog.nameBox();
    typeIntoComboBox(box, inDropDown, keys);
    // A failed check inside the helper returns only from the helper, so the test has to stop here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(box->currentText(), name);
    QCOMPARE(dialog.passwordField()->text(), name == QLatin1String("alice") ? QStringLiteral("a-pass")
                                                                            : QStringLiteral("b-pass"));
    QCOMPARE(dialog.accountList()->count(), 2);
    // The Return that picks a row must not go on to press the sign-in button.
    QVERIFY(!dialog.requestRunning());
}

void tst_Signin::removingARememberedRowAsks_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("取消 keeps it") << false;
    QTest::newRow("confirming removes it") << true;
}

void tst_Signin::removingARememberedRowAsks()
{
    QFETCH(bool, confirm);
    store()->insertAccount(QStringLiteral("alice"), QStringLiteral("a-pass"));
    store()->insertAccount(QStringLiteral("bob"), QStringLiteral("b-pass"));

    SigninDialog dialog;
    dialog.show();
    // A text that belongs to neither account, so that any change the removal makes to the name
    // field shows up at the end.
    dialog.nameBox()->setEditText(QStringLiteral("typed"));
    QListWidget *list = dialog.accountList();
    auto *row = qobject_cast<AccountItem *>(list->itemWidget(list->item(0)));
    QVERIFY(row);
    // The delete button lies within the row. The spy shows that pressing it does not also count as
    // choosing the account.
    QSignalSpy shown(row, &AccountItem::showAccount);

    QString question;
    // Has to exist before the click, because the question comes up and must be answered before the
    // click is followed by the checks.
    WebTest::ModalCloser closer(
        [&](QWidget *modal) {
            auto *box = qobject_cast<MsgBox *>(modal);
            QVERIFY(box);
            question = box->messageText();
            (confirm ? box->okButton() : box->cancelButton())->click();
        },
        0);
    QTest::mouseClick(row->deleteButton(), Qt::LeftButton);

    QCOMPARE(closer.seen, QStringList({"MsgBox"}));
    QCOMPARE(question, QStringLiteral("你真的要移除该账号吗?"));
    QCOMPARE(shown.count(), 0);
    // Carries out deletions queued with deleteLater(), so that the list is counted after the row
    // is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(rememberedNames(), confirm ? QStringList({"bob"}) : QStringList({"alice", "bob"}));
    QCOMPARE(list->count(), confirm ? 1 : 2);
    QCOMPARE(dialog.nameBox()->currentText(), QStringLiteral("typed"));
}

void tst_Signin::removingTheAccountOfTheAutomaticSignIn_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("forgotten");

    // Row 1 is bob, the stored member, and row 0 is alice. Only bob's confirmed removal may switch
    // the automatic sign-in off; a cancelled one and the removal of alice leave it on.
    QTest::newRow("its own row, confirmed") << 1 << true << true;
    QTest::newRow("its own row, 取消") << 1 << false << false;
    QTest::newRow("another member's row") << 0 << true << false;
}

void tst_Signin::removingTheAccountOfTheAutomaticSignIn()
{
    QFETCH(int, row);
    QFETCH(bool, confirm);
    QFETCH(bool, forgotten);
    store()->insertAccount(QStringLiteral("alice"), QStringLiteral("a-pass"));
    store()->insertAccount(QStringLiteral("bob"), QStringLiteral("b-pass"));
    // The next start signs bob in: he is the stored member, with his
    // password and the automatic sign-in on. Nobody is signed in now (his
    // automatic sign-in failed, or the service was out of reach).
    store()->updateSetting_Field(QStringLiteral("currentuser_name"), QStringLiteral("bob"));
    store()->updateSetting_Field(QStringLiteral("password"), QStringLiteral("b-pass"));
    store()->updateSetting_Field(QStringLiteral("autologin"), 1);
    store()->getSystemSetting();
    // Cleared in memory only. The store keeps bob and "b-pass", so the removal has to compare with
    // the stored member; in memory there is no name left to match.
    GlobalVariables::systemSetting->currentuser_name.clear();
    GlobalVariables::systemSetting->password.clear();

    SigninDialog dialog;
    dialog.show();
    QListWidget *list = dialog.accountList();
    auto *item = qobject_cast<AccountItem *>(list->itemWidget(list->item(row)));
    QVERIFY(item);
    WebTest::ModalCloser closer(
        [&](QWidget *modal) {
            auto *box = qobject_cast<MsgBox *>(modal);
            QVERIFY(box);
            (confirm ? box->okButton() : box->cancelButton())->click();
        },
        0);
    QTest::mouseClick(item->deleteButton(), Qt::LeftButton);
    QCOMPARE(closer.seen, QStringList({"MsgBox"}));

    // A member removed from this computer is not signed in at the next
    // start, and his password is not kept in the settings row either.
    QCOMPARE(GlobalVariables::systemSetting->autologin, forgotten ? 0 : 1);
    // The value in memory was checked before this line, as the reload overwrites it. After it the
    // checks are about the stored row, where the name bob stays even when the password and the
    // automatic sign-in are gone.
    store()->getSystemSetting();
    QCOMPARE(GlobalVariables::systemSetting->autologin, forgotten ? 0 : 1);
    QCOMPARE(GlobalVariables::systemSetting->password, forgotten ? QString() : QStringLiteral("b-pass"));
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral("bob"));
}

void tst_Signin::registerLink()
{
    // The dialog closes and asks whoever opened it, once, for the
    // registration; nothing is looked up by name.
    QWidget opener;
    // The opener is the parent and owns the dialog, which is deleted with it at the end of the
    // test.
    auto *dialog = new SigninDialog(&opener);
    QStringList events;
    connect(dialog, &SigninDialog::signal_Register, this,
            [&]() { events << QStringLiteral("register visible=%1").arg(dialog->isVisible()); });
    dialog->show();
    QTest::mouseClick(dialog->registerButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // One entry means that the signal came once, and "visible=0" that the dialog was hidden before
    // it, so whatever the listener opens does not appear over or under this prompt.
    QCOMPARE(events, QStringList({"register visible=0"}));
}

void tst_Signin::forgetPasswordClosesFirst()
{
    SigninDialog dialog;
    QStringList events;
    connect(&dialog, &SigninDialog::signal_ForgetPwd, this,
            [&]() { events << QStringLiteral("forget visible=%1").arg(dialog.isVisible()); });
    dialog.show();
    QTest::mouseClick(dialog.forgetButton(), Qt::LeftButton);
    // The same order as for the registration link, and the reverse of a successful sign-in, whose
    // signal comes while the dialog is still visible.
    QCOMPARE(events, QStringList({"forget visible=0"}));
}

void tst_Signin::labelsHaveRoomForTheirText()
{
    // A label lower than its font's line shows its text with the tops or
    // feet of the characters cut off.
    SigninDialog dialog;
    dialog.show();
    // Heights are final only after the layout has run for the shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    int checked = 0;
    for (const QLabel *label : dialog.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        ++checked;
        // Compares with the line height of the label's own font: a label 14 px high with a 17 px
        // line fails, and the message names its text and both numbers.
        QVERIFY2(label->height() >= label->fontMetrics().height(),
                 qPrintable(QStringLiteral("\"%1\": %2 px high for a %3 px line")
                                .arg(label->text())
                                .arg(label->height())
                                .arg(label->fontMetrics().height())));
    }
    // Guards against a loop that passes because it found no visible label with text.
    QVERIFY(checked >= 3);
}

// Supplies main() with a QApplication, which widgets need. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Signin)
#include "tst_signin.moc"
