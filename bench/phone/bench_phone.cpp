// Phone-link benchmark: 100 MB to the fake phone and 100 MB back from it
// (the phone writing 3 KB and 64 KB at a time), each beside socat copying
// the same file over loopback in the same run. Prints the link's MB/s, the
// CPU time of the program's thread (where every socket of the link lives),
// and the peak memory of a run of 10 MB and of 100 MB (each run is a
// process of its own, so its peak is its own).
//
//   bench_phone                     every figure
//   bench_phone --run DIR MB        one run (used by the above)
#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>

#include "phonetestsupport.h"

namespace {

const qint64 kMegabyte = 1024 * 1024;

// User plus system time of the calling thread alone. The value means little by itself; callers
// take it before and after a transfer and use the difference.
double threadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Reads the VmHWM line, the high-water mark of resident memory, which covers the process's whole
// life so far. From "VmHWM:   20480 kB" the six-character label is cut, the rest trimmed and
// split, giving 20480. Returns -1 when the file can't be opened or has no such line.
qint64 peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Repeats one block until the size is reached, cutting the last write short: 2.5 MB is written as
// 1, 1 and 0.5 MB. Opening with WriteOnly truncates, so a second call on the same path replaces
// the earlier file.
void writeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    const QByteArray block = PhoneTest::fileBytes(int(kMegabyte));
    for (qint64 done = 0; done < bytes; done += block.size())
        file.write(block.constData(), qMin<qint64>(block.size(), bytes - done));
}

// Result of one transfer. An early return leaves ok false, which the parent process turns into a
// "failed" line.
struct Figure {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
};

Figure toPhone(PhoneTest::World &world, const QString &path)
{
    // Stays set after this function returns; fromPhone clears it at its end.
    GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
    PlayListItem item;
    item.setValue(PlayListItem::Name, QStringLiteral("bench"));
    item.setValue(PlayListItem::MusicId, QStringLiteral("1"));
    item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item.setValue(PlayListItem::Format, QStringLiteral("320k"));
    item.setValue(PlayListItem::UploadUrl, path);
    item.setValue(PlayListItem::LocalUrl, path);
    item.setValue(PlayListItem::MusicKey, QStringLiteral("bench-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    world.store()->insertTransferMusicList(&item);
    // The spy is connected before SendFile so that a finish signalled during that call is counted
    // too.
    QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
    Figure f;
    const double cpu = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    world.server->SendFile();
    if (world.server->sendingKey().isNull()) {
        std::fprintf(stderr, "bench_phone: nothing was queued\n");
        return f;
    }
    // The wait runs this thread's event loop, which the link's sockets need to move any data.
    f.ok = finished.wait(600000) || finished.count() == 1;
    f.seconds = clock.elapsed() / 1000.0;
    f.cpu = threadCpuSeconds() - cpu;
    return f;
}

// Pairs, announces the file by its header, then streams the bytes. The phone's replies pile up in
// one string, so progress is read as "connected", then "connectedgotheader", then
// "connectedgotheaderfinished".
Figure fromPhone(PhoneTest::World &world, qint64 bytes, int writeSize)
{
    const int id = world.pair();
    Figure f;
    if (id < 0)
        return f;
    world.phone.send(id, PhoneTest::header(QStringLiteral("bench"), QStringLiteral("bench.mp3"), QString::number(bytes)));
    QElapsedTimer wait;
    wait.start();
    // The header exchange is finished before the clocks start, so the figures cover the streaming
    // only.
    while (world.phone.received(id) != "connectedgotheader" && wait.elapsed() < 10000)
        QTest::qWait(1);
    const double cpu = threadCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    world.phone.stream(id, bytes, writeSize);
    while (world.phone.received(id) != "connectedgotheaderfinished" && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    f.seconds = clock.elapsed() / 1000.0;
    f.cpu = threadCpuSeconds() - cpu;
    // A loop that ended by its time limit, without the final reply, leaves ok false.
    f.ok = world.phone.received(id).endsWith("finished");
    GlobalVariables::ip_mobile_address.clear();
    return f;
}

// One run in this process: the lines "to ... / from ..." and the peak.
int runOnce(const QString &dir, qint64 megabytes)
{
    // Declared before the world, so the directory is removed only after the world is destroyed.
    QTemporaryDir home(dir + QStringLiteral("/homeXXXXXX"));
    DbTest::useHome(home);
    // Must equal the size of source.bin: sending uses the file, receiving uses this count. The
    // parent writes the file to that size before starting the child.
    const qint64 bytes = megabytes * kMegabyte;
    const QString source = dir + QStringLiteral("/source.bin");
    PhoneTest::World world;
    if (!world.ready())
        return 1;
    // The fake phone lives in this process, so bytes it kept would count towards the peak printed
    // below.
    world.phone.setKeepBytes(false);
    const QString local = world.device + QStringLiteral("/../local.bin");
    QFile::copy(source, local);
    const Figure out = toPhone(world, local);
    std::printf("to %.4f %.4f %d\n", out.seconds, out.cpu, out.ok);
    // The sizes become part of the line names, from3072 and from65536, which main looks up by
    // those exact keys.
    for (int writeSize : {3072, 65536}) {
        const Figure in = fromPhone(world, bytes, writeSize);
        std::printf("from%d %.4f %.4f %d\n", writeSize, in.seconds, in.cpu, in.ok);
        // Clears the received file so the next write size starts without one of the same name.
        QFile::remove(world.device + QStringLiteral("/bench.mp3"));
    }
    std::printf("peak %lld\n", peakKilobytes());
    return 0;
}

double socatSeconds(const QString &source, const QString &target, quint16 port)
{
    QProcess listener;
    listener.start(QStringLiteral("socat"), {QStringLiteral("-u"),
                                             QStringLiteral("TCP-LISTEN:%1,bind=127.0.0.1,reuseaddr").arg(port),
                                             QStringLiteral("OPEN:%1,creat,trunc").arg(target)});
    listener.waitForStarted();
    // waitForStarted only tells that the process runs, not that it listens yet; the pause gives it
    // time to bind before the sender connects. It falls outside the measured time.
    QThread::msleep(300);
    QElapsedTimer clock;
    clock.start();
    QProcess sender;
    sender.start(QStringLiteral("socat"), {QStringLiteral("-u"), QStringLiteral("OPEN:%1").arg(source),
                                           QStringLiteral("TCP:127.0.0.1:%1").arg(port)});
    sender.waitForFinished(600000);
    listener.waitForFinished(600000);
    // Both ends have been waited for, so the time includes the listener writing out the target,
    // and the sender's own start.
    return clock.elapsed() / 1000.0;
}

// Turns each output line into a map entry: "to 0.5000 0.3000 1" becomes key "to" with the values
// 0.5000, 0.3000 and 1. Lines without a space are skipped, and a child that printed nothing gives
// an empty map.
QMap<QString, QStringList> childRun(const QString &dir, qint64 megabytes)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--run"), dir, QString::number(megabytes)});
    child.waitForFinished(1800000);
    QMap<QString, QStringList> lines;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QStringList parts = QString::fromUtf8(line).split(QLatin1Char(' '));
        if (parts.size() > 1)
            lines.insert(parts.at(0), parts.mid(1));
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("SONVI_TRANSFER_LISTEN", "127.0.0.1:0");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == QLatin1String("--run"))
        return runOnce(args.at(2), args.at(3).toLongLong());

    QTemporaryDir dir;
    const qint64 large = 100;
    writeFile(dir.filePath(QStringLiteral("source.bin")), large * kMegabyte);
    const QMap<QString, QStringList> big = childRun(dir.path(), large);
    const double socat = socatSeconds(dir.filePath(QStringLiteral("source.bin")), dir.filePath(QStringLiteral("socat.bin")), 47188);
    const double socatMb = large / socat;
    std::printf("phone_socat_loopback: %.1f MB/s\n", socatMb);
    // Expects seconds, CPU seconds and the ok flag, in the order runOnce prints them. With 100 MB
    // in 0.5 s and socat at 400 MB/s, it prints 200.0 MB/s and 0.50x.
    auto report = [&](const char *name, const QString &key) {
        const QStringList f = big.value(key);
        if (f.size() < 3 || f.at(2) != QLatin1String("1")) {
            std::printf("%s: failed\n", name);
            return;
        }
        const double seconds = f.at(0).toDouble();
        std::printf("%s: %.1f MB/s (%.2fx socat), program thread CPU %.2f s\n", name, large / seconds,
                    large / seconds / socatMb, f.at(1).toDouble());
    };
    report("phone_send_100mb", QStringLiteral("to"));
    report("phone_receive_100mb_3kb_writes", QStringLiteral("from3072"));
    report("phone_receive_100mb_64kb_writes", QStringLiteral("from65536"));

    // Replaces the large source, so the 100 MB child and the socat copy must both be done by now.
    writeFile(dir.filePath(QStringLiteral("source.bin")), 10 * kMegabyte);
    const QMap<QString, QStringList> small = childRun(dir.path(), 10);
    std::printf("phone_peak_memory_10mb: %s kB\n", qPrintable(small.value(QStringLiteral("peak")).value(0)));
    std::printf("phone_peak_memory_100mb: %s kB\n", qPrintable(big.value(QStringLiteral("peak")).value(0)));
    return 0;
}
