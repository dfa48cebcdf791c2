#include "pages/locallistcommands.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPixmap>
#include <QScopedPointer>
#include <QSet>
#include <QVector>

#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/storetransaction.h"
#include "dialogs/addfolderdialog.h"
#include "pages/localmusicadder.h"
#include "player/foldermanager.h"
#include "player/loadreport.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"
#include "widgets/dialogowner.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"

namespace {
// The list into which tracks received from the phone are stored.
const char kDeviceList[] = "我的设备";

void toast(const QString &text)
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->showMetaData(text);
}

// A list the store would not empty or delete keeps the tracks of an add
// that the attempt ended: that add is told of with the refusal, as the one
// notice shown, or the member would not learn that the rest never came.
void refused(const char *text, const LoadReport &stopped)
{
    QString notice = QString::fromUtf8(text);
    if (stopped.stopped || !stopped.isEmpty())
        notice += LocalMusicAdder::reportText(stopped);
    toast(notice);
}

bool isRange(int folderId)
{
    return folderId >= -6 && folderId <= -1;
}

// The shown list's id while the my-music page is in front; 0 otherwise.
int shownListId()
{
    return GlobalVariables::g_CurrentPage == GlobalVariables::Page_Music ? GlobalVariables::g_CurrentFolderID : 0;
}

// The keys a copied track keeps; the album and sort key are its old list's.
const int kCopiedKeys[] = {PlayListItem::Name,     PlayListItem::Url,       PlayListItem::TuiJian,
                           PlayListItem::Id,       PlayListItem::MusicId,   PlayListItem::PlayTime,
                           PlayListItem::FileSize, PlayListItem::UploadHy,  PlayListItem::DownDjbi,
                           PlayListItem::UploadUrl, PlayListItem::Status,   PlayListItem::LocalUrl,
                           PlayListItem::LocalFolder, PlayListItem::Format, PlayListItem::MusicKey,
                           PlayListItem::Ding,     PlayListItem::Cai,       PlayListItem::MusicType,
                           PlayListItem::HYhomeID, PlayListItem::FileLength};
} // namespace

LocalListCommands::LocalListCommands(PlayListManager *lists, QWidget *dialogParent)
    : QObject(dialogParent)
    , m_lists(lists)
    , m_dialogParent(dialogParent)
{
}

LocalListCommands::~LocalListCommands() = default;

AddfolderDialog *LocalListCommands::listNameDialog() const
{
    return m_dialog.data();
}

FoldersModel *LocalListCommands::column()
{
    FolderManager *manager = FolderManager::instance();
    return manager ? manager->selectedPlayList() : nullptr;
}

FolderItem *LocalListCommands::entryOf(int folderId)
{
    FoldersModel *model = column();
    const QString id = QString::number(folderId);
    for (int row = 0; model && row < model->count(); ++row) {
        if (model->item(row)->FolderID() == id)
            return model->item(row);
    }
    return nullptr;
}

FolderItem *LocalListCommands::currentEntry()
{
    FoldersModel *model = column();
    return model ? model->currentItem() : nullptr;
}

void LocalListCommands::fillListMenu(QMenu *menu)
{
    connect(menu->addAction(QStringLiteral("新建列表")), &QAction::triggered, this, &LocalListCommands::createList);
    menu->addSeparator();

    QMenu *add = menu->addMenu(QStringLiteral("添加歌曲"));
    connect(add->addAction(QStringLiteral("添加文件")), &QAction::triggered, this, &LocalListCommands::addFiles);
    connect(add->addAction(QStringLiteral("添加目录")), &QAction::triggered, this, &LocalListCommands::addFolder);

    QMenu *order = menu->addMenu(QStringLiteral("排序"));
    auto *group = new QActionGroup(order);
    group->setExclusive(true);
    const struct
    {
        const char *text;
        int mode;
    } modes[] = {{"按歌曲名称排序", 1}, {"按歌曲时间排序", 2}, {"按歌曲大小排序", 3}};
    for (const auto &entry : modes) {
        QAction *action = order->addAction(QString::fromUtf8(entry.text));
        action->setCheckable(true);
        group->addAction(action);
        action->setData(entry.mode);
        connect(action, &QAction::triggered, this, [this, mode = entry.mode] { sort(mode); });
    }

    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("重命名列表")), &QAction::triggered, this, &LocalListCommands::renameList);
    connect(menu->addAction(QStringLiteral("清空列表")), &QAction::triggered, this, &LocalListCommands::clearList);
    connect(menu->addAction(QStringLiteral("删除列表")), &QAction::triggered, this, &LocalListCommands::deleteList);
}

bool LocalListCommands::refuseProtected(const char *defaultText, const char *deviceText)
{
    const FolderItem *entry = currentEntry();
    if (!entry)
        return true;
    const QString id = entry->FolderID();
    if (id == QLatin1String("1") || id == QLatin1String("-1")) {
        toast(QString::fromUtf8(defaultText));
        return true;
    }
    if (isDeviceList(entry)) {
        toast(QString::fromUtf8(deviceText));
        return true;
    }
    return false;
}

bool LocalListCommands::isDeviceList(const FolderItem *entry)
{
    const QString device = QString::fromUtf8(kDeviceList);
    if (entry->FolderName() != device)
        return false;
    // The device list is the first list of that name, the one the phone
    // link fills; a list of the member's renamed to the same name stays the
    // member's to rename and delete.
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const int deviceId = store ? store->findFolder(device) : 0;
    return deviceId <= 0 || entry->FolderID() == QString::number(deviceId);
}

bool LocalListCommands::confirm(const QString &text)
{
    const QPointer<MsgBox> box = GlobalVariables::msg_box;
    if (!box)
        return false;
    box->setInfo(QStringLiteral("问题"), text, QPixmap(QStringLiteral(":/sysButton/attention")), false);
    return box->exec() == QDialog::Accepted;
}

void LocalListCommands::openPrompt(const QString &folderId, const QString &folderName)
{
    DialogOwner::renew(m_dialog, m_dialogParent);
    if (!folderId.isEmpty())
        m_dialog->setFolderInfo(folderId, folderName);
    connect(m_dialog.data(), &AddfolderDialog::bntOKclicked, this, &LocalListCommands::applyListName);
    centreOnDesktop(m_dialog);
    m_dialog->open();
}

void LocalListCommands::createList()
{
    openPrompt(QString(), QString());
}

void LocalListCommands::renameList()
{
    if (refuseProtected("默认列表和最近播放列表不能修改名称.", "我的设备列表不能修改名称."))
        return;
    const FolderItem *entry = currentEntry();
    // Copies: the name comes later, by signal.
    const QString id = entry->FolderID();
    const QString name = entry->FolderName();
    openPrompt(id, name);
}

void LocalListCommands::applyListName(QString folderId, QString folderName, QString actionType)
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    FoldersModel *model = column();
    if (!store || !model)
        return;
    if (actionType == QLatin1String("add")) {
        Entity_Folder folder;
        folder.folder_name = folderName;
        folder.music_count = 0;
        const int newId = store->insertFolder(&folder);
        if (newId <= 0) {
            toast("列表创建失败.");
            return;
        }
        model->addList(newId, folderName);
        return;
    }
    // Renaming: the list the prompt was opened for, by its id.
    const int id = folderId.toInt();
    if (id == 0 || !store->updateFolder(id, folderName, 0)) {
        toast("列表重命名失败.");
        return;
    }
    if (FolderItem *entry = entryOf(id)) {
        entry->m_metaData.insert(1, folderName);
        model->nameChanged();
    }
    emit listRenamed(id, folderName);
}

void LocalListCommands::clearList()
{
    const int id = shownListId();
    if (id == 0)
        return;
    // The question runs its own event loop: these commands (and the page
    // they serve) may be gone after it.
    const QPointer<LocalListCommands> self(this);
    if (!confirm(QStringLiteral("你真的要清空该歌曲列表?")) || !self)
        return;
    LoadReport stopped;
    if (!isRange(id) && m_lists)
        stopped = m_lists->stopLoadingInto(id);
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const bool cleared = store && (isRange(id) ? store->clearMusicRecent(id) : store->clearFolderMusic(id));
    if (!cleared) {
        refused("列表清空失败.", stopped);
        return;
    }
    // The view follows only while it still shows the list emptied.
    if (shownListId() == id && m_lists && m_lists->selectedPlayList())
        m_lists->selectedPlayList()->clear();
    toast("音乐成功从列表中移除.");
}

void LocalListCommands::deleteList()
{
    if (refuseProtected("默认列表和最近播放列表不能删除.", "我的设备列表不能删除."))
        return;
    const int id = currentEntry()->FolderID().toInt();
    // The question runs its own event loop: these commands (and the page
    // they serve) may be gone after it.
    const QPointer<LocalListCommands> self(this);
    if (!confirm(QStringLiteral("你真的要删除该歌曲列表?")) || !self)
        return;
    LoadReport stopped;
    if (m_lists)
        stopped = m_lists->stopLoadingInto(id);
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store || !store->deleteFolder(id)) {
        refused("列表删除失败.", stopped);
        return;
    }
    FoldersModel *model = column();
    FolderItem *entry = entryOf(id);
    if (!model || !entry)
        return;
    const bool wasCurrent = entry == model->currentItem();
    // Only the entry asked about goes, whatever else was selected.
    model->clearSelection();
    model->setSelected(model->items().indexOf(entry), true);
    model->removeSelected();
    // The removal marks the entry after the deleted one, while the entry
    // now current (the one shown, the one the menu acts on) may be another:
    // a click on a marked entry does not make it current, so that list
    // could not be shown by a click, and the menu would act on a list other
    // than the one marked. The mark goes to the current entry.
    model->clearSelection();
    if (model->currentIndex() >= 0)
        model->setSelected(model->currentIndex(), true);
    if (wasCurrent)
        emit currentListDeleted();
}

void LocalListCommands::addFiles()
{
    LocalMusicAdder::addFiles();
}

void LocalListCommands::addFolder()
{
    LocalMusicAdder::addFolder();
}

void LocalListCommands::sort(int mode)
{
    if (mode < 1 || mode > 3 || !m_lists)
        return;
    m_lists->sort(mode);
}

void LocalListCommands::copyTracks(const QString &folderId)
{
    PlayListModel *shown = m_lists ? m_lists->selectedPlayList() : nullptr;
    const QList<PlayListItem *> selected = shown ? shown->selectedItems() : QList<PlayListItem *>();
    if (selected.isEmpty())
        return;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    const int target = folderId.toInt();
    if (!store || !isOwnList(target)) {
        toast("音乐拷贝失败.");
        return;
    }
    QList<PlayListItem *> copies;
    QSet<QString> addresses;
    for (const PlayListItem *item : selected) {
        const QString address = item->value(PlayListItem::UploadUrl);
        if (addresses.contains(address))
            continue;
        addresses.insert(address);
        auto *copy = new PlayListItem;
        for (int key : kCopiedKeys) {
            if (item->hasValue(key))
                copy->setValue(key, item->value(key));
        }
        copy->setValue(PlayListItem::Album, QString());
        copy->setValue(PlayListItem::SortKey, QString());
        copies << copy;
    }
    // One batch, its statements prepared once: stored a track at a time,
    // they were prepared again for every track, and 20,000 tracks held the
    // window 2 s. A track the list holds already stays as it is. All or
    // nothing: unless every track is in the list afterwards, the
    // transaction rolls the batch back.
    bool stored = true;
    if (!copies.isEmpty()) {
        StoreTransaction transaction(store->connection());
        stored = transaction.isActive();
        if (stored) {
            QVector<bool> listed;
            QVector<bool> inList;
            store->insertFolderMusicList(copies, target, &listed, &inList);
            stored = !inList.contains(false);
        }
        stored = stored && transaction.commit();
    }
    qDeleteAll(copies);
    toast(stored ? "音乐成功拷贝." : "音乐拷贝失败.");
}

bool LocalListCommands::removeItems(const QList<PlayListItem *> &items)
{
    const int id = shownListId();
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    PlayListModel *shown = m_lists ? m_lists->selectedPlayList() : nullptr;
    if (id == 0 || items.isEmpty() || !store || !shown)
        return false;
    QStringList keys;
    for (const PlayListItem *item : items)
        keys << item->value(PlayListItem::MusicKey);
    const bool removed =
        isRange(id) ? store->deleteMusicRecentList(keys, id) : store->deleteFolderMusicLists(keys, id);
    if (!removed) {
        toast("音乐移除失败.");
        return false;
    }
    shown->removeItems(items);
    return true;
}

void LocalListCommands::removeTracks()
{
    PlayListModel *shown = m_lists ? m_lists->selectedPlayList() : nullptr;
    if (!shown)
        return;
    if (removeItems(shown->selectedItems()))
        toast("音乐成功从列表中移除.");
}

void LocalListCommands::removeTrack(PlayListItem *item)
{
    if (item)
        removeItems({item});
}
