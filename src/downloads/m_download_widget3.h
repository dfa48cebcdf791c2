#pragma once

#include <memory>

#include <QLabel>
#include <QPointer>
#include <QWidget>

class DialogOwner;
class AddfolderDialog;
class DownloadDialog;
class DownloadListWidget;
class DownloadManager;
class DownloadScheduler;
class ListWidget;
class Musicinfo2_Dialog;
class Widget;
class PlayListItem;
class PlayListManager;
class PlayListModel;
class PlayListSlider;
class PushButton;
class QPushButton;
class QTimer;
class SettingDialog;
class SigninDialog;
class Skin;

// The downloads page of the left column: two tabs over one area, the
// download queue ("下载中", painted by DownloadListWidget on the queue model)
// and the finished downloads ("下载完成", a ListWidget on the "downloaded"
// model that the playlist manager builds from the finished table), with
// their counters, the queue's toolbar, a bottom bar to the online download
// history and the help page, and a hint while the shown list is empty.
//
// The finished rows are revealed in the file manager, shown, copied into
// local lists, deleted (record or file) and bought again; a double click
// plays the shown list. The page also hosts the download scheduler and its
// one-second timer, which runs for the whole run whether the page shows or
// not.
//
// It reaches the main window by its own signals (play, uploader page,
// download history), which the window connects, and through the dialog
// owner for the dialogs it opens. It keeps the last dialog of each
// kind it opened and closes it before opening the next.
//
// GUI thread only. The dialogs it runs are modal: nothing of a row is read
// after one returns unless it was copied first.
class M_Download_Widget3 : public QWidget
{
    Q_OBJECT
public:
    explicit M_Download_Widget3(QWidget *parent = nullptr);
    ~M_Download_Widget3() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);

    DownloadScheduler *scheduler() const { return m_scheduler; }
    QTimer *taskTimer() const { return m_timer; }
    QLabel *queueCountLabel() const { return m_queueCount; }
    QLabel *finishedCountLabel() const { return m_finishedCount; }
    DownloadListWidget *downloadList() const { return m_downloadList; }
    PlayListSlider *downloadSlider() const { return m_downloadSlider; }
    ListWidget *finishedList() const { return m_finishedList; }
    PlayListSlider *finishedSlider() const { return m_finishedSlider; }
    QPushButton *queueTabButton() const { return m_queueTab; }
    QPushButton *finishedTabButton() const { return m_finishedTab; }
    QWidget *toolbar() const { return m_toolbar; }
    QWidget *bottomBar() const { return m_bottomBar; }
    QWidget *hint() const { return m_hint; }
    PushButton *stopAllButton() const { return m_stopAll; }
    PushButton *deleteAllButton() const { return m_deleteAll; }
    PushButton *settingButton() const { return m_setting; }
    QPushButton *recordsButton() const { return m_records; }
    QPushButton *helpButton() const { return m_help; }
    QPushButton *hintButton() const { return m_hintButton; }
    // The dialogs opened last (null when none, or closed and gone).
    DownloadDialog *downloadDialog() const;
    SigninDialog *signinDialog() const;
    AddfolderDialog *listNameDialog() const;
    Musicinfo2_Dialog *musicInfoDialog() const;
    // The news popup, made when first asked for: nothing shows it, so the
    // start does not pay for its web view.
    Widget *newsPopup() const;
    SettingDialog *settingDialog() const;
    // The account bar's VIP mark, handed over by the window that owns both.
    void setVipMark(QLabel *mark) { m_vipMark = mark; }

public slots:
    void loadDownloadList();
    void updateList();
    void addMustToPlay(QString);
    void updateTaskInfo();

    void bntDownloadBlock_Click();
    void bntDownloadedBlock_Click();
    void bntStopAll_Click();
    void bntDeleteAll_Click();
    void bntSetting_Click();
    void bntDownloadedRecords_Click();
    void bntDownloadHelp_Click();

    void slot_startStopDownload(int row);
    void slot_deleteDownload(int row);
    void slot_progressChanged(PlayListItem *item, qint64 total, qint64 received, qint64 transferred, qint64 elapsedMs);
    void slot_taskFinished(PlayListItem *item, bool error);
    void slot_taskStoped(PlayListItem *item);

    void slot_PC_Clicked(int row);
    void slot_Folder_Clicked(int row);
    void slot_Delete_Clicked(int row);
    void slot_Act_OpenFolder();
    void slot_Act_MusicInfo();
    void slot_Act_CreateLocalList();
    void slot_Act_AddLocalCollect(QString folderId);
    void slot_Act_DeleteLocalList();
    void slot_Act_DeleteMusicFile();
    void slot_Act_RedownloadMusic();
    void act_Local_Create(QString folderID, QString folderName, QString actionType);

signals:
    // A finished row was double-clicked: play the shown list from it.
    void signal_replay();
    void signal_ClickAuthor(QString homeId, QString name);
    // The web view is to show the member's download history.
    void signal_loadDownloadRecords();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadHeader();
    void updatePositions();
    void applyHint();
    // Removes the selected finished rows, but never the playing track's: from
    // the store only, or (withFiles) with their work records and files.
    void deleteSelectedFinished(bool withFiles);
    void updateCounts();
    void styleTabs(bool queueActive);
    void showVipReminder();
    PlayListModel *finishedModel() const;
    // The playing list's current row's key 18, or empty.
    QString playingPath() const;
    void reveal(const PlayListItem *item);

    Skin *m_skin;
    DownloadManager *m_downloadManager;
    PlayListManager *m_playListManager;
    DownloadScheduler *m_scheduler;
    QTimer *m_timer;

    DownloadListWidget *m_downloadList;
    PlayListSlider *m_downloadSlider;
    ListWidget *m_finishedList;
    PlayListSlider *m_finishedSlider;

    QWidget *m_tabStrip = nullptr;
    QPushButton *m_queueTab = nullptr;
    QPushButton *m_finishedTab = nullptr;
    QLabel *m_queueCount = nullptr;
    QLabel *m_finishedCount = nullptr;
    QWidget *m_toolbar = nullptr;
    PushButton *m_stopAll = nullptr;
    PushButton *m_deleteAll = nullptr;
    PushButton *m_setting = nullptr;
    QWidget *m_bottomBar = nullptr;
    QPushButton *m_records = nullptr;
    QPushButton *m_help = nullptr;
    QWidget *m_hint = nullptr;
    QPushButton *m_hintButton = nullptr;

    QPointer<Musicinfo2_Dialog> m_musicInfoDialog;
    // The news popup: a window of its own, kept hidden for the page's life.
    mutable std::unique_ptr<Widget> m_newsPopup;
    QPointer<AddfolderDialog> m_listNameDialog;
    QPointer<QLabel> m_vipMark;
    QPointer<DialogOwner> m_dialogs;
};
