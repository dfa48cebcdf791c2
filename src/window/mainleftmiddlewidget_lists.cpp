// The local-list context menu of the left tab strip: create, rename, clear
// and delete a local list, sort the shown list, add files and folders.

#include "window/mainleftmiddlewidget.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>

#include "database/databasemanager.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "utility/globalvariables.h"
#include "widgets/folderlistview.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "pages/localmusicadder.h"
#include "dialogs/addfolderdialog.h"
#include "pages/m_music_widget3.h"

namespace {
// The list into which tracks received from the phone are stored.
const char kDeviceList[] = "我的设备";

const FolderItem *currentEntry()
{
    FolderManager *manager = FolderManager::instance();
    FoldersModel *model = manager ? manager->selectedPlayList() : nullptr;
    return model ? model->currentItem() : nullptr;
}

void toast(const char *text)
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->showMetaData(QString::fromUtf8(text));
}
} // namespace

AddfolderDialog *MainLeftMiddleWidget::listNameDialog() const
{
    return m_addFolderDialog.data();
}

QMenu *MainLeftMiddleWidget::listMenu() const
{
    return m_listView->menu;
}

void MainLeftMiddleWidget::createMenu_Live()
{
    QMenu *menu = m_listView->menu;
    connect(menu->addAction(QStringLiteral("新建列表")), &QAction::triggered, this, &MainLeftMiddleWidget::act_createlist);
    menu->addSeparator();

    QMenu *add = menu->addMenu(QStringLiteral("添加歌曲"));
    connect(add->addAction(QStringLiteral("添加文件")), &QAction::triggered, this, &MainLeftMiddleWidget::act_addFile);
    connect(add->addAction(QStringLiteral("添加目录")), &QAction::triggered, this, &MainLeftMiddleWidget::act_addDir);

    QMenu *sort = menu->addMenu(QStringLiteral("排序"));
    auto *group = new QActionGroup(sort);
    group->setExclusive(true);
    const struct
    {
        const char *text;
        int key;
    } keys[] = {{"按歌曲名称排序", 1}, {"按歌曲时间排序", 2}, {"按歌曲大小排序", 3}};
    for (const auto &entry : keys) {
        QAction *action = sort->addAction(QString::fromUtf8(entry.text));
        group->addAction(action);
        action->setData(entry.key);
        connect(action, &QAction::triggered, m_musicPage, [page = m_musicPage, key = entry.key] { page->slot_Sort(key); });
    }

    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("重命名列表")), &QAction::triggered, this,
            &MainLeftMiddleWidget::action_Rename_Clicked);
    connect(menu->addAction(QStringLiteral("清空列表")), &QAction::triggered, this,
            &MainLeftMiddleWidget::action_ClearList_Clicked);
    connect(menu->addAction(QStringLiteral("删除列表")), &QAction::triggered, this,
            &MainLeftMiddleWidget::action_DeleteList_Clicked);
}

bool MainLeftMiddleWidget::refuseProtected(const char *defaultText, const char *deviceText) const
{
    const FolderItem *entry = currentEntry();
    if (!entry)
        return true;
    const QString id = entry->FolderID();
    if (id == QLatin1String("1") || id == QLatin1String("-1")) {
        toast(defaultText);
        return true;
    }
    if (entry->FolderName() == QString::fromUtf8(kDeviceList)) {
        toast(deviceText);
        return true;
    }
    return false;
}

bool MainLeftMiddleWidget::confirm(const QString &text)
{
    MsgBox *box = GlobalVariables::msg_box;
    if (!box)
        return false;
    box->setInfo(QStringLiteral("问题"), text, QPixmap(QStringLiteral(":/sysButton/attention")), false);
    return box->exec() == 1;
}

void MainLeftMiddleWidget::openListNameDialog(bool rename)
{
    const FolderItem *entry = currentEntry();
    if (rename && !entry)
        return;
    if (m_addFolderDialog) {
        if (rename)
            m_addFolderDialog->disconnect(this);
        else
            m_addFolderDialog->disconnect();
        m_addFolderDialog->close();
        m_addFolderDialog = nullptr;
    }
    m_addFolderDialog = new AddfolderDialog(this);
    if (rename)
        m_addFolderDialog->setFolderInfo(entry->FolderID(), entry->FolderName());
    connect(m_addFolderDialog, &AddfolderDialog::bntOKclicked, m_musicPage, &M_Music_Widget3::act_Local_Create);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    m_addFolderDialog->move((desktop.width() - m_addFolderDialog->width()) / 2,
                            (desktop.height() - m_addFolderDialog->height()) / 2);
    m_addFolderDialog->exec();
}

void MainLeftMiddleWidget::act_createlist()
{
    openListNameDialog(false);
}

void MainLeftMiddleWidget::action_Rename_Clicked()
{
    if (refuseProtected("默认列表和最近播放列表不能修改名称.", "我的设备列表不能修改名称."))
        return;
    openListNameDialog(true);
}

void MainLeftMiddleWidget::action_ClearList_Clicked()
{
    // Clearing acts on the column's current entry: with none, there is no
    // list the member pointed at.
    const FolderItem *entry = currentEntry();
    if (!entry)
        return;
    const QString folderId = entry->FolderID();
    const int id = folderId.toInt();
    entry = nullptr;
    if (!confirm(QStringLiteral("你真的要清空该歌曲列表?")))
        return;
    // The member may have chosen another list while the question was open,
    // or the column been read again: the entry asked about is known by its
    // id, never by an address that may since hold another entry.
    const FolderItem *now = currentEntry();
    if (!now || now->FolderID() != folderId)
        return;
    if (GlobalVariables::g_databaseManager && id > 0)
        GlobalVariables::g_databaseManager->clearFolderMusic(id);
    if (PlayListManager::instance() && PlayListManager::instance()->selectedPlayList())
        PlayListManager::instance()->selectedPlayList()->clear();
}

void MainLeftMiddleWidget::action_DeleteList_Clicked()
{
    if (refuseProtected("默认列表和最近播放列表不能删除.", "我的设备列表不能删除."))
        return;
    const FolderItem *entry = currentEntry();
    const QString folderId = entry->FolderID();
    const int id = folderId.toInt();
    entry = nullptr;
    if (!confirm(QStringLiteral("你真的要删除该歌曲列表?")))
        return;
    // Found again by its id: the column may have been read again meanwhile.
    FoldersModel *model = FolderManager::instance()->currentPlayList();
    const FolderItem *now = currentEntry();
    const int row = model && now ? model->items().indexOf(const_cast<FolderItem *>(now)) : -1;
    if (row < 0 || now->FolderID() != folderId)
        return;
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->deleteFolder(id);
    // Only the entry asked about goes, whatever else was selected.
    model->clearSelection();
    model->setSelected(row, true);
    model->removeSelected();
    if (PlayListManager::instance())
        PlayListManager::instance()->readPlayLists();
}

void MainLeftMiddleWidget::act_addFile()
{
    LocalMusicAdder::addFiles();
}

void MainLeftMiddleWidget::act_addDir()
{
    LocalMusicAdder::addFolder();
}
