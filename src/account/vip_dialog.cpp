#include "account/vip_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"

Vip_Dialog::Vip_Dialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    setObjectName(QStringLiteral("Vip_Dialog"));
    setFixedSize(280, 130);
    const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
    auto *text = new QLabel(QStringLiteral("VIP会员到期时间：%0").arg(user ? user->VIPdate : QString()));
    text->setTextFormat(Qt::PlainText);
    m_extend = new QPushButton(QStringLiteral("续费VIP"));
    m_extend->setObjectName(QStringLiteral("loginGreenButton2"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(m_extend, 0, Qt::AlignRight);
    connect(m_extend, &QPushButton::clicked, this, [this]() {
        close();
        emit signal_ExtendVip();
    });
}

Vip_Dialog::~Vip_Dialog() = default;

void Vip_Dialog::changeEvent(QEvent *event)
{
    DropShadowDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}
