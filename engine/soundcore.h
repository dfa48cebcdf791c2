#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "eqsettings.h"
#include "qmmp.h"

class PlaybackPipeline;
class QNetworkAccessManager;
class StreamDownloader;
class StreamFeed;

// The player's one audio engine: plays a local file or an http(s) address
// (downloaded into the music cache folder while it plays), with volume,
// equaliser and spectrum data, and reports what happens by signals.
//
// Threading contract:
// - SoundCore lives in the thread that creates it, the GUI thread. Every
//   public method must be called there, and every signal is emitted there,
//   so listeners may connect directly or by name.
// - Decoding and output run on GStreamer's threads inside PlaybackPipeline;
//   their bus messages reach this object only as queued events, and those of
//   a pipeline that play() or stop() has replaced are dropped unseen.
// - Streams are fetched by StreamDownloader with QNetworkAccessManager in the
//   GUI thread; the bytes reach the streaming thread through StreamFeed,
//   which does its own locking.
// - A public method never emits a signal of a track it has just replaced.
//   stop() emits stateChanged(Stopped) before it returns. Every other report
//   of play() after its first stateChanged(Buffering) (errors included)
//   arrives later from the event loop, so a listener may call play() or
//   stop() from inside any slot.
//
// Per track, listeners see: stateChanged(Buffering) at once (a new track
// always reports it, even after another buffering track), then
// stateChanged(Playing) when sound runs, followed by metaDataChanged() once;
// elapsedChanged() once per second of real playback (none while paused or
// buffering); at the natural end stateChanged(Stopped) and then finished()
// exactly once. A file or address that cannot be opened or decoded ends in
// NormalError (mErrorName() names it), an output that cannot work in
// FatalError; neither emits finished(). So does a file on disk that has not
// started playing within QmmpSettings::startTimeoutMs(): a reader or decoder
// that never finishes its start counts as one that failed, unless a fresh
// output then does not open either (its sound server hangs): that counts as
// an output that cannot work. A pipeline whose start never finished is stopped on a
// thread of its own (PipelineReaper), and so is one whose output does not
// stop in time, so that a stuck one holds up neither stop() nor the next
// play().
//
// GStreamer itself comes up ahead of the first play when the program uses
// EngineWarmUp; a play() that comes while that is under way, or expected
// and not begun, reports Buffering at once and builds its pipeline when it
// is done, without blocking the GUI thread meanwhile. Without a warm-up the
// first play brings GStreamer up itself.
class SoundCore : public QObject
{
    Q_OBJECT
public:
    // Made once, by the media player; instance() returns it afterwards.
    explicit SoundCore(QObject *parent = nullptr);
    ~SoundCore() override;

    static SoundCore *instance();

    Qmmp::State state() const;
    // Length of the current track in ms, 0 until the decoder knows it.
    qint64 totalTime() const;
    // Position of the current track in ms at the last report.
    qint64 elapsed() const;
    // The address or path play() was last given.
    QString url() const;
    // The music-cache file of the stream play() was last given (the one it
    // plays from or downloads into), kept after the track stops; empty for
    // a local file or before any stream. Others that clean the cache folder
    // ask here rather than rebuild the engine's naming rule.
    QString cacheFilePath() const;
    // The partial file the current track's download writes before it is
    // renamed to cacheFilePath(); empty when the track has no download (a
    // local file, a replay from the cache, or after stop()).
    QString partialCacheFilePath() const;
    // True for the names the engine gives the files of its music cache (a
    // finished stream and the partial file of one being downloaded); the
    // cache trim deletes nothing else from a folder the member may share.
    static bool isCacheFileName(const QString &fileName);

    int leftVolume() const;
    int rightVolume() const;
    EqSettings eqSettings() const;
    // Applied to the running pipeline at once and kept for later tracks.
    void setEqSettings(const EqSettings &settings);

    // The track's data as the player hands it over right before play():
    // display name, play-time text, music type (0 catalogue, 1 played from its
    // path) and the address without link tokens. The plain address names the
    // track's file in the music cache, so that a track whose play address
    // carries changing tokens is still found there.
    void setMetaData(const QString &name, const QString &playTime, int musicType, const QString &plainUrl);
    QString mname() const;
    QString mplaytime() const;
    int mtype() const;
    QString mplainUrl() const;
    // Names the track that last failed to open: its name, or its address when
    // the player gave no name.
    QString mErrorName() const;

    // Byte size of the local file about to play (0 for none), set by the
    // player right before play(). Kept for the player; playback does not
    // depend on it.
    qint64 m_localFileSize = 0;

public slots:
    // Starts a local path, a file: URL or an http(s) address, replacing
    // whatever plays, in any state. offset: start position in ms, -1 (or 0)
    // for the beginning. queue is accepted for the caller's sake; every track
    // starts at once. Returns false when the address is empty.
    bool play(const QString &url, bool queue = false, qint64 offset = -1);
    // Stops; stateChanged(Stopped) is emitted before this returns (when the
    // state changes), finished() never.
    void stop();
    // Pauses when playing or buffering, resumes when paused.
    void pause();
    // Resumes when paused. In any other state but playing and buffering
    // (stopped, ended, failed) it emits signal_paused_replay(), on which the
    // program starts its current track.
    void paused_replay();
    // Moves within the current track; a target beyond the end ends it. Does
    // nothing without a track. A stream waits for bytes not yet downloaded.
    void seek(qint64 ms);
    // 0..100 each; the louder side sets the level (the program always sends
    // both sides equal).
    void setVolume(int left, int right);

signals:
    void stateChanged(Qmmp::State state);
    void finished();
    void metaDataChanged();
    void elapsedChanged(qint64 ms);
    // A seek taken: the place it goes to. Reported at once, since the
    // position itself is reported only as sound plays (a paused track
    // would show its old place until it resumes). It counts no sound.
    void seeked(qint64 ms);
    void bufferingProgress(int percent);
    // Streamed file: its total bytes, bytes received so far, and the end of
    // its download. A track replayed from the cache reports all three at once.
    void signal_getFileSize(int total);
    void signal_downloadedFileSize(int received, int total);
    void signal_downloadFinished();
    // A network fault while streaming (refused, cut, stalled).
    void signal_downloadProblems();
    void signal_paused_replay();

private:
    enum class Source { None, LocalFile, Stream, CachedStream };

    void teardown();
    void setState(Qmmp::State state, bool force = false);
    // Reports an error of the current track from the event loop, not from
    // inside the caller's call.
    void postFailure(Qmmp::State state, const QString &reason);
    void failTrack(Qmmp::State state, const QString &reason);
    bool startPipeline(const QString &uri, const std::shared_ptr<StreamFeed> &feed, QString *error);
    bool buildPipeline(const QString &uri, const std::shared_ptr<StreamFeed> &feed, QString *error);
    void onEngineReady();
    void onStartTimeout();
    void startPreroll();
    void updatePipelineTarget();
    void updateDuration();
    void applyGain();
    void reportBufferLevel();
    void emitDownloadedSize(qint64 received, qint64 total, bool force);
    QString cachePathFor(const QString &url) const;
    QNetworkAccessManager *network();

    void onPrerolled();
    void onPipelinePlaying();
    void onEndOfStream();
    void onStreamStarved();
    // The pipeline has run dry, or the member paused it while the reader
    // waits: the track buffers until enough has arrived.
    void beginStarvation();
    void onPipelineError(bool outputFault, const QString &message);
    void onSizeKnown(qint64 total);
    void onDownloadProgress(qint64 received, qint64 total);
    void onDownloadCompleted();
    void onDownloadFailed(int failure, int httpStatus, const QString &message);
    void onTick();
    void onDryWatch();
    // Milliseconds of the stream that the reader has handed to the pipeline
    // beyond position; -1 while the stream's size or length is unknown.
    qint64 queuedAheadMs(qint64 position) const;
    // Arms the tick for the next read of the position.
    void scheduleTick();
    // Adds the playback since the last read of the position and, when
    // report is set, reports each whole second.
    void countPlayedTime(bool report);

    static SoundCore *s_instance;

    Qmmp::State m_state = Qmmp::Stopped;
    quint64 m_generation = 0;   // changes with every play() and stop()

    // The current track.
    QString m_url;
    Source m_source = Source::None;
    QString m_cachePath;
    PlaybackPipeline *m_pipeline = nullptr;
    StreamDownloader *m_downloader = nullptr;
    std::shared_ptr<StreamFeed> m_feed;
    bool m_prerollStarted = false;
    bool m_prerollWanted = false;   // asked for before the pipeline existed
    // play() came before GStreamer was up: the pipeline to build once it is.
    bool m_waitingForEngine = false;
    QString m_deferredUri;
    // Counted from the pipeline's build to Playing, for files on disk only.
    bool m_startBounded = false;
    QTimer m_startGuard;
    bool m_prerolled = false;
    bool m_targetPlaying = false;
    bool m_userPaused = false;
    bool m_starved = false;
    bool m_downloadFailed = false;
    bool m_metaDataSent = false;
    qint64 m_pendingSeek = -1;
    qint64 m_totalTime = 0;
    // The length of a local MP3 of varying bitrate without a length header,
    // counted from its frames; else 0. The decoder's own figure for such a
    // file is a guess from the frames read so far that changes as it plays.
    qint64 m_countedLength = 0;
    qint64 m_elapsed = 0;
    qint64 m_bufferMark = 0;       // stream offset the current buffering counts from
    quint64 m_seeksAtMark = 0;     // the feed's count of reader jumps when the mark was set
    int m_lastBufferPercent = -1;

    // Counting seconds of real playback for elapsedChanged().
    QTimer m_tick;
    QElapsedTimer m_tickClock;
    qint64 m_lastPosition = -1;
    qint64 m_playedMs = 0;
    QElapsedTimer m_progressClock;
    // Watching a playing stream for sound that has run dry.
    QTimer m_dryWatch;
    qint64 m_dryWatchPosition = -1;
    QElapsedTimer m_dryWatchClock; // since the position was first seen at m_dryWatchPosition
    // Where the last seek stands, for the watch: its preroll not reported
    // yet (the position stands at the landing meanwhile, however long that
    // takes), or prerolled with the position not moved off the landing yet
    // (the pipeline plays on from there on a thread of its own, which takes
    // a while on a loaded machine).
    enum class SeekPhase { Landed, Prerolling, LandingStill };
    SeekPhase m_seekPhase = SeekPhase::Landed;

    // What the player handed over.
    QString m_name;
    QString m_playTime;
    int m_musicType = 0;
    QString m_plainUrl;
    QString m_errorName;

    int m_leftVolume = 100;
    int m_rightVolume = 100;
    EqSettings m_eq;
    QNetworkAccessManager *m_network = nullptr;
};
