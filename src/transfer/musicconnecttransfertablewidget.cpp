/*
 * Lays out four columns 383 pixels wide in all; the highlight set up here is separate from the
 * check marks that getSelectedItems() reads.
 */
#include "transfer/musicconnecttransfertablewidget.h"

#include <QHeaderView>

MusicConnectTransferTableWidget::MusicConnectTransferTableWidget(QWidget *parent)
    : MusicFillItemTableWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setColumnCount(4);
    QHeaderView *header = horizontalHeader();
    header->resizeSection(0, 30);
    header->resizeSection(1, 245);
    header->resizeSection(2, 35);
    header->resizeSection(3, 73);
}
