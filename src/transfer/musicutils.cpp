#include "transfer/musicutils.h"

#include <QFontMetrics>

QString MusicUtils::Widget::elidedText(const QFont &font, const QString &text, Qt::TextElideMode mode, int width)
{
    return QFontMetrics(font).elidedText(text, mode, width, 0);
}
