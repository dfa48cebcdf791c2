#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QSharedPointer>
#include <QWidget>

#include "utility/pooljobs.h"
#include "widgets/mainwindowlink.h"

class ActionManager;
class Communite;
class DesktopTray;
class DialogOwner;
class DownloadManager;
class High_SongTest_Dialog;
class M_Download_Widget3;
class M_Music_Widget3;
class M_Radio_Widget3;
class MainLeftWidget;
class MainRightWidget;
class MediaPlayer;
class MemberSession;
class MiniWidget;
class QAction;
class QMenu;
class QPainter;
class Skin;
class SoundCore;
struct Entity_Result;

// The program's one frameless top-level window. Start-up builds it once:
// it makes the process-wide objects the bars and pages rely on (shortcut
// table, player, download queue, docking, skin, event relay), applies the
// stored equaliser, writes the QR picture of the computer's address, builds
// the left and right columns side by side, applies the stored skin and
// starts two service jobs (the media-server list, and the PC-id
// registration while the setting "pid" is empty).
//
// It is also the meeting point of parts that do not know each other: the
// web view, the bars, the pages and the dialogs reach its relay slots
// through signals it connects in one place (the page bridge through
// MainWindowLink, which it implements), and the slots forward to the one
// object that does the work
// (mainwidget_relays.cpp). Window modes, moving, resizing, closing and the
// exit sequence are in mainwidget_modes.cpp; the background skin and
// opacity in mainwidget_skin.cpp.
//
// Threads: GUI thread. The two service jobs run on the global thread pool
// (PoolJobs) and hand their results back through their own futures; the
// exit sequence and the destructor stop new jobs and wait a bounded time
// for running ones.
class MainWidget : public QWidget, public MainWindowLink
{
    Q_OBJECT
public:
    explicit MainWidget(QWidget *parent = nullptr);
    ~MainWidget() override;

    // The pictures the program loads while it starts, up to the window's
    // first paint: the store's notices, the skin and the window's parts.
    // main() has them decoded on the pool while the store opens.
    static QStringList picturesShownAtStart();

    // The header title as the translator gives it.
    QString headerTitle() const;

    MainLeftWidget *leftWidget() const { return m_leftWidget; }
    MainRightWidget *rightWidget() const { return m_rightWidget; }
    MiniWidget *miniWidget() const;
    // The one owner of the shared dialogs, handed to every part that opens one.
    DialogOwner *dialogs() const { return m_dialogs; }
    Communite *communite() const { return m_communite; }
    DesktopTray *tray() const { return m_tray; }
    QMenu *trayMenu() const { return m_trayMenu; }
    // Whether a close may hide the window: only where a tray icon can bring
    // it back.
    bool canHideToTray() const;
    // The shortcut table's actions that have a command here, attached to
    // the main window and every mini window (mainwidget_shortcuts.cpp).
    QList<QAction *> shortcutActions() const { return m_shortcutActions; }
    QString backgroundPicture() const { return m_backgroundPicture; }
    bool isDoubleClickMaximized() const { return m_isMaximized; }
    QString offeredPcId() const { return m_pcid; }
    const Entity_Result *pcIdResult() const { return m_pcidResult.data(); }
    High_SongTest_Dialog *highSongTestDialog() const;
    bool serverJobRunning() const { return m_serverWatcher.isRunning(); }
    bool pcIdJobRunning() const { return m_pcidWatcher.isRunning(); }
    bool storeBackupJobRunning() const { return m_backupWatcher.isRunning(); }

    // Starts the server-list job.
    void getServers();
    // Writes the QR picture of GlobalVariables::ip_address to path; false
    // for size 0 or an empty path.
    bool saveImage(QString path, int size);
    // The CursorZone of a point of the window (row code 10/20/30 plus column
    // code 1/2/3).
    int cursorZone(const QPoint &pos) const;
    // Sets the window cursor for a zone.
    void setCursorShape(int zone);
    // Has nothing to do; the bottom bar calls it when comments go on.
    void resuneNormalSize();
    void showAccountMenu(int x, int y);
    // The exit sequence has begun.
    bool exiting() const { return m_exitBegun; }

    // Bound of the wait for running pool jobs at exit.
    static const int JobWaitMs = 3000;
    // Beyond the service's reply time-out, for a purchase's answer to be
    // handled at exit.
    static const int PurchaseMarginMs = 1000;
    // How long after the window is first shown the store's start backup
    // begins, on the pool: the first page and the first paints come first.
    static const int StartBackupDelayMs = 2000;
    // The latest the hidden working pages are made after the first show.
    static const int WorkingPagesDelayMs = 1000;

signals:
    // The exit sequence has begun: the program takes no more requests from
    // outside (another start's message).
    void exitBegun();

public slots:
    void showWidget();
    void handleMessage(const QString &text);

    // --- window modes, close and exit (mainwidget_modes.cpp) -------------
    void clickShink();
    void clickExpend();
    void clickMini();
    void clickMiniExpend();
    void commomClose();
    void clickClose();
    void clickExitApp();
    // What the exit sequence keeps for the next start: the page, the
    // playing list and its track, after a backup of the store. Also run
    // when the program is ending without its exit sequence.
    void storeLastState();
    void slot_HasNewVersionUpdate();

    // --- tray (mainwidget_tray.cpp) -----------------------------------------
    // The tray menu's "show": the window, or the mini window in the mini
    // mode, comes back and to the front, onto the desktop the member is on;
    // never hides.
    void showFromTray();
    // The tray icon's click: the relay's close event, which shows a hidden
    // window and hides a shown one, save that a shown window out of the
    // member's sight comes forward instead.
    void clickTray();

    // --- skins (mainwidget_skin.cpp) ---------------------------------------
    void changeSkin(QString skin_name);
    void changeColorSkin(QString skin_name);
    void changeSkinOpacity(int opacity);

    // --- relays (mainwidget_relays.cpp) ------------------------------------
    // The my-music page's requests of the window.
    void connectMusicPage(M_Music_Widget3 *page);
    // The radio page's requests of the window.
    void connectRadioPage(M_Radio_Widget3 *page);
    // The downloads page's requests of the window; its VIP reminder plays
    // on the account bar's mark.
    void connectDownloadPage(M_Download_Widget3 *page);
    // What the shared dialogs ask of the window.
    void connectDialogs(DialogOwner *dialogs);
    // What the bars and the left header ask of the window, the web view and
    // each other.
    void connectBars();
    // What the mini window asks of the window.
    void connectMiniWidget(MiniWidget *mini);
    // The play order chosen in a menu.
    void setPlayMode(int mode);
    // The share window of a track (one at a time).
    void showShareDialog(qint64 musicId, QString name);
    void addMusic(QString musicList);
    void addMusicWithFolder(QString musicList);
    void appendMusic(QString musicList);
    void appendMusicWithFolder(QString musicList);
    void addRadio(QString radioList);
    void slot_CollectMusic(QString musicList);
    void slot_CollectRadio(QString radioList);
    void slot_CollectZuoZhe(QString radioList);
    void slot_ChongJi();
    void slot_BuyJinBi();
    void slot_ForgetPassword();
    void slot_uploadUserIcon();
    void slot_updateUserInfo();
    void slot_ClickAuthor(QString homeID, QString name);
    void slot_ClickRadio(QString radioID);
    void slot_ClickRadioZuoZhe(QString radioID);
    void loadURL(QString url);
    void slot_userQQLogin(QString json);
    void slot_logIned(QString userName) override;
    void slot_logOut(QString userName);
    void slot_ChangeUser();
    void slot_ChangeToDownloadTab();
    void slot_HighSongTest() override;
    void pre_Play();
    void play_Play();
    void next_Play();
    void setPlayMode_Sequence();
    void setPlayMode_Random();
    void setPlayMode_Single();
    void mini_Collect_Click();
    void mini_Download_Click();

protected:
    void mousePressEvent(QMouseEvent *event);
    void mouseReleaseEvent(QMouseEvent *event);
    void mouseDoubleClickEvent(QMouseEvent *event);
    void mouseMoveEvent(QMouseEvent *event);
    void paintEvent(QPaintEvent *event);
    void resizeEvent(QResizeEvent *event);
    void changeEvent(QEvent *event);
    void showEvent(QShowEvent *event);
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void handleInitData();
    void handleUploadPCMAC();
    void updateTrayPlayAction();

private:
    void applyStoredEqualizer();
    void setUpTray();
    // The tray host came or went: a window hidden into a tray that is gone
    // goes to the task bar, as a close would have put it there.
    void trayAvailabilityChanged();
    // The dialogs a window waits for (window-modal over it, and any over
    // those) come back in front of it, the innermost on top.
    static void bringModalDialogsForward(QWidget *window);
    void connectShortcuts(ActionManager *table);
    // A track plays or is on its way: what the pause key pauses.
    bool soundRuns() const;
    void attachShortcuts(QWidget *window);
    void writeQrPicture();
    void startPcIdRegistration();
    // Shows a skin's background without storing the choice (the start
    // shows the stored one).
    void showSkin(const QString &skin_name);
    void setBackgroundPicture(const QString &path);
    void shadeTitleBand(QPainter &painter);
    void shadeListPane(QPainter &painter);
    // Writes the backup the store owes this start on the pool (a copy of
    // the whole library: never on the GUI thread's start path).
    void startStoreBackup();
    // The radio and downloads pages, made once the first frame is up.
    void makeWorkingPages();
    // The server-list job body (pool thread).
    static void startInitData();
    // The PC-id registration body (pool thread); the answer, or null.
    static QSharedPointer<Entity_Result> startUploadPCMAC(QString pcid);
    // Closes the mini window, if any, and deletes it from the event loop.
    void dropMiniWidget();
    void keepExpandedSize();
    // The full window's maximum size is the usable area of the screen it
    // stands on (expanded mode only).
    void fitMaximumToScreen();
    // Follows the screens: one that goes away or shrinks leaves no window
    // of the program out of reach (keepWindowsOnScreens()).
    void watchScreens();
    void keepWindowsOnScreens();
    // Stops new pool jobs of the window, its columns and its mini windows,
    // and waits for the running ones and the comment posts still out, at
    // most JobWaitMs in all; only the first call waits.
    void closeJobs();
    // Where a press in a zone goes when the platform refuses programmatic
    // moves (Wayland): the window system drags or resizes. True when it did.
    bool startSystemDrag(int zone);

    bool m_isMaximized = false;
    Communite *m_communite = nullptr;
    DesktopTray *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
    QAction *m_trayPlayAction = nullptr;
    QList<QAction *> m_shortcutActions;
    MainLeftWidget *m_leftWidget = nullptr;
    MainRightWidget *m_rightWidget = nullptr;
    DownloadManager *m_downloadManager = nullptr;
    QPointer<High_SongTest_Dialog> m_highSongTestDialog;
    DialogOwner *m_dialogs = nullptr;
    MemberSession *m_session = nullptr;
    QString m_backgroundPicture;
    // The background picture, decoded, and its decoding while it runs;
    // with it the picture shrunk to a few cells, which tell how light the
    // band under the window's captions and buttons is.
    struct BackgroundLoad
    {
        QImage picture;
        QImage cells;
    };
    QPixmap m_background;
    QImage m_backgroundCells;
    // The black laid over the band (0 to 255) and the cell rows it was
    // worked out for (-1: not yet).
    int m_bandShade = 0;
    int m_bandShadeRows = -1;
    // The same for the left column's lower pane and the cells under it.
    int m_paneShade = 0;
    QRect m_paneShadeCells;
    QFuture<BackgroundLoad> m_backgroundLoad;
    bool m_backgroundPending = false;
    QPointer<MiniWidget> m_miniWidget;
    SoundCore *m_soundCore = nullptr;
    MediaPlayer *m_mediaPlayer = nullptr;
    Skin *m_skin = nullptr;
    QFutureWatcher<void> m_serverWatcher;
    QFutureWatcher<QSharedPointer<Entity_Result>> m_pcidWatcher;
    QFutureWatcher<bool> m_backupWatcher;
    QString m_pcid;
    QSharedPointer<Entity_Result> m_pcidResult;
    QRect m_normalGeometry;
    // The part of the desktop the screens covered when last looked at
    // (keepWindowsOnScreens()).
    QRegion m_screensSeen;
    // The full window's size when it last gave way to the shrunk or the
    // mini window; invalid until then.
    QSize m_expandedSize;
    int m_pressZone = 22;
    bool m_leftPressed = false;
    QRect m_pressGeometry;
    QPoint m_pressGlobalPos;
    QPoint m_dragOffset;
    bool m_shownOnce = false;
    bool m_exitBegun = false;
    PoolJobs m_jobs;
};
