// The favourites side of the my-music page: the member's cloud folders and
// their tracks page by page, the track commands (collect, move, remove,
// download) and the folder commands (create, rename, delete, empty).
//
// Every request runs as a watched job of its own. What a job sends is
// copied on the GUI thread when the command starts (member name, ids, page,
// folder name); what comes back is handed to the command's handler by
// value. A handler first checks the generations its job was started under:
// an answer meant for a member who has signed out, or for a folder no
// longer shown, changes and shows nothing.

#include "pages/m_music_widget3.h"

#include <memory>

#include <QAction>
#include <QChildEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QXmlStreamReader>

#include "account/signindialog.h"
#include "widgets/dialogowner.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "pages/playlisttitlebar.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "service/collectfolders.h"
#include "service/entity_result.h"
#include "service/pagemessage.h"
#include "service/parser_collect_action.h"
#include "service/parser_collect_folder.h"
#include "service/parser_collect_music.h"
#include "service/servicequery.h"
#include "service/servicerequest.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/watchedjob.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "widgets/qlightboxwidget.h"
#include "utility/takerecords.h"
#include "widgets/dialogplacement.h"
#include "widgets/menutext.h"

struct M_Music_Widget3::FolderAnswer
{
    bool ok = false;
    QList<Entity_Folder> folders;
};

struct M_Music_Widget3::PageAnswer
{
    bool ok = false;
    QList<Entity_Music> tracks;
    int pageCount = 1;
    int recordCount = 0;
};

struct M_Music_Widget3::ActionAnswer
{
    bool answered = false;
    Entity_Result result;
};

namespace {

using GlobalVariables::toast;

const QString kDefaultFolder = QStringLiteral("默认歌单");
const QString kMoreRow = QStringLiteral("-99");
const QString kPageFailed = QStringLiteral("收藏音乐加载失败，请稍后再试.");

bool isPlaceholder(const Entity_Music *music)
{
    return music && music->playtime == kMoreRow;
}

bool isPlaceholder(const PlayListItem *item)
{
    return item && item->value(PlayListItem::PlayTime) == kMoreRow;
}

// The row that offers the next page.
Entity_Music *makePlaceholder(int recordCount)
{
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
    QXmlStreamReader xml(answer.body);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError();
}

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
        if (!isPlaceholder(music) && music->musicid == musicId)
            return true;
    }
    return false;
}

} // namespace

M_Music_Widget3::ActionAnswer M_Music_Widget3::fetchActionAnswer(const QString &url)
{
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

QString M_Music_Widget3::memberName()
{
    return GlobalVariables::currentUserInfo ? GlobalVariables::currentUserInfo->HYname : QString();
}

QList<qint64> M_Music_Widget3::collectCacheIds() const
{
    QList<qint64> ids;
    if (m_collectMusicList) {
        for (const Entity_Music *music : *m_collectMusicList)
            ids << music->musicid;
    }
    return ids;
}

AddfolderDialog *M_Music_Widget3::collectFolderDialog() const
{
    return m_addFolderDialog.data();
}

DownloadDialog *M_Music_Widget3::downloadDialog() const
{
    return m_dialogs ? m_dialogs->last<DownloadDialog>(DialogOwner::Download) : nullptr;
}

DownloadBatchDialog *M_Music_Widget3::downloadBatchDialog() const
{
    return m_downloadBatchDialog.data();
}

SigninDialog *M_Music_Widget3::signinDialog() const
{
    return m_dialogs ? m_dialogs->last<SigninDialog>(DialogOwner::Signin) : nullptr;
}

bool M_Music_Widget3::cloudRowsShown() const
{
    return GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect && m_cloudModel && m_shown == m_cloudModel;
}

void M_Music_Widget3::setShownMenuIds()
{
    // Both menus act on the folder shown; "默认歌单" is marked -2 in both.
    const qint64 menuId = m_collectFolderName == kDefaultFolder ? -2 : m_collectFolderId;
    m_listWidget->cloudFolderId = menuId;
    m_titleBar->setCollectFolder(m_collectFolderId, m_collectFolderName);
}

void M_Music_Widget3::showCloudRows(const QString &title)
{
    if (!m_manager)
        return;
    m_listWidget->paintBlocked = true;
    m_manager->readPlayLists(m_collectMusicList ? m_collectMusicList : static_cast<QList<Entity_Music *> *>(nullptr));
    if (m_manager->selectedPlayList() && m_listWidget->model() != m_manager->selectedPlayList())
        m_listWidget->setModel(m_manager->selectedPlayList());
    m_listWidget->paintBlocked = false;
    m_cloudModel = m_manager->selectedPlayList();
    m_countTitle = title;
    writeCountLine();
    m_listWidget->update();
}

// What the favourites of one member, or one folder, leave behind: no
// cache, fresh paging, no job of theirs pending.
void M_Music_Widget3::dropCloudState()
{
    ++m_folderGeneration;
    m_browsingJobs = 0;
    m_pageFetching = false;
    m_lightBox->hide();
    if (m_collectMusicList) {
        qDeleteAll(*m_collectMusicList);
        delete m_collectMusicList;
        m_collectMusicList = nullptr;
    }
    m_pageCount = 1;
    m_nextPage = 1;
    m_recordCount = 0;
}

void M_Music_Widget3::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    if (event->added() && m_lightBox && event->child() != m_lightBox)
        showOverlay();
}

void M_Music_Widget3::showOverlay()
{
    // It covers the favourites only, never a local list shown meanwhile.
    if (m_browsingJobs > 0 && GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect)
        m_lightBox->show();
}

void M_Music_Widget3::browsingEnded(quint64 folder)
{
    if (folder != m_folderGeneration)
        return;
    if (m_browsingJobs > 0)
        --m_browsingJobs;
    if (m_browsingJobs == 0)
        m_lightBox->hide();
}

// --- browsing ---------------------------------------------------------------------

void M_Music_Widget3::loadCollectList()
{
    m_shownFolderId = 0;
    m_listWidget->setAcceptDrops(false);
    if (memberName().isEmpty()) {
        showView(View::SignIn);
        return;
    }
    showView(View::List);
    setShownMenuIds();
    if (m_collectMusicList) {
        // Shown again as it was left, without a request (one still on its
        // way keeps the overlay).
        showCloudRows(m_collectFolderName);
        showOverlay();
        return;
    }
    // No rows of another list stay under the favourites' commands.
    showCloudRows(m_collectFolderName);
    if (m_browsingJobs > 0) {
        showOverlay();
        return;
    }
    startFolderList();
}

void M_Music_Widget3::startFolderList()
{
    const QString name = memberName();
    if (name.isEmpty())
        return;
    const quint64 member = m_memberGeneration;
    const quint64 folder = m_folderGeneration;
    const QString url = ServiceQuery::collectFolders(name, true);
    ++m_browsingJobs;
    showOverlay();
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
    if (!started)
        browsingEnded(folder);
}

void M_Music_Widget3::applyFolderList(quint64 member, quint64 folder, const FolderAnswer &answer)
{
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
        if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
            for (const Entity_Folder *entry : *folders)
                found = found || entry->id == m_collectFolderId;
        }
        if (found) {
            GetCollectFolderMusicData(m_collectFolderId);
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

void M_Music_Widget3::GetCollectFolderMusicData(qint64 folderId)
{
    if (memberName().isEmpty())
        return;
    if (folderId <= 0) {
        openLatest();
        return;
    }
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
    setShownMenuIds();
    startPage(1);
}

void M_Music_Widget3::openLatest()
{
    dropCloudState();
    m_collectFolderId = -1;
    m_collectFolderName.clear();
    setShownMenuIds();
    startPage(1);
}

void M_Music_Widget3::act_Collect_Share()
{
    if (memberName().isEmpty())
        return;
    dropCloudState();
    m_collectFolderId = -1;
    m_collectFolderName.clear();
    setShownMenuIds();
    // Without a cache the tab fetches the folder list and then the latest
    // favourites.
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect)
        loadCollectList();
    else
        startFolderList();
}

bool M_Music_Widget3::startPage(int page)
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
    ++m_browsingJobs;
    showOverlay();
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
    if (!started) {
        m_pageFetching = false;
        browsingEnded(folder);
    }
    return started;
}

void M_Music_Widget3::applyPage(quint64 member, quint64 folder, int page, const PageAnswer &answer)
{
    if (member != m_memberGeneration || folder != m_folderGeneration)
        return;
    m_pageFetching = false;
    const bool onTab = GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect && !memberName().isEmpty();
    if (!answer.ok) {
        // A later page: rows, placeholder and paging stay for a retry. A
        // first page: an empty list, and the next visit asks again.
        if (page == 1 && onTab)
            showCloudRows(m_collectFolderName);
        toast(kPageFailed);
        browsingEnded(folder);
        return;
    }

    if (page == 1 || !m_collectMusicList) {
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
    QList<Entity_Music *> fresh;
    for (const Entity_Music &music : answer.tracks) {
        // A track added here meanwhile may come again with a later page.
        if (page > 1 && holdsMusic(m_collectMusicList, music.musicid))
            continue;
        auto *copy = new Entity_Music(music);
        m_collectMusicList->append(copy);
        fresh << copy;
    }
    m_pageCount = answer.pageCount;
    m_recordCount = answer.recordCount;
    m_nextPage = page + 1;
    if (m_pageCount > 1 && page < m_pageCount) {
        Entity_Music *more = makePlaceholder(m_recordCount);
        m_collectMusicList->append(more);
        fresh << more;
    }

    if (onTab) {
        if (page == 1 || !cloudRowsShown()) {
            showCloudRows(m_collectFolderName);
        } else {
            for (int row = m_shown->count() - 1; row >= 0; --row) {
                if (isPlaceholder(m_shown->item(row)))
                    m_shown->removeAt(row);
            }
            m_manager->appendPlayLists(&fresh);
            m_listWidget->updateList();
            writeCountLine();
        }
    }
    browsingEnded(folder);
}

// --- sign-in and sign-out --------------------------------------------------------

void M_Music_Widget3::handleLogined()
{
    // Whoever signed in, nothing of an earlier member stays.
    ++m_memberGeneration;
    dropCloudState();
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect)
        loadCollectList();
}

void M_Music_Widget3::handleLogout()
{
    ++m_memberGeneration;
    dropCloudState();
    if (m_addFolderDialog)
        m_addFolderDialog->close();
    // The member's rows leave the list shown; the folder id stays, so the
    // same member finds the folder again.
    if (m_cloudModel && m_shown == m_cloudModel && m_manager) {
        m_listWidget->paintBlocked = true;
        m_manager->readPlayLists(static_cast<QList<Entity_Music *> *>(nullptr));
        if (m_manager->selectedPlayList() && m_listWidget->model() != m_manager->selectedPlayList())
            m_listWidget->setModel(m_manager->selectedPlayList());
        m_listWidget->paintBlocked = false;
    }
    m_cloudModel = nullptr;
    CollectFolders::drop();
    if (GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect)
        showView(View::SignIn);
}

// --- tracks ---------------------------------------------------------------------------

QList<Entity_Music> M_Music_Widget3::selectedCloudTracks() const
{
    QList<Entity_Music> tracks;
    if (!m_shown)
        return tracks;
    const QList<int> rows = m_shown->selectedIndexes();
    for (int row : rows) {
        if (isPlaceholder(m_shown->item(row)))
            continue;
        if (Entity_Music *music = m_shown->itemMusic(row)) {
            if (music->musicid > 0)
                tracks << *music;
            delete music;
        }
    }
    return tracks;
}

void M_Music_Widget3::addCollectMusic(QString json)
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(json, &ok);
    Entity_Music *music = ok && !records.isEmpty() ? PageMessage::musicFromRecord(records.last()) : nullptr;
    if (!music || music->musicid <= 0) {
        delete music;
        toast(QStringLiteral("音乐收藏失败."));
        return;
    }
    const Entity_Music track = *music;
    delete music;
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    Collect_Clicked({track}, false, desktop.width() / 2, desktop.height() / 2 - 200);
}

void M_Music_Widget3::Collect_Clicked(const QList<Entity_Music> &tracks, bool move, int x, int y)
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    const QPointer<QMenu> menu = new QMenu(this);
    QAction *heading = menu->addAction(QStringLiteral("添加云收藏"));
    heading->setEnabled(false);
    menu->addSeparator();
    const quint64 member = m_memberGeneration;
    if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
        for (const Entity_Folder *folder : *folders) {
            const QString id = QString::number(folder->id);
            connect(menu->addAction(menuText(folder->folder_name)), &QAction::triggered, this,
                    [this, id, tracks, move, member] {
                        if (member == m_memberGeneration)
                            startTrackAction(move ? TrackAction::Move : TrackAction::Add, id, tracks);
                    });
        }
    }
    // The page (and the menu with it) may go during the menu's loop: only
    // the guarded menu is read after it.
    menu->exec(mapToGlobal(QPoint(x + 30, y)));
    delete menu.data();
}

void M_Music_Widget3::slot_Collect_Clicked(int row, int x, int y)
{
    collectRowClicked(row, false, x, y);
}

bool M_Music_Widget3::cloudRowTrack(int row, Entity_Music *track) const
{
    PlayListItem *item = m_shown ? m_shown->item(row) : nullptr;
    if (!item || isPlaceholder(item))
        return false;
    const std::unique_ptr<Entity_Music> music(m_shown->itemMusic(row));
    if (!music || music->musicid <= 0)
        return false;
    *track = *music;
    return true;
}

void M_Music_Widget3::collectRowClicked(int row, bool move, int x, int y)
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    Entity_Music track;
    if (cloudRowTrack(row, &track))
        Collect_Clicked({track}, move, x, y);
}

void M_Music_Widget3::slot_MoveCollect_Clicked(int row, int x, int y)
{
    collectRowClicked(row, true, x, y);
}

void M_Music_Widget3::slot_DeleteCollect_Clicked(int row)
{
    if (memberName().isEmpty())
        return;
    Entity_Music track;
    if (cloudRowTrack(row, &track))
        startTrackAction(TrackAction::Remove, QString(), {track});
}

void M_Music_Widget3::slot_Act_AddInternetCollect(QString folderId)
{
    if (memberName().isEmpty() || !ServiceQuery::isDecimalId(folderId) || folderId.toLongLong() <= 0)
        return;
    const QList<Entity_Music> tracks = selectedCloudTracks();
    if (!tracks.isEmpty())
        startTrackAction(TrackAction::Add, folderId, tracks);
}

void M_Music_Widget3::slot_Act_DeleteInternetList()
{
    if (memberName().isEmpty())
        return;
    const QList<Entity_Music> tracks = selectedCloudTracks();
    if (!tracks.isEmpty())
        startTrackAction(TrackAction::RemoveBatch, QString(), tracks);
}

void M_Music_Widget3::startTrackAction(TrackAction action, const QString &folderId, const QList<Entity_Music> &tracks)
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
    case TrackAction::RemoveBatch:
        url = ServiceQuery::collectMusicDelete(name, ids);
        break;
    }
    if (url.isEmpty())
        return;
    const quint64 member = m_memberGeneration;
    const quint64 folder = m_folderGeneration;
    const qint64 target = folderId.toLongLong();
    startWatchedJob(
        m_jobs, this,
        [url]() { return fetchActionAnswer(url); },
        [this, action, member, folder, target, tracks](const ActionAnswer &answer) {
            applyTrackAction(action, member, folder, target, tracks, answer);
        });
}

void M_Music_Widget3::applyTrackAction(TrackAction action, quint64 member, quint64 folder, qint64 folderId,
                                       const QList<Entity_Music> &tracks, const ActionAnswer &answer)
{
    if (member != m_memberGeneration)
        return;
    if (!answer.answered) {
        toast(action == TrackAction::Add    ? QStringLiteral("音乐收藏失败.")
              : action == TrackAction::Move ? QStringLiteral("音乐移动收藏失败.")
                                            : QStringLiteral("删除收藏音乐失败，请稍后再试."));
        return;
    }
    if (answer.result.backValue != QLatin1String("1")) {
        toast(answer.result.backInfo);
        return;
    }
    QList<qint64> ids;
    for (const Entity_Music &music : tracks)
        ids << music.musicid;

    switch (action) {
    case TrackAction::Add: {
        // Only the folder the tracks went to, or the latest favourites, shows them.
        if (m_collectMusicList && (m_collectFolderId == folderId || m_collectFolderId == -1)) {
            QList<Entity_Music *> fresh;
            for (const Entity_Music &music : tracks) {
                if (holdsMusic(m_collectMusicList, music.musicid))
                    continue;
                bool twice = false;
                for (const Entity_Music *added : qAsConst(fresh))
                    twice = twice || added->musicid == music.musicid;
                if (!twice)
                    fresh << new Entity_Music(music);
            }
            if (fresh.isEmpty()) {
                toast(QStringLiteral("音乐已经收藏过."));
                return;
            }
            // Added before the placeholder, which stays last.
            int at = m_collectMusicList->size();
            while (at > 0 && isPlaceholder(m_collectMusicList->at(at - 1)))
                --at;
            for (int i = 0; i < fresh.size(); ++i)
                m_collectMusicList->insert(at + i, fresh.at(i));
            if (cloudRowsShown()) {
                QList<PlayListItem *> items;
                for (const Entity_Music *music : qAsConst(fresh))
                    items << TrackConversion::itemFromMusic(*music);
                QList<PlayListItem *> more;
                for (int row = m_shown->count() - 1; row >= 0; --row) {
                    PlayListItem *item = m_shown->item(row);
                    if (isPlaceholder(item)) {
                        Entity_Music *record = m_shown->itemMusic(row);
                        if (record)
                            more.prepend(TrackConversion::itemFromMusic(*record));
                        delete record;
                        m_shown->removeAt(row);
                    }
                }
                m_shown->add(items + more);
                m_listWidget->updateList();
            }
        }
        toast(answer.result.backInfo);
        return;
    }
    case TrackAction::Move:
        // The rows left the folder they were moved out of, if it still shows.
        if (folder == m_folderGeneration)
            dropCloudTracks(ids);
        toast(QStringLiteral("音乐已移动收藏."));
        return;
    case TrackAction::Remove:
    case TrackAction::RemoveBatch:
        dropCloudTracks(ids);
        toast(answer.result.backInfo);
        return;
    }
}

void M_Music_Widget3::dropCloudTracks(const QList<qint64> &musicIds)
{
    if (m_collectMusicList) {
        for (int i = m_collectMusicList->size() - 1; i >= 0; --i) {
            const Entity_Music *music = m_collectMusicList->at(i);
            if (!isPlaceholder(music) && musicIds.contains(music->musicid))
                delete m_collectMusicList->takeAt(i);
        }
    }
    if (!cloudRowsShown())
        return;
    for (int row = m_shown->count() - 1; row >= 0; --row) {
        PlayListItem *item = m_shown->item(row);
        if (!isPlaceholder(item) && musicIds.contains(item->value(PlayListItem::MusicId).toLongLong()))
            m_shown->removeAt(row);
    }
    m_listWidget->updateList();
}

void M_Music_Widget3::slot_Download_Clicked(int row)
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    PlayListItem *item = m_shown ? m_shown->item(row) : nullptr;
    if (!item || isPlaceholder(item))
        return;
    Entity_Music *music = m_shown->itemMusic(row);
    if (!music)
        return;
    std::unique_ptr<Entity_Music> record(music);
    if (m_dialogs)
        m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {},
                                        [&record](DownloadDialog *dialog) { dialog->reloadCenter(record.release()); });
}

void M_Music_Widget3::slot_Act_DownloadInternetList()
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    if (!m_shown)
        return;
    // The dialog takes the selected rows: never the placeholder.
    for (int row = 0; row < m_shown->count(); ++row) {
        if (isPlaceholder(m_shown->item(row)) && m_shown->isSelected(row))
            m_shown->setSelected(row, false);
    }
    if (m_shown->selectedIndexes().isEmpty())
        return;
    auto *dialog = new DownloadBatchDialog(this);
    m_downloadBatchDialog = dialog;
    dialog->setDialogOwner(m_dialogs);
    connect(dialog, &DownloadBatchDialog::signal_ChongJi, this, &M_Music_Widget3::signal_ChongJi);
    connect(dialog, &DownloadBatchDialog::signal_BuyJinBi, this, &M_Music_Widget3::signal_BuyJinBi);
    connect(dialog, &DownloadBatchDialog::signal_ChangeUser, this, &M_Music_Widget3::signal_ChangeUser);
    // Once queued, the window stays on this page.
    dialog->setList(QStringLiteral("part"));
    dialog->show();
}

// --- folders ---------------------------------------------------------------------------

bool M_Music_Widget3::askQuestion(const QString &text)
{
    const QPointer<MsgBox> box = GlobalVariables::msg_box;
    if (!box)
        return false;
    box->setInfo(QStringLiteral("问题"), text, QPixmap(QStringLiteral(":/sysButton/attention")), false);
    // The page may go during the box's loop: after it only the guard and
    // the copied answer are read.
    const QPointer<M_Music_Widget3> alive(this);
    const bool accepted = box->exec() == QDialog::Accepted;
    return alive && accepted;
}

void M_Music_Widget3::openFolderPrompt(bool rename)
{
    if (m_addFolderDialog) {
        m_addFolderDialog->disconnect(this);
        m_addFolderDialog->close();
        m_addFolderDialog->deleteLater();
    }
    auto *dialog = new AddfolderDialog(this);
    m_addFolderDialog = dialog;
    // The folder is the one shown now, whatever shows when the name comes.
    const qint64 target = rename ? m_collectFolderId : 0;
    if (rename)
        dialog->setFolderInfo(QString::number(target), m_collectFolderName);
    const quint64 member = m_memberGeneration;
    connect(dialog, &AddfolderDialog::bntOKclicked, this,
            [this, member, target, rename](const QString &, const QString &name, const QString &) {
                if (member != m_memberGeneration)
                    return;
                act_Collect_Create(rename ? QString::number(target) : QString(), name,
                                   rename ? QStringLiteral("update") : QStringLiteral("add"));
            });
    centreOnDesktop(dialog);
    // Last statement: nothing of the page or the dialog is read after the
    // dialog's loop, where either may go.
    dialog->exec();
}

void M_Music_Widget3::slot_Act_CreateInternetList()
{
    if (memberName().isEmpty())
        return;
    openFolderPrompt(false);
}

void M_Music_Widget3::slot_Act_RenameInternetList()
{
    if (memberName().isEmpty() || m_collectFolderId <= 0 || m_collectFolderName == kDefaultFolder)
        return;
    openFolderPrompt(true);
}

void M_Music_Widget3::act_Collect_Create(QString folderID, QString folderName, QString actionType)
{
    if (memberName().isEmpty() || folderName.trimmed().isEmpty() || folderName == kDefaultFolder)
        return;
    if (actionType == QLatin1String("add")) {
        startFolderAction(FolderAction::Create, 0, folderName);
        return;
    }
    bool ok = false;
    const qint64 id = folderID.toLongLong(&ok);
    if (ok && id > 0)
        startFolderAction(FolderAction::Rename, id, folderName);
}

void M_Music_Widget3::act_Collect_Delete()
{
    const qint64 folderId = m_collectFolderId;
    if (memberName().isEmpty() || folderId <= 0 || m_collectFolderName == kDefaultFolder)
        return;
    const quint64 member = m_memberGeneration;
    if (!askQuestion(QStringLiteral("你真的要删除该收藏列表?")) || member != m_memberGeneration)
        return;
    startFolderAction(FolderAction::Delete, folderId, QString());
}

void M_Music_Widget3::act_Collect_Clear()
{
    const qint64 folderId = m_collectFolderId;
    if (memberName().isEmpty() || folderId <= 0)
        return;
    const quint64 member = m_memberGeneration;
    if (!askQuestion(QStringLiteral("你真的要清空该收藏列表?")) || member != m_memberGeneration)
        return;
    startFolderAction(FolderAction::Clear, folderId, QString());
}

void M_Music_Widget3::startFolderAction(FolderAction action, qint64 folderId, const QString &name)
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
    const quint64 generation = m_memberGeneration;
    startWatchedJob(
        m_jobs, this,
        [url]() { return fetchActionAnswer(url); },
        [this, action, generation, folderId, name](const ActionAnswer &answer) {
            applyFolderAction(action, generation, folderId, name, answer);
        });
}

void M_Music_Widget3::applyFolderAction(FolderAction action, quint64 member, qint64 folderId, const QString &name,
                                        const ActionAnswer &answer)
{
    if (member != m_memberGeneration)
        return;
    if (!answer.answered) {
        switch (action) {
        case FolderAction::Create:
            toast(QStringLiteral("创建收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Rename:
            toast(QStringLiteral("重命名收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Delete:
            toast(QStringLiteral("删除收藏夹失败，请稍后再试."));
            break;
        case FolderAction::Clear:
            toast(QStringLiteral("清空收藏夹失败，请稍后再试."));
            break;
        }
        return;
    }
    if (answer.result.backValue != QLatin1String("1")) {
        toast(answer.result.backInfo);
        return;
    }

    QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    switch (action) {
    case FolderAction::Create: {
        const qint64 id = answer.result.ZJID.toLongLong();
        if (id <= 0)
            return;
        if (!folders) {
            CollectFolders::install({});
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
        if (folderId == m_collectFolderId) {
            m_collectFolderName = name;
            setShownMenuIds();
            if (cloudRowsShown()) {
                m_countTitle = name;
                writeCountLine();
            }
        }
        return;
    case FolderAction::Delete:
        if (folders) {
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
                GetCollectFolderMusicData(folders->first()->id);
            else
                openLatest();
        }
        return;
    case FolderAction::Clear:
        if (folderId == m_collectFolderId) {
            dropCloudState();
            m_collectMusicList = new QList<Entity_Music *>;
            m_nextPage = 2;
            if (cloudRowsShown() || GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect)
                showCloudRows(m_collectFolderName);
        }
        return;
    }
}
