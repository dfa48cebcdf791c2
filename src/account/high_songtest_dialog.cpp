#include "account/high_songtest_dialog.h"

#include <QPushButton>
#include <QVBoxLayout>

High_SongTest_Dialog::High_SongTest_Dialog(QWidget *parent)
    : StandinDialog(QStringLiteral("音质对比"), QStringLiteral("高音质试听即将提供。"), parent)
{
    auto *upgrade = new QPushButton(QStringLiteral("升级VIP会员"));
    upgrade->setObjectName(QStringLiteral("loginGreenButton2"));
    upgrade->setFixedSize(120, 30);
    connect(upgrade, &QPushButton::clicked, this, &High_SongTest_Dialog::vipUpgrade);
    body()->addWidget(upgrade, 0, Qt::AlignRight);
}

High_SongTest_Dialog::~High_SongTest_Dialog() = default;

void High_SongTest_Dialog::setList(QString)
{
    ++m_setListCalls;
}
