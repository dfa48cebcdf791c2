// File names of downloads taken from the service's addresses, the numbered
// names beside a taken one, and the move that replaces in one step.

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "downloads/engine/downloadpaths.h"

// Checks the DownloadPaths functions on tables of paths and then on real files. Each slot ending
// in _data fills a table, and Qt Test runs the slot of the matching name once for each row. The
// name and folder checks need no file on disk, while the move test works in temporary directories
// and runs as one sequence, where the files left by one step are the input of the next.
class tst_DownloadPaths : public QObject
{
    Q_OBJECT

private slots:
    void safeFileName_data();
    void safeFileName();
    void hasSafeFileName_data();
    void hasSafeFileName();
    void queueRowFolders_data();
    void queueRowFolders();
    void numbered_data();
    void numbered();
    void moveReplacing();
};

void tst_DownloadPaths::safeFileName_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("name");
    QTest::newRow("address") << "http://m.example:8080/2016/b%20c.mp3" << "320k" << "b c.mp3";
    // The query itself holds a slash, so it has to go before the last path element is taken;
    // otherwise the name would come out as "2".
    QTest::newRow("query dropped") << "2016/x.mp3?token=1/2" << "320k" << "x.mp3";
    QTest::newRow("backslash separates") << "a\\b.mp3" << "320k" << "b.mp3";
    // Decoding has to precede the split: the text decodes to /../../etc/passwd, and only its last
    // element is kept.
    QTest::newRow("encoded separators") << "%2F..%2F..%2Fetc%2Fpasswd" << "320k" << "passwd";
    QTest::newRow("controls and NUL go") << "a%01b%00c.mp3" << "320k" << "abc.mp3";
    QTest::newRow("empty") << "" << "320k" << "7_320k.mp3";
    // The format is 64k but the name still says 320k: the fallback stem is used as passed in, and
    // the format only decides the extension.
    QTest::newRow("ends in a slash") << "2016/" << "64k" << "7_320k.mp3";
    QTest::newRow("dot") << "a/." << "320k" << "7_320k.mp3";
    QTest::newRow("dot dot") << "a/.." << "320k" << "7_320k.mp3";
    // %2e%2e becomes ".." only after decoding, so the dot names must be looked for in the decoded
    // text.
    QTest::newRow("encoded dot dot") << "a/%2e%2e" << "320k" << "7_320k.mp3";
    QTest::newRow("lossless fallback") << "" << "flac" << "7_320k.flac";
}

void tst_DownloadPaths::safeFileName()
{
    QFETCH(QString, raw);
    QFETCH(QString, format);
    QFETCH(QString, name);
    QCOMPARE(DownloadPaths::safeFileName(raw, QStringLiteral("7_320k"), format), name);
    // Whatever comes out, fallback names included, must also pass the checker, so the two
    // functions cannot drift apart.
    QVERIFY(DownloadPaths::hasSafeFileName(QStringLiteral("/d/") + name));
}

void tst_DownloadPaths::hasSafeFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "/d/music/320k/a b.mp3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("folder") << "/d/music/" << false;
    QTest::newRow("dot dot") << "/d/.." << false;
    // The hex escape ends at the dot, which is no hex digit, so the name holds the single control
    // character 0x07.
    QTest::newRow("control") << QStringLiteral("/d/a\x07.mp3") << false;
    // 256 one-byte letters, one more than the 255 bytes that common Linux file systems allow in a
    // name.
    QTest::newRow("too long") << "/d/" + QString(256, QLatin1Char('a')) << false;
}

void tst_DownloadPaths::hasSafeFileName()
{
    QFETCH(QString, path);
    QFETCH(bool, safe);
    QCOMPARE(DownloadPaths::hasSafeFileName(path), safe);
}

// Each row carries two independent cases, a final path with its format and a work path; the last
// row expects a different answer for each.
void tst_DownloadPaths::queueRowFolders_data()
{
    QTest::addColumn<QString>("finalPath");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("finalInside");
    QTest::addColumn<QString>("workPath");
    QTest::addColumn<bool>("workInside");
    QTest::newRow("as queued") << "/d/music/320k/a.mp3" << "320k" << true << "/c/download_cache/1_320k" << true;
    QTest::newRow("lossless, spaces") << "/d d/music/flac/a b.flac" << "flac" << true << "/download_cache/x" << true;
    QTest::newRow("another quality's folder") << "/d/music/64k/a.mp3" << "320k" << false << "/c/cache/x" << false;
    // Folder and format agree here and the path is still refused, so comparing the two with each
    // other is not enough: the quality word must be spelled in the accepted case.
    QTest::newRow("quality word in another case") << "/d/music/64K/a.mp3" << "64K" << false << "/c/Download_cache/x"
                                                  << false;
    QTest::newRow("double slash") << "/d/music//320k/a.mp3" << "320k" << false << "/c/download_cache//x" << false;
    QTest::newRow("dot element") << "/d/music/./320k/a.mp3" << "320k" << false << "/c/./download_cache/x" << false;
    QTest::newRow("relative") << "d/music/320k/a.mp3" << "320k" << false << "download_cache/x" << false;
    QTest::newRow("no folder at all") << "a.mp3" << "320k" << false << "x" << false;
    QTest::newRow("quality folder outside music") << "/d/videos/320k/a.mp3" << "320k" << false
                                                  << "/c/download_cache/x" << true;
}

void tst_DownloadPaths::queueRowFolders()
{
    QFETCH(QString, finalPath);
    QFETCH(QString, format);
    QFETCH(bool, finalInside);
    QFETCH(QString, workPath);
    QFETCH(bool, workInside);
    QCOMPARE(DownloadPaths::isFinalPath(finalPath, format), finalInside);
    QCOMPARE(DownloadPaths::isWorkPath(workPath), workInside);
}

void tst_DownloadPaths::numbered_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("numbered");
    // Only the last dot starts the extension, so "a.b" stays whole in front of the number.
    QTest::newRow("before the extension") << "/d/a.b.mp3" << 2 << "/d/a.b (2).mp3";
    QTest::newRow("no extension") << "/d/track" << 3 << "/d/track (3)";
    // A dot at the start does not begin an extension; treating it as one would give " (2).hidden".
    QTest::newRow("leading dot only") << "/d/.hidden" << 2 << "/d/.hidden (2)";
}

void tst_DownloadPaths::numbered()
{
    QFETCH(QString, path);
    QFETCH(int, n);
    QFETCH(QString, numbered);
    QCOMPARE(DownloadPaths::numbered(path, n), numbered);
    // A name at the limit stays within it with its number.
    const QString longName = QStringLiteral("/d/") + QString(200, QChar(0x00e9)) + QStringLiteral(".mp3");
    // The 200 letters take two bytes each in UTF-8, 400 in all, so a limit counted in bytes is met
    // only if numbered() shortens the stem to make room for " (12)" and the extension.
    QVERIFY(DownloadPaths::hasSafeFileName(DownloadPaths::numbered(longName, 12)));
}

void tst_DownloadPaths::moveReplacing()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("work"));
    const QString to = dir.filePath(QStringLiteral("final.mp3"));
    // The second pass finds final.mp3 already there from the first, so reading back "second"
    // proves that an existing target is replaced.
    for (const QByteArray &content : {QByteArray("first"), QByteArray("second")}) {
        QFile f(from);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QVERIFY(DownloadPaths::moveReplacing(from, to));
        QVERIFY(!QFile::exists(from));
        QFile g(to);
        QVERIFY(g.open(QIODevice::ReadOnly));
        QCOMPARE(g.readAll(), content);
    }
    // Nothing to move, or nowhere to put it: false, nothing lost.
    QVERIFY(!DownloadPaths::moveReplacing(from, to));
    QFile f(from);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kept");
    f.close();
    // The folder "missing" is never created, so the move must fail and leave the source where it
    // was.
    QVERIFY(!DownloadPaths::moveReplacing(from, dir.filePath(QStringLiteral("missing/final.mp3"))));
    QVERIFY(QFile::exists(from));

    // Across file systems: copied beside the target, then renamed.
    QTemporaryDir other(QStringLiteral("/dev/shm/sonvi-move-XXXXXX"));
    struct stat here {};
    struct stat there {};
    // Differing st_dev values show that the directories lie on different file systems; on the same
    // one a plain rename would do and the copying would go untested.
    if (!other.isValid() || ::stat(QFile::encodeName(dir.path()).constData(), &here) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        QSKIP("no second file system to move across");
    const QString away = other.filePath(QStringLiteral("work"));
    QFile a(away);
    QVERIFY(a.open(QIODevice::WriteOnly));
    a.write("across");
    a.close();
    QVERIFY(DownloadPaths::moveReplacing(away, to));
    QVERIFY(!QFile::exists(away));
    // The copy's temporary name beside the target must be gone once the move has succeeded.
    QVERIFY(!QFile::exists(to + QStringLiteral(".part")));
    QFile g(to);
    QVERIFY(g.open(QIODevice::ReadOnly));
    // The target held "second" until now, so this also shows replacement across file systems.
    QCOMPARE(g.readAll(), QByteArray("across"));
}

QTEST_GUILESS_MAIN(tst_DownloadPaths)
#include "tst_downloadpaths.moc"
