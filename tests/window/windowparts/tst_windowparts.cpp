/*
 * Qt Test cases that drive small helper classes through their static functions and, for the pool
 * jobs, through one short-lived object. A slot ending in _data fills a table, and the slot of the
 * same name then runs once per row, fetching the columns by name. The tests that touch the disk
 * each work in their own QTemporaryDir, which is removed at scope end, so no files pass from one
 * test to another. The trimming tests depend on makeFile to give files a chosen size and age, and
 * the pool-job test steers a worker thread through atomics.
 */
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "../../connectionguard.h"
#include "utility/machineid.h"
#include "player/musiccachetrimmer.h"
#include "utility/pooljobs.h"
#include "transfer/qrpicture.h"

// The window's small parts that need no window: the computer's identities,
// the QR picture, the music-cache trim and the pool-job guard.
class tst_WindowParts : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so the guard is in place for all of
    // them.
    void initTestCase() { ConnectionGuard::install(); }
    void networkCardAddress_data();
    void networkCardAddress();
    void pcId_data();
    void pcId();

    void qrPictureHoldsTheText();
    void qrPictureEdgeCases();

    void trimLeavesFolderAtLimit();
    void trimDeletesOldestUntilTwoPercent();
    void trimSparesEngineFilesAndSubfolders();

    void poolJobsStopAndWaitWithBound();

private:
    // Creates a file of the given size whose modification time lies ageSeconds in the past, so a
    // larger number means an older file. Returns the absolute path, or an empty string if the file
    // can't be opened.
    static QString makeFile(const QDir &dir, const QString &name, qint64 size, int ageSeconds);
};

using Card = MachineId::Card;
// Test table cells are stored through Qt's meta-type system, so the list type must be declared
// before addColumn and QFETCH use it.
Q_DECLARE_METATYPE(QList<MachineId::Card>)

void tst_WindowParts::networkCardAddress_data()
{
    QTest::addColumn<QList<Card>>("cards");
    QTest::addColumn<QString>("expected");

    const Card lo{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true};
    const Card eth0{QStringLiteral("eth0"), QStringLiteral("52:54:00:12:34:56"), false};
    const Card eth0b{QStringLiteral("eth0:1"), QStringLiteral("52:54:00:ab:cd:ef"), false};
    const Card wlan{QStringLiteral("wlp2s0"), QStringLiteral("a4:4e:31:00:11:22"), false};
    const Card windows{QStringLiteral("本地连接 2"), QStringLiteral("10:20:30:40:50:60"), false};
    // Eight octets instead of the usual six.
    const Card odd{QStringLiteral("Network Bridge"), QStringLiteral("00:00:00:00:00:00:00:E0"), false};

    QTest::newRow("nothing matches: fallback") << QList<Card>{wlan} << "NoMAC";
    QTest::newRow("loopback with zero address is skipped") << QList<Card>{lo} << "NoMAC";
    QTest::newRow("eth0 after loopback") << QList<Card>{lo, eth0} << "52:54:00:12:34:56";
    // Both eth0 and eth0:1 match, and the wlan card between them doesn't end the search.
    QTest::newRow("the last match wins") << QList<Card>{eth0, wlan, eth0b} << "52:54:00:ab:cd:ef";
    QTest::newRow("a Windows name") << QList<Card>{windows} << "10:20:30:40:50:60";
    // The odd card stands last on purpose: as the last match wins, its address would be the result
    // if it were accepted.
    QTest::newRow("the tunnel address is skipped") << QList<Card>{eth0, odd} << "52:54:00:12:34:56";
    QTest::newRow("empty address is skipped") << QList<Card>{Card{QStringLiteral("eth0"), QString(), false}}
                                              << "NoMAC";
}

void tst_WindowParts::networkCardAddress()
{
    QFETCH(QList<Card>, cards);
    QFETCH(QString, expected);
    QCOMPARE(MachineId::networkCardAddress(cards, QStringLiteral("NoMAC")), expected);
}

void tst_WindowParts::pcId_data()
{
    QTest::addColumn<QList<Card>>("cards");
    QTest::addColumn<QString>("expected");

    const Card lo{QStringLiteral("lo"), QStringLiteral("00:00:00:00:00:00"), true};
    const Card zero{QStringLiteral("dummy0"), QStringLiteral("00:00:00:00:00:00"), false};
    const Card wlan{QStringLiteral("wlp2s0"), QStringLiteral("a4:4e:31:00:11:22"), false};
    const Card eth{QStringLiteral("enp3s0"), QStringLiteral("52:54:00:12:34:56"), false};

    QTest::newRow("no interface: no id") << QList<Card>{} << QString();
    // Unlike networkCardAddress, the first usable card wins here and the name plays no part.
    QTest::newRow("first usable card, whatever its name") << QList<Card>{wlan, eth} << "a4:4e:31:00:11:22";
    QTest::newRow("loopback first is skipped") << QList<Card>{lo, eth} << "52:54:00:12:34:56";
    QTest::newRow("all-zero address is skipped") << QList<Card>{zero, wlan} << "a4:4e:31:00:11:22";
    // An empty list gives an empty id, but a list with no usable card gives the passed time,
    // formatted down to the millisecond.
    QTest::newRow("only loopback: the start time") << QList<Card>{lo} << "2024-03-05 07:08:09.010";
}

void tst_WindowParts::pcId()
{
    QFETCH(QList<Card>, cards);
    QFETCH(QString, expected);
    // A fixed time keeps the fallback row predictable; the 10 ms must come out padded as .010.
    const QDateTime now(QDate(2024, 3, 5), QTime(7, 8, 9, 10));
    QCOMPARE(MachineId::pcId(cards, now), expected);
}

void tst_WindowParts::qrPictureHoldsTheText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.jpg"));
    const QString address = QStringLiteral("192.168.100.123");
    QVERIFY(QrPicture::write(address, path, 150));

    int width = 0;
    const QVector<bool> code = QrPicture::modules(address, &width);
    // An address of at most 15 characters fits a version 1 code.
    QCOMPARE(width, 21);

    QImage picture(path);
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), QSize(150, 150));
    // Every module, read back at its centre from the saved JPEG.
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Half a module is added to reach the centre, away from the edges that JPEG blurs.
            // With a margin of 10 and modules of 6 px, module 0 is read at 13 and module 20 at
            // 133.
            const int px = QrPicture::Margin + QrPicture::ModuleSize * x + QrPicture::ModuleSize / 2;
            const int py = QrPicture::Margin + QrPicture::ModuleSize * y + QrPicture::ModuleSize / 2;
            // JPEG is lossy, so black and white come back only approximately; a mid-grey threshold
            // separates them.
            const bool dark = qGray(picture.pixel(px, py)) < 128;
            // The modules are stored row by row: x = 3, y = 2 is index 2 * 21 + 3 = 45.
            QVERIFY2(dark == code.at(y * width + x), qPrintable(QStringLiteral("module %1,%2").arg(x).arg(y)));
        }
    }
    // The code ends at 10 + 6 * 21 = 136 px; the rest is white.
    QVERIFY(qGray(picture.pixel(140, 140)) > 200);
    QVERIFY(qGray(picture.pixel(5, 5)) > 200);
}

void tst_WindowParts::qrPictureEdgeCases()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.jpg"));
    QVERIFY(!QrPicture::write(QStringLiteral("10.0.0.1"), path, 0));
    // Must come before the successful write below, which uses the same path.
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QrPicture::write(QStringLiteral("10.0.0.1"), QString(), 150));

    // No address (no network): a plain white picture, still written.
    QVERIFY(QrPicture::write(QString(), path, 150));
    QImage blank(path);
    QCOMPARE(blank.size(), QSize(150, 150));
    // Samples a 22 by 22 grid, from 0 to 147 in steps of 7.
    for (int y = 0; y < 150; y += 7)
        for (int x = 0; x < 150; x += 7)
            QVERIFY(qGray(blank.pixel(x, y)) > 200);
}

QString tst_WindowParts::makeFile(const QDir &dir, const QString &name, qint64 size, int ageSeconds)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.resize(size);
    // The time is set after the resize, which would itself update it, and while the file is still
    // open, as setFileTime requires.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    file.close();
    return QFileInfo(path).absoluteFilePath();
}

void tst_WindowParts::trimLeavesFolderAtLimit()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    makeFile(folder, QStringLiteral("a.mp3"), 600, 300);
    makeFile(folder, QStringLiteral("b.mp3"), 400, 200);
    // The files add up to exactly 1000 bytes, so the limit itself still counts as within bounds.
    QVERIFY(MusicCacheTrimmer::trim(dir.path(), 1000, {}).isEmpty());
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);

    // One byte over: the oldest file goes.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 999, {});
    QCOMPARE(deleted, QStringList{folder.absoluteFilePath(QStringLiteral("a.mp3"))});
    QVERIFY(!folder.exists(QStringLiteral("a.mp3")));

    // The expected values are 5024 * 1024 * 1000 and 3000 * 1024 * 1000; with true, the result is
    // not 7 times that unit.
    QCOMPARE(MusicCacheTrimmer::limitBytes(true, 7), qint64(5144576000));
    QCOMPARE(MusicCacheTrimmer::limitBytes(false, 3000), qint64(3072000000));
}

void tst_WindowParts::trimDeletesOldestUntilTwoPercent()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // 100 files of 1000 bytes, the oldest first: 2 % of 100000 is 2000, so
    // three files (3000 bytes) lift the deleted total above it.
    for (int i = 0; i < 100; ++i)
        makeFile(folder, QStringLiteral("t%1.mp3").arg(i, 3, 10, QLatin1Char('0')), 1000, 1000 - i);
    // Trimming stops at the 2 % mark, not at the limit: 97000 bytes remain although 50000 are
    // allowed. Two files make exactly 2000, which is not yet above the mark, so a third goes.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 50000, {});
    QCOMPARE(deleted.size(), 3);
    QVERIFY(deleted.at(0).endsWith(QLatin1String("t000.mp3")));
    QVERIFY(deleted.at(2).endsWith(QLatin1String("t002.mp3")));
    QCOMPARE(folder.entryList(QDir::Files).size(), 97);
}

void tst_WindowParts::trimSparesEngineFilesAndSubfolders()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    const QString playing = makeFile(folder, QStringLiteral("old_playing.mp3"), 5000, 900);
    const QString partial = makeFile(folder, QStringLiteral("old_playing.mp3.part"), 5000, 800);
    // The youngest of the three files, so it can only be the one deleted if the two older ones are
    // passed over.
    const QString other = makeFile(folder, QStringLiteral("other.mp3"), 3000, 700);
    QVERIFY(folder.mkdir(QStringLiteral("download_cache")));
    // Older and larger than everything else, so it would go first if subfolders were searched.
    const QString inside = makeFile(QDir(folder.filePath(QStringLiteral("download_cache"))),
                                    QStringLiteral("big.bin"), 100000, 2000);

    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 100, {playing, partial});
    QCOMPARE(deleted, QStringList{other});
    QVERIFY(QFile::exists(playing));
    QVERIFY(QFile::exists(partial));
    QVERIFY(QFile::exists(inside));
}

void tst_WindowParts::poolJobsStopAndWaitWithBound()
{
    // The job captures these by reference, so they are declared outside the block and outlive the
    // PoolJobs object.
    std::atomic<bool> release{false};
    std::atomic<int> finished{0};
    QFutureWatcher<int> first;
    QFutureWatcher<int> second;
    {
        PoolJobs jobs;
        // The job spins until release is set, which keeps it running for as long as the test
        // needs.
        QVERIFY(jobs.start(&first, [&] {
            while (!release.load())
                QThread::msleep(5);
            ++finished;
            return 7;
        }));
        QCOMPARE(jobs.running(), 1);

        QElapsedTimer clock;
        clock.start();
        QVERIFY(!jobs.close(150));              // still running: the bound ends the wait
        // Well above the 150 ms bound, to leave room for a slow machine, yet enough to catch an
        // endless wait.
        QVERIFY(clock.elapsed() < 2000);
        QVERIFY(jobs.isClosed());
        QVERIFY(!jobs.start(&second, [] { return 1; }));   // no new job after closing

        // Must precede the second close, or the job would never end and the 5 s wait would run
        // out. Closing again after a timed-out close is allowed and reports the new outcome.
        release = true;
        QVERIFY(jobs.close(5000));
        QCOMPARE(jobs.running(), 0);
    }
    // The watcher outlives the PoolJobs object, and the job's result can still be read from it.
    first.waitForFinished();
    QCOMPARE(first.result(), 7);
    QCOMPARE(finished.load(), 1);
}

// Supplies main. The moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(tst_WindowParts)
#include "tst_windowparts.moc"
