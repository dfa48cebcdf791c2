// First sound: the time from the play command to the first sound, for the
// engine and for gst-launch-1.0 playing the same file into the same sink (a
// fake sink that keeps real time), on a new profile (no GStreamer registry
// in the cache folder yet) and on a warm one.
//
// The engine's first sound is its Playing report: the sink keeps real time,
// so it renders its first buffer the moment the pipeline reaches PLAYING,
// which is what that report follows. gst-launch's is the first buffer its
// sink renders ("chain" in its verbose output), counted from its start, as
// a shell or a file manager would start it.
//
// Each figure is the median of runs in processes of their own (this program
// run again with "--child"), so that every run starts as the program does.
//
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gst/gst.h>

#include <cstdio>

#include "benchsupport.h"
#include "enginewarmup.h"
#include "piperun.h"
#include "qmmp.h"
#include "soundcore.h"

namespace {

using BenchSupport::median;
using BenchSupport::msSince;

constexpr int kNewProfileRuns = 5;
constexpr int kWarmRuns = 9;
constexpr int kLaterPlays = 5;

bool makeTrack(const QString &path)
{
    // Ten seconds of a 320 kbps MP3, as the service's tracks are.
    return runToEnd(QStringLiteral("audiotestsrc wave=sine freq=440 num-buffers=%1 samplesperbuffer=1024 "
                                   "! audio/x-raw,rate=44100,channels=2 ! audioconvert "
                                   "! lamemp3enc target=bitrate bitrate=320 cbr=true ! filesink location=\"%2\"")
                        .arg(10 * 44100 / 1024 + 1)
                        .arg(path),
                    60);
}

// ms from core.play() to the Playing report; -1 when it did not play.
double playToSound(SoundCore *core, const QString &file)
{
    QEventLoop loop;
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QObject::connect(core, &SoundCore::stateChanged, &loop, [&loop](Qmmp::State state) {
        if (state != Qmmp::Buffering)
            loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    core->play(file, false, -1);
    if (core->state() == Qmmp::Buffering)
        loop.exec();
    const double ms = msSince(clock);
    return core->state() == Qmmp::Playing ? ms : -1;
}

// The child: starts as the program does (the engine's warm-up expected
// while the window is made, begun once it is up), then plays. "at-once":
// the play command comes right away and begins the warm-up itself, as a
// track the window starts would; "after-warm-up": it comes once the warm-up
// is done, as a member's first click after the window is up would. Prints
// the first play's figure, the later plays' median, and how long the
// warm-up took.
int child(const QString &file, const QString &when)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    EngineWarmUp::expect();
    SoundCore core;
    double warmUpMs = -1;
    if (when == QLatin1String("after-warm-up")) {
        EngineWarmUp::start();
        EngineWarmUp::waitUntilReady();
        warmUpMs = msSince(sinceStart);
    }
    const double first = playToSound(&core, file);
    QVector<double> later;
    for (int i = 0; i < kLaterPlays && first >= 0; ++i) {
        core.stop();
        later.append(playToSound(&core, file));
    }
    core.stop();
    std::printf("first %.1f later %.1f warmup %.1f\n", first, median(later), warmUpMs);
    return first >= 0 ? 0 : 1;
}

struct ChildResult {
    double first = -1;
    double later = -1;
    double warmUp = -1;
};

QProcessEnvironment environmentWithCache(const QString &cacheFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CACHE_HOME"), cacheFolder);
    env.insert(QStringLiteral("SONVI_AUDIO_SINK"), QStringLiteral("fakesink"));
    env.remove(QStringLiteral("GST_REGISTRY"));
    return env;
}

ChildResult runChild(const QString &file, const QString &when, const QString &cacheFolder)
{
    ChildResult result;
    QProcess process;
    process.setProcessEnvironment(environmentWithCache(cacheFolder));
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--child"), file, when});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return result;
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    if (words.size() == 6) {
        result.first = words.at(1).toDouble();
        result.later = words.at(3).toDouble();
        result.warmUp = words.at(5).toDouble();
    }
    return result;
}

// ms from gst-launch-1.0's start to its sink's first rendered buffer.
double gstLaunchToSound(const QString &launcher, const QString &file, const QString &cacheFolder)
{
    QProcess process;
    process.setProcessEnvironment(environmentWithCache(cacheFolder));
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString uri = QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
    QElapsedTimer clock;
    clock.start();
    process.start(launcher, {QStringLiteral("-v"), QStringLiteral("playbin"), QStringLiteral("uri=") + uri,
                             QStringLiteral("audio-sink=fakesink sync=true silent=false")});
    QByteArray output;
    double ms = -1;
    while (ms < 0 && process.waitForReadyRead(60000)) {
        output += process.readAll();
        if (output.contains("last-message = chain"))
            ms = msSince(clock);
    }
    process.kill();
    process.waitForFinished(5000);
    return ms;
}

void print(const char *name, double ms)
{
    if (ms >= 0)
        std::printf("%s: %.0f ms\n", name, ms);
    else
        std::printf("%s: failed\n", name);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), QString::fromLatin1(argv[3]));
    }

    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    const QString warmCache = home.path() + QStringLiteral("/cache");
    const QString track = home.filePath(QStringLiteral("track-320k.mp3"));
    if (!makeTrack(track)) {
        std::fprintf(stderr, "bench_firstsound: cannot make the track\n");
        return 1;
    }
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));

    QVector<double> newAtOnce, newAfterWarmUp, warmUp, warmFirst, warmLater, launchNew, launchWarm;
    for (int i = 0; i < kNewProfileRuns; ++i) {
        QTemporaryDir fresh;
        newAtOnce.append(runChild(track, QStringLiteral("at-once"), fresh.path()).first);
        QTemporaryDir fresh2;
        const ChildResult afterWarmUp = runChild(track, QStringLiteral("after-warm-up"), fresh2.path());
        newAfterWarmUp.append(afterWarmUp.first);
        warmUp.append(afterWarmUp.warmUp);
        if (!launcher.isEmpty()) {
            QTemporaryDir fresh3;
            launchNew.append(gstLaunchToSound(launcher, track, fresh3.path()));
        }
    }
    QVector<double> warmAfterWarmUp;
    for (int i = 0; i < kWarmRuns; ++i) {
        const ChildResult warm = runChild(track, QStringLiteral("at-once"), warmCache);
        warmFirst.append(warm.first);
        warmLater.append(warm.later);
        warmAfterWarmUp.append(runChild(track, QStringLiteral("after-warm-up"), warmCache).first);
        if (!launcher.isEmpty())
            launchWarm.append(gstLaunchToSound(launcher, track, warmCache));
    }

    print("engine_first_sound_new_profile_play_at_start", median(newAtOnce));
    print("engine_first_sound_new_profile_play_after_warm_up", median(newAfterWarmUp));
    print("engine_warm_up_new_profile", median(warmUp));
    print("engine_first_sound_warm_profile_first_play", median(warmFirst));
    print("engine_first_sound_warm_profile_play_after_warm_up", median(warmAfterWarmUp));
    print("engine_first_sound_warm_profile_later_play", median(warmLater));
    if (!launcher.isEmpty()) {
        print("gst-launch_first_sound_new_profile", median(launchNew));
        print("gst-launch_first_sound_warm_profile", median(launchWarm));
    } else {
        std::printf("gst-launch_first_sound: gst-launch-1.0 not installed\n");
    }
    return 0;
}
