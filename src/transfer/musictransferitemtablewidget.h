#pragma once

#include "transfer/musicabstracttablewidget.h"

class MusicLabelDelegate;

// A queue table: row number (column 0), status (column 4) and a delete
// picture (column 5) painted by label delegates from Qt::UserRole + 5; a
// click on column 5 emits signal_delete_click(row, 5). GUI thread only.
class MusicTransferItemTableWidget : public MusicAbstractTableWidget
{
    Q_OBJECT
public:
    explicit MusicTransferItemTableWidget(QWidget *parent = nullptr);
    ~MusicTransferItemTableWidget() override;

signals:
    void signal_delete_click(int row, int column);

public slots:
    void listCellClicked(int row, int column) override;

protected:
    MusicLabelDelegate *m_numberDelegate;
    MusicLabelDelegate *m_statusDelegate;
    MusicLabelDelegate *m_deleteDelegate;
};
