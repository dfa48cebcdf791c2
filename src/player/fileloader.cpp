#include "player/fileloader.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegExp>

#include "database/databasemanager.h"
#include "fileinfo.h"
#include "metadatamanager.h"
#include "playback/playlistitem.h"
#include "playback/sonviuisettings.h"
#include "playback/trackkey.h"
#include "utility/globalvariables.h"
#include "utility/util.h"

namespace {

bool matchesAny(const QStringList &patterns, const QString &path)
{
    for (const QString &pattern : patterns) {
        // Wildcard syntax on the whole absolute path: "*" also crosses "/".
        if (QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(path))
            return true;
    }
    return false;
}

} // namespace

FileLoader::FileLoader(QObject *parent)
    : QThread(parent)
    , m_settings(SonviUiSettings::instance())
{
    qRegisterMetaType<PlayListItem *>("PlayListItem*");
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
        QMutexLocker locker(&m_lock);
        for (const QString &path : paths)
            queue->append(Request{path, folderId});
        m_filters = MetaDataManager::instance()->nameFilters();
        // A worker that is still active takes the new paths up in its run;
        // one that has already found the queues empty will not, so this
        // request starts the next one.
        if (!m_active) {
            m_active = true;
            startWorker = true;
        }
    }
    if (!startWorker)
        return;
    // The previous worker may have left its loop without having ended yet;
    // start() would then do nothing and the request would wait unserved.
    wait();
    start(QThread::IdlePriority);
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
    m_finish = true;
    {
        QMutexLocker locker(&m_lock);
        m_files.clear();
        m_directories.clear();
    }
    wait();
}

bool FileLoader::takeRequest(Request *request, bool *isDirectory)
{
    QMutexLocker locker(&m_lock);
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

void FileLoader::run()
{
    m_finish = false;
    Request request;
    bool isDirectory = false;
    while (takeRequest(&request, &isDirectory)) {
        if (isDirectory) {
            QSet<QString> walked;
            addDirectory(request.path, request.folderId, &walked);
        } else {
            addFile(request.path, request.folderId);
        }
    }
}

void FileLoader::addFile(const QString &path, int folderId)
{
    const bool useMetadata = m_settings->useMetadata();
    const QList<FileInfo *> infos = MetaDataManager::instance()->createPlayList(path, useMetadata, nullptr);
    for (FileInfo *info : infos) {
        const QString key = TrackKey::next();
        auto *item = new PlayListItem(info);
        const QString trackPath = info->path();
        const QFileInfo file(trackPath);
        const qint64 size = file.isFile() ? file.size() : 0;

        item->setValue(PlayListItem::Name, file.completeBaseName());
        item->setValue(PlayListItem::Url, trackPath);
        item->setValue(PlayListItem::TuiJian, QString());
        item->setValue(PlayListItem::Id, key);
        item->setValue(PlayListItem::MusicId, key);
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
        item->setValue(PlayListItem::MusicKey, key);
        item->setValue(PlayListItem::Ding, QString());
        item->setValue(PlayListItem::Cai, QString());
        item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
        item->setValue(PlayListItem::HYhomeID, QString());
        item->setValue(PlayListItem::SortKey, QString());
        item->setValue(PlayListItem::FileLength, QString::number(size));

        // This thread's own connection of the store; a failed store is not
        // fatal: the item still shows until the list is next read.
        if (DatabaseManager *store = GlobalVariables::g_databaseManager)
            store->insertFolderMusicList(item, folderId);
        emit newPlayListItem(item);
    }
}

void FileLoader::addDirectory(const QString &path, int folderId, QSet<QString> *walked)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty() || walked->contains(canonical))
        return;
    walked->insert(canonical);

    QStringList nameFilters;
    {
        QMutexLocker locker(&m_lock);
        nameFilters = m_filters;
    }
    const QDir dir(path);
    const QFileInfoList files =
        dir.entryInfoList(nameFilters, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &file : files) {
        if (checkRestrictFilters(file) && checkExcludeFilters(file))
            addFile(file.absoluteFilePath(), folderId);
        if (m_finish)
            return;
    }
    const QFileInfoList folders = dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &folder : folders) {
        addDirectory(folder.absoluteFilePath(), folderId, walked);
        if (m_finish)
            return;
    }
}

bool FileLoader::checkRestrictFilters(const QFileInfo &info) const
{
    const QStringList patterns = m_settings->restrictFilters();
    return patterns.isEmpty() || matchesAny(patterns, info.absoluteFilePath());
}

bool FileLoader::checkExcludeFilters(const QFileInfo &info) const
{
    const QStringList patterns = m_settings->excludeFilters();
    return patterns.isEmpty() || !matchesAny(patterns, info.absoluteFilePath());
}
