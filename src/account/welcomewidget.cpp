#include "account/welcomewidget.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

WelcomeWidget::WelcomeWidget(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("WelcomeWidget"));
    setFixedSize(300, 120);
    setStyleSheet(QStringLiteral("#WelcomeWidget{background-color:#22252d;} QLabel{color:#dfdfdf;}"));
    m_days = new QLabel;
    m_level2 = new QPushButton(QStringLiteral("关注微信"));
    m_level3 = new QPushButton(QStringLiteral("升级VIP"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_level2);
    buttons->addWidget(m_level3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_days);
    layout->addStretch();
    layout->addLayout(buttons);

    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(3000);
    connect(m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
    connect(m_level2, &QPushButton::clicked, this, [this]() {
        hide();
        emit sign_bntLevel2_2_Click(levelAddress(m_level2, QStringLiteral("/weixing_guangzhu.asp")));
    });
    connect(m_level3, &QPushButton::clicked, this, [this]() {
        hide();
        emit sign_bntLevel2_3_Click(levelAddress(m_level3, QStringLiteral("/pay-1.asp")));
    });
}

WelcomeWidget::~WelcomeWidget() = default;

QString WelcomeWidget::levelAddress(const QPushButton *button, const QString &path) const
{
    if (!button->property("type").isValid())
        return QString();
    return GlobalVariables::serviceBase(QStringLiteral("member")) + path;
}

void WelcomeWidget::showMetaData(QString)
{
    const int days = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->days : 0;
    m_days->setText(QStringLiteral("欢迎回来，您已使用Sonvi%0天").arg(days));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    move(area.right() - width() - 10, area.bottom() - height() - 10);
    show();
    m_hideTimer->start();
}
