#pragma once

#include <QList>
#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "player/loadreport.h"
#include "player/wildcardpatterns.h"

class PlayListItem;
class QFileInfo;
class SonviUiSettings;

// Turns local files and folders into track items on a worker thread of its
// own (low priority), stores each new track in a local list of the store
// and hands the items to its playlist model by the queued signal
// newPlayListItems(), one signal per stored batch, in the order read.
//
// Tracks are stored in batches, each in one transaction, and a batch is
// emitted only after its commit: every item is stored before it is emitted,
// a stop or a killed process leaves whole batches, and a folder of tens of
// thousands of files costs one commit per batch rather than one per file. A
// batch is stored when it is full, when it has waited long enough that the
// list should show progress, when its request is the last one waiting, and
// before the worker stops. A thread of the worker's own stores the batches
// and emits them, in order, while the worker reads the next files: reading
// tags and writing the store take about as long each, so a large folder
// takes about half the time. The worker waits for that thread to store and
// emit all it was handed before it takes the next request when none is
// waiting, and before it ends.
//
// All queued files are read before any queued folder is walked; each queue
// is served in request order, and a request made while the worker runs is
// taken up in the same run. A folder walk lists files before subfolders,
// both sorted by name (character codes: upper case first); it skips links to
// files and hidden folders, follows links to folders, but never enters a
// folder it has already walked in the same walk (a link back to an
// enclosing folder would otherwise repeat the walk through ever longer
// paths), nor a folder that holds the chosen one (a link up the tree would
// bring in everything beside it). Name patterns of the engine and the restrict and exclude lists of
// the settings apply to folder walks only.
//
// Each request takes the local list that is current when it is made
// (GlobalVariables::g_CurrentFolderID, read on the owner's thread), and the
// tracks it brings are linked to that list: the worker never reads the
// global itself, and the tracks land in the list whose model asked for them.
//
// A track whose address the list holds already is stored as the store's
// rules say (its song and link are kept as they are) but not handed to the
// model: it counts as already listed, for a folder walk as for a file.
//
// Every run ends with loadFinished(): how many tracks it added and how many
// files it left out, and why, and how many folders of a walk it could not
// list (no permission, gone, a broken link to a folder), so that the member
// hears of what did not come in. A run serves every request made while it
// lasts, so one report may sum several requests (the files of a drop, say).
//
// Threads: load*() and finish() are called from the owner's (GUI) thread.
// The queues, the name filters, the "worker active" mark and the stop flag
// are guarded by m_lock (the flag is atomic as well, so that a walk can test
// it between files without the lock). Only a new worker's request clears the
// flag, never the worker itself, so a stop made as a worker starts holds.
// The worker reads the settings (constant after construction) and creates
// the items; the batch it fills is its own. Full batches go to the storing
// thread through m_stored* (guarded by m_storeLock), which writes the store
// through the store's own per-thread connection and owns a batch from its
// handover until it emits it.
class FileLoader : public QThread
{
    Q_OBJECT
public:
    explicit FileLoader(QObject *parent = nullptr);
    // The owner calls finish() first.
    ~FileLoader() override;

    void loadFile(const QString &path);
    void loadFiles(const QStringList &paths);
    void loadDirectory(const QString &path);
    // A play-list file and the entries read from it, in one request: the
    // file is handed to the engine as any file (it may be audio as well),
    // but not reported as unreadable when the engine has no track for it,
    // as its entries are what the member asked for. One report tells what
    // the entries came to.
    void loadPlayListFile(const QString &path, const QStringList &entries);
    // How many runs load*() has started (owner's thread): each ends with
    // one loadFinished().
    int runsStarted() const { return m_runsStarted; }
    // Drops every waiting path and waits until the worker has ended. The path
    // being read is completed, and it is stored and delivered with the rest
    // of its batch; a folder walk stops after the file or subfolder it is
    // busy with.
    void finish();

    // Test seam: the two moments a stop races with a worker's start. The
    // hook runs on the worker's thread as the worker starts, before it looks
    // at its queues (WorkerStarting), and on the owner's thread in finish()
    // once the stop is marked, before finish() waits (StopMarked). Set it
    // before the first load; it is empty outside tests and costs a test of
    // an empty function then.
    enum class SeamPoint { WorkerStarting, StopMarked };
    void setSeamForTest(std::function<void(SeamPoint)> hook) { m_seamForTest = std::move(hook); }

signals:
    // The receiver owns the items.
    void newPlayListItems(const QList<PlayListItem *> &items);
    // Emitted from the worker once per run, after its last items.
    void loadFinished(const LoadReport &report);

protected:
    void run() override;

private:
    struct Request
    {
        QString path;
        int folderId = 0;
        bool reportUnread = true;
    };

    // What the worker reads a request with, taken once per request.
    struct Pass
    {
        int folderId = 0;
        bool reportUnread = true;
        bool useMetadata = false;
        WildcardPatterns nameFilters;       // on file names
        WildcardPatterns restrictPatterns;  // on absolute paths
        WildcardPatterns excludePatterns;   // on absolute paths
        QSet<QString> walked;   // canonical paths of the folders walked
        QString root;           // canonical path of the folder chosen
    };

    // quietPaths go first and are not reported as unreadable or of another
    // type; all of them are one request of one run.
    void enqueue(QList<Request> *queue, const QStringList &paths, const QStringList &quietPaths = {});
    // Waits until the worker has ended, and shows thread checkers the order.
    void waitForWorker();
    bool takeRequest(Request *request, bool *isDirectory);
    bool hasRequests() const;
    // entry, when given, is the walk's own record of the regular file at
    // path, as listed with its folder; path is then clean and absolute.
    void addFile(const QString &path, const QFileInfo *entry, Pass *pass);
    void addDirectory(const QString &path, Pass *pass);
    // folderPrefix: the folder's absolute path and a slash, which the
    // exclude list is matched on as any path below it would be.
    void countUnreadableFolder(const QString &folderPrefix, const Pass &pass);
    // True when the folder at this canonical path holds the walk's chosen
    // folder: reached by a link up the tree.
    static bool holdsTheRoot(const QString &canonical, const Pass &pass);
    bool checkRestrictFilters(const QString &absolutePath, const Pass &pass) const;
    bool checkExcludeFilters(const QString &absolutePath, const Pass &pass) const;
    // Hands the batch on to the storing thread (waiting while it has enough
    // to do) and starts a new one.
    void storeBatch();
    // Waits until the storing thread has stored and emitted every batch.
    void waitForStoredBatches();
    void storeBatches();

    struct Batch
    {
        QList<PlayListItem *> items;
        int folderId = 0;
    };

    // A standard mutex rather than QMutex, so that thread checkers see it.
    mutable std::mutex m_lock;
    QList<Request> m_files;          // guarded by m_lock
    QList<Request> m_directories;    // guarded by m_lock
    QStringList m_filters;           // guarded by m_lock
    bool m_active = false;           // guarded by m_lock: a worker is serving the queues
    std::atomic<bool> m_finish{false};   // written under m_lock
    SonviUiSettings *m_settings;
    std::function<void(SeamPoint)> m_seamForTest;   // set before the first worker starts
    int m_runsStarted = 0;           // owner's thread only

    // Worker thread only: items read and not yet stored, the list they go
    // to, and how long the oldest has waited.
    QList<PlayListItem *> m_batch;
    int m_batchFolderId = 0;
    int m_batchLimit = 0;
    QElapsedTimer m_batchAge;
    LoadReport m_report;   // of the run under way

    // Between the worker and its storing thread, guarded by m_storeLock.
    std::mutex m_storeLock;
    std::condition_variable m_storeChanged;
    std::deque<Batch> m_toStore;
    bool m_storing = false;       // the storing thread holds a batch
    bool m_readingDone = false;   // the worker hands over nothing more
    int m_storedAlreadyListed = 0;   // tracks of this run the list held already
};
