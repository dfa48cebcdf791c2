#pragma once

#include "transfer/musictransferitemtablewidget.h"

// The transfer dialog's phone queue: number, name, quality mark, size,
// status, delete. GUI thread only.
class MusicConnectTransferingTableWidget : public MusicTransferItemTableWidget
{
    Q_OBJECT
public:
    explicit MusicConnectTransferingTableWidget(QWidget *parent = nullptr);
};
