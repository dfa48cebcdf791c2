#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "database/entity_folder.h"
#include "playback/entity_music.h"
#include "qmmp.h"
#include "utility/pooljobs.h"
#include "widgets/dropshadowdialog.h"

#include <functional>
#include <memory>

class DialogOwner;
class DownloadDialog;
class PushButton;
class QLabel;
class QMenu;
class QSlider;
class SigninDialog;
class SoundCore;
class TextScroller;
struct Entity_Result;

// The mini window: a small frameless always-on-top bar that stands in for
// the hidden main window in the mini mode. It shows the playing track's
// title and elapsed time and offers previous, play or pause, next, volume,
// add to cloud favourites, download, a menu (back to the main window, play
// order, transparency, exit), a button back to the normal window and a
// close button. It plays nothing itself: it asks the main window (its
// parent) by signals the window connects, and forwards to the engine and
// the settings store. The main window
// makes a new one each time the mini mode starts; it registers itself with
// the docking as its main window and drags through it.
//
// Threads: GUI thread. The favourites requests run on the global thread
// pool, each with a watcher of its own, and hand their answers back through
// their futures.
class MiniWidget : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit MiniWidget(QWidget *parent = nullptr);
    ~MiniWidget() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);
    // The music id of the track the player bar started (empty before any).
    // Removing the playing row makes the next row current while the removed
    // track plays on; the favourites and download buttons keep to the
    // track that plays.
    void setStartedTrack(std::function<QString()> startedTrackId) { m_startedTrackId = std::move(startedTrackId); }

    // The menu that createMenu() runs, without running it; the caller owns
    // it.
    QMenu *buildMenu();
    // Runs the menu at the window's local point (x, y).
    void createMenu(int x, int y);
    // Stores the transparency (percent) and repaints at the new opacity.
    void setOpacityMode(int percent);
    void startGetCollectFolderData();
    // Files m_musicId into m_folderId; track is the record of the track
    // chosen, for favouriteAdded (none when another track plays by then).
    void startAddCollectMusic(std::shared_ptr<Entity_Music> track = {});
    // Refuses new favourites requests and waits for the running ones at
    // most timeoutMs; true when none is left running.
    bool closeJobs(int timeoutMs);

    // --- state, for the window and its tests ---------------------------
    int transparency() const { return m_transparency; }
    QLabel *timeLabel() const { return m_timeLabel; }
    TextScroller *title() const { return m_title; }
    QWidget *volumePopup() const { return m_volumePopup; }
    QSlider *volumeSlider() const { return m_volumeSlider; }
    PushButton *playButton() const { return m_playButton; }
    PushButton *previousButton() const { return m_previousButton; }
    PushButton *nextButton() const { return m_nextButton; }
    PushButton *volumeButton() const { return m_volumeButton; }
    PushButton *menuButton() const { return m_menuButton; }
    PushButton *normalButton() const { return m_normalButton; }
    PushButton *closeButton() const { return m_closeButton; }
    PushButton *collectButton() const { return m_collectButton; }
    PushButton *downloadButton() const { return m_downloadButton; }
    SigninDialog *signinDialog() const;
    DownloadDialog *downloadDialog() const;
    bool isDraggingWindow() const { return m_dragging; }
    int runningJobs() const { return m_jobCount; }
    // As the menu gave them: ids are 64-bit on the service, so they stay
    // text and ServiceQuery checks them.
    QString chosenFolderId() const { return m_folderId; }
    QString chosenMusicId() const { return m_musicId; }
    // The skin picture the window paints and whether it is drawn scaled.
    QString skinPicture(bool *scaled = nullptr) const;

signals:
    void closeMini();
    // For the main window (MainWidget::connectMiniWidget()): the playing
    // buttons, a play order of the menu (a PlayMode), the close button and
    // the menu's exit.
    void previousWanted();
    void playWanted();
    void nextWanted();
    void playModeWanted(int mode);
    void closeWanted();
    // The member moved the volume slider: the volume now set and stored.
    void volumeChanged(int volume);
    // The heart filed track into memberName's folder folderId on the
    // service, for the favourites shown in the main window.
    void favouriteAdded(QString memberName, QString folderId, Entity_Music track);

public slots:
    void showWidget();
    void closeWin();
    void expend();
    void speak_button_Clicked();
    void bntLogo_Clicked();

private slots:
    void setState(Qmmp::State state);
    void act_Return();
    void act_Exit();
    void act_MinWindow();
    void mini_Collect_Click();
    void mini_Download_Click();
    void slot_AddCollect(QString folderAndMusic);
    void handleAddCollectMusic();
    void vol_ValueChanged();
    void setOpacityMode_80();
    void setOpacityMode_70();
    void setOpacityMode_60();
    void setOpacityMode_50();
    void setOpacityMode_40();
    void setOpacityMode_30();
    void setOpacityMode_20();
    void setOpacityMode_0();
    void setTime(qlonglong ms);
    void handleGetCollectFolderData();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void openSigninDialog();
    // The playing list's current row while it is the track that plays; -1
    // otherwise.
    int playingRow() const;
    void showFolderMenu(const QString &musicId);

    QLabel *m_timeLabel = nullptr;
    QLabel *m_titlePlate = nullptr;
    TextScroller *m_title = nullptr;
    SoundCore *m_core = nullptr;
    QWidget *m_volumePopup = nullptr;
    QSlider *m_volumeSlider = nullptr;
    PushButton *m_playButton = nullptr;
    QPoint m_pressPos;
    QSharedPointer<Entity_Result> m_collectAnswer;
    QString m_folderId;
    QString m_musicId;
    int m_transparency = 0;

    PushButton *m_previousButton = nullptr;
    PushButton *m_nextButton = nullptr;
    PushButton *m_volumeButton = nullptr;
    PushButton *m_menuButton = nullptr;
    PushButton *m_normalButton = nullptr;
    PushButton *m_closeButton = nullptr;
    PushButton *m_collectButton = nullptr;
    PushButton *m_downloadButton = nullptr;
    bool m_dragging = false;
    PoolJobs m_jobs;
    int m_jobCount = 0;
    bool m_collectAnswerReady = false;
    // The folder list fetched for this member, waiting for its handler.
    QList<Entity_Folder> m_folderAnswer;
    QString m_folderMember;
    bool m_folderAnswerReady = false;
    QPointer<DialogOwner> m_dialogs;
    std::function<QString()> m_startedTrackId;
};
