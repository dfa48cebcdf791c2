/*
 * Paints a colour under the check box. The fill must come before the base class's paint(), or it
 * would cover what that draws; a stored 7, for example, gives Qt::red.
 */
#include "transfer/musicquerytabledelegate.h"

#include <QPainter>

MusicQueryTableDelegate::MusicQueryTableDelegate(QObject *parent)
    : MusicCheckBoxDelegate(parent)
{
}

MusicQueryTableDelegate::~MusicQueryTableDelegate() = default;

void MusicQueryTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int colour = index.data(Qt::UserRole + 4).toInt();
    painter->fillRect(option.rect, QColor(static_cast<Qt::GlobalColor>(colour)));
    MusicCheckBoxDelegate::paint(painter, option, index);
}
