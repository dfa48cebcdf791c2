// Kills the download path at random moments and at each step of a
// completion, restarts it every time, and then requires that the track
// arrived whole and exactly once: the file at its final path SHA-256
// identical to the served one, one finished row, one link in list 1, no
// queue row, no work file and no task data file. Three seeds (or those
// given); the seed of each run is printed. Exit status 1 when any check
// fails.
//
// Usage: crash_resume DOWNLOAD_SERVER CRASH_RESUME_DRIVER [SEED...]

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "benchprocess.h"
#include "benchsupport.h"

namespace {

// At this rate the whole file takes about 32 s (64 MiB / 2 MiB per second), while twenty pauses of
// about 1 s on average add up to some 20 s. A larger rate or a smaller file would let the download
// finish before the kills are done, and the kill count check would then fail.
constexpr qint64 kSize = 64 * 1024 * 1024;
constexpr int kBytesPerSecond = 2 * 1024 * 1024;
constexpr int kRandomKills = 20;

// Reads the child's lines until one equals want; false when the child
// ends first or nothing comes for timeoutMs.
bool waitForLine(int fd, const QByteArray &want, int timeoutMs)
{
    // Bytes are kept between reads, because a line may come in pieces ("mark", then "er:
    // rename\n") and one read may hold several lines. Lines that differ from want are dropped.
    QByteArray buffer;
    for (;;) {
        pollfd p {fd, POLLIN, 0};
        // The timeout starts afresh with each poll, so it limits the silence between outputs and
        // not the whole wait.
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char chunk[256];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0)
            return false;
        buffer.append(chunk, int(got));
        int newline;
        while ((newline = buffer.indexOf('\n')) >= 0) {
            const QByteArray line = buffer.left(newline);
            buffer.remove(0, newline + 1);
            if (line == want)
                return true;
        }
    }
}

// Returns the first column of the first row, or -1 when the database does not open or the query
// fails. No caller expects -1, so a missing table also fails the checks that want 0 rows.
int countRows(const QString &dbPath, const QString &sql)
{
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                count = q.value(0).toInt();
        }
        db.close();
    }
    // The connection may only be removed once every QSqlDatabase and QSqlQuery using it is gone,
    // hence the inner block above. Removing it frees the name "check" for the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return count;
}

// Hands ok back so that callers can gather results with &=, which runs and prints every check even
// after one has failed.
bool check(const char *what, bool ok)
{
    std::printf("  %s: %s\n", what, ok ? "ok" : "FAILED");
    return ok;
}

// All runs of one seed share one home, so each driver starts from whatever the killed one before
// it left in the database, the work file and the task data file. The seed fixes the pauses, not
// the exact byte at which a kill lands.
bool runSeed(quint32 seed, const QString &driver, const QString &base, const QString &home, const QByteArray &wantSha)
{
    std::printf("seed: %u\n", seed);
    std::fflush(stdout);
    QRandomGenerator random(seed);
    BenchSupport::usePrivateHome(home);
    // Children inherit this environment, so a value set by the caller's shell would slow the
    // completion steps in the random phase.
    unsetenv("SONVI_CRASH_PAUSE");
    int kills = 0;
    for (int i = 0; i < kRandomKills; ++i) {
        const pid_t pid = startChild({driver, base, home});
        QThread::msleep(random.bounded(50, 2000));
        // With WNOHANG, waitpid gives 0 while the driver still runs and its pid once it has ended
        // by itself. It is then already reaped and must not be killed, as the pid may be reused.
        // Leaving the loop early makes the kill count check fail.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::printf("  the download ended before kill %d\n", i + 1);
            break;
        }
        // SIGKILL cannot be caught, so the driver gets no chance to flush or tidy up. The wait
        // after it makes sure the old process is gone before the next one opens the same database
        // and files.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        ++kills;
    }
    // Then right after each completion step is announced, before it runs.
    setenv("SONVI_CRASH_PAUSE", "1", 1);
    int markerKills = 0;
    // The order matters: a kill before "rename" leaves that step to the next run, which must do it
    // to reach "commit", and so on. Earlier markers are passed over by waitForLine as lines that
    // do not match.
    for (const char *step : {"rename", "commit", "remove-task-data"}) {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        const pid_t pid = startChild({driver, base, home}, fds[1]);
        // Without this the parent would hold a write end itself, and a driver that died early
        // would show up only after the full timeout instead of as end of file.
        close(fds[1]);
        const bool seen = waitForLine(fds[0], QByteArray("marker: ") + step, 120000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        markerKills += seen;
        if (!seen)
            std::printf("  no marker %s\n", step);
    }
    unsetenv("SONVI_CRASH_PAUSE");
    // The pause is off again and nobody kills this run, so it has to finish what the last kill
    // left undone and exit 0 on an empty queue.
    const ChildRun last = runChild({driver, base, home});

    const QString finalPath = home + QStringLiteral("/downloads/music/320k/track.mp3");
    const QString work = home + QStringLiteral("/downloads/download_cache/track.mp3");
    const QString db = home + QStringLiteral("/data/sonviplayer/my.db.sqlite");
    bool ok = check("20 random kills", kills == kRandomKills);
    ok &= check("a kill before rename, commit and task data removal", markerKills == 3);
    ok &= check("last run completes", last.ok);
    // fileSha gives an empty array for a file it cannot open, so a missing track fails here too.
    ok &= check("final file SHA-256", fileSha(finalPath) == wantSha);
    ok &= check("one finished row", countRows(db, QStringLiteral("SELECT count(*) FROM musicdowned WHERE musickey = '1_320k'")) == 1);
    ok &= check("one list-1 link", countRows(db, QStringLiteral("SELECT count(*) FROM folder_music_list WHERE musickey = '1_320k' AND folderid = 1")) == 1);
    ok &= check("no queue row", countRows(db, QStringLiteral("SELECT count(*) FROM musicdownlog")) == 0);
    ok &= check("no work file", !QFile::exists(work));
    ok &= check("no task data file", !QFile::exists(work + QStringLiteral("_mata")));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: crash_resume DOWNLOAD_SERVER CRASH_RESUME_DRIVER [SEED...]\n");
        return 2;
    }
    const QString server = QString::fromLocal8Bit(argv[1]);
    const QString driver = QString::fromLocal8Bit(argv[2]);
    QList<quint32> seeds;
    for (int i = 3; i < argc; ++i)
        seeds << quint32(std::strtoul(argv[i], nullptr, 10));
    // Random seeds are printed by runSeed, so a failing run can be repeated by passing its seed as
    // an argument.
    if (seeds.isEmpty())
        seeds = {quint32(QRandomGenerator::global()->generate()), quint32(QRandomGenerator::global()->generate()),
                 quint32(QRandomGenerator::global()->generate())};

    QTemporaryDir dir;
    const QString served = dir.filePath(QStringLiteral("served"));
    QDir().mkpath(served);
    // The fixed seed 1 makes the served bytes the same every time; only the kill times vary
    // between runs.
    if (!makeFile(served + QStringLiteral("/track.bin"), kSize, 1))
        return 1;
    const QByteArray wantSha = fileSha(served + QStringLiteral("/track.bin"));

    int fds[2];
    if (pipe(fds) != 0)
        return 1;
    const pid_t serverPid = startChild({server, served, QString::number(kBytesPerSecond)}, fds[1]);
    close(fds[1]);
    char line[64] = {};
    // One byte less than the zero-filled buffer is read, so the text stays terminated for sscanf.
    // A server that ends without printing its port gives 0 here.
    const ssize_t got = read(fds[0], line, sizeof line - 1);
    close(fds[0]);
    unsigned port = 0;
    if (got <= 0 || std::sscanf(line, "port %u", &port) != 1) {
        kill(serverPid, SIGTERM);
        waitpid(serverPid, nullptr, 0);
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);

    bool ok = true;
    // Each seed gets a home of its own, so nothing carries over, and &= lets the remaining seeds
    // run after a failure.
    for (int i = 0; i < seeds.size(); ++i)
        ok &= runSeed(seeds.at(i), driver, base, dir.filePath(QStringLiteral("home%1").arg(i)), wantSha);

    kill(serverPid, SIGTERM);
    waitpid(serverPid, nullptr, 0);
    std::printf("crash_resume: %s\n", ok ? "every run ended with the track whole and once" : "FAILED");
    return ok ? 0 : 1;
}
