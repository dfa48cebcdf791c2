#include "downloads/downloadbatchdialog.h"

DownloadBatchDialog::DownloadBatchDialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    resize(600, 420);
}

DownloadBatchDialog::~DownloadBatchDialog() = default;

void DownloadBatchDialog::setList(QString musicList)
{
    m_list = musicList;
}
