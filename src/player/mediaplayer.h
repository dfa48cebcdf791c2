#pragma once

#include <QObject>
#include <QString>

#include "qmmp.h"

class PlayListManager;
class PlayListModel;
class SoundCore;
class MusicFileSenderServer;
class SonviUiSettings;

// The one playback controller. It plays the current item of the playing
// list: it decides where the sound comes from (a downloaded copy, a local
// file or the media server for the member's quality), records the play in
// the recent plays, hands the track to the engine and starts it. It moves on
// at the end of a track by the list's play order, repeats one track when
// asked, skips tracks that fail (a list of n rows that all fail is tried
// n + 1 times before the player gives up) and fetches the on-screen comments
// of a catalogue track when comments are switched on.
//
// A catalogue track's address is played as a local file only when it is a
// regular file that the store knows as a local file or that lies in one of
// the download folders: a web page can make a catalogue track whose address
// is any text.
//
// Threads: GUI thread. The engine reports by signals in the GUI thread; each
// comment fetch runs on a thread of its own and hands its comments over in
// the GUI thread, where only those of the track now playing are installed.
class MediaPlayer : public QObject
{
    Q_OBJECT
public:
    // Makes the engine core, the settings and the playlist manager as its
    // children. Stops the program when a player exists already.
    explicit MediaPlayer(QObject *parent = nullptr);
    ~MediaPlayer() override;

    static MediaPlayer *instance();

    bool isRepeatable() const;
    // Whether the engine plays what this player last started (a comparison
    // sample played on the engine directly is not); true before either.
    bool playsOwnTrack() const;
    bool isNoPlaylistAdvance() const;
    PlayListManager *playListManager() const;
    SoundCore *soundCore() const;
    // Tracks skipped after errors since the engine last reported playing.
    int skipCount() const;

    // Where a track's sound comes from, as play() decides it.
    struct Source
    {
        QString address;        // what the engine plays; empty: nothing to play
        QString plainAddress;   // media-server address without link tokens, else empty
        QString quality;        // "64k", "320k" or "flac"
        qint64 localSize = 0;   // byte size of the local file at the play address
    };
    // The choice for a play address, track id and music type. A catalogue
    // track with no local copy and no media server gives an empty address.
    static Source chooseSource(const QString &playAddress, qint64 musicId, int musicType);

public slots:
    // offset: start position in ms, -1 for the beginning.
    void play(qint64 offset);
    void play();
    void stop();
    void next();
    void previous();
    void setRepeatable(bool on);

signals:
    void signal_playMusic(QString text);
    void signal_problems();
    // The engine gave up on a track (state NormalError or FatalError):
    // what it was given to play and the track's name, taken as the error
    // comes, before the player moves on to the next track.
    void signal_trackFailed(Qmmp::State state, QString address, QString name);
    void signal_downloadedPopMessage();
    // A track start took the comments of the track before off the comment
    // map: what counts them shows the empty map.
    void commentsCleared();
    void buffering(int percent);
    void repeatableChanged(bool on);
    void noPlaylistAdvanceChanged(bool on);

private slots:
    void playNext();
    void processState(Qmmp::State state);
    void installComments();

private:
    PlayListModel *playingList() const;
    void startCommentFetch(qint64 musicId);
    static bool emptyCommentList();

    static MediaPlayer *m_instance;

    SonviUiSettings *m_settings = nullptr;
    PlayListManager *m_pl_manager = nullptr;
    SoundCore *m_core = nullptr;
    MusicFileSenderServer *m_sender = nullptr;
    bool m_repeat = false;
    bool m_noPlaylistAdvance = false;
    int m_skips = 0;
    QString m_plainUrl;
    QString m_startedUrl;
    // Track id (decimal text) whose comments may be installed: the catalogue
    // track last started with comments on; empty otherwise.
    QString m_commentTrack;
};
