#include "downloads/m_download_widget3.h"

M_Download_Widget3::M_Download_Widget3(QWidget *parent)
    : StandinPage(QStringLiteral("我的下载"), QStringLiteral("下载列表为空"), parent)
{
}

M_Download_Widget3::~M_Download_Widget3() = default;

void M_Download_Widget3::loadDownloadList()
{
    ++m_loads;
}
