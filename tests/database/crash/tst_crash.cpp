// A program killed (SIGKILL) in the middle of a burst of writes: the store
// opens again, intact, with every write that had returned, and the
// last-play list is either the old list or the new one, never a part. The
// same for a folder walk of the file loader killed mid-way: every track it
// had delivered is stored, and no track is stored by halves.
//
// The test runs itself as the writer: started with SONVI_CRASH_WRITER set,
// the binary writes tracks and reports each write that returned true on
// stdout, until the test kills it; started with SONVI_CRASH_WALKER set, it
// walks a folder and reports each track the loader delivers.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "playback/entity_music.h"
#include "player/fileloader.h"
#include "tonefiles.h"
#include "utility/globalvariables.h"

using DbTest::Peek;
using TrackTest::Items;

namespace {

constexpr int kLastPlaySize = 100;
const char kWriterVariable[] = "SONVI_CRASH_WRITER";
const char kWalkerVariable[] = "SONVI_CRASH_WALKER";   // "<list id> <folder>"
// Enough that a walk is still going when the kill comes, also when the
// reading of the next batch runs beside the storing of the one before and a
// file takes a few tens of microseconds.
constexpr int kWalkedFiles = 6000;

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
    if (!db.start())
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

// The walker: the file loader stores a folder's tracks in list <id>; each
// track is reported from the signal that delivers it, which comes only
// after its batch is committed.
int runWalker()
{
    const QString spec = QString::fromLocal8Bit(qgetenv(kWalkerVariable));
    DatabaseManager db;
    if (!db.start())
        return 2;
    GlobalVariables::g_databaseManager = &db;
    GlobalVariables::g_CurrentFolderID = spec.section(QLatin1Char(' '), 0, 0).toInt();
    FileLoader loader;
    QObject::connect(&loader, &FileLoader::newPlayListItems, [](const QList<PlayListItem *> &batch) {
        for (PlayListItem *item : batch) {
            report("walked", item->url());
            delete item;
        }
    });
    QObject::connect(&loader, &QThread::finished, QCoreApplication::instance(), &QCoreApplication::quit);
    loader.loadDirectory(spec.section(QLatin1Char(' '), 1));
    QCoreApplication::exec();
    return 3;   // the walk ended before the kill
}

// Starts this binary with the variable set and reads its reports until
// `lines` have come, then waits `delay` ms and kills it.
QByteArray killAfter(const char *variable, const QString &value, int lines, int delay)
{
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(variable), value);
    writer.setProcessEnvironment(env);
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!writer.waitForStarted())
        return QByteArray();

    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (output.count('\n') < lines) {
        if (clock.elapsed() > 120000 || writer.state() != QProcess::Running) {
            qWarning("the writer reported too few writes: %s", writer.readAllStandardError().constData());
            return QByteArray();
        }
        writer.waitForReadyRead(1000);
        output += writer.readAllStandardOutput();
    }
    QThread::msleep(delay);
    writer.kill();   // SIGKILL: no clean-up of any kind
    if (!writer.waitForFinished(10000) || writer.exitStatus() != QProcess::CrashExit)
        return QByteArray();
    output += writer.readAllStandardOutput();
    return output;
}

} // namespace

class tst_Crash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        DbTest::clearDataFolder();
        DatabaseManager db;
        QVERIFY(db.start());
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

        const QByteArray output = killAfter(kWriterVariable, QString::number(round), writes, delay);
        QVERIFY(!output.isEmpty());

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
        QVERIFY(db.start());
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

    void killedMidWalk_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("walked");   // reported tracks before the kill
        QTest::addColumn<int>("delay");    // ms from that report to the kill
        QTest::newRow("in the first batches") << 101 << 20 << 0;
        QTest::newRow("later") << 102 << 300 << 3;
        QTest::newRow("songs stored already, links new") << 103 << 100 << 11;
        QTest::newRow("a large batch being stored") << 104 << 1000 << 1;
    }
    void killedMidWalk()
    {
        QFETCH(int, list);
        QFETCH(int, walked);
        QFETCH(int, delay);
        const QString tree = m_home.filePath(QStringLiteral("walk"));
        if (!QFileInfo::exists(tree)) {
            for (int i = 0; i < kWalkedFiles; ++i) {
                const QString path =
                    QStringLiteral("%1/set%2/w%3.wav").arg(tree).arg(i / 300).arg(i, 4, 10, QLatin1Char('0'));
                QVERIFY(QDir().mkpath(QFileInfo(path).path()));
                QVERIFY(ToneFiles::writeWav(path, 0.05, 440.0, 0.5, 8000, 1));
            }
        }

        const QByteArray output = killAfter(kWalkerVariable, QStringLiteral("%1 %2").arg(list).arg(tree), walked, delay);
        QVERIFY(!output.isEmpty());
        QStringList reported;
        for (const QByteArray &line : output.left(output.lastIndexOf('\n')).split('\n')) {
            QVERIFY(line.startsWith("walked "));
            reported << QString::fromLocal8Bit(line.mid(7));
        }
        QVERIFY(reported.size() >= walked);
        QVERIFY2(reported.size() < kWalkedFiles, "the walk ended before the kill");

        DatabaseManager db;
        QVERIFY(db.start());
        Peek peek(DbTest::dbPath());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        Items stored(db.getFolderMusicList(list));
        const QStringList paths = stored.values(PlayListItem::UploadUrl);
        for (const QString &path : qAsConst(reported))
            QVERIFY2(paths.contains(path), qPrintable(path));
        // Whole tracks only: no walked song without its link, no link without
        // its song, and the list holds what was walked, in the walk's order.
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM local_music_list m WHERE upload_url LIKE ? "
                                           "AND NOT EXISTS (SELECT 1 FROM folder_music_list f WHERE f.musickey = m.musickey)"),
                            {tree + QStringLiteral("/%")})
                     .toInt(),
                 0);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM folder_music_list f WHERE NOT EXISTS "
                                           "(SELECT 1 FROM local_music_list m WHERE m.musickey = f.musickey)"))
                     .toInt(),
                 0);
        QCOMPARE(paths.mid(0, reported.size()), reported);
    }

private:
    QTemporaryDir m_home;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(kWriterVariable))
        return runWriter();
    if (qEnvironmentVariableIsSet(kWalkerVariable))
        return runWalker();
    tst_Crash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash.moc"
