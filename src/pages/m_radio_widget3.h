#pragma once

#include <QList>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QWidget>

#include "playback/entity_music.h"
#include "utility/pooljobs.h"

class DialogOwner;
class DownloadDialog;
class PlaybackController;
class PlayListItem;
class PlayListSlider;
class PushButton;
class QLabel;
class QProgressIndicator;
class QPushButton;
class RadioListWidget;
class RadioManager;
class RadioModel;
class Register_Dialog;
class SigninDialog;
class Skin;
struct Entity_Radio;
struct Entity_Result;

// The radio page: page 1 of the left column's page stack ("我的电台"). It
// lists the member's stations in RadioListWidget over the model RadioManager
// holds, filled from the stations saved in the store or, when none are
// saved, from the service's catalogue. Playing a station fetches its
// tracks, leaves out those the member disliked for it, shuffles the rest
// and makes them the player's playing list "radio". It takes stations from
// web pages (addRadio), deletes them, and carries out the member actions
// on the playing radio track (dislike, share, collect, download) and on a
// station (collect it on the service) (m_radio_widget3_actions.cpp).
//
// The page reaches the window only through its signals, which the window
// connects when it makes the page.
//
// Requests run on the global pool under m_jobs, each with its own watcher:
// a job takes its member name and ids by value and hands its result back
// through its future, so overlapping requests each reach their own handler.
// Of several track fetches only the latest started is applied. The exit
// waits for the running jobs through closeJobs().
//
// GUI thread only.
class M_Radio_Widget3 : public QWidget
{
    Q_OBJECT
public:
    explicit M_Radio_Widget3(QWidget *parent = nullptr);
    ~M_Radio_Widget3() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);

    RadioListWidget *listView() const { return m_listWidget; }
    PlayListSlider *scrollBar() const { return m_slider; }
    RadioManager *manager() const { return m_manager; }
    QWidget *toolbar() const { return m_toolbar; }
    PushButton *randomButton() const { return m_bntSequence; }
    PushButton *addButton() const { return m_bntAdd; }
    QProgressIndicator *busyIndicator() const { return m_loading; }
    // The line that says why the list is empty, with its retry link; hidden
    // while there are stations.
    QLabel *emptyNotice() const { return m_emptyText; }
    QPushButton *retryButton() const { return m_retry; }
    // The station whose tracks were fetched last, -1 before any.
    int currentRadioId() const { return m_radioId; }
    // The station whose tracks built the playing list "radio", -1 before any.
    int playingRadioId() const { return m_playingRadioId; }
    // The tracks of the last successful fetch, filtered and shuffled.
    const QList<Entity_Music> &radioTracks() const { return m_radioTracks; }
    bool hasRadioTracks() const { return m_hasRadioTracks; }
    SigninDialog *signinDialog() const;
    DownloadDialog *downloadDialog() const;
    bool isFetchingTracks() const { return m_trackRequest != m_trackHandled; }

    // What starts, pauses and moves on the radio's sound; without one the
    // page builds the playing list but plays nothing.
    void setPlaybackController(PlaybackController *controller);
    // The source of the shuffle and of the random station (tests seed it).
    void setRandomSeed(quint32 seed) { m_random.seed(seed); }
    // Refuses new jobs and waits for the running ones at most timeoutMs.
    bool closeJobs(int timeoutMs);
    void updatePositions();

signals:
    // Requests for the window.
    void signal_ClickAuthor(QString homeID, QString uploadName);
    void signal_ClickRadio(QString radioID);
    void signal_ClickRadioZuoZhe(QString radioID);
    // The web view should show the service's station index.
    void radioIndexWanted();
    void shareWanted(qint64 musicId, QString name);
    void signal_logined(QString userName);
    void signal_ForgetPwd();
    void signal_userQQLogin(QString json);
    void signal_uploadUserIcon();
    void signal_updateUserInfo();
    // A request of the page ended and its handler ran (tests, diagnostics).
    void requestHandled();

public slots:
    void addRadio(QString json);
    void collectRadioAuthor(QString json);
    void Logined(QString userName);
    void register_button_Click();

    void playRadio(int row, int x, int y);
    void slot_Play_Click(int);
    void slot_Next_Click(int);
    void slot_Delete_Click(int row);
    void slot_RadioImage_Click(int row);
    void slot_AuthorImage_Click(int);
    void bntSequence_Click();
    void bntAddDianTai_Click();

    // Member actions (m_radio_widget3_actions.cpp).
    void slot_BreakHeart_Clicked(int row);
    void slot_Share_Clicked(int);
    void slot_Collect_Clicked(int);
    void slot_AddCollect(QString key);
    void slot_Download_Clicked(int);
    void slot_Heart_Click(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    RadioModel *shown() const;
    // The playing list's current item when the playing list is "radio".
    PlayListItem *playingRadioTrack() const;
    bool isRadioPlaying() const;
    // Stops, makes the station's tracks the playing list and plays its first.
    void playFromTheTop();
    // Builds the playing list "radio" from the page's tracks.
    void rebuildPlayingList();
    void startCatalogRequest();
    void handleCatalog(QList<Entity_Radio> radios);
    void createEmptyNotice();
    void showEmptyNotice();
    void handleRadioTracks(int request, int radioId, QList<Entity_Music> tracks);
    // Opens the sign-in dialog when nobody is signed in; true then.
    bool signInFirst();
    // Toasts and stops when no radio plays; true when one plays.
    bool radioPlays();
    void startCollectRadio(const QString &radioId);
    void startFolderList();

    RadioManager *m_manager = nullptr;
    Skin *m_skin = nullptr;
    QPointer<PlaybackController> m_controller;
    RadioListWidget *m_listWidget = nullptr;
    PlayListSlider *m_slider = nullptr;
    QWidget *m_toolbar = nullptr;
    PushButton *m_bntSequence = nullptr;
    PushButton *m_bntAdd = nullptr;
    QProgressIndicator *m_loading = nullptr;
    QWidget *m_emptyNotice = nullptr;
    QLabel *m_emptyText = nullptr;
    QPushButton *m_retry = nullptr;
    // The catalogue: asked for and not answered yet; answered with nothing
    // (the service could not be reached) the last time it was asked for.
    bool m_catalogPending = false;
    bool m_catalogFailed = false;

    int m_radioId = -1;
    int m_playingRadioId = -1;
    QList<Entity_Music> m_radioTracks;
    bool m_hasRadioTracks = false;
    int m_trackRequest = 0;
    int m_trackHandled = 0;
    QRandomGenerator m_random;
    PoolJobs m_jobs;

    QPointer<DialogOwner> m_dialogs;
};
