// The engine's cost: CPU time to play 60 s of a 320 kbps MP3 into a fake sink
// that does not wait for the clock, beside the same decoding through the same
// elements without the engine (gst-launch-1.0 when installed, else the same
// description run in this process), and the time from play() to Playing.
//
// Prints "name: value unit" lines.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gst/gst.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "piperun.h"
#include "qmmp.h"
#include "soundcore.h"

namespace {

// User plus system time in ms: 1 s 250000 us user and 0 s 30000 us system give 1000 + 280 = 1280.
// RUSAGE_SELF covers all threads of this process, GStreamer's included; RUSAGE_CHILDREN covers
// only children that have ended and been waited for. The totals only grow, so callers subtract an
// earlier reading.
double cpuMs(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Runs a local event loop until the state is reached, an error state is reported or the time is
// up. As any of these ends the loop, the result comes from the core's state afterwards.
bool waitFor(SoundCore *core, Qmmp::State state, int timeoutMs)
{
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    QObject::connect(core, &SoundCore::stateChanged, &loop, [&](Qmmp::State s) {
        if (s == state || s == Qmmp::NormalError || s == Qmmp::FatalError)
            loop.quit();
    });
    // The state may have been reached before the connection above was made. Its signal would not
    // come again, and the loop would then run until the timeout.
    if (core->state() != state)
        loop.exec();
    return core->state() == state;
}

} // namespace

int main(int argc, char **argv)
{
    // The folders are set before gst_init, because GStreamer keeps its plugin registry under the
    // cache folder. Declared first, the temporary folder outlives the core that plays from it.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.path() + "/cache"));
    QCoreApplication app(argc, argv);
    gst_init(nullptr, nullptr);

    const QString mp3 = home.filePath("tone-320k.mp3");
    // 60 * 44100 / 1024 is 2583 in whole numbers; the one added gives 2584 buffers, or 2646016
    // samples, just over 60 s.
    if (!runToEnd(QStringLiteral("audiotestsrc wave=sine freq=440 num-buffers=%1 samplesperbuffer=1024 "
                                 "! audio/x-raw,rate=44100,channels=2 ! audioconvert "
                                 "! lamemp3enc target=bitrate bitrate=320 cbr=true ! filesink location=\"%2\"")
                      .arg(60 * 44100 / 1024 + 1)
                      .arg(mp3))) {
        std::fprintf(stderr, "cannot make the test file\n");
        return 1;
    }

    // The engine's elements after the decoder, as PlaybackPipeline builds them.
    const QString chain = QStringLiteral("audioconvert ! audio/x-raw,format=F32LE,layout=interleaved "
                                         "! equalizer-10bands ! volume ! audioconvert ! audioresample "
                                         "! fakesink sync=false");

    SoundCore core;
    // With sync=false the sink takes buffers as fast as they come, so the wall time below shows
    // decoding speed and not the length of the track. The variable changes again later for the
    // same core, so the measurements count on it being read at play time.
    qputenv("SONVI_AUDIO_SINK", "fakesink sync=false");
    {
        QEventLoop loop;
        QObject::connect(&core, &SoundCore::finished, &loop, &QEventLoop::quit);
        QObject::connect(&core, &SoundCore::stateChanged, &loop, [&](Qmmp::State s) {
            if (s == Qmmp::NormalError || s == Qmmp::FatalError)
                loop.quit();
        });
        // Taken after the core is made, so the figure holds the building of the pipeline in play()
        // and the decoding, but not the core's construction.
        const double before = cpuMs(RUSAGE_SELF);
        QElapsedTimer wall;
        wall.start();
        core.play(mp3, false, -1);
        loop.exec();
        // The loop ends on finished and on an error alike; only Stopped means that the file was
        // played through.
        if (core.state() != Qmmp::Stopped) {
            std::fprintf(stderr, "engine did not play the file\n");
            return 1;
        }
        std::printf("engine_decode_60s_mp3_320k_cpu: %.0f ms\n", cpuMs(RUSAGE_SELF) - before);
        std::printf("engine_decode_60s_mp3_320k_wall: %lld ms\n", static_cast<long long>(wall.elapsed()));
    }

    const QString floor = QStringLiteral("filesrc location=\"%1\" ! decodebin ! %2").arg(mp3, chain);
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0"));
    if (!launcher.isEmpty()) {
        // The child's time is added to RUSAGE_CHILDREN once it has been reaped, so the second
        // reading must follow waitForFinished. The figure includes the launcher's own start and
        // plugin loading.
        const double before = cpuMs(RUSAGE_CHILDREN);
        QProcess process;
        process.start(launcher, QProcess::splitCommand(QStringLiteral("-q ") + floor));
        process.waitForFinished(300000);
        std::printf("gst-launch_decode_60s_mp3_320k_cpu: %.0f ms\n", cpuMs(RUSAGE_CHILDREN) - before);
    } else {
        // Here the process and its plugins are already up, so this figure has no start-up cost in
        // it and is printed under another name.
        const double before = cpuMs(RUSAGE_SELF);
        if (runToEnd(floor))
            std::printf("gst_parse_launch_decode_60s_mp3_320k_cpu: %.0f ms (gst-launch-1.0 not installed; same "
                        "description in this process)\n",
                        cpuMs(RUSAGE_SELF) - before);
    }

    // From play() to Playing, into the real-time fake sink that the tests use.
    qputenv("SONVI_AUDIO_SINK", "fakesink");
    // Times are kept in whole microseconds and printed in ms: 12345678 ns becomes 12345, then
    // 12.3. Of the 15 sorted values the median is the one at index 7.
    QList<qint64> startTimes;
    for (int i = 0; i < 15; ++i) {
        QElapsedTimer clock;
        clock.start();
        core.play(mp3, false, -1);
        if (!waitFor(&core, Qmmp::Playing, 5000)) {
            std::fprintf(stderr, "engine did not start playing\n");
            return 1;
        }
        startTimes << clock.nsecsElapsed() / 1000;
        // Stopping makes the next round start from a stopped engine and not from a track still
        // playing.
        core.stop();
    }
    std::sort(startTimes.begin(), startTimes.end());
    std::printf("engine_play_to_playing_median: %.1f ms\n", startTimes.at(startTimes.size() / 2) / 1000.0);
    return 0;
}
