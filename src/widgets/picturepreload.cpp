#include "widgets/picturepreload.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QRunnable>

#include <mutex>

#include "utility/cores.h"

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

// Guards each decoding's fields where they pass between the GUI thread and
// the pool. The pool hands work over through Qt's own locks, which the race
// checker of the tests cannot see; it sees this one. Never held while a
// picture decodes.
std::mutex s_handOverLock;

} // namespace

// One picture's decoding: made on the GUI thread, run on the pool or, if the
// pool has not begun it by the hand-over, on the GUI thread itself.
class PicturePreload::Decode : public QRunnable
{
public:
    explicit Decode(QString name)
        : m_name(std::move(name))
    {
        setAutoDelete(false);
        const std::lock_guard<std::mutex> made(s_handOverLock);
    }

    ~Decode() override { const std::lock_guard<std::mutex> done(s_handOverLock); }

    void run() override
    {
        QString name;
        {
            const std::lock_guard<std::mutex> reading(s_handOverLock);
            name = m_name;
        }
        QString key = cacheKey(name);
        QImage image;
        if (!key.isEmpty())
            image = readyForPixmap(QImageReader(name).read());
        const std::lock_guard<std::mutex> writing(s_handOverLock);
        m_key = std::move(key);
        m_image = std::move(image);
    }

    // Puts the picture into QPixmapCache; false when none was read.
    bool handOver()
    {
        QString key;
        QImage image;
        {
            const std::lock_guard<std::mutex> reading(s_handOverLock);
            key = std::move(m_key);
            image = std::move(m_image);
        }
        if (image.isNull())
            return false;
        QPixmapCache::insert(key, QPixmap::fromImage(std::move(image), Qt::NoOpaqueDetection));
        return true;
    }

private:
    const QString m_name;
    QString m_key;
    QImage m_image;
};

PicturePreload::PicturePreload(const QStringList &names)
{
    m_pool.setMaxThreadCount(qMax(1, usableCores() - 1));
    m_decodes.reserve(size_t(names.size()));
    for (const QString &name : names) {
        m_decodes.push_back(std::make_unique<Decode>(name));
        m_pool.start(m_decodes.back().get());
    }
}

PicturePreload::~PicturePreload()
{
    m_pool.clear();
    m_pool.waitForDone();
}

int PicturePreload::handOver()
{
    // What the pool has not begun is decoded here.
    for (const std::unique_ptr<Decode> &decode : m_decodes) {
        if (m_pool.tryTake(decode.get()))
            decode->run();
    }
    m_pool.waitForDone();

    int handed = 0;
    for (const std::unique_ptr<Decode> &decode : m_decodes) {
        if (decode->handOver())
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
