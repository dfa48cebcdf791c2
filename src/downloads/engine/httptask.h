#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "downloads/engine/downloadclock.h"
#include "downloads/engine/freespace.h"

class HttpThread;
class PlayListItem;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// One range of a task data file: [start, end) of the file, of which
// [start, current) is on disk.
struct TaskRangeRecord
{
    qint64 start = 0;
    qint64 end = 0;
    qint64 current = 0;
};

// The download of one queued track: chooses the media server, asks for the
// file's length with a HEAD request, resumes from the task data file beside
// the work file or starts anew, and runs the byte ranges (HttpThread) that
// write into the work file. It reports progress at most once a second,
// completion or failure, and stops on demand. The owner (the scheduler)
// checks and moves the finished file.
//
// A download never takes the last SpaceReserve bytes of its file system:
// it does not start (and never pre-sizes its work file) unless what is
// still to come fits above them, and it stops when a check as it grows
// finds less free. Such a stop keeps what is on disk and its record, and
// ends as a failure that stoppedForSpace() tells apart.
//
// Only what is on disk is ever recorded: the task data file is replaced
// atomically and names no byte the work file does not hold. A record set
// that does not describe the file the server announces exactly is not
// resumed but started anew, nor is one whose bytes came from another
// version of the file (the server's tag, kept beside the records, differs
// from the one it gives now).
//
// Threads: a plain object of the GUI thread, as are its ranges; the
// network manager delivers every answer through the event loop. The owner
// may stop, reset or drop the task from inside any of its signals, and
// disposes of it with deleteLater() only.
class HttpTask : public QObject
{
    Q_OBJECT
public:
    enum State { Made = 0, Started = 1, Stopped = 2 };
    // Restarts from nothing (another file on the server, more bytes than
    // asked, a failed completion check) before the task gives up with an
    // error, until the member starts the row again.
    static constexpr int MaxRestarts = 3;
    static constexpr int MaxRanges = 5;
    // Left free for the store, the settings and the rest of the system.
    static constexpr qint64 SpaceReserve = 64LL * 1024 * 1024;
    // Bytes written between two checks of the free space.
    static constexpr qint64 SpaceCheckEvery = 4LL * 1024 * 1024;

    explicit HttpTask(PlayListItem *item);
    ~HttpTask() override;

    virtual void run();
    void startDownload(const QString &text);
    void stopDownload();
    void resetDownload();
    bool createTaskData();
    void startThreadDownload();
    void doNewTask();
    bool createTempFile(const QString &path, qint64 size);
    void downloadFinished(bool error);
    void downloadStoped(bool error);

    // resetDownload() and run() again, unless MaxRestarts were used: then
    // false and nothing done.
    bool restartFromNothing();

    int state() const { return m_state; }
    QString playPath() const { return m_playPath; }
    PlayListItem *item() const { return m_item; }
    qint64 totalSize() const { return m_totalSize; }
    qint64 receivedSize() const { return m_receivedSize; }
    int restarts() const { return m_restarts; }
    void setClock(const DownloadClock &clock) { m_clock = clock; }
    void setFreeSpaceProbe(const FreeSpaceProbe &probe) { m_freeSpace = probe; }
    // The last end was a failure for lack of free space.
    bool stoppedForSpace() const { return m_noSpace; }

    // The task data file's usable records: every ";"-part of its first word
    // must have four decimal fields with start >= 0, end > 0 and
    // start <= current <= end, and there are at most MaxRanges. False for
    // any other content (empty included).
    static bool parseRecords(const QString &word, QList<TaskRangeRecord> *records);
    // True when the records follow each other from 0 to total without gap
    // or overlap.
    static bool recordsCover(const QList<TaskRangeRecord> &records, qint64 total);
    // Reads the first word of the file at path. False when it cannot be
    // read.
    static bool readTaskData(const QString &path, QString *word);
    static QString taskDataPath(const QString &workPath);
    // Beside the task data file: the server's tag (ETag, else its
    // Last-Modified date) of the file whose bytes the work file holds.
    static QString versionPath(const QString &workPath);

signals:
    void signal_progressChanged(PlayListItem *item, qlonglong total, qlonglong received, qlonglong transferred,
                                qlonglong elapsedMs);
    void signal_taskFinished(PlayListItem *item, bool error);
    void signal_taskStoped(PlayListItem *item);

public slots:
    void slot_FinishedSlot();
    void slot_thread_progressChanged(int threadid, qlonglong done);
    void slot_thread_finished(int threadid, bool error);
    void slot_thread_stoped(int threadid, bool error);
    void slot_thread_startOver(int threadid);

private:
    HttpThread *makeRange(int index, const TaskRangeRecord &record, bool finished);
    void dropHeadReply();
    void dropRanges();
    void closeWorkFile();
    void fail();
    // True when bytes more fit above the reserve (or the free space cannot
    // be told).
    bool roomFor(qint64 bytes) const;
    void stopForSpace();
    qint64 now() const { return m_clock(); }

    int m_state = Made;
    QString m_playPath;
    PlayListItem *m_item;
    QNetworkAccessManager *m_manager;
    int m_headRetries = 0;
    int m_rangeCount = 1;
    int m_finishedRanges = 0;
    int m_stoppedRanges = 0;
    QList<HttpThread *> m_ranges;
    // Guards the counters and the task data file writes of the range slots.
    QMutex m_lock;
    qint64 m_lastReport = 0;
    qint64 m_transferStart = 0;
    QUrl m_downloadUrl;
    qint64 m_totalSize = 0;
    QFile *m_file = nullptr;
    qint64 m_receivedSize = 0;
    qint64 m_transferBytes = 0;
    QString m_workPath;
    QString m_primaryAddress;
    QString m_noLinkAddress;
    // The tag the accepted HEAD answer gave; empty when it gave none.
    QByteArray m_version;

    QPointer<QNetworkReply> m_headReply;
    QTimer *m_headTimer;
    int m_idleTimeoutMs;
    int m_restarts = 0;
    // Set once the task has reported its end; a stop then writes nothing.
    bool m_done = false;
    bool m_noSpace = false;
    qint64 m_sinceSpaceCheck = 0;
    DownloadClock m_clock = monotonicMs;
    FreeSpaceProbe m_freeSpace = freeBytesAt;
};
