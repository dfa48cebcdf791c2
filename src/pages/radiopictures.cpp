/*
 * Serves pictures from cache files and downloads the missing ones. channelPicture() and
 * authorPicture() turn a name into a file and an address; picture() then reads the file or calls
 * fetch(). The reply's signals collect the bytes in an entry of m_pending, and finish() takes that
 * entry out, checks the body and either commits the file or notes the time in m_failedAt. Both
 * tables are keyed by the file's path.
 */
#include "pages/radiopictures.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>

#include "utility/globalvariables.h"
#include "utility/savefile.h"
#include "utility/util.h"

RadioPictures::RadioPictures(QObject *parent)
    : QObject(parent)
{
}

RadioPictures::~RadioPictures()
{
    // The keys are copied first because take() changes the hash inside the loop.
    const auto files = m_pending.keys();
    for (const QString &file : files) {
        Pending p = m_pending.take(file);
        if (p.reply) {
            // abort() emits finished(), so the connections are cut first; this object is already
            // being destroyed.
            p.reply->disconnect(this);
            p.reply->abort();
            p.reply->deleteLater();
        }
        delete p.file;   // uncommitted: the temporary file goes
    }
}

bool RadioPictures::isChannelName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool RadioPictures::isHomeId(const QString &homeId)
{
    // Twelve digits fit in 64 bits, so toLongLong() cannot overflow. "000" passes the pattern and
    // is refused by the second test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,12}$"));
    return digits.match(homeId).hasMatch() && homeId.toLongLong() != 0;
}

QString RadioPictures::channelFile(const QString &imgPath)
{
    // Just the last part names the cache file; channelPicture() still puts the whole path into the
    // address.
    const QString name = Util::getLastSplitValue(imgPath, QStringLiteral("/"));
    if (!isChannelName(name))
        return QString();
    return QStringLiteral("%0/%1").arg(GlobalVariables::folder_root_images_cache_zhuoZhe, name);
}

QString RadioPictures::authorFile(const QString &homeId)
{
    if (!isHomeId(homeId))
        return QString();
    return QStringLiteral("%0/%1.jpg").arg(GlobalVariables::folder_root_images_cache_120, homeId);
}

QPixmap RadioPictures::channelPicture(const QString &imgPath, const QString &fallback)
{
    const QString file = channelFile(imgPath);
    if (file.isEmpty())
        return QPixmap(fallback);
    return picture(file, QStringLiteral("%0%1").arg(GlobalVariables::dj_radio_image_url, imgPath), fallback);
}

QPixmap RadioPictures::authorPicture(const QString &homeId, const QString &fallback)
{
    const QString file = authorFile(homeId);
    if (file.isEmpty())
        return QPixmap(fallback);
    return picture(file, QStringLiteral("%0%1.jpg").arg(GlobalVariables::dj_dj_image120_url, homeId), fallback);
}

QPixmap RadioPictures::picture(const QString &file, const QString &address, const QString &fallback)
{
    // A fetch starts for a missing file only. One that is there but does not load as a pixmap
    // draws the fallback.
    if (QFileInfo(file).isFile()) {
        QPixmap pixmap(file);
        if (!pixmap.isNull())
            return pixmap;
    } else {
        fetch(file, address);
    }
    return QPixmap(fallback);
}

void RadioPictures::fetch(const QString &file, const QString &address)
{
    if (m_pending.contains(file))
        return;
    const qint64 at = now();
    const auto failed = m_failedAt.constFind(file);
    // With a failure at 100000 and a delay of 60000, calls from 100000 to 159999 are turned away;
    // 160000 goes through, and so does 99999, after the clock was set back.
    if (failed != m_failedAt.constEnd() && at >= *failed && at < *failed + m_retryDelayMs)
        return;
    m_failedAt.remove(file);
    QNetworkAccessManager *manager = GlobalVariables::networkManager();

    QDir().mkpath(QFileInfo(file).absolutePath());
    // The file is opened before the request is sent, so a folder that cannot be written costs no
    // download.
    auto *out = new QSaveFile(file);
    if (!out->open(QIODevice::WriteOnly)) {
        qWarning("RadioPictures: cannot write %s", qPrintable(file));
        delete out;
        m_failedAt.insert(file, at);
        return;
    }
    Pending pending;
    pending.file = out;
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(address)));
    pending.reply = reply;
    m_pending.insert(file, pending);
    connect(reply, &QNetworkReply::readyRead, this, [this, file, reply] {
        // The entry is looked up anew and its reply compared, so a signal from a reply that no
        // longer owns the entry changes nothing.
        auto it = m_pending.find(file);
        if (it == m_pending.end() || it->reply != reply)
            return;
        const QByteArray bytes = reply->readAll();
        it->bytes += bytes;
        // After a short write the save is cancelled and can no longer be committed, though the
        // bytes are still collected.
        if (it->file->write(bytes) != bytes.size())
            it->file->cancelWriting();
    });
    connect(reply, &QNetworkReply::finished, this, [this, file, reply] {
        auto it = m_pending.find(file);
        if (it != m_pending.end() && it->reply == reply)
            finish(file);
        reply->deleteLater();
    });
}

qint64 RadioPictures::now() const
{
    return m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
}

void RadioPictures::finish(const QString &file)
{
    // Once taken out, the entry no longer blocks a new fetch, and this function must delete its
    // file on every path.
    Pending done = m_pending.take(file);
    QNetworkReply *reply = done.reply;
    const QByteArray rest = reply->readAll();
    done.bytes += rest;
    if (done.file->write(rest) != rest.size())
        done.file->cancelWriting();
    // An answer without an HTTP status converts to 0 and so counts as a failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // A cut body may end without an error: the length tells.
    const bool complete = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300
                          && (!length.isValid() || length.toLongLong() == done.bytes.size());
    // The bytes must decode as a picture before they take the name.
    const bool ok = complete && !QImage::fromData(done.bytes).isNull() && SaveFile::commit(*done.file);
    delete done.file;   // uncommitted: the temporary file goes with it
    if (!ok) {
        qWarning("RadioPictures: no picture from %s", qPrintable(reply->url().toString()));
        // The clock is read again, so the wait runs from the end of the download and not from its
        // start.
        m_failedAt.insert(file, now());
        return;
    }
    // Emitted after the commit, so a repaint started by the signal finds the file under its final
    // name.
    emit pictureArrived();
}
