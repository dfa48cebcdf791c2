// The account dialogs with the keyboard alone (sign-in, registration, the
// alert in both forms, the account card, the VIP reminder, the quality
// comparison): Tab and Shift+Tab reach every control a mouse can use (the
// sign-in dialog's text links and the close pictures stay out, as the
// dialogs are built), and Space on a focused picture button does what a
// click does.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

#include "../support/accounttestsupport.h"
#include "tabchain.h"
#include "account/alert_dialog.h"
#include "account/high_songtest_dialog.h"
#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "widgets/pushbutton.h"

using namespace AccountTest;

namespace {

using ControlOf = std::function<QWidget *(QWidget *)>;

// Unchecked casts, here and in the next function: they are valid only for the dialog that
// makeDialog builds for "signin" or "register". A row that pairs a control with the wrong kind is
// undefined behaviour.
SigninDialog *signin(QWidget *w) { return static_cast<SigninDialog *>(w); }
Register_Dialog *registration(QWidget *w) { return static_cast<Register_Dialog *>(w); }

// Builds the dialog a row names, not yet shown, and hands it to the caller. A kind that matches no
// branch ends at the quality comparison, so a misspelt kind raises no error but tests that dialog
// instead.
std::unique_ptr<QWidget> makeDialog(const QString &kind)
{
    if (kind == QLatin1String("signin"))
        return std::make_unique<SigninDialog>();
    if (kind == QLatin1String("register"))
        return std::make_unique<Register_Dialog>();
    if (kind.startsWith(QLatin1String("alert"))) {
        auto alert = std::make_unique<Alert_Dialog>();
        // The type of the last argument picks the form: the bool false gives the top-up form, the
        // int 1 the question about downloading again. Swapping the literals' types would build the
        // other form.
        if (kind == QLatin1String("alert: top-up"))
            alert->setInfo(QStringLiteral("提示"), QStringLiteral("试听结束"), QPixmap(), false);
        else
            alert->setInfo(QStringLiteral("提示"), QStringLiteral("已下载"), QPixmap(), 1);
        return alert;
    }
    if (kind == QLatin1String("account card")) {
        auto card = std::make_unique<Userinfo_Dialog>();
        card->loadData();
        return card;
    }
    if (kind == QLatin1String("vip reminder"))
        return std::make_unique<Vip_Dialog>();
    return std::make_unique<High_SongTest_Dialog>();
}

// Controls the dialogs keep out of the Tab chain on purpose: the title
// bar's close picture (Escape closes) and the sign-in dialog's text links.
bool keptOut(QWidget *dialog, QWidget *w)
{
    // A close picture is known by the end of its picture path, or by the object name bntClose2.
    // Other picture buttons go on to the next check.
    if (auto *picture = qobject_cast<PushButton *>(w))
        if (picture->picName().endsWith(QLatin1String("/close")) || picture->objectName() == QLatin1String("bntClose2"))
            return true;
    // The cast is null for every other dialog, so this exemption applies to the sign-in dialog
    // alone.
    if (auto *s = qobject_cast<SigninDialog *>(dialog))
        return w == s->forgetButton() || w == s->registerButton();
    return false;
}

} // namespace

// Lets a test data column hold a ControlOf. The macro has to stand outside any namespace and
// before the first column that uses the type.
Q_DECLARE_METATYPE(ControlOf)

class tst_AccountKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void tabReachesControl_data();
    void tabReachesControl();
    void nothingElseIsLeftOut_data();
    void nothingElseIsLeftOut();
    void signinButtonFollowsTheForm();
    void spaceOperatesPictureButton_data();
    void spaceOperatesPictureButton();
    void clickLeavesNoFocusOnPictureButton();
    void pressLeavesNoFocusOnPartnerButton_data();
    void pressLeavesNoFocusOnPartnerButton();

private:
    // One environment for the whole run; the dialogs are built anew in each test.
    std::unique_ptr<WebTest::Environment> m_env;
};

void tst_AccountKeyboard::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
}

// Qt Test calls init before every data row too, so rows do not see what an earlier one left
// behind.
void tst_AccountKeyboard::init()
{
    resetState();
}

// A row holds a function that finds the control, not the control itself, because the dialog is
// built only when the row runs.
void tst_AccountKeyboard::tabReachesControl_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ControlOf>("control");

    QTest::newRow("sign-in: name") << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->nameBox(); });
    QTest::newRow("sign-in: password")
        << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->passwordField(); });
    QTest::newRow("sign-in: remember")
        << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->rememberBox(); });
    QTest::newRow("sign-in: sign-in button")
        << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->signinButton(); });
    QTest::newRow("sign-in: QQ") << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->qqButton(); });
    QTest::newRow("sign-in: WeChat")
        << "signin" << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->weixinButton(); });
    QTest::newRow("registration: name")
        << "register" << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->nameField(); });
    QTest::newRow("registration: confirm")
        << "register" << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->confirmField(); });
    QTest::newRow("registration: QQ")
        << "register" << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->qqButton(); });
    QTest::newRow("registration: register button")
        << "register" << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->registerButton(); });
}

void tst_AccountKeyboard::tabReachesControl()
{
    QFETCH(QString, kind);
    QFETCH(ControlOf, control);
    // Owned by a unique_ptr, so the dialog also goes away when a failed QVERIFY returns early.
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    TabChain::checkReached(control(dialog.get()));
}

// Covers each branch of makeDialog once. "alert: re-download" takes the int form of the alert, and
// "high quality test" gets its dialog by matching none of the earlier kinds.
void tst_AccountKeyboard::nothingElseIsLeftOut_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sign-in") << "signin";
    QTest::newRow("registration") << "register";
    QTest::newRow("alert: top-up") << "alert: top-up";
    QTest::newRow("alert: re-download") << "alert: re-download";
    QTest::newRow("account card") << "account card";
    QTest::newRow("vip reminder") << "vip reminder";
    QTest::newRow("high quality test") << "high quality test";
}

// Works the other way round from tabReachesControl: it walks the chain once and asks which
// controls of the dialog were missed. A new control that Tab cannot reach fails here until it
// joins the chain or is listed in keptOut.
void tst_AccountKeyboard::nothingElseIsLeftOut()
{
    QFETCH(QString, kind);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    const QList<QWidget *> chain = TabChain::walk(Qt::Key_Tab);
    const QList<QWidget *> missed
        = TabChain::unreached(dialog.get(), chain, [&dialog](QWidget *w) { return keptOut(dialog.get(), w); });
    // The message describes the missed controls, since the count alone would not tell which one to
    // look for.
    QVERIFY2(missed.isEmpty(), qPrintable(TabChain::describe(missed)));
}

void tst_AccountKeyboard::signinButtonFollowsTheForm()
{
    // Top to bottom as the form reads: the button comes right after the
    // remember box, before the partner buttons.
    SigninDialog dialog;
    QVERIFY(TabChain::openWithFocus(&dialog));
    // Starts at the password field, so the steps checked are password, remember box, sign-in
    // button, QQ button. Each key goes to the widget that the line before has confirmed as
    // focused.
    dialog.passwordField()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.passwordField());
    QTest::keyClick(dialog.passwordField(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.rememberBox());
    QTest::keyClick(dialog.rememberBox(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.signinButton());
    QTest::keyClick(dialog.signinButton(), Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.qqButton());
    // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier. The step back shows that
    // the order holds in both directions.
    QTest::keyClick(dialog.qqButton(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.signinButton());
}

// The toast tells which form answered: sign-in asks for name and password, registration for the
// name only. The texts are compared exactly, down to the closing mark.
void tst_AccountKeyboard::spaceOperatesPictureButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ControlOf>("control");
    QTest::addColumn<QString>("toast");

    QTest::newRow("sign-in button") << "signin"
                                    << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->signinButton(); })
                                    << QStringLiteral("请输入用户名和密码.");
    QTest::newRow("register button") << "register"
                                     << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->registerButton(); })
                                     << QStringLiteral("请输入用户名。");
}

void tst_AccountKeyboard::spaceOperatesPictureButton()
{
    QFETCH(QString, kind);
    QFETCH(ControlOf, control);
    QFETCH(QString, toast);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    // The empty form answers a click with its toast: Space gets the same.
    TabChain::checkSpaceClicks(qobject_cast<PushButton *>(control(dialog.get())));
    // A failed check inside the helper only returns from the helper. Without this exit the test
    // would go on and wait for a toast that may never come.
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY(GlobalVariables::g_PopupWidget->isVisible());
    QCOMPARE(toastText(), toast);
}

void tst_AccountKeyboard::clickLeavesNoFocusOnPictureButton()
{
    // Reachable by Tab, but a click does not park the focus on the picture:
    // the field the member typed in keeps it.
    SigninDialog dialog;
    QVERIFY(TabChain::openWithFocus(&dialog));
    dialog.passwordField()->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.passwordField());
    QTest::mouseClick(dialog.signinButton(), Qt::LeftButton);
    // The toast shows that the click has been handled, so the focus read next is the focus after
    // the click.
    QTRY_VERIFY(GlobalVariables::g_PopupWidget->isVisible());
    QCOMPARE(QApplication::focusWidget(), dialog.passwordField());
}

void tst_AccountKeyboard::pressLeavesNoFocusOnPartnerButton_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<ControlOf>("field");
    QTest::addColumn<ControlOf>("button");

    // The field typed in is the same for both partner buttons of a dialog, so each finder is named
    // once and used in two rows.
    const ControlOf signinPassword = [](QWidget *d) -> QWidget * { return signin(d)->passwordField(); };
    const ControlOf registrationName = [](QWidget *d) -> QWidget * { return registration(d)->nameField(); };
    QTest::newRow("sign-in: QQ") << "signin" << signinPassword
                                 << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->qqButton(); });
    QTest::newRow("sign-in: WeChat") << "signin" << signinPassword
                                     << ControlOf([](QWidget *d) -> QWidget * { return signin(d)->weixinButton(); });
    QTest::newRow("registration: QQ")
        << "register" << registrationName
        << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->qqButton(); });
    QTest::newRow("registration: WeChat")
        << "register" << registrationName
        << ControlOf([](QWidget *d) -> QWidget * { return registration(d)->weixinButton(); });
}

void tst_AccountKeyboard::pressLeavesNoFocusOnPartnerButton()
{
    // The member presses a partner button and slides off it: nothing opens,
    // and the focus, with the ring it draws and the Enter it takes, stays in
    // the field typed in.
    QFETCH(QString, kind);
    QFETCH(ControlOf, field);
    QFETCH(ControlOf, button);
    const std::unique_ptr<QWidget> dialog = makeDialog(kind);
    QVERIFY(TabChain::openWithFocus(dialog.get()));
    QWidget *typedIn = field(dialog.get());
    // Cast to plain QPushButton, which is enough for a press. A control of another type gives null
    // and stops at the next line.
    auto *partner = qobject_cast<QPushButton *>(button(dialog.get()));
    QVERIFY(partner);
    typedIn->setFocus(Qt::MouseFocusReason);
    // Focus must have settled in the field before the press; otherwise the helper could not tell a
    // field that kept the focus from one that never had it.
    QTRY_COMPARE(QApplication::focusWidget(), typedIn);
    TabChain::checkPressSlidOffKeepsFocus(partner, typedIn);
}

QTEST_MAIN(tst_AccountKeyboard)
#include "tst_accountkeyboard.moc"
