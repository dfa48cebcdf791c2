/*
 * Shows the signed-in member's account in a small frameless popup: name, two balances, VIP state
 * and expiry, avatar and four action buttons. The constructor builds the widgets with little more
 * than the name in them; loadData() fills them from the shared GlobalVariables::currentUserInfo
 * and has to be called again for a later change of that record to show. The buttons do no account
 * work here apart from signing out: they close the popup and leave the rest to whoever is
 * connected to its signals.
 */
#include "account/userinfo_dialog.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/accountclock.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/memberpicture.h"
#include "widgets/imageview.h"
#include "widgets/popupdismissal.h"

Userinfo_Dialog::Userinfo_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Userinfo_Dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    PopupDismissal::install(this, PopupDismissal::Mode::Close);
    resize(353, 253);

    // Values from the member record end up in these labels. Plain text keeps QLabel from guessing
    // the format, so a name such as <b>x</b> shows as typed instead of being rendered as markup.
    const auto text = [](const QString &value = QString()) {
        auto *label = new QLabel(value);
        label->setTextFormat(Qt::PlainText);
        return label;
    };
    const auto helpButton = [this]() {
        auto *button = new QPushButton;
        button->setObjectName(QStringLiteral("helpButton"));
        button->setFixedSize(16, 16);
        button->setCursor(Qt::PointingHandCursor);
        button->hide();
        return button;
    };

    // The record may be null at this point; the name label then starts empty. The balances and the
    // expiry date stay blank until loadData() runs.
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    m_name = text(QStringLiteral("%0").arg(user ? user->HYname : QString()));
    m_djBi = text();
    m_jinBi = text();
    m_vipState = text(QStringLiteral("不是VIP会员"));
    m_vipDate = text();
    // The mark is the account bar's round crown, drawn small: as a clipped
    // background it would show only the top of the circle.
    m_vipMark = new QLabel;
    // The scaled picture takes at most 14 by 14 of the 23 by 18 label, so aligned left and bottom
    // it keeps at least 9 px free on its right and 4 px above.
    m_vipMark->setFixedSize(23, 18);
    m_vipMark->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_vipMark->setPixmap(QPixmap(QStringLiteral(":/sysButton/vip_button"))
                             .scaled(14, 14, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // An explicit hide survives the showing of the parent, so the mark stays out of sight until
    // loadData() finds a VIP member.
    m_vipMark->hide();
    QPushButton *help1 = helpButton();
    QPushButton *help2 = helpButton();
    connect(help1, &QPushButton::clicked, this, &Userinfo_Dialog::bntQ1_Click);
    connect(help2, &QPushButton::clicked, this, &Userinfo_Dialog::bntQ2_Click);

    auto *grid = new QGridLayout;
    grid->setContentsMargins(20, 10, 20, 0);
    grid->addWidget(text(QStringLiteral("会员名：")), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(text(QStringLiteral("DJ币：")), 1, 0);
    grid->addWidget(m_djBi, 1, 1);
    grid->addWidget(help1, 1, 2);
    grid->addWidget(text(QStringLiteral("金币：")), 2, 0);
    grid->addWidget(m_jinBi, 2, 1);
    grid->addWidget(help2, 2, 2);
    grid->addWidget(text(QStringLiteral("VIP会员：")), 3, 0);
    grid->addWidget(m_vipMark, 3, 1);
    grid->addWidget(m_vipState, 3, 2);
    grid->addWidget(text(QStringLiteral("VIP到期：")), 4, 0);
    grid->addWidget(m_vipDate, 4, 1);
    for (int row = 0; row < 5; ++row)
        grid->setRowMinimumHeight(row, 15);

    m_avatar = new ImageView;
    m_avatar->setPicName(QStringLiteral(":/sysButton/user"), 120, 120);
    // A click on the picture takes the same path as the 个人中心 button.
    connect(m_avatar, &ImageView::signal_click, this, &Userinfo_Dialog::bntUserCenter_Click);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 20, 0, 0);
    top->addSpacing(10);
    top->addWidget(m_avatar);
    top->addSpacing(10);
    top->addLayout(grid);

    const auto actionButton = [this](const QString &label, void (Userinfo_Dialog::*slot)()) {
        auto *button = new QPushButton(label);
        button->setFixedSize(75, 25);
        button->setObjectName(QStringLiteral("loginGreenButton2"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    m_chongJi = actionButton(QStringLiteral("充DJ币升VIP"), &Userinfo_Dialog::bntChongJi_Click);
    m_buyJinBi = actionButton(QStringLiteral("购买金币"), &Userinfo_Dialog::bntBuyJinBi_Click);
    m_userCenter = actionButton(QStringLiteral("个人中心"), &Userinfo_Dialog::bntUserCenter_Click);
    m_logout = actionButton(QStringLiteral("退出登录"), &Userinfo_Dialog::bntLogout_Click);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    for (QPushButton *button : {m_chongJi, m_buyJinBi, m_userCenter, m_logout})
        buttons->addWidget(button, 0, Qt::AlignLeft);

    // The widgets above were created without a parent. Installing this layout on the dialog and
    // adding the rows to it makes the dialog their parent, which then deletes them with itself.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch();
    // Light text on the dark background picture.
    setStyleSheet(QStringLiteral("Userinfo_Dialog{font-size:12px;} QLabel{font-size:12px; color:#e6e9ef;}"));
}

Userinfo_Dialog::~Userinfo_Dialog() = default;

// Copies the current member record into the labels. A null record and one with an empty name both
// count as nobody signed in: the texts are cleared, the mark is hidden and the avatar becomes a
// built-in picture.
void Userinfo_Dialog::loadData()
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (!user || user->HYname.isEmpty()) {
        for (QLabel *label : {m_name, m_djBi, m_jinBi, m_vipState, m_vipDate})
            label->clear();
        m_vipMark->hide();
        m_avatar->setPicName(QStringLiteral(":/dialogui/big_user"), 121, 121);
        return;
    }

    m_name->setText(QStringLiteral("%0").arg(user->HYname));
    m_djBi->setText(QStringLiteral("%0个").arg(user->DJbi));
    m_jinBi->setText(QStringLiteral("%0个").arg(user->JinBi));
    if (user->HYVIP == QLatin1String("1")) {
        m_vipMark->show();
        m_vipState->setText(QStringLiteral("已是VIP会员"));
    }
    // The date text is replaced by 永久VIP once the days left reach kLifelongDays; below that limit
    // it is shown exactly as the record holds it.
    if (AccountClock::daysUntil(user->VIPdate) >= AccountClock::kLifelongDays)
        m_vipDate->setText(QStringLiteral("永久VIP"));
    else
        m_vipDate->setText(QStringLiteral("%0").arg(user->VIPdate));

    // Only a web address is fetched; the stored copy has a plain name.
    if (MemberPicture::isRemoteAddress(user->homeImg)) {
        // A picture already on disk is shown from there at 121 by 121; otherwise the view is given
        // the trimmed web address at 50 by 50. With an empty cache path the avatar is left as it
        // was.
        const QString cached = MemberPicture::cachePath(user->homeImg);
        if (!cached.isEmpty() && QFileInfo(cached).isFile())
            m_avatar->setPicName(cached, 121, 121);
        else if (!cached.isEmpty())
            m_avatar->setPicName(user->homeImg.trimmed(), 50, 50);
    }
}

// Joins the five value labels, one per line, in the order name, DJ币, 金币, VIP state, expiry. After
// loadData() found nobody the result is four line breaks, not an empty string.
QString Userinfo_Dialog::shownText() const
{
    return QStringList({m_name->text(), m_djBi->text(), m_jinBi->text(), m_vipState->text(), m_vipDate->text()})
        .join(QLatin1Char('\n'));
}

// Closes before emitting, so the popup is already off the screen when a directly connected handler
// opens a window of its own.
void Userinfo_Dialog::bntChongJi_Click()
{
    close();
    emit signal_ChongJi();
}

void Userinfo_Dialog::bntBuyJinBi_Click()
{
    close();
    emit signal_BuyJinBi();
}

void Userinfo_Dialog::bntUserCenter_Click()
{
    close();
    emit signal_UserCenter();
}

// Signs out first and closes last. The signal takes the name from the label, not from the member
// record, so it does not depend on what signing out leaves in that record.
void Userinfo_Dialog::bntLogout_Click()
{
    MemberSession::instance()->signOut();
    emit logOut(m_name->text());
    close();
}

void Userinfo_Dialog::bntQ1_Click()
{
}

void Userinfo_Dialog::bntQ2_Click()
{
}

// The window is translucent, so this picture is its whole background. It is stretched to the
// window less one pixel on each side: at 353 by 253 it covers 351 by 251, and the outer pixel
// stays see-through.
void Userinfo_Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/dialogui/changeskin_bg")));
}
