#include "downloads/engine/httptask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <mutex>

#include "database/databasemanager.h"
#include "downloads/engine/httpthread.h"
#include "playback/playlistitem.h"
#include "utility/configfile.h"
#include "utility/globalvariables.h"
#include "utility/savefile.h"

namespace {

// A media server answers a HEAD for a track it does not serve with a page
// of exactly this length.
constexpr qint64 kNotServedLength = 1308;
constexpr int kMaxNoLinkHeads = 3;
constexpr qint64 kReportIntervalMs = 1000;
constexpr int kDefaultIdleTimeoutMs = 30000;

int idleTimeoutSetting()
{
    const QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    bool ok = false;
    const int ms = settings.value(QStringLiteral("Download/idle_timeout_ms"), kDefaultIdleTimeoutMs).toInt(&ok);
    return ok && ms > 0 ? ms : kDefaultIdleTimeoutMs;
}

QUrl parsedAddress(const QString &text)
{
    return QUrl::fromEncoded(text.toUtf8(), QUrl::TolerantMode);
}

bool decimal(const QString &text, qint64 *value)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    *value = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

HttpTask::HttpTask(PlayListItem *item)
    : m_item(item), m_manager(new QNetworkAccessManager(this)), m_headTimer(new QTimer(this)),
      m_idleTimeoutMs(idleTimeoutSetting())
{
    if (item) {
        m_playPath = item->value(PlayListItem::UploadUrl);
        m_workPath = item->value(PlayListItem::LocalFolder);
    }
    m_headTimer->setSingleShot(true);
    connect(m_headTimer, &QTimer::timeout, this, [this] {
        // Aborting finishes the reply with an error: the task fails.
        if (m_headReply)
            m_headReply->abort();
    });
    m_lastReport = now();
    m_transferStart = m_lastReport;
}

HttpTask::~HttpTask()
{
    dropHeadReply();
    for (HttpThread *range : qAsConst(m_ranges)) {
        range->disconnect(this);
        delete range;
    }
    m_ranges.clear();
    closeWorkFile();
}

QString HttpTask::taskDataPath(const QString &workPath)
{
    return workPath + QStringLiteral("_mata");
}

QString HttpTask::versionPath(const QString &workPath)
{
    return workPath + QStringLiteral("_tag");
}

namespace {

// What is kept of a tag: a longer one is compared by its start.
constexpr int kVersionLength = 1024;

QByteArray versionOf(const QNetworkReply *reply)
{
    QByteArray tag = reply->rawHeader("ETag").trimmed();
    if (tag.isEmpty())
        tag = reply->rawHeader("Last-Modified").trimmed();
    return tag.left(kVersionLength);
}

QByteArray readVersion(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(kVersionLength) : QByteArray();
}

bool writeVersion(const QString &path, const QByteArray &version)
{
    if (version.isEmpty()) {
        QFile::remove(path);
        return !QFileInfo::exists(path);
    }
    return SaveFile::write(path, version);
}

} // namespace

void HttpTask::run()
{
    m_done = false;
    m_noSpace = false;
    m_headRetries = 0;
    m_primaryAddress.clear();
    const int quality = m_item && m_item->value(PlayListItem::Format) == QLatin1String("64k") ? 0 : 1;
    bool numeric = false;
    const qint64 id = m_item ? m_item->value(PlayListItem::MusicId).toLongLong(&numeric, 10) : 0;
    int flag = 1;
    {
        // The server-list loader replaces the flags with the lists.
        std::lock_guard<std::mutex> locker(GlobalVariables::serverListLock);
        flag = quality == 0 ? GlobalVariables::lowSecurity : GlobalVariables::highSecurity;
    }
    const QString path = m_playPath;
    const qint64 trackId = numeric ? id : 0;
    m_primaryAddress = flag == 1 ? GlobalVariables::getDownloadUrl(path, quality, trackId)
                                 : GlobalVariables::getDownloadUrl_X(path, quality, trackId);
    m_noLinkAddress = GlobalVariables::getDownloadUrl_NoEncry(path, quality, trackId);
    m_downloadUrl = parsedAddress(m_primaryAddress);
    m_transferStart = now();
    startDownload(m_primaryAddress);
    m_state = Started;
}

void HttpTask::startDownload(const QString &text)
{
    dropHeadReply();
    QNetworkRequest request(HttpThread::requestAddress(m_downloadUrl, text));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_manager->head(request);
    m_headReply = reply;
    connect(reply, &QNetworkReply::finished, this, &HttpTask::slot_FinishedSlot);
    m_headTimer->start(m_idleTimeoutMs);
}

void HttpTask::slot_FinishedSlot()
{
    QNetworkReply *reply = m_headReply;
    if (!reply || sender() != reply)
        return;
    m_headReply = nullptr;
    m_headTimer->stop();
    reply->disconnect(this);
    reply->deleteLater();

    // Only a plain 200 describes the file: a redirect or an error page
    // would give the length of something else.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    qint64 length = 0;
    if (reply->error() != QNetworkReply::NoError || status != 200
        || !decimal(QString::fromLatin1(reply->rawHeader("Content-Length").trimmed()), &length) || length <= 0) {
        fail();
        return;
    }
    if (length == kNotServedLength) {
        if (m_headRetries >= kMaxNoLinkHeads) {
            fail();
            return;
        }
        m_downloadUrl = parsedAddress(m_noLinkAddress);
        ++m_headRetries;
        startDownload(m_noLinkAddress);
        return;
    }
    // A page of the server's own (a "not found" or a notice answered with
    // 200) would be stored as the track.
    if (HttpThread::isServerPage(reply)) {
        fail();
        return;
    }
    m_totalSize = length;
    m_version = versionOf(reply);
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateMusicDownloadLogRealFileSize(m_playPath, length);
    m_finishedRanges = 0;
    m_stoppedRanges = 0;
    m_lastReport = now();
    m_transferStart = m_lastReport;
    startThreadDownload();
}

bool HttpTask::readTaskData(const QString &path, QString *word)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The file holds one short word; anything long is not ours.
    const QByteArray bytes = file.read(64 * 1024);
    QTextStream stream(bytes);
    stream.setCodec("UTF-8");
    word->clear();
    stream >> *word;
    return true;
}

bool HttpTask::parseRecords(const QString &word, QList<TaskRangeRecord> *records)
{
    records->clear();
    const QStringList parts = word.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.size() > MaxRanges)
        return false;
    for (const QString &part : parts) {
        const QStringList fields = part.split(QLatin1Char(','));
        if (fields.size() != 4)
            return false;
        qint64 index = 0;
        TaskRangeRecord record;
        if (!decimal(fields.at(0), &index) || !decimal(fields.at(1), &record.start)
            || !decimal(fields.at(2), &record.end) || !decimal(fields.at(3), &record.current))
            return false;
        if (record.end <= 0 || record.current < record.start || record.current > record.end)
            return false;
        records->append(record);
    }
    return true;
}

bool HttpTask::recordsCover(const QList<TaskRangeRecord> &records, qint64 total)
{
    if (records.isEmpty() || total <= 0)
        return false;
    qint64 next = 0;
    for (const TaskRangeRecord &record : records) {
        if (record.start != next || record.end <= record.start)
            return false;
        next = record.end;
    }
    return next == total;
}

void HttpTask::startThreadDownload()
{
    const QString dataPath = taskDataPath(m_workPath);
    if (!QFileInfo::exists(dataPath)) {
        doNewTask();
        return;
    }
    QString word;
    if (!readTaskData(dataPath, &word)) {
        fail();
        return;
    }
    QList<TaskRangeRecord> records;
    qint64 furthest = 0;
    if (!parseRecords(word, &records) || !recordsCover(records, m_totalSize)) {
        doNewTask();
        return;
    }
    // Bytes of another version of the file must not be continued with
    // those of this one, though both have the same length. Records from
    // before tags were kept cannot be told apart and are resumed.
    const QByteArray saved = readVersion(versionPath(m_workPath));
    if (!saved.isEmpty() && !m_version.isEmpty() && saved != m_version) {
        doNewTask();
        return;
    }
    if (saved.isEmpty() && !m_version.isEmpty())
        writeVersion(versionPath(m_workPath), m_version);
    for (const TaskRangeRecord &record : qAsConst(records))
        furthest = qMax(furthest, record.current);
    // The records may only claim what the work file holds.
    if (QFileInfo(m_workPath).size() < furthest || !QFileInfo(m_workPath).isFile()) {
        doNewTask();
        return;
    }
    qint64 onDisk = 0;
    for (const TaskRangeRecord &record : qAsConst(records))
        onDisk += record.current - record.start;
    if (!roomFor(m_totalSize - onDisk)) {
        stopForSpace();
        return;
    }

    closeWorkFile();
    m_file = new QFile(m_workPath);
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        closeWorkFile();
        fail();
        return;
    }
    dropRanges();
    m_receivedSize = 0;
    m_transferBytes = 0;
    m_rangeCount = records.size();
    for (int i = 0; i < records.size(); ++i) {
        const TaskRangeRecord &record = records.at(i);
        m_receivedSize += record.current - record.start;
        const bool complete = record.current == record.end;
        m_ranges.append(makeRange(i, record, complete));
        if (complete)
            ++m_finishedRanges;
    }
    if (m_finishedRanges == m_rangeCount) {
        downloadFinished(false);
        return;
    }
    // Copied: a range may end (and the task restart) while this loop runs.
    const QList<HttpThread *> ranges = m_ranges;
    for (HttpThread *range : ranges) {
        if (!range->isFinishedRange() && m_ranges.contains(range))
            range->startDownload();
    }
}

void HttpTask::doNewTask()
{
    // Asked before the work file is made: an announced length past the
    // free space never reaches the disk, not even as a sparse file.
    QDir().mkpath(QFileInfo(m_workPath).absolutePath());
    if (!roomFor(m_totalSize)) {
        stopForSpace();
        return;
    }
    closeWorkFile();
    // The old records go before the work file is emptied: nothing may
    // claim bytes that are no longer on disk, and the tag must name the
    // version whose bytes will be written.
    const QString versionFile = versionPath(m_workPath);
    if (!QFile::remove(taskDataPath(m_workPath)) && QFileInfo::exists(taskDataPath(m_workPath))) {
        fail();
        return;
    }
    if (!writeVersion(versionFile, m_version)) {
        fail();
        return;
    }
    if (!createTempFile(m_workPath, m_totalSize)) {
        fail();
        return;
    }
    dropRanges();
    m_receivedSize = 0;
    m_transferBytes = 0;
    m_rangeCount = 1;
    TaskRangeRecord whole;
    whole.end = m_totalSize;
    HttpThread *range = makeRange(0, whole, false);
    m_ranges.append(range);
    createTaskData();
    range->startDownload();
}

bool HttpTask::createTempFile(const QString &path, qint64 size)
{
    if (path.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_file = new QFile(path);
    // Unbuffered: a write that returns has reached the system, so the
    // position recorded after it is true even if the program is killed.
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        closeWorkFile();
        return false;
    }
    // Emptied first so that no byte of an earlier file survives in the
    // pre-sized one.
    if (!m_file->resize(0) || (size > 0 && !m_file->resize(size))) {
        closeWorkFile();
        QFile::remove(path);
        return false;
    }
    return true;
}

HttpThread *HttpTask::makeRange(int index, const TaskRangeRecord &record, bool finished)
{
    auto *range = new HttpThread(short(index), record.start, record.end, record.current, m_downloadUrl, m_file,
                                 m_manager, finished);
    range->setExpectedTotal(m_totalSize);
    range->setIdleTimeout(m_idleTimeoutMs);
    if (!finished) {
        connect(range, &HttpThread::signal_progressChanged, this, &HttpTask::slot_thread_progressChanged);
        connect(range, &HttpThread::signal_finish, this, &HttpTask::slot_thread_finished);
        connect(range, &HttpThread::signal_stopdownoad, this, &HttpTask::slot_thread_stoped);
        connect(range, &HttpThread::signal_startOver, this, &HttpTask::slot_thread_startOver);
    }
    return range;
}

bool HttpTask::createTaskData()
{
    if (m_ranges.isEmpty())
        return false;
    // The recorded positions must be on disk before they are recorded.
    if (m_file && m_file->isOpen() && !m_file->flush())
        return false;
    QString content;
    for (int i = 0; i < m_rangeCount && i < m_ranges.size(); ++i)
        content = QStringLiteral("%1;%2").arg(content, m_ranges.at(i)->record());
    return SaveFile::write(taskDataPath(m_workPath), content.toLatin1());
}

void HttpTask::slot_thread_progressChanged(int, qlonglong done)
{
    QMutexLocker locker(&m_lock);
    m_receivedSize += done;
    m_transferBytes += done;
    m_sinceSpaceCheck += done;
    if (m_sinceSpaceCheck >= SpaceCheckEvery) {
        m_sinceSpaceCheck = 0;
        // Others write to the disk too: what was free at the start may be
        // gone. The stop takes the lock itself.
        if (!roomFor(0)) {
            locker.unlock();
            stopForSpace();
            return;
        }
    }
    const qint64 at = now();
    if (at - m_lastReport < kReportIntervalMs)
        return;
    createTaskData();
    m_lastReport = at;
    const qint64 total = m_totalSize;
    const qint64 received = m_receivedSize;
    const qint64 transferred = m_transferBytes;
    const qint64 elapsed = at - m_transferStart;
    locker.unlock();
    emit signal_progressChanged(m_item, total, received, transferred, elapsed);
}

void HttpTask::slot_thread_finished(int, bool error)
{
    if (error) {
        stopDownload();
        // A write the full disk refused is told as such.
        m_noSpace = !roomFor(0);
        downloadFinished(true);
        return;
    }
    bool all = false;
    {
        QMutexLocker locker(&m_lock);
        ++m_finishedRanges;
        createTaskData();
        all = m_finishedRanges >= m_rangeCount;
    }
    if (all)
        downloadFinished(false);
}

void HttpTask::slot_thread_stoped(int, bool error)
{
    if (error)
        return;
    bool all = false;
    {
        QMutexLocker locker(&m_lock);
        ++m_stoppedRanges;
        createTaskData();
        all = m_stoppedRanges + m_finishedRanges >= m_rangeCount;
    }
    if (all)
        downloadStoped(false);
}

void HttpTask::slot_thread_startOver(int)
{
    if (!restartFromNothing()) {
        stopDownload();
        downloadFinished(true);
    }
}

bool HttpTask::restartFromNothing()
{
    if (m_restarts >= MaxRestarts)
        return false;
    ++m_restarts;
    stopDownload();
    resetDownload();
    run();
    return true;
}

void HttpTask::stopDownload()
{
    if (m_done)
        return;
    if (m_ranges.isEmpty()) {
        // The HEAD answer has not been taken yet: it is dropped unread, and
        // nothing is written.
        dropHeadReply();
        return;
    }
    dropHeadReply();
    const QList<HttpThread *> ranges = m_ranges;
    for (HttpThread *range : ranges)
        range->stopDownload();
    createTaskData();
    closeWorkFile();
    m_state = Stopped;
    m_transferBytes = 0;
}

void HttpTask::resetDownload()
{
    dropHeadReply();
    m_totalSize = 0;
    m_receivedSize = 0;
    m_transferBytes = 0;
    m_lastReport = now();
    m_transferStart = m_lastReport;
    dropRanges();
    closeWorkFile();
    // The partial download goes; the final path (key 20) may hold another
    // track's finished file and is never touched here.
    if (!m_workPath.isEmpty()) {
        QFile::remove(m_workPath);
        QFile::remove(taskDataPath(m_workPath));
        QFile::remove(versionPath(m_workPath));
    }
}

void HttpTask::downloadFinished(bool error)
{
    m_done = true;
    closeWorkFile();
    emit signal_taskFinished(m_item, error);
}

void HttpTask::downloadStoped(bool)
{
    closeWorkFile();
    emit signal_taskStoped(m_item);
}

void HttpTask::fail()
{
    m_done = true;
    closeWorkFile();
    emit signal_taskFinished(m_item, true);
}

bool HttpTask::roomFor(qint64 bytes) const
{
    const qint64 free = m_freeSpace ? m_freeSpace(QFileInfo(m_workPath).absolutePath()) : -1;
    return free < 0 || free - SpaceReserve >= bytes;
}

void HttpTask::stopForSpace()
{
    // What is on disk stays, with its record: the download goes on from
    // there once there is room.
    stopDownload();
    m_noSpace = true;
    m_done = true;
    closeWorkFile();
    emit signal_taskFinished(m_item, true);
}

void HttpTask::dropHeadReply()
{
    m_headTimer->stop();
    QNetworkReply *reply = m_headReply;
    m_headReply = nullptr;
    if (!reply)
        return;
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void HttpTask::dropRanges()
{
    // A range may be the sender of the signal we are in: deleted later.
    for (HttpThread *range : qAsConst(m_ranges)) {
        range->disconnect(this);
        range->stopDownload();
        range->deleteLater();
    }
    m_ranges.clear();
    m_finishedRanges = 0;
    m_stoppedRanges = 0;
}

void HttpTask::closeWorkFile()
{
    if (!m_file)
        return;
    if (m_file->isOpen()) {
        m_file->flush();
        m_file->close();
    }
    delete m_file;
    m_file = nullptr;
}
