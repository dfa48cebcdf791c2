// The start and the playing a member sees on a real X display, beside
// Audacious (a player members know, started the same way on the same
// server in the same run) and gst-launch-1.0 (the same file decoded into
// the same sink):
// - exec to the main window mapped on Xvfb, cold (a new profile: the first
//   start after installing) and warm (the profile a start left), the two
//   programs interleaved, the median of the runs;
// - as the floor of the start, a bare Qt window with one line of the
//   interface's text (bench_display_panel --start), timed the same way in
//   the same rounds: how much of the start is Qt's and X's alone;
// - the memory of each (PSS, USS and RSS) 5 s after its window mapped, warm;
// - the CPU the program uses while it plays a 60 s MP3 into a fake sink
//   that keeps real time, with the spectrum shown (the default view),
//   beside gst-launch-1.0 on the same file and sink; and, as the floor of
//   the drawing, a bare Qt window whose spectrum-sized panel repaints every
//   25 ms (bench_display_panel) on the same server. gst-launch-1.0 plus the
//   panel is what decoding plus a picture refreshed at the spectrum's pace
//   costs at the least.
// The offscreen start bench (bench/startup) breaks the program's own start
// down; this one is what a member waits for.
//
// BENCH_DISPLAY_RUNS and BENCH_DISPLAY_PLAY_RUNS set the run counts (11
// and 3) for a quicker look (0 leaves that part out); BENCH_DISPLAY_PLAYER names another build of
// the program to measure (an earlier commit's, for a before and after).
// BENCH_DISPLAY_SMAPS names a folder where each memory reading also leaves
// the process's whole /proc/PID/smaps, for a breakdown by mapping.
// Beside each CPU figure while playing, the X server's over the same
// stretch: what a client draws, the server composes and copies, so a
// change that moves drawing work from the program into the server (how
// pictures reach it, for one) shows in the pair.
//
// BENCH_DISPLAY_PLAY_BESIDE names a second build whose playing CPU is read
// in the same rounds, each round taking the two in turn, for a before and
// after that the machine's other work moves alike;
// BENCH_DISPLAY_PLAY_FLOORS=0 leaves gst-launch-1.0 and the bare panel out
// of those rounds for a quicker look.
//
// BENCH_DISPLAY_PLAY_PROBE is a shell command run beside the program's
// measured stretch of play, with %p replaced by its process id (a profiler:
// "perf record -g -p %p -o play.data -- sleep 25"); the CPU figure is then
// the probe's company's, so it is for looking, not for reporting.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QVariant>

#include <cstdio>
#include <unistd.h>

#include "benchsupport.h"
#include "fakeanswers.h"
#include "fakeradio.h"
#include "fakeservice.h"
#include "xdisplay.h"

namespace {

using BenchSupport::median;
using BenchSupport::stop;

constexpr int kMapTimeoutMs = 60000;
constexpr int kMemoryRuns = 5;
constexpr int kMemoryDelayMs = 5000;
// Playing: the start and the first sound settle, then the CPU is read over
// a stretch of the track.
constexpr int kPlaySettleMs = 4000;
constexpr int kPlayMeasureMs = 30000;

int runCount(const char *variable, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(variable, &ok);
    return ok && value >= 0 ? value : fallback;
}

struct Memory
{
    double pssMiB = -1;
    double ussMiB = -1;
    // Unlike PSS and USS, the resident size does not depend on which other
    // processes map the same libraries at the time: the figure to compare
    // builds by on a machine that is doing other work.
    double rssMiB = -1;
};

// The process's proportional and unique set sizes, all threads and maps.
Memory memoryOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Memory memory;
    if (!file.open(QIODevice::ReadOnly))
        return memory;
    double pss = 0, privateKiB = 0, rss = 0;
    bool seen = false;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const double kib = fields.at(1).toDouble();
        if (fields.at(0) == "Pss:") {
            pss = kib;
            seen = true;
        } else if (fields.at(0) == "Rss:") {
            rss = kib;
        } else if (fields.at(0) == "Private_Clean:" || fields.at(0) == "Private_Dirty:") {
            privateKiB += kib;
        }
    }
    if (seen) {
        memory.pssMiB = pss / 1024;
        memory.ussMiB = privateKiB / 1024;
        memory.rssMiB = rss / 1024;
    }
    return memory;
}

// User and system CPU of every thread of the process so far, in seconds.
double cpuSecondsOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the name (which may hold spaces) in brackets; utime
    // and stime are the 14th and 15th of the line.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

bool holdsOpen(qint64 pid, const QString &path)
{
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        if (QFile::symLinkTarget(fds.filePath(fd)) == path)
            return true;
    }
    return false;
}

// A profile of its own for each program and kind of start, with its
// runtime folder, so that nothing of the user's (nor a running copy found
// through the session bus) takes part.
QProcessEnvironment environmentFor(const QString &home, const QProcessEnvironment &base)
{
    QProcessEnvironment env = base;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    const QString runtime = home + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return env;
}

struct Program
{
    QString binary;
    QStringList arguments;
};

// Milliseconds from exec to the program's window mapped, or -1; the
// process is left running.
double timeToMap(XDisplay *display, const Program &program, const QProcessEnvironment &env, QProcess *process)
{
    process->setProcessEnvironment(env);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    display->discardEvents();
    QElapsedTimer timer;
    timer.start();
    process->start(program.binary, program.arguments);
    if (!display->waitForMap(kMapTimeoutMs))
        return -1;
    return BenchSupport::msSince(timer);
}

struct Starts
{
    QVector<double> cold, warm, pss, uss, rss;
};

// A copy of the process's smaps in the folder BENCH_DISPLAY_SMAPS names, if
// it names one.
void keepSmaps(qint64 pid, const QString &binary)
{
    const QString folder = qEnvironmentVariable("BENCH_DISPLAY_SMAPS");
    if (folder.isEmpty())
        return;
    QFile smaps(QStringLiteral("/proc/%1/smaps").arg(pid));
    QDir().mkpath(folder);
    QFile copy(QDir(folder).filePath(QStringLiteral("%1-%2.smaps").arg(QFileInfo(binary).fileName()).arg(pid)));
    if (smaps.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
        copy.write(smaps.readAll());
}

// One cold and one warm start; the memory is read on the warm start when
// asked.
void startTwice(XDisplay *display, const Program &program, const QProcessEnvironment &base, bool readMemory,
                Starts *starts)
{
    QTemporaryDir home;
    const QProcessEnvironment env = environmentFor(home.path(), base);
    {
        QProcess process;
        starts->cold.append(timeToMap(display, program, env, &process));
        stop(&process);
    }
    QProcess process;
    starts->warm.append(timeToMap(display, program, env, &process));
    if (readMemory) {
        QThread::msleep(kMemoryDelayMs);
        const Memory memory = memoryOf(process.processId());
        starts->pss.append(memory.pssMiB);
        starts->uss.append(memory.ussMiB);
        starts->rss.append(memory.rssMiB);
        keepSmaps(process.processId(), program.binary);
    }
    stop(&process);
}

bool makeTrack(const QString &path)
{
    // Pink noise keeps every band of the spectrum moving, as music does.
    const QString pipeline = QStringLiteral("audiotestsrc wave=pink-noise num-buffers=%1 samplesperbuffer=1024 "
                                            "! audio/x-raw,rate=44100,channels=2 ! audioconvert "
                                            "! lamemp3enc target=bitrate bitrate=320 cbr=true ! filesink location=%2")
                                 .arg(60 * 44100 / 1024 + 1)
                                 .arg(path);
    return BenchSupport::timePeer(QStringLiteral("gst-launch-1.0"), pipeline.split(QLatin1Char(' '))) >= 0;
}

// Makes the profile under home play track as soon as the program starts:
// the last list holds it and the "play at start" option is on.
bool makePlayingProfile(XDisplay *display, const Program &player, const QProcessEnvironment &env, const QString &home,
                        const QString &track)
{
    {
        QProcess first;
        const bool mapped = timeToMap(display, player, env, &first) >= 0;
        stop(&first);
        if (!mapped)
            return false;
    }
    const QString name = QStringLiteral("bench_display");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(home + QStringLiteral("/data/sonviplayer/my.db.sqlite"));
        QSqlQuery query(db);
        ok = db.open() && query.exec(QStringLiteral("UPDATE setting SET auto_start = 1"))
            && query.prepare(QStringLiteral("INSERT INTO lastplay_music_list (musicid, name, playtime, uploadhy, "
                                            "upload_url, local_url, musickey, musictype) "
                                            "VALUES (1, 'pink noise', '01:00', 'System', ?, ?, 'bench-1', 1)"));
        query.addBindValue(track);
        query.addBindValue(track);
        ok = ok && query.exec();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

struct PlayingCpu
{
    // % of one core, or -1.
    double program = -1;
    double server = -1;
};

// The CPU share (% of one core) of the process while it plays track, and of
// the X server over the same stretch; the process's is -1 when it does not
// hold the track open by then.
PlayingCpu cpuWhilePlaying(QProcess *process, qint64 serverPid, const QString &track,
                           const QString &probe = QString())
{
    QThread::msleep(kPlaySettleMs);
    if (!track.isEmpty() && !holdsOpen(process->processId(), track))
        return {};
    const double before = cpuSecondsOf(process->processId());
    const double serverBefore = cpuSecondsOf(serverPid);
    QElapsedTimer wall;
    wall.start();
    if (!probe.isEmpty()) {
        QString command = probe;
        command.replace(QLatin1String("%p"), QString::number(process->processId()));
        QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command});
    }
    QThread::msleep(qMax<qint64>(0, kPlayMeasureMs - wall.elapsed()));
    const double after = cpuSecondsOf(process->processId());
    const double serverAfter = cpuSecondsOf(serverPid);
    const double seconds = wall.nsecsElapsed() / 1e9;
    PlayingCpu cpu;
    if (before >= 0 && after >= 0)
        cpu.program = 100.0 * (after - before) / seconds;
    if (serverBefore >= 0 && serverAfter >= 0)
        cpu.server = 100.0 * (serverAfter - serverBefore) / seconds;
    return cpu;
}

void printRatio(const char *name, double value, double floor, const char *unit)
{
    std::printf("%s: %.1f %s\n", name, value, unit);
    std::printf("%s_audacious: %.1f %s\n", name, floor, unit);
    std::printf("%s_ratio: %.2f\n", name, floor > 0 ? value / floor : -1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = runCount("BENCH_DISPLAY_RUNS", 11);
    const int playRuns = runCount("BENCH_DISPLAY_PLAY_RUNS", 3);

    const QString audacious = QStandardPaths::findExecutable(QStringLiteral("audacious"));
    if (audacious.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        std::fprintf(stderr, "bench_display: needs Xvfb and audacious (scripts/install-deps --bench)\n");
        return 1;
    }
    XDisplay display;
    if (!display.start()) {
        std::fprintf(stderr, "bench_display: %s\n", qPrintable(display.error()));
        return 1;
    }
    FakeService service;
    if (!service.start()) {
        std::fprintf(stderr, "bench_display: the fake service did not start\n");
        return 1;
    }
    service.setRoute(QStringLiteral("/txt/index.htm"),
                     QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonvi</title></head>"
                                       "<body><h1>Sonvi</h1></body></html>"),
                     200, "text/html; charset=utf-8");
    // What a member's first start stores from the service, so that the warm
    // start finds it as a member's does: the station catalogue and the
    // default list.
    FakeRadio::install(service, FakeRadio::sampleStations());
    QList<FakeAnswers::Fields> defaultList;
    for (int id = 1; id <= 8; ++id)
        defaultList.append({{QStringLiteral("ID"), QString::number(id)},
                            {QStringLiteral("DJNAME"), QStringLiteral("舞曲 %1").arg(id)},
                            {QStringLiteral("PLAYURL"), QStringLiteral("/dj/%1.mp3").arg(id)},
                            {QStringLiteral("TIME"), QStringLiteral("03:00")}});
    // The service ends the list with an empty "zjs".
    service.setRoute(QStringLiteral("/xml/morenPlayList.xml"),
                     FakeAnswers::document(FakeAnswers::plants(defaultList) + FakeAnswers::element(QStringLiteral("zjs"), {}),
                                           QStringLiteral("root")));

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "SONVI_STARTUP_TIMES"})
        base.remove(QString::fromLatin1(name));
    base.insert(QStringLiteral("DISPLAY"), display.name());
    base.insert(QStringLiteral("SONVI_SERVICE_BASE"), service.baseUrl());
    base.insert(QStringLiteral("SONVI_AUDIO_SINK"), QStringLiteral("fakesink"));

    const QString otherBuild = qEnvironmentVariable("BENCH_DISPLAY_PLAYER");
    const Program player{otherBuild.isEmpty() ? QStringLiteral(SONVI_PLAYER_BINARY) : otherBuild, {}};
    const Program peer{audacious, {}};
    const Program bareStart{QStringLiteral(SONVI_PANEL_BINARY), {QStringLiteral("--start")}};
    Starts ours, theirs;
    QVector<double> bareStarts;
    for (int i = 0; i < runs; ++i) {
        // Each goes first every other round: neither always starts on the
        // other's leftovers.
        const bool readMemory = i < kMemoryRuns;
        if (i % 2 == 0) {
            startTwice(&display, player, base, readMemory, &ours);
            startTwice(&display, peer, base, readMemory, &theirs);
        } else {
            startTwice(&display, peer, base, readMemory, &theirs);
            startTwice(&display, player, base, readMemory, &ours);
        }
        QProcess process;
        bareStarts.append(timeToMap(&display, bareStart, base, &process));
        stop(&process);
    }
    if (runs > 0) {
        printRatio("display_window_mapped_cold", median(ours.cold), median(theirs.cold), "ms");
        printRatio("display_window_mapped_warm", median(ours.warm), median(theirs.warm), "ms");
        // The part of the warm start that is the program's own, over a bare
        // Qt window's, against the same for Audacious.
        std::printf("display_window_mapped_floor_bare_qt: %.1f ms\n", median(bareStarts));
        std::printf("display_window_mapped_warm_over_bare_qt: %.1f ms\n", median(ours.warm) - median(bareStarts));
        std::printf("display_window_mapped_warm_audacious_over_bare_qt: %.1f ms\n", median(theirs.warm) - median(bareStarts));
        printRatio("display_idle_pss", median(ours.pss), median(theirs.pss), "MiB");
        printRatio("display_idle_uss", median(ours.uss), median(theirs.uss), "MiB");
        printRatio("display_idle_rss", median(ours.rss), median(theirs.rss), "MiB");
    }
    std::fflush(stdout);
    if (playRuns == 0)
        return 0;

    // Playing, with both decoding into a sink that keeps the track's pace.
    QTemporaryDir work;
    const QString track = work.filePath(QStringLiteral("pink-noise-60s.mp3"));
    const QString sink = QStringLiteral("fakesink sync=true");
    QProcessEnvironment playEnv = environmentFor(work.filePath(QStringLiteral("home")), base);
    playEnv.insert(QStringLiteral("SONVI_AUDIO_SINK"), sink);
    if (!makeTrack(track) || !makePlayingProfile(&display, player, playEnv, work.filePath(QStringLiteral("home")), track)) {
        std::fprintf(stderr, "bench_display: the track or the playing profile could not be made\n");
        return 1;
    }
    const Program launch{QStringLiteral("gst-launch-1.0"),
                         {QStringLiteral("playbin"), QStringLiteral("uri=") + QUrl::fromLocalFile(track).toString(),
                          QStringLiteral("audio-sink=\"%1\"").arg(sink)}};
    const Program panel{QStringLiteral(SONVI_PANEL_BINARY), {}};
    const QString besideBuild = qEnvironmentVariable("BENCH_DISPLAY_PLAY_BESIDE");
    const bool floors = runCount("BENCH_DISPLAY_PLAY_FLOORS", 1) != 0;
    QVector<double> playing, floor, drawing, playingServer, floorServer, drawingServer, beside, besideServer;
    const qint64 server = display.serverProcessId();
    auto keep = [](const PlayingCpu &cpu, QVector<double> *program, QVector<double> *serverCpu) {
        program->append(cpu.program);
        serverCpu->append(cpu.server);
    };
    for (int i = 0; i < playRuns; ++i) {
        // With a second build, each goes first every other round.
        for (int turn = 0; turn < (besideBuild.isEmpty() ? 1 : 2); ++turn) {
            const bool other = (turn + i) % 2 == 1 && !besideBuild.isEmpty();
            QProcess program;
            if (timeToMap(&display, other ? Program{besideBuild, {}} : player, playEnv, &program) >= 0)
                keep(cpuWhilePlaying(&program, server, track, qEnvironmentVariable("BENCH_DISPLAY_PLAY_PROBE")),
                     other ? &beside : &playing, other ? &besideServer : &playingServer);
            stop(&program);
        }
        if (!floors)
            continue;
        QProcess gst;
        gst.setProcessEnvironment(playEnv);
        gst.setStandardOutputFile(QProcess::nullDevice());
        gst.start(launch.binary, launch.arguments);
        keep(gst.waitForStarted() ? cpuWhilePlaying(&gst, server, track) : PlayingCpu(), &floor, &floorServer);
        stop(&gst);
        QProcess bare;
        keep(timeToMap(&display, panel, playEnv, &bare) >= 0 ? cpuWhilePlaying(&bare, server, QString()) : PlayingCpu(),
             &drawing, &drawingServer);
        stop(&bare);
    }
    std::printf("playing_cpu_spectrum_shown: %.2f %%\n", median(playing));
    if (!beside.isEmpty()) {
        std::printf("playing_cpu_spectrum_shown_beside: %.2f %%\n", median(beside));
        std::printf("playing_cpu_spectrum_shown_x_server_beside: %.2f %%\n", median(besideServer));
        std::printf("playing_cpu_spectrum_shown_runs:");
        for (double cpu : playing)
            std::printf(" %.2f", cpu);
        std::printf("\nplaying_cpu_spectrum_shown_beside_runs:");
        for (double cpu : beside)
            std::printf(" %.2f", cpu);
        std::printf("\n");
    }
    if (!floors) {
        std::printf("playing_cpu_spectrum_shown_x_server: %.2f %%\n", median(playingServer));
        return 0;
    }
    std::printf("playing_cpu_gst_launch: %.2f %%\n", median(floor));
    std::printf("playing_cpu_spectrum_shown_ratio: %.2f\n", median(floor) > 0 ? median(playing) / median(floor) : -1);
    std::printf("playing_cpu_floor_panel: %.2f %%\n", median(drawing));
    const double decodeAndDraw = median(floor) + median(drawing);
    std::printf("playing_cpu_spectrum_shown_floor_ratio: %.2f\n",
                median(floor) > 0 && median(drawing) > 0 ? median(playing) / decodeAndDraw : -1);
    std::printf("playing_cpu_spectrum_shown_x_server: %.2f %%\n", median(playingServer));
    std::printf("playing_cpu_gst_launch_x_server: %.2f %%\n", median(floorServer));
    std::printf("playing_cpu_floor_panel_x_server: %.2f %%\n", median(drawingServer));
    return 0;
}
