/*
 * Widens the inherited table to six columns and lets several rows be selected together.
 */
#include "transfer/musicconnecttransferingtablewidget.h"

#include <QHeaderView>

MusicConnectTransferingTableWidget::MusicConnectTransferingTableWidget(QWidget *parent)
    : MusicTransferItemTableWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground, false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The columns must exist before their widths are set; these add up to 465 pixels.
    setColumnCount(6);
    QHeaderView *header = horizontalHeader();
    const int widths[6] = {30, 225, 35, 70, 70, 35};
    for (int column = 0; column < 6; ++column)
        header->resizeSection(column, widths[column]);
}
