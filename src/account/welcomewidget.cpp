/*
 * Greets the signed-in member with a panel whose contents are read once, in the constructor, from
 * the member record, the settings and the database. There each badge also gets a "type" property
 * saying whether it still leads somewhere; a later click reads that property, not the record.
 * showMetaData() shows and centres the panel and starts the timer that hides it. Buttons, presses
 * and timer alike only hide it, so the same panel can be shown again.
 */
#include "account/welcomewidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "webview/servicehosts.h"
#include "widgets/pushbutton.h"
#include "widgets/dialogplacement.h"

namespace {

// Marks a badge whose step is still open. badgeAddress() tests only for an empty value, so the
// word itself carries no meaning.
const char kLink[] = "link";

} // namespace

WelcomeWidget::WelcomeWidget(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WelcomeWidget"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setFixedSize(330, 291);

    // Made first and as a direct child, so it lies beneath the widgets the layout adopts later; it
    // stays outside the layout and covers the full 330 by 291.
    m_background = new QLabel(this);
    m_background->setPixmap(QPixmap(QStringLiteral(":/dialogui/welcome_bg")));
    m_background->setFixedSize(330, 291);
    m_background->move(0, 0);

    m_closeButton = new PushButton;
    m_closeButton->setPicName(QStringLiteral(":/dialogui/xclose"));
    m_closeButton->setFixedSize(32, 32);
    connect(m_closeButton, &PushButton::clicked, this, &WelcomeWidget::close_click);

    // Three of these fit the content width: 330 less the two margins of 70 leaves 190, and the
    // badges take 156, leaving 34 for the gaps.
    const auto badge = [](const QString &style) {
        auto *button = new QPushButton;
        button->setFixedSize(52, 60);
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::NoFocus);
        if (!style.isEmpty())
            button->setStyleSheet(style);
        return button;
    };
    m_level1 = badge(QStringLiteral("border-image:url(:/dialogui/logon1);"));
    m_level2 = badge(QString());
    m_level3 = badge(QString());
    connect(m_level2, &QPushButton::clicked, this, &WelcomeWidget::bntLevel2_2_Click);
    connect(m_level3, &QPushButton::clicked, this, &WelcomeWidget::bntLevel2_3_Click);

    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    // Only the exact text "1" counts as done; any other value, or no member record, leaves the
    // badge as a link.
    const bool vip = user && user->HYVIP == QLatin1String("1");
    const bool weixin = user && user->DBweixin == QLatin1String("1");
    m_level3->setStyleSheet(vip ? QStringLiteral("border-image:url(:/dialogui/logon5);")
                                : QStringLiteral("border-image:url(:/dialogui/logon4);"));
    m_level3->setProperty("type", vip ? QString() : QString::fromLatin1(kLink));
    m_level2->setStyleSheet(weixin ? QStringLiteral("border-image:url(:/dialogui/logon3);")
                                   : QStringLiteral("border-image:url(:/dialogui/logon2);"));
    m_level2->setProperty("type", weixin ? QString() : QString::fromLatin1(kLink));

    // Plain text keeps markup in the service's message from being interpreted; without a member
    // record the line is empty.
    m_message = new QLabel(QStringLiteral("%0").arg(user ? user->backInfo : QString()));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(QStringLiteral("font-size:14px;font-weight:bold;"));

    const int days = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->days : 0;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const int weekSongs = store ? store->getWeekSongs() : 0;
    m_days = new QLabel(QStringLiteral("%0天").arg(days));
    m_days->setStyleSheet(QStringLiteral("color:#f97340"));
    m_week = new QLabel(QStringLiteral("%0首").arg(weekSongs));
    m_week->setStyleSheet(QStringLiteral("color:#f97340"));

    auto *badges = new QHBoxLayout;
    badges->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *button : {m_level1, m_level2, m_level3})
        badges->addWidget(button, 0, Qt::AlignLeft);

    // The stretches on both sides keep caption and number together in the middle. The row has no
    // parent until addLayout() takes it over.
    const auto countRow = [](const QString &text, QLabel *value) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch();
        row->addWidget(new QLabel(text), 0, Qt::AlignCenter);
        row->addWidget(value, 0, Qt::AlignCenter);
        row->addStretch();
        return row;
    };

    auto *content = new QVBoxLayout;
    // Smaller top and bottom margins leave the badges and both count rows
    // room at the program's font size.
    content->setContentsMargins(70, 80, 70, 20);
    content->addWidget(m_message, 0, Qt::AlignCenter);
    content->addSpacing(5);
    content->addLayout(badges);
    content->addSpacing(5);
    content->addLayout(countRow(QStringLiteral("已使用Sonvi"), m_days));
    content->addSpacing(5);
    content->addLayout(countRow(QStringLiteral("本周听歌"), m_week));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_closeButton, 0, Qt::AlignRight);
    layout->addLayout(content);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setInterval(3000);
    m_hideTimer->setSingleShot(true);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    // Light text on the dark background picture.
    setStyleSheet(QStringLiteral("WelcomeWidget{font-size:12px;} QLabel{font-size:12px; color:#f0f3f8;}"));
}

WelcomeWidget::~WelcomeWidget() = default;

// The timer is stopped first and started last, so each call grants a full 3000 ms: a second call
// 2000 ms after the first keeps the panel up until about 5000 ms.
void WelcomeWidget::showMetaData(QString)
{
    m_hideTimer->stop();
    updateGeometry();
    update();
    show();
    updatePosition();
    m_hideTimer->start();
}

void WelcomeWidget::updatePosition()
{
    centreOnWorkingScreen(this);
}

// Reads the state stored at construction, so a step completed since then still gives the address.
// The path must bring its own leading slash, as it is appended directly to the member host's base.
QString WelcomeWidget::badgeAddress(const QObject *badge, const QString &path) const
{
    if (badge->property("type").toString().isEmpty())
        return QString();
    return ServiceHosts::base(ServiceHosts::Member) + path;
}

void WelcomeWidget::bntLevel2_2_Click()
{
    hide();
    emit sign_bntLevel2_2_Click(badgeAddress(m_level2, QStringLiteral("/weixing_guangzhu.asp")));
}

void WelcomeWidget::bntLevel2_3_Click()
{
    hide();
    emit sign_bntLevel2_3_Click(badgeAddress(m_level3, QStringLiteral("/pay-1.asp")));
}

// Leaves the timer running; its later hide() does nothing to a hidden panel, and the next
// showMetaData() restarts it.
void WelcomeWidget::close_click()
{
    hide();
}

// Presses on the labels arrive here too, since a plain QLabel passes them to its parent; the
// buttons keep theirs, so a badge click is not cut short.
void WelcomeWidget::mousePressEvent(QMouseEvent *)
{
    hide();
}

// Overridden without calling the base class, which would draw the box frame set in the
// constructor.
void WelcomeWidget::paintEvent(QPaintEvent *)
{
    // Nothing: the background label carries the picture.
}
