#include "streamdownloader.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "streamfeed.h"

namespace {
// A stream that delivers nothing for this long is given up as a network fault.
const int StallTimeoutMs = 30000;
}

StreamDownloader::StreamDownloader(QNetworkAccessManager *network, const QUrl &url,
                                   const QString &cachePath, QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_url(url)
    , m_cachePath(cachePath)
    , m_file(cachePath + QStringLiteral(".part"))
{
}

StreamDownloader::~StreamDownloader()
{
    abortReply();
    m_file.close();
    if (!m_finished && m_caching)
        QFile::remove(partPath());
}

QString StreamDownloader::partPath() const
{
    return m_caching ? m_file.fileName() : QString();
}

bool StreamDownloader::start()
{
    QDir().mkpath(QFileInfo(m_cachePath).absolutePath());
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        stopCaching(m_file.errorString());

    QNetworkRequest request(m_url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(StallTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &StreamDownloader::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &StreamDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &StreamDownloader::onFinished);
    return !m_reply.isNull();
}

void StreamDownloader::cancel()
{
    abortReply();
    m_file.close();
    if (!m_finished && m_caching)
        QFile::remove(partPath());
    m_failed = true;
    m_feed.reset();
}

void StreamDownloader::setFeed(const std::shared_ptr<StreamFeed> &feed)
{
    m_feed = feed;
    if (!m_feed)
        return;
    if (m_total >= 0)
        m_feed->setTotal(m_total);
    m_feed->setAvailable(m_received);
    if (!m_caching)
        m_feed->keepInMemory(m_received);
    if (m_finished || m_failed)
        m_feed->finish();
}

qint64 StreamDownloader::received() const
{
    return m_received;
}

qint64 StreamDownloader::total() const
{
    return m_total;
}

bool StreamDownloader::isFinished() const
{
    return m_finished;
}

bool StreamDownloader::hasFailed() const
{
    return m_failed;
}

void StreamDownloader::onMetaData()
{
    if (!m_reply || m_failed)
        return;
    const QVariant statusAttribute = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttribute.isValid())
        return;
    const int status = statusAttribute.toInt();
    if (status >= 300 && status < 400)
        return; // a redirect; the next answer brings the real head
    if (status >= 400) {
        fail(HttpStatus, status, m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return;
    }
    if (m_total >= 0)
        return;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() >= 0) {
        m_total = length.toLongLong();
        if (m_feed)
            m_feed->setTotal(m_total);
        emit sizeKnown(m_total);
    }
}

void StreamDownloader::onReadyRead()
{
    if (!m_reply || m_failed)
        return;
    if (m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300)
        return;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return;
    if (m_caching && (m_file.write(data) != data.size() || !m_file.flush()))
        stopCaching(m_file.errorString());
    m_received += data.size();
    if (m_feed) {
        if (m_caching)
            m_feed->setAvailable(m_received);
        else
            m_feed->appendInMemory(data);
    }
    emit progress(m_received, m_total);
}

void StreamDownloader::onFinished()
{
    if (!m_reply || m_failed || m_finished)
        return;
    onReadyRead();
    if (m_failed)
        return;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = m_reply->error();
    if (status >= 400) {
        fail(HttpStatus, status, m_reply->errorString());
        return;
    }
    if (error != QNetworkReply::NoError) {
        fail(NetworkFault, status, m_reply->errorString());
        return;
    }
    if (m_total >= 0 && m_received != m_total) {
        fail(NetworkFault, status, QStringLiteral("received %1 of %2 bytes").arg(m_received).arg(m_total));
        return;
    }

    m_reply->deleteLater();
    m_reply.clear();
    if (m_caching) {
        m_file.close();
        // The feed keeps reading through its own handle, which survives the rename.
        QFile::remove(m_cachePath);
        if (!QFile::rename(partPath(), m_cachePath))
            QFile::remove(partPath());
    }
    m_finished = true;
    if (m_total < 0) {
        m_total = m_received;
        if (m_feed)
            m_feed->setTotal(m_total);
    }
    if (m_feed)
        m_feed->finish();
    emit completed();
}

void StreamDownloader::fail(Failure failure, int httpStatus, const QString &message)
{
    if (m_failed || m_finished)
        return;
    m_failed = true;
    abortReply();
    m_file.close();
    // Removing the name does not disturb the feed's open handle; a partial
    // file is of no use later, as downloads are not resumed.
    if (m_caching)
        QFile::remove(partPath());
    if (m_feed)
        m_feed->fail();
    emit failed(failure, httpStatus, message);
}

void StreamDownloader::stopCaching(const QString &reason)
{
    if (!m_caching)
        return;
    qWarning("StreamDownloader: not caching %s: %s", qPrintable(m_cachePath), qPrintable(reason));
    const QString part = partPath();
    m_caching = false;
    m_file.close();
    // What was written before stays readable through the feed's own handle;
    // the name goes, so that no partial copy is taken for a whole one.
    if (!part.isEmpty())
        QFile::remove(part);
    if (m_feed)
        m_feed->keepInMemory(m_received);
}

void StreamDownloader::abortReply()
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply.clear();
    reply->disconnect(this);
    // Not aborted on the spot: this may run inside one of the reply's own
    // signals, where an abort makes the reply report its end twice.
    QMetaObject::invokeMethod(
        reply, [reply]() { reply->abort(); }, Qt::QueuedConnection);
    // Its deletion is asked for here, not from the queued call: a failure
    // handler further up may run a local event loop while the reply's own
    // signal is still on the stack (the player fetching the next track's
    // address does), and a deletion asked for inside that loop would run
    // there and free the reply while Qt is still delivering its signal.
    // Asked for now, it waits for the loop this signal came from.
    reply->deleteLater();
}
