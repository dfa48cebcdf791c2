#include "soundcore.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrl>
#include <QtMath>

#include <limits>

#include "enginewarmup.h"
#include "metadatamanager.h"
#include "pipelinereaper.h"
#include "playbackpipeline.h"
#include "qmmpsettings.h"
#include "streamdownloader.h"
#include "streamfeed.h"
#include "visualbuffer.h"

namespace {

// The count of played seconds reads the position once when it takes its
// starting point (soon after sound starts or a seek) and then when the next
// whole second is due, a few milliseconds late so that the second is there.
const int FirstTickMs = 50;
const int TickSlackMs = 5;
const int ProgressIntervalMs = 200;
// How often a stream that plays while it downloads is checked for having
// run dry: the output's clock runs on meanwhile, and what comes late is
// skipped.
const int DryWatchMs = 150;
// Below this much sound left in the pipeline, a reader waiting for bytes
// means the stream is running dry.
const qint64 LowWaterMs = 400;
// How long the position must stand, and how far it must fall behind real
// time, to say that sound has stopped.
const qint64 DryStandMs = 100;
const qint64 DryLagMs = 50;
// How long the end of the engine waits for pipelines still stopping.
const int ReaperWaitMs = 2000;
// How long a start that ran out of time waits for a fresh output to open.
const int OutputProbeMs = 1000;

int clampToInt(qint64 value)
{
    return int(qBound<qint64>(0, value, std::numeric_limits<int>::max()));
}

bool isStreamAddress(const QString &url)
{
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// GStreamer opens the bytes that the address spells, as they are. A name is
// kept on disk in the system's encoding (GB18030 on a Chinese system that
// is not set to UTF-8), which QUrl, spelling every name in UTF-8, would
// miss: so the address spells the name's bytes on disk.
QString localFileAddress(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    return QStringLiteral("file://") + QString::fromLatin1(bytes.toPercentEncoding("/"));
}

} // namespace

SoundCore *SoundCore::s_instance = nullptr;

SoundCore::SoundCore(QObject *parent)
    : QObject(parent)
{
    if (s_instance)
        qFatal("SoundCore: only one instance is allowed");
    s_instance = this;
    Qmmp::registerMetaTypes();
    m_tick.setSingleShot(true);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &SoundCore::onTick);
    m_startGuard.setSingleShot(true);
    connect(&m_startGuard, &QTimer::timeout, this, &SoundCore::onStartTimeout);
    m_dryWatch.setInterval(DryWatchMs);
    connect(&m_dryWatch, &QTimer::timeout, this, &SoundCore::onDryWatch);
    // Queued whatever thread does the warm-up, so that a play waiting for it
    // never resumes inside another call of this object.
    connect(EngineWarmUp::instance(), &EngineWarmUp::ready, this, &SoundCore::onEngineReady,
            Qt::QueuedConnection);
}

SoundCore::~SoundCore()
{
    teardown();
    // Abandoned pipelines are stopped before the program goes on to free
    // what their streaming threads may still touch.
    if (!PipelineReaper::waitForAll(ReaperWaitMs))
        qWarning("SoundCore: a pipeline is still stopping");
    if (s_instance == this)
        s_instance = nullptr;
}

SoundCore *SoundCore::instance()
{
    return s_instance;
}

Qmmp::State SoundCore::state() const
{
    return m_state;
}

qint64 SoundCore::totalTime() const
{
    // Asked live: a stream's length grows more exact as its size becomes
    // known, and parsers do not always announce the change.
    if (m_countedLength > 0)
        return m_countedLength;
    if (m_pipeline && m_prerolled) {
        const qint64 duration = m_pipeline->duration();
        if (duration > 0)
            return duration;
    }
    return m_totalTime;
}

qint64 SoundCore::elapsed() const
{
    // While sound runs the position is read when asked: the count of played
    // seconds reads it only about once a second.
    if (m_pipeline && m_state == Qmmp::Playing && m_lastPosition >= 0) {
        const qint64 position = m_pipeline->position();
        if (position >= 0)
            return position;
    }
    return m_elapsed;
}

QString SoundCore::url() const
{
    return m_url;
}

QString SoundCore::cacheFilePath() const
{
    return m_cachePath;
}

QString SoundCore::partialCacheFilePath() const
{
    return m_downloader ? m_downloader->partPath() : QString();
}

int SoundCore::leftVolume() const
{
    return m_leftVolume;
}

int SoundCore::rightVolume() const
{
    return m_rightVolume;
}

EqSettings SoundCore::eqSettings() const
{
    return m_eq;
}

void SoundCore::setEqSettings(const EqSettings &settings)
{
    m_eq = settings;
    if (m_pipeline)
        m_pipeline->setEqualizer(m_eq);
    applyGain();
}

void SoundCore::setMetaData(const QString &name, const QString &playTime, int musicType, const QString &plainUrl)
{
    m_name = name;
    m_playTime = playTime;
    m_musicType = musicType;
    m_plainUrl = plainUrl;
}

QString SoundCore::mname() const
{
    return m_name;
}

QString SoundCore::mplaytime() const
{
    return m_playTime;
}

int SoundCore::mtype() const
{
    return m_musicType;
}

QString SoundCore::mplainUrl() const
{
    return m_plainUrl;
}

QString SoundCore::mErrorName() const
{
    return m_errorName;
}

bool SoundCore::play(const QString &url, bool queue, qint64 offset)
{
    Q_UNUSED(queue)
    teardown();
    const quint64 generation = ++m_generation;

    m_url = url.trimmed();
    m_source = Source::None;
    m_cachePath.clear();
    m_prerolled = false;
    m_prerollStarted = false;
    m_prerollWanted = false;
    m_waitingForEngine = false;
    m_deferredUri.clear();
    m_startBounded = false;
    m_targetPlaying = false;
    m_userPaused = false;
    m_starved = false;
    m_downloadFailed = false;
    m_metaDataSent = false;
    m_pendingSeek = offset > 0 ? offset : -1;
    m_totalTime = 0;
    m_countedLength = 0;
    m_elapsed = 0;
    m_bufferMark = 0;
    m_seeksAtMark = 0;
    m_lastBufferPercent = -1;
    m_lastPosition = -1;
    m_seekPhase = SeekPhase::Landed;
    m_playedMs = 0;
    m_errorName.clear();

    setState(Qmmp::Buffering, true);
    if (generation != m_generation)
        return true; // a listener started or stopped something else

    if (m_url.isEmpty()) {
        postFailure(Qmmp::NormalError, QStringLiteral("empty address"));
        return false;
    }

    QString error;
    if (isStreamAddress(m_url)) {
        m_cachePath = cachePathFor(m_plainUrl.isEmpty() ? m_url : m_plainUrl);
        const QFileInfo cached(m_cachePath);
        if (cached.isFile() && cached.size() > 0) {
            m_source = Source::CachedStream;
            m_startBounded = true;
            if (!startPipeline(localFileAddress(m_cachePath), nullptr, &error)) {
                postFailure(Qmmp::FatalError, error);
                return true;
            }
            const int size = clampToInt(cached.size());
            emit signal_getFileSize(size);
            if (generation == m_generation)
                emit signal_downloadedFileSize(size, size);
            if (generation == m_generation)
                emit signal_downloadFinished();
            return true;
        }

        m_source = Source::Stream;
        m_downloader = new StreamDownloader(network(), QUrl(m_url), m_cachePath, this);
        connect(m_downloader, &StreamDownloader::sizeKnown, this, &SoundCore::onSizeKnown);
        connect(m_downloader, &StreamDownloader::progress, this, &SoundCore::onDownloadProgress);
        connect(m_downloader, &StreamDownloader::completed, this, &SoundCore::onDownloadCompleted);
        connect(m_downloader, &StreamDownloader::failed, this,
                [this](StreamDownloader::Failure failure, int status, const QString &message) {
                    onDownloadFailed(int(failure), status, message);
                });
        if (!m_downloader->start()) {
            postFailure(Qmmp::NormalError, QStringLiteral("cannot start the download of %1").arg(m_url));
            return true;
        }
        m_feed = std::make_shared<StreamFeed>(m_downloader->partPath());
        if (!m_feed->isOpen()) {
            postFailure(Qmmp::NormalError, QStringLiteral("cannot read the cache file %1").arg(m_cachePath));
            return true;
        }
        m_downloader->setFeed(m_feed);
        m_starved = true;
        m_progressClock.invalidate();
        if (!startPipeline(QStringLiteral("appsrc://"), m_feed, &error))
            postFailure(Qmmp::FatalError, error);
        return true;
    }

    QString path = m_url;
    if (m_url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        path = QUrl(m_url).toLocalFile();
    } else if (m_url.contains(QLatin1String("://"))) {
        // Some other scheme: GStreamer may know it; if not, the track fails.
        m_source = Source::LocalFile;
        if (!startPipeline(m_url, nullptr, &error))
            postFailure(Qmmp::FatalError, error);
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        postFailure(Qmmp::NormalError, QStringLiteral("no such file: %1").arg(path));
        return true;
    }
    m_source = Source::LocalFile;
    m_startBounded = true;
    if (path.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive))
        m_countedLength = MetaDataManager::instance()->countedMp3Length(path);
    m_totalTime = m_countedLength;
    if (!startPipeline(localFileAddress(path), nullptr, &error))
        postFailure(Qmmp::FatalError, error);
    return true;
}

bool SoundCore::startPipeline(const QString &uri, const std::shared_ptr<StreamFeed> &feed, QString *error)
{
    if (EngineWarmUp::isUnderWay()) {
        // GStreamer is still coming up (a new profile's registry takes
        // seconds), or the program means to bring it up and has not begun:
        // the track waits in Buffering, the GUI thread goes on.
        EngineWarmUp::start();
        if (EngineWarmUp::isUnderWay()) {
            m_waitingForEngine = true;
            m_deferredUri = uri;
            return true;
        }
    }
    // Without a warm-up (or without a thread for it), the build brings
    // GStreamer up here.
    return buildPipeline(uri, feed, error);
}

void SoundCore::onEngineReady()
{
    if (!m_waitingForEngine)
        return;
    m_waitingForEngine = false;
    QString error;
    if (!buildPipeline(m_deferredUri, m_feed, &error))
        failTrack(Qmmp::FatalError, error);
}

bool SoundCore::buildPipeline(const QString &uri, const std::shared_ptr<StreamFeed> &feed, QString *error)
{
    m_pipeline = new PlaybackPipeline(this);
    m_pipeline->setEqualizer(m_eq);
    if (!m_pipeline->build(uri, QmmpSettings::outputDescription(), feed, error))
        return false;
    applyGain();
    connect(m_pipeline, &PlaybackPipeline::prerolled, this, &SoundCore::onPrerolled);
    connect(m_pipeline, &PlaybackPipeline::playing, this, &SoundCore::onPipelinePlaying);
    connect(m_pipeline, &PlaybackPipeline::endOfStream, this, &SoundCore::onEndOfStream);
    connect(m_pipeline, &PlaybackPipeline::durationChanged, this, &SoundCore::updateDuration);
    connect(m_pipeline, &PlaybackPipeline::streamStarved, this, &SoundCore::onStreamStarved);
    connect(m_pipeline, &PlaybackPipeline::errorOccurred, this, &SoundCore::onPipelineError);
    if (m_startBounded)
        m_startGuard.start(QmmpSettings::startTimeoutMs());
    // A stream waits for the answer's head: parsers read the stream's size
    // once, when they start, and estimate the track's length from it.
    if (!feed || m_prerollWanted)
        startPreroll();
    return true;
}

void SoundCore::onStartTimeout()
{
    if (!m_pipeline || m_state == Qmmp::Playing)
        return;
    // A track the member paused before it played is not stuck once it has
    // prerolled; it plays when resumed.
    if (m_userPaused && m_prerolled)
        return;
    // An output that does not open is waiting for its sound server: no
    // fault of the file, and the next one would wait the same.
    if (!PlaybackPipeline::outputOpens(QmmpSettings::outputDescription(), OutputProbeMs)) {
        failTrack(Qmmp::FatalError,
                  QStringLiteral("the audio output did not open within %1 ms").arg(m_startGuard.interval()));
        return;
    }
    failTrack(Qmmp::NormalError,
              QStringLiteral("did not start within %1 ms").arg(m_startGuard.interval()));
}

void SoundCore::startPreroll()
{
    if (m_prerollStarted)
        return;
    if (!m_pipeline) {
        m_prerollWanted = true;
        return;
    }
    m_prerollStarted = true;
    // Preroll first; updatePipelineTarget() lets it play once that is done,
    // any start offset is applied and a stream has buffered enough.
    m_pipeline->pause();
}

void SoundCore::stop()
{
    teardown();
    ++m_generation;
    m_source = Source::None;
    setState(Qmmp::Stopped);
}

void SoundCore::pause()
{
    switch (m_state) {
    case Qmmp::Playing:
    case Qmmp::Buffering:
        m_userPaused = true;
        updatePipelineTarget();
        setState(Qmmp::Paused);
        break;
    case Qmmp::Paused:
        m_userPaused = false;
        // Playing is reported when the pipeline gets there; a stream that
        // still lacks bytes reports buffering meanwhile.
        if (m_starved || !m_prerolled)
            setState(Qmmp::Buffering);
        updatePipelineTarget();
        break;
    default:
        break;
    }
}

void SoundCore::paused_replay()
{
    switch (m_state) {
    case Qmmp::Paused:
        pause();
        break;
    case Qmmp::Playing:
    case Qmmp::Buffering:
        break;
    default:
        emit signal_paused_replay();
        break;
    }
}

void SoundCore::seek(qint64 ms)
{
    if ((!m_pipeline && !m_waitingForEngine)
        || (m_state != Qmmp::Playing && m_state != Qmmp::Paused && m_state != Qmmp::Buffering))
        return;
    ms = qMax<qint64>(0, ms);
    if (!m_pipeline || !m_prerolled || m_pendingSeek >= 0) {
        m_pendingSeek = ms;
        emit seeked(ms);
        return;
    }
    // What played since the position was last read counts before the jump
    // makes the last read useless; it is reported at the next tick.
    if (m_state == Qmmp::Playing)
        countPlayedTime(false);
    m_lastPosition = -1;
    // The jump is no sign of sound running or standing, nor is the wait
    // for its preroll (see onDryWatch()).
    m_dryWatchPosition = -1;
    m_seekPhase = SeekPhase::Prerolling;
    m_elapsed = ms;
    m_pipeline->seek(ms);
    if (m_tick.isActive())
        scheduleTick();
    emit seeked(ms);
}

void SoundCore::setVolume(int left, int right)
{
    m_leftVolume = qBound(0, left, 100);
    m_rightVolume = qBound(0, right, 100);
    applyGain();
}

void SoundCore::applyGain()
{
    if (!m_pipeline)
        return;
    // A cubic curve, as desktop mixers use, so that the slider's middle sounds
    // like half as loud rather than nearly full.
    const double level = qMax(m_leftVolume, m_rightVolume) / 100.0;
    double gain = level * level * level;
    if (m_eq.isEnabled())
        gain *= PlaybackPipeline::preampFactor(m_eq.preamp());
    m_pipeline->setGain(gain);
}

void SoundCore::teardown()
{
    m_tick.stop();
    m_dryWatch.stop();
    m_startGuard.stop();
    m_waitingForEngine = false;
    if (m_pipeline) {
        // May run inside one of the pipeline's own signals: stop it now, free
        // it from the event loop. One that never prerolled may be stuck in a
        // reader or decoder; it stops on a thread of its own.
        m_pipeline->disconnect(this);
        if (m_prerolled)
            m_pipeline->shutdown();
        else
            m_pipeline->abandon();
        m_pipeline->deleteLater();
        m_pipeline = nullptr;
    }
    if (m_downloader) {
        m_downloader->disconnect(this);
        m_downloader->cancel();
        m_downloader->deleteLater();
        m_downloader = nullptr;
    }
    m_feed.reset();
    VisualBuffer::instance()->setOutputRunning(false);
    VisualBuffer::instance()->clear();
}

void SoundCore::setState(Qmmp::State state, bool force)
{
    if (state == m_state && !force)
        return;
    // The part of a second played since the last read counts when sound
    // resumes; it is reported then, not from inside this change.
    if (m_state == Qmmp::Playing && state != Qmmp::Playing && m_pipeline)
        countPlayedTime(false);
    m_state = state;
    if (state == Qmmp::Playing) {
        m_tickClock.start();
        scheduleTick();
    } else {
        m_tick.stop();
    }
    if (state == Qmmp::Playing && m_source == Source::Stream) {
        m_dryWatchPosition = -1;
        m_dryWatch.start();
    } else {
        m_dryWatch.stop();
    }
    emit stateChanged(state);
}

void SoundCore::postFailure(Qmmp::State state, const QString &reason)
{
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation, state, reason]() {
            if (generation == m_generation)
                failTrack(state, reason);
        },
        Qt::QueuedConnection);
}

void SoundCore::failTrack(Qmmp::State state, const QString &reason)
{
    qWarning().noquote() << "SoundCore:" << m_url << reason;
    teardown();
    ++m_generation;
    m_errorName = m_name.isEmpty() ? m_url : m_name;
    setState(state);
}

void SoundCore::updatePipelineTarget()
{
    if (!m_pipeline)
        return;
    const bool wantPlaying = m_prerolled && m_pendingSeek < 0 && !m_userPaused && !m_starved;
    if (wantPlaying == m_targetPlaying)
        return;
    m_targetPlaying = wantPlaying;
    if (wantPlaying)
        m_pipeline->play();
    else
        m_pipeline->pause();
}

void SoundCore::updateDuration()
{
    if (!m_pipeline || m_countedLength > 0)
        return;
    const qint64 duration = m_pipeline->duration();
    if (duration > 0)
        m_totalTime = duration;
}

void SoundCore::onPrerolled()
{
    if (!m_prerolled) {
        m_prerolled = true;
        updateDuration();
    }
    // A seek has landed: the watch judges the position afresh once it has
    // moved off the landing (see onDryWatch()).
    if (m_seekPhase == SeekPhase::Prerolling)
        m_seekPhase = SeekPhase::LandingStill;
    m_dryWatchPosition = -1;
    if (m_pendingSeek >= 0) {
        const qint64 target = m_pendingSeek;
        m_pendingSeek = -1;
        m_lastPosition = -1;
        m_elapsed = target;
        // The seek prerolls again; its own prerolled() lets the track play.
        const SeekPhase landed = m_seekPhase;
        m_seekPhase = SeekPhase::Prerolling;
        if (m_pipeline->seek(target))
            return;
        m_seekPhase = landed;
    }
    if (m_starved) {
        // A seek made while buffering has landed: what lies there may
        // already be enough, and no more bytes may come to say so.
        const quint64 generation = m_generation;
        reportBufferLevel();
        if (generation != m_generation)
            return;
    }
    updatePipelineTarget();
}

void SoundCore::onPipelinePlaying()
{
    // A late report from before a pause or a buffering stop means nothing.
    if (!m_targetPlaying || m_state == Qmmp::Playing)
        return;
    const quint64 generation = m_generation;
    m_startGuard.stop();
    updateDuration();
    setState(Qmmp::Playing);
    if (generation != m_generation)
        return;
    if (!m_metaDataSent) {
        m_metaDataSent = true;
        emit metaDataChanged();
        if (generation != m_generation)
            return;
    }
    VisualBuffer::instance()->setOutputRunning(true);
}

void SoundCore::onEndOfStream()
{
    if (m_source == Source::Stream && m_downloadFailed) {
        // The connection broke off: what arrived has been played, the rest
        // never will be. Not a natural end.
        failTrack(Qmmp::NormalError, QStringLiteral("the stream broke off"));
        return;
    }
    teardown();
    const quint64 generation = ++m_generation;
    m_source = Source::None;
    setState(Qmmp::Stopped);
    if (generation == m_generation)
        emit finished();
}

void SoundCore::onStreamStarved()
{
    if (m_starved) {
        // Already buffering: a seek may have sent the reader where nothing
        // has arrived, and the level shown must say so now, not when the
        // next bytes come in.
        reportBufferLevel();
        return;
    }
    // The reader waits for more after every piece that arrives and takes
    // the buffer into the pipeline as soon as it may, so its wait alone
    // does not say that sound has run dry: the pipeline may hold seconds
    // yet. Taken for a dry pipeline, it paused the track again on its way
    // to playing, and a stream that arrives in small pieces started late
    // or barely played. Before sound starts the wait is ignored; while it
    // runs, it counts when little is left to play (see onDryWatch()).
    if (m_state == Qmmp::Buffering)
        return;
    if (m_state == Qmmp::Playing) {
        onDryWatch();
        return;
    }
    beginStarvation();
}

void SoundCore::beginStarvation()
{
    if (m_source != Source::Stream || !m_downloader || m_downloader->isFinished() || m_downloadFailed)
        return;
    if (!m_feed || m_starved)
        return;
    const qint64 waitingAt = m_feed->waitingOffset();
    if (waitingAt < 0)
        return;
    m_starved = true;
    // A jump ahead of the download leaves the reader waiting further on
    // than the bytes received: it goes on only with bytes from there.
    m_bufferMark = qMax(m_downloader->received(), waitingAt);
    m_feed->lastSeekOffset(&m_seeksAtMark);
    m_lastBufferPercent = -1;
    updatePipelineTarget();
    if (m_state == Qmmp::Playing)
        setState(Qmmp::Buffering);
    reportBufferLevel();
}

void SoundCore::reportBufferLevel()
{
    if (!m_starved || !m_downloader)
        return;
    if (m_feed) {
        // A seek while buffering moves the place the reader goes on from:
        // back into what has arrived, the bytes there may be enough to play
        // at once; ahead of it, only bytes from there count. Counted from
        // where the download stood when the buffering began, the first
        // stayed silent until the network came back and the second showed
        // a full buffer, and let the pipeline play, while the reader still
        // had nothing.
        quint64 seeks = 0;
        const qint64 landing = m_feed->lastSeekOffset(&seeks);
        if (seeks != m_seeksAtMark && landing >= 0) {
            m_seeksAtMark = seeks;
            m_bufferMark = landing;
        }
    }
    const qint64 received = m_downloader->received();
    const qint64 total = m_downloader->total();
    qint64 needed = QmmpSettings::streamPrebufferBytes();
    if (total >= 0)
        needed = qMin(needed, total - m_bufferMark);
    const qint64 got = received - m_bufferMark;
    const int percent = needed <= 0 ? 100 : int(qBound<qint64>(0, got * 100 / needed, 100));
    if (percent != m_lastBufferPercent) {
        m_lastBufferPercent = percent;
        const quint64 generation = m_generation;
        emit bufferingProgress(percent);
        if (generation != m_generation)
            return;
    }
    if (percent >= 100) {
        m_starved = false;
        updatePipelineTarget();
    }
}

void SoundCore::onPipelineError(bool outputFault, const QString &message)
{
    if (!outputFault && m_source == Source::CachedStream) {
        // A cached copy that does not decode would fail every later play too.
        QFile::remove(m_cachePath);
    }
    failTrack(outputFault ? Qmmp::FatalError : Qmmp::NormalError, message);
}

void SoundCore::onSizeKnown(qint64 total)
{
    startPreroll();
    emit signal_getFileSize(clampToInt(total));
}

void SoundCore::emitDownloadedSize(qint64 received, qint64 total, bool force)
{
    if (!force && m_progressClock.isValid() && m_progressClock.elapsed() < ProgressIntervalMs)
        return;
    m_progressClock.start();
    emit signal_downloadedFileSize(clampToInt(received), clampToInt(total < 0 ? 0 : total));
}

void SoundCore::onDownloadProgress(qint64 received, qint64 total)
{
    startPreroll();
    const quint64 generation = m_generation;
    emitDownloadedSize(received, total, false);
    if (generation == m_generation)
        reportBufferLevel();
}

void SoundCore::onDownloadCompleted()
{
    startPreroll();
    const quint64 generation = m_generation;
    const qint64 total = m_downloader->total();
    emitDownloadedSize(total, total, true);
    if (generation != m_generation)
        return;
    emit signal_downloadFinished();
    if (generation != m_generation)
        return;
    if (m_starved) {
        m_lastBufferPercent = -1;
        m_starved = false;
        emit bufferingProgress(100);
        if (generation != m_generation)
            return;
        updatePipelineTarget();
    }
}

void SoundCore::onDownloadFailed(int failure, int httpStatus, const QString &message)
{
    const QString reason = httpStatus > 0 ? QStringLiteral("HTTP %1 %2").arg(httpStatus).arg(message) : message;
    if (failure == StreamDownloader::HttpStatus) {
        failTrack(Qmmp::NormalError, reason);
        return;
    }
    m_downloadFailed = true;
    const bool nothingArrived = !m_downloader || m_downloader->received() == 0;
    const quint64 generation = m_generation;
    emit signal_downloadProblems();
    if (generation != m_generation)
        return;
    if (nothingArrived) {
        failTrack(Qmmp::NormalError, reason);
        return;
    }
    // Play out what arrived; the feed ends the stream there and
    // onEndOfStream() reports the error.
    startPreroll();
    if (m_starved) {
        m_starved = false;
        updatePipelineTarget();
    }
}

void SoundCore::onDryWatch()
{
    if (!m_downloader || m_downloader->isFinished() || m_downloadFailed) {
        // Every byte there will be is in: nothing can run dry any more, and
        // the rest of the track goes without the watch's wake-ups.
        m_dryWatch.stop();
        return;
    }
    if (!m_pipeline || m_state != Qmmp::Playing || !m_feed)
        return;
    const qint64 waitingAt = m_feed->waitingOffset();
    if (waitingAt < 0)
        return;
    if (m_seekPhase == SeekPhase::Prerolling) {
        // The pipeline prerolls at the landing, which takes a while on a
        // loaded machine: the position stands (or is not known) meanwhile,
        // and the reader may well have read on up to the end of the download
        // and wait there. Neither says that sound has run dry, and judged as
        // if it did, a seek back into what has arrived stopped the track to
        // buffer. A reader that waits right where the seek sent it does:
        // nothing there has arrived, and the preroll cannot end until it
        // does. Otherwise the watch judges afresh once the seek has landed.
        if (waitingAt == m_feed->lastSeekOffset(nullptr))
            beginStarvation();
        return;
    }
    const qint64 position = m_pipeline->position();
    if (position < 0)
        return;
    if (m_seekPhase == SeekPhase::LandingStill) {
        // The pipeline has prerolled at the landing and goes on to play by
        // itself, which may take a while: until it does, the position
        // stands with the sound there in, and the reader may wait at the
        // end of the download all the same. Once playing it moves at least
        // through what prerolled, and the watch judges from there.
        if (m_dryWatchPosition >= 0 && position != m_dryWatchPosition)
            m_seekPhase = SeekPhase::Landed;
        m_dryWatchPosition = position;
        m_dryWatchClock.start();
        return;
    }
    // The reader waits for bytes and the pipeline holds little more than
    // is about to play, or (size or length unknown, or tags ahead of the
    // sound that make the count too hopeful) sound stands still: it has
    // run dry, or is about to.
    //
    // The count reckons bytes to time over the whole file, so tags after
    // the sound, or a quiet start that takes fewer bytes, make it too
    // gloomy: taken alone, it stopped a stream that arrived faster than it
    // played again and again. It counts only once sound has fallen behind
    // real time since the last look, as it does in the short gaps of a
    // stream arriving a little too slowly. A still position counts only
    // when it has stood for a while: a look right after another (a wait
    // reported just after a tick) sees the same millisecond.
    const qint64 sinceLook = m_dryWatchPosition >= 0 ? m_dryWatchClock.elapsed() : -1;
    const bool stands = position == m_dryWatchPosition && sinceLook >= DryStandMs;
    const bool fellBehind = sinceLook >= 0 && position - m_dryWatchPosition < sinceLook - DryLagMs;
    const qint64 ahead = queuedAheadMs(position);
    const bool low = (ahead >= 0 && ahead < LowWaterMs) || ahead < -1;
    if (stands || (low && fellBehind)) {
        beginStarvation();
        return;
    }
    if (position != m_dryWatchPosition) {
        m_dryWatchPosition = position;
        m_dryWatchClock.start();
    }
}

qint64 SoundCore::queuedAheadMs(qint64 position) const
{
    const qint64 total = m_downloader ? m_downloader->total() : -1;
    const qint64 length = totalTime();
    if (!m_feed || total <= 0 || length <= 0)
        return -1;
    return m_feed->readOffset() * length / total - position;
}

void SoundCore::scheduleTick()
{
    const qint64 wait = m_lastPosition < 0 ? FirstTickMs : qMax<qint64>(0, 1000 - m_playedMs) + TickSlackMs;
    m_tick.start(int(wait));
}

void SoundCore::onTick()
{
    if (!m_pipeline || m_state != Qmmp::Playing)
        return;
    countPlayedTime(true);
    // A listener may have stopped, paused or replaced the track.
    if (m_pipeline && m_state == Qmmp::Playing && !m_tick.isActive())
        scheduleTick();
}

void SoundCore::countPlayedTime(bool report)
{
    const qint64 position = m_pipeline->position();
    if (position < 0)
        return;
    const qint64 realMs = m_tickClock.restart();
    const qint64 lastPosition = m_lastPosition;
    m_lastPosition = position;
    m_elapsed = position;
    if (lastPosition < 0)
        return;
    const qint64 advanced = position - lastPosition;
    // A jump that real time cannot explain is a seek, not playback.
    if (advanced <= 0 || advanced > realMs + 250)
        return;
    m_playedMs += advanced;
    if (!report)
        return;
    const quint64 generation = m_generation;
    while (m_playedMs >= 1000) {
        m_playedMs -= 1000;
        emit elapsedChanged(position);
        if (generation != m_generation)
            return;
    }
}

bool SoundCore::isCacheFileName(const QString &fileName)
{
    // cachePathFor(): twelve hex digits of the address's hash, then
    // optionally "_" and at most 80 characters of the sanitised file name;
    // the download writes "<name>.part" first.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{12}(_[A-Za-z0-9._-]{1,80})?(\\.part)?$"));
    return pattern.match(fileName).hasMatch();
}

QString SoundCore::cachePathFor(const QString &url) const
{
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex().left(12));
    QString name = QUrl(url).fileName();
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    const QString fileName = name.isEmpty() ? hash : hash + QLatin1Char('_') + name.right(80);
    return QDir(QmmpSettings::musicCacheFolder()).filePath(fileName);
}

QNetworkAccessManager *SoundCore::network()
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    return m_network;
}
