// The registration dialog against the fake service: the checks of the form,
// what the request carries, success (the member signed in and remembered,
// the congratulation panel) and the answers that leave the form usable.

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include "../support/accounttestsupport.h"
#include "account/register_dialog.h"
#include "utility/membersession.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"

using namespace AccountTest;

// Drives Register_Dialog with mouse and key events against one fake service and checks three sides
// of the result: what the dialog shows, which requests the service recorded, and what account
// state is left in GlobalVariables and the store. Before every case and data row init() restores
// an accepting answer; a case that needs another one replaces the route or sets a failure before
// it clicks. The answers arrive through the event loop, so the cases wait for a visible state or
// drain the thread pool before they check that something did not happen.
class tst_Registration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_data();
    void form();
    void successSignsInAndCongratulates();
    void keyboardOnTheCongratulation();
    void congratulationButtons_data();
    void congratulationButtons();
    void failureLeavesTheFormUsable_data();
    void failureLeavesTheFormUsable();
    void closedBeforeTheAnswer();
    void signInElsewhere_data();
    void signInElsewhere();

private:
    FakeService &service() { return m_env->service(); }
    // Sets the texts directly instead of typing them, so blanks and special characters arrive
    // exactly as given and the window needs no focus.
    void fill(Register_Dialog &dialog, const QString &name, const QString &password, const QString &confirm)
    {
        dialog.nameField()->setText(name);
        dialog.passwordField()->setText(password);
        dialog.confirmField()->setText(confirm);
    }
    // Registers "newbie" and waits for the panel.
    void registerNewbie(Register_Dialog &dialog)
    {
        // A timeout in the QTRY macro below returns from this helper only: the test is marked as
        // failed, but the caller runs on.
        dialog.show();
        fill(dialog, QStringLiteral("newbie"), QStringLiteral("abc&1"), QStringLiteral("abc&1"));
        QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.panel()->isVisible(), 30000);
    }

    // Created in initTestCase() and shared by all cases. service() dereferences it, so nothing may
    // ask for the service earlier; failures and recorded requests last from case to case until
    // init() clears them.
    std::unique_ptr<WebTest::Environment> m_env;
};

void tst_Registration::initTestCase()
{
    ModalGuard::install();
    // Set before the environment and the first dialog exist, so that code reading the variable
    // only once still finds it.
    qputenv("SONVI_REPLY_TIMEOUT_MS", "3000");
    m_env = std::make_unique<WebTest::Environment>();
    // A failure here makes Qt Test skip the cases, which could do nothing without the service.
    QVERIFY(m_env->isValid());
}

void tst_Registration::init()
{
    resetState();
    service().clearFailures();
    // The cases count requests from zero, for example exactly 1 in closedBeforeTheAnswer(), so
    // those of the previous case have to go.
    service().clearRequests();
    // The registration answer names nobody: the dialog takes the typed name.
    service().setRoute(registerPath(), memberAnswer(QStringLiteral("1"), QStringLiteral("注册成功")));
}

void tst_Registration::cleanup()
{
    // The order matters: first the workers finish, then the events they posted are delivered. The
    // other way round, a late result could reach the next case after its init().
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
}

void tst_Registration::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<int>("focus");   // 0 name, 1 password, 2 confirmation, -1 a request went out

    // The check for an empty name ignores blanks, yet the next row shows that a name with other
    // characters is sent with its blanks, not trimmed.
    QTest::newRow("blanks-only name") << "   " << "abcd" << "abcd" << "请输入用户名。" << 0;
    QTest::newRow("blanks around a name are sent") << "  ann  " << "abcd" << "abcd" << "" << -1;
    QTest::newRow("blanks-only password") << "ann" << "   " << "   " << "请输入密码。" << 1;
    // The two passwords are compared exactly: "abcd " and "abcd" differ by the blank, and the
    // focus goes to the confirmation.
    QTest::newRow("trailing blank against none") << "ann" << "abcd " << "abcd" << "密码不配对。" << 2;
    QTest::newRow("20-character name") << "abcdefghij0123456789" << "abcd" << "abcd" << "" << -1;
    QTest::newRow("2-character password") << "ann" << "ab" << "ab" << "" << -1;
    // Each of these characters has a meaning in a URL. Sent unescaped, the name a+b=c&d$ would be
    // cut at the ampersand and leave a third field in the query, and the # in the password would
    // end the query.
    QTest::newRow("the eight escaped characters") << "a+b=c&d$" << "/?@#pw" << "/?@#pw" << "" << -1;
}

void tst_Registration::form()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(QString, toast);
    QFETCH(int, focus);
    // A refusal, so that rows which do send a request end without a sign-in; here only the request
    // itself matters.
    service().setRoute(registerPath(), memberAnswer(QStringLiteral("0"), QStringLiteral("会员名已存在")));

    Register_Dialog dialog;
    dialog.show();
    // QApplication::focusWidget() is null while none of the program's windows is active, and the
    // focus check below depends on it.
    QApplication::setActiveWindow(&dialog);
    fill(dialog, name, password, confirm);
    QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);

    // The column is both flag and index: 2 picks confirmField() from the array below, while -1
    // skips this branch and expects a request.
    if (focus >= 0) {
        QCOMPARE(toastText(), toast);
        QLineEdit *fields[] = {dialog.nameField(), dialog.passwordField(), dialog.confirmField()};
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), fields[focus], 30000);
        // Drained before looking for an absence, since a request still on its way would not have
        // been recorded yet.
        QVERIFY(PoolWait::drained());
        QVERIFY(service().requestsFor(registerPath()).isEmpty());
        return;
    }
    QVERIFY(service().waitForRequests(1, 30000, registerPath()));
    const RecordedRequest request = service().requestsFor(registerPath()).first();
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), name);
    QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), password);
    // Exactly the name and the password: the confirmation is compared in the dialog and does not
    // travel.
    QCOMPARE(request.query.size(), 2);
    // Lets the answer be handled while the dialog, a local object, still exists.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);
}

void tst_Registration::successSignsInAndCongratulates()
{
    Register_Dialog dialog;
    QStringList events;
    // Notes the visibility of the panel at the moment of the signal, which a QSignalSpy could not
    // tell afterwards. A hidden panel is written as 0.
    connect(&dialog, &Register_Dialog::signal_userLogined, this, [&](const QString &name) {
        events << QStringLiteral("logined(%1) panel=%2").arg(name).arg(dialog.panel()->isVisible());
    });
    dialog.show();
    fill(dialog, QStringLiteral(" ann "), QStringLiteral("abc&1"), QStringLiteral("abc&1"));
    QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
    // Checked before the wait below runs the event loop, so the click itself has to mark the
    // request as running and disable the button.
    QVERIFY(dialog.requestRunning());
    QVERIFY(!dialog.registerButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(dialog.panel()->isVisible(), 30000);

    // Announced before the panel shows, with the name as typed.
    QCOMPARE(events, QStringList({"logined( ann ) panel=0"}));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.shownNameLabel()->text(), QStringLiteral("会员名： ann "));
    // The password abc&1 has five characters and the label shows five stars, never the text.
    QCOMPARE(dialog.shownPasswordLabel()->text(), QStringLiteral("密  码：*****"));
    QVERIFY(dialog.busyIndicator()->isHidden());

    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    QCOMPARE(user->HYname, QStringLiteral(" ann "));
    QCOMPARE(user->HYpwd, QStringLiteral("abc&1"));
    QCOMPARE(user->DJbi, QStringLiteral("120"));
    QCOMPARE(rememberedNames(), QStringList({" ann "}));
    QCOMPARE(store()->getAccountPassword(QStringLiteral(" ann ")), QStringLiteral("abc&1"));
    store()->getSystemSetting();
    QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral(" ann "));
    QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("abc&1"));
    QCOMPARE(GlobalVariables::systemSetting->autologin, 1);

    // The form is done: Enter sends nothing more.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(PoolWait::drained());
    QCOMPARE(service().requestsFor(registerPath()).size(), 1);
}

// The panel covers the form: the keyboard goes to what the member sees, and
// what is typed or tabbed to no longer reaches the covered fields.
void tst_Registration::keyboardOnTheCongratulation()
{
    Register_Dialog dialog;
    QSignalSpy icon(&dialog, &Register_Dialog::bntUpdateIcon_Click);
    QSignalSpy info(&dialog, &Register_Dialog::bntUpdateInfo_Click);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Tab and the focus checks work only in an active window, so the case stops here if the window
    // system does not activate it.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    fill(dialog, QStringLiteral("newbie"), QStringLiteral("abc&1"), QStringLiteral("abc&1"));
    dialog.passwordField()->setFocus();
    QTRY_VERIFY(dialog.passwordField()->hasFocus());
    // Return in a field submits the form, so the whole case runs without the mouse.
    QTest::keyClick(dialog.passwordField(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.panel()->isVisible(), 30000);

    // The cast gives both sides the same type, which the compare macro needs. The wait allows for
    // focus that moves after the panel shows.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog.uploadIconButton()));
    QList<QWidget *> reached;
    // Four steps, each of which must stay inside the panel; the button for the details has to be
    // among the widgets reached.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget();
        QVERIFY2(dialog.panel()->isAncestorOf(reached.last()), "Tab left the panel");
    }
    QVERIFY(reached.contains(dialog.updateInfoButton()));
    // Typed into whatever has the focus now. If the focus were still in the form, "newbie" would
    // become something like "newbiezz".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("zz"));
    QCOMPARE(dialog.nameField()->text(), QStringLiteral("newbie"));
    QCOMPARE(dialog.passwordField()->text(), QStringLiteral("abc&1"));

    // Enter stays what it was after the form: nothing is sent or opened.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(PoolWait::drained());
    QCOMPARE(service().requestsFor(registerPath()).size(), 1);
    QCOMPARE(icon.size() + info.size(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_Registration::congratulationButtons_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("上传更新头像") << true;
    QTest::newRow("完善资料") << false;
}

void tst_Registration::congratulationButtons()
{
    QFETCH(bool, upload);
    Register_Dialog dialog;
    QStringList events;
    connect(&dialog, &Register_Dialog::bntUpdateIcon_Click, this,
            [&]() { events << QStringLiteral("icon visible=%1").arg(dialog.isVisible()); });
    connect(&dialog, &Register_Dialog::bntUpdateInfo_Click, this,
            [&]() { events << QStringLiteral("info visible=%1").arg(dialog.isVisible()); });
    // exec() blocks in its own event loop, so the registration and the click are queued to run
    // inside it.
    QTimer::singleShot(0, this, [&]() {
        registerNewbie(dialog);
        QTest::mouseClick(upload ? dialog.uploadIconButton() : dialog.updateInfoButton(), Qt::LeftButton);
    });
    // Ends exec() if the button does not close the dialog. With the dialog as receiver, the
    // pending call is dropped when the dialog is destroyed first.
    QTimer::singleShot(15000, &dialog, &QWidget::close);
    const ModalGuard::Expected expected;
    // The fallback close() also gives Rejected, so it is the recorded event that proves the button
    // worked. Its visible=1 requires the signal to come before the dialog hides.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(events, QStringList({upload ? "icon visible=1" : "info visible=1"}));
}

void tst_Registration::failureLeavesTheFormUsable_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("toast");
    // The -1 stands for a well-formed answer that refuses, whose own text is shown. The other rows
    // hold FakeService::Failure values and share one general message.
    QTest::newRow("refused") << -1 << "会员名已存在";
    QTest::newRow("status 500") << int(FakeService::Status) << "注册失败，可能是网络问题，请稍后再试...";
    QTest::newRow("malformed") << int(FakeService::Malformed) << "注册失败，可能是网络问题，请稍后再试...";
}

void tst_Registration::failureLeavesTheFormUsable()
{
    QFETCH(int, failure);
    QFETCH(QString, toast);
    if (failure < 0)
        service().setRoute(registerPath(), memberAnswer(QStringLiteral("0"), QStringLiteral("会员名已存在")));
    else
        service().setFailure(registerPath(), FakeService::Failure(failure), 500);

    Register_Dialog dialog;
    QSignalSpy logined(&dialog, &Register_Dialog::signal_userLogined);
    dialog.show();
    fill(dialog, QStringLiteral("ann"), QStringLiteral("abcd"), QStringLiteral("abcd"));
    QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);

    QCOMPARE(toastText(), toast);
    QVERIFY(!dialog.panel()->isVisible());
    QVERIFY(dialog.busyIndicator()->isHidden());
    QVERIFY(dialog.registerButton()->isEnabled());
    QCOMPARE(dialog.nameField()->text(), QStringLiteral("ann"));
    // A failed try leaves nothing behind: no signal, no current member and no remembered name.
    QCOMPARE(logined.count(), 0);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(rememberedNames().isEmpty());

    // Usable again: a second try goes out.
    service().clearFailures();
    QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
    // The first try is still recorded, hence 2. Only the sending is checked, not how the second
    // try ends.
    QVERIFY(service().waitForRequests(2, 30000, registerPath()));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.requestRunning(), 30000);
}

void tst_Registration::closedBeforeTheAnswer()
{
    // The delay holds the answer back long enough for the dialog to be closed while its request is
    // open.
    service().setFailure(registerPath(), FakeService::Delay, 700);
    auto *dialog = new Register_Dialog;
    QSignalSpy logined(dialog, &Register_Dialog::signal_userLogined);
    dialog->show();
    fill(*dialog, QStringLiteral("ann"), QStringLiteral("abcd"), QStringLiteral("abcd"));
    QTest::mouseClick(dialog->registerButton(), Qt::LeftButton);
    // This second click and the Return below fall into the running request and must add none: the
    // count at the end stays 1.
    QTest::mouseClick(dialog->registerButton(), Qt::LeftButton);
    QTest::keyClick(dialog, Qt::Key_Return);
    QVERIFY(service().waitForRequests(1, 30000, registerPath()));
    dialog->close();
    // The answer has to come in before the checks, or they would pass merely because nothing had
    // happened yet. The dialog is closed but not deleted until then.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(service().requestsFor(registerPath()).size(), 1);
    QCOMPARE(logined.count(), 0);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(rememberedNames().isEmpty());
    delete dialog;
}

void tst_Registration::signInElsewhere_data()
{
    QTest::addColumn<int>("stage");   // 0 form shown, 1 own request out, 2 own registration done
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("form shown: a sign-in elsewhere closes it") << 0 << true << false;
    QTest::newRow("request out: closes, the new account signs nobody over") << 1 << true << false;
    QTest::newRow("congratulation after its own success stays") << 2 << true << true;
    QTest::newRow("new details of nobody: no sign-in, the form stays") << 0 << false << true;
}

void tst_Registration::signInElsewhere()
{
    // The page that opened the dialog signs a member in through the bridge,
    // or the automatic sign-in comes through, while the dialog is open.
    QFETCH(int, stage);
    QFETCH(bool, elsewhere);
    QFETCH(bool, staysOpen);

    Register_Dialog dialog;
    QSignalSpy logined(&dialog, &Register_Dialog::signal_userLogined);
    if (stage == 2) {
        registerNewbie(dialog);
        // Drops the signal of the dialog's own registration, so that the zero expected below
        // covers only what follows the sign-in elsewhere.
        logined.clear();
    } else {
        service().setFailure(registerPath(), FakeService::Delay, 700);
        dialog.show();
        fill(dialog, QStringLiteral("newbie"), QStringLiteral("abcd"), QStringLiteral("abcd"));
        if (stage == 1) {
            QTest::mouseClick(dialog.registerButton(), Qt::LeftButton);
            QVERIFY(dialog.requestRunning());
            // Makes sure the request has reached the service before the other sign-in starts; the
            // delayed answer then comes after it.
            QVERIFY(service().waitForRequests(1, 30000, registerPath()));
        }
    }

    const QString signedIn = signInAnotherWay(elsewhere);

    // Taken before the late answer is handled, so that a dialog closed only by that answer does
    // not count as closed by the sign-in.
    const bool shown = dialog.isVisible();
    QVERIFY(PoolWait::drained());
    QCoreApplication::processEvents();
    QCOMPARE(logined.count(), 0);
    if (stage == 2) {
        // Its own member was signed in and remembered before; the panel stays.
        QVERIFY(dialog.panel()->isVisible());
        QVERIFY(dialog.shownNameLabel());
        QCOMPARE(rememberedNames(), QStringList({"newbie"}));
    } else {
        // The late answer for "newbie" must not replace the member signed in elsewhere, nor write
        // the name to the settings or the remembered accounts.
        QCOMPARE(GlobalVariables::currentUserInfo->HYname, signedIn);
        QVERIFY(GlobalVariables::systemSetting->currentuser_name.isEmpty());
        QVERIFY(rememberedNames().isEmpty());
        QVERIFY(!dialog.panel()->isVisible());
    }
    QCOMPARE(shown, staysOpen);
    QVERIFY(!dialog.requestRunning());
}

// Supplies main() with a QApplication, which widgets need. The class is defined in a .cpp, so the
// moc output is included after it.
QTEST_MAIN(tst_Registration)
#include "tst_registration.moc"
