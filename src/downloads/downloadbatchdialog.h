#pragma once

#include <QString>

#include "widgets/dropshadowdialog.h"

// STAND-IN for the many-track download dialog, which the downloads area
// builds later (it will replace this file). It has the real dialog's name,
// constructor, setList() and signals, and keeps the page text it was given
// so that the callers can be checked; it prices and downloads nothing.
class DownloadBatchDialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit DownloadBatchDialog(QWidget *parent = nullptr);
    ~DownloadBatchDialog() override;

    void setList(QString musicList);
    QString list() const { return m_list; }

signals:
    void signal_ChongJi();
    void signal_BuyJinBi();
    void signal_ChangeUser();
    void signal_ChangeToDownloadTab();

private:
    QString m_list;
};
