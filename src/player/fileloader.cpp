#include "player/fileloader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegExp>
#include <QScopedPointer>

#include "database/databasemanager.h"
#include "fileinfo.h"
#include "metadatamanager.h"
#include "playback/playlistitem.h"
#include "playback/sonviuisettings.h"
#include "playback/trackkey.h"
#include "utility/globalvariables.h"
#include "utility/util.h"

namespace {

// The first batch of a run is small, so the list shows its first tracks at
// once; later ones grow to this size, where a commit costs little beside
// the files it stores.
constexpr int kFirstBatch = 16;
constexpr int kLargestBatch = 512;
// A batch waits no longer than this, so a slow disk still shows progress.
constexpr int kBatchWaitMs = 250;

QList<QRegExp> wildcards(const QStringList &patterns)
{
    QList<QRegExp> out;
    for (const QString &pattern : patterns)
        out << QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
    return out;
}

bool matchesAny(const QList<QRegExp> &patterns, const QString &path)
{
    for (const QRegExp &pattern : patterns) {
        // Wildcard syntax on the whole absolute path: "*" also crosses "/".
        if (pattern.exactMatch(path))
            return true;
    }
    return false;
}

} // namespace

FileLoader::FileLoader(QObject *parent)
    : QThread(parent)
    , m_settings(SonviUiSettings::instance())
{
    qRegisterMetaType<QList<PlayListItem *>>("QList<PlayListItem*>");
}

FileLoader::~FileLoader()
{
    // The owner has called finish(); this only makes sure no worker outlives
    // the object.
    finish();
}

void FileLoader::enqueue(QList<Request> *queue, const QStringList &paths)
{
    const int folderId = GlobalVariables::g_CurrentFolderID;
    bool startWorker = false;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (const QString &path : paths)
            queue->append(Request{path, folderId});
        m_filters = MetaDataManager::instance()->nameFilters();
        // A worker that is still active takes the new paths up in its run;
        // one that has already found the queues empty will not, so this
        // request starts the next one, and only this clears a stop: finish()
        // has waited for the previous worker, so no stop is pending for it.
        if (!m_active) {
            m_active = true;
            m_finish = false;
            startWorker = true;
        }
    }
    if (!startWorker)
        return;
    // The previous worker may have left its loop without having ended yet;
    // start() would then do nothing and the request would wait unserved.
    wait();
    // Below the GUI thread where the system knows thread priorities, but
    // not idle: an idle thread on Linux runs only when no other process
    // wants a core, and a busy machine would stall the walk.
    start(QThread::LowPriority);
}

void FileLoader::loadFile(const QString &path)
{
    MetaDataManager::instance()->prepareForAnotherThread();
    enqueue(&m_files, QStringList(path));
}

void FileLoader::loadFiles(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    MetaDataManager::instance()->prepareForAnotherThread();
    enqueue(&m_files, paths);
}

void FileLoader::loadDirectory(const QString &path)
{
    enqueue(&m_directories, QStringList(path));
}

void FileLoader::finish()
{
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_finish = true;
        m_files.clear();
        m_directories.clear();
    }
    if (m_seamForTest)
        m_seamForTest(SeamPoint::StopMarked);
    wait();
    // QThread::wait() orders the worker's end through Qt's own lock, which
    // thread checkers cannot see. The worker and its storing thread last
    // touch the store lock and its condition while holding the lock (they
    // notify under it), so taking it here shows that order to them as well.
    std::lock_guard<std::mutex> seen(m_storeLock);
}

bool FileLoader::takeRequest(Request *request, bool *isDirectory)
{
    std::lock_guard<std::mutex> locker(m_lock);
    if (!m_files.isEmpty()) {
        *request = m_files.takeFirst();
        *isDirectory = false;
        return true;
    }
    if (!m_directories.isEmpty()) {
        *request = m_directories.takeFirst();
        *isDirectory = true;
        return true;
    }
    // Decided under the lock, so a request made from now on starts a worker
    // of its own.
    m_active = false;
    return false;
}

bool FileLoader::hasRequests() const
{
    std::lock_guard<std::mutex> locker(m_lock);
    return !m_files.isEmpty() || !m_directories.isEmpty();
}

void FileLoader::run()
{
    if (m_seamForTest)
        m_seamForTest(SeamPoint::WorkerStarting);
    m_batchLimit = kFirstBatch;
    {
        std::lock_guard<std::mutex> locker(m_storeLock);
        m_readingDone = false;
    }
    QScopedPointer<QThread> storer(QThread::create([this] { storeBatches(); }));
    storer->start(QThread::LowPriority);

    Request request;
    bool isDirectory = false;
    // Every batch is stored and emitted before the worker looks for the next
    // request when none is waiting, and before it gives up the "active"
    // mark: a worker that has let go of the queues holds nothing unstored.
    for (;;) {
        if (!hasRequests() || m_finish) {
            storeBatch();
            waitForStoredBatches();
        }
        if (!takeRequest(&request, &isDirectory))
            break;
        Pass pass;
        pass.folderId = request.folderId;
        pass.useMetadata = m_settings->useMetadata();
        if (isDirectory) {
            {
                std::lock_guard<std::mutex> locker(m_lock);
                pass.nameFilters = m_filters;
            }
            pass.restrictPatterns = wildcards(m_settings->restrictFilters());
            pass.excludePatterns = wildcards(m_settings->excludeFilters());
            addDirectory(request.path, &pass);
        } else {
            addFile(request.path, nullptr, &pass);
        }
    }
    // A stop made between the test above and the request taken leaves a
    // batch read; it is stored as any other. A new worker waits for this
    // one to end, so its tracks still come after these.
    storeBatch();
    {
        std::lock_guard<std::mutex> locker(m_storeLock);
        m_readingDone = true;
        m_storeChanged.notify_all();
    }
    storer->wait();
}

void FileLoader::storeBatch()
{
    if (m_batch.isEmpty())
        return;
    // The batch's keys come from one reading of the clock, in the order
    // read.
    const QStringList keys = TrackKey::next(m_batch.size());
    for (int i = 0; i < m_batch.size(); ++i) {
        PlayListItem *item = m_batch.at(i);
        item->setValue(PlayListItem::Id, keys.at(i));
        item->setValue(PlayListItem::MusicId, keys.at(i));
        item->setValue(PlayListItem::MusicKey, keys.at(i));
    }
    Batch batch{m_batch, m_batchFolderId};
    m_batch.clear();
    m_batchLimit = qMin(m_batchLimit * 2, kLargestBatch);
    {
        std::unique_lock<std::mutex> locker(m_storeLock);
        // One batch waiting beside the one being stored keeps both threads
        // busy; more would only hold tracks back from the list.
        m_storeChanged.wait(locker, [this] { return m_toStore.empty(); });
        m_toStore.push_back(std::move(batch));
        m_storeChanged.notify_all();
    }
}

void FileLoader::waitForStoredBatches()
{
    std::unique_lock<std::mutex> locker(m_storeLock);
    m_storeChanged.wait(locker, [this] { return m_toStore.empty() && !m_storing; });
}

void FileLoader::storeBatches()
{
    for (;;) {
        Batch batch;
        {
            std::unique_lock<std::mutex> locker(m_storeLock);
            m_storeChanged.wait(locker, [this] { return !m_toStore.empty() || m_readingDone; });
            if (m_toStore.empty())
                return;
            batch = std::move(m_toStore.front());
            m_toStore.pop_front();
            m_storing = true;
            m_storeChanged.notify_all();
        }
        // This thread's own connection of the store, one transaction for
        // the batch; a failed store is not fatal: the items still show until
        // the list is next read.
        if (DatabaseManager *store = GlobalVariables::g_databaseManager)
            store->insertFolderMusicList(batch.items, batch.folderId);
        emit newPlayListItems(batch.items);
        {
            std::lock_guard<std::mutex> locker(m_storeLock);
            m_storing = false;
            m_storeChanged.notify_all();
        }
    }
}

void FileLoader::addFile(const QString &path, const QFileInfo *entry, Pass *pass)
{
    const int folderId = pass->folderId;
    const QList<FileInfo *> infos = MetaDataManager::instance()->createPlayList(path, pass->useMetadata, nullptr);
    for (FileInfo *info : infos) {
        auto *item = new PlayListItem(info);
        const QString trackPath = info->path();
        // The walk has read the file's size with its folder; a file named
        // by the user is looked at here.
        const QFileInfo file = entry && trackPath == path ? *entry : QFileInfo(trackPath);
        const qint64 size = file.isFile() ? file.size() : 0;

        item->setValue(PlayListItem::Name, file.completeBaseName());
        item->setValue(PlayListItem::Url, trackPath);
        item->setValue(PlayListItem::TuiJian, QString());
        item->setValue(PlayListItem::PlayTime, Util::formatSecondTime(double(info->length())));
        item->setValue(PlayListItem::FileSize, Util::formatByteSize(double(size)));
        item->setValue(PlayListItem::UploadHy, QStringLiteral("System"));
        item->setValue(PlayListItem::DownDjbi, QString());
        item->setValue(PlayListItem::UploadUrl, trackPath);
        item->setValue(PlayListItem::Status, QStringLiteral("saved"));
        item->setValue(PlayListItem::LocalUrl, trackPath);
        item->setValue(PlayListItem::LocalFolder, file.path());
        item->setValue(PlayListItem::Format, QString());
        item->setValue(PlayListItem::Album, QString());
        item->setValue(PlayListItem::Ding, QString());
        item->setValue(PlayListItem::Cai, QString());
        item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
        item->setValue(PlayListItem::HYhomeID, QString());
        item->setValue(PlayListItem::SortKey, QString());
        item->setValue(PlayListItem::FileLength, QString::number(size));

        if (!m_batch.isEmpty() && m_batchFolderId != folderId)
            storeBatch();
        if (m_batch.isEmpty()) {
            m_batchFolderId = folderId;
            m_batchAge.start();
        }
        m_batch << item;
        if (m_batch.size() >= m_batchLimit || m_batchAge.elapsed() >= kBatchWaitMs)
            storeBatch();
    }
}

void FileLoader::addDirectory(const QString &path, Pass *pass)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || pass->walked.contains(canonical))
        return;
    pass->walked.insert(canonical);

    const QDir dir(path);
    const QFileInfoList files =
        dir.entryInfoList(pass->nameFilters, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &file : files) {
        if (checkRestrictFilters(file, *pass) && checkExcludeFilters(file, *pass))
            addFile(file.absoluteFilePath(), &file, pass);
        if (m_finish)
            return;
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        addDirectory(folder.absoluteFilePath(), pass);
        if (m_finish)
            return;
    }
}

bool FileLoader::checkRestrictFilters(const QFileInfo &info, const Pass &pass) const
{
    return pass.restrictPatterns.isEmpty() || matchesAny(pass.restrictPatterns, info.absoluteFilePath());
}

bool FileLoader::checkExcludeFilters(const QFileInfo &info, const Pass &pass) const
{
    return pass.excludePatterns.isEmpty() || !matchesAny(pass.excludePatterns, info.absoluteFilePath());
}
