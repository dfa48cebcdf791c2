#include "account/signindialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

#include "account/accountclock.h"
#include "account/accountitem.h"
#include "account/formrequest.h"
#include "account/memberanswer.h"
#include "account/partnerlogin.h"
#include "webview/webview.h"
#include "database/databasemanager.h"
#include "database/entity_account.h"
#include "service/servicequery.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "utility/watchedjob.h"
#include "widgets/msgbox.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"

SigninDialog::SigninDialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    setObjectName(QStringLiteral("SigninDialog"));
    resize(400, 337);
    initTitle();

    m_form = new QWidget;
    auto *formLayout = new QVBoxLayout(m_form);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addSpacing(5);
    formLayout->addWidget(initCenter());
    auto *stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(6, 10, 6, 0);
    stripRow->addWidget(initBottom(), 0, Qt::AlignTop);
    formLayout->addLayout(stripRow);
    formLayout->addStretch();

    m_partner = new PartnerLogin(nullptr, this);
    connect(m_partner, &PartnerLogin::loginUser, this, &SigninDialog::slot_loginUser);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(5);
    layout->addLayout(m_titleRow);
    layout->addWidget(m_form, 0, Qt::AlignHCenter);
    layout->addWidget(m_partner->view(), 0, Qt::AlignHCenter);
    layout->addStretch();

    // The prompt is there to get a member signed in. When one is signed in
    // another way while it is open (the page that asked for it signs the
    // member in through the bridge, the automatic sign-in at start comes
    // through), it has done its job: it closes, and an answer of its own
    // still out is dropped rather than sign somebody in over that member.
    connect(MemberSession::instance(), &MemberSession::signedIn, this, &SigninDialog::closeOnSignInElsewhere);
}

SigninDialog::~SigninDialog() = default;

WebView *SigninDialog::webView() const
{
    return m_partner->view();
}

void SigninDialog::initTitle()
{
    m_titleRow = MemberAnswer::titleRow(this, QStringLiteral("会员登录"), QMargins(10, 3, 10, 0), &m_font);
}

QWidget *SigninDialog::initCenter()
{
    auto *centre = new QWidget;
    centre->setFixedHeight(240);

    const auto label = [this](const QString &text) {
        auto *l = new QLabel(text);
        l->setFont(m_font);
        return l;
    };

    // The name box: its drop-down is the list of remembered accounts.
    m_nameBox = new QComboBox;
    m_nameBox->setEditable(true);
    m_nameBox->setFixedSize(200, 25);
    m_accountList = new QListWidget;
    m_nameBox->setModel(m_accountList->model());
    m_nameBox->setView(m_accountList);
    // The rows are widgets over model rows without text: a row the box
    // makes current itself would empty the name, and a typed name must not
    // join them as a bare row.
    m_nameBox->setInsertPolicy(QComboBox::NoInsert);
    connect(m_nameBox, qOverload<int>(&QComboBox::activated), this, &SigninDialog::takeAccountRow);
    m_nameBox->setCurrentIndex(-1);
    m_nameBox->setEditText(QString());
    m_nameBox->lineEdit()->installEventFilter(this);
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        const std::unique_ptr<QList<Entity_Account *>> accounts(store->getAccountList());
        for (const Entity_Account *account : qAsConst(*accounts))
            addAccountRow(account->user_name);
        qDeleteAll(*accounts);
    }
    m_nameBox->setCurrentIndex(-1);
    m_nameBox->setEditText(QString());

    m_passwordField = new QLineEdit;
    m_passwordField->setFont(m_font);
    m_passwordField->setFixedSize(200, 25);
    m_passwordField->setEchoMode(QLineEdit::Password);
    m_passwordField->installEventFilter(this);

    m_forgetButton = new QPushButton(QStringLiteral("找回密码"));
    m_forgetButton->setObjectName(QStringLiteral("registerButton"));
    m_forgetButton->setFont(m_font);
    m_forgetButton->setFocusPolicy(Qt::NoFocus);
    m_forgetButton->setFixedSize(50, 20);
    m_forgetButton->setCursor(Qt::PointingHandCursor);
    connect(m_forgetButton, &QPushButton::clicked, this, &SigninDialog::slot_ForgetPwd);

    m_rememberBox = new QCheckBox(QStringLiteral("保存密码，下次自动登录"));
    m_rememberBox->setFont(m_font);
    m_rememberBox->setChecked(true);

    m_signinButton = new PushButton;
    m_signinButton->setPicName(QStringLiteral(":/sysButton/bnt_login"));
    // Between the remember box and the partner buttons in the Tab chain.
    m_signinButton->setFocusPolicy(Qt::TabFocus);
    connect(m_signinButton, &PushButton::clicked, this, &SigninDialog::verify);
    m_busy = new QProgressIndicator;
    m_busy->hide();
    m_pending = FormRequest(m_busy, m_signinButton);

    m_registerButton = new QPushButton(QStringLiteral("立即注册"));
    m_registerButton->setObjectName(QStringLiteral("registerButton"));
    m_registerButton->setFont(m_font);
    m_registerButton->setFocusPolicy(Qt::NoFocus);
    m_registerButton->setFixedSize(50, 20);
    m_registerButton->setCursor(Qt::PointingHandCursor);
    connect(m_registerButton, &QPushButton::clicked, this, &SigninDialog::slot_Register);

    auto *nameRow = new QHBoxLayout;
    nameRow->addSpacing(50);
    QLabel *nameLabel = label(QStringLiteral("会员名:"));
    nameLabel->setFixedWidth(50);
    nameRow->addWidget(nameLabel);
    nameRow->addSpacing(5);
    nameRow->addWidget(m_nameBox);
    nameRow->addStretch();

    auto *passwordRow = new QHBoxLayout;
    passwordRow->addSpacing(50);
    QLabel *passwordLabel = label(QStringLiteral("密码:"));
    passwordLabel->setFixedSize(50, 25);
    passwordRow->addWidget(passwordLabel);
    passwordRow->addSpacing(5);
    passwordRow->addWidget(m_passwordField);
    passwordRow->addSpacing(5);
    passwordRow->addWidget(m_forgetButton);
    passwordRow->addStretch();

    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    buttonRow->addWidget(m_signinButton);
    buttonRow->addWidget(m_busy);
    buttonRow->addStretch();

    auto *registerRow = new QHBoxLayout;
    registerRow->addStretch();
    QLabel *question = label(QStringLiteral("还没有会员名？ "));
    // As high as the link beside it: at 10 px the 12 px text lost the tops
    // of its characters. The row keeps its height, the link's.
    question->setFixedHeight(20);
    registerRow->addWidget(question);
    registerRow->addSpacing(10);
    registerRow->addWidget(m_registerButton);
    registerRow->addStretch();

    auto *layout = new QVBoxLayout(centre);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(30);
    layout->addLayout(nameRow);
    layout->addSpacing(15);
    layout->addLayout(passwordRow);
    layout->addSpacing(15);
    layout->addWidget(m_rememberBox, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addLayout(buttonRow);
    layout->addSpacing(20);
    layout->addLayout(registerRow);
    layout->addSpacing(25);
    layout->addStretch();
    return centre;
}

QWidget *SigninDialog::initBottom()
{
    QWidget *strip = MemberAnswer::partnerStrip(m_font, Qt::TabFocus, &m_qqButton, &m_weixinButton);
    connect(m_qqButton, &QPushButton::clicked, this, &SigninDialog::bntQQ_Click);
    connect(m_weixinButton, &QPushButton::clicked, this, &SigninDialog::bntSina_Click);
    return strip;
}

void SigninDialog::addAccountRow(const QString &name)
{
    // The list hands out names only; the password of the chosen account is
    // read when it is chosen.
    auto *item = new AccountItem(nullptr);
    item->setAccountNumber(name, QString());
    connect(item, &AccountItem::showAccount, this, &SigninDialog::showAccount);
    connect(item, QOverload<QString>::of(&AccountItem::removeAccount), this, &SigninDialog::removeAccount);
    auto *row = new QListWidgetItem(m_accountList);
    row->setSizeHint(m_nameBox->size());
    m_accountList->setItemWidget(row, item);
}

void SigninDialog::takeAccountRow(int index)
{
    const auto *item = qobject_cast<AccountItem *>(m_accountList->itemWidget(m_accountList->item(index)));
    if (item)
        showAccount(item->getAccountNumber(), QString());
}

void SigninDialog::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    MemberAnswer::paintBackground(this);
}

// --- remembered accounts ------------------------------------------------------

void SigninDialog::showAccount(QString account, QString password)
{
    if (password.isEmpty()) {
        if (DatabaseManager *store = GlobalVariables::g_databaseManager)
            password = store->getAccountPassword(account);
    }
    m_nameBox->setEditText(account);
    m_passwordField->setText(password);
    m_nameBox->hidePopup();
}

void SigninDialog::removeAccount(QString account)
{
    MsgBox *box = GlobalVariables::msg_box;
    if (!box)
        return;
    box->setInfo(QStringLiteral("移除账号"), QStringLiteral("你真的要移除该账号吗?"),
                 QPixmap(QStringLiteral(":/sysButton/attention")), false);
    // The question runs its own event loop: the dialog may be gone after it.
    const QPointer<SigninDialog> self(this);
    const int answer = box->exec();
    if (!self)
        return;
    if (answer == QDialog::Accepted) {
        for (int i = 0; i < m_accountList->count(); ++i) {
            QListWidgetItem *row = m_accountList->item(i);
            auto *item = qobject_cast<AccountItem *>(m_accountList->itemWidget(row));
            if (!item || item->getAccountNumber() != account)
                continue;
            if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
                store->deleteAccount(account);
                forgetAutomaticSignIn(*store, account);
            }
            // The row's widget sent the request and is still on the stack:
            // the list lets it go later.
            m_accountList->removeItemWidget(row);
            delete m_accountList->takeItem(i);
            break;
        }
    }
    m_nameBox->hidePopup();
}

void SigninDialog::forgetAutomaticSignIn(DatabaseManager &store, const QString &account)
{
    // The settings row keeps the member of the automatic sign-in with his
    // password apart from the remembered accounts. A member removed from
    // this computer must not be signed in at the next start, nor his
    // password kept there; the name stays, as after signing out.
    if (account.isEmpty() || store.getSystemSettingField(QStringLiteral("currentuser_name")) != account)
        return;
    store.updateSetting_Field(QStringLiteral("autologin"), 0);
    store.updateSetting_Field(QStringLiteral("password"), QString());
    Entity_Setting *setting = GlobalVariables::systemSetting;
    setting->autologin = 0;
    // A member signed in keeps his session; the in-memory password goes
    // only when nobody is signed in as him.
    if (MemberSession::instance()->member().HYname != account)
        setting->password.clear();
}

// --- name and password ----------------------------------------------------------

void SigninDialog::verify()
{
    if (m_pending.running())
        return;
    const QString name = m_nameBox->currentText();
    const QString password = m_passwordField->text();
    if (name.isEmpty() || password.isEmpty()) {
        GlobalVariables::toast(QStringLiteral("请输入用户名和密码."));
        return;
    }

    const quint64 request = m_pending.start();
    const bool dayCounted = AccountClock::countSigninDay();
    // The address carries the password: it goes to the job and nowhere else.
    const QString address = ServiceQuery::login(name, password, GlobalVariables::systemSetting->pid, dayCounted);
    startWatchedJob(this, [address]() { return MemberAnswer::fetch(address); },
                    [this, request](QSharedPointer<Entity_Userinfo> answer) { handleAnswer(request, answer); });
}

void SigninDialog::handleAnswer(quint64 request, QSharedPointer<Entity_Userinfo> answer)
{
    // Closed before the answer came, or a newer request is out.
    if (!m_pending.finish(request))
        return;

    if (!answer) {
        GlobalVariables::toast(QStringLiteral("登陆失败，可能是网络问题，请稍后再试."));
        return;
    }
    GlobalVariables::toast(answer->backInfo);
    // An answer that names nobody signs nobody in.
    if (answer->backValue != QLatin1String("1") || answer->HYname.isEmpty())
        return;

    m_signingIn = true;
    MemberAnswer::signIn(*answer, m_rememberBox->isChecked());
    m_signingIn = false;
    emit signal_userLogined(answer->HYname);
    close();
}

void SigninDialog::closeOnSignInElsewhere()
{
    if (!m_signingIn && isVisible())
        close();
}

void SigninDialog::hideEvent(QHideEvent *event)
{
    // A closed dialog is not shown again: an answer still out is dropped.
    m_pending.drop();
    // Closed, not minimised with its window: the partner page goes with it.
    if (!event->spontaneous())
        m_partner->stop();
    DropShadowDialog::hideEvent(event);
}

void SigninDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // With the QQ or WeChat page shown, the name and password are out of
        // sight: Enter belongs to that page and never sends the form.
        if (!m_form->isHidden())
            verify();
        return;
    }
    DropShadowDialog::keyPressEvent(event);
}

bool SigninDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the name or password field signs in, as the button does.
    if (event->type() == QEvent::KeyPress
        && (watched == m_passwordField || watched == m_nameBox->lineEdit())) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (!m_nameBox->view()->isVisible()) {
                verify();
                return true;
            }
        }
    }
    return DropShadowDialog::eventFilter(watched, event);
}

// --- the other ways ---------------------------------------------------------------

void SigninDialog::slot_ForgetPwd()
{
    close();
    emit signal_ForgetPwd();
}

void SigninDialog::slot_Register()
{
    close();
    emit signal_Register();
}

void SigninDialog::bntQQ_Click()
{
    showPartnerPage(GlobalVariables::dj_dj_qqlogin_url);
}

void SigninDialog::bntSina_Click()
{
    showPartnerPage(GlobalVariables::dj_dj_weixinlogin_url);
}

void SigninDialog::showPartnerPage(const QString &address)
{
    resize(600, 537);
    WebView *view = m_partner->view();
    view->setFixedSize(580, 490);
    m_partner->load(QUrl(QStringLiteral("%0").arg(address)));
    m_form->hide();
    view->show();
    centreOnDesktop(this);
}

void SigninDialog::slot_loginUser(QString json)
{
    close();
    emit signal_userQQLogin(json);
}
