#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "downloads/engine/downloadclock.h"
#include "downloads/engine/freespace.h"
#include "utility/pooljobs.h"

class DownloadModel;
class HttpTask;
class PlayListItem;

// Turns the download queue into running transfers, once a second, and keeps
// rows, the two download tables and the files consistent while transfers
// start, stop, fail and complete. The same tick carries three chores of the
// whole program: the database backup, the one-time installer-channel report
// and the VIP expiry reminder.
//
// It draws nothing: the downloads page repaints on rowsChanged(), counts on
// queueCountChanged(), shows the reminder on vipReminderDue() and tells the
// member of a full disk on noSpace().
//
// Threads: GUI thread; the installer-channel report alone runs on the
// global pool. Tasks are disposed of with deleteLater() only, since the
// slot that drops a task may run inside one of its signals.
class DownloadScheduler : public QObject
{
    Q_OBJECT
public:
    explicit DownloadScheduler(QObject *parent = nullptr);
    ~DownloadScheduler() override;

    // The most tasks that run at once: the setting download_thread_count,
    // held to 1 ... 5.
    static int threadLimit();
    // "2.0KB/S" for 2048 bytes in 1000 ms; empty for 0 ms.
    static QString speedText(qint64 bytes, qint64 ms);

    // The scheduler of the program (the downloads page's), or null.
    static DownloadScheduler *instance();

    QList<HttpTask *> taskList() const { return m_taskList; }
    HttpTask *taskFor(PlayListItem *item) const;
    // Tests give the tasks a clock of their own.
    void setTaskClock(const DownloadClock &clock) { m_clock = clock; }
    // Tests give the tasks a free space of their own.
    void setTaskFreeSpace(const FreeSpaceProbe &probe) { m_freeSpace = probe; }
    // Called with "rename", "commit" and "remove-task-data" just before
    // those steps of a completion; the crash-resume harness stops the
    // process there. Empty in the program.
    static std::function<void(const char *step)> completionStepHook;

    // Finished once the installer-channel report has been answered.
    const QFutureWatcher<QString> *reportWatcher() const { return &m_reportWatcher; }

public slots:
    void updateTaskInfo();
    void slot_startStopDownload(int row);
    void slot_deleteDownload(int row);
    void stopAll();
    // Without asking: the page asks first.
    void deleteAll();
    // Removes every queue row of this musickey as a delete of the row
    // does: task stopped, work and task data files, table row and model
    // row gone. The number of rows removed.
    int removeQueuedKey(const QString &musickey);
    void slot_progressChanged(PlayListItem *item, qlonglong total, qlonglong received, qlonglong transferred,
                              qlonglong elapsedMs);
    void slot_taskFinished(PlayListItem *item, bool error);
    void slot_taskStoped(PlayListItem *item);

signals:
    void rowsChanged();
    void queueCountChanged(int count);
    // A finished download has been stored in local list listId.
    void landedInList(int listId);
    void vipReminderDue();
    // The row's download stopped for lack of free space; it shows "error"
    // and resumes where it stopped when it is started again.
    void noSpace(PlayListItem *item);
    // The whole file arrived but could not be moved into its folder (a
    // folder that is read-only, full or gone): the row shows "error" and
    // keeps its work file, and start/stop tries the move again.
    void cannotStore(PlayListItem *item, const QString &folder);

private:
    DownloadModel *model() const;
    void tickChores();
    void startWaitingRows();
    void disposeTask(HttpTask *task);
    void storeStatus(PlayListItem *item, const QString &status);
    void markError(PlayListItem *item);
    // The row's work file lies in a download cache folder and its final
    // path in the quality folder of its format (DownloadPaths).
    static bool pathsInsideFolders(const PlayListItem *item);
    bool completionChecks(PlayListItem *item) const;
    void complete(PlayListItem *item);
    void removeRowFiles(PlayListItem *item);
    void removeRow(PlayListItem *item);
    void removeOrphanTaskData();
    static void completionStep(const char *step);

    static DownloadScheduler *m_instance;

    QList<HttpTask *> m_taskList;
    int m_backupCounter = 0;
    int m_reportCounter = 0;
    bool m_reportSent = false;
    int m_vipCounter = 0;
    bool m_vipDone = false;
    bool m_swept = false;
    DownloadClock m_clock = monotonicMs;
    FreeSpaceProbe m_freeSpace = freeBytesAt;
    QFutureWatcher<QString> m_reportWatcher;
    PoolJobs m_jobs;
};
