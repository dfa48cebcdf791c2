#include "downloads/engine/httpthread.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>

#include "utility/util.h"

namespace {

enum EndKind { Finished, Stopped, StartOver };

// What the network stack may hold for a range before it stops reading the
// socket, and what one write takes.
constexpr qint64 kReadBufferSize = 1024 * 1024;
constexpr int kChunkSize = 256 * 1024;

int defaultPort(const QString &scheme)
{
    if (scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        return 443;
    return 80;
}

// "bytes first-last/total" (total may be "*"), the unit in any case.
bool parseContentRange(const QByteArray &value, qint64 *first, qint64 *last, qint64 *total)
{
    static const QRegularExpression form(QStringLiteral("^\\s*bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = form.match(QString::fromLatin1(value));
    if (!match.hasMatch())
        return false;
    bool ok1 = false;
    bool ok2 = false;
    *first = match.captured(1).toLongLong(&ok1);
    *last = match.captured(2).toLongLong(&ok2);
    if (!ok1 || !ok2 || *last < *first)
        return false;
    if (match.captured(3) == QLatin1String("*")) {
        *total = -1;
        return true;
    }
    bool ok3 = false;
    *total = match.captured(3).toLongLong(&ok3);
    return ok3;
}

} // namespace

HttpThread::HttpThread(short index, qint64 start, qint64 end, qint64 current, const QUrl &url, QFile *file,
                       QNetworkAccessManager *manager, bool finished)
    : m_url(url), m_manager(manager), m_file(file), m_index(index), m_start(start), m_current(current), m_end(end),
      m_finished(finished)
{
}

HttpThread::~HttpThread()
{
    dropReply();
}

QString HttpThread::record() const
{
    return QStringLiteral("%1,%2,%3,%4").arg(m_index).arg(m_start).arg(m_end).arg(position());
}

QByteArray HttpThread::hostHeader(const QUrl &url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':'))
        host = '[' + host + ']';
    const int port = url.port();
    if (port != -1 && port != defaultPort(url.scheme()))
        host += ':' + QByteArray::number(port);
    return host;
}

bool HttpThread::isServerPage(const QNetworkReply *reply)
{
    const QByteArray type = reply->rawHeader("Content-Type").split(';').first().trimmed().toLower();
    return type == "text/html" || type == "application/xhtml+xml";
}

QUrl HttpThread::requestAddress(const QUrl &url, const QString &text)
{
    const QString query = Util::getLastSplitValue(text, QStringLiteral("?"));
    const QByteArray path = QUrl::toPercentEncoding(url.path(QUrl::FullyDecoded), "&=:/?");
    QByteArray address = url.scheme().toLatin1() + "://" + hostHeader(url) + path;
    if (!query.isEmpty())
        address += '?' + query.toUtf8();
    return QUrl::fromEncoded(address, QUrl::TolerantMode);
}

void HttpThread::startDownload()
{
    if (m_finished || m_reply)
        return;
    m_stopped = false;
    m_ended = false;
    m_verdict = Verdict::Pending;
    m_bodyAllowed = 0;
    m_bodyReceived = 0;

    QNetworkRequest request(requestAddress(m_url, QString::fromUtf8(m_url.toEncoded())));
    // The end offset is the file's length: one past its last byte. The
    // media servers take it as "to the end".
    request.setRawHeader("Range", QStringLiteral("Bytes=%1-%2").arg(m_current).arg(m_end).toLatin1());
    request.setRawHeader("Host", hostHeader(m_url));
    request.setRawHeader("Accept", "*/*");
    request.setRawHeader("User-Agent", "getit/0.1");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    reply->setReadBufferSize(kReadBufferSize);
    m_reply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &HttpThread::slot_HttpReadyRead);
    connect(reply, &QNetworkReply::finished, this, &HttpThread::slot_FinishedSlot);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpThread::slot_httpError);

    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setSingleShot(true);
        connect(m_idle, &QTimer::timeout, this, &HttpThread::idleTimedOut);
    }
    m_idle->setInterval(m_idleTimeoutMs);
    // The answer's head counts as bytes arriving.
    connect(reply, &QNetworkReply::metaDataChanged, m_idle, QOverload<>::of(&QTimer::start));
    m_idle->start();
}

void HttpThread::stopDownload()
{
    m_stopped = true;
    if (m_finished || m_ended || !m_reply)
        return;
    end(Stopped, false);
}

HttpThread::Verdict HttpThread::judgeAnswer()
{
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray encoding = m_reply->rawHeader("Content-Encoding").trimmed();
    // Bytes that were re-encoded in transit are not the file's bytes.
    if (!encoding.isEmpty() && encoding.compare("identity", Qt::CaseInsensitive) != 0)
        return Verdict::Fail;
    if (isServerPage(m_reply))
        return Verdict::Fail;
    if (status == 206) {
        qint64 first = 0;
        qint64 last = 0;
        qint64 total = 0;
        if (!parseContentRange(m_reply->rawHeader("Content-Range"), &first, &last, &total))
            return Verdict::Fail;
        if (first != position())
            return Verdict::Fail;
        // Another total, or a range reaching past what was asked (the asked
        // end is inclusive: the byte at the end offset was asked for too):
        // the file on the server is not the one the HEAD answer described.
        if ((total >= 0 && m_expectedTotal >= 0 && total != m_expectedTotal) || last > m_end)
            return Verdict::StartOver;
        m_bodyAllowed = last - first + 1;
        return Verdict::Write;
    }
    if (status == 200) {
        // The whole file from its first byte: usable only where the range
        // stands at the file's start; anywhere else the bytes on disk and
        // the bytes coming do not line up.
        m_bodyAllowed = m_end - position();
        return position() == 0 ? Verdict::Write : Verdict::StartOver;
    }
    return Verdict::Fail;
}

void HttpThread::slot_HttpReadyRead()
{
    if (m_stopped || m_ended || !m_reply)
        return;
    const QScopedValueRollback<bool> inSignal(m_inReplySignal, true);
    if (m_idle)
        m_idle->start(m_idleTimeoutMs);
    if (m_verdict == Verdict::Pending) {
        m_verdict = judgeAnswer();
        if (m_verdict == Verdict::Fail) {
            end(Finished, true);
            return;
        }
        if (m_verdict == Verdict::StartOver) {
            end(StartOver, false);
            return;
        }
    }
    if (m_chunk.isEmpty())
        m_chunk.resize(kChunkSize);
    // Chunk by chunk straight to disk; the reply holds at most its read
    // buffer, so memory does not grow with the file.
    while (m_reply) {
        const qint64 count = m_reply->read(m_chunk.data(), m_chunk.size());
        if (count <= 0 || !writeChunk(m_chunk.constData(), count))
            return;
    }
}

bool HttpThread::writeChunk(const char *data, qint64 count)
{
    if (m_bodyReceived + count > m_bodyAllowed) {
        // More than the answer announced: nothing of it is written.
        end(StartOver, false);
        return false;
    }
    m_bodyReceived += count;
    // A byte at the end offset was asked for but belongs to the next range.
    const qint64 wanted = qMin<qint64>(count, m_end - position());
    if (wanted <= 0)
        return true;
    qint64 written = -1;
    {
        QWriteLocker locker(&m_writeLock);
        if (m_file && m_file->isOpen() && m_file->seek(position()))
            written = m_file->write(data, wanted);
    }
    if (written != wanted) {
        end(Finished, true);
        return false;
    }
    m_received += written;
    emit signal_progressChanged(m_index, written);
    // The task may have stopped or dropped this range meanwhile.
    return !m_ended && !m_stopped;
}

void HttpThread::slot_FinishedSlot()
{
    if (m_ended || !m_reply)
        return;
    const QScopedValueRollback<bool> inSignal(m_inReplySignal, true);
    if (m_stopped) {
        end(Stopped, false);
        return;
    }
    // Bytes may still wait in the reply's buffer.
    slot_HttpReadyRead();
    if (m_ended || !m_reply)
        return;
    if (m_verdict == Verdict::Pending) {
        m_verdict = judgeAnswer();
        if (m_verdict == Verdict::StartOver) {
            end(StartOver, false);
            return;
        }
    }
    // Complete only when every byte of the range is on disk; a short
    // answer fails even when the server closed cleanly, and the position
    // reached is kept for the next resume.
    end(Finished, position() != m_end);
}

void HttpThread::slot_httpError(QNetworkReply::NetworkError)
{
    // The reply's finished() follows and decides.
}

void HttpThread::idleTimedOut()
{
    if (m_ended || !m_reply || m_stopped)
        return;
    end(Finished, true);
}

void HttpThread::end(int how, bool error)
{
    m_ended = true;
    if (m_idle)
        m_idle->stop();
    dropReply();
    switch (how) {
    case Finished:
        emit signal_finish(m_index, error);
        break;
    case Stopped:
        emit signal_stopdownoad(m_index, false);
        break;
    default:
        emit signal_startOver(m_index);
        break;
    }
}

void HttpThread::dropReply()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    if (m_idle)
        reply->disconnect(m_idle);
    // Inside its own signal the reply is only let go; its deletion ends
    // the transfer.
    if (!m_inReplySignal && reply->isRunning())
        reply->abort();
    reply->deleteLater();
}
