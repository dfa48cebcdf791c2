#include "player/fileloader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QScopedPointer>
#include <QVector>

#include <algorithm>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// An entry of a folder with its name, which the sort compares many times.
struct ListedEntry
{
    QString name;
    QFileInfo info;
};

// QDir::Name's order: by file name, character codes compared.
bool byName(const ListedEntry &a, const ListedEntry &b)
{
    return a.name < b.name;
}

bool isHidden(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.'));
}

// Qt lists no entry whose name the system's encoding cannot decode (on a
// UTF-8 system, the GBK names of an archive made on another system): no
// path names it, so it cannot be read. Counted here, folders and files of a
// playable type alike, so that the member learns that something was left
// out instead of finding it silently missing.
// dir: the folder's own listing, read to its end here.
int undecodableEntries(DIR *dir, const WildcardPatterns &nameFilters)
{
    int count = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const QString decoded = QFile::decodeName(name);
        if (QFile::encodeName(decoded) == name)
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat info;
            isFolder = ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        // As the walk: hidden folders are left alone, hidden files read.
        if (isFolder ? !name.startsWith('.') : (nameFilters.isEmpty() || nameFilters.matchesAny(decoded)))
            ++count;
    }
    return count;
}

// A link whose target is gone, or that loops, no longer says what it
// named. One whose own name or target's name is that of a kind of file
// named a file, which the walk would not have read anyway (it reads no
// links to files); any other named a folder whose tracks the member
// expects: a drive that is not mounted, a folder moved or deleted.
bool brokenLinkNamedAFolder(const QFileInfo &link, const WildcardPatterns &nameFilters)
{
    const QString target = QFileInfo(link.symLinkTarget()).fileName();
    if (!nameFilters.isEmpty() && (nameFilters.matchesAny(link.fileName()) || nameFilters.matchesAny(target)))
        return false;
    const QMimeDatabase types;
    return types.mimeTypesForFileName(link.fileName()).isEmpty() && types.mimeTypesForFileName(target).isEmpty();
}

} // namespace

FileLoader::FileLoader(QObject *parent)
    : QThread(parent)
    , m_settings(SonviUiSettings::instance())
{
    qRegisterMetaType<QList<PlayListItem *>>("QList<PlayListItem*>");
    qRegisterMetaType<LoadReport>();
}

FileLoader::~FileLoader()
{
    // The owner has called finish(); this only makes sure no worker outlives
    // the object.
    finish();
}

void FileLoader::enqueue(QList<Request> *queue, const QStringList &paths, const QStringList &quietPaths)
{
    const int folderId = GlobalVariables::g_CurrentFolderID;
    bool startWorker = false;
    {
        std::lock_guard<std::mutex> locker(m_lock);
        for (const QString &path : quietPaths)
            queue->append(Request{path, folderId, false});
        for (const QString &path : paths)
            queue->append(Request{path, folderId, true});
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
    ++m_runsStarted;
    // The previous worker may have left its loop without having ended yet;
    // start() would then do nothing and the request would wait unserved.
    waitForWorker();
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

void FileLoader::loadPlayListFile(const QString &path, const QStringList &entries)
{
    MetaDataManager::instance()->prepareForAnotherThread();
    enqueue(&m_files, entries, QStringList(path));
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
    waitForWorker();
}

void FileLoader::waitForWorker()
{
    wait();
    // QThread::wait() orders the worker's end through Qt's own lock, which
    // thread checkers cannot see. The worker and its storing thread end by
    // taking the store lock, so taking it here shows that order to them:
    // before the object goes, and before the next worker starts on it.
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
    m_report = LoadReport();
    {
        std::lock_guard<std::mutex> locker(m_storeLock);
        m_readingDone = false;
        m_storedAlreadyListed = 0;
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
        pass.reportUnread = request.reportUnread;
        pass.useMetadata = m_settings->useMetadata();
        if (isDirectory) {
            QStringList nameFilters;
            {
                std::lock_guard<std::mutex> locker(m_lock);
                nameFilters = m_filters;
            }
            pass.nameFilters = WildcardPatterns(nameFilters);
            pass.restrictPatterns = WildcardPatterns(m_settings->restrictFilters());
            pass.excludePatterns = WildcardPatterns(m_settings->excludeFilters());
            pass.root = QFileInfo(request.path).canonicalFilePath();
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
    // After the storing thread's last items, so the list has them all when
    // the report arrives.
    LoadReport report = m_report;
    {
        std::lock_guard<std::mutex> locker(m_storeLock);
        report.added -= m_storedAlreadyListed;
        report.alreadyListed += m_storedAlreadyListed;
    }
    report.stopped = m_finish;
    emit loadFinished(report);
    // The worker's last touch of the object: finish() takes this lock after
    // wait(), which shows thread checkers that all of the above came before
    // the object goes (wait() itself orders it through Qt's own lock).
    std::lock_guard<std::mutex> ended(m_storeLock);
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
        QVector<bool> listed;
        if (DatabaseManager *store = GlobalVariables::g_databaseManager)
            store->insertFolderMusicList(batch.items, batch.folderId, &listed);
        // A track the list holds already (a folder added again for the files
        // new in it) would show twice, under a key the store never kept,
        // until the list is next read: it is told of instead. The store
        // knows from the link it makes, so a walk of thousands of files asks
        // nothing more of it.
        QList<PlayListItem *> fresh;
        int alreadyListed = 0;
        for (int i = 0; i < batch.items.size(); ++i) {
            if (i < listed.size() && listed.at(i)) {
                delete batch.items.at(i);
                ++alreadyListed;
            } else {
                fresh << batch.items.at(i);
            }
        }
        if (!fresh.isEmpty())
            emit newPlayListItems(fresh);
        {
            std::lock_guard<std::mutex> locker(m_storeLock);
            m_storedAlreadyListed += alreadyListed;
            m_storing = false;
            m_storeChanged.notify_all();
        }
    }
}

void FileLoader::addFile(const QString &path, const QFileInfo *entry, Pass *pass)
{
    const int folderId = pass->folderId;
    MetaDataManager *metaData = MetaDataManager::instance();
    const QList<FileInfo *> infos =
        entry ? metaData->readListedFile(path, pass->useMetadata) : metaData->createPlayList(path, pass->useMetadata, nullptr);
    if (infos.isEmpty()) {
        // A walk lists only files of the engine's types; a file named by
        // the member may be of any type.
        if (entry || (pass->reportUnread && metaData->supports(path)))
            ++m_report.unreadable;
        else if (pass->reportUnread)
            ++m_report.unsupported;
    }
    m_report.added += infos.size();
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
    const QFileInfo folder(path);
    // The folder's clean absolute path, to which its entries' names are
    // added as they are.
    const QString folderPath = folder.absoluteFilePath();
    const QString prefix = folderPath.endsWith(QLatin1Char('/')) ? folderPath : folderPath + QLatin1Char('/');
    // A folder with no real path is gone, or a link to nothing or a link
    // loop, or lies in a folder that may be listed but not entered.
    const QString canonical = folder.canonicalFilePath();
    if (canonical.isEmpty()) {
        countUnreadableFolder(prefix, *pass);
        return;
    }
    if (pass->walked.contains(canonical) || holdsTheRoot(canonical, *pass))
        return;
    pass->walked.insert(canonical);
    // Qt lists a folder it cannot open as an empty one: opened here first,
    // so that a folder the member may not read is told of, not taken for
    // one without tracks. One that may be listed but not entered shows its
    // names and none of its files, and is told of as well.
    const QByteArray nativePath = QFile::encodeName(folderPath);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(nativePath.constData()), ::closedir);
    if (!dir || ::faccessat(AT_FDCWD, nativePath.constData(), X_OK, AT_EACCESS) != 0) {
        countUnreadableFolder(prefix, *pass);
        return;
    }

    // One listing gives both the files and the subfolders. The type of each
    // entry comes with its name, so a regular file or a folder is not looked
    // up on its own; only a link is followed to what it names.
    std::vector<ListedEntry> files;
    std::vector<ListedEntry> folders;
    QDirIterator entries(folderPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        ListedEntry entry{entries.fileName(), entries.fileInfo()};
        if (entry.info.isSymLink()) {
            // Links to folders are followed; links to files are not read. A
            // broken link to a folder is walked too, to be told of.
            if (!isHidden(entry.name)
                && (entry.info.isDir()
                    || (!entry.info.exists() && brokenLinkNamedAFolder(entry.info, pass->nameFilters))))
                folders.push_back(std::move(entry));
        } else if (entry.info.isDir()) {
            if (!isHidden(entry.name))
                folders.push_back(std::move(entry));
        } else if (entry.info.isFile()
                   && (pass->nameFilters.isEmpty() || pass->nameFilters.matchesAny(entry.name))) {
            // Hidden files are read, as the files of hidden folders are not.
            files.push_back(std::move(entry));
        } else if (entry.info.isFile() && !isHidden(entry.name)
                   && checkRestrictFilters(prefix + entry.name, *pass)
                   && checkExcludeFilters(prefix + entry.name, *pass)) {
            // Left out and told of, unless the member's own lists leave it
            // out, or it is hidden: hidden files of other types are the
            // system's own (folder settings, resource forks).
            ++m_report.unsupported;
        }
    }
    m_report.unreadable += undecodableEntries(dir.get(), pass->nameFilters);
    // Closed before the subfolders are walked, so a deep tree holds no
    // listing open per level.
    dir.reset();
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);

    for (const ListedEntry &file : files) {
        const QString filePath = prefix + file.name;
        if (checkRestrictFilters(filePath, *pass) && checkExcludeFilters(filePath, *pass))
            addFile(filePath, &file.info, pass);
        if (m_finish)
            return;
    }
    for (const ListedEntry &subfolder : folders) {
        addDirectory(prefix + subfolder.name, pass);
        if (m_finish)
            return;
    }
}

bool FileLoader::holdsTheRoot(const QString &canonical, const Pass &pass)
{
    if (pass.root.isEmpty() || canonical == pass.root)
        return false;
    const QString folder = canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/');
    return pass.root.startsWith(folder);
}

void FileLoader::countUnreadableFolder(const QString &folderPrefix, const Pass &pass)
{
    // Not when the member's exclude list leaves out what it holds.
    if (checkExcludeFilters(folderPrefix, pass))
        ++m_report.unreadableFolders;
}

bool FileLoader::checkRestrictFilters(const QString &absolutePath, const Pass &pass) const
{
    return pass.restrictPatterns.isEmpty() || pass.restrictPatterns.matchesAny(absolutePath);
}

bool FileLoader::checkExcludeFilters(const QString &absolutePath, const Pass &pass) const
{
    return pass.excludePatterns.isEmpty() || !pass.excludePatterns.matchesAny(absolutePath);
}
