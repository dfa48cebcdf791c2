#pragma once

#include <QImage>
#include <QSize>

class QByteArray;
class QNetworkReply;

// Pictures that come from outside (the service's downloads, a skin someone
// else made) are decoded on the GUI thread. A file of a few kilobytes can
// claim 20000 x 20000 pixels, and decoding that takes gigabytes and seconds
// of a standing window; the header tells the size before anything is
// decoded. No label, sheet or card of this program shows more than a
// fraction of 4096 pixels a side.
//
// Stateless; any thread.
namespace PictureLimit {

constexpr int kLargestSide = 4096;

// Whether a picture of this size may be decoded; a size the header does
// not tell (invalid) is left to the decoder.
bool fits(const QSize &size);

// The picture in these bytes, the format taken from the content; null when
// they hold none, or when its header claims more than fits(). tooLarge,
// when given, tells a picture refused for its size from bytes that hold no
// picture.
QImage fromData(const QByteArray &bytes, bool *tooLarge = nullptr);

// The most bytes a picture download may bring: far above any picture the
// program shows, and a bound on what an endless or huge answer (a page, a
// stream) can take while the whole body is held in memory.
constexpr qint64 kMostBytes = qint64(16) * 1024 * 1024;

// Cuts the download off once it brings or announces more than kMostBytes;
// it then ends as aborted, like any failed download.
void capDownload(QNetworkReply *reply);

} // namespace PictureLimit
