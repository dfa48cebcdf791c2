// Streams from the loopback fake service: buffering with progress, the
// file-size signals, the music cache, and the network faults (cut, truncated,
// refused, error status) that must end in the right report, never a crash
// nor a false end of track.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "enginewarmup.h"
#include "fakeservice.h"
#include "filesizelimit.h"
#include "slowseekoutput.h"
#include "soundcore.h"
#include "streamdownloader.h"
#include "tonefiles.h"

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A pre-buffer of kb for one test, small enough that sound starts early; the
// default comes back when the returned guard goes, however the test ends.
auto smallPrebuffer(int kb)
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("General/stream_prebuffer_kb"), kb);
    settings.sync();
    return qScopeGuard([] {
        QSettings back(Qmmp::configFile(), QSettings::IniFormat);
        back.remove(QStringLiteral("General/stream_prebuffer_kb"));
        back.sync();
    });
}

} // namespace

class tst_SoundCoreStream : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void streamBuffersThenPlaysAndCaches();
    void replayComesFromTheCache_data();
    void replayComesFromTheCache();
    void seekWithinADownloadedStream();
    void slowStreamBuffersAgainWithoutCounting();
    void streamSlowerThanItPlaysBuffersWhenItRunsDry();
    void tagsAfterTheSoundDoNotMakeAFastStreamBuffer();
    void seekWhileStalledGoesOnFromWhereItLands_data();
    void seekWhileStalledGoesOnFromWhereItLands();
    void seekWhilePlayingBuffersOnlyWhereNothingHasArrived_data();
    void seekWhilePlayingBuffersOnlyWhereNothingHasArrived();
    void networkFaultMidFileIsReported_data();
    void networkFaultMidFileIsReported();
    void failedAddressEndsInNormalError_data();
    void failedAddressEndsInNormalError();
    void stopAndReplaceSilenceTheOldStream();
    void failedStreamOutlivesALoopInItsHandler_data();
    void failedStreamOutlivesALoopInItsHandler();
    void cacheThatCannotBeWrittenStillPlaysTheTrack_data();
    void cacheThatCannotBeWrittenStillPlaysTheTrack();

private:
    QString url(const QString &path) const { return m_service.baseUrl() + path; }
    QStringList cacheEntries() const
    {
        return QDir(m_home->cacheFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
    bool waitForState(QSignalSpy &spy, Qmmp::State state, int timeoutMs = 30000);

    std::unique_ptr<EngineTestHome> m_home;
    FakeService m_service;
    SoundCore *m_core = nullptr;
    QByteArray m_mp3;      // 3 s, 128 kbps
    QByteArray m_longMp3;  // 6 s
};

bool tst_SoundCoreStream::waitForState(QSignalSpy &spy, Qmmp::State state, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!statesOf(spy).contains(state)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        spy.wait(50);
    }
    return true;
}

void tst_SoundCoreStream::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(m_service.start());
    QVERIFY(ToneFiles::writeTone(m_home->filePath("tone.mp3"), "mp3", 3.0));
    QVERIFY(ToneFiles::writeTone(m_home->filePath("long.mp3"), "mp3", 6.0));
    m_mp3 = readAll(m_home->filePath("tone.mp3"));
    m_longMp3 = readAll(m_home->filePath("long.mp3"));
    QVERIFY(m_mp3.size() > 40000);
    m_core = new SoundCore(this);
}

void tst_SoundCoreStream::init()
{
    m_service.clearFailures();
    m_service.clearRequests();
}

void tst_SoundCoreStream::cleanup()
{
    m_core->stop();
    m_core->setMetaData(QString(), QString(), 0, QString());
    // Each test starts without cached copies.
    QDir cache(m_home->cacheFolder());
    for (const QString &name : cacheEntries())
        cache.remove(name);
}

void tst_SoundCoreStream::streamBuffersThenPlaysAndCaches()
{
    // About 1.5 s to download at this pace: buffering is visible.
    m_service.setFile("/media/320k/tone.mp3", m_mp3, "audio/mpeg", 32000);
    QStringList order;
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy progress(m_core, &SoundCore::bufferingProgress);
    QSignalSpy size(m_core, &SoundCore::signal_getFileSize);
    QSignalSpy downloaded(m_core, &SoundCore::signal_downloadedFileSize);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    QSignalSpy problems(m_core, &SoundCore::signal_downloadProblems);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy meta(m_core, &SoundCore::metaDataChanged);
    // The lambdas below write locals of this function: they are connected
    // under a context that dies with it, so that a check failing half-way
    // leaves nothing connected to write there.
    QObject scope;
    connect(m_core, &SoundCore::bufferingProgress, &scope, [&]() { order << "progress"; });
    connect(m_core, &SoundCore::stateChanged, &scope, [&](Qmmp::State s) {
        if (s == Qmmp::Playing)
            order << "playing";
    });

    m_core->setMetaData("Streamed tone", "0:03", 1, QString());
    m_core->play(url("/media/320k/tone.mp3"), false, 0);
    QCOMPARE(m_core->state(), Qmmp::Buffering);
    // Others who clean the cache folder learn from the engine which files
    // it uses: the cache file, and the partial file it downloads into.
    const QString cacheFile = m_core->cacheFilePath();
    QCOMPARE(QDir(QFileInfo(cacheFile).absolutePath()).canonicalPath(), QDir(m_home->cacheFolder()).canonicalPath());
    QVERIFY(cacheFile.endsWith("tone.mp3"));
    const QString partial = m_core->partialCacheFilePath();
    QVERIFY(!partial.isEmpty() && partial != cacheFile);
    QVERIFY(QFileInfo(partial).isFile());
    QVERIFY(waitForState(states, Qmmp::Playing));
    QVERIFY(finished.wait(30000));
    QTest::qWait(500);
    disconnect(m_core, nullptr, &scope, nullptr);

    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Playing, Qmmp::Stopped}));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(meta.count(), 1);
    QCOMPARE(problems.count(), 0);

    // Progress climbs to 100 before sound starts.
    QVERIFY(progress.count() >= 2);
    QCOMPARE(order.indexOf("playing"), order.lastIndexOf("playing"));
    QVERIFY(order.indexOf("progress") < order.indexOf("playing"));
    int previous = -1;
    for (const QList<QVariant> &arguments : progress) {
        QVERIFY(arguments.at(0).toInt() >= previous);
        previous = arguments.at(0).toInt();
    }
    QCOMPARE(previous, 100);

    QCOMPARE(size.count(), 1);
    QCOMPARE(size.first().at(0).toInt(), m_mp3.size());
    QVERIFY(downloaded.count() >= 2);
    QCOMPARE(downloaded.last().at(0).toInt(), m_mp3.size());
    QCOMPARE(downloaded.last().at(1).toInt(), m_mp3.size());
    QVERIFY(downloaded.first().at(0).toInt() < m_mp3.size());
    QCOMPARE(downloadFinished.count(), 1);

    // The whole file is in the cache folder under its own name; no partial
    // file is left behind.
    const QStringList entries = cacheEntries();
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries.first().endsWith("tone.mp3"));
    QCOMPARE(readAll(QDir(m_home->cacheFolder()).filePath(entries.first())), m_mp3);
    // The finished track still names its cache file; no download runs.
    QCOMPARE(QFileInfo(m_core->cacheFilePath()), QFileInfo(QDir(m_home->cacheFolder()).filePath(entries.first())));
    QVERIFY(m_core->partialCacheFilePath().isEmpty());

    // A local file has no cache file.
    m_core->play(m_home->filePath("tone.mp3"));
    QVERIFY(m_core->cacheFilePath().isEmpty());
    QVERIFY(m_core->partialCacheFilePath().isEmpty());
}

void tst_SoundCoreStream::replayComesFromTheCache_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("plain");
    QTest::newRow("same address") << "/media/a.mp3" << "/media/a.mp3" << "";
    QTest::newRow("new token, same plain address")
        << "/media/b.mp3?token=1" << "/media/b.mp3?token=2" << "http://media.example/320k/b.mp3";
}

void tst_SoundCoreStream::replayComesFromTheCache()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, plain);
    m_service.setFile(QUrl(url(first)).path(), m_mp3, "audio/mpeg");

    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->setMetaData("Tone", "0:03", 0, plain);
    m_core->play(url(first), false, -1);
    QVERIFY(finished.wait(30000));
    QCOMPARE(m_service.requests().size(), 1);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy size(m_core, &SoundCore::signal_getFileSize);
    QSignalSpy downloaded(m_core, &SoundCore::signal_downloadedFileSize);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    m_core->setMetaData("Tone", "0:03", 0, plain);
    const QString cacheFile = m_core->cacheFilePath();
    m_core->play(url(second), false, -1);
    // The same cache file, replayed with no download.
    QCOMPARE(m_core->cacheFilePath(), cacheFile);
    QVERIFY(QFileInfo(cacheFile).isFile());
    QVERIFY(m_core->partialCacheFilePath().isEmpty());
    // Everything is known at once.
    QCOMPARE(size.count(), 1);
    QCOMPARE(size.first().at(0).toInt(), m_mp3.size());
    QCOMPARE(downloaded.count(), 1);
    QCOMPARE(downloaded.first().at(0).toInt(), m_mp3.size());
    QCOMPARE(downloadFinished.count(), 1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    QCOMPARE(m_service.requests().size(), 1);
}

void tst_SoundCoreStream::seekWithinADownloadedStream()
{
    m_service.setFile("/media/long.mp3", m_longMp3, "audio/mpeg");
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(url("/media/long.mp3"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    QTRY_COMPARE_WITH_TIMEOUT(downloadFinished.count(), 1, 30000);
    // Parsers estimate a stream's length from its size and bit rate after a
    // few frames.
    QTRY_VERIFY2_WITH_TIMEOUT(qAbs(m_core->totalTime() - 6000) <= 300, qPrintable(QString::number(m_core->totalTime())), 30000);

    // The jump must be far larger than a tick's worth of playback, so that
    // counting it as played time would show.
    const qint64 before = m_core->elapsed();
    QVERIFY2(before <= 2500, qPrintable(QString::number(before)));
    m_core->seek(4000);
    elapsed.clear();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    // Reports count seconds of real playback, and the part of a second
    // played before the seek carries over, so the first report after it may
    // come at any point of the second after 4000. Up to the end, 2 s are
    // played: with under a second carried over, one or two reports, each at
    // the new place. The jump counted as playback would add two more, at
    // once.
    QStringList landed;
    for (const QList<QVariant> &arguments : qAsConst(elapsed))
        landed << arguments.at(0).toString();
    QVERIFY2(elapsed.count() >= 1 && elapsed.count() <= 2, qPrintable(landed.join(QLatin1Char(' '))));
    for (const QList<QVariant> &arguments : qAsConst(elapsed)) {
        const qint64 at = arguments.at(0).toLongLong();
        QVERIFY2(at >= 4000 && at <= 6300, qPrintable(landed.join(QLatin1Char(' '))));
    }
}

void tst_SoundCoreStream::slowStreamBuffersAgainWithoutCounting()
{
    // Two thirds of the track arrive at once, then nothing until the test
    // lets the rest go: the engine must play what it has, run dry, report
    // buffering, and carry on when the rest has arrived. A small pre-buffer
    // lets sound start early. Nothing here leans on the pace of the machine:
    // the dry spell lasts until the engine has shown it.
    const auto restore = smallPrebuffer(8);
    m_service.setFile("/media/slow.mp3", m_longMp3, "audio/mpeg");
    FakeFileQuirks quirks;
    quirks.stallAfter = m_longMp3.size() * 2 / 3;
    quirks.resumeOnRelease = true;
    m_service.setFileQuirks("/media/slow.mp3", quirks);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QList<Qmmp::State> stateAtTick;
    // The lambda below writes a local of this function: it is connected
    // under a context that dies with it, so that a check failing half-way
    // leaves nothing connected to write there.
    QObject scope;
    connect(m_core, &SoundCore::elapsedChanged, &scope, [&]() { stateAtTick << m_core->state(); });
    m_core->play(url("/media/slow.mp3"), false, -1);
    const auto ranDry = [&] {
        const QList<Qmmp::State> seen = statesOf(states);
        const int playing = seen.indexOf(Qmmp::Playing);
        return playing >= 0 && seen.indexOf(Qmmp::Buffering, playing) > playing;
    };
    QElapsedTimer clock;
    clock.start();
    while (!ranDry() && clock.elapsed() < 30000)
        states.wait(50);
    const bool dry = ranDry();
    if (dry) {
        // A dry spell of over a second, in which no second may be counted.
        QTest::qWait(1500);
    }
    m_service.releaseHeld();
    const bool ended = dry && (finished.count() > 0 || finished.wait(30000));
    disconnect(m_core, &SoundCore::elapsedChanged, &scope, nullptr);
    QVERIFY2(dry, qPrintable(QString::number(statesOf(states).count(Qmmp::Playing))));
    QVERIFY(ended);

    const QList<Qmmp::State> seen = statesOf(states);
    QCOMPARE(seen.first(), Qmmp::Buffering);
    QCOMPARE(seen.last(), Qmmp::Stopped);
    for (int i = 1; i < seen.size() - 1; ++i)
        QVERIFY(seen.at(i) == Qmmp::Playing || seen.at(i) == Qmmp::Buffering);
    QCOMPARE(seen.at(seen.size() - 2), Qmmp::Playing);
    QCOMPARE(finished.count(), 1);
    // Seconds are counted while sound plays only: six seconds of track,
    // however long the buffering took.
    QVERIFY2(stateAtTick.size() >= 5 && stateAtTick.size() <= 6, qPrintable(QString::number(stateAtTick.size())));
    for (Qmmp::State state : stateAtTick)
        QCOMPARE(state, Qmmp::Playing);
}

void tst_SoundCoreStream::streamSlowerThanItPlaysBuffersWhenItRunsDry()
{
    // Half the track's rate, in the small pieces a slow network brings: the
    // engine must play each buffer it has filled and, when sound runs dry
    // before the rest is in, say so by buffering, with its clock standing.
    const auto restore = smallPrebuffer(16);
    // Six seconds of 16 000 bytes each.
    m_service.setFile("/media/trickle.wav", ToneFiles::wavBytes(6.0, 440.0, 0.5, 8000, 1), "audio/x-wav", 8000);

    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    QList<Qmmp::State> whileDownloading;
    QList<Qmmp::State> stateAtTick;
    int secondsWhileDownloading = 0;
    qint64 receivedAtStart = -1;
    QObject scope;
    connect(m_core, &SoundCore::stateChanged, &scope, [&](Qmmp::State state) {
        if (downloadFinished.isEmpty())
            whileDownloading << state;
        if (state == Qmmp::Playing && receivedAtStart < 0)
            receivedAtStart = QFileInfo(m_core->partialCacheFilePath()).size();
    });
    connect(m_core, &SoundCore::elapsedChanged, &scope, [&]() {
        stateAtTick << m_core->state();
        if (downloadFinished.isEmpty())
            ++secondsWhileDownloading;
    });
    m_core->play(url("/media/trickle.wav"), false, -1);
    QVERIFY(finished.wait(60000));
    disconnect(m_core, nullptr, &scope, nullptr);

    // The download takes twelve seconds: sound starts after the first two
    // and runs dry at least once before the rest is in.
    const int playing = whileDownloading.indexOf(Qmmp::Playing);
    QVERIFY(playing >= 0);
    QVERIFY2(receivedAtStart < 3 * 16 * 1024, qPrintable(QString::number(receivedAtStart)));
    QVERIFY(whileDownloading.indexOf(Qmmp::Buffering, playing) > playing);
    QVERIFY2(secondsWhileDownloading >= 2, qPrintable(QString::number(secondsWhileDownloading)));
    // A dry spell is seen a moment after it begins, and the output's clock
    // skips what comes late meanwhile: on a busy machine a second may go
    // uncounted, never one more than the track holds.
    QVERIFY2(stateAtTick.size() <= 6, qPrintable(QString::number(stateAtTick.size())));
    for (Qmmp::State state : qAsConst(stateAtTick))
        QCOMPARE(state, Qmmp::Playing);
    QCOMPARE(finished.count(), 1);
}

void tst_SoundCoreStream::tagsAfterTheSoundDoNotMakeAFastStreamBuffer()
{
    // A file whose tags (a cover, say) come after its sound arrives twice as
    // fast as it plays, in small pieces: the reader keeps catching up with
    // the download and waiting, yet sound never runs low. Reckoned from the
    // whole size, the sound read looked far shorter than it was, and the
    // track stopped to buffer again and again.
    const auto restore = smallPrebuffer(16);
    // Six seconds of 16 000 bytes each, then a chunk three times the sound's
    // size that the WAV reader skips.
    QByteArray wav = ToneFiles::wavBytes(6.0, 440.0, 0.5, 8000, 1);
    const qint64 tagSize = 3 * (wav.size() - 44);
    QByteArray chunk("LIST");
    const quint32 chunkSize = quint32(tagSize);
    for (int shift = 0; shift < 32; shift += 8)
        chunk.append(char((chunkSize >> shift) & 0xff));
    chunk.append(QByteArray(int(tagSize), '\0'));
    wav.append(chunk);
    const quint32 riffSize = quint32(wav.size() - 8);
    for (int i = 0; i < 4; ++i)
        wav[4 + i] = char((riffSize >> (8 * i)) & 0xff);
    m_service.setFile("/media/tagged-after.wav", wav, "audio/x-wav", 32000);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(url("/media/tagged-after.wav"), false, -1);
    QVERIFY(finished.wait(60000));

    // The sound is in after three seconds, played out after about six and a
    // half: whatever the machine's load, it never waits once it plays.
    const QList<Qmmp::State> seen = statesOf(states);
    const int playing = seen.indexOf(Qmmp::Playing);
    QVERIFY(playing >= 0);
    QVERIFY2(seen.indexOf(Qmmp::Buffering, playing) < 0, qPrintable(QString::number(seen.count())));
    QCOMPARE(finished.count(), 1);
}

void tst_SoundCoreStream::seekWhileStalledGoesOnFromWhereItLands_data()
{
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("playsBeforeTheRest");
    // Back into what has arrived: the bytes there play while the network
    // is still stalled.
    QTest::newRow("back into the arrived part") << qint64(200) << true;
    // Ahead of it: the buffer fills only with bytes from there on.
    QTest::newRow("ahead of the arrived part") << qint64(5000) << false;
}

void tst_SoundCoreStream::seekWhileStalledGoesOnFromWhereItLands()
{
    // A third of the track arrives slowly, then nothing until the test lets
    // the rest go, as slowly. The member seeks while the engine buffers in
    // the stall.
    QFETCH(qint64, target);
    QFETCH(bool, playsBeforeTheRest);
    const auto restore = smallPrebuffer(16);
    // Six seconds of 16 000 bytes each, whose seeks land on the very byte.
    const QByteArray wav = ToneFiles::wavBytes(6.0, 440.0, 0.5, 8000, 1);
    const qint64 size = wav.size();
    m_service.setFile("/media/stalled.wav", wav, "audio/x-wav", 8000);
    FakeFileQuirks quirks;
    quirks.stallAfter = size / 3;
    quirks.resumeOnRelease = true;
    m_service.setFileQuirks("/media/stalled.wav", quirks);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    m_core->play(url("/media/stalled.wav"), false, -1);
    const QString part = m_core->partialCacheFilePath();
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(part).size(), quirks.stallAfter, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Buffering, 30000);
    QVERIFY(statesOf(states).contains(Qmmp::Playing));

    // The bytes on disk whenever the engine says its buffer is full, while
    // the download still runs: the place the seek lands at must be among them.
    QList<qint64> fullAt;
    QObject scope;
    connect(m_core, &SoundCore::bufferingProgress, &scope, [&](int percent) {
        if (percent == 100 && downloadFinished.isEmpty())
            fullAt << QFileInfo(part).size();
    });
    states.clear();
    m_core->seek(target);
    if (playsBeforeTheRest)
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 15000);
    m_service.releaseHeld();
    QVERIFY(finished.count() > 0 || finished.wait(60000));
    disconnect(m_core, &SoundCore::bufferingProgress, &scope, nullptr);

    const qint64 landing = target * 16;
    for (qint64 onDisk : qAsConst(fullAt))
        QVERIFY2(onDisk >= landing, qPrintable(QStringLiteral("%1 < %2").arg(onDisk).arg(landing)));
    QCOMPARE(finished.count(), 1);
}

void tst_SoundCoreStream::seekWhilePlayingBuffersOnlyWhereNothingHasArrived_data()
{
    QTest::addColumn<qint64>("target");
    QTest::addColumn<bool>("buffersAtTheLanding");
    QTest::addColumn<bool>("playsOnSlowly");
    // A second before the end of what has arrived, a span the pipeline's
    // queues take whole: the reader reads on to the end of the download
    // and waits there while the seek prerolls, and the position stands at
    // the landing. No dry spell: the sound there is in.
    QTest::newRow("into the arrived part") << qint64(3000) << false << false;
    // The same, and once prerolled the pipeline is slow to play on: the
    // position still stands at the landing, with the sound there in.
    QTest::newRow("into the arrived part, slow to play on") << qint64(3000) << false << true;
    // Beyond it: the reader waits where it landed, and nothing plays until
    // the bytes there arrive.
    QTest::newRow("ahead of the arrived part") << qint64(5000) << true << false;
}

void tst_SoundCoreStream::seekWhilePlayingBuffersOnlyWhereNothingHasArrived()
{
    // Two thirds of the track arrive at once, then nothing until the test
    // lets the rest go; the member seeks while the first part plays. The
    // output holds the seek's preroll for a while, as a loaded machine may
    // take that long.
    QFETCH(qint64, target);
    QFETCH(bool, buffersAtTheLanding);
    QFETCH(bool, playsOnSlowly);
    const auto restore = smallPrebuffer(16);
    const QByteArray savedOutput = qgetenv("SONVI_AUDIO_SINK");
    qputenv("SONVI_AUDIO_SINK", SlowSeekOutput::elementName());
    const auto restoreOutput = qScopeGuard([&savedOutput] {
        SlowSeekOutput::release();
        qputenv("SONVI_AUDIO_SINK", savedOutput);
    });
    // Six seconds of 16 000 bytes each, whose seeks land on the very byte;
    // four of them arrive before the stall.
    const QByteArray wav = ToneFiles::wavBytes(6.0, 440.0, 0.5, 8000, 1);
    m_service.setFile("/media/seek-playing.wav", wav, "audio/x-wav");
    FakeFileQuirks quirks;
    quirks.stallAfter = 44 + 4 * 16000;
    quirks.resumeOnRelease = true;
    m_service.setFileQuirks("/media/seek-playing.wav", quirks);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    // Where the track stood whenever it began to buffer after the seek.
    bool seekAsked = false;
    QList<qint64> bufferedAt;
    QObject scope;
    connect(m_core, &SoundCore::stateChanged, &scope, [&](Qmmp::State state) {
        if (seekAsked && state == Qmmp::Buffering)
            bufferedAt << m_core->elapsed();
    });
    m_core->play(url("/media/seek-playing.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(m_core->partialCacheFilePath()).size(), quirks.stallAfter, 30000);
    QCOMPARE(m_core->state(), Qmmp::Playing);

    SlowSeekOutput::holdNextSeek();
    if (playsOnSlowly)
        SlowSeekOutput::holdNextPlay();
    seekAsked = true;
    m_core->seek(target);
    if (buffersAtTheLanding) {
        QTRY_VERIFY_WITH_TIMEOUT(!bufferedAt.isEmpty(), 30000);
        QCOMPARE(m_core->state(), Qmmp::Buffering);
    } else {
        // The engine reads the position for the count of played seconds
        // about once a second; the watch, every 150 ms, would read it too
        // once the reader waits. Three reads while the preroll waits are
        // at least one interval of the count, in which the watch has looked
        // several times.
        QTRY_VERIFY_WITH_TIMEOUT(!bufferedAt.isEmpty()
                                     || (SlowSeekOutput::isHolding()
                                         && SlowSeekOutput::positionQueriesWhileHolding() >= 3),
                                 30000);
        QVERIFY2(bufferedAt.isEmpty(), qPrintable(QStringLiteral("buffered at %1 while the seek prerolled")
                                                      .arg(bufferedAt.value(0))));
        if (playsOnSlowly) {
            // Landed, and waiting to play on: the watch looks every 150 ms
            // while the reader waits.
            SlowSeekOutput::releaseSeek();
            QTRY_VERIFY_WITH_TIMEOUT(!bufferedAt.isEmpty()
                                         || (SlowSeekOutput::isHoldingPlay()
                                             && SlowSeekOutput::positionQueriesWhilePlayHeld() >= 3),
                                     30000);
            QVERIFY2(bufferedAt.isEmpty(), qPrintable(QStringLiteral("buffered at %1 before playing on")
                                                          .arg(bufferedAt.value(0))));
        }
        SlowSeekOutput::release();
        // Sound plays on from the landing with nothing more arriving, and
        // runs dry in earnest at the end of what has arrived, which the
        // watch sees.
        QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() > target + 200, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!bufferedAt.isEmpty(), 30000);
        for (qint64 at : qAsConst(bufferedAt))
            QVERIFY2(at > target + 200, qPrintable(QStringLiteral("buffered at %1").arg(at)));
    }
    SlowSeekOutput::release();
    m_service.releaseHeld();
    QVERIFY(finished.count() > 0 || finished.wait(60000));
    disconnect(m_core, &SoundCore::stateChanged, &scope, nullptr);
    QCOMPARE(finished.count(), 1);
}

void tst_SoundCoreStream::networkFaultMidFileIsReported_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("connection cut") << "cut";
    QTest::newRow("shorter than announced") << "truncate";
}

void tst_SoundCoreStream::networkFaultMidFileIsReported()
{
    QFETCH(QString, fault);
    const QString path = "/media/" + fault + ".mp3";
    m_service.setFile(path, m_mp3, "audio/mpeg");
    // About a second of sound arrives, then the connection goes.
    if (fault == "cut")
        m_service.setCutAfter(path, 16000);
    else
        m_service.setFailure(path, FakeService::Truncate, 16000);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy problems(m_core, &SoundCore::signal_downloadProblems);
    QSignalSpy downloadFinished(m_core, &SoundCore::signal_downloadFinished);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->setMetaData("Cut tone", "0:03", 1, QString());
    m_core->play(url(path), false, -1);
    QVERIFY(problems.wait(30000));
    QVERIFY(waitForState(states, Qmmp::NormalError));
    QTest::qWait(500);
    QCOMPARE(problems.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(downloadFinished.count(), 0);
    QCOMPARE(m_core->mErrorName(), QString("Cut tone"));
    QCOMPARE(statesOf(states).last(), Qmmp::NormalError);
    // A broken download leaves nothing in the cache to be mistaken for the
    // track later.
    QCOMPARE(cacheEntries(), QStringList());
}

void tst_SoundCoreStream::failedAddressEndsInNormalError_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("networkProblem");
    QTest::newRow("404") << "/media/missing.mp3" << int(FakeService::None) << 0 << false;
    QTest::newRow("500") << "/media/broken.mp3" << int(FakeService::Status) << 500 << false;
    QTest::newRow("refused") << "/media/refused.mp3" << int(FakeService::Refuse) << 0 << true;
}

void tst_SoundCoreStream::failedAddressEndsInNormalError()
{
    QFETCH(QString, path);
    QFETCH(int, failure);
    QFETCH(int, param);
    QFETCH(bool, networkProblem);
    if (path != "/media/missing.mp3")
        m_service.setFile(path, m_mp3, "audio/mpeg");
    if (failure != FakeService::None)
        m_service.setFailure(path, FakeService::Failure(failure), param);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy problems(m_core, &SoundCore::signal_downloadProblems);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy meta(m_core, &SoundCore::metaDataChanged);
    m_core->setMetaData("Missing tone", "0:03", 0, QString());
    m_core->play(url(path), false, -1);
    QVERIFY(waitForState(states, Qmmp::NormalError));
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::NormalError}));
    QCOMPARE(m_core->mErrorName(), QString("Missing tone"));
    QTest::qWait(300);
    QCOMPARE(problems.count(), networkProblem ? 1 : 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(meta.count(), 0);
    QCOMPARE(cacheEntries(), QStringList());
}

void tst_SoundCoreStream::stopAndReplaceSilenceTheOldStream()
{
    // Slow enough that both downloads are still running when they are dropped.
    m_service.setFile("/media/slow1.mp3", m_mp3, "audio/mpeg", 8000);
    m_service.setFile("/media/slow2.mp3", m_mp3, "audio/mpeg", 8000);
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy downloaded(m_core, &SoundCore::signal_downloadedFileSize);
    QSignalSpy problems(m_core, &SoundCore::signal_downloadProblems);
    QSignalSpy progress(m_core, &SoundCore::bufferingProgress);

    m_core->play(url("/media/slow1.mp3"), false, -1);
    QVERIFY(downloaded.wait(30000));
    m_core->play(url("/media/slow2.mp3"), false, -1);
    QVERIFY(downloaded.wait(30000));
    m_core->stop();
    QCOMPARE(statesOf(states).last(), Qmmp::Stopped);

    const int reports = downloaded.count() + progress.count() + states.count();
    QTest::qWait(1000);
    QCOMPARE(downloaded.count() + progress.count() + states.count(), reports);
    QCOMPARE(problems.count(), 0);
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    QCOMPARE(cacheEntries(), QStringList());
}

void tst_SoundCoreStream::failedStreamOutlivesALoopInItsHandler_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");
    QTest::newRow("500") << int(FakeService::Status) << 500;
    QTest::newRow("refused") << int(FakeService::Refuse) << 0;
    QTest::newRow("cut short") << int(FakeService::Truncate) << 16000;
}

// The failure is reported from inside the reply's own signal, and the player
// answers it by moving to the next track, which may run a local event loop
// (the next track's address is fetched so). The reply must still exist when
// that loop has ended and control goes back into Qt's delivery of the signal.
void tst_SoundCoreStream::failedStreamOutlivesALoopInItsHandler()
{
    QFETCH(int, failure);
    QFETCH(int, param);
    const QString path = QStringLiteral("/media/nested-%1.mp3").arg(QTest::currentDataTag()).replace(' ', '-');
    m_service.setFile(path, m_mp3, "audio/mpeg");
    m_service.setFailure(path, FakeService::Failure(failure), param);

    QNetworkAccessManager network;
    StreamDownloader downloader(&network, QUrl(url(path)), m_home->filePath("nested.mp3"));
    QPointer<QNetworkReply> reply;
    bool handled = false;
    bool aliveAfterLoop = false;
    connect(&downloader, &StreamDownloader::failed, this, [&]() {
        QEventLoop loop;
        int turns = 0;
        QTimer pump;
        pump.setInterval(0);
        connect(&pump, &QTimer::timeout, &loop, [&]() {
            if (++turns == 20)
                loop.quit();
        });
        pump.start();
        loop.exec();
        aliveAfterLoop = !reply.isNull();
        handled = true;
    });
    QVERIFY(downloader.start());
    reply = network.findChild<QNetworkReply *>();
    QVERIFY(reply);
    QTRY_VERIFY_WITH_TIMEOUT(handled, 20000);
    QVERIFY(aliveAfterLoop);
    // Once back in the loop the signal came from, it goes.
    QTRY_VERIFY(reply.isNull());
}

void tst_SoundCoreStream::cacheThatCannotBeWrittenStillPlaysTheTrack_data()
{
    QTest::addColumn<QString>("fault");
    // The folder is a path below a plain file: it can be neither made nor
    // written, as a removed drive or a folder without rights.
    QTest::newRow("folder cannot be made") << "folder";
    // The disk fills half-way through the download.
    QTest::newRow("disk full mid-stream") << "full";
}

void tst_SoundCoreStream::cacheThatCannotBeWrittenStillPlaysTheTrack()
{
    QFETCH(QString, fault);
    const QString path = "/media/nocache-" + fault + ".mp3";
    // About 1.5 s to download: the cache stops taking bytes while the track
    // already plays.
    m_service.setFile(path, m_mp3, "audio/mpeg", 32000);

    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    const QString blocker = m_home->filePath("plain-file");
    if (fault == "folder") {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        settings.setValue("General/folder_root_music_cache", blocker + "/cache");
        settings.sync();
    }
    QObject scope;
    connect(&scope, &QObject::destroyed, [this, blocker]() {
        QSettings restore(Qmmp::configFile(), QSettings::IniFormat);
        restore.setValue("General/folder_root_music_cache", m_home->cacheFolder());
        restore.sync();
        QFile::remove(blocker);
    });
    std::unique_ptr<FileSizeLimit> limit;
    if (fault == "full") {
        // GStreamer writes its plug-in registry once it comes up: that file
        // must be in place before files are limited.
        EngineWarmUp::waitUntilReady();
        limit = std::make_unique<FileSizeLimit>(m_mp3.size() / 2);
        QVERIFY(limit->isSet());
    }

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy problems(m_core, &SoundCore::signal_downloadProblems);
    QSignalSpy downloaded(m_core, &SoundCore::signal_downloadedFileSize);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->setMetaData("Uncached tone", "0:03", 1, QString());
    m_core->play(url(path), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    QVERIFY2(finished.wait(30000), qPrintable(m_core->mErrorName()));
    limit.reset();

    // The whole track played to its end, with no error nor problem.
    const QList<Qmmp::State> seen = statesOf(states);
    QVERIFY(!seen.contains(Qmmp::NormalError) && !seen.contains(Qmmp::FatalError));
    QCOMPARE(problems.count(), 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY2(elapsed.count() >= 2, qPrintable(QString::number(elapsed.count())));
    QCOMPARE(downloaded.last().at(0).toInt(), m_mp3.size());
    // Nothing is left that a later play could take for the whole track.
    if (fault == "full")
        QCOMPARE(cacheEntries(), QStringList());
    QVERIFY(!QFileInfo::exists(m_core->cacheFilePath()));

    // So the next play downloads the track again, and plays it.
    QSignalSpy again(m_core, &SoundCore::finished);
    m_core->setMetaData("Uncached tone", "0:03", 1, QString());
    m_core->play(url(path), false, -1);
    QVERIFY(again.wait(30000));
    QCOMPARE(m_service.requestsFor(path).size(), 2);
}

QTEST_GUILESS_MAIN(tst_SoundCoreStream)
#include "tst_soundcorestream.moc"
