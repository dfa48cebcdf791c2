// The player's helpers that need no window: the listen counter's rules,
// the piece of a DJ mix a second lies in, the music-cache trim, and the
// wildcard lists a folder walk matches names and paths with.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "../../playback/playbacktestsupport.h"
#include "player/listencounter.h"
#include "player/mixsegmenttracker.h"
#include "player/musiccachetrimmer.h"
#include "player/wildcardpatterns.h"
#include "soundcore.h"
#include "service/entity_chunshao.h"

// Qt Test runs the private slots as tests and calls X() once for each row that X_data() adds,
// pairing them by name. The tests share no fields: the trim tests each build their own temporary
// folder, which is removed when the test returns.
class tst_PlayerHelpers : public QObject
{
    Q_OBJECT

private slots:
    void counterRules_data()
    {
        QTest::addColumn<qint64>("totalTime");
        QTest::addColumn<int>("listenTick");
        QTest::newRow("200 s track") << qint64(200000) << 90;
        // The edge is 20 * 60 * 1000 = 1200000 ms: one millisecond less still counts the listen at
        // 90, the full 20 minutes at 320.
        QTest::newRow("just under 20 minutes") << qint64(1199999) << 90;
        QTest::newRow("20 minutes") << qint64(1200000) << 320;
        QTest::newRow("two-hour mix") << qint64(7200000) << 320;
        // Zero and negative lengths take the later mark of 320, as long mixes do.
        QTest::newRow("length unknown") << qint64(0) << 320;
        QTest::newRow("negative length") << qint64(-1) << 320;
    }
    void counterRules()
    {
        QFETCH(qint64, totalTime);
        QFETCH(int, listenTick);
        ListenCounter counter;
        QList<qint64> listens;
        QList<qint64> weeklies;
        // Runs far past the highest mark, 320, so a mark that fired twice would leave a second
        // entry in its list.
        for (int i = 0; i < 1000; ++i) {
            const ListenCounter::Due due = counter.tick(totalTime);
            if (due.listen)
                listens << counter.count();
            if (due.weekly)
                weeklies << counter.count();
        }
        // Comparing whole lists checks both the count at which the mark fires and that it fires
        // just once.
        QCOMPARE(listens, QList<qint64>{listenTick});
        // The weekly mark stays at 240 whatever the length, so in a short track it comes after the
        // listen (90) and in a long one before it (320).
        QCOMPARE(weeklies, QList<qint64>{240});
    }

    void pieceIndex_data()
    {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("index");
        const QList<int> three{0, 300, 600};
        QTest::newRow("first piece") << three << 0 << 0;
        // A piece runs up to, but not including, the next start: second 299 is still in piece 0,
        // and 300 opens piece 1.
        QTest::newRow("end of the first") << three << 299 << 0;
        QTest::newRow("second piece") << three << 300 << 1;
        QTest::newRow("end of the second") << three << 599 << 1;
        QTest::newRow("third piece") << three << 600 << 2;
        QTest::newRow("long after") << three << 5000 << 2;
        // Second 10 lies before the first start, 60, and still gives 0 rather than a negative
        // index.
        QTest::newRow("before the first started") << QList<int>{60, 300} << 10 << 0;
        // The search ends at the first start beyond the second: 500 is past 400, so the answer
        // stays 0 although the later 300 would fit.
        QTest::newRow("unordered: stops early") << QList<int>{0, 500, 300} << 400 << 0;
        // With second 600 no start lies beyond it, so the last index, 2, is the answer even though
        // its start, 300, is lower than the one before.
        QTest::newRow("unordered: runs on") << QList<int>{0, 500, 300} << 600 << 2;
    }
    void pieceIndex()
    {
        QFETCH(QList<int>, starts);
        QFETCH(int, second);
        QFETCH(int, index);
        // The unique_ptr frees only the list itself. The pieces it points to are freed by
        // qDeleteAll, which must run while the list still exists.
        std::unique_ptr<QList<Entity_ChunShao *>> list(PlaybackTest::mixPieces(starts));
        QCOMPARE(MixSegmentTracker::indexForSecond(*list, second), index);
        qDeleteAll(*list);
    }

    // The suffix shortcut must answer as QRegExp's Wildcard syntax does,
    // which each row checks besides the expected answer.
    void wildcardPatterns_data()
    {
        QTest::addColumn<QStringList>("patterns");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        const QStringList types{"*.mp3", "*.flac", "*.wav"};
        QTest::newRow("type, same case") << types << "track.mp3" << true;
        QTest::newRow("type, other case") << types << "TRACK.FLAC" << true;
        // A pattern has to cover the whole text, so ".mp3" in the middle is no match.
        QTest::newRow("type, longer suffix") << types << "track.mp3.part" << false;
        QTest::newRow("type, no dot") << types << "trackmp3" << false;
        // The star may stand for nothing, so a text equal to the suffix matches.
        QTest::newRow("the suffix alone") << types << ".wav" << true;
        QTest::newRow("no patterns") << QStringList() << "track.mp3" << false;
        QTest::newRow("star crosses slashes") << QStringList{"*/Skip/*"} << "/music/Skip/a.wav" << true;
        QTest::newRow("folder pattern, other case") << QStringList{"*/skip/*"} << "/music/SKIP/a.wav" << true;
        // The slash after "Skip" must match too, which keeps "Skipped" out.
        QTest::newRow("folder pattern, no such folder") << QStringList{"*/Skip/*"} << "/music/Skipped/a.wav" << false;
        QTest::newRow("suffix holding a slash") << QStringList{"*/C.WAV"} << "/music/c.wav" << true;
        // Without a star the pattern must equal the whole text, so a file name does not match a
        // full path ending in it.
        QTest::newRow("bare name matches no path") << QStringList{"c.wav"} << "/music/c.wav" << false;
        QTest::newRow("bare name matches itself") << QStringList{"c.wav"} << "C.WAV" << true;
        QTest::newRow("question mark") << QStringList{"*.mp?"} << "a.mp4" << true;
        QTest::newRow("character set") << QStringList{"*.[mw]av"} << "a.wav" << true;
        QTest::newRow("character set, outside it") << QStringList{"*.[mw]av"} << "a.aav" << false;
        // QRegExp's own readings, which the suffix test must not take over.
        QTest::newRow("backslash before a star") << QStringList{"*\\*"} << "a\\*" << true;
        // The text does end in the pattern's tail, so a plain suffix comparison would say yes
        // where QRegExp says no. The closing bracket row is the same kind of case.
        QTest::newRow("backslash before a letter") << QStringList{"*\\x"} << "a\\x" << false;
        QTest::newRow("closing bracket") << QStringList{"*]x"} << "a]x" << false;
        QTest::newRow("dot is plain") << QStringList{"*.cue"} << "axcue" << false;
        QTest::newRow("star alone") << QStringList{"*"} << "anything at all" << true;
        QTest::newRow("non-Latin tail") << QStringList{"*混音.wav"} << "/music/夜店混音.WAV" << true;
    }
    void wildcardPatterns()
    {
        QFETCH(QStringList, patterns);
        QFETCH(QString, text);
        QFETCH(bool, matches);
        QCOMPARE(WildcardPatterns(patterns).matchesAny(text), matches);
        // Emptiness follows the list handed in.
        QCOMPARE(WildcardPatterns(patterns).isEmpty(), patterns.isEmpty());
        // Starting from false makes an empty list match nothing, which agrees with the "no
        // patterns" row.
        bool byExpression = false;
        for (const QString &pattern : patterns)
            byExpression = byExpression || QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard).exactMatch(text);
        // Holds the expected column itself against QRegExp, so a row with a wrong expectation
        // fails even if the class agrees with it.
        QCOMPARE(byExpression, matches);
    }

    void trimLeavesFolderAtLimit();
    void trimDeletesOldestUntilTwoPercent();
    void trimSparesEngineFilesAndSubfolders();
    void trimTouchesOnlyTheEnginesCacheFiles_data();
    void trimTouchesOnlyTheEnginesCacheFiles();

private:
    // A name the engine gives a cache file: twelve hex digits of the
    // address's hash, "_" and the address's file name.
    static QString cached(const QString &name) { return QStringLiteral("0123456789ab_") + name; }
    static QString makeFile(const QDir &dir, const QString &name, qint64 size, int ageSeconds);
};

// Makes a file of the given size whose modification time lies ageSeconds in the past, so a larger
// age means an older file. Returns the absolute path, the form the tests compare with what trim()
// reports, or an empty string if the file cannot be opened.
QString tst_PlayerHelpers::makeFile(const QDir &dir, const QString &name, qint64 size, int ageSeconds)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // Sets the length without writing content. It comes before the time is set, since changing the
    // size may itself update the modification time.
    file.resize(size);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    file.close();
    return QFileInfo(path).absoluteFilePath();
}

void tst_PlayerHelpers::trimLeavesFolderAtLimit()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    makeFile(folder, cached(QStringLiteral("a.mp3")), 600, 300);
    makeFile(folder, cached(QStringLiteral("b.mp3")), 400, 200);
    // 600 + 400 is exactly the limit of 1000, and a folder at its limit is left alone.
    QVERIFY(MusicCacheTrimmer::trim(dir.path(), 1000, {}).isEmpty());
    QCOMPARE(folder.entryList(QDir::Files).size(), 2);

    // One byte over: the oldest file goes.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 999, {});
    QCOMPARE(deleted, QStringList{folder.absoluteFilePath(cached(QStringLiteral("a.mp3")))});
    QVERIFY(!folder.exists(cached(QStringLiteral("a.mp3"))));

    // With true the 7 does not show in the result: 5144576000 is 5024 * 1024 * 1000. With false
    // the number given is scaled by the same factor: 3000 * 1024 * 1000.
    QCOMPARE(MusicCacheTrimmer::limitBytes(true, 7), qint64(5144576000));
    QCOMPARE(MusicCacheTrimmer::limitBytes(false, 3000), qint64(3072000000));
}

void tst_PlayerHelpers::trimDeletesOldestUntilTwoPercent()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // 100 files of 1000 bytes, the oldest first: 2 % of 100000 is 2000, so
    // three files (3000 bytes) lift the deleted total above it.
    for (int i = 0; i < 100; ++i)
        makeFile(folder, cached(QStringLiteral("t%1.mp3").arg(i, 3, 10, QLatin1Char('0'))), 1000, 1000 - i);
    // The limit only decides whether trimming starts. Afterwards 97000 bytes remain, still well
    // over 50000, because the run ends once the deleted total passes two percent.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 50000, {});
    QCOMPARE(deleted.size(), 3);
    // The returned list is in order of deletion, oldest first. The ages lie a second apart, from
    // 1000 s for t000 down to 901 s for t099.
    QVERIFY(deleted.at(0).endsWith(QLatin1String("t000.mp3")));
    QVERIFY(deleted.at(2).endsWith(QLatin1String("t002.mp3")));
    QCOMPARE(folder.entryList(QDir::Files).size(), 97);
}

void tst_PlayerHelpers::trimSparesEngineFilesAndSubfolders()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The two files to be spared are older than the third, so going by age alone would delete them
    // first.
    const QString playing = makeFile(folder, cached(QStringLiteral("old_playing.mp3")), 5000, 900);
    const QString partial = makeFile(folder, cached(QStringLiteral("old_playing.mp3.part")), 5000, 800);
    const QString other = makeFile(folder, cached(QStringLiteral("other.mp3")), 3000, 700);
    QVERIFY(folder.mkdir(QStringLiteral("download_cache")));
    // The oldest and largest file of all, but one level down, where the trim must not reach.
    const QString inside = makeFile(QDir(folder.filePath(QStringLiteral("download_cache"))),
                                    QStringLiteral("big.bin"), 100000, 2000);

    // The third argument lists absolute paths to keep. Only "other" may go, though the 10000 bytes
    // left are still far above the limit of 100.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 100, {playing, partial});
    QCOMPARE(deleted, QStringList{other});
    QVERIFY(QFile::exists(playing));
    QVERIFY(QFile::exists(partial));
    QVERIFY(QFile::exists(inside));
}

void tst_PlayerHelpers::trimTouchesOnlyTheEnginesCacheFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("engines");
    QTest::newRow("finished stream") << QStringLiteral("0123456789ab_track.mp3") << true;
    // Twelve hex digits alone are enough; the underscore and file name may be absent.
    QTest::newRow("hash only") << QStringLiteral("fedcba987654") << true;
    QTest::newRow("partial") << QStringLiteral("0123456789ab_track.mp3.part") << true;
    QTest::newRow("member's song") << QStringLiteral("My Song.mp3") << false;
    QTest::newRow("member's document") << QStringLiteral("notes.txt") << false;
    // The hash must be in lower case and, as the next row shows with its eleven digits, of full
    // length.
    QTest::newRow("capital hex") << QStringLiteral("0123456789AB_track.mp3") << false;
    QTest::newRow("short hash") << QStringLiteral("0123456789a_track.mp3") << false;
    QTest::newRow("blank in name") << QStringLiteral("0123456789ab_my track.mp3") << false;
}

// A cache folder the member chose may hold their own files: over the limit,
// only the engine's files are measured and deleted, oldest first.
void tst_PlayerHelpers::trimTouchesOnlyTheEnginesCacheFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, engines);
    // Checks the name rule by itself first; the rest shows that the trim follows the same rule.
    QCOMPARE(SoundCore::isCacheFileName(name), engines);

    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The member's file is the oldest and the largest.
    const QString own = makeFile(folder, name, 90000, 5000);
    const QString older = makeFile(folder, cached(QStringLiteral("older.mp3")), 1000, 900);
    const QString newer = makeFile(folder, cached(QStringLiteral("newer.mp3")), 1000, 100);

    // If the name is a cache file's, the total is 92000 and two percent is 1840, which the 90000
    // bytes pass at once. If not, only 2000 bytes count, two percent is 40, and deleting "older"
    // is enough.
    const QStringList deleted = MusicCacheTrimmer::trim(dir.path(), 1500, {});
    if (engines) {
        // All three are cache files: the oldest (the large one) goes first
        // and is enough.
        QCOMPARE(deleted, QStringList{own});
    } else {
        QCOMPARE(deleted, QStringList{older});
        QVERIFY(QFile::exists(own));
        QVERIFY(QFile::exists(newer));
        // Under the limit counting the cache files alone: nothing goes.
        QVERIFY(MusicCacheTrimmer::trim(dir.path(), 1000, {}).isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_PlayerHelpers)
#include "tst_playerhelpers.moc"
