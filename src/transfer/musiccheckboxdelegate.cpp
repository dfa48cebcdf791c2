/*
 * Paints each cell as usual, then stamps one shared check box over it; it only draws and handles
 * no clicks.
 */
#include "transfer/musiccheckboxdelegate.h"

#include <QCheckBox>
#include <QPainter>

MusicCheckBoxDelegate::MusicCheckBoxDelegate(QObject *parent)
    : QItemDelegate(parent)
    , m_checkBox(new QCheckBox)
{
}

MusicCheckBoxDelegate::~MusicCheckBoxDelegate()
{
    delete m_checkBox;
}

QSize MusicCheckBoxDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), 25);
}

void MusicCheckBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
    painter->save();
    const int side = qMin(option.rect.width(), option.rect.height());
    m_checkBox->resize(side, side);
    // Set for each cell, as the box still holds the last one's tick.
    m_checkBox->setChecked(index.data(Qt::UserRole + 1).toBool());
    // Centres the 16-pixel indicator.
    painter->translate((option.rect.width() - 16) / 2, 0);
    // In a column 30 wide the shift is (30 - 16) / 2 = 7 pixels.
    m_checkBox->render(painter, option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}
