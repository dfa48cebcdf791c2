/*
 * Stores what the service should do for each path and logs what it was asked, under one
 * non-recursive mutex, so no member may call another while holding it. Entries and responders are
 * replaced whole, while the three failure setters each change their own part of one shared record
 * per path. Holding works by generation: takeHold uses up a hold and returns the current release
 * count, the holder polls isReleased with that number, and releaseHeld raises the count so that
 * every earlier number becomes released at once.
 */
#include "fakeservicestate.h"

void FakeServiceState::setEntry(const QString &path, const FakeServiceEntry &entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.insert(path, entry);
}

void FakeServiceState::removeEntry(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.remove(path);
}

bool FakeServiceState::entry(const QString &path, FakeServiceEntry *entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.constEnd())
        return false;
    *entry = it.value();
    return true;
}

void FakeServiceState::setFailure(const QString &path, FakeService::Failure kind, int param)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // operator[] makes a default record for a new path and keeps an existing one, so a cut or
    // quirks set earlier survive a new failure kind, and the other way round.
    FakeServiceFailure &f = m_failures[path];
    f.kind = kind;
    f.param = param;
}

void FakeServiceState::setCutAfter(const QString &path, qint64 bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[path].cutAfter = bytes;
}

void FakeServiceState::setQuirks(const QString &path, const FakeFileQuirks &quirks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures[path].quirks = quirks;
}

void FakeServiceState::clearFailures()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.clear();
}

FakeServiceFailure FakeServiceState::failure(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failures.value(path);
}

void FakeServiceState::setResponder(const QString &path, const FakeService::Responder &responder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responders.insert(path, responder);
}

void FakeServiceState::removeResponder(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_responders.remove(path);
}

bool FakeServiceState::respond(const RecordedRequest &request, FakeReply *reply) const
{
    FakeService::Responder responder;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Copied out so the call below runs unlocked: a responder that used this state again would
        // otherwise deadlock. A path without one yields an empty function, which tests false.
        responder = m_responders.value(request.path);
    }
    return responder && responder(request, reply);
}

void FakeServiceState::record(const RecordedRequest &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.append(request);
}

QList<RecordedRequest> FakeServiceState::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

QList<RecordedRequest> FakeServiceState::requestsFor(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<RecordedRequest> found;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            found.append(r);
    }
    return found;
}

int FakeServiceState::countFor(const QString &path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (path.isEmpty())
        return m_requests.size();
    int n = 0;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            ++n;
    }
    return n;
}

void FakeServiceState::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void FakeServiceState::holdNext(const QString &path, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_holds[path] += count;
}

qint64 FakeServiceState::takeHold(const QString &path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_holds.find(path);
    if (it == m_holds.end() || it.value() <= 0)
        return -1;
    // The last hold removes the path's row. After holdNext(path, 2), two calls return a generation
    // and the third returns -1.
    if (--it.value() == 0)
        m_holds.erase(it);
    ++m_waiting;
    // With no release so far this returns 0; isReleased(0) turns true once releaseHeld has made
    // the count 1.
    return m_releases;
}

bool FakeServiceState::isReleased(qint64 holdGeneration) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_releases > holdGeneration;
}

qint64 FakeServiceState::releaseGeneration() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_releases;
}

void FakeServiceState::releaseHeld()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_releases;
    // Holds not yet taken are dropped too, so later requests are answered at once. m_waiting stays
    // as it is and goes down only through addWaiting.
    m_holds.clear();
}

void FakeServiceState::addWaiting(int delta)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiting += delta;
}

int FakeServiceState::waitingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}
