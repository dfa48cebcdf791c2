#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AddfolderDialog;
class FolderItem;
class FoldersModel;
class PlayListItem;
class PlayListManager;
class QMenu;
class QWidget;

// The commands on the member's local lists, carried out in one place for
// every menu that offers them: the list title bar's local-list menu, the
// left column's list menu and the track list's context menu. They create,
// rename, empty and delete a list, add files or a folder to the shown list,
// sort it, copy the selected tracks into another list and remove them.
//
// Rules shared by every command:
//  - the view (the left column, the shown list) changes, and a toast says
//    so, only after the store took the change; when it refused, a toast
//    names the failure and the view stays as it was;
//  - a command asks its question or opens its prompt first and then acts
//    on the list it had taken before: whatever the member does meanwhile
//    (another list shown, the column read again) cannot redirect it;
//  - the default list, the recent plays and the device list "我的设备"
//    are neither renamed nor deleted; recent-plays ranges take no tracks.
//
// The shown list is the playlist manager's selected model; its list id is
// GlobalVariables::g_CurrentFolderID while the my-music page is in front
// (g_CurrentPage 0). The left column is the FolderManager's selected model.
//
// GUI thread only. Questions run modally; nothing read before them is used
// after them unless it was copied or found again by id. The name prompt
// opens over the page and hands its name on by signal.
class LocalListCommands : public QObject
{
    Q_OBJECT
public:
    // dialogParent: the widget prompts open over (the page).
    LocalListCommands(PlayListManager *lists, QWidget *dialogParent);
    ~LocalListCommands() override;

    // The local-list menu: "新建列表"; "添加歌曲" › "添加文件", "添加目录";
    // "排序" › "按歌曲名称排序", "按歌曲时间排序", "按歌曲大小排序";
    // "重命名列表", "清空列表", "删除列表". The sort entries form one
    // exclusive group.
    void fillListMenu(QMenu *menu);

    // The prompt opened last, while it is open.
    AddfolderDialog *listNameDialog() const;

    // The id of a list that may hold tracks: an own list or the default
    // list, not a recent-plays range.
    static bool isOwnList(int folderId) { return folderId > 0; }

public slots:
    // Prompt for a new list; its answer goes to applyListName.
    void createList();
    // Refuses protected lists, else prompts with the column's current list.
    void renameList();
    // Asks, then empties the shown list: a local list loses its links, a
    // recent-plays range the plays it lists (-1 every play).
    void clearList();
    // Refuses protected lists, else asks, then deletes the column's current
    // list; the column then shows the entry it makes current.
    void deleteList();
    void addFiles();
    void addFolder();
    // 1 by title, 2 by play time, 3 by file size; each call reverses the
    // program-wide direction. Other values do nothing.
    void sort(int mode);
    // Copies the selected tracks of the shown list into list folderId,
    // skipping the ones it holds already.
    void copyTracks(const QString &folderId);
    // Removes the selected tracks of the shown list from it.
    void removeTracks();
    // Removes one track of the shown list (a row's delete button).
    void removeTrack(PlayListItem *item);
    // The list-name prompt's answer: ("", name, "add") creates a list above
    // the recent plays, (id, name, "update") renames list id.
    void applyListName(QString folderId, QString folderName, QString actionType);

signals:
    // A list took a new name (the page updates its count line).
    void listRenamed(int folderId, const QString &name);
    // The column's current list was deleted and another made current: the
    // page shows it.
    void currentListDeleted();

private:
    static FoldersModel *column();
    static FolderItem *entryOf(int folderId);
    static FolderItem *currentEntry();
    // Toast and true when the column's current entry may not be renamed or
    // deleted (texts for the default or recent list, the device list).
    static bool refuseProtected(const char *defaultText, const char *deviceText);
    // The device list "我的设备" itself, not a list of the member's that
    // took its name.
    static bool isDeviceList(const FolderItem *entry);
    static bool confirm(const QString &text);
    void openPrompt(const QString &folderId, const QString &folderName);
    bool removeItems(const QList<PlayListItem *> &items);

    PlayListManager *m_lists;
    QWidget *m_dialogParent;
    QPointer<AddfolderDialog> m_dialog;
};
