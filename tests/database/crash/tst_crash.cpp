// A program killed (SIGKILL) in the middle of a burst of writes: the store
// opens again, intact, with every write that had returned, and the
// last-play list is either the old list or the new one, never a part.
//
// The test runs itself as the writer: started with SONVI_CRASH_WRITER set,
// the binary writes tracks and reports each write that returned true on
// stdout, until the test kills it.

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "playback/entity_music.h"

using DbTest::Peek;
using TrackTest::Items;

namespace {

constexpr int kLastPlaySize = 100;
const char kWriterVariable[] = "SONVI_CRASH_WRITER";

PlayListItem *track(const QString &key)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, QStringLiteral("曲 '") + key + QLatin1Char('\''));
    item->setValue(PlayListItem::MusicId, key);
    item->setValue(PlayListItem::MusicKey, key);
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/") + key + QStringLiteral(".mp3"));
    return item;
}

void report(const char *what, const QString &key)
{
    std::printf("%s %s\n", what, qPrintable(key));
    std::fflush(stdout);
}

// The writer: keys continue from the round number given by the test, so
// the rounds of one test never reuse a key.
int runWriter()
{
    DatabaseManager db;
    if (!DbTest::startStore(db))
        return 2;
    const qint64 base = Q_INT64_C(2026121300000000) + qgetenv(kWriterVariable).toLongLong() * 1000000;
    for (qint64 i = 0;; ++i) {
        const QString key = QString::number(base + i);
        QScopedPointer<PlayListItem> item(track(key));
        if (db.insertFolderMusicList(item.data(), 1))
            report("link", key);
        if (db.insertMusicRecent(item.data()))
            report("recent", key);
        Entity_Music m;
        m.musicid = base + i;
        m.musickey = key + QStringLiteral("_64k");
        m.upload_url = item->url();
        m.status = QStringLiteral("waiting");
        if (db.insertMusicDownloadLog(&m))
            report("queue", m.musickey);
        // The playing list saved at exit, large enough that a kill often
        // lands inside a save.
        QList<PlayListItem *> list;
        for (int j = 0; j < kLastPlaySize; ++j)
            list << track(QStringLiteral("%1%2").arg(key).arg(j, 3, 10, QLatin1Char('0')));
        const bool saved = db.insertLastPlayMusicList(list);
        qDeleteAll(list);
        if (saved)
            report("lastplay", key);
    }
}

} // namespace

class tst_Crash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        DbTest::useHome(m_home);
        DbTest::clearDataFolder();
        DatabaseManager db;
        QVERIFY(DbTest::startStore(db));
    }

    void killedMidBurst_data()
    {
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("writes");   // reported writes before the kill
        QTest::addColumn<int>("delay");    // ms from that report to the kill
        // Reports come in bursts; the delays put the kill at other points
        // of the writer's loop than right after a report.
        QTest::newRow("early") << 1 << 20 << 0;
        QTest::newRow("later") << 2 << 300 << 7;
        QTest::newRow("after a restart") << 3 << 120 << 19;
        QTest::newRow("again") << 4 << 60 << 31;
    }
    void killedMidBurst()
    {
        QFETCH(int, round);
        QFETCH(int, writes);
        QFETCH(int, delay);

        QProcess writer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kWriterVariable), QString::number(round));
        writer.setProcessEnvironment(env);
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(writer.waitForStarted());

        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (output.count('\n') < writes) {
            QVERIFY2(clock.elapsed() < 120000, "the writer reported too few writes");
            QVERIFY2(writer.state() == QProcess::Running, writer.readAllStandardError().constData());
            writer.waitForReadyRead(1000);
            output += writer.readAllStandardOutput();
        }
        QThread::msleep(delay);
        writer.kill();   // SIGKILL: no clean-up of any kind
        QVERIFY(writer.waitForFinished(10000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        output += writer.readAllStandardOutput();

        QMap<QString, QStringList> reported;
        const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            QCOMPARE(parts.size(), 2);
            reported[QString::fromLatin1(parts.at(0))] << QString::fromLatin1(parts.at(1));
        }
        QVERIFY(reported.value(QStringLiteral("link")).size() > 0);

        // The next start.
        DatabaseManager db;
        QVERIFY(DbTest::startStore(db));
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));

        Items list(db.getFolderMusicList(1));
        const QStringList linked = list.values(PlayListItem::MusicKey);
        for (const QString &key : reported.value(QStringLiteral("link")))
            QVERIFY2(linked.contains(key), qPrintable(key));
        Items recent(db.getMusicRecentList(-1));
        const QStringList played = recent.values(PlayListItem::MusicKey);
        for (const QString &key : reported.value(QStringLiteral("recent")))
            QVERIFY2(played.contains(key), qPrintable(key));
        Items queue(db.getMusicDownloadLogList());
        const QStringList queued = queue.values(PlayListItem::MusicKey);
        for (const QString &key : reported.value(QStringLiteral("queue")))
            QVERIFY2(queued.contains(key), qPrintable(key));

        // Whole lists only: every row of one save, the last reported one or
        // a later one whose commit the kill did not let it report.
        Items last(db.getLastPlayMusicList());
        QCOMPARE(last.size(), kLastPlaySize);
        const QString generation = last.at(0)->value(PlayListItem::MusicKey).chopped(3);
        for (int j = 0; j < kLastPlaySize; ++j)
            QCOMPARE(last.at(j)->value(PlayListItem::MusicKey), generation + QStringLiteral("%1").arg(j, 3, 10, QLatin1Char('0')));
        if (!reported.value(QStringLiteral("lastplay")).isEmpty())
            QVERIFY(generation.toLongLong() >= reported.value(QStringLiteral("lastplay")).last().toLongLong());
    }

private:
    QTemporaryDir m_home;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return runWriter();
    tst_Crash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
