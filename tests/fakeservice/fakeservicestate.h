#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

#include "fakeservice.h"

// What the fake service answers for one path: a plain route, or a file
// (in memory or on disk) served with Range support.
struct FakeServiceEntry
{
    enum Kind { Route, File };
    Kind kind = Route;
    QByteArray body;          // route body, or the file's bytes when in memory
    QString localPath;        // file read from disk at each request when set
    int status = 200;
    QByteArray contentType;
    int throttleBytesPerSec = 0;
};

// The failure a path has been told to show, plus the file cut.
struct FakeServiceFailure
{
    FakeService::Failure kind = FakeService::None;
    int param = 0;
    qint64 cutAfter = -1;     // -1: no cut
    FakeFileQuirks quirks;
};

// The tables and the request log shared by the test's thread (which sets
// them up and reads the log) and the service thread (which looks paths up
// and appends to the log). Every member takes m_mutex; nothing is handed
// out by reference, only copies. A std::mutex rather than a QMutex so that
// ThreadSanitizer builds see the locking.
class FakeServiceState
{
public:
    void setEntry(const QString &path, const FakeServiceEntry &entry);
    void removeEntry(const QString &path);
    // Copies the entry of path into *entry; false when the path has none.
    bool entry(const QString &path, FakeServiceEntry *entry) const;

    void setFailure(const QString &path, FakeService::Failure kind, int param);
    void setCutAfter(const QString &path, qint64 bytes);
    void setQuirks(const QString &path, const FakeFileQuirks &quirks);
    void clearFailures();
    FakeServiceFailure failure(const QString &path) const;

    void setResponder(const QString &path, const FakeService::Responder &responder);
    void removeResponder(const QString &path);
    // Runs the responder of the request's path outside the lock; false when
    // the path has none or it declined.
    bool respond(const RecordedRequest &request, FakeReply *reply) const;

    void record(const RecordedRequest &request);
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requestsFor(const QString &path) const;
    int countFor(const QString &path) const;   // every path when empty
    void clearRequests();

    // Answers held back until the test releases them (see FakeService::holdNext).
    void holdNext(const QString &path, int count);
    // Takes one hold of the request's path, if any is left: the generation
    // of releases it waits past, or -1 when the request is not held.
    qint64 takeHold(const QString &path);
    bool isReleased(qint64 holdGeneration) const;
    qint64 releaseGeneration() const;   // to wait past with isReleased
    void releaseHeld();
    void addWaiting(int delta);
    int waitingCount() const;

private:
    mutable std::mutex m_mutex;   // guards the members below
    QHash<QString, FakeServiceEntry> m_entries;
    QHash<QString, FakeServiceFailure> m_failures;
    QList<RecordedRequest> m_requests;
    QHash<QString, FakeService::Responder> m_responders;
    QHash<QString, int> m_holds;     // requests still to hold, per path
    qint64 m_releases = 0;           // releases so far
    int m_waiting = 0;               // held requests not yet released
};
