#pragma once

#include <QFont>
#include <QSharedPointer>

#include "account/formrequest.h"
#include "widgets/dropshadowdialog.h"

class PartnerLogin;
class PushButton;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressIndicator;
class QPushButton;
class WebView;
struct Entity_Userinfo;

// The modal dialog in which a new member registers: a name and a password
// typed twice go to the service's registration endpoint; when the service
// accepts, the new member is signed in at once (member record, settings,
// remembered account, automatic sign-in on: registering on one's own
// computer is the choice to be remembered), signal_userLogined() announces
// the name as typed, and a congratulation panel offers to upload a picture
// or complete the profile. The QQ and WeChat sign-in pages are offered as
// in the sign-in dialog.
//
// The request runs as a pool job answered to the dialog's own watcher;
// while it runs the register button is disabled and Enter does nothing; a
// dialog closed before the answer drops it. The dialog never accepts.
//
// A member signed in any other way while the form (or a partner page) is
// open closes the dialog, dropping an answer still out; once its own
// registration went through, the congratulation panel stays.
//
// GUI thread only.
class Register_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit Register_Dialog(QWidget *parent = nullptr);
    ~Register_Dialog() override;

    QLineEdit *nameField() const { return m_nameField; }
    QLineEdit *passwordField() const { return m_passwordField; }
    QLineEdit *confirmField() const { return m_confirmField; }
    PushButton *registerButton() const { return m_registerButton; }
    QProgressIndicator *busyIndicator() const { return m_busy; }
    QPushButton *qqButton() const { return m_qqButton; }
    QPushButton *weixinButton() const { return m_weixinButton; }
    QWidget *panel() const { return m_panel; }
    WebView *webView() const;
    PartnerLogin *partnerLogin() const { return m_partner; }
    bool requestRunning() const { return m_pending.running(); }
    // The congratulation panel's parts; null before a registration succeeded.
    QLabel *shownNameLabel() const { return m_shownName; }
    QLabel *shownPasswordLabel() const { return m_shownPassword; }
    QPushButton *uploadIconButton() const { return m_uploadIcon; }
    QPushButton *updateInfoButton() const { return m_updateInfo; }

signals:
    void signal_userLogined(QString name);
    void bntUpdateIcon_Click();
    void bntUpdateInfo_Click();
    void signal_userQQLogin(QString json);

private slots:
    void bntRegister_Click();
    void bntQQ_Click();
    void bntWeixin_Click();
    void slot_loginUser(QString json);
    void closeOnSignInElsewhere();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void initTitle();
    QLayout *initCenter();
    QWidget *initBottom();
    void handleAnswer(quint64 request, const QString &name, const QString &password,
                      QSharedPointer<Entity_Userinfo> answer);
    void showCongratulation(const QString &name, const QString &password);
    void showPartnerPage(const QString &address);
    // The panel now covers the form: its fields leave the keyboard and the
    // Tab chain, and next takes the focus.
    void leaveTheForm(QWidget *next);

    QFont m_font;
    QHBoxLayout *m_titleRow = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QLineEdit *m_confirmField = nullptr;
    PushButton *m_registerButton = nullptr;
    QProgressIndicator *m_busy = nullptr;
    QPushButton *m_qqButton = nullptr;
    QPushButton *m_weixinButton = nullptr;
    QWidget *m_panel = nullptr;
    PartnerLogin *m_partner = nullptr;
    QLabel *m_shownName = nullptr;
    QLabel *m_shownPassword = nullptr;
    QPushButton *m_uploadIcon = nullptr;
    QPushButton *m_updateInfo = nullptr;
    FormRequest m_pending;
    bool m_formDone = false;
    // Set when this dialog's own registration signs its member in, before
    // the session announces it.
    bool m_registered = false;
};
