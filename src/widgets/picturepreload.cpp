#include "widgets/picturepreload.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QtConcurrent>

namespace {

// QPixmap writes the numbers of its keys byte by byte in memory order, the
// low digit of each byte first.
template <typename T>
QString hexBytes(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.reserve(int(sizeof(T)) * 2);
    const auto *bytes = reinterpret_cast<const unsigned char *>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(digits[bytes[i] & 0xf]);
        text += QLatin1Char(digits[bytes[i] >> 4]);
    }
    return text;
}

} // namespace

PicturePreload::PicturePreload(const QStringList &names)
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount() - 1));
    m_decodes.reserve(names.size());
    for (const QString &name : names) {
        m_decodes.append(QtConcurrent::run(&m_pool, [name] {
            Decoded decoded;
            decoded.key = cacheKey(name);
            if (!decoded.key.isEmpty())
                decoded.image = readyForPixmap(QImageReader(name).read());
            return decoded;
        }));
    }
}

PicturePreload::~PicturePreload()
{
    m_pool.clear();
    m_pool.waitForDone();
}

int PicturePreload::handOver()
{
    int handed = 0;
    for (QFuture<Decoded> &decode : m_decodes) {
        Decoded decoded = decode.result();
        if (decoded.image.isNull())
            continue;
        QPixmapCache::insert(decoded.key, QPixmap::fromImage(std::move(decoded.image), Qt::NoOpaqueDetection));
        ++handed;
    }
    m_decodes.clear();
    return handed;
}

QString PicturePreload::cacheKey(const QString &name)
{
    const QFileInfo info(name);
    if (name.isEmpty() || (!info.completeSuffix().isEmpty() && !info.exists()))
        return QString();
    // QPixmap's own key: the path, the time and size of the file, and the
    // kind of pixmap (0, a pixmap and not a bitmap).
    return QLatin1String("qt_pixmap") + info.absoluteFilePath()
           + hexBytes<uint>(uint(info.lastModified().toSecsSinceEpoch())) + hexBytes<quint64>(quint64(info.size()))
           + hexBytes<uint>(0);
}

QImage PicturePreload::readyForPixmap(QImage image)
{
    if (image.isNull())
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
    }
    return image.convertToFormat(QImage::Format_RGB32);
}
