#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QStringList>

#include "utility/pooljobs.h"

class MediaPlayer;
class PlayListManager;
class SoundCore;

// What the program does when a member asks for sound: start, pause or
// resume the playing list, move to the next or previous track, start the
// list shown on the my-music page from one of its rows, play a comparison
// sample, keep the play order and restore the list of the last exit. Every
// bar, page, dialog, menu and web message asks here; the widgets only show
// what happens.
//
// Every play request first applies the quality rule: a VIP member's first
// play of the run switches to high quality and asks the window to tell the
// member (vipNoticeWanted), a member without VIP plays low quality; nobody
// signed in keeps what is set. Only the settings record in memory changes.
//
// Next, previous and a track's end are no play requests, so the rights are
// taken again whenever the member record changes instead: a sign-out, or a
// member without VIP signing in, sets low quality for the tracks that start
// from then on; a VIP keeps the quality chosen. The track sounding then is
// not touched.
//
// A quality button's restart and a comparison sample are not play requests
// in that sense: the member chose the quality, so no rule overrides it.
//
// Every start or resume trims the music cache folder on the thread pool.
// The trim starts after the track has been handed to the engine: it spares
// the files the engine uses, and only then are those the new track's (a
// cached stream about to be replayed is the oldest file of the folder as
// often as not).
//
// Threads: GUI thread, like the player and the engine it drives. The trim
// runs on the global pool, one at a time; it touches only the cache folder
// and hands the list of deleted files back through its future.
class PlaybackController : public QObject
{
    Q_OBJECT
public:
    // Applies the stored play mode's single-track repeat to player.
    explicit PlaybackController(MediaPlayer *player, QObject *parent = nullptr);
    ~PlaybackController() override;

    // The stored play mode, a PlayMode.
    int playMode() const;

    // The list playing at the last exit becomes the playing list and starts;
    // the shown list stays as it is.
    void playLastList();

    // Starts the cache trim; false when one is still running (the running
    // one measures the folder anyway) or the jobs are closed.
    bool trimCache();
    bool isTrimming() const { return m_trimWatcher.isRunning(); }
    // Files the last finished trim deleted.
    QStringList lastTrimmed() const { return m_lastTrimmed; }
    // Stops new trims and waits for a running one at most timeoutMs.
    bool closeJobs(int timeoutMs);

public slots:
    // Pauses a playing track; otherwise starts or resumes the playing list's
    // current track. Does nothing but the quality rule while a track buffers.
    void play();
    // The shown list becomes the playing list and its current track starts.
    void replay();
    // A member started the shown list's current row (a double click, a
    // track added from a web page).
    void playShownList();
    // Makes row current in the shown list and starts it; false when the
    // list has no such row.
    bool playShownRow(int row);
    void pause();
    void stop();
    // In repeat-one mode the shown list's current track starts again.
    void next();
    void previous();
    // The playing list's next track in its order, whatever the play mode (a
    // radio station's tracks): what sounded goes on with it, a stopped
    // player stays stopped.
    void nextInPlayingList();
    // The playing list's current track starts over in the quality now set,
    // or resumes when paused (a quality button was pressed).
    void restartCurrent();
    // A comparison sample outside every list: address replaces what
    // sounds, with length as its shown length, and plays at once in the
    // quality set last. MediaPlayer::playsOwnTrack() is false while it plays.
    void playSample(const QString &address, const QString &length);
    // Pauses whatever sounds (a sample too) or resumes it; with nothing to
    // resume, the engine asks for the playing list's current track.
    void pauseOrResume();
    // Stores and applies a PlayMode; any other value changes nothing.
    void setPlayMode(int mode);

signals:
    // The first play of a VIP member in this run switched to high quality.
    void vipNoticeWanted();
    // A member started a track of the shown list; emitted before the list
    // becomes the playing list.
    void shownListStarting();
    void playModeChanged(int mode);
    // A cache trim finished (tests and diagnostics).
    void cacheTrimmed(QStringList deleted);

private:
    void applyQualityRule();
    void retakeQualityRights();
    void storePlayMode(int mode);
    void trimFinished();

    MediaPlayer *m_player;
    PlayListManager *m_lists;
    SoundCore *m_core;
    QFutureWatcher<QStringList> m_trimWatcher;
    QStringList m_lastTrimmed;
    PoolJobs m_jobs;
};
