#pragma once

// Runs a program as a child process and measures it: wall time, user and
// system CPU and peak resident memory, from wait4(); makes the files the
// download server serves and checks what arrived.

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <vector>

struct ChildRun
{
    bool ok = false;          // exited with status 0
    double wallSeconds = 0;
    double cpuSeconds = 0;    // user + system
    long peakKiB = 0;
};

inline double nowSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Starts argv[0] with the arguments; its output goes to /dev/null unless
// outFd >= 0 (then stdout goes there). Returns the child's pid, or -1.
inline pid_t startChild(const QStringList &argv, int outFd = -1)
{
    std::vector<QByteArray> bytes;
    for (const QString &arg : argv)
        bytes.push_back(arg.toLocal8Bit());
    std::vector<char *> raw;
    for (QByteArray &b : bytes)
        raw.push_back(b.data());
    raw.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(outFd >= 0 ? outFd : devnull, 1);
        dup2(devnull, 2);
        execvp(raw[0], raw.data());
        _exit(127);
    }
    return pid;
}

inline ChildRun waitChild(pid_t pid, double started)
{
    ChildRun run;
    int status = 0;
    rusage usage {};
    if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.wallSeconds = nowSeconds() - started;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.cpuSeconds = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6
        + double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
    run.peakKiB = usage.ru_maxrss;
    return run;
}

inline ChildRun runChild(const QStringList &argv)
{
    const double started = nowSeconds();
    return waitChild(startChild(argv), started);
}

// A file of size pseudo-random bytes, the same for the same seed.
inline bool makeFile(const QString &path, qint64 size, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint64 x = 0x9e3779b97f4a7c15ULL ^ seed;
    for (qint64 done = 0; done < size; done += block.size()) {
        auto *words = reinterpret_cast<quint64 *>(block.data());
        for (int i = 0; i < block.size() / 8; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            words[i] = x;
        }
        if (file.write(block.constData(), qMin<qint64>(block.size(), size - done)) < 0)
            return false;
    }
    return true;
}

inline QByteArray fileSha(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}
