#pragma once

#include <QList>

#include "transfer/musicabstracttablewidget.h"

class MusicQueryTableDelegate;

// A table whose rows carry a check box in column 0 (Qt::UserRole + 1 of the
// column-0 item): a click anywhere in a row flips it and emits
// signal_cell_click(). GUI thread only.
class MusicFillItemTableWidget : public MusicAbstractTableWidget
{
    Q_OBJECT
public:
    explicit MusicFillItemTableWidget(QWidget *parent = nullptr);
    ~MusicFillItemTableWidget() override;

    // The checked rows, ascending.
    QList<int> getSelectedItems() const;

signals:
    void signal_cell_click();

public slots:
    void listCellClicked(int row, int column) override;

protected:
    MusicQueryTableDelegate *m_checkBoxDelegate;
};
