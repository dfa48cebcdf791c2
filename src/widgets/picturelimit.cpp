#include "widgets/picturelimit.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace PictureLimit {

bool fits(const QSize &size)
{
    return !size.isValid() || (size.width() <= kLargestSide && size.height() <= kLargestSide);
}

QImage read(QImageReader &reader)
{
    if (!fits(reader.size()))
        return QImage();
    return reader.read();
}

QImage fromData(const QByteArray &bytes)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    return read(reader);
}

} // namespace PictureLimit
