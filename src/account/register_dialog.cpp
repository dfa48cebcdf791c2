/*
 * Collects a name and a password typed twice, asks the service in the background to register them,
 * and signs the new member in when the answer accepts them. One panel lies hidden over the form
 * and is filled later, either with the congratulation or with a partner's sign-in page. m_pending
 * matches an answer to the request that asked for it, so an answer to a dropped request changes
 * nothing. m_formDone stops the form from sending again, and m_registered keeps the dialog open
 * when a sign-in is announced.
 */
#include "account/register_dialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/formrequest.h"
#include "account/memberanswer.h"
#include "account/partnerlogin.h"
#include "webview/webview.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/watchedjob.h"
#include "widgets/dialogplacement.h"
#include "widgets/imageview.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include "widgets/globalwidgets.h"

Register_Dialog::Register_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    setObjectName(QStringLiteral("Register_Dialog"));
    resize(400, 337);
    // Has to come first: it fills m_font, which the form and the partner strip copy into their
    // widgets, and m_titleRow, which the layout takes below.
    initTitle();

    auto *stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(0, 10, 0, 0);
    stripRow->addWidget(initBottom(), 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addSpacing(5);
    layout->addLayout(m_titleRow);
    layout->addLayout(initCenter());
    layout->addLayout(stripRow);
    layout->addStretch();

    m_panel = new QWidget(this);
    m_panel->setContentsMargins(0, 0, 0, 0);
    // At the initial 400x337 this makes the panel 400x296. It is in no layout, so its place and
    // size are set by hand, here and again when the partner page enlarges the dialog.
    m_panel->setFixedSize(width(), height() - 41);
    m_panel->move(6, 36);
    m_panel->hide();

    // The web view becomes a child of the panel, so the panel must exist by now; the view then
    // stays hidden along with it.
    m_partner = new PartnerLogin(m_panel, this);
    connect(m_partner, &PartnerLogin::loginUser, this, &Register_Dialog::slot_loginUser);

    // The page that opened the dialog may sign a member in through the
    // bridge, or the automatic sign-in may come through, while the form is
    // open. An accepted registration answering after that would sign its
    // new member in over that one, so the form closes as the sign-in prompt
    // does; the account the service made, if it did, stays made and can be
    // signed in to later.
    connect(MemberSession::instance(), &MemberSession::signedIn, this, &Register_Dialog::closeOnSignInElsewhere);
}

Register_Dialog::~Register_Dialog() = default;

WebView *Register_Dialog::webView() const
{
    return m_partner->view();
}

void Register_Dialog::initTitle()
{
    m_titleRow = MemberAnswer::titleRow(this, QStringLiteral("注册新会员"), QMargins(10, 0, 5, 0), &m_font);
}

QLayout *Register_Dialog::initCenter()
{
    const auto field = [this](bool password) {
        auto *edit = new QLineEdit;
        edit->setFont(m_font);
        edit->setFixedSize(200, 25);
        if (password)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    };
    const auto row = [this](const QString &text, QLineEdit *edit, const QString &hint) {
        auto *label = new QLabel(text);
        label->setFont(m_font);
        label->setFixedWidth(50);
        auto *hintLabel = new QLabel(hint);
        hintLabel->setFont(m_font);
        hintLabel->setStyleSheet(QStringLiteral("color:#a9a9a9;"));
        auto *box = new QHBoxLayout;
        box->addSpacing(50);
        box->addWidget(label, 0, Qt::AlignLeft);
        box->addSpacing(5);
        box->addWidget(edit, 0, Qt::AlignLeft);
        box->addWidget(hintLabel, 0, Qt::AlignLeft);
        box->addStretch();
        return box;
    };

    m_nameField = field(false);
    m_passwordField = field(true);
    m_confirmField = field(true);

    m_registerButton = new PushButton;
    m_registerButton->setPicName(QStringLiteral(":/sysButton/bnt_register"));
    m_registerButton->setFocusPolicy(Qt::TabFocus);
    connect(m_registerButton, &PushButton::clicked, this, &Register_Dialog::bntRegister_Click);
    m_busy = new QProgressIndicator;
    m_busy->hide();
    // The request guard is handed both widgets, so it can only be set up once they exist.
    m_pending = FormRequest(m_busy, m_registerButton);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(m_registerButton, 0, Qt::AlignHCenter);
    buttonRow->addWidget(m_busy, 0, Qt::AlignHCenter);
    buttonRow->addStretch();

    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(30);
    layout->addLayout(row(QStringLiteral("会员名:"), m_nameField, QStringLiteral("小于15个字符")));
    layout->addSpacing(15);
    layout->addLayout(row(QStringLiteral("密码:"), m_passwordField, QStringLiteral("长度为4-16位")));
    layout->addSpacing(15);
    layout->addLayout(row(QStringLiteral("确认密码:"), m_confirmField, QStringLiteral("确认一次密码")));
    layout->addSpacing(20);
    layout->addLayout(buttonRow);
    layout->addSpacing(30);
    layout->addStretch();
    return layout;
}

QWidget *Register_Dialog::initBottom()
{
    // The strip fills in both button pointers, so the connections have to follow this call.
    QWidget *strip = MemberAnswer::partnerStrip(m_font, Qt::TabFocus, &m_qqButton, &m_weixinButton);
    connect(m_qqButton, &QPushButton::clicked, this, &Register_Dialog::bntQQ_Click);
    connect(m_weixinButton, &QPushButton::clicked, this, &Register_Dialog::bntWeixin_Click);
    return strip;
}

void Register_Dialog::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);
    MemberAnswer::paintBackground(this);
}

void Register_Dialog::bntRegister_Click()
{
    // Enter comes here from keyPressEvent() without passing through the button, so the button's
    // own state could not hold back a second request. The test also covers a form that is already
    // done.
    if (m_pending.running() || m_formDone)
        return;
    // Trimming serves this test only. A name of blanks is refused, but " ab " goes to the service
    // with its blanks, and the passwords are compared untrimmed too: "abcd" and "abcd " do not
    // match.
    if (m_nameField->text().trimmed().isEmpty()) {
        GlobalVariables::toast(QStringLiteral("请输入用户名。"));
        m_nameField->setFocus();
        return;
    }
    if (m_passwordField->text().trimmed().isEmpty()) {
        GlobalVariables::toast(QStringLiteral("请输入密码。"));
        m_passwordField->setFocus();
        return;
    }
    if (m_passwordField->text() != m_confirmField->text()) {
        GlobalVariables::toast(QStringLiteral("密码不配对。"));
        m_confirmField->setFocus();
        return;
    }

    // Copies are taken because the answer comes later, when the fields may hold other text; the
    // member signed in must be the one that was sent.
    const QString name = m_nameField->text();
    const QString password = m_passwordField->text();
    const quint64 request = m_pending.start();

    // The address carries the password: it goes to the job and nowhere else.
    const QString address = ServiceQuery::registration(name, password);
    // The job captures the address alone and touches no widget, since it runs off the GUI thread.
    // The request number travels with the answer handler, which lets handleAnswer() tell a current
    // answer from a dropped one.
    startWatchedJob(this, [address]() { return MemberAnswer::fetch(address); },
                    [this, request, name, password](QSharedPointer<Entity_Userinfo> answer) {
                        handleAnswer(request, name, password, answer);
                    });
}

void Register_Dialog::handleAnswer(quint64 request, const QString &name, const QString &password,
                                   QSharedPointer<Entity_Userinfo> answer)
{
    // This test comes before anything else: once the dialog was hidden or another member signed
    // in, a late answer must neither show a message nor sign anybody in.
    if (!m_pending.finish(request))
        return;

    if (!answer) {
        GlobalVariables::toast(QStringLiteral("注册失败，可能是网络问题，请稍后再试..."));
        return;
    }
    // Only "1" counts as accepted. For any other value the service's own text is shown and
    // m_formDone stays false, so the member can correct the form and send it again.
    if (answer->backValue != QLatin1String("1")) {
        GlobalVariables::toast(answer->backInfo);
        return;
    }

    // Name and password come from the form, not from the answer, because signIn() stores these two
    // fields as the remembered account. The rest of the answer is kept as it came.
    Entity_Userinfo member = *answer;
    member.HYname = name;
    member.HYpwd = password;
    // Set before signIn(): if the session announces the sign-in during that call,
    // closeOnSignInElsewhere() would otherwise take it for another member's and close the dialog
    // before the congratulation shows.
    m_registered = true;
    MemberAnswer::signIn(member, true);
    m_formDone = true;
    emit signal_userLogined(name);
    showCongratulation(name, password);
}

void Register_Dialog::showCongratulation(const QString &name, const QString &password)
{
    m_panel->setStyleSheet(QStringLiteral("background-color:white;"));
    m_panel->setAttribute(Qt::WA_StyledBackground);

    auto *picture = new ImageView;
    picture->setPicName(QStringLiteral(":/sysButton/user"), 100, 100);
    m_uploadIcon = new QPushButton(QStringLiteral("上传更新头像"));
    m_uploadIcon->setFixedSize(100, 30);
    m_uploadIcon->setFont(m_font);
    m_uploadIcon->setCursor(Qt::PointingHandCursor);
    m_uploadIcon->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-color:transparent;color:#016bae;} QPushButton:hover{color:red;}"));
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(picture, 0, Qt::AlignTop);
    left->addSpacing(5);
    left->addWidget(m_uploadIcon, 0, Qt::AlignTop);
    left->addStretch();

    const auto label = [this](const QString &text, const QString &style = QString()) {
        auto *l = new QLabel(text);
        // The name is what the member typed, so it must not be read as rich text: "<b>x</b>"
        // appears exactly like that.
        l->setTextFormat(Qt::PlainText);
        l->setFont(m_font);
        if (!style.isEmpty())
            l->setStyleSheet(style);
        return l;
    };
    m_shownName = label(QStringLiteral("会员名：%0").arg(name));
    // One star for each character, so a password of six characters shows as six stars and its text
    // never reaches the label.
    m_shownPassword = label(QStringLiteral("密  码：%0").arg(QString(password.size(), QLatin1Char('*'))));
    m_updateInfo = new QPushButton(QStringLiteral("完善资料"));
    m_updateInfo->setFixedSize(100, 30);
    m_updateInfo->setFont(m_font);
    m_updateInfo->setCursor(Qt::PointingHandCursor);
    m_updateInfo->setStyleSheet(QStringLiteral("QPushButton{border-radius:2px;border-color:#b6b6b6; color:black;"
                                               "background:rgb(242, 242, 242);} QPushButton:hover{color:red;}"));
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(label(QStringLiteral("恭喜你，注册成功！"),
                           QStringLiteral("color:#ff6000;font-size:20px;font-weight:bold;")),
                     0, Qt::AlignTop);
    right->addSpacing(30);
    right->addWidget(m_shownName, 0, Qt::AlignTop);
    right->addSpacing(15);
    right->addWidget(m_shownPassword, 0, Qt::AlignTop);
    right->addSpacing(20);
    right->addWidget(m_updateInfo, 0, Qt::AlignTop);
    right->addStretch();

    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->setContentsMargins(0, 30, 0, 0);
    columns->addSpacing(30);
    columns->addLayout(left);
    columns->addSpacing(30);
    columns->addLayout(right);
    columns->addStretch();

    auto *tip = new QHBoxLayout;
    tip->setContentsMargins(20, 0, 0, 0);
    tip->setSpacing(0);
    tip->addWidget(label(QStringLiteral("温馨提示: ")), 0, Qt::AlignLeft);
    tip->addWidget(label(QStringLiteral("每天登录 Sonvi免费赠 20 DJ币"), QStringLiteral("color:#ff6000")), 0,
                   Qt::AlignLeft);
    tip->addWidget(label(QStringLiteral("，还有更多活动等你参与！")), 0, Qt::AlignLeft);
    tip->addStretch();

    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(0);
    layout->addLayout(columns);
    layout->addSpacing(30);
    layout->addLayout(tip);
    layout->addStretch();

    connect(m_uploadIcon, &QPushButton::clicked, this, [this]() {
        emit bntUpdateIcon_Click();
        close();
    });
    connect(m_updateInfo, &QPushButton::clicked, this, [this]() {
        emit bntUpdateInfo_Click();
        close();
    });
    m_panel->show();
    m_panel->raise();
    // Enter stays with the form, which is done: a stray one opens no page.
    m_uploadIcon->setAutoDefault(false);
    // A focused auto-default button would take Enter as a click. With that off the key reaches
    // keyPressEvent(), and bntRegister_Click() returns at once because m_formDone is set.
    m_updateInfo->setAutoDefault(false);
    leaveTheForm(m_uploadIcon);
}

// Takes the keyboard away from the covered form. Callers show the panel first, so that next is
// already visible when it gets the focus. Disabling the fields comes before that, because Qt moves
// the focus on by itself when the focused widget is disabled, and the explicit choice has to be
// the last word.
void Register_Dialog::leaveTheForm(QWidget *next)
{
    for (QLineEdit *field : {m_nameField, m_passwordField, m_confirmField})
        field->setEnabled(false);
    // The panel covers the buttons too: Tab stays on what the member sees.
    for (QPushButton *button : {static_cast<QPushButton *>(m_registerButton), m_qqButton, m_weixinButton})
        button->setFocusPolicy(Qt::NoFocus);
    if (next)
        next->setFocus(Qt::OtherFocusReason);
}

void Register_Dialog::bntQQ_Click()
{
    showPartnerPage(GlobalVariables::dj_dj_qqlogin_url);
}

void Register_Dialog::bntWeixin_Click()
{
    showPartnerPage(GlobalVariables::dj_dj_weixinlogin_url);
}

void Register_Dialog::showPartnerPage(const QString &address)
{
    // From here Enter must not send a registration from the fields behind the page.
    m_formDone = true;
    m_panel->setStyleSheet(QStringLiteral("background-color:white;"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->show();
    m_panel->raise();
    resize(600, 537);
    WebView *view = m_partner->view();
    // Replaces the fixed 390x290 the view was created with; a fixed size would otherwise hold it
    // small in the enlarged dialog.
    view->setFixedSize(580, 490);
    m_partner->load(QUrl(QStringLiteral("%0").arg(address)));
    view->show();
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    layout->addStretch();
    centreOnDesktop(this);
    // Computed after the dialog was enlarged: 600x537 gives 580x491, just enough for the 580x490
    // view. The fixed size from the constructor would cut the page off.
    m_panel->setFixedSize(width() - 20, height() - 46);
    m_panel->move(6, 36);
    leaveTheForm(view);
}

void Register_Dialog::slot_loginUser(QString json)
{
    // Closing comes first: the hide event stops the partner page, so a second report from the same
    // script is ignored, and receivers of the signal find the dialog already gone. json is this
    // call's own copy and outlives the page.
    close();
    emit signal_userQQLogin(json);
}

void Register_Dialog::closeOnSignInElsewhere()
{
    // The congratulation panel belongs to a registration that went through:
    // it stays whoever signs in afterwards.
    if (m_registered)
        return;
    // Dropped before the visibility test, so a request is given up even when the dialog is not
    // showing and close() is skipped. When it is showing, the hide event drops once more, so
    // drop() has to tolerate having nothing to drop.
    m_pending.drop();
    if (isVisible())
        close();
}

// The close button, Escape and the close() calls in this class all end in this event, so the
// clean-up sits here and not in each of them. It also runs when no partner page was opened; stop()
// then merely sets its flag.
void Register_Dialog::hideEvent(QHideEvent *event)
{
    m_pending.drop();
    // Closed, not minimised with its window: the partner page goes with it.
    if (!event->spontaneous())
        m_partner->stop();
    DropShadowDialog::hideEvent(event);
}

void Register_Dialog::keyPressEvent(QKeyEvent *event)
{
    // Enter is used up here and never reaches the base dialog, where it could click a default
    // button. Other keys, Escape among them, keep their usual handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bntRegister_Click();
        return;
    }
    DropShadowDialog::keyPressEvent(event);
}
