#include "downloads/engine/downloadscheduler.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "database/databasemanager.h"
#include "database/databasebackup.h"
#include "database/storetransaction.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadpaths.h"
#include "downloads/engine/httptask.h"
#include "playback/downloadstatus.h"
#include "playback/playlistitem.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"

namespace {

constexpr int kBackupEvery = 3100;
constexpr int kReportAt = 180;
constexpr int kVipAt = 310;
constexpr qint64 kVipWarnDays = 29;
constexpr int kDefaultLimit = 2;
constexpr int kMaxLimit = 5;
// The local list every finished download joins.
constexpr int kDefaultList = 1;

DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

} // namespace

std::function<void(const char *)> DownloadScheduler::completionStepHook;
DownloadScheduler *DownloadScheduler::m_instance = nullptr;

DownloadScheduler *DownloadScheduler::instance()
{
    return m_instance;
}

void DownloadScheduler::completionStep(const char *step)
{
    if (completionStepHook)
        completionStepHook(step);
}

DownloadScheduler::DownloadScheduler(QObject *parent)
    : QObject(parent)
{
    m_instance = this;
}

DownloadScheduler::~DownloadScheduler()
{
    if (m_instance == this)
        m_instance = nullptr;
    for (HttpTask *task : qAsConst(m_taskList)) {
        task->disconnect(this);
        task->stopDownload();
        task->deleteLater();
    }
    m_taskList.clear();
    // A report still out has nobody to tell; it is waited for a moment only.
    m_jobs.close(2000);
}

int DownloadScheduler::threadLimit()
{
    const int wanted = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->download_thread_count
                                                      : kDefaultLimit;
    return qBound(1, wanted, kMaxLimit);
}

QString DownloadScheduler::speedText(qint64 bytes, qint64 ms)
{
    if (ms == 0)
        return QString();
    return QString::number(double(bytes) / double(ms), 'f', 1) + QStringLiteral("KB/S");
}

DownloadModel *DownloadScheduler::model() const
{
    DownloadManager *manager = DownloadManager::instance();
    return manager ? manager->selectedPlayList() : nullptr;
}

HttpTask *DownloadScheduler::taskFor(PlayListItem *item) const
{
    // Tasks are matched by their row, not by the address: two rows may
    // carry the same address.
    for (HttpTask *task : m_taskList) {
        if (task->item() == item)
            return task;
    }
    return nullptr;
}

void DownloadScheduler::updateTaskInfo()
{
    if (!m_swept) {
        m_swept = true;
        removeOrphanTaskData();
    }
    tickChores();
    startWaitingRows();
}

void DownloadScheduler::removeOrphanTaskData()
{
    // A program ended between a completion's commit and the removal of its
    // task data file (and the tag beside it) leaves that file behind with
    // neither a queue row nor a work file; nothing would ever remove it.
    DownloadModel *queue = model();
    if (!queue)
        return;
    QSet<QString> folders;
    QSet<QString> queued;
    for (PlayListItem *item : queue->items()) {
        const QString work = item->value(PlayListItem::LocalFolder);
        queued.insert(QFileInfo(HttpTask::taskDataPath(work)).absoluteFilePath());
        queued.insert(QFileInfo(HttpTask::versionPath(work)).absoluteFilePath());
        // A work file is never taken for the side file of another.
        queued.insert(QFileInfo(work).absoluteFilePath());
        if (DownloadPaths::isWorkPath(work))
            folders.insert(QFileInfo(work).absolutePath());
    }
    if (!GlobalVariables::folder_root_music_download_cache.isEmpty())
        folders.insert(GlobalVariables::folder_root_music_download_cache);
    for (const QString &folder : qAsConst(folders)) {
        const QFileInfoList files =
            QDir(folder).entryInfoList({QStringLiteral("*_mata"), QStringLiteral("*_tag")}, QDir::Files);
        for (const QFileInfo &file : files) {
            const QString path = file.absoluteFilePath();
            const QString work = path.left(path.lastIndexOf(QLatin1Char('_')));
            if (!queued.contains(path) && !QFileInfo::exists(work))
                QFile::remove(path);
        }
    }
}

void DownloadScheduler::tickChores()
{
    if (m_backupCounter++ >= kBackupEvery) {
        GlobalVariables::backupDatabase();
        m_backupCounter = 0;
    }
    if (!m_reportSent && m_reportCounter++ >= kReportAt) {
        // Set first: the report blocks for its request, on the pool, and
        // later ticks must neither wait for it nor send it again.
        m_reportSent = true;
        m_jobs.start(&m_reportWatcher, [] { return GlobalVariables::sendAffiliates(); });
    }
    if (!m_vipDone && m_vipCounter++ >= kVipAt) {
        m_vipDone = true;
        m_vipCounter = 0;
        const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
        if (user && user->HYVIP == QLatin1String("1")) {
            const QDate end = QDate::fromString(user->VIPdate, QStringLiteral("yyyy-MM-dd"));
            const qint64 days = end.isValid() ? QDate::currentDate().daysTo(end) : 0;
            if (days <= kVipWarnDays)
                emit vipReminderDue();
        }
    }
}

void DownloadScheduler::startWaitingRows()
{
    DownloadModel *queue = model();
    if (!queue || m_taskList.size() >= threadLimit())
        return;
    bool changed = false;
    // Copied: starting a task may fail at once and change the rows.
    const QList<PlayListItem *> rows = queue->items();
    for (PlayListItem *item : rows) {
        if (m_taskList.size() >= threadLimit())
            break;
        if (!queue->items().contains(item) || item->value(PlayListItem::Status) != DownloadStatus::Waiting
            || taskFor(item))
            continue;
        // Paths from the service or from an old or altered store: nothing
        // is opened, moved or removed outside the download folders.
        if (!pathsInsideFolders(item)) {
            markError(item);
            changed = true;
            continue;
        }
        auto *task = new HttpTask(item);
        task->setClock(m_clock);
        task->setFreeSpaceProbe(m_freeSpace);
        item->setValue(PlayListItem::Status, DownloadStatus::Downloading);
        connect(task, &HttpTask::signal_progressChanged, this, &DownloadScheduler::slot_progressChanged);
        connect(task, &HttpTask::signal_taskFinished, this, &DownloadScheduler::slot_taskFinished);
        connect(task, &HttpTask::signal_taskStoped, this, &DownloadScheduler::slot_taskStoped);
        m_taskList.append(task);
        qDebug() << "timeer taskList.append: " << m_taskList.size();
        task->run();
        changed = true;
    }
    if (changed)
        emit rowsChanged();
}

void DownloadScheduler::disposeTask(HttpTask *task)
{
    if (!task)
        return;
    task->disconnect(this);
    task->stopDownload();
    m_taskList.removeAll(task);
    task->deleteLater();
}

void DownloadScheduler::storeStatus(PlayListItem *item, const QString &status)
{
    if (store())
        store()->updateMusicDownloadLogStatus(item->value(PlayListItem::UploadUrl), status);
    item->setValue(PlayListItem::Status, status);
}

bool DownloadScheduler::pathsInsideFolders(const PlayListItem *item)
{
    return DownloadPaths::isWorkPath(item->value(PlayListItem::LocalFolder))
        && DownloadPaths::isFinalPath(item->value(PlayListItem::LocalUrl), item->value(PlayListItem::Format));
}

void DownloadScheduler::markError(PlayListItem *item)
{
    // Not stored: the row loads as "waiting" at the next start.
    item->setValue(PlayListItem::Status, DownloadStatus::Failed);
    item->setValue(PlayListItem::Speed, QStringLiteral("0KB/S"));
}

void DownloadScheduler::slot_startStopDownload(int row)
{
    DownloadModel *queue = model();
    PlayListItem *item = queue ? queue->item(row) : nullptr;
    if (!item)
        return;
    HttpTask *task = taskFor(item);
    if (task && item->value(PlayListItem::Status) == DownloadStatus::Downloading) {
        item->setValue(PlayListItem::Status, DownloadStatus::Stopped);
        emit rowsChanged();
        disposeTask(task);
        storeStatus(item, DownloadStatus::Stopped);
        return;
    }
    // A stopped or failed row (whose task is gone) waits again, for a
    // fresh task and a fresh count of restarts.
    if (task)
        disposeTask(task);
    storeStatus(item, DownloadStatus::Waiting);
    emit rowsChanged();
}

void DownloadScheduler::removeRowFiles(PlayListItem *item)
{
    const QString work = item->value(PlayListItem::LocalFolder);
    if (!DownloadPaths::isWorkPath(work))
        return;
    QFile::remove(work);
    QFile::remove(HttpTask::taskDataPath(work));
    QFile::remove(HttpTask::versionPath(work));
}

void DownloadScheduler::removeRow(PlayListItem *item)
{
    if (DownloadModel *queue = model())
        queue->removeItem(item);
}

void DownloadScheduler::slot_deleteDownload(int row)
{
    DownloadModel *queue = model();
    PlayListItem *item = queue ? queue->item(row) : nullptr;
    if (!item)
        return;
    // First: a stopping task writes its task data file.
    disposeTask(taskFor(item));
    removeRowFiles(item);
    if (store())
        store()->deleteMusicDownloadLog(item->value(PlayListItem::UploadUrl));
    removeRow(item);
    emit rowsChanged();
    emit queueCountChanged(queue->count());
}

int DownloadScheduler::removeQueuedKey(const QString &musickey)
{
    DownloadModel *queue = model();
    if (!queue || musickey.isEmpty())
        return 0;
    int removed = 0;
    for (PlayListItem *item : queue->items()) {
        if (item->value(PlayListItem::MusicKey) != musickey)
            continue;
        disposeTask(taskFor(item));
        removeRowFiles(item);
        if (store())
            store()->deleteMusicDownloadLog2(musickey);
        queue->removeItem(item);
        ++removed;
    }
    if (removed) {
        emit rowsChanged();
        emit queueCountChanged(queue->count());
    }
    return removed;
}

void DownloadScheduler::stopAll()
{
    const QList<HttpTask *> tasks = m_taskList;
    for (HttpTask *task : tasks)
        disposeTask(task);
    if (DownloadModel *queue = model()) {
        for (PlayListItem *item : queue->items())
            storeStatus(item, DownloadStatus::Stopped);
    }
    emit rowsChanged();
}

void DownloadScheduler::deleteAll()
{
    const QList<HttpTask *> tasks = m_taskList;
    for (HttpTask *task : tasks)
        disposeTask(task);
    DownloadModel *queue = model();
    if (!queue)
        return;
    for (PlayListItem *item : queue->items()) {
        removeRowFiles(item);
        if (store())
            store()->deleteMusicDownloadLog(item->value(PlayListItem::UploadUrl));
        queue->removeItem(item);
    }
    emit rowsChanged();
    emit queueCountChanged(queue->count());
}

void DownloadScheduler::slot_progressChanged(PlayListItem *item, qlonglong total, qlonglong received,
                                             qlonglong transferred, qlonglong elapsedMs)
{
    if (!item)
        return;
    item->setValue(PlayListItem::TotalBytes, QString::number(total));
    item->setValue(PlayListItem::ReceivedBytes, QString::number(received));
    item->setValue(PlayListItem::Speed, speedText(transferred, elapsedMs));
    emit rowsChanged();
}

void DownloadScheduler::slot_taskStoped(PlayListItem *)
{
}

void DownloadScheduler::slot_taskFinished(PlayListItem *item, bool error)
{
    if (!item)
        return;
    HttpTask *task = taskFor(item);
    if (error) {
        // The failed task goes at once: its place frees, and start/stop
        // makes a new one.
        const bool noRoom = task && task->stoppedForSpace();
        disposeTask(task);
        markError(item);
        emit rowsChanged();
        if (noRoom)
            emit noSpace(item);
        return;
    }
    if (!completionChecks(item)) {
        if (task && task->restartFromNothing())
            return;
        disposeTask(task);
        markError(item);
        emit rowsChanged();
        return;
    }
    complete(item);
}

bool DownloadScheduler::completionChecks(PlayListItem *item) const
{
    const QString work = item->value(PlayListItem::LocalFolder);
    const qint64 real = store() ? store()->getMusicDownloadedRealSize(item->value(PlayListItem::UploadUrl)) : 0;
    const QFileInfo info(work);
    if (real <= 0 || !info.isFile() || info.size() != real)
        return false;
    // The records must say that every byte of the file arrived.
    QString word;
    QList<TaskRangeRecord> records;
    if (!HttpTask::readTaskData(HttpTask::taskDataPath(work), &word) || !HttpTask::parseRecords(word, &records)
        || !HttpTask::recordsCover(records, real))
        return false;
    for (const TaskRangeRecord &record : qAsConst(records)) {
        if (record.current != record.end)
            return false;
    }
    return true;
}

void DownloadScheduler::complete(PlayListItem *item)
{
    DatabaseManager *db = store();
    HttpTask *task = taskFor(item);
    const QString work = item->value(PlayListItem::LocalFolder);
    const QString musickey = item->value(PlayListItem::MusicKey);
    const QString address = item->value(PlayListItem::UploadUrl);
    const QString finalPath = DownloadPaths::finalPathFor(db, item->value(PlayListItem::LocalUrl), musickey);
    // The quality folder (and "music" above it) may have been removed since
    // start-up and is made again; the download folder itself is not. Where
    // it has gone (an unplugged disk) the file would land on whatever now
    // lies at its path, out of the member's sight once the disk is back.
    if (!finalPath.isEmpty()) {
        const QString quality = QFileInfo(finalPath).absolutePath();
        if (QFileInfo(QDir::cleanPath(quality + QStringLiteral("/../.."))).isDir())
            QDir().mkpath(quality);
    }
    completionStep("rename");
    if (!db || finalPath.isEmpty() || !DownloadPaths::moveReplacing(work, finalPath)) {
        // Work file, task data file and row stay: start/stop tries again.
        // Nothing else on the row tells a whole file from a failed one, so
        // the member hears where it could not go.
        disposeTask(task);
        markError(item);
        emit rowsChanged();
        const QString wanted = finalPath.isEmpty() ? item->value(PlayListItem::LocalUrl) : finalPath;
        emit cannotStore(item, QDir::toNativeSeparators(QFileInfo(wanted).absolutePath()));
        return;
    }
    item->setValue(PlayListItem::LocalUrl, finalPath);

    const QString oldType = item->value(PlayListItem::MusicType);
    bool landed = false;
    {
        StoreTransaction transaction(db->connection());
        if (transaction.isActive()) {
            // Inserted while key 18 still holds the service address.
            const bool inserted = db->insertMusicDownloaded(item);
            const bool dequeued = db->deleteMusicDownloadLog(address);
            item->setValue(PlayListItem::UploadUrl, finalPath);
            item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
            const bool linked = db->insertFolderMusicList(item, kDefaultList)
                || db->checkIsExistFolderMusic(kDefaultList, finalPath);
            // A re-download finds its finished row already there.
            const bool finished = inserted || db->findMusicDownloadLog(musickey);
            completionStep("commit");
            landed = dequeued && finished && linked && transaction.commit();
        }
    }
    if (!landed) {
        item->setValue(PlayListItem::UploadUrl, address);
        item->setValue(PlayListItem::MusicType, oldType);
        disposeTask(task);
        markError(item);
        emit rowsChanged();
        return;
    }
    completionStep("remove-task-data");
    QFile::remove(HttpTask::taskDataPath(work));
    QFile::remove(HttpTask::versionPath(work));
    disposeTask(task);
    removeRow(item);
    emit rowsChanged();
    if (DownloadModel *queue = model())
        emit queueCountChanged(queue->count());
    emit landedInList(kDefaultList);
}
