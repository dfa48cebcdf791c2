/*
 * Carries one connection from its first byte to its close. readRequest() collects input until the
 * head and the announced body are there, handleRequest() records the request and may hold it, and
 * answerRequest() chooses among a set failure, a responder and the stored entry. An answer that is
 * not refused or left hanging is written as a head and, except for HEAD, a body that pump() sends
 * in pieces as the socket drains. The steps hand over through member fields, so an object answers
 * a single request and is deleted when its socket disconnects.
 */
#include "fakeserviceconnection.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <sys/socket.h>

namespace {

// A request head larger than this is not a request any client of ours sends.
constexpr int kMaxHeadSize = 64 * 1024;
// Enough to keep a loopback socket busy without holding a whole file in
// the socket's write buffer.
constexpr qint64 kChunkSize = 64 * 1024;
constexpr qint64 kHighWater = 256 * 1024;
constexpr int kPaceIntervalMs = 50;

// Stops inside a closing tag, so an XML parser has to fail, although Content-Length matches the
// bytes sent.
const QByteArray kBrokenXml =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<root><item id=\"1\"><name>broken</nam";

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QString decodePart(const QByteArray &part)
{
    // Escapes are undone before UTF-8 is read, since one character can span several: "%E7%94%B5"
    // becomes three bytes and then one character.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

// Splits a raw query into items and decodes each fully. Unlike a form
// decoder, "+" is kept: the service's clients encode blanks as "%20".
QList<QPair<QString, QString>> decodeQuery(const QByteArray &rawQuery)
{
    QList<QPair<QString, QString>> items;
    const QList<QByteArray> parts = rawQuery.split('&');
    for (const QByteArray &part : parts) {
        if (part.isEmpty())
            continue;
        // The query is cut up before decoding, so "%26" and "%3D" inside a value separate nothing.
        // The first "=" alone counts: "a=b=c" gives the value "b=c".
        const int eq = part.indexOf('=');
        if (eq < 0)
            items.append({decodePart(part), QLatin1String("")});
        else
            items.append({decodePart(part.left(eq)), decodePart(part.mid(eq + 1))});
    }
    return items;
}

// Resolves a "Range: bytes=..." value against a body of `size` bytes.
// Returns 0 when the header is to be ignored (serve everything), 1 for a
// satisfiable range in *first..*last, -1 for an unsatisfiable one.
int resolveRange(const QByteArray &value, qint64 size, qint64 *first, qint64 *last)
{
    // The unit is case-insensitive ("Bytes=" from the download task).
    const QByteArray v = value.trimmed().toLower();
    if (!v.startsWith("bytes="))
        return 0;
    // Only the first range of a list is honoured; no client of ours asks
    // for several.
    const QByteArray spec = v.mid(6).split(',').first().trimmed();
    const int dash = spec.indexOf('-');
    if (dash < 0)
        return 0;
    const QByteArray a = spec.left(dash).trimmed();
    const QByteArray b = spec.mid(dash + 1).trimmed();
    bool okA = true;
    bool okB = true;
    // A suffix range asks for the last n bytes: of 1000 bytes "-200" is 800 to 999, and "-5000" is
    // the whole body. A lone "-" has no number and is ignored.
    if (a.isEmpty()) {
        const qint64 n = b.toLongLong(&okB);
        if (!okB || n < 0)
            return 0;
        if (n == 0 || size == 0)
            return -1;
        *first = qMax<qint64>(0, size - n);
        *last = size - 1;
        return 1;
    }
    const qint64 start = a.toLongLong(&okA);
    const qint64 end = b.isEmpty() ? size - 1 : b.toLongLong(&okB);
    if (!okA || !okB || start < 0 || end < 0)
        return 0;
    if (!b.isEmpty() && end < start)
        return 0;   // syntactically invalid: ignored, as HTTP asks
    // A start past the end cannot be met, but an end past it is pulled in: "900-2000" of 1000
    // bytes gives 900 to 999.
    if (start >= size)
        return -1;
    *first = start;
    *last = qMin(end, size - 1);
    return 1;
}

} // namespace

FakeServiceConnection::FakeServiceConnection(QTcpSocket *socket, FakeServiceState *state, QObject *parent)
    : QObject(parent), m_socket(socket), m_state(state)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &FakeServiceConnection::readRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &FakeServiceConnection::pump);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    // Data may have arrived before the signals were connected.
    QTimer::singleShot(0, this, &FakeServiceConnection::readRequest);
}

FakeServiceConnection::~FakeServiceConnection()
{
    // A client that gave up on a held answer leaves the count of waiting ones.
    if (m_held)
        m_state->addWaiting(-1);
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

void FakeServiceConnection::readRequest()
{
    if (m_handled)
        return;   // one request per connection; anything after it is ignored
    m_buffer += m_socket->readAll();
    if (!m_headDone) {
        const int end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > kMaxHeadSize) {
                m_handled = true;
                sendSimple(400, "request head too large\n", "text/plain");
            }
            return;
        }
        const QByteArray head = m_buffer.left(end);
        m_buffer.remove(0, end + 4);
        m_headDone = true;
        if (!parseHead(head)) {
            m_handled = true;
            sendSimple(400, "malformed request\n", "text/plain");
            return;
        }
    }
    // Without a Content-Length the expected size is 0 and the request goes on at once; otherwise
    // later readyRead signals bring the rest.
    if (m_buffer.size() < m_bodyExpected)
        return;
    m_request.body = m_buffer.left(m_bodyExpected);
    m_buffer.clear();
    // Set before the answer, which may come much later, so that further input cannot start a
    // second one.
    m_handled = true;
    handleRequest();
}

bool FakeServiceConnection::parseHead(const QByteArray &head)
{
    const QList<QByteArray> lines = head.split('\n');
    // trimmed() also takes off the "\r" left by splitting at "\n". Exactly three parts are
    // required, so an unescaped blank in the target makes the request malformed.
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/"))
        return false;
    m_request.method = requestLine.at(0);
    m_request.rawTarget = requestLine.at(1);

    QByteArray target = m_request.rawTarget;
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // Absolute form, as sent to a proxy: keep only path and query.
        const QUrl url = QUrl::fromEncoded(target);
        target = url.path(QUrl::FullyEncoded).toUtf8();
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    }
    const int question = target.indexOf('?');
    m_request.path = decodePart(question < 0 ? target : target.left(question));
    if (question >= 0)
        m_request.query = decodeQuery(target.mid(question + 1));

    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        m_request.headerNames.append(line.left(colon).trimmed());
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        // Repeated headers are joined into one value, as HTTP allows. Two Content-Length headers
        // become "5, 5", which is no number, and the request is refused with 400.
        if (m_request.headers.contains(name))
            m_request.headers[name] += ", " + value;
        else
            m_request.headers.insert(name, value);
    }
    bool ok = true;
    m_bodyExpected = m_request.headers.value("content-length", "0").toLongLong(&ok);
    return ok && m_bodyExpected >= 0;
}

void FakeServiceConnection::handleRequest()
{
    // Recorded before anything is answered, so a test sees even the
    // requests that are refused or left hanging.
    m_state->record(m_request);
    // A negative value means that no hold applies; otherwise it is the generation whose release
    // the answer waits for.
    const qint64 hold = m_state->takeHold(m_request.path);
    if (hold >= 0) {
        waitForRelease(hold);
        return;
    }
    answerRequest();
}

void FakeServiceConnection::waitForRelease(qint64 holdGeneration)
{
    // m_held tells the destructor that the waiting count still has to be lowered. The callback
    // clears it before it lowers the count itself, so that happens once per held request.
    m_held = true;
    afterRelease(holdGeneration, [this] {
        m_held = false;
        m_state->addWaiting(-1);
        answerRequest();
    });
}

void FakeServiceConnection::afterRelease(qint64 generation, const std::function<void()> &then)
{
    // Polling, as the service's waits do, keeps the service thread free of
    // any link to the test's thread.
    auto *poll = new QTimer(this);
    poll->setInterval(5);
    // Timer and callback both hang on this connection, so neither outlives it and then() cannot
    // run on a deleted object.
    connect(poll, &QTimer::timeout, this, [this, poll, generation, then] {
        if (!m_state->isReleased(generation))
            return;
        // deleteLater() puts off the deletion, as the timer's own signal is being handled here;
        // stop() keeps it from firing again, so then() runs once.
        poll->deleteLater();
        poll->stop();
        then();
    });
    poll->start();
}

void FakeServiceConnection::answerRequest()
{
    // Looked up when the answer is due, so a failure set while the request was held still applies.
    // It comes before the responder and the route tables.
    const FakeServiceFailure failure = m_state->failure(m_request.path);
    switch (failure.kind) {
    case FakeService::Refuse:
        m_socket->abort();
        deleteLater();
        return;
    case FakeService::Status:
        sendSimple(failure.param, "fake service failure\n", "text/plain");
        return;
    case FakeService::Delay:
        // Goes straight to the route tables, as Truncate does, without asking a responder. With
        // this as context the call is dropped if the connection goes first.
        QTimer::singleShot(failure.param, this, [this] { answerNormally(-1); });
        return;
    case FakeService::Hang:
        return;   // the connection stays open until the client or the service goes
    case FakeService::Truncate:
        answerNormally(failure.param);
        return;
    case FakeService::Malformed:
        sendSimple(200, kBrokenXml, "text/xml; charset=utf-8");
        return;
    case FakeService::None:
        break;
    }
    FakeReply reply;
    if (m_state->respond(m_request, &reply)) {
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, this, [this, reply] { sendReply(reply); });
        else
            sendReply(reply);
        return;
    }
    answerNormally(-1);
}

void FakeServiceConnection::sendReply(const FakeReply &reply)
{
    switch (reply.failure) {
    case FakeService::Refuse:
        m_socket->abort();
        deleteLater();
        return;
    case FakeService::Status:
        sendSimple(reply.param, "fake service failure\n", "text/plain");
        return;
    case FakeService::Hang:
        return;
    case FakeService::Truncate:
        sendSimple(reply.status, reply.body, reply.contentType, reply.param);
        return;
    case FakeService::Malformed:
        sendSimple(200, kBrokenXml, "text/xml; charset=utf-8");
        return;
    default:
        sendSimple(reply.status, reply.body, reply.contentType);
        return;
    }
}

// limit is the number of body bytes to send before the cut; -1 means no limit, 0 a head without
// any body.
void FakeServiceConnection::answerNormally(qint64 limit)
{
    FakeServiceEntry entry;
    if (!m_state->entry(m_request.path, &entry)) {
        sendSimple(404, "not found\n", "text/plain", limit);
        return;
    }
    if (entry.kind == FakeServiceEntry::File) {
        // With both a Truncate and a cut the smaller one wins: 500 and 200 give 200.
        const qint64 cut = m_state->failure(m_request.path).cutAfter;
        if (cut >= 0)
            limit = limit >= 0 ? qMin(limit, cut) : cut;
        answerFile(entry, limit);
        return;
    }
    sendSimple(entry.status, entry.body, entry.contentType, limit);
}

// The order of the checks decides which quirk wins: the replacement, a fixed status, a stall
// before the head and a false HEAD length come before the range quirks, and those before
// stallAfter and resetAfter.
void FakeServiceConnection::answerFile(const FakeServiceEntry &original, qint64 limit)
{
    const FakeFileQuirks quirks = m_state->failure(m_request.path).quirks;
    FakeServiceEntry entry = original;
    // handleRequest() has already recorded this request, so it is in the count: with replaceAfter
    // 1 the first request gets the original and the second the replacement. Clearing localPath
    // makes the new bytes win over a file on disk.
    if (quirks.replaceAfter >= 0 && m_state->countFor(m_request.path) > quirks.replaceAfter) {
        entry.body = quirks.replacement;
        entry.localPath.clear();
    }
    const bool isHead = m_request.method == "HEAD";
    if (isHead && quirks.headStatus) {
        sendSimple(quirks.headStatus, "fake head status\n", "text/plain");
        return;
    }
    if (!isHead && quirks.getStatus) {
        sendSimple(quirks.getStatus, "fake get status\n", "text/plain");
        return;
    }
    if (!isHead && quirks.stallBeforeHead)
        return;
    if (isHead && quirks.headLength != -2) {
        QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", entry.contentType}};
        if (quirks.headLength >= 0)
            headers.append({"Content-Length", QByteArray::number(quirks.headLength)});
        sendHead(200, headers);
        close();
        return;
    }
    // These quirks cover bodies held in memory, not files on disk. When one applies the answer is
    // complete, and limit, stalls, resets and throttling have no part in it.
    if (!isHead && entry.localPath.isEmpty() && answerQuirkyGet(quirks, entry.body, entry.body.size()))
        return;
    if (!isHead && quirks.stallAfter >= 0) {
        m_cutKind = CutStall;
        if (quirks.resumeOnRelease)
            m_resumeGeneration = m_state->releaseGeneration();
        limit = limit >= 0 ? qMin(limit, quirks.stallAfter) : quirks.stallAfter;
    } else if (!isHead && quirks.resetAfter >= 0) {
        m_cutKind = CutReset;
        limit = limit >= 0 ? qMin(limit, quirks.resetAfter) : quirks.resetAfter;
    }

    qint64 size = entry.body.size();
    if (!entry.localPath.isEmpty()) {
        // Kept in a member because pump() reads it over many events. It must be reset on failure:
        // pump() prefers m_file to m_data and would not send the error text.
        m_file.reset(new QFile(entry.localPath));
        if (!m_file->open(QIODevice::ReadOnly)) {
            m_file.reset();
            sendSimple(404, "file missing on disk\n", "text/plain");
            return;
        }
        size = m_file->size();
    } else {
        m_data = entry.body;
    }

    qint64 first = 0;
    qint64 last = size - 1;
    int status = 200;
    const QByteArray range = m_request.headers.value("range");
    if (!range.isEmpty()) {
        const int resolved = resolveRange(range, size, &first, &last);
        if (resolved < 0) {
            m_file.reset();
            m_data.clear();
            sendHead(416, {{"Content-Type", "text/plain"},
                           {"Content-Range", "bytes */" + QByteArray::number(size)},
                           {"Content-Length", "0"}});
            close();
            return;
        }
        if (resolved > 0)
            status = 206;
    }
    const qint64 length = size == 0 ? 0 : last - first + 1;
    // Tells one version of the file from the next, as media servers do.
    QByteArray tag;
    // A file on disk is told apart by size and modification time, which saves reading it through
    // for a hash; bytes in memory get the first 16 hex digits of their SHA-1.
    if (m_file) {
        const QFileInfo info(entry.localPath);
        tag = QByteArray::number(info.size(), 16) + '-'
            + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16);
    } else {
        tag = QCryptographicHash::hash(m_data, QCryptographicHash::Sha1).toHex().left(16);
    }
    const QByteArray &typeQuirk = isHead ? quirks.headContentType : quirks.getContentType;
    // Content-Length states the full length even when limit will stop the body early; the
    // difference is what a client can detect the cut by.
    QList<QPair<QByteArray, QByteArray>> headers = {
        {"Content-Type", typeQuirk.isEmpty() ? entry.contentType : typeQuirk},
        {"Accept-Ranges", "bytes"},
        {"Content-Length", QByteArray::number(length)},
        {"ETag", quirks.etag.isEmpty() ? '"' + tag + '"' : quirks.etag},
    };
    if (status == 206) {
        headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last)
                                             + '/' + QByteArray::number(size)});
    }
    sendHead(status, headers);
    if (m_request.method == "HEAD") {
        close();
        return;
    }
    m_sourcePos = first;
    if (m_file)
        m_file->seek(first);
    startBody(length, limit, entry.throttleBytesPerSec);
}

bool FakeServiceConnection::answerQuirkyGet(const FakeFileQuirks &quirks, const QByteArray &data, qint64 size)
{
    if (!quirks.ignoreRange && !quirks.plainStatusForRange && quirks.rangeStartShift == 0 && quirks.overrun == 0)
        return false;
    qint64 first = 0;
    qint64 last = size - 1;
    const QByteArray range = m_request.headers.value("range");
    // A range that cannot be met is treated like none, so this path sends the whole body rather
    // than a 416.
    const bool ranged = !range.isEmpty() && resolveRange(range, size, &first, &last) > 0;
    if (quirks.ignoreRange || !ranged) {
        first = 0;
        last = size - 1;
    }
    // Asked for 100 to 199 of 1000 with a shift of 10, it sends 110 to 199, which is 90 bytes. The
    // start cannot pass the end of the data.
    first = qMin(size, first + quirks.rangeStartShift);
    QByteArray body = data.mid(int(first), int(qMax<qint64>(0, last - first + 1)));
    QList<QPair<QByteArray, QByteArray>> headers = {{"Content-Type", "application/octet-stream"}};
    int status = 200;
    if (ranged && !quirks.ignoreRange && !quirks.plainStatusForRange) {
        status = 206;
        headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) + '/'
                                             + QByteArray::number(size)});
    }
    if (quirks.overrun > 0)
        body += QByteArray(int(quirks.overrun), 'x');   // close-delimited: no Content-Length
    else
        headers.append({"Content-Length", QByteArray::number(body.size())});
    sendHead(status, headers);
    m_data = body;
    m_sourcePos = 0;
    startBody(body.size(), -1, 0);
    return true;
}

void FakeServiceConnection::sendHead(int status, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto &h : headers)
        head += h.first + ": " + h.second + "\r\n";
    head += "Connection: close\r\n\r\n";
    m_socket->write(head);
}

void FakeServiceConnection::sendSimple(int status, const QByteArray &body, const QByteArray &contentType,
                                       qint64 limit)
{
    sendHead(status, {{"Content-Type", contentType}, {"Content-Length", QByteArray::number(body.size())}});
    if (m_request.method == "HEAD") {
        close();
        return;
    }
    m_data = body;
    m_sourcePos = 0;
    startBody(body.size(), limit, 0);
}

void FakeServiceConnection::startBody(qint64 length, qint64 limit, int throttleBytesPerSec)
{
    m_sending = true;
    m_remaining = length;
    m_limit = limit;
    m_sent = 0;
    m_throttle = throttleBytesPerSec;
    if (m_throttle > 0) {
        m_paceTimer = new QTimer(this);
        m_paceTimer->setInterval(kPaceIntervalMs);
        connect(m_paceTimer, &QTimer::timeout, this, &FakeServiceConnection::addPaceCredit);
        m_paceTimer->start();
        m_credit = 0;
        addPaceCredit();
        return;
    }
    pump();
}

void FakeServiceConnection::addPaceCredit()
{
    // 20000 bytes per second give 1000 per tick. The floor of 1 keeps very low rates moving, and
    // the 64-bit product cannot overflow at high ones.
    m_credit += qMax<qint64>(1, qint64(m_throttle) * kPaceIntervalMs / 1000);
    pump();
}

// Called by startBody(), by the pace timer, after a release and whenever the socket has written
// something. A call queues what the buffer mark, limit and credit allow and returns, so the thread
// stays free for other connections.
void FakeServiceConnection::pump()
{
    if (!m_sending)
        return;
    while (m_remaining > 0 && m_socket->bytesToWrite() < kHighWater) {
        qint64 chunk = qMin(m_remaining, kChunkSize);
        if (m_limit >= 0)
            chunk = qMin(chunk, m_limit - m_sent);
        if (m_throttle > 0)
            chunk = qMin(chunk, m_credit);
        // Nothing may be sent now: either the limit is reached, which is settled below, or the
        // credit is used up and the next tick goes on. Of 100000 unpaced bytes with a limit of
        // 70000, chunks of 65536 and 4464 go out before this.
        if (chunk <= 0)
            break;
        QByteArray bytes;
        if (m_file)
            bytes = m_file->read(chunk);
        else
            bytes = m_data.mid(int(m_sourcePos), int(chunk));
        if (bytes.isEmpty()) {
            // The file shrank under us: stop short, the client sees a cut.
            m_remaining = 0;
            break;
        }
        m_socket->write(bytes);
        m_sourcePos += bytes.size();
        m_sent += bytes.size();
        m_remaining -= bytes.size();
        if (m_throttle > 0)
            m_credit -= bytes.size();
    }
    // A limit at or above the body's length is no cut, so such a body ends with a normal close
    // even when a stall or reset was asked for.
    const bool cut = m_limit >= 0 && m_sent >= m_limit && m_remaining > 0;
    if (m_remaining == 0 || cut) {
        // Cleared first, as the last bytes still drain and their bytesWritten signals would
        // otherwise get here again.
        m_sending = false;
        if (m_paceTimer)
            m_paceTimer->stop();
        if (cut && m_cutKind == CutStall) {
            if (m_resumeGeneration >= 0)
                resumeAtRelease();
            return;   // silent, connection open, until the client goes or the release
        }
        if (cut && m_cutKind == CutReset) {
            // abort() throws away what Qt still buffers, so the bytes before the cut are pushed to
            // the system first.
            m_socket->flush();
            // Linger 0: the close sends a reset instead of an orderly end.
            const struct linger hard = {1, 0};
            ::setsockopt(int(m_socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            m_socket->abort();
            return;
        }
        close();
    }
}

void FakeServiceConnection::resumeAtRelease()
{
    // m_remaining and the read position are untouched since the stall, so sending goes on with the
    // next byte. The limit and the cut kind are reset, or pump() would stop at the same place
    // again.
    afterRelease(m_resumeGeneration, [this] {
        m_resumeGeneration = -1;
        m_limit = -1;
        m_cutKind = CutClose;
        m_sending = true;
        // pump() stopped the timer at the cut, and a paced body gets no credit without it.
        if (m_paceTimer)
            m_paceTimer->start();
        pump();
    });
}

void FakeServiceConnection::close()
{
    // Lets the written bytes drain, then closes; "disconnected" deletes us.
    m_socket->disconnectFromHost();
}
