// Local-file playback through the real GStreamer pipeline into a real-time
// fake sink: states, seconds, pause, stop, replacement, seeking and the
// faults a broken file or output must produce.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>
#include <QThread>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "frozenoutput.h"
#include "pipelinereaper.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

// Collects states in the thread it lives in, for the queued-connection test.
// That thread appends while the test's thread reads: both under m_lock.
class StateReceiver : public QObject
{
    Q_OBJECT
public:
    QList<Qmmp::State> states() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return m_states;
    }
    QList<QThread *> threads() const
    {
        std::lock_guard<std::mutex> locker(m_lock);
        return m_threads;
    }
public slots:
    void onState(Qmmp::State state)
    {
        std::lock_guard<std::mutex> locker(m_lock);
        m_states << state;
        m_threads << QThread::currentThread();
    }

private:
    mutable std::mutex m_lock;
    QList<Qmmp::State> m_states;
    QList<QThread *> m_threads;
};

// Thaws the frozen output after a while at the latest, as a hung sound
// server comes back at last, so that a call that waits for it ends and the
// test reports it rather than hanging; and thaws it when the test ends.
class ThawLater
{
public:
    explicit ThawLater(int seconds)
        : m_thread([this, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                FrozenOutput::thaw();
        })
    {
    }
    ~ThawLater()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        FrozenOutput::thaw();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

class tst_SoundCore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void playsToTheNaturalEnd_data();
    void playsToTheNaturalEnd();
    void pauseTogglesAndHoldsTheSeconds();
    void pausedReplayResumesOrAsksTheProgram();
    void stopReportsStoppedAtOnceAndNoEnd();
    void playsAFileNamedInTheSystemsEncoding_data();
    void playsAFileNamedInTheSystemsEncoding();
    void secondPlayReplacesTheFirst();
    void tracksLeaveNoOpenFilesBehind_data();
    void tracksLeaveNoOpenFilesBehind();
    void seekLandsWithinASecond_data();
    void seekLandsWithinASecond();
    void playbackBeforeASeekCounts();
    void brokenInputEndsInNormalError_data();
    void brokenInputEndsInNormalError();
    void truncatedFileEndsOnce();
    void unusableOutputIsFatal_data();
    void unusableOutputIsFatal();
    void callsWithoutATrackAreHarmless();
    void frozenOutputHoldsUpNeitherStopNorTheNextTrack_data();
    void frozenOutputHoldsUpNeitherStopNorTheNextTrack();
    void outputThatNeverOpensIsFatal();
    void stateTravelsByNameAcrossThreads();

private:
    QString file(const QString &name) const { return m_home->filePath(name); }
    bool waitForState(QSignalSpy &spy, Qmmp::State state, int timeoutMs = 30000);

    std::unique_ptr<EngineTestHome> m_home;
    SoundCore *m_core = nullptr;
};

bool tst_SoundCore::waitForState(QSignalSpy &spy, Qmmp::State state, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!statesOf(spy).contains(state)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        spy.wait(qMax<qint64>(1, qMin<qint64>(200, timeoutMs - clock.elapsed())));
    }
    return true;
}

void tst_SoundCore::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    QCOMPARE(qgetenv("SONVI_AUDIO_SINK"), QByteArray("fakesink"));

    QVERIFY(ToneFiles::writeTone(file("tone.wav"), "wav", 2.5));
    QVERIFY(ToneFiles::writeTone(file("tone.flac"), "flac", 2.5));
    QVERIFY(ToneFiles::writeTone(file("tone.mp3"), "mp3", 2.5));
    QVERIFY(ToneFiles::writeTone(file("long.wav"), "wav", 6.0));
    QVERIFY(ToneFiles::writeTone(file("long.mp3"), "mp3", 6.0));
    QVERIFY(ToneFiles::writeTone(file("long.aiff"), "aiff", 6.0));

    QFile corrupt(file("corrupt.mp3"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly));
    QByteArray noise;
    for (int i = 0; i < 64 * 1024; ++i)
        noise.append(char((i * 7919 + 13) % 251));
    corrupt.write(noise);
    corrupt.close();

    QFile empty(file("empty.wav"));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    QFile text(file("text.flac"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("this is not audio at all\n");
    text.close();

    // A WAV whose header announces 3 s but whose data stops after 1 s.
    QByteArray truncated = ToneFiles::wavBytes(3.0);
    truncated.truncate(44 + 44100 * 2 * 2);
    QFile cut(file("truncated.wav"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(truncated);
    cut.close();

    m_core = new SoundCore(this);
    QCOMPARE(SoundCore::instance(), m_core);
    QCOMPARE(m_core->state(), Qmmp::Stopped);
}

void tst_SoundCore::cleanup()
{
    m_core->stop();
    m_core->setMetaData(QString(), QString(), 0, QString());
}

void tst_SoundCore::cleanupTestCase()
{
    delete m_core;
    QCOMPARE(SoundCore::instance(), nullptr);
}

void tst_SoundCore::playsToTheNaturalEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("wav") << "tone.wav";
    QTest::newRow("flac") << "tone.flac";
    QTest::newRow("mp3") << "tone.mp3";
}

void tst_SoundCore::playsToTheNaturalEnd()
{
    QFETCH(QString, name);
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy meta(m_core, &SoundCore::metaDataChanged);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    QList<qint64> tickTimes;
    QElapsedTimer clock;
    clock.start();
    // The lambdas below write locals of this function: they are connected
    // under a context that dies with it, so that a check failing half-way
    // leaves nothing connected to write there.
    QObject scope;
    connect(m_core, &SoundCore::elapsedChanged, &scope, [&]() { tickTimes << clock.elapsed(); });

    m_core->play(file(name), false, -1);
    QCOMPARE(m_core->state(), Qmmp::Buffering);
    QCOMPARE(statesOf(states), QList<Qmmp::State>{Qmmp::Buffering});

    QVERIFY(finished.wait(30000));
    QTest::qWait(1200); // a second end would show here
    QCOMPARE(finished.count(), 1);
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Playing, Qmmp::Stopped}));
    QCOMPARE(meta.count(), 1);
    QCOMPARE(m_core->state(), Qmmp::Stopped);

    // 2.5 s of sound: two whole seconds, a second apart, at positions near
    // 1000 and 2000 ms.
    QCOMPARE(elapsed.count(), 2);
    QVERIFY2(qAbs(elapsed.at(0).at(0).toLongLong() - 1000) <= 200, qPrintable(QString::number(elapsed.at(0).at(0).toLongLong())));
    QVERIFY(qAbs(elapsed.at(1).at(0).toLongLong() - 2000) <= 200);
    QVERIFY2(qAbs(tickTimes.at(1) - tickTimes.at(0) - 1000) <= 250, qPrintable(QString::number(tickTimes.at(1) - tickTimes.at(0))));
    QVERIFY2(qAbs(m_core->totalTime() - 2500) <= 150, qPrintable(QString::number(m_core->totalTime())));
    disconnect(m_core, &SoundCore::elapsedChanged, &scope, nullptr);
}

void tst_SoundCore::pauseTogglesAndHoldsTheSeconds()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    QVERIFY(elapsed.wait(30000));

    m_core->pause();
    QCOMPARE(m_core->state(), Qmmp::Paused);
    QCOMPARE(statesOf(states).last(), Qmmp::Paused);
    const int ticksAtPause = elapsed.count();
    QTest::qWait(1600);
    QCOMPARE(elapsed.count(), ticksAtPause);
    QCOMPARE(m_core->state(), Qmmp::Paused);

    m_core->pause();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QVERIFY(elapsed.wait(30000));
    // The count resumes from where it stopped: the position did not run on
    // while paused.
    QVERIFY(elapsed.last().at(0).toLongLong() < 3300);
}

void tst_SoundCore::playsAFileNamedInTheSystemsEncoding_data()
{
    QTest::addColumn<QByteArray>("codec");
    QTest::addColumn<QString>("name");
    // A Chinese system not set to UTF-8 keeps its names in GB18030.
    QTest::newRow("GB18030") << QByteArray("GB18030") << QStringLiteral("凤凰传奇 - 最炫民族风.wav");
    QTest::newRow("UTF-8, signs an address reserves")
        << QByteArray("UTF-8") << QStringLiteral("100%纯DJ #1 [Remix] ?.wav");
}

void tst_SoundCore::playsAFileNamedInTheSystemsEncoding()
{
    QFETCH(QByteArray, codec);
    QFETCH(QString, name);
    QTextCodec *system = QTextCodec::codecForName(codec);
    QVERIFY(system);
    QTextCodec::setCodecForLocale(system);
    const auto restore = qScopeGuard([] { QTextCodec::setCodecForLocale(nullptr); });

    const QString path = file(name);
    QFile::remove(path);
    // A file system that keeps names in UTF-8 only refuses the GB18030 bytes.
    if (!QFile::copy(file("tone.wav"), path))
        QSKIP("this file system takes no such name");
    QVERIFY(QDir(m_home->path()).entryList(QDir::Files).contains(name));

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    m_core->play(path, false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    m_core->stop();
}

void tst_SoundCore::pausedReplayResumesOrAsksTheProgram()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy replay(m_core, &SoundCore::signal_paused_replay);

    // Stopped: the engine has nothing to resume and asks the program.
    m_core->paused_replay();
    QCOMPARE(replay.count(), 1);
    QCOMPARE(m_core->state(), Qmmp::Stopped);

    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    m_core->paused_replay(); // playing: nothing to do
    QCOMPARE(m_core->state(), Qmmp::Playing);
    m_core->pause();
    QCOMPARE(m_core->state(), Qmmp::Paused);
    m_core->paused_replay();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(replay.count(), 1);
}

void tst_SoundCore::stopReportsStoppedAtOnceAndNoEnd()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    m_core->play(file("tone.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));

    m_core->stop();
    QCOMPARE(statesOf(states).last(), Qmmp::Stopped);
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    const int ticks = elapsed.count();
    const int reports = states.count();
    QTest::qWait(2700); // past the track's end
    QCOMPARE(finished.count(), 0);
    QCOMPARE(elapsed.count(), ticks);
    QCOMPARE(states.count(), reports);
}

void tst_SoundCore::secondPlayReplacesTheFirst()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy meta(m_core, &SoundCore::metaDataChanged);
    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    // The first track is made to end soon, well before the second would.
    m_core->seek(5300);
    QTest::qWait(100);

    QElapsedTimer clock;
    clock.start();
    m_core->play(file("tone.wav"), false, -1);
    QCOMPARE(m_core->url(), file("tone.wav"));
    QCOMPARE(statesOf(states).last(), Qmmp::Buffering);
    QVERIFY(finished.wait(30000));
    QVERIFY2(clock.elapsed() >= 2300, qPrintable(QString::number(clock.elapsed()))); // the second track's end
    QTest::qWait(500);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(meta.count(), 2);
    QCOMPARE(statesOf(states),
             (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Playing, Qmmp::Buffering, Qmmp::Playing, Qmmp::Stopped}));
}

namespace {

int openFileCount()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

} // namespace

// Each track's pipeline goes with it, however the track ends: a session of
// many short tracks must not pile up pipelines, each holding its bus and
// that bus's socket pair (and every element and buffer pool with it).
void tst_SoundCore::tracksLeaveNoOpenFilesBehind_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("played to the end") << "end";
    QTest::newRow("stopped while playing") << "stop";
    QTest::newRow("replaced while playing") << "replace";
    QTest::newRow("broken file") << "broken";
}

void tst_SoundCore::tracksLeaveNoOpenFilesBehind()
{
    QFETCH(QString, how);
    // One whole track first: what GStreamer makes once for the process (its
    // clock, its thread pools) is then in place.
    {
        QSignalSpy finished(m_core, &SoundCore::finished);
        m_core->play(file("tone.wav"), false, -1);
        QVERIFY(finished.wait(30000));
    }
    QTRY_VERIFY_WITH_TIMEOUT(PipelineReaper::pending() == 0, 30000);
    const int before = openFileCount();

    for (int round = 0; round < 3; ++round) {
        QSignalSpy states(m_core, &SoundCore::stateChanged);
        QSignalSpy finished(m_core, &SoundCore::finished);
        if (how == QLatin1String("broken")) {
            m_core->play(file("corrupt.mp3"), false, -1);
            QVERIFY(waitForState(states, Qmmp::NormalError));
            continue;
        }
        m_core->play(file("tone.wav"), false, -1);
        if (how == QLatin1String("end")) {
            QVERIFY(finished.wait(30000));
            continue;
        }
        QVERIFY(waitForState(states, Qmmp::Playing));
        if (how == QLatin1String("replace")) {
            m_core->play(file("tone.mp3"), false, -1);
            QVERIFY(finished.wait(30000));
        } else {
            m_core->stop();
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(PipelineReaper::pending() == 0, 30000);
    // The last pipeline goes from the event loop.
    QTRY_VERIFY2_WITH_TIMEOUT(openFileCount() <= before,
                              qPrintable(QStringLiteral("%1 open files before, %2 after")
                                             .arg(before).arg(openFileCount())),
                              10000);
}

void tst_SoundCore::seekLandsWithinASecond_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    QTest::newRow("wav while playing") << "long.wav" << "playing";
    QTest::newRow("mp3 while playing") << "long.mp3" << "playing";
    QTest::newRow("aiff while playing") << "long.aiff" << "playing";
    QTest::newRow("wav while paused") << "long.wav" << "paused";
    QTest::newRow("mp3 start offset") << "long.mp3" << "offset";
}

void tst_SoundCore::seekLandsWithinASecond()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    const qint64 target = 3500;
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);

    if (how == QLatin1String("offset")) {
        m_core->play(file(name), false, target);
        QVERIFY(waitForState(states, Qmmp::Playing));
    } else {
        m_core->play(file(name), false, -1);
        QVERIFY(waitForState(states, Qmmp::Playing));
        QTest::qWait(300);
        if (how == QLatin1String("paused")) {
            m_core->pause();
            m_core->seek(target);
            QTest::qWait(300);
            QCOMPARE(m_core->state(), Qmmp::Paused);
            m_core->pause();
        } else {
            m_core->seek(target);
        }
    }
    elapsed.clear();
    QVERIFY(elapsed.wait(30000));
    const qint64 landed = elapsed.first().at(0).toLongLong();
    // One second of playback after the target, give or take the tick.
    QVERIFY2(landed >= target + 1000 - 300 && landed <= target + 1000 + 1000, qPrintable(QString::number(landed)));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
}

// The position is read about once a second; what played between the last
// read and a seek still counts. Seeking back after more than half a second
// of uncounted playback, the next whole second is reported well before a
// full second of sound after the jump (it would come at about 1000 ms if
// that part were lost).
void tst_SoundCore::playbackBeforeASeekCounts()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy elapsed(m_core, &SoundCore::elapsedChanged);
    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    // Right after a report the next read is about a second away: seek when
    // 600 ms more have played, unless a report came first (a slow machine),
    // in which case the next report is the starting point.
    bool seeked = false;
    for (int attempt = 0; attempt < 3 && !seeked; ++attempt) {
        QVERIFY(elapsed.wait(30000));
        const int reports = elapsed.count();
        const qint64 reported = elapsed.last().at(0).toLongLong();
        QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() >= reported + 600 || elapsed.count() != reports, 30000);
        if (elapsed.count() != reports)
            continue;
        m_core->seek(0);
        seeked = true;
    }
    QVERIFY(seeked);
    elapsed.clear();
    QVERIFY(elapsed.wait(30000));
    const qint64 landed = elapsed.first().at(0).toLongLong();
    QVERIFY2(landed < 900, qPrintable(QString::number(landed)));
}

void tst_SoundCore::brokenInputEndsInNormalError_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("errorName");
    const QString missing = m_home->filePath("no/such/file.mp3");
    QTest::newRow("missing file") << missing << "" << missing;
    QTest::newRow("missing file: URL") << QUrl::fromLocalFile(missing).toString() << "Some track" << "Some track";
    QTest::newRow("noise named .mp3") << file("corrupt.mp3") << "Noise" << "Noise";
    QTest::newRow("empty file") << file("empty.wav") << "" << file("empty.wav");
    QTest::newRow("text named .flac") << file("text.flac") << "" << file("text.flac");
    QTest::newRow("empty address") << "" << "Nothing" << "Nothing";
}

void tst_SoundCore::brokenInputEndsInNormalError()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QFETCH(QString, errorName);
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    QSignalSpy meta(m_core, &SoundCore::metaDataChanged);
    m_core->setMetaData(name, "0:03", 1, QString());
    m_core->play(address, false, -1);
    QVERIFY(waitForState(states, Qmmp::NormalError));
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::NormalError}));
    QCOMPARE(m_core->mErrorName(), errorName);
    QTest::qWait(300);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(meta.count(), 0);
    QCOMPARE(m_core->state(), Qmmp::NormalError);

    // The player stops after an error and moves on; the engine must follow.
    m_core->stop();
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    m_core->play(file("tone.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
}

void tst_SoundCore::truncatedFileEndsOnce()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(file("truncated.wav"), false, -1);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->state() == Qmmp::Stopped || m_core->state() == Qmmp::NormalError, 30000);
    QTest::qWait(2500);
    // What is there plays, then the track ends once; or the decoder calls it
    // broken. Never both, never twice.
    if (m_core->state() == Qmmp::Stopped)
        QCOMPARE(finished.count(), 1);
    else
        QCOMPARE(finished.count(), 0);
}

void tst_SoundCore::unusableOutputIsFatal_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("no such element") << QByteArray("nosuchaudiosinkelement");
    // An output that exists but cannot reach its sound server.
    QTest::newRow("sound server unreachable") << QByteArray("pulsesink server=127.0.0.1:9");
}

void tst_SoundCore::unusableOutputIsFatal()
{
    QFETCH(QByteArray, output);
    const QByteArray saved = qgetenv("SONVI_AUDIO_SINK");
    qputenv("SONVI_AUDIO_SINK", output);
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(file("tone.wav"), false, -1);
    const bool fatal = waitForState(states, Qmmp::FatalError);
    qputenv("SONVI_AUDIO_SINK", saved);
    QVERIFY(fatal);
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::FatalError}));
    QCOMPARE(finished.count(), 0);
}

// A sound server that hangs mid-track (stopped, or its machine gone without
// the socket closing) leaves the output waiting on it in every state change.
// Pausing, stopping the track or starting the next one must not wait for
// the server with it: the window would hang until the server came back.
void tst_SoundCore::frozenOutputHoldsUpNeitherStopNorTheNextTrack_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("stopped") << "stop";
    QTest::newRow("next track") << "next";
    QTest::newRow("paused, then resumed") << "pause";
    QTest::newRow("paused, then moved on in the track") << "seek";
}

void tst_SoundCore::frozenOutputHoldsUpNeitherStopNorTheNextTrack()
{
    QFETCH(QString, action);
    const QByteArray output = FrozenOutput::elementName();
    QVERIFY(!output.isEmpty());
    const QByteArray saved = qgetenv("SONVI_AUDIO_SINK");
    qputenv("SONVI_AUDIO_SINK", output);
    const auto restore = qScopeGuard([&saved] { qputenv("SONVI_AUDIO_SINK", saved); });

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
    qputenv("SONVI_AUDIO_SINK", saved);
    FrozenOutput::freeze();
    ThawLater thaw(20);
    const int heldBefore = FrozenOutput::heldStateChanges();
    states.clear();

    if (action == QLatin1String("next"))
        m_core->play(file("tone.wav"), false, -1);
    else if (action == QLatin1String("pause") || action == QLatin1String("seek"))
        m_core->pause();
    else
        m_core->stop();
    QVERIFY2(FrozenOutput::isFrozen(), "the call waited for the frozen output");
    QTRY_VERIFY_WITH_TIMEOUT(FrozenOutput::heldStateChanges() > heldBefore, 10000);
    if (action == QLatin1String("next")) {
        QVERIFY(waitForState(states, Qmmp::Playing));
        QVERIFY2(FrozenOutput::isFrozen(), "the next track waited for the frozen output");
    } else if (action == QLatin1String("pause")) {
        QCOMPARE(statesOf(states), QList<Qmmp::State>{Qmmp::Paused});
        // Resuming while the server still hangs waits for it as well.
        m_core->pause();
        QVERIFY2(FrozenOutput::isFrozen(), "resuming waited for the frozen output");
        FrozenOutput::thaw();
        QVERIFY(waitForState(states, Qmmp::Playing));
    } else if (action == QLatin1String("seek")) {
        QCOMPARE(statesOf(states), QList<Qmmp::State>{Qmmp::Paused});
        // The slider moved while the pause still waits for the server.
        m_core->seek(2000);
        QVERIFY2(FrozenOutput::isFrozen(), "the seek waited for the frozen output");
        FrozenOutput::thaw();
        QSignalSpy seconds(m_core, &SoundCore::elapsedChanged);
        m_core->pause();
        QVERIFY(waitForState(states, Qmmp::Playing));
        // Paused near the start: the first second played is counted from
        // where the seek went, not from there.
        QTRY_VERIFY_WITH_TIMEOUT(!seconds.isEmpty(), 10000);
        QVERIFY2(seconds.first().first().toLongLong() >= 2000,
                 qPrintable(QString::number(seconds.first().first().toLongLong())));
    } else {
        QCOMPARE(statesOf(states), QList<Qmmp::State>{Qmmp::Stopped});
    }

    // Once the server answers again the old pipeline goes.
    FrozenOutput::thaw();
    m_core->stop();
    QTRY_VERIFY_WITH_TIMEOUT(PipelineReaper::pending() == 0, 30000);
}

// A server that hangs before the track starts holds the output in its
// opening. That is no fault of the file: reported as one (a normal error),
// the player would skip through the whole list, each track failing the same
// way under a message that blames the file.
void tst_SoundCore::outputThatNeverOpensIsFatal()
{
    const QByteArray output = FrozenOutput::elementName();
    QVERIFY(!output.isEmpty());
    const int bound = 1500;
    QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Output/start_timeout_ms"), bound);
    const QByteArray saved = qgetenv("SONVI_AUDIO_SINK");
    qputenv("SONVI_AUDIO_SINK", output);
    const auto restore = qScopeGuard([&saved] {
        qputenv("SONVI_AUDIO_SINK", saved);
        QSettings(Qmmp::configFile(), QSettings::IniFormat).remove(QStringLiteral("Output/start_timeout_ms"));
    });
    FrozenOutput::freeze();
    ThawLater thaw(20);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(file("long.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::FatalError));
    QVERIFY2(FrozenOutput::isFrozen(), "the start was given up only once the output came back");
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::FatalError}));
    QCOMPARE(finished.count(), 0);

    FrozenOutput::thaw();
    QTRY_VERIFY_WITH_TIMEOUT(PipelineReaper::pending() == 0, 30000);
    // The output works again, and so does the next track.
    qputenv("SONVI_AUDIO_SINK", saved);
    states.clear();
    m_core->play(file("tone.wav"), false, -1);
    QVERIFY(waitForState(states, Qmmp::Playing));
}

void tst_SoundCore::callsWithoutATrackAreHarmless()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->seek(1000);
    m_core->pause();
    m_core->stop();
    m_core->setVolume(50, 50);
    m_core->setVolume(100, 100);
    QTest::qWait(100);
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    QCOMPARE(states.count(), 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(m_core->totalTime(), qint64(0));
}

void tst_SoundCore::stateTravelsByNameAcrossThreads()
{
    QThread worker;
    StateReceiver receiver;
    receiver.moveToThread(&worker);
    worker.start();
    // Also when a check fails half-way, the worker ends before the receiver
    // it delivers to goes.
    const auto stopWorker = qScopeGuard([&worker] {
        worker.quit();
        worker.wait();
    });
    QVERIFY(connect(m_core, SIGNAL(stateChanged(Qmmp::State)), &receiver, SLOT(onState(Qmmp::State)),
                    Qt::QueuedConnection));
    QThread *emitter = nullptr;
    // The lambda below writes a local of this function: it is connected
    // under a context that dies with it, so that a check failing half-way
    // leaves nothing connected to write there.
    QObject scope;
    connect(m_core, &SoundCore::stateChanged, &scope, [&]() { emitter = QThread::currentThread(); });

    m_core->setMetaData("missing", QString(), 1, QString());
    m_core->play(m_home->filePath("missing.wav"), false, -1);
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::NormalError, 30000);
    QCOMPARE(emitter, QThread::currentThread());
    QTRY_COMPARE_WITH_TIMEOUT(receiver.states().size(), 2, 30000);

    worker.quit();
    worker.wait();
    disconnect(m_core, nullptr, &receiver, nullptr);
    disconnect(m_core, &SoundCore::stateChanged, &scope, nullptr);
    // Read under the receiver's lock, which the worker took last: QThread::
    // wait() orders the worker's end through Qt's own lock, which the race
    // checker cannot see, and this shows it the order before the receiver
    // goes.
    QCOMPARE(receiver.states(), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::NormalError}));
    QCOMPARE(receiver.threads().first(), &worker);
}

QTEST_GUILESS_MAIN(tst_SoundCore)
#include "tst_soundcore.moc"
