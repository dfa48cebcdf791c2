#include "transfer/m_transfer_widget.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "utility/globalvariables.h"
#include "transfer/qrpicture.h"

M_Transfer_Widget::M_Transfer_Widget(QWidget *parent)
    : StandinPage(QStringLiteral("手机传歌"), QString(), parent)
    , m_picture(new QLabel)
{
    m_picture->setAlignment(Qt::AlignCenter);
    body()->addWidget(m_picture, 0, Qt::AlignHCenter);
}

M_Transfer_Widget::~M_Transfer_Widget() = default;

void M_Transfer_Widget::showEvent(QShowEvent *event)
{
    StandinPage::showEvent(event);
    m_picture->setPixmap(QPixmap(QrPicture::path()));
    hintLabel()->setText(GlobalVariables::ip_address.isEmpty()
                             ? QStringLiteral("未连接到局域网")
                             : QStringLiteral("用手机扫描二维码\n%0").arg(GlobalVariables::ip_address));
}
