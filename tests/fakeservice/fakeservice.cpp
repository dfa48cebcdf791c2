/*
 * Lets a test set up and observe a loopback server that runs in another thread. The constructor
 * creates a shared state object, the setters pass their arguments into that state, and the request
 * queries read its log back. start() hands the same state to a thread and keeps the port it
 * reports. Because the state exists before the thread, routes and failures can be set up before
 * start() as well as after it.
 */
#include "fakeservice.h"

#include <QEventLoop>
#include <QTimer>

#include "fakeservicestate.h"
#include "fakeservicethread.h"

QString RecordedRequest::queryValue(const QString &key) const
{
    for (const auto &item : query) {
        if (item.first == key)
            return item.second;
    }
    return QString();
}

FakeService::FakeService(QObject *parent)
    : QObject(parent), m_state(std::make_shared<FakeServiceState>())
{
}

FakeService::~FakeService()
{
    // The thread must have finished before it is deleted, since destroying a running QThread ends
    // the program; quit() asks its event loop to stop and wait() blocks until it has.
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        delete m_thread;
    }
}

bool FakeService::start(quint16 port)
{
    // A second call opens no further listener: it ignores port and reports whether the first one
    // succeeded. A failed start is not retried either.
    if (m_thread)
        return m_port != 0;
    m_thread = new FakeServiceThread(m_state);
    m_port = m_thread->startListening(port);
    return m_port != 0;
}

quint16 FakeService::port() const
{
    return m_port;
}

QString FakeService::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeService::setRoute(const QString &path, const QByteArray &body, int status, const QByteArray &contentType)
{
    FakeServiceEntry entry;
    entry.kind = FakeServiceEntry::Route;
    entry.body = body;
    entry.status = status;
    entry.contentType = contentType;
    m_state->setEntry(path, entry);
}

void FakeService::setFile(const QString &path, const QByteArray &data, const QByteArray &contentType,
                          int throttleBytesPerSec)
{
    FakeServiceEntry entry;
    entry.kind = FakeServiceEntry::File;
    entry.body = data;
    entry.contentType = contentType;
    entry.throttleBytesPerSec = throttleBytesPerSec;
    m_state->setEntry(path, entry);
}

void FakeService::setFileFromDisk(const QString &path, const QString &localPath, const QByteArray &contentType,
                                  int throttleBytesPerSec)
{
    // The body stays empty; a localPath that is set is what makes the connection read from disk. A
    // missing file therefore shows up as a 404 at the request, not here.
    FakeServiceEntry entry;
    entry.kind = FakeServiceEntry::File;
    entry.localPath = localPath;
    entry.contentType = contentType;
    entry.throttleBytesPerSec = throttleBytesPerSec;
    m_state->setEntry(path, entry);
}

void FakeService::removePath(const QString &path)
{
    m_state->removeEntry(path);
}

void FakeService::setFailure(const QString &path, Failure failure, int param)
{
    m_state->setFailure(path, failure, param);
}

void FakeService::setCutAfter(const QString &path, qint64 bytes)
{
    m_state->setCutAfter(path, bytes);
}

void FakeService::setFileQuirks(const QString &path, const FakeFileQuirks &quirks)
{
    m_state->setQuirks(path, quirks);
}

void FakeService::clearFailures()
{
    m_state->clearFailures();
}

QList<RecordedRequest> FakeService::requests() const
{
    return m_state->requests();
}

QList<RecordedRequest> FakeService::requestsFor(const QString &path) const
{
    return m_state->requestsFor(path);
}

void FakeService::clearRequests()
{
    m_state->clearRequests();
}

bool FakeService::waitForRequests(int count, int timeoutMs, const QString &path)
{
    if (m_state->countFor(path) >= count)
        return true;
    // Polling keeps the service thread free of any link to the caller's
    // thread; a few milliseconds of latency do not matter to a test.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_state->countFor(path) >= count)
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);   // a coarse timer may end the wait 5% early
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    // Counts once more, because a request may arrive between the last poll and the deadline.
    return m_state->countFor(path) >= count;
}

void FakeService::setResponder(const QString &path, const Responder &responder)
{
    m_state->setResponder(path, responder);
}

void FakeService::removeResponder(const QString &path)
{
    m_state->removeResponder(path);
}
