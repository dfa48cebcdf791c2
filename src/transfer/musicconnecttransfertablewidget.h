#pragma once

#include "transfer/musicfillitemtablewidget.h"

// The transfer dialog's list of local tracks: check box, name, quality
// mark, size. GUI thread only.
class MusicConnectTransferTableWidget : public MusicFillItemTableWidget
{
    Q_OBJECT
public:
    explicit MusicConnectTransferTableWidget(QWidget *parent = nullptr);
};
