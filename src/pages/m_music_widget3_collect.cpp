// The favourites side of the my-music page: it shows the member's cloud
// folders and their tracks as its CloudFavourites fetches them page by
// page, and hands that machine the track commands (collect, move, remove)
// and the folder commands (create, rename, delete, empty). What it keeps is
// the view's own: the rows shown, the menus and prompts, the dialogs.
//
// A command prepared under one member (a menu, a prompt, a question)
// checks the machine's member generation before it starts, so that a
// member who signed out meanwhile sends nothing.

#include "pages/m_music_widget3.h"

#include <memory>

#include <QAction>
#include <QChildEvent>
#include <QApplication>
#include <QCursor>
#include <QMenu>

#include "account/signindialog.h"
#include "widgets/dialogowner.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "pages/favourites/cloudfavourites.h"
#include "pages/playlisttitlebar.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "service/collectfolders.h"
#include "service/pagemessage.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"
#include "utility/watchedjob.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/dialogplacement.h"
#include "widgets/menutext.h"

namespace {

using GlobalVariables::toast;

bool isPlaceholder(const PlayListItem *item)
{
    return CloudFavourites::isPlaceholder(item);
}

} // namespace

// --- state -----------------------------------------------------------------------

QString M_Music_Widget3::memberName()
{
    return CloudFavourites::memberName();
}

qint64 M_Music_Widget3::currentCollectFolderID() const
{
    return m_favourites->folderId();
}

QString M_Music_Widget3::currentCollectFolderName() const
{
    return m_favourites->folderName();
}

int M_Music_Widget3::collectPageCount() const
{
    return m_favourites->pageCount();
}

int M_Music_Widget3::collectNextPage() const
{
    return m_favourites->nextPage();
}

int M_Music_Widget3::collectRecordCount() const
{
    return m_favourites->recordCount();
}

bool M_Music_Widget3::hasCollectCache() const
{
    return m_favourites->cache() != nullptr;
}

QList<qint64> M_Music_Widget3::collectCacheIds() const
{
    return m_favourites->cacheIds();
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

bool M_Music_Widget3::onCollectTab() const
{
    return GlobalVariables::g_CurrentPage == GlobalVariables::Page_Collect;
}

bool M_Music_Widget3::cloudRowsShown() const
{
    return onCollectTab() && m_cloudModel && m_shown == m_cloudModel;
}

void M_Music_Widget3::setShownMenuIds()
{
    // Both menus act on the folder shown; "默认歌单" is marked -2 in both.
    const qint64 folderId = m_favourites->folderId();
    m_listWidget->cloudFolderId = m_favourites->isDefaultFolder() ? -2 : folderId;
    m_titleBar->setCollectFolder(folderId, m_favourites->folderName());
}

void M_Music_Widget3::showCloudRows(const QString &title)
{
    if (!m_manager)
        return;
    m_listWidget->paintBlocked = true;
    // The manager copies the records into items of its own.
    QList<Entity_Music *> rows;
    if (const QList<Entity_Music *> *cache = m_favourites->cache())
        rows = *cache;
    m_manager->readPlayLists(m_favourites->cache() ? &rows : static_cast<QList<Entity_Music *> *>(nullptr));
    if (m_manager->selectedPlayList() && m_listWidget->model() != m_manager->selectedPlayList())
        m_listWidget->setModel(m_manager->selectedPlayList());
    m_listWidget->paintBlocked = false;
    m_cloudModel = m_manager->selectedPlayList();
    m_countTitle = title;
    writeCountLine();
    m_listWidget->update();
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
    if (m_favourites && m_favourites->isBrowsing() && onCollectTab())
        loadingOverlay()->show();
}

void M_Music_Widget3::showBrowsing(bool busy)
{
    if (busy)
        showOverlay();
    else if (m_lightBox)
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
    if (m_favourites->cache()) {
        // Shown again as it was left, without a request (one still on its
        // way keeps the overlay).
        showCloudRows(m_favourites->folderName());
        showOverlay();
        return;
    }
    // No rows of another list stay under the favourites' commands.
    showCloudRows(m_favourites->folderName());
    if (m_favourites->isBrowsing()) {
        showOverlay();
        return;
    }
    m_favourites->fetchFolders();
}

void M_Music_Widget3::GetCollectFolderMusicData(qint64 folderId)
{
    m_favourites->openFolder(folderId);
}

void M_Music_Widget3::act_Collect_Share()
{
    if (memberName().isEmpty())
        return;
    m_favourites->forgetFolder();
    // Without a cache the tab fetches the folder list and then the latest
    // favourites.
    if (onCollectTab())
        loadCollectList();
    else
        m_favourites->fetchFolders();
}

void M_Music_Widget3::showPage(int, const QList<Entity_Music *> &fresh, bool replaced)
{
    if (!onCollectTab() || memberName().isEmpty())
        return;
    if (replaced || !cloudRowsShown()) {
        showCloudRows(m_favourites->folderName());
        return;
    }
    for (int row = m_shown->count() - 1; row >= 0; --row) {
        if (isPlaceholder(m_shown->item(row)))
            m_shown->removeAt(row);
    }
    QList<Entity_Music *> rows = fresh;
    m_manager->appendPlayLists(&rows);
    m_listWidget->updateList();
    writeCountLine();
}

void M_Music_Widget3::showPageFailure(int page)
{
    // A first page that failed leaves an empty list; a later one leaves the
    // rows for a retry.
    if (page == 1 && onCollectTab() && !memberName().isEmpty())
        showCloudRows(m_favourites->folderName());
}

// --- sign-in and sign-out --------------------------------------------------------

void M_Music_Widget3::handleLogined()
{
    // Whoever signed in, nothing of an earlier member stays.
    m_favourites->memberSignedIn();
    if (onCollectTab())
        loadCollectList();
}

void M_Music_Widget3::handleLogout()
{
    m_favourites->memberSignedOut();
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
    if (onCollectTab())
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
    runFolderMenu({track}, false, webMenuPlace());
}

QPoint M_Music_Widget3::webMenuPlace() const
{
    // The page's message says nothing of the element clicked; the click that
    // sent it is where the pointer is. A page can also send it on a key
    // press, the pointer then being anywhere on the screen.
    const QPoint pointer = QCursor::pos();
    const QWidget *under = QApplication::widgetAt(pointer);
    const QWidget *top = window();
    if (under && under->window() == top)
        return pointer;
    return top->mapToGlobal(top->rect().center());
}

void M_Music_Widget3::Collect_Clicked(const QList<Entity_Music> &tracks, bool move, int x, int y)
{
    runFolderMenu(tracks, move, mapToGlobal(QPoint(x + 30, y)));
}

void M_Music_Widget3::runFolderMenu(QList<Entity_Music> tracks, bool move, QPoint globalPos)
{
    if (memberName().isEmpty()) {
        login_button_Click();
        return;
    }
    const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    if (!folders) {
        // Not fetched yet (a sign-in moments ago, or one on a web page): the
        // member may well have folders, and a folder made now would stand in
        // the menus for all of them. They are fetched for the next try.
        toast(QStringLiteral("正在获取收藏列表，请稍后再试。"));
        fetchFolderList();
        return;
    }
    const QPointer<QMenu> menu = new QMenu(this);
    QAction *heading = menu->addAction(QStringLiteral("添加云收藏"));
    heading->setEnabled(false);
    menu->addSeparator();
    const quint64 member = m_favourites->memberGeneration();
    const QPointer<CloudFavourites> favourites = m_favourites;
    if (folders->isEmpty()) {
        // A heading alone reads as a broken menu: say there is no folder
        // yet, and offer to make one as the favourites list's own menu does.
        // The prompt opens once this menu's loop has ended.
        menu->addAction(QStringLiteral("暂无收藏列表"))->setEnabled(false);
        connect(menu->addAction(QStringLiteral("创建新列表")), &QAction::triggered, this, [this, favourites, member] {
            if (favourites && member == favourites->memberGeneration())
                QMetaObject::invokeMethod(this, &M_Music_Widget3::slot_Act_CreateInternetList, Qt::QueuedConnection);
        });
    } else {
        for (const Entity_Folder *folder : *folders) {
            const QString id = QString::number(folder->id);
            connect(menu->addAction(menuText(folder->folder_name)), &QAction::triggered, this,
                    [favourites, id, tracks, move, member] {
                        if (!favourites || member != favourites->memberGeneration())
                            return;
                        if (move)
                            favourites->moveTracks(id, tracks);
                        else
                            favourites->collectTracks(id, tracks);
                    });
        }
    }
    // The page (and the menu with it) may go during the menu's loop: the
    // entries' handlers hold copies and a guarded page, and after the loop
    // nothing but the guarded menu is read.
    menu->exec(globalPos);
    delete menu.data();
}

void M_Music_Widget3::fetchFolderList()
{
    if (m_fetchingFolders)
        return;
    const QString name = memberName();
    const quint64 member = m_favourites->memberGeneration();
    m_fetchingFolders = startWatchedJob(m_jobs, this, [name] { return CollectFolders::fetch(name); },
                                        [this, member](const std::optional<QList<Entity_Folder>> &folders) {
                                            m_fetchingFolders = false;
                                            // Another member's folders are not this one's, and
                                            // a failed request leaves the list unfetched.
                                            if (folders && member == m_favourites->memberGeneration())
                                                CollectFolders::install(*folders);
                                        });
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
        m_favourites->removeTracks({track});
}

void M_Music_Widget3::slot_Act_AddInternetCollect(QString folderId)
{
    if (memberName().isEmpty() || !ServiceQuery::isDecimalId(folderId) || folderId.toLongLong() <= 0)
        return;
    const QList<Entity_Music> tracks = selectedCloudTracks();
    if (!tracks.isEmpty())
        m_favourites->collectTracks(folderId, tracks);
}

void M_Music_Widget3::slot_Act_DeleteInternetList()
{
    if (memberName().isEmpty())
        return;
    const QList<Entity_Music> tracks = selectedCloudTracks();
    if (!tracks.isEmpty())
        m_favourites->removeTracks(tracks);
}

void M_Music_Widget3::favouriteRemoved(QString memberName, QString musicId)
{
    bool ok = false;
    const qint64 id = musicId.toLongLong(&ok);
    if (ok && !memberName.isEmpty() && memberName == this->memberName())
        m_favourites->forgetTracks({id});
}

void M_Music_Widget3::favouriteAdded(QString memberName, QString folderId, Entity_Music track)
{
    bool ok = false;
    const qint64 id = folderId.toLongLong(&ok);
    if (ok && track.musicid > 0 && !memberName.isEmpty() && memberName == this->memberName())
        m_favourites->takeCollectedTracks(id, {track});
}

void M_Music_Widget3::showAddedTracks(const QList<Entity_Music *> &fresh)
{
    if (!cloudRowsShown())
        return;
    // Added before the placeholder, which stays last.
    QList<PlayListItem *> items;
    for (const Entity_Music *music : fresh)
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

void M_Music_Widget3::dropShownTracks(const QList<qint64> &musicIds)
{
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
    // An earlier batch dialog stays open; it is only forgotten.
    auto *dialog = m_dialogs ? m_dialogs->make<DownloadBatchDialog>(DialogOwner::BatchDownload, this) : nullptr;
    if (!dialog)
        return;
    m_downloadBatchDialog = dialog;
    // Once queued, the window stays on this page: the downloads-tab request
    // is left unconnected.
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
    auto *dialog = DialogOwner::renew(m_addFolderDialog, this);
    // The folder is the one shown now, whatever shows when the name comes.
    const qint64 target = rename ? m_favourites->folderId() : 0;
    if (rename)
        dialog->setFolderInfo(QString::number(target), m_favourites->folderName());
    const quint64 member = m_favourites->memberGeneration();
    connect(dialog, &AddfolderDialog::bntOKclicked, this,
            [this, member, target, rename](const QString &, const QString &name, const QString &) {
                if (member != m_favourites->memberGeneration())
                    return;
                act_Collect_Create(rename ? QString::number(target) : QString(), name,
                                   rename ? QStringLiteral("update") : QStringLiteral("add"));
            });
    centreOnDesktop(dialog);
    dialog->open();
}

void M_Music_Widget3::slot_Act_CreateInternetList()
{
    if (memberName().isEmpty())
        return;
    openFolderPrompt(false);
}

void M_Music_Widget3::slot_Act_RenameInternetList()
{
    if (memberName().isEmpty() || m_favourites->folderId() <= 0 || m_favourites->isDefaultFolder())
        return;
    openFolderPrompt(true);
}

void M_Music_Widget3::act_Collect_Create(QString folderID, QString folderName, QString actionType)
{
    if (memberName().isEmpty())
        return;
    if (actionType == QLatin1String("add")) {
        m_favourites->createFolder(folderName);
        return;
    }
    bool ok = false;
    const qint64 id = folderID.toLongLong(&ok);
    if (ok)
        m_favourites->renameFolder(id, folderName);
}

void M_Music_Widget3::act_Collect_Delete()
{
    const qint64 folderId = m_favourites->folderId();
    if (memberName().isEmpty() || folderId <= 0 || m_favourites->isDefaultFolder())
        return;
    const quint64 member = m_favourites->memberGeneration();
    if (!askQuestion(QStringLiteral("你真的要删除该收藏列表?")) || member != m_favourites->memberGeneration())
        return;
    m_favourites->deleteFolder(folderId);
}

void M_Music_Widget3::act_Collect_Clear()
{
    const qint64 folderId = m_favourites->folderId();
    if (memberName().isEmpty() || folderId <= 0)
        return;
    const quint64 member = m_favourites->memberGeneration();
    if (!askQuestion(QStringLiteral("你真的要清空该收藏列表?")) || member != m_favourites->memberGeneration())
        return;
    m_favourites->clearFolder(folderId);
}

void M_Music_Widget3::showRenamedFolder(const QString &name)
{
    setShownMenuIds();
    if (cloudRowsShown()) {
        m_countTitle = name;
        writeCountLine();
    }
}

void M_Music_Widget3::showClearedFolder()
{
    if (cloudRowsShown() || onCollectTab())
        showCloudRows(m_favourites->folderName());
}
