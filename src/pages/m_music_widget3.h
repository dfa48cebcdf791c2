#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "playback/entity_music.h"
#include "utility/pooljobs.h"

class DialogOwner;
class MemberSession;
class AddfolderDialog;
class CloudFavourites;
class DownloadBatchDialog;
class DownloadDialog;
class ListWidget;
class LocalListCommands;
class PlaybackController;
class PlayListItem;
class PlayListManager;
class PlayListModel;
class PlayListSlider;
class PlayListTitleBar;
class QLightBoxWidget;
class Register_Dialog;
class SigninDialog;
class Skin;

// The my-music page: page 0 of the left column's page stack. It shows one
// track list at a time under its title bar: a local list, a range of the
// recent plays, or the member's favourites. Three views, one visible at a
// time: the list (title bar, track list, scroll bar), the hint of an empty
// own list (title bar and the add-music block, which takes drops), and the
// not-signed-in block of the favourites tab.
//
// It plays a double-clicked row through the playback controller, takes the
// tracks that web pages hand over (stored in one transaction before any
// row shows), carries out the local-list commands through its
// LocalListCommands, and fetches the service's default list once when the
// list shown at start is empty.
//
// The page reaches the window only through its signals, which the window
// connects when it makes the page: the column shows a local list
// (localListWanted, musicPageWanted), the main window takes sign-ins and an
// uploader click.
//
// The favourites tab (m_music_widget3_collect.cpp) shows the signed-in
// member's cloud folders page by page, as its CloudFavourites fetches them,
// and hands the menus' commands (collect, move, remove tracks; create,
// rename, delete, empty folders) to it.
//
// GUI thread only. The default-list fetch is a watched job on the global
// pool under m_jobs; the favourites' requests are their machine's jobs.
class M_Music_Widget3 : public QWidget
{
    Q_OBJECT
public:
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);
    // The member session: a sign-in or sign-out the member made reaches
    // handleLogined() and handleLogout().
    void setMemberSession(MemberSession *session);
    M_Music_Widget3(PlayListManager *manager, QWidget *parent = nullptr);
    ~M_Music_Widget3() override;

    // The favourites folder shown or being fetched; -1 the latest
    // favourites. Stored on exit while the favourites tab is in front.
    qint64 currentCollectFolderID() const;
    QString currentCollectFolderName() const;
    // Paging of the folder shown: pages in all, next page, tracks in all.
    int collectPageCount() const;
    int collectNextPage() const;
    int collectRecordCount() const;
    // Whether the tracks of the folder shown are kept for showing again.
    bool hasCollectCache() const;
    QList<qint64> collectCacheIds() const;
    AddfolderDialog *collectFolderDialog() const;
    DownloadDialog *downloadDialog() const;
    DownloadBatchDialog *downloadBatchDialog() const;
    SigninDialog *signinDialog() const;

    QString titleText() const;
    ListWidget *trackView() const { return m_listWidget; }
    PlayListSlider *trackScrollBar() const { return m_slider; }
    PlayListTitleBar *titleBar() const { return m_titleBar; }
    QWidget *hintBlock() const { return m_blankBlock; }
    // The block that asks a member not signed in to sign in, in place of
    // the favourites; made on the first call.
    QWidget *signInBlock();
    // The overlay over a favourites request on its way; made on the first
    // call.
    QWidget *loadingOverlay();
    LocalListCommands *listCommands() const { return m_commands; }
    // Local list id whose tracks the list shows; 0 when it shows none.
    int shownFolderId() const { return m_shownFolderId; }

    void setPlaybackController(PlaybackController *controller);
    // Refuses new jobs and waits for a running one at most timeoutMs.
    bool closeJobs(int timeoutMs);
    bool isFetchingDefaultList() const;

    void appendBlankBlock();
    void appendBlankNoLoginBlock();
    void updatePositions();

signals:
    // The column should show its current entry (it makes the page show it
    // with loadLocalFolderList).
    void localListWanted();
    // The column should bring this page forward without reloading it.
    void musicPageWanted();
    void signal_ClickAuthor(QString homeID, QString uploadName);
    void signal_logined(QString userName);
    void signal_ForgetPwd();
    void signal_userQQLogin(QString json);
    void signal_uploadUserIcon();
    void signal_updateUserInfo();

public slots:
    void item_Clicked(int musicID);
    // memberName took the track out of the favourites elsewhere (the
    // player bar's heart): it leaves the favourites shown, if theirs.
    void favouriteRemoved(QString memberName, QString musicId);
    void favouriteAdded(QString memberName, QString folderId, Entity_Music track);
    void addMustToPlay(QString musicList, bool withFolder);
    void appendMustToList(QString musicList, bool withFolder);
    void loadLocalFolderList(QString name);
    void loadCollectList();
    void act_Local_Create(QString folderID, QString folderName, QString actionType);
    void slot_Sort(int mode);
    void bnt_addLocalMusicClicked();
    void bnt_addLocalFolderMusicClicked();
    void slot_Act_CreateLocalList();
    void slot_Act_AddLocalCollect(QString folderId);
    void slot_Act_DeleteLocalList();
    void slot_Act_ClearLocalList();
    void login_button_Click();
    void register_button_Click();
    void Logined(QString userName);
    void handleLogined();
    void handleLogout();
    void updateSkin();

    // The favourites (m_music_widget3_collect.cpp).
    void addCollectMusic(QString json);
    void GetCollectFolderMusicData(qint64 folderId);
    void act_Collect_Create(QString folderID, QString folderName, QString actionType);
    void act_Collect_Delete();
    void act_Collect_Clear();
    void act_Collect_Share();
    void slot_Act_CreateInternetList();
    void slot_Act_RenameInternetList();
    void slot_Act_AddInternetCollect(QString folderId);
    void slot_Act_DeleteInternetList();
    void slot_Act_DownloadInternetList();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // The loading overlay re-stacks itself above every new child and is
    // hidden then: it shows again while a browsing request is pending.
    void childEvent(QChildEvent *event) override;

private slots:
    void slot_ListCountChange();
    void slot_Delete_Clicked(int row);
    void slot_Folder_Clicked(int row);
    void slot_PC_Clicked(int row);
    void handleLoadDefaultMusic();
    void bindShownList(PlayListModel *selected, PlayListModel *previous);
    void writeCountLine();
    void showRecentRange(int folderId, const QString &title);
    void takeRename(int folderId, const QString &name);
    void showColumnCurrent();

    // The favourites (m_music_widget3_collect.cpp).
    void slot_MoveCollect_Clicked(int row, int x, int y);
    void slot_Collect_Clicked(int row, int x, int y);
    void slot_Download_Clicked(int row);
    void slot_DeleteCollect_Clicked(int row);

private:
    // --- favourites (m_music_widget3_collect.cpp) ---
    // The member name requests carry; empty when nobody is signed in.
    static QString memberName();
    void showOverlay();
    void showCloudRows(const QString &title);
    void setShownMenuIds();
    // What the favourites machine says, shown.
    void showBrowsing(bool busy);
    void showPage(int page, const QList<Entity_Music *> &fresh, bool replaced);
    void showPageFailure(int page);
    void showAddedTracks(const QList<Entity_Music *> &fresh);
    void dropShownTracks(const QList<qint64> &musicIds);
    void showRenamedFolder(const QString &name);
    void showClearedFolder();
    // The folder menu ("添加云收藏") for tracks, adding them or moving one.
    void Collect_Clicked(const QList<Entity_Music> &tracks, bool move, int x, int y);
    // The same menu at a global place. Runs a nested event loop: the tracks
    // and the place are the call's own copies.
    void runFolderMenu(QList<Entity_Music> tracks, bool move, QPoint globalPos);
    // Fetches the member's folder list for the menus, once at a time.
    void fetchFolderList();
    // Where a web page's collect opens the menu: at the pointer that clicked
    // the page, or in the middle of the window for a key press in it.
    QPoint webMenuPlace() const;
    // A row's collect or move button: the row's track, or the sign-in dialog.
    void collectRowClicked(int row, bool move, int x, int y);
    // A copy of a cloud row's track: false for the next-page row, a missing
    // row or a track without a catalogue id.
    bool cloudRowTrack(int row, Entity_Music *track) const;
    // The records of the selected rows, the placeholder row left out.
    QList<Entity_Music> selectedCloudTracks() const;
    bool cloudRowsShown() const;
    bool onCollectTab() const;
    bool askQuestion(const QString &text);
    void openFolderPrompt(bool rename);

    enum class View { List, Hint, SignIn };
    void showView(View view);
    // The view, and whether drops are taken, for the list of m_shownFolderId.
    void showViewOfShownList();
    void loadDefaultMusic();
    // Rebuilds the shown model for g_CurrentFolderID with the view's
    // painting held.
    void reloadShown();
    // Makes the column's entry of folderId current and shows that list;
    // false when the column has no such entry.
    bool showOwnList(int folderId);
    // The web-page intake shared by both slots.
    class TrackIntake;
    void takePageTracks(const QString &musicList, bool withFolder, bool play);

    PlayListManager *m_manager;
    QWidget *m_parentWidget;
    Skin *m_skin;
    PlayListTitleBar *m_titleBar = nullptr;
    ListWidget *m_listWidget = nullptr;
    PlayListSlider *m_slider = nullptr;
    QLightBoxWidget *m_lightBox = nullptr;
    QWidget *m_blankBlock = nullptr;
    QWidget *m_noLoginBlock = nullptr;
    LocalListCommands *m_commands = nullptr;
    QPointer<PlaybackController> m_controller;
    QPointer<PlayListModel> m_shown;

    PoolJobs m_jobs;
    bool m_fetchingDefault = false;
    bool m_fetchingFolders = false;

    int m_shownFolderId = 0;
    QString m_countTitle;

    // The favourites: what is fetched and kept, and the model built from
    // its cache while that model is alive.
    CloudFavourites *m_favourites = nullptr;
    QPointer<PlayListModel> m_cloudModel;
    QPointer<AddfolderDialog> m_addFolderDialog;
    QPointer<DownloadBatchDialog> m_downloadBatchDialog;
    QPointer<DialogOwner> m_dialogs;
};
