/*
 * Gives three columns a label delegate and turns a click on the delete column into a signal;
 * removing the row is left to whoever receives it.
 */
#include "transfer/musictransferitemtablewidget.h"

#include "transfer/musiclabeldelegate.h"

MusicTransferItemTableWidget::MusicTransferItemTableWidget(QWidget *parent)
    : MusicAbstractTableWidget(parent)
    , m_numberDelegate(new MusicLabelDelegate(this))
    , m_statusDelegate(new MusicLabelDelegate(this))
    , m_deleteDelegate(new MusicLabelDelegate(this))
{
    // Once a delegate has a picture it no longer draws the Qt::UserRole + 5 text, so column 5
    // needs its own.
    m_deleteDelegate->setImage(QStringLiteral(":/sysButton/down_delete_hover"));
    setItemDelegateForColumn(0, m_numberDelegate);
    setItemDelegateForColumn(4, m_statusDelegate);
    setItemDelegateForColumn(5, m_deleteDelegate);
}

MusicTransferItemTableWidget::~MusicTransferItemTableWidget()
{
    clear();
    delete m_statusDelegate;
    delete m_numberDelegate;
    delete m_deleteDelegate;
}

void MusicTransferItemTableWidget::listCellClicked(int row, int column)
{
    if (column == 5)
        emit signal_delete_click(row, 5);
}
