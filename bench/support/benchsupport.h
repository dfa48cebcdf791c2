#pragma once

// What the benchmarks share: a private home for the run, times, medians,
// the allocator's count, a peer tool's run and the end of a started program.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <malloc.h>

namespace BenchSupport {

// Points HOME and the data, configuration and cache folders into home, so
// that a run neither reads nor leaves anything of the user's.
inline void usePrivateHome(const QString &home)
{
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home + QStringLiteral("/cache")));
}

inline double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

inline double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

// Bytes the allocator has handed out and not had back.
inline qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

// Runs a peer tool with its output thrown away (and input, when given, as
// its standard input); its time in ms, or -1 when it cannot run.
inline double timePeer(const QString &program, const QStringList &arguments, const QString &input = QString())
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!input.isEmpty())
        process.setStandardInputFile(input);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        return -1;
    return msSince(timer);
}

// Asks a started program to end as a member's session would, and kills it
// when it takes longer than 10 s.
inline void stop(QProcess *process)
{
    process->terminate();
    if (!process->waitForFinished(10000)) {
        process->kill();
        process->waitForFinished(2000);
    }
}

} // namespace BenchSupport
