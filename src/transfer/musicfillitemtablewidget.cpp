/*
 * Keeps the check state in the column-0 item itself: a click flips it there and getSelectedItems()
 * reads it back, so no second list can drift.
 */
#include "transfer/musicfillitemtablewidget.h"

#include "transfer/musicquerytabledelegate.h"

MusicFillItemTableWidget::MusicFillItemTableWidget(QWidget *parent)
    : MusicAbstractTableWidget(parent)
    , m_checkBoxDelegate(new MusicQueryTableDelegate(this))
{
    setItemDelegateForColumn(0, m_checkBoxDelegate);
}

MusicFillItemTableWidget::~MusicFillItemTableWidget()
{
    clear();
    // Deleting a child also takes it off this widget's child list, so QObject's destructor does
    // not delete it twice.
    delete m_checkBoxDelegate;
}

QList<int> MusicFillItemTableWidget::getSelectedItems() const
{
    QList<int> rows;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = item(row, 0);
        if (cell && cell->data(Qt::UserRole + 1).toBool())
            rows << row;
    }
    return rows;
}

void MusicFillItemTableWidget::listCellClicked(int row, int)
{
    if (QTableWidgetItem *cell = item(row, 0))
        cell->setData(Qt::UserRole + 1, !cell->data(Qt::UserRole + 1).toBool());
    emit signal_cell_click();
}
