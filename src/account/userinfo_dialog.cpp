#include "account/userinfo_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/memberrecord.h"

Userinfo_Dialog::Userinfo_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    setObjectName(QStringLiteral("Userinfo_Dialog"));
    setFixedSize(320, 170);
    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    m_balance = new QLabel;
    m_balance->setTextFormat(Qt::PlainText);
    m_topUp = new QPushButton(QStringLiteral("充值DJ币"));
    m_gold = new QPushButton(QStringLiteral("购买金币"));
    m_home = new QPushButton(QStringLiteral("个人中心"));
    m_logout = new QPushButton(QStringLiteral("退出登录"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {m_topUp, m_gold, m_home, m_logout})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(m_name);
    layout->addWidget(m_balance);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_topUp, &QPushButton::clicked, this, [this]() {
        close();
        emit signal_ChongJi();
    });
    connect(m_gold, &QPushButton::clicked, this, [this]() {
        close();
        emit signal_BuyJinBi();
    });
    connect(m_home, &QPushButton::clicked, this, [this]() {
        close();
        emit signal_UserCenter();
    });
    connect(m_logout, &QPushButton::clicked, this, &Userinfo_Dialog::signOut);
}

Userinfo_Dialog::~Userinfo_Dialog() = default;

void Userinfo_Dialog::loadData()
{
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    if (!user)
        return;
    m_name->setText(user->HYVIP == QLatin1String("1") ? user->HYname + QStringLiteral("  (VIP %0)").arg(user->VIPdate)
                                                      : user->HYname);
    m_balance->setText(QStringLiteral("DJ币：%0    金币：%1").arg(user->DJbi, user->JinBi));
}

QString Userinfo_Dialog::shownText() const
{
    return m_name->text() + QLatin1Char('\n') + m_balance->text();
}

void Userinfo_Dialog::signOut()
{
    Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    const QString name = user ? user->HYname : QString();
    if (user)
        clearMemberRecord(user);
    close();
    emit logOut(name);
}

void Userinfo_Dialog::changeEvent(QEvent *event)
{
    DropShadowDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}
