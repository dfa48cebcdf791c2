#pragma once

#include <QFont>
#include <QSharedPointer>

#include "account/formrequest.h"
#include "widgets/dropshadowdialog.h"

class DatabaseManager;
class PartnerLogin;
class PushButton;
class QCheckBox;
class QHBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressIndicator;
class QPushButton;
class WebView;
struct Entity_Userinfo;

// The member sign-in dialog, run modally by every part that needs a
// signed-in member and finds nobody. Three ways in:
//  - name and password, checked by the service's login endpoint, with the
//    accounts remembered on this computer in the name box's drop-down;
//  - the service's QQ or WeChat sign-in page shown in the dialog, whose
//    member is handed on unread through signal_userQQLogin();
//  - the password-recovery page and registration, asked of whoever
//    opened the dialog through its signals.
//
// A name-and-password sign-in runs as a pool job answered to the dialog's
// own watcher; no event loop runs inside the dialog. While it runs the
// sign-in button is disabled and Enter does nothing. A dialog that is
// closed before the answer drops it: no member change, no store write, no
// signal.
//
// On success the dialog signs the member in (member record, settings, the
// remembered account; the password is kept for the next start only when
// "保存密码，下次自动登录" is ticked), shows the service's message, emits
// signal_userLogined() with the answer's name and closes. The dialog never
// accepts: exec() returns Rejected whatever happened. A member signed in
// any other way while the dialog is open closes it.
//
// GUI thread only.
class SigninDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit SigninDialog(QWidget *parent = nullptr);
    ~SigninDialog() override;

    QComboBox *nameBox() const { return m_nameBox; }
    QListWidget *accountList() const { return m_accountList; }
    QLineEdit *passwordField() const { return m_passwordField; }
    QCheckBox *rememberBox() const { return m_rememberBox; }
    PushButton *signinButton() const { return m_signinButton; }
    QProgressIndicator *busyIndicator() const { return m_busy; }
    QPushButton *forgetButton() const { return m_forgetButton; }
    QPushButton *registerButton() const { return m_registerButton; }
    QPushButton *qqButton() const { return m_qqButton; }
    QPushButton *weixinButton() const { return m_weixinButton; }
    QWidget *formContainer() const { return m_form; }
    WebView *webView() const;
    PartnerLogin *partnerLogin() const { return m_partner; }
    bool requestRunning() const { return m_pending.running(); }

signals:
    void signal_userLogined(QString name);
    void signal_ForgetPwd();
    void signal_userQQLogin(QString json);
    // "立即注册": the dialog has closed; whoever opened it runs the
    // registration.
    void signal_Register();

private slots:
    void showAccount(QString account, QString password);
    void removeAccount(QString account);
    void verify();
    void bntQQ_Click();
    void bntSina_Click();
    void slot_loginUser(QString json);
    void slot_ForgetPwd();
    void slot_Register();
    void closeOnSignInElsewhere();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initTitle();
    QWidget *initCenter();
    QWidget *initBottom();
    void addAccountRow(const QString &name);
    // A remembered account the name box made current itself (arrow keys,
    // the wheel, Enter in the drop-down), chosen as a click on its row
    // chooses it.
    void takeAccountRow(int index);
    static void forgetAutomaticSignIn(DatabaseManager &store, const QString &account);
    void handleAnswer(quint64 request, QSharedPointer<Entity_Userinfo> answer);
    void showPartnerPage(const QString &address);

    QFont m_font;
    QComboBox *m_nameBox = nullptr;
    QListWidget *m_accountList = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QCheckBox *m_rememberBox = nullptr;
    PushButton *m_signinButton = nullptr;
    QProgressIndicator *m_busy = nullptr;
    QPushButton *m_forgetButton = nullptr;
    QPushButton *m_registerButton = nullptr;
    QPushButton *m_qqButton = nullptr;
    QPushButton *m_weixinButton = nullptr;
    QWidget *m_form = nullptr;
    PartnerLogin *m_partner = nullptr;
    QHBoxLayout *m_titleRow = nullptr;
    FormRequest m_pending;
    // Set while this dialog's own answer signs the member in.
    bool m_signingIn = false;
};
