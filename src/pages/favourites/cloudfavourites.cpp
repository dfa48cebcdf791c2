/*
 * Keeps a signed-in member's cloud favourites: the shown folder's tracks, loaded page by page into
 * one cached list, and the track and folder changes sent to the service. A request builds its URL
 * from the current state, runs as a watched job that captures nothing but that URL, and hands its
 * answer to an apply method. Two counters, one for the member and one for the folder shown, are
 * copied when a request starts and compared when it is applied, so that a late answer cannot touch
 * newer state. The apply methods change the cache, the paging counts and the shared folder list,
 * then tell the views by signals.
 */
#include "pages/favourites/cloudfavourites.h"

#include <QXmlStreamReader>

#include "database/entity_folder.h"
#include "playback/playlistitem.h"
#include "service/collectfolders.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/parser_collect_folder.h"
#include "service/parser_collect_music.h"
#include "service/servicequery.h"
#include "service/servicerequest.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/takerecords.h"
#include "utility/watchedjob.h"

// Holds its records by value, so an answer that comes too late can be dropped without freeing
// anything by hand. An ok answer with no folders is a real empty list; ok false means the request
// failed.
struct CloudFavourites::FolderAnswer
{
    bool ok = false;
    QList<Entity_Folder> folders;
};

struct CloudFavourites::PageAnswer
{
    bool ok = false;
    QList<Entity_Music> tracks;
    int pageCount = 1;
    int recordCount = 0;
};

// Here answered means that a result record was read, not that the service agreed: a refusal also
// has answered true and is told apart by backValue.
struct CloudFavourites::ActionAnswer
{
    bool answered = false;
    Entity_Result result;
};

namespace {

const QString kDefaultFolder = QStringLiteral("默认歌单");
const QString kMoreRow = QStringLiteral("-99");
const QString kPageFailed = QStringLiteral("收藏音乐加载失败，请稍后再试.");

// The row that offers the next page.
Entity_Music *makePlaceholder(int recordCount)
{
    // The playtime value is what marks this row, and both isPlaceholder() overloads test nothing
    // else. With a recordCount of 57 the text offers more of 57 tracks, the folder's total and not
    // the number still to load.
    auto *music = new Entity_Music;
    music->id = 0;
    music->musicid = -1;
    music->name = QStringLiteral("共%0首 双击查看更多...").arg(recordCount);
    music->playtime = kMoreRow;
    music->MusicType = 0;
    return music;
}

// An answer the readers may take: it came whole, without an error status,
// and its XML (if any) is well formed. An empty body is an empty answer.
bool readable(const ServiceAnswer &answer)
{
    if (!answer.ok || !answer.complete)
        return false;
    if (answer.body.trimmed().isEmpty())
        return true;
    // The reader meets an error only when it gets to it, so the whole body is walked. atEnd() also
    // turns true on an error, which ends the loop for a body that was cut short.
    QXmlStreamReader xml(answer.body);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

// Gives the id list the track queries take: ids 5, 9 and 12 become "5,9,12".
QString joinedIds(const QList<Entity_Music> &tracks)
{
    QStringList ids;
    for (const Entity_Music &music : tracks)
        ids << QString::number(music.musicid);
    return ids.join(QLatin1Char(','));
}

bool holdsMusic(const QList<Entity_Music *> *list, qint64 musicId)
{
    if (!list)
        return false;
    for (const Entity_Music *music : *list) {
        if (!CloudFavourites::isPlaceholder(music) && music->musicid == musicId)
            return true;
    }
    return false;
}

} // namespace

CloudFavourites::CloudFavourites(QObject *parent)
    : QObject(parent)
{
}

CloudFavourites::~CloudFavourites()
{
    // Nothing is said from here: whoever listens may be half gone.
    if (m_collectMusicList) {
        qDeleteAll(*m_collectMusicList);
        delete m_collectMusicList;
    }
}

// An empty name stands for nobody signed in, and the methods that start requests return early on
// it.
QString CloudFavourites::memberName()
{
    return GlobalVariables::currentUserInfo ? GlobalVariables::currentUserInfo->HYname : QString();
}

bool CloudFavourites::isPlaceholder(const Entity_Music *music)
{
    return music && music->playtime == kMoreRow;
}

bool CloudFavourites::isPlaceholder(const PlayListItem *item)
{
    return item && item->value(PlayListItem::PlayTime) == kMoreRow;
}

// Compares the name, not the id. The name is empty for the latest favourites and for a folder that
// was not in the list when it was opened, so both give false.
bool CloudFavourites::isDefaultFolder() const
{
    return m_collectFolderName == kDefaultFolder;
}

// Follows the order of the cached list and includes the placeholder's -1 when there is one, so
// positions match the list's rows.
QList<qint64> CloudFavourites::cacheIds() const
{
    QList<qint64> ids;
    if (m_collectMusicList) {
        for (const Entity_Music *music : *m_collectMusicList)
            ids << music->musicid;
    }
    return ids;
}

bool CloudFavourites::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}

CloudFavourites::ActionAnswer CloudFavourites::fetchActionAnswer(const QString &url)
{
    // answered stays false when the request failed, the XML was malformed or the reader gave no
    // result. The reader's object belongs to this method, which copies it and deletes it.
    ActionAnswer answer;
    const ServiceAnswer reply = ServiceRequest::get(url);
    if (!readable(reply))
        return answer;
    if (Entity_Result *result = parser_collect_action::readAnswer(reply.body)) {
        answer.answered = true;
        answer.result = *result;
        delete result;
    }
    return answer;
}

// --- state -----------------------------------------------------------------------

void CloudFavourites::dropCache()
{
    if (m_collectMusicList) {
        qDeleteAll(*m_collectMusicList);
        delete m_collectMusicList;
        m_collectMusicList = nullptr;
    }
}

// What the favourites of one member, or one folder, leave behind: no
// cache, fresh paging, no job of theirs pending.
void CloudFavourites::dropCloudState()
{
    // Raising the counter makes the jobs still running for the old folder stale. They no longer
    // count themselves out in browsingEnded(), nor clear m_pageFetching in applyPage(), so both
    // are reset here; otherwise the busy state would stay on and startPage() would refuse the next
    // folder's first page.
    ++m_folderGeneration;
    m_browsingJobs = 0;
    m_pageFetching = false;
    emit browsingChanged(false);
    dropCache();
    // One page, with page 1 next, is the state in which startPage(1) is let through and
    // applyPage() treats its answer as a replacement. A page size of 0 means not yet known.
    m_pageCount = 1;
    m_nextPage = 1;
    m_recordCount = 0;
    m_pageSize = 0;
    m_loadedCount = 0;
}

// Jobs are counted because they overlap: applyFolderList() starts the first page before it ends
// its own job, so the count goes 1, 2, 1, 0 and the busy state does not drop between the two.
void CloudFavourites::browsingStarted()
{
    ++m_browsingJobs;
    emit browsingChanged(true);
}

void CloudFavourites::browsingEnded(quint64 folder)
{
    // A job of an earlier folder was already taken off the count by dropCloudState(). Counting it
    // down again would end the busy state of the folder now loading.
    if (folder != m_folderGeneration)
        return;
    if (m_browsingJobs > 0)
        --m_browsingJobs;
    if (m_browsingJobs == 0)
        emit browsingChanged(false);
}

// --- browsing ---------------------------------------------------------------------

void CloudFavourites::fetchFolders()
{
    // Refreshes the member's folder list and, through applyFolderList(), goes on to load the
    // tracks of the folder that was selected.
    const QString name = memberName();
    if (name.isEmpty())
        return;
    const quint64 member = m_memberGeneration;
    const quint64 folder = m_folderGeneration;
    const QString url = ServiceQuery::collectFolders(name, true);
    browsingStarted();
    const bool started = startWatchedJob(
        m_jobs, this,
        [url]() {
            FolderAnswer answer;
            const ServiceAnswer reply = ServiceRequest::get(url);
            if (!readable(reply))
                return answer;
            answer.folders = takeRecords(parser_collect_folder::readAnswer(reply.body));
            answer.ok = true;
            return answer;
        },
        [this, member, folder](const FolderAnswer &answer) { applyFolderList(member, folder, answer); });
    // A job that did not start will bring no answer, so its count is taken back here.
    if (!started)
        browsingEnded(folder);
}

void CloudFavourites::applyFolderList(quint64 member, quint64 folder, const FolderAnswer &answer)
{
    // The two counters are checked apart. The folder list belongs to the member and is still good
    // after another folder was opened; what follows the second check would load tracks over that
    // newer choice.
    if (member != m_memberGeneration)
        return;
    // A failed request leaves the list the menus offer as it was.
    if (answer.ok)
        CollectFolders::install(answer.folders);
    if (folder != m_folderGeneration)
        return;   // the member opened something else meanwhile
    if (m_collectFolderId == -1) {
        startPage(1);
    } else {
        bool found = false;
        // After a failed request this searches the list that was there before, so a folder known
        // from it is still opened. The list may also be null.
        if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
            for (const Entity_Folder *entry : *folders)
                found = found || entry->id == m_collectFolderId;
        }
        if (found) {
            // openFolder() and openLatest() start a new folder generation and reset the job count,
            // so these paths return without calling browsingEnded().
            openFolder(m_collectFolderId);
            return;
        }
        // A folder this member does not have: the latest favourites.
        if (answer.ok) {
            openLatest();
            return;
        }
    }
    browsingEnded(folder);
}

// An id of zero or less means the latest favourites. An id missing from the folder list is still
// opened, just with an empty name.
void CloudFavourites::openFolder(qint64 folderId)
{
    if (memberName().isEmpty())
        return;
    if (folderId <= 0) {
        openLatest();
        return;
    }
    // The old state goes before the new id and name are set, so a listener to shownFolderChanged
    // finds no tracks of the previous folder under the new one.
    dropCloudState();
    QString name;
    if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
        for (const Entity_Folder *entry : *folders) {
            if (entry->id == folderId) {
                name = entry->folder_name;
                break;
            }
        }
    }
    m_collectFolderId = folderId;
    m_collectFolderName = name;
    emit shownFolderChanged();
    startPage(1);
}

void CloudFavourites::openLatest()
{
    forgetFolder();
    startPage(1);
}

// Leaves -1 as the folder id, which stands for the latest favourites across folders, and starts no
// request; openLatest() adds that.
void CloudFavourites::forgetFolder()
{
    dropCloudState();
    m_collectFolderId = -1;
    m_collectFolderName.clear();
    emit shownFolderChanged();
}

bool CloudFavourites::fetchNextPage()
{
    return startPage(pageAfterLoaded());
}

// Tracks dropped from the cache shift the service's later tracks up, so the page after the last
// one loaded could skip some. The page is therefore worked out from the number of tracks still
// held.
int CloudFavourites::pageAfterLoaded() const
{
    // Complete: nothing was left to skip.
    if (m_pageSize <= 0 || m_nextPage <= 1 || m_nextPage > m_pageCount)
        return m_nextPage;
    // With pages of 20 and two loaded, 40 / 20 + 1 gives 3. After one track is dropped, 39 / 20 +
    // 1 gives 2: page 2 is asked again and brings the track that moved up from page 3.
    return qMin(m_nextPage, m_loadedCount / m_pageSize + 1);
}

// Returns whether a job was started. Page 1 is let through whatever m_pageCount says, since the
// count is known only from an answer.
bool CloudFavourites::startPage(int page)
{
    // One page of the folder at a time; none after the last.
    if (m_pageFetching || (page > 1 && page > m_pageCount))
        return false;
    const QString name = memberName();
    if (name.isEmpty())
        return false;
    const QString url = m_collectFolderId == -1
        ? ServiceQuery::collectLatestMusicPage(name, page)
        : ServiceQuery::collectMusicPage(name, QString::number(m_collectFolderId), page);
    const quint64 member = m_memberGeneration;
    const quint64 folder = m_folderGeneration;
    m_pageFetching = true;
    browsingStarted();
    const bool started = startWatchedJob(
        m_jobs, this,
        [url]() {
            PageAnswer answer;
            const ServiceAnswer reply = ServiceRequest::get(url);
            if (!readable(reply))
                return answer;
            parser_collect_music reader;
            answer.tracks = takeRecords(reader.readAnswer(reply.body));
            answer.pageCount = reader.pagecount;
            answer.recordCount = reader.recordcount;
            answer.ok = true;
            return answer;
        },
        [this, member, folder, page](const PageAnswer &answer) { applyPage(member, folder, page, answer); });
    // Both marks were set before the job was tried. Left set, m_pageFetching would block further
    // pages of this folder.
    if (!started) {
        m_pageFetching = false;
        browsingEnded(folder);
    }
    return started;
}

void CloudFavourites::applyPage(quint64 member, quint64 folder, int page, const PageAnswer &answer)
{
    // A stale answer leaves before m_pageFetching is cleared, because by now the flag may belong
    // to a page of the newer folder.
    if (member != m_memberGeneration || folder != m_folderGeneration)
        return;
    m_pageFetching = false;
    // m_nextPage is not advanced on a failure, so fetchNextPage() leads to the same page again.
    if (!answer.ok) {
        // A later page: rows, placeholder and paging stay for a retry. A
        // first page: nothing is kept, and the next visit asks again.
        emit pageFailed(page);
        emit notice(kPageFailed);
        browsingEnded(folder);
        return;
    }

    // Page 1 asked again after rows left the folder adds to what is held.
    const bool replaced = m_nextPage <= 1 || !m_collectMusicList;
    // A page asked again brings only the tracks that moved up into it: the
    // next one follows by itself, so that a click brings a page's worth.
    const bool catchingUp = !replaced && page < m_nextPage;
    if (replaced) {
        if (m_collectMusicList)
            qDeleteAll(*m_collectMusicList);
        else
            m_collectMusicList = new QList<Entity_Music *>;
        m_collectMusicList->clear();
    }
    // The placeholder goes wherever a drag put it.
    for (int i = m_collectMusicList->size() - 1; i >= 0; --i) {
        if (isPlaceholder(m_collectMusicList->at(i)))
            delete m_collectMusicList->takeAt(i);
    }
    // Collects the rows new to the cache for the signal. They are the cache's own objects, which
    // it deletes when the folder is dropped or the tracks are forgotten.
    QList<Entity_Music *> fresh;
    for (const Entity_Music &music : answer.tracks) {
        // A track added here meanwhile may come again with a later page, and
        // a page asked again holds tracks already loaded.
        if (!replaced && holdsMusic(m_collectMusicList, music.musicid))
            continue;
        auto *copy = new Entity_Music(music);
        m_collectMusicList->append(copy);
        fresh << copy;
    }
    m_pageCount = answer.pageCount;
    m_recordCount = answer.recordCount;
    m_nextPage = page + 1;
    // The service does not state a page size, so it is taken from the first page, and only when
    // more pages follow: a lone page may be short and would give too small a size.
    if (page == 1 && m_pageCount > 1)
        m_pageSize = answer.tracks.size();
    // Recomputed from the page's position rather than added up, so a page asked again is not
    // counted twice. With pages of 20, a third page of 7 tracks gives 2 * 20 + 7 = 47.
    if (m_pageSize > 0)
        m_loadedCount = (page - 1) * m_pageSize + int(answer.tracks.size());
    if (m_pageCount > 1 && page < m_pageCount) {
        Entity_Music *more = makePlaceholder(m_recordCount);
        m_collectMusicList->append(more);
        fresh << more;
    }
    emit pageArrived(page, fresh, replaced);
    browsingEnded(folder);
    // The folder is compared again because a slot run by the signals above may have opened another
    // one. The page size and count were updated first, as pageAfterLoaded() reads them.
    if (catchingUp && folder == m_folderGeneration && m_nextPage <= m_pageCount)
        startPage(pageAfterLoaded());
}

// --- members --------------------------------------------------------------------

void CloudFavourites::memberSignedIn()
{
    // The folder id is kept, so that the next fetchFolders() can reopen that folder if the new
    // list has it and fall back to the latest favourites if not.
    ++m_memberGeneration;
    dropCloudState();
}

void CloudFavourites::memberSignedOut()
{
    ++m_memberGeneration;
    dropCloudState();
    CollectFolders::drop();
}

// --- tracks ---------------------------------------------------------------------------

void CloudFavourites::collectTracks(const QString &folderId, const QList<Entity_Music> &tracks)
{
    startTrackAction(TrackAction::Add, folderId, tracks);
}

void CloudFavourites::moveTracks(const QString &folderId, const QList<Entity_Music> &tracks)
{
    startTrackAction(TrackAction::Move, folderId, tracks);
}

void CloudFavourites::removeTracks(const QList<Entity_Music> &tracks)
{
    startTrackAction(TrackAction::Remove, QString(), tracks);
}

// Common path of add, move and remove. The tracks are captured by value, so the answer can be
// applied even if the cached rows they came from have been deleted meanwhile.
void CloudFavourites::startTrackAction(TrackAction action, const QString &folderId, const QList<Entity_Music> &tracks)
{
    const QString name = memberName();
    if (name.isEmpty() || tracks.isEmpty())
        return;
    const QString ids = joinedIds(tracks);
    QString url;
    switch (action) {
    case TrackAction::Add:
        url = ServiceQuery::collectMusicAdd(name, folderId, ids);
        break;
    case TrackAction::Move:
        url = ServiceQuery::collectMusicMove(name, folderId, ids);
        break;
    case TrackAction::Remove:
        url = ServiceQuery::collectMusicDelete(name, ids);
        break;
    }
    if (url.isEmpty())
        return;
    const quint64 member = m_memberGeneration;
    const quint64 folder = m_folderGeneration;
    // An empty folder id, as removeTracks() passes, converts to 0; the target is used only for
    // Add.
    const qint64 target = folderId.toLongLong();
    startWatchedJob(
        m_jobs, this,
        [url]() { return fetchActionAnswer(url); },
        [this, action, member, folder, target, tracks](const ActionAnswer &answer) {
            applyTrackAction(action, member, folder, target, tracks, answer);
        });
}

void CloudFavourites::applyTrackAction(TrackAction action, quint64 member, quint64 folder, qint64 folderId,
                                       const QList<Entity_Music> &tracks, const ActionAnswer &answer)
{
    // Only the member is checked here: the change was made at the service whatever folder shows
    // now, and the member should still hear how it went.
    if (member != m_memberGeneration)
        return;
    if (!answer.answered) {
        emit notice(action == TrackAction::Add    ? QStringLiteral("音乐收藏失败.")
                    : action == TrackAction::Move ? QStringLiteral("音乐移动收藏失败.")
                                                  : QStringLiteral("删除收藏音乐失败，请稍后再试."));
        return;
    }
    // A backValue other than "1" is a refusal; the service's own text is shown and the cache stays
    // as it is.
    if (answer.result.backValue != QLatin1String("1")) {
        emit notice(answer.result.backInfo);
        return;
    }
    QList<qint64> ids;
    for (const Entity_Music &music : tracks)
        ids << music.musicid;

    switch (action) {
    case TrackAction::Add:
        // Only 0 means that the list shown already held all the tracks. The -1 for a list that
        // does not show the target falls through to the service's message.
        if (takeCollectedTracks(folderId, tracks) == 0) {
            emit notice(QStringLiteral("音乐已经收藏过."));
            return;
        }
        emit notice(answer.result.backInfo);
        return;
    case TrackAction::Move:
        // The rows left the folder they were moved out of, if it still shows.
        if (folder == m_folderGeneration)
            forgetTracks(ids);
        emit notice(QStringLiteral("音乐已移动收藏."));
        return;
    case TrackAction::Remove:
        // The delete query names no folder, so the ids are taken out of whichever list is held
        // now, even if another folder was opened meanwhile.
        forgetTracks(ids);
        emit notice(answer.result.backInfo);
        return;
    }
}

// Returns -1 when the list held does not show that folder, 0 when nothing was new, else the number
// added. With 1, 2 and the placeholder held, adding 2, 3, 3 puts one copy of 3 at index 2 and
// returns 1.
int CloudFavourites::takeCollectedTracks(qint64 folderId, const QList<Entity_Music> &tracks)
{
    // Only the folder the tracks went to, or the latest favourites, shows them.
    if (!m_collectMusicList || (m_collectFolderId != folderId && m_collectFolderId != -1))
        return -1;
    QList<Entity_Music *> fresh;
    for (const Entity_Music &music : tracks) {
        if (holdsMusic(m_collectMusicList, music.musicid))
            continue;
        // The selection itself may name a track twice, which holdsMusic() cannot see because the
        // new rows are not in the cache yet.
        bool twice = false;
        for (const Entity_Music *added : qAsConst(fresh))
            twice = twice || added->musicid == music.musicid;
        if (!twice)
            fresh << new Entity_Music(music);
    }
    if (fresh.isEmpty())
        return 0;
    // Added before the placeholder, which stays last.
    int at = m_collectMusicList->size();
    while (at > 0 && isPlaceholder(m_collectMusicList->at(at - 1)))
        --at;
    for (int i = 0; i < fresh.size(); ++i)
        m_collectMusicList->insert(at + i, fresh.at(i));
    emit tracksAdded(fresh);
    return fresh.size();
}

void CloudFavourites::forgetTracks(const QList<qint64> &musicIds)
{
    if (m_collectMusicList) {
        // Runs from the end so that takeAt() shifts only rows already looked at.
        for (int i = m_collectMusicList->size() - 1; i >= 0; --i) {
            const Entity_Music *music = m_collectMusicList->at(i);
            if (!isPlaceholder(music) && musicIds.contains(music->musicid)) {
                delete m_collectMusicList->takeAt(i);
                // Asking a page too early only brings tracks already held;
                // too late would skip some.
                if (m_loadedCount > 0)
                    --m_loadedCount;
            }
        }
    }
    // Sent even when there is no cache or no row matched, so a receiver must cope with ids it does
    // not show.
    emit tracksDropped(musicIds);
}

// --- folders ---------------------------------------------------------------------------

void CloudFavourites::createFolder(const QString &name)
{
    // The default folder's name is reserved, since isDefaultFolder() recognises that folder by
    // name alone; renameFolder() refuses it for the same reason.
    if (name.trimmed().isEmpty() || name == kDefaultFolder)
        return;
    startFolderAction(FolderAction::Create, 0, name);
}

void CloudFavourites::renameFolder(qint64 folderId, const QString &name)
{
    if (folderId <= 0 || name.trimmed().isEmpty() || name == kDefaultFolder)
        return;
    startFolderAction(FolderAction::Rename, folderId, name);
}

void CloudFavourites::deleteFolder(qint64 folderId)
{
    if (folderId > 0)
        startFolderAction(FolderAction::Delete, folderId, QString());
}

void CloudFavourites::clearFolder(qint64 folderId)
{
    if (folderId > 0)
        startFolderAction(FolderAction::Clear, folderId, QString());
}

void CloudFavourites::startFolderAction(FolderAction action, qint64 folderId, const QString &name)
{
    const QString member = memberName();
    if (member.isEmpty())
        return;
    const QString id = QString::number(folderId);
    QString url;
    switch (action) {
    case FolderAction::Create:
        url = ServiceQuery::collectFolderAdd(member, name);
        break;
    case FolderAction::Rename:
        url = ServiceQuery::collectFolderUpdate(member, id, name);
        break;
    case FolderAction::Delete:
        url = ServiceQuery::collectFolderDelete(member, id);
        break;
    case FolderAction::Clear:
        url = ServiceQuery::collectFolderClear(member, id);
        break;
    }
    if (url.isEmpty())
        return;
    // The folder generation is not captured: these changes concern the member's folder list, and
    // the shown folder is compared by id when the answer comes.
    const quint64 generation = m_memberGeneration;
    startWatchedJob(
        m_jobs, this,
        [url]() { return fetchActionAnswer(url); },
        [this, action, generation, folderId, name](const ActionAnswer &answer) {
            applyFolderAction(action, generation, folderId, name, answer);
        });
}

void CloudFavourites::applyFolderAction(FolderAction action, quint64 member, qint64 folderId, const QString &name,
                                        const ActionAnswer &answer)
{
    if (member != m_memberGeneration)
        return;
    if (!answer.answered) {
        switch (action) {
        case FolderAction::Create:
            emit notice(QStringLiteral("创建收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Rename:
            emit notice(QStringLiteral("重命名收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Delete:
            emit notice(QStringLiteral("删除收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Clear:
            emit notice(QStringLiteral("清空收藏夹失败，请稍后再试."));
            break;
        }
        return;
    }
    if (answer.result.backValue != QLatin1String("1")) {
        emit notice(answer.result.backInfo);
        return;
    }

    QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    switch (action) {
    case FolderAction::Create: {
        // The new folder's id comes from the answer. Text that is not a number converts to 0, and
        // the list is then left without an entry that could not be opened by id.
        const qint64 id = answer.result.ZJID.toLongLong();
        if (id <= 0)
            return;
        if (!folders) {
            CollectFolders::install({});
            // The pointer was read before install() and is null, so it has to be read again.
            folders = GlobalVariables::g_CollectFolderList;
        }
        auto *created = new Entity_Folder;
        created->id = id;
        created->folder_name = name;
        created->music_count = 0;
        folders->append(created);
        return;
    }
    case FolderAction::Rename:
        if (folders) {
            for (Entity_Folder *entry : *folders) {
                if (entry->id == folderId)
                    entry->folder_name = name;
            }
        }
        // The name is kept twice, in the folder list and for the folder shown. The tracks do not
        // change, so nothing is loaded again.
        if (folderId == m_collectFolderId) {
            m_collectFolderName = name;
            emit folderRenamed(name);
        }
        return;
    case FolderAction::Delete:
        if (folders) {
            // The entry must leave the list before the next folder is chosen, or first() could
            // give the deleted one. With folders 4 and 7, deleting 4 while it shows opens 7.
            for (int i = 0; i < folders->size(); ++i) {
                if (folders->at(i)->id == folderId) {
                    delete folders->takeAt(i);
                    break;
                }
            }
        }
        // The folder shown went: the first one left, or the latest favourites.
        if (folderId == m_collectFolderId) {
            if (folders && !folders->isEmpty())
                openFolder(folders->first()->id);
            else
                openLatest();
        }
        return;
    case FolderAction::Clear:
        if (folderId == m_collectFolderId) {
            dropCloudState();
            // An empty list, unlike a null one, lets takeCollectedTracks() add tracks to the
            // cleared folder at once. dropCloudState() has already freed the old list.
            m_collectMusicList = new QList<Entity_Music *>;
            // Marks the folder as fully loaded without a request: page 2 lies beyond the page
            // count of 1, so startPage() refuses it.
            m_nextPage = 2;
            emit folderCleared();
        }
        return;
    }
}
