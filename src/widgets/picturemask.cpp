/*
 * Cuts a picture to a rounded square by painting a one-bit mask and laying it over the scaled
 * copy.
 */
#include "widgets/picturemask.h"

#include <QBitmap>
#include <QPainter>

namespace PictureMask {

QPixmap rounded(const QPixmap &source, int r, int cornerRadius)
{
    if (source.isNull() || r <= 0)
        return QPixmap();
    const int side = 2 * r;
    QBitmap mask(side, side);
    {
        QPainter painter(&mask);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // In a bitmap white clears and black keeps: everything starts cut away, then the black
        // shape lets the picture through.
        painter.fillRect(0, 0, side, side, Qt::white);
        painter.setBrush(QColor(0, 0, 0));
        painter.drawRoundedRect(QRectF(0, 0, side, side), cornerRadius, cornerRadius, Qt::AbsoluteSize);
    }
    QPixmap picture = source.scaled(side, side, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    picture.setMask(mask);
    return picture;
}

} // namespace PictureMask
