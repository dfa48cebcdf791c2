// The download task's throughput, CPU and memory beside curl and aria2c.
// One loopback server process serves files from disk; every client runs as
// its own process and is measured by wait4(). Each figure is the best of a
// few runs; the floors are checked against the peers' figures of the same
// run.
//
// Usage: bench_download DOWNLOAD_SERVER DOWNLOAD_CLIENT

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>

#include "benchprocess.h"

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr int kRuns = 3;

// The figures are gathered separately, so the throughput and the CPU may come from different runs.
// The memory is the highest of the runs, not the lowest, and ok turns false with a single bad run
// even if the others succeed.
struct Best
{
    double mbps = 0;
    // Starts above any real figure, so that the first good run replaces it.
    double cpu = 1e9;
    long peakKiB = 0;
    bool ok = true;
};

// Runs prepare() then argv kRuns times; the best throughput and the lowest
// CPU of the runs whose outputs match their sources.
template <typename Prepare, typename Check>
Best measure(const QStringList &argv, qint64 bytes, Prepare prepare, Check check)
{
    Best best;
    for (int i = 0; i < kRuns; ++i) {
        // Runs before every round, outside the measured child, so that each run starts from the
        // same files and not from what the last one left.
        prepare();
        const ChildRun run = runChild(argv);
        // The output is compared after the child has ended, so hashing is not part of its time. A
        // failed run adds nothing to the figures.
        if (!run.ok || !check()) {
            best.ok = false;
            continue;
        }
        // The unit is MiB per second, although it is printed as MB/s: 256 MiB in 0.5 s gives 512.
        best.mbps = qMax(best.mbps, double(bytes) / double(MiB) / run.wallSeconds);
        best.cpu = qMin(best.cpu, run.cpuSeconds);
        best.peakKiB = qMax(best.peakKiB, run.peakKiB);
    }
    return best;
}

void print(const char *name, double value, const char *unit)
{
    std::printf("%s: %.2f %s\n", name, value, unit);
}

// Prints one checked figure and tells whether it holds; a value equal to the floor passes. With
// atLeast the value must not fall below it (0.85 against 0.9 is MISSED), without it the floor is
// an upper limit (1.4 against 1.5 is ok).
bool floorLine(const char *what, double value, double floor, bool atLeast)
{
    const bool ok = atLeast ? value >= floor : value <= floor;
    std::printf("%s: %.2f (floor %s %.2f) %s\n", what, value, atLeast ? ">=" : "<=", floor, ok ? "ok" : "MISSED");
    return ok;
}

// Truncates a copy of source at half and writes the task data file that
// says so.
bool prepareHalf(const QString &source, const QString &work, bool withTaskData)
{
    // QFile::copy does not overwrite, so the output of the run before has to go first.
    QFile::remove(work);
    if (!QFile::copy(source, work))
        return false;
    const qint64 size = QFileInfo(source).size();
    QFile file(work);
    // ReadWrite keeps the copied bytes, where WriteOnly alone would empty the file on opening. The
    // resize then leaves the first half.
    if (!file.open(QIODevice::ReadWrite) || !file.resize(size / 2))
        return false;
    file.close();
    // curl is prepared this way: with "-C -" it takes the offset from the length of the partial
    // file.
    if (!withTaskData)
        return true;
    QFile data(work + QStringLiteral("_mata"));
    // For the 256 MiB file this writes ";0,0,268435456,134217728": the full size, then the bytes
    // already there.
    return data.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && data.write(QStringLiteral(";0,0,%1,%2").arg(size).arg(size / 2).toLatin1()) > 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_download DOWNLOAD_SERVER DOWNLOAD_CLIENT\n");
        return 2;
    }
    const QString server = QString::fromLocal8Bit(argv[1]);
    const QString client = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir dir;
    const QString served = dir.filePath(QStringLiteral("served"));
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(served);
    QDir().mkpath(out);

    const QStringList parallel{QStringLiteral("p0.bin"), QStringLiteral("p1.bin"), QStringLiteral("p2.bin"),
                               QStringLiteral("p3.bin"), QStringLiteral("p4.bin")};
    const qint64 bigSize = 256 * MiB;
    const qint64 smallSize = 16 * MiB;
    const qint64 partSize = 64 * MiB;
    if (!makeFile(served + QStringLiteral("/big.bin"), bigSize, 1)
        || !makeFile(served + QStringLiteral("/small.bin"), smallSize, 2))
        return 1;
    for (int i = 0; i < parallel.size(); ++i) {
        if (!makeFile(served + QLatin1Char('/') + parallel.at(i), partSize, quint32(10 + i)))
            return 1;
    }
    // Hashed once from the served files, before any client runs; matches() holds every output
    // against these.
    QHash<QString, QByteArray> sums;
    for (const QString &name : QDir(served).entryList(QDir::Files))
        sums.insert(name, fileSha(served + QLatin1Char('/') + name));

    // The server, its port read from its first line.
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return 1;
    const pid_t serverPid = startChild({server, served}, pipeFds[1]);
    // The parent's copy of the write end must be closed, or the read below would never see the end
    // of the pipe if the server exited without printing.
    close(pipeFds[1]);
    char line[64] = {};
    // One byte is held back so that the zero-filled buffer stays a terminated string for sscanf.
    const ssize_t got = read(pipeFds[0], line, sizeof line - 1);
    close(pipeFds[0]);
    unsigned port = 0;
    // Expects a line such as "port 40123". Without it the server is told to end, so that it does
    // not outlive the bench.
    if (got <= 0 || std::sscanf(line, "port %u", &port) != 1) {
        kill(serverPid, SIGTERM);
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const auto url = [&](const QString &name) { return base + QStringLiteral("/files/") + name; };
    const auto outPath = [&](const QString &name) { return out + QLatin1Char('/') + name; };
    // Returns the step that measure() runs before each round. The names are captured by copy
    // because the closure outlives this call; what it takes by reference lives until main ends.
    const auto clean = [&](const QStringList &names) {
        return [&, names] {
            for (const QString &name : names) {
                QFile::remove(outPath(name));
                // The task data goes with the output, so that a full download does not find the
                // state of an earlier one.
                QFile::remove(outPath(name) + QStringLiteral("_mata"));
            }
        };
    };
    const auto matches = [&](const QStringList &names) {
        return [&, names] {
            for (const QString &name : names) {
                if (fileSha(outPath(name)) != sums.value(name))
                    return false;
            }
            return true;
        };
    };
    const QStringList big{QStringLiteral("big.bin")};
    const QStringList small{QStringLiteral("small.bin")};

    const Best task = measure({client, base, out, big.first()}, bigSize, clean(big), matches(big));
    const Best curl = measure({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-o"), outPath(big.first()),
                               url(big.first())},
                              bigSize, clean(big), matches(big));
    // "-x1" and "-s1" hold aria2c to one connection for the file, and no space is allocated ahead
    // of the data.
    const Best aria = measure({QStringLiteral("aria2c"), QStringLiteral("-q"), QStringLiteral("-x1"), QStringLiteral("-s1"),
                               QStringLiteral("--allow-overwrite=true"), QStringLiteral("--file-allocation=none"),
                               QStringLiteral("-d"), out, QStringLiteral("-o"), big.first(), url(big.first())},
                              bigSize, clean(big), matches(big));
    // Only the missing half counts as transferred, 128 MiB, while matches() still hashes the whole
    // file, so a join at the wrong offset fails the run.
    const Best taskResume = measure({client, base, out, big.first()}, bigSize / 2,
                                    [&] { prepareHalf(served + QStringLiteral("/big.bin"), outPath(big.first()), true); },
                                    matches(big));
    const Best curlResume = measure({QStringLiteral("curl"), QStringLiteral("-s"), QStringLiteral("-C"), QStringLiteral("-"),
                                     QStringLiteral("-o"), outPath(big.first()), url(big.first())},
                                    bigSize / 2,
                                    [&] { prepareHalf(served + QStringLiteral("/big.bin"), outPath(big.first()), false); },
                                    matches(big));
    // Measured for its peak memory, which is set against that of the 256 MiB download below.
    const Best taskSmall = measure({client, base, out, small.first()}, smallSize, clean(small), matches(small));

    print("download_task_256MB_throughput", task.mbps, "MB/s");
    print("download_task_256MB_cpu", task.cpu, "s");
    print("download_task_256MB_peak_memory", double(task.peakKiB) / 1024.0, "MB");
    print("download_task_16MB_peak_memory", double(taskSmall.peakKiB) / 1024.0, "MB");
    print("download_curl_256MB_throughput", curl.mbps, "MB/s");
    print("download_curl_256MB_cpu", curl.cpu, "s");
    print("download_aria2c_256MB_throughput", aria.mbps, "MB/s");
    print("download_task_resume_half_throughput", taskResume.mbps, "MB/s");
    print("download_curl_resume_half_throughput", curlResume.mbps, "MB/s");

    // Taken in before the ratios: a peer without one good run has a throughput of 0, and the ratio
    // over it means nothing, but ok is already false by then.
    bool ok = task.ok && curl.ok && aria.ok && taskResume.ok && curlResume.ok && taskSmall.ok;
    // "&=" does not short-circuit, so every floor is evaluated and printed even after one was
    // missed.
    ok &= floorLine("download_task_throughput ratio to curl", task.mbps / curl.mbps, 0.9, true);
    ok &= floorLine("download_task_cpu ratio to curl", task.cpu / curl.cpu, 1.5, false);
    // Tells whether memory grows with the file. Peaks of 40 and 36 MiB differ by 4 and pass; a
    // client that held the whole file would differ by about 240.
    ok &= floorLine("download_task_peak_memory_256MB minus 16MB", double(task.peakKiB - taskSmall.peakKiB) / 1024.0, 8.0,
                    false);

    // Takes the first n of the 64 MiB files, so the rounds move 128 and 320 MiB. One client
    // process is given all the names, and the throughput is that of the whole set.
    for (const int n : {2, 5}) {
        const QStringList names = parallel.mid(0, n);
        QStringList taskArgs{client, base, out};
        taskArgs << names;
        const Best tasks = measure(taskArgs, n * partSize, clean(names), matches(names));
        const QString list = dir.filePath(QStringLiteral("urls.txt"));
        {
            // The inner scope closes the file, which flushes it, before aria2c reads the list.
            // Truncate drops the list of the round before.
            QFile file(list);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                for (const QString &name : names)
                    file.write((url(name) + QLatin1Char('\n')).toUtf8());
            }
        }
        // "-j" lets n downloads run at once, each over a single connection.
        const Best aria2 = measure({QStringLiteral("aria2c"), QStringLiteral("-q"), QStringLiteral("-j"), QString::number(n),
                                    QStringLiteral("-x1"), QStringLiteral("-s1"), QStringLiteral("--allow-overwrite=true"),
                                    QStringLiteral("--file-allocation=none"), QStringLiteral("-d"), out, QStringLiteral("-i"),
                                    list},
                                   n * partSize, clean(names), matches(names));
        const QByteArray taskName = "download_task_" + QByteArray::number(n) + "_parallel_throughput";
        const QByteArray ariaName = "download_aria2c_j" + QByteArray::number(n) + "_throughput";
        print(taskName.constData(), tasks.mbps, "MB/s");
        print(ariaName.constData(), aria2.mbps, "MB/s");
        const QByteArray ratioName = "download_task_" + QByteArray::number(n) + "_parallel ratio to aria2c";
        ok &= tasks.ok && aria2.ok;
        ok &= floorLine(ratioName.constData(), tasks.mbps / aria2.mbps, 0.9, true);
    }

    kill(serverPid, SIGTERM);
    // Waits for the server to be gone before the temporary folder it serves from is removed at the
    // return.
    waitpid(serverPid, nullptr, 0);
    std::printf("download_bench: %s\n", ok ? "all floors met" : "FLOOR MISSED or output wrong");
    return ok ? 0 : 1;
}
