// A corpus of real audio files, played one after the other through one
// engine as a member's folder would be: every type the engine offers, made
// by the encoders Debian ships, and the files a folder also holds (cut
// ones, misnamed ones, empty ones, music videos, an AIFF of odd size, a
// Monkey's Audio file cut after its header). Each either plays (time moves)
// or fails within the start bound; none brings the process down, and once
// it is stopped no thread of the engine stays busy.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

#include "metadatamanager.h"
#include "pipelinereaper.h"
#include "qmmp.h"
#include "qmmpsettings.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

constexpr double ToneSeconds = 1.5;
// Above the start bound: what a loaded machine may add to a start or an
// error.
constexpr int SlackMs = 15000;

enum Outcome { Plays, Fails };

// The tone each offered file type is made of (ToneFiles::writeTone()). A
// type the engine offers and this table lacks fails the test.
const QHash<QString, QString> &kindBySuffix()
{
    static const QHash<QString, QString> kinds = {
        {"mp3", "mp3"},     {"flac", "flac"},   {"ogg", "vorbis"}, {"oga", "vorbis"}, {"opus", "opus"},
        {"wav", "wav"},     {"wv", "wavpack"},  {"m4a", "aac"},    {"m4b", "alac"},   {"aif", "aiff"},
        {"aiff", "aiff"},   {"aifc", "aifc"},   {"wma", "wma"},    {"mpc", "mpc"},    {"tta", "tta"},
        {"spx", "speex"},
    };
    return kinds;
}

// No Debian package writes Monkey's Audio; the offered type is represented
// by a file cut after its header, on which libav's reader spins.
const char ApeSuffix[] = "ape";
// Tracker modules: the .mod is written by hand (ToneFiles::moduleBytes());
// no Debian package writes the other module kinds, which the same module
// decoders play.
const char ModSuffix[] = "mod";
const QStringList &unwrittenModuleSuffixes()
{
    static const QStringList suffixes = {QStringLiteral("s3m"), QStringLiteral("it"), QStringLiteral("xm")};
    return suffixes;
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writeFirstPart(const QString &from, const QString &to, double share)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    return writeBytes(to, in.read(qint64(in.size() * share)));
}

// Whether the threads of this process other than the calling one have all
// been idle lately: over the last 300 ms of samples (one per call), no
// thread was running in every sample. A thread stuck in a loop runs in all
// of them however loaded the machine is, where a CPU-time rate would be
// diluted by the other programs of the test run.
class ThreadWatch
{
public:
    bool quiet()
    {
        m_samples.append({clock(), runningThreads()});
        while (m_samples.size() > 2 && clock() - m_samples.at(1).ms >= WindowMs)
            m_samples.removeFirst();
        if (clock() - m_samples.first().ms < WindowMs || m_samples.size() < 4)
            return false;
        QSet<QString> alwaysRunning = m_samples.first().running;
        for (const Sample &sample : qAsConst(m_samples))
            alwaysRunning &= sample.running;
        m_busy = alwaysRunning;
        return alwaysRunning.isEmpty();
    }
    QString busy() const { return QStringList(m_busy.values()).join(QLatin1Char(' ')); }

private:
    static constexpr qint64 WindowMs = 300;
    struct Sample {
        qint64 ms;
        QSet<QString> running;
    };

    qint64 clock()
    {
        if (!m_clock.isValid())
            m_clock.start();
        return m_clock.elapsed();
    }

    // "tid:name" of each thread in state R, but the caller's.
    static QSet<QString> runningThreads()
    {
        const QString self = QString::number(gettid());
        QSet<QString> running;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (tid == self)
                continue;
            QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
            if (!stat.open(QIODevice::ReadOnly))
                continue; // gone meanwhile
            const QByteArray line = stat.readAll();
            const int open = line.indexOf('(');
            const int close = line.lastIndexOf(')');
            if (open < 0 || close < 0 || close + 2 >= line.size())
                continue;
            if (line.at(close + 2) == 'R')
                running << tid + QLatin1Char(':') + QString::fromUtf8(line.mid(open + 1, close - open - 1));
        }
        return running;
    }

    QElapsedTimer m_clock;
    QList<Sample> m_samples;
    QSet<QString> m_busy;
};

} // namespace

class tst_FileCorpus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyOfferedTypeIsInTheCorpus();
    void playsOrFailsInTime_data();
    void playsOrFailsInTime();
    void stopDuringAStuckStartThenPlayNext();
    void startBoundIsASetting();

private:
    QString file(const QString &name) const { return m_home->filePath(QStringLiteral("corpus/") + name); }
    // Stops the engine and waits until every pipeline it left has been
    // freed and no thread is left busy.
    void stopAndSettle();

    std::unique_ptr<EngineTestHome> m_home;
    SoundCore *m_core = nullptr;
};

void tst_FileCorpus::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    QCOMPARE(qgetenv("SONVI_AUDIO_SINK"), QByteArray("fakesink"));
    QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("corpus")));

    const auto &kinds = kindBySuffix();
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it)
        QVERIFY2(ToneFiles::writeTone(file(QStringLiteral("tone.") + it.key()), it.value(), ToneSeconds),
                 qPrintable(it.key()));
    QVERIFY(writeBytes(file(QStringLiteral("header-only.ape")), ToneFiles::apeHeaderOnlyBytes()));
    QVERIFY(ToneFiles::writeModule(file(QStringLiteral("beat.mod"))));

    // What else a member's folder holds.
    QVERIFY(writeFirstPart(file("tone.mp3"), file("cut.mp3"), 0.5));
    QVERIFY(writeFirstPart(file("tone.flac"), file("cut.flac"), 0.5));
    QVERIFY(writeFirstPart(file("tone.m4a"), file("cut.m4a"), 0.5));
    QVERIFY(writeFirstPart(file("tone.wav"), file("cut.wav"), 0.5));
    QVERIFY(QFile::copy(file("tone.flac"), file("flac-named.mp3")));
    QVERIFY(QFile::copy(file("tone.mp3"), file("mp3-named.m4a")));
    QVERIFY(QFile::copy(file("tone.ogg"), file("ogg-named.wav")));
    QVERIFY(writeBytes(file("empty.mp3"), QByteArray()));
    QVERIFY(writeBytes(file("empty.aif"), QByteArray()));
    QVERIFY(writeBytes(file("odd.aif"), ToneFiles::oddAiffBytes(44101)));
    QVERIFY(writeBytes(file("odd-short.aif"), ToneFiles::oddAiffBytes(101, true)));
    QVERIFY(ToneFiles::writeVideo(file("clip.mp4"), 2.0, true));
    QVERIFY(ToneFiles::writeVideo(file("clip.m4v"), 2.0, true));
    QVERIFY(ToneFiles::writeVideo(file("clip-subtitled.mkv"), 2.0, true, true));
    QVERIFY(ToneFiles::writeVideo(file("silent-clip.mp4"), 2.0, false));

    m_core = new SoundCore(this);
}

void tst_FileCorpus::cleanupTestCase()
{
    delete m_core;
    QCOMPARE(PipelineReaper::pending(), 0);
}

void tst_FileCorpus::stopAndSettle()
{
    m_core->stop();
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    QTRY_COMPARE_WITH_TIMEOUT(PipelineReaper::pending(), 0, SlackMs);
    ThreadWatch threads;
    QTRY_VERIFY2_WITH_TIMEOUT(threads.quiet(), qPrintable(QStringLiteral("busy: ") + threads.busy()), SlackMs);
}

void tst_FileCorpus::everyOfferedTypeIsInTheCorpus()
{
    for (const QString &pattern : MetaDataManager::instance()->nameFilters()) {
        const QString suffix = pattern.mid(2);
        QVERIFY2(kindBySuffix().contains(suffix) || suffix == QLatin1String(ApeSuffix)
                     || suffix == QLatin1String(ModSuffix) || unwrittenModuleSuffixes().contains(suffix),
                 qPrintable(pattern));
    }
}

void tst_FileCorpus::playsOrFailsInTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("outcome");
    QStringList suffixes = kindBySuffix().keys();
    suffixes.sort();
    for (const QString &suffix : suffixes) {
        const QString name = QStringLiteral("tone.") + suffix;
        QTest::newRow(qPrintable(name)) << name << int(Plays);
    }
    QTest::newRow("tracker module .mod") << "beat.mod" << int(Plays);
    // Left stuck before it was bounded, with a core busy.
    QTest::newRow("Monkey's Audio cut after its header") << "header-only.ape" << int(Fails);
    QTest::newRow("MP3 cut in half") << "cut.mp3" << int(Plays);
    QTest::newRow("FLAC cut in half") << "cut.flac" << int(Plays);
    // Its index sits at the end.
    QTest::newRow("AAC in MPEG-4 cut in half") << "cut.m4a" << int(Fails);
    QTest::newRow("WAV cut in half") << "cut.wav" << int(Plays);
    QTest::newRow("FLAC named .mp3") << "flac-named.mp3" << int(Plays);
    QTest::newRow("MP3 named .m4a") << "mp3-named.m4a" << int(Plays);
    QTest::newRow("Ogg Vorbis named .wav") << "ogg-named.wav" << int(Plays);
    QTest::newRow("empty .mp3") << "empty.mp3" << int(Fails);
    QTest::newRow("empty .aif") << "empty.aif" << int(Fails);
    // An odd-sized sound chunk without its pad byte: libav's AIFF reader
    // spun on it.
    QTest::newRow("AIFF of odd size") << "odd.aif" << int(Plays);
    QTest::newRow("AIFF of odd size, a few frames after a filler") << "odd-short.aif" << int(Plays);
    // A video stream brought in video sinks, one of which killed the process.
    QTest::newRow("music video .mp4") << "clip.mp4" << int(Plays);
    QTest::newRow("music video .m4v") << "clip.m4v" << int(Plays);
    QTest::newRow("video with subtitles .mkv") << "clip-subtitled.mkv" << int(Plays);
    QTest::newRow("video without sound .mp4") << "silent-clip.mp4" << int(Fails);
}

void tst_FileCorpus::playsOrFailsInTime()
{
    QFETCH(QString, name);
    QFETCH(int, outcome);
    const QString path = file(name);
    const int bound = QmmpSettings::startTimeoutMs();
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->setMetaData(QString(), QString(), 1, QString());
    QElapsedTimer clock;
    clock.start();
    m_core->play(path, false, -1);

    const auto settled = [&states] {
        const QList<Qmmp::State> seen = statesOf(states);
        return seen.contains(Qmmp::Playing) || seen.contains(Qmmp::NormalError) || seen.contains(Qmmp::FatalError);
    };
    QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(QStringLiteral("still %1 after %2 ms")
                                                         .arg(m_core->state())
                                                         .arg(clock.elapsed())),
                              bound + SlackMs);
    if (outcome == Plays) {
        QVERIFY2(statesOf(states).contains(Qmmp::Playing), qPrintable(QStringLiteral("ended in %1").arg(m_core->state())));
        // Time moves: the position advances, or a track shorter than the
        // engine's tick has already ended.
        QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() > 0 || finished.count() == 1, SlackMs);
    } else {
        QVERIFY(clock.elapsed() <= bound + SlackMs);
        // The player skips to the next track on this one, not on a fatal
        // error.
        QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::NormalError}));
        QCOMPARE(m_core->mErrorName(), path);
        QCOMPARE(finished.count(), 0);
    }
    stopAndSettle();
}

void tst_FileCorpus::stopDuringAStuckStartThenPlayNext()
{
    // Stopped while the reader spins, then the next track: this order once
    // brought the process down.
    m_core->play(file("header-only.ape"), false, -1);
    ThreadWatch threads;
    QTRY_VERIFY_WITH_TIMEOUT(!threads.quiet() && !threads.busy().isEmpty(), SlackMs);
    QCOMPARE(m_core->state(), Qmmp::Buffering);
    m_core->stop();
    QCOMPARE(m_core->state(), Qmmp::Stopped);

    QSignalSpy states(m_core, &SoundCore::stateChanged);
    m_core->play(file("tone.wav"), false, -1);
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, SlackMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() > 0, SlackMs);
    QCOMPARE(statesOf(states), (QList<Qmmp::State>{Qmmp::Buffering, Qmmp::Playing}));
    stopAndSettle();
}

void tst_FileCorpus::startBoundIsASetting()
{
    const int bound = 1500;
    {
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Output/start_timeout_ms"), bound);
    }
    QCOMPARE(QmmpSettings::startTimeoutMs(), bound);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("header-only\\.ape.* did not start within 1500 ms")));
    m_core->play(file("header-only.ape"), false, -1);
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::NormalError, bound + SlackMs);
    {
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        settings.remove(QStringLiteral("Output/start_timeout_ms"));
    }
    QCOMPARE(QmmpSettings::startTimeoutMs(), 5000);
    stopAndSettle();
}

QTEST_GUILESS_MAIN(tst_FileCorpus)
#include "tst_filecorpus.moc"
