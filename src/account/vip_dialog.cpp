/*
 * Builds a small notice about the remaining VIP time, with one button to close it and one that
 * also asks for an extension. The constructor reads the member record once, turns its end date
 * into a line with daysText() and sets that above a standing explanation. Nothing refreshes the
 * labels later, so a changed record shows only in a newly made card. The window is transparent;
 * paintEvent() supplies the background seen.
 */
#include "account/vip_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "account/accountclock.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/popupdismissal.h"

Vip_Dialog::Vip_Dialog(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Vip_Dialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    PopupDismissal::install(this, PopupDismissal::Mode::Close);
    resize(353, 253);

    // A missing member record is allowed: an empty date then goes through daysText() like any
    // other.
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    m_days = new QLabel(daysText(user ? user->VIPdate : QString()));
    m_days->setTextFormat(Qt::PlainText);
    m_days->setStyleSheet(QStringLiteral("color:red;font-size:16px;font-weight:bold;"));

    auto *explanation = new QLabel;
    explanation->setFixedWidth(300);
    explanation->setWordWrap(true);
    explanation->setStyleSheet(QStringLiteral("font-size:14px;"));
    // Rich text carries the line height, which a label's style sheet cannot set: the markers
    // become 120 and the sentence, giving line-height:120%.
    explanation->setText(QStringLiteral("<div style=\"line-height:%1%\">%2<div>")
                             .arg(120)
                             .arg(QStringLiteral("VIP会员过期后，不能在线听高音质和下载精品、原创、大赛的作品，"
                                                 "您的DJ币还可以下载普通和推荐的作品。")));

    m_extend = new QPushButton(QStringLiteral("续费延长VIP会员"));
    m_extend->setObjectName(QStringLiteral("loginGreenButton2"));
    m_extend->setFixedSize(100, 25);
    m_extend->setCursor(Qt::PointingHandCursor);
    m_close = new QPushButton(QStringLiteral("关闭提示"));
    m_close->setObjectName(QStringLiteral("loginGreenButton2"));
    m_close->setFixedSize(85, 25);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_extend, &QPushButton::clicked, this, &Vip_Dialog::bntExtend_Click);
    connect(m_close, &QPushButton::clicked, this, &Vip_Dialog::bntClose_Click);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(50, 0, 50, 0);
    buttons->addWidget(m_extend, 0, Qt::AlignLeft);
    buttons->addWidget(m_close, 0, Qt::AlignLeft);

    // Installed on the card, this layout gives the labels and, through addLayout(), the buttons
    // their parent, so the card deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 50, 0, 0);
    layout->addWidget(m_days, 0, Qt::AlignHCenter);
    layout->addSpacing(15);
    layout->addWidget(explanation, 0, Qt::AlignLeft);
    layout->addSpacing(0);
    layout->addSpacing(10);
    layout->addLayout(buttons);
    layout->addStretch();
    // Light text on the dark background picture.
    setStyleSheet(QStringLiteral("Vip_Dialog{font-size:12px;} QLabel{font-size:12px; color:#e6e9ef;}"));
}

Vip_Dialog::~Vip_Dialog() = default;

// The limit itself already counts as lifelong. Below it the count is shown just as daysUntil()
// gives it, so 12 ends the line with "12 天".
QString Vip_Dialog::daysText(const QString &vipDate)
{
    const qint64 days = AccountClock::daysUntil(vipDate);
    if (days >= AccountClock::kLifelongDays)
        return QStringLiteral("你的VIP会员 永久VIP");
    return QStringLiteral("你的VIP会员还剩下 %0 天").arg(days);
}

void Vip_Dialog::bntExtend_Click()
{
    close();
    emit signal_ExtendVip();
}

void Vip_Dialog::bntClose_Click()
{
    close();
}

// Scales the picture to the card less one pixel on each side: 351 by 251 at the initial 353 by
// 253.
void Vip_Dialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPixmap(QRect(1, 1, width() - 2, height() - 2), QPixmap(QStringLiteral(":/dialogui/changeskin_bg")));
}
