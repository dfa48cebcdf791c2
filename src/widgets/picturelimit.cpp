#include "widgets/picturelimit.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkReply>

namespace PictureLimit {

bool fits(const QSize &size)
{
    return !size.isValid() || (size.width() <= kLargestSide && size.height() <= kLargestSide);
}

QImage fromData(const QByteArray &bytes, bool *tooLarge)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const bool fitting = fits(reader.size());
    if (tooLarge)
        *tooLarge = !fitting;
    return fitting ? reader.read() : QImage();
}

void capDownload(QNetworkReply *reply)
{
    // Aborted from the event loop, not from inside the reply's own signal.
    const auto cut = [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); };
    // The length an answer announces is known with its headers; its progress
    // is told at most every tenth of a second, and not at all while a
    // server holds the rest back.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cut] {
        bool known = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && announced > kMostBytes)
            cut();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [cut](qint64 received, qint64 total) {
        if (received > kMostBytes || total > kMostBytes)
            cut();
    });
}

} // namespace PictureLimit
