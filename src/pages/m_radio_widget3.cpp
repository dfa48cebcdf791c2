#include "pages/m_radio_widget3.h"

#include "pages/radiomanager.h"

M_Radio_Widget3::M_Radio_Widget3(QWidget *parent)
    : StandinPage(QStringLiteral("我的电台"), QStringLiteral("还没有收藏电台"), parent)
    , m_manager(new RadioManager(this))
{
}

M_Radio_Widget3::~M_Radio_Widget3() = default;

void M_Radio_Widget3::addRadio(QString json)
{
    m_added.append(json);
}

void M_Radio_Widget3::collectRadioAuthor(QString json)
{
    m_collected.append(json);
}
