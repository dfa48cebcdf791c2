#pragma once

#include <QHostInfo>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>

#include "qmmp.h"
#include "playback/entity_music.h"
#include "widgets/pixmapwidget.h"
#include "player/listencounter.h"
#include "player/mixsegmenttracker.h"

class DialogOwner;
class Alert_Dialog;
class ChunShao_Dialog;
class Comment_Dialog;
class Dingcai_Dialog;
class DownloadDialog;
class EQ_Dialog;
class MainRightMiddleWidget;
class MainVisual;
class MediaPlayer;
class PlaybackController;
class PlayListItem;
class PushButton;
class QDialog;
class QLabel;
class QProgressBar;
class QProgressIndicator;
class QPushButton;
class QSlider;
class QTimer;
class RoundImageView;
class Share_Dialog;
class SigninDialog;
class SoundCore;
class TextScroller;
class TimeIndicator;
class Ting_Dialog;
struct Entity_ChunShao;
struct Entity_Folder;
struct Entity_MusicIfo;
struct Entity_Result;

// The player bar at the top of the left column: shows what the engine does
// with the playing track (title, elapsed time in skin digits, spectrum,
// position, received part of a stream, busy spinner) and carries the
// player's controls (transport, equaliser, play order, mute and volume,
// quality, comment, share, favourites, download, author and listeners).
// It also reports listens to the service at the right seconds and shows the
// track's statistics and mix pieces.
//
// The implementation is spread over files by subject: construction and
// layout (mainlefttopwidget.cpp), engine signals, time, position and the
// network alert (_playback), volume, order, quality, equaliser and mix
// pieces (_controls), records, statistics, listeners and author (_records),
// favourites, download, comment and share (_actions).
//
// What the bar asks of the main window (a sign-in made in its dialogs, the
// top-up page and the sound-quality test of the high-quality notice) it
// asks by signals the window connects (MainWidget::connectBars()); its
// transport buttons ask the playback controller it is given. Missing ones
// are skipped, so the bar also works on its own.
//
// Threads: every member is used in the GUI thread only. Service requests
// run on the global thread pool as free functions of copied values (the
// track id, the member's name, ...) and hand their results back through a
// watcher of their own or a queued signal, so overlapping jobs never share
// a result and nothing here needs a lock.
class MainLeftTopWidget : public PixmapWidget
{
    Q_OBJECT
public:
    explicit MainLeftTopWidget(QWidget *parent = nullptr);
    ~MainLeftTopWidget() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);

    bool eventFilter(QObject *o, QEvent *e) override;

    // A play-time text ("205", "3:25", "1:02:03") in seconds; 0 for any
    // other number of parts, a part that is not a number counts 0.
    static int musicTimeConvert(const QString &text);
    // Whether a seek to value of a slider running to maximum lies in the part
    // of a streamed file received so far. Nothing received yet (a local
    // file) or no maximum: always.
    static bool isWithinReceived(qint64 value, qint64 maximum, qint64 fileSize, qint64 received);
    // A track of the service has a music id of 5 to 10 characters.
    static bool isServiceTrack(const QString &musicId);

    // The play-order button's picture and tool tip from the stored play
    // mode; the left column calls it after it stores a new mode.
    void setSequence();
    // The controller that previous, play and next ask, and whose starts from
    // a list the bar shows; null leaves those buttons without effect.
    void setPlaybackController(PlaybackController *controller);

    // --- what the bar shows and counts ------------------------------------------
    qint64 tickCount() const { return m_listen.count(); }
    bool isWeeklyRecorded() const { return m_listen.weeklyDone(); }
    qint64 duration() const { return m_duration; }
    qint64 fileSize() const { return m_fileSize; }
    qint64 receivedBytes() const { return m_receivedBytes; }
    QString currentTrackId() const { return m_currentTrackId; }
    QTimer *networkAlertTimer() const { return m_networkTimer; }
    // The volume value shown beside the volume handle while it changes.
    QLabel *volumeValueLabel() const { return m_volumeValue; }
    // How long the volume value stays after the last change.
    static const int VolumeValueShownMs = 1200;
    const Entity_MusicIfo *statisticsRecord() const { return m_statistics.get(); }
    QList<Entity_ChunShao *> *segmentList() const { return m_segments.segments(); }
    int currentSegmentIndex() const { return m_segments.currentIndex(); }
    // The host looked up to tell a dead network from an unreachable
    // service: "Service/network_probe_host" of the INI file, else the host
    // of SONVI_SERVICE_BASE, else a well-known public host.
    static QString networkProbeHost();

public slots:
    void slot_playMusic(QString);
    void setDuration(qint64 d);
    void slot_problems();
    void lookedUp(QHostInfo info);
    void handleDownloadMusicInfo(Entity_MusicIfo *r);
    void handleDownloadChunShaoInfo(QList<Entity_ChunShao *> *list);
    void bntCollect_Click();
    void bntDownload_Click();
    // The volume was set elsewhere (the mini window's slider): the volume
    // slider moves to it without setting or storing anything again.
    void showVolume(int volume);

signals:
    void changePlayMode(int mode);
    // For the main window: a sign-in made in the bar's dialogs; the
    // high-quality notice's top-up and sound-quality test.
    void signal_logined(QString userName);
    void chongJiWanted();
    void highSongTestWanted();
    // The playing track's author page (author picture clicked).
    void authorWanted(QString homeId, QString name);
    // A comment posted at the second now playing, for the web view.
    void messageToShow(QString text, QString memberId);
    // The playing track's comments are in GlobalVariables::g_CommentList.
    void commentsCounted();
    // The heart took a track out of memberName's favourites on the service,
    // or filed the track into their folder folderId.
    void favouriteRemoved(QString memberName, QString musicId);
    void favouriteAdded(QString memberName, QString folderId, Entity_Music track);
    // Declared for the mini window's sake; nothing emits them.
    void sliderMoved(qint64);
    void sliderPressed();
    void sliderReleased();

private slots:
    // Engine and player.
    void setTime(qint64 ms);
    void setState(Qmmp::State state);
    void processMetaData();
    void slot_getFileSize(int n);
    void slot_downloadedFileSize(int received, int total);
    void slot_downloadFinished();
    void slot_downloadedPopMessage();
    // The player's word that a track failed: the notice saying why.
    void showFailure(Qmmp::State state, const QString &address, const QString &name);
    // Position slider and network alert.
    void updatePosition();
    void slot_SliderPressed();
    void slot_SliderReleased();
    void slot_quit();
    // Controls.
    void bntNoVolumn_Click();
    void prgbarVolumn_ValueChanged();
    void showVolumeValue();
    void bntPlaySequence_Click();
    void bntLowMusic_Click();
    void bntHighMusic_Click();
    void bntEQ_Click();
    void bntChunShao_Click();
    void slot_Seeking(qint64 ms, int row);
    // Records and links.
    void slot_openTingList();
    void bntUserName_Click();
    // Actions.
    void bntComment_Click();
    void bntShare_Click();
    void slot_AddCollect(QString s);
    void Logined(QString userName);

private:
    // Construction (mainlefttopwidget.cpp).
    void createPictureButtons();
    void createCountsAndSliders();
    void buildLayout();
    PlayListItem *currentItem() const;
    PlayListItem *startedItem() const;

    // Playback (mainlefttopwidget_playback.cpp).
    void seekTo(qint64 ms);
    // The handle and the digits at ms, the slider's signals held.
    void showPlace(qint64 ms);
    void showComments();

    // Controls (mainlefttopwidget_controls.cpp).
    void applyStoredControls();
    void highlightSegment(int second);

    // Records (mainlefttopwidget_records.cpp).
    void startStatistics(const QString &trackId);
    void addWeekSongAndRenQi();
    void startUpdateTing();

    // Actions (mainlefttopwidget_actions.cpp).
    // The sign-in dialog, opened or brought forward; null without an owner.
    QDialog *openSignin();
    void tellHighQualityNeedsMember();
    // The two quality buttons for a quality ("64k", "320k", "flac"; empty
    // when unknown): the high one is selected for 320k and lossless, and
    // shows the lossless mark only for lossless, as a click gives 320k.
    void showQuality(const QString &quality);
    void showMenu();
    void handleGetCollectFolderData(QList<Entity_Folder *> *folders);
    void handleAddCollectMusic(const Entity_Result *answer);
    void handleClearCollect(const Entity_Result *answer);

    // Engine, player and controller, not owned.
    SoundCore *m_core = nullptr;
    MediaPlayer *m_player = nullptr;
    QPointer<PlaybackController> m_controller;

    // Per track.
    ListenCounter m_listen;
    qint64 m_duration = 0;
    qint64 m_fileSize = 0;
    qint64 m_receivedBytes = 0;
    QString m_currentTrackId;
    QString m_lastStatisticsId;
    std::unique_ptr<Entity_MusicIfo> m_statistics;
    MixSegmentTracker m_segments;
    // Favourites: the track being added.
    QString m_collectMusicId;
    // Tracks whose add or removal the service has not answered yet, and
    // whether the folder list is on its way: until then the button still
    // shows the state before, and a second press would send the same change
    // again (or ask to remove a track already leaving the favourites).
    QSet<QString> m_favouriteChanges;
    bool m_foldersOnTheirWay = false;

    Dingcai_Dialog *listenersCard();
    ChunShao_Dialog *segmentDialog();

    // Children.
    QProgressIndicator *m_spinner = nullptr;
    Dingcai_Dialog *m_listenersCard = nullptr;
    ChunShao_Dialog *m_segmentDialog = nullptr;
    TimeIndicator *m_timeIndicator = nullptr;
    TextScroller *m_textScroller = nullptr;
    MainVisual *m_visual = nullptr;
    QPushButton *m_bntChunShao = nullptr;
    PushButton *m_bntComment = nullptr;
    PushButton *m_bntShare = nullptr;
    PushButton *m_bntLowMusic = nullptr;
    PushButton *m_bntHighMusic = nullptr;
    PushButton *m_bntCollect = nullptr;
    PushButton *m_bntDownload = nullptr;
    PushButton *m_bntPrevious = nullptr;
    PushButton *m_bntPlay = nullptr;
    PushButton *m_bntNext = nullptr;
    PushButton *m_bntEQ = nullptr;
    PushButton *m_bntPlaySequence = nullptr;
    PushButton *m_bntNoVolumn = nullptr;
    QSlider *m_prgbarVolumn = nullptr;
    QLabel *m_volumeValue = nullptr;
    QTimer *m_volumeValueTimer = nullptr;
    QPushButton *m_lblTingCount = nullptr;
    QPushButton *m_lblTingWord = nullptr;
    RoundImageView *m_authorPicture = nullptr;
    QLabel *m_giftBadge = nullptr;
    QSlider *m_positionSlider = nullptr;
    QLabel *m_clockPicture = nullptr;
    QLabel *m_lblCommentCount = nullptr;
    QProgressBar *m_streamProgress = nullptr;
    QTimer *m_networkTimer = nullptr;

    // Dialogs the bar opened last; a new one of a kind closes the old.
    QPointer<Alert_Dialog> m_alert;
    QPointer<Ting_Dialog> m_tingDialog;
    QPointer<DialogOwner> m_dialogs;
};
