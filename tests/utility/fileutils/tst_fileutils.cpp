/*
 * Exercises the file helpers of FileUtils, the whole-file writes of SaveFile and the process
 * helpers of SystemUtils against real files. One temporary folder, filled once before the tests,
 * serves the plain lookups, while tests that save, rename or remove files build a temporary folder
 * of their own and so don't depend on the order they run in. Where cases differ just in their
 * input, a slot ending in _data supplies rows that the test of the same name fetches by column
 * name. The last test limits how large a file may grow, to make a save fail partway.
 */
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "filesizelimit.h"
#include "utility/fileutils.h"
#include "utility/savefile.h"
#include "utility/systemutils.h"

namespace {

// Fills a file with count bytes of 'x', replacing what was there. The QFile closes on return, so a
// caller can measure or reopen the file straight away.
bool writeBytes(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(QByteArray(count, 'x')) == count;
}

} // namespace

class tst_FileUtils : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void getFullPath_data();
    void getFullPath();
    void exists_data();
    void exists();
    void existsIsInvokable();
    void getFileSize();
    void dir_size();
    void saveReadCopy();
    void removeAndCount();
    void createFile();
    void systemUtils();
    void saveFileWholeOrNotAtAll_data();
    void saveFileWholeOrNotAtAll();

private:
    // Holds folder/file.bin, 10 bytes long, from initTestCase on. Several tests rely on that size
    // and on folder/missing.bin not existing, so add nothing here that changes either.
    QTemporaryDir m_dir;
    QString m_appDir;
};

// Qt Test runs this once before the tests, and a failed check here keeps all of them from running.
void tst_FileUtils::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The canonical path has its symbolic links resolved, so the next check also demands the
    // resolved form from getAppInstancePath().
    m_appDir = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
    QCOMPARE(FileUtils::getAppInstancePath(), m_appDir);

    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("folder"))));
    QVERIFY(writeBytes(m_dir.filePath(QStringLiteral("folder/file.bin")), 10));
}

void tst_FileUtils::getFullPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // The program's folder is known only at run time, so "@app" holds its place until
    // getFullPath() swaps in m_appDir.
    QTest::newRow("relative") << "music/a.mp3" << "@app/music/a.mp3";
    QTest::newRow("absolute") << "/data/music" << "/data/music";
    QTest::newRow("absolute, trailing slash") << "/data/music/" << "/data/music";
    QTest::newRow("absolute, trailing backslash") << "/data/music\\" << "/data/music";
    // One trailing separator is taken off, not the whole run: "/data/music//" keeps its first
    // slash.
    QTest::newRow("absolute, two trailing slashes lose one") << "/data/music//" << "/data/music/";
}

void tst_FileUtils::getFullPath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    expected.replace(QLatin1String("@app"), m_appDir);
    QCOMPARE(FileUtils::getFullPath(path), expected);
}

void tst_FileUtils::exists_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");

    const QString folder = m_dir.filePath(QStringLiteral("folder"));
    QTest::newRow("absolute file") << folder + "/file.bin" << true;
    QTest::newRow("absolute folder") << folder << true;
    QTest::newRow("folder, trailing slash") << folder + "/" << true;
    QTest::newRow("folder, two trailing slashes") << folder + "//" << true;
    QTest::newRow("missing absolute") << folder + "/missing.bin" << false;
    QTest::newRow("missing relative") << "no-such-file-beside-the-program" << false;
}

void tst_FileUtils::exists()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(FileUtils::exists(path), expected);
}

void tst_FileUtils::existsIsInvokable()
{
    // Looks the method up by name at run time, so this fails if exists() stops being a slot or
    // invokable, which the direct calls in the other tests would not notice.
    FileUtils utils;
    QVERIFY(!utils.parent());
    bool found = false;
    QVERIFY(QMetaObject::invokeMethod(&utils, "exists", Q_RETURN_ARG(bool, found),
                                      Q_ARG(QString, m_dir.filePath(QStringLiteral("folder/file.bin")))));
    QVERIFY(found);
}

void tst_FileUtils::getFileSize()
{
    QCOMPARE(FileUtils::getFileSize(m_dir.filePath(QStringLiteral("folder/file.bin"))), qint64(10));
    QCOMPARE(FileUtils::getFileSize(m_dir.filePath(QStringLiteral("folder/missing.bin"))), qint64(0));
    // A folder gives 0 just as a missing file does, so a size of 0 alone doesn't show that an
    // empty file is there.
    QCOMPARE(FileUtils::getFileSize(m_dir.filePath(QStringLiteral("folder"))), qint64(0));

    // A relative name is looked up beside the executable, not in the working
    // folder.
    QTemporaryFile beside(m_appDir + QStringLiteral("/tst_fileutils_XXXXXX.bin"));
    QVERIFY(beside.open());
    QCOMPARE(beside.write("1234567"), qint64(7));
    // The size is asked for by name while this file is still open, so the 7 bytes must leave its
    // buffer first.
    beside.flush();
    const QString name = QFileInfo(beside.fileName()).fileName();

    QTemporaryDir elsewhere;
    QVERIFY(writeBytes(elsewhere.filePath(QStringLiteral("only-here.bin")), 3));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    // Results go into locals and are checked after the working folder is put back. A failed
    // QVERIFY returns at once and would otherwise leave later tests running in a folder that is
    // about to be deleted.
    const bool besideFound = FileUtils::exists(name);
    const qint64 besideSize = FileUtils::getFileSize(name);
    const bool workingFound = FileUtils::exists(QStringLiteral("only-here.bin"));
    QDir::setCurrent(previous);

    QVERIFY(besideFound);
    QCOMPARE(besideSize, qint64(7));
    QVERIFY(!workingFound);
}

void tst_FileUtils::dir_size()
{
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("plain.bin")), 10));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral(".hidden")), 5));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("sub/inner.bin")), 100));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("plain.bin")), dir.filePath(QStringLiteral("link.bin"))));

    // 15 is plain.bin's 10 plus .hidden's 5. Following the link would make it 25, and going down
    // into sub would add another 100.
    QCOMPARE(FileUtils::dir_size(dir.path()), qint64(15));
    QCOMPARE(FileUtils::dir_size(dir.filePath(QStringLiteral("plain.bin"))), qint64(0));
    QCOMPARE(FileUtils::dir_size(dir.filePath(QStringLiteral("missing"))), qint64(0));
}

void tst_FileUtils::saveReadCopy()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("a/b/c.txt"));

    // Empty data and an empty path are both refused, even with the last argument allowing an
    // existing file to be replaced.
    QVERIFY(!FileUtils::saveFile(QByteArray(), target, true));
    QVERIFY(!FileUtils::saveFile("data", QString(), true));

    QVERIFY(FileUtils::saveFile("first", target, false)); // creates a/b
    QVERIFY(!FileUtils::saveFile("second", target, false));
    QCOMPARE(FileUtils::readLocalFile(target), QByteArray("first"));
    // Three bytes replace five, so a save that failed to cut the old content off would leave
    // "2ndst" and be caught by the next line.
    QVERIFY(FileUtils::saveFile("2nd", target, true));
    QCOMPARE(FileUtils::readLocalFile(target), QByteArray("2nd"));
    // Checks for null because a comparison with an empty array would treat null and empty as
    // equal.
    QVERIFY(FileUtils::readLocalFile(dir.filePath(QStringLiteral("missing"))).isNull());

    QCOMPARE(FileUtils::readAllText(target), QStringLiteral("2nd"));
    QCOMPARE(FileUtils::readAllText(dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(FileUtils::readAllTextFullPath(target), QStringLiteral("2nd"));
    QVERIFY(FileUtils::writeText(dir.filePath(QStringLiteral("t.txt")), QStringLiteral("text")));
    QCOMPARE(FileUtils::readAllText(dir.filePath(QStringLiteral("t.txt"))), QStringLiteral("text"));

    const QString copy = dir.filePath(QStringLiteral("x/y/copy.txt"));
    QVERIFY(FileUtils::copyFile(target, copy)); // creates x/y
    QCOMPARE(FileUtils::readLocalFile(copy), QByteArray("2nd"));
    QVERIFY(FileUtils::saveFile("newer", target, true));
    QVERIFY(FileUtils::copyFile(target, copy)); // replaces the old copy
    QCOMPARE(FileUtils::readLocalFile(copy), QByteArray("newer"));
    // Paths equal but for case name the same file on the program's home
    // platform: nothing is copied.
    const QString sameButCase = dir.filePath(QStringLiteral("a/b/C.TXT"));
    QVERIFY(FileUtils::copyFile(target, sameButCase));
    // Accepts both kinds of file system: where case matters the second name must not exist, and
    // where it doesn't both names must lead to the same file.
    QVERIFY(!QFileInfo::exists(sameButCase) || QFileInfo(sameButCase) == QFileInfo(target));
    QVERIFY(!FileUtils::copyFile(dir.filePath(QStringLiteral("missing")), copy));
    // The failed copy must leave the earlier destination as it was, not remove it before finding
    // that the source is missing.
    QCOMPARE(FileUtils::readLocalFile(copy), QByteArray("newer"));

    QVERIFY(FileUtils::makeDir(dir.filePath(QStringLiteral("one"))));
    // makeDir() makes a single level and fails when the parent is missing; makePath() makes the
    // parents too.
    QVERIFY(!FileUtils::makeDir(dir.filePath(QStringLiteral("two/levels"))));
    QVERIFY(FileUtils::makePath(dir.filePath(QStringLiteral("two/levels"))));
    QVERIFY(!FileUtils::makeDir(QString()));

    const QStringList files = FileUtils::getFileList(dir.filePath(QStringLiteral("a/b")));
    // Names come back without their folder. The single entry also shows that the saves and copies
    // above left nothing extra beside c.txt.
    QCOMPARE(files, QStringList { QStringLiteral("c.txt") });
}

void tst_FileUtils::removeAndCount()
{
    QTemporaryDir dir;
    const QString tree = dir.filePath(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(tree + "/sub/deeper"));
    QVERIFY(writeBytes(tree + "/1.bin", 1));
    QVERIFY(writeBytes(tree + "/sub/2.bin", 1));
    QVERIFY(writeBytes(tree + "/sub/deeper/3.bin", 1));

    // A folder kept outside the tree and linked from inside it, plus a link
    // back up the tree.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(writeBytes(outside + "/keep.bin", 1));
    QVERIFY(QFile::link(outside, tree + "/sub/linked"));
    QVERIFY(QFile::link(tree, tree + "/sub/deeper/loop"));

    // Counts 1.bin, 2.bin and 3.bin across the levels. Following "linked" would add keep.bin, and
    // following "loop" would come back to the top of the tree.
    QCOMPARE(FileUtils::fileCount(tree), 3);
    QCOMPARE(FileUtils::fileCount(tree + "/1.bin"), 1);
    QCOMPARE(FileUtils::fileCount(tree + "/missing"), 0);
    QVERIFY(FileUtils::isAbsolute(tree));
    QVERIFY(!FileUtils::isAbsolute(QStringLiteral("tree")));

    // Hidden entries must not keep a folder from being removed.
    QVERIFY(writeBytes(tree + "/sub/.hidden", 1));

    QVERIFY(FileUtils::renameFile(tree + "/1.bin", tree + "/one.bin"));
    // Fails because the rename above already moved 1.bin away.
    QVERIFY(!FileUtils::renameFile(tree + "/1.bin", tree + "/again.bin"));
    QVERIFY(FileUtils::rmFile(tree + "/one.bin"));
    QVERIFY(!QFile::exists(tree + "/one.bin"));
    QVERIFY(FileUtils::rmFile(tree + "/one.bin")); // nothing left to remove

    // Has to remove the two links themselves without going through them, or the check on keep.bin
    // below would fail.
    QVERIFY(FileUtils::rmPath(tree));
    QVERIFY(!QFileInfo::exists(tree));
    // The linked folder's own files are not touched.
    QVERIFY(QFile::exists(outside + "/keep.bin"));
}

void tst_FileUtils::createFile()
{
    QTemporaryDir dir;
    const QString sized = dir.filePath(QStringLiteral("p/q/sized.part"));

    QVERIFY(!FileUtils::createFile(sized, 100, false)); // parent missing
    // The last argument lets the missing p/q be made; the same call without it failed above. The
    // file must have its full size at once.
    QVERIFY(FileUtils::createFile(sized, 4096, true));
    QCOMPARE(QFileInfo(sized).size(), qint64(4096));

    const QString empty = dir.filePath(QStringLiteral("empty.part"));
    QVERIFY(FileUtils::createFile(empty, 0, false));
    QVERIFY(QFileInfo(empty).isFile());
    QCOMPARE(QFileInfo(empty).size(), qint64(0));

    QVERIFY(!FileUtils::createFile(dir.path(), 10, false));
}

void tst_FileUtils::systemUtils()
{
    QVERIFY(SystemUtils::getAllRunningProcess().isEmpty());
    QVERIFY(!SystemUtils::isProcessIsRunning(QStringLiteral("sonviplayer")));
    // Reports success although the line above finds no such process running.
    QVERIFY(SystemUtils::killProcess(QStringLiteral("sonviplayer")));

    // The wait keeps the thread's events flowing.
    bool fired = false;
    QTimer::singleShot(10, [&fired] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    SystemUtils::sleep(60);
    // One millisecond below the 60 asked for, which leaves room for rounding.
    QVERIFY(clock.elapsed() >= 59);
    QVERIFY(fired);
}

void tst_FileUtils::saveFileWholeOrNotAtAll_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("room");    // bytes a file may hold; 0: no limit
    QTest::addColumn<bool>("before"); // a file of the same name was there
    QTest::addColumn<bool>("inParts"); // written by the caller, through commit()
    QTest::addColumn<bool>("whole");

    for (const bool inParts : {false, true}) {
        const char *how = inParts ? "in parts" : "at once";
        // Each row exists for both ways of saving, so SaveFile::write() and SaveFile::commit() are
        // held to the same result.
        QTest::addRow("fits, %s", how) << 100 << 0 << false << inParts << true;
        QTest::addRow("fits over an earlier one, %s", how) << 100 << 0 << true << inParts << true;
        // Held in the file's buffer until it closes: the write itself goes well.
        QTest::addRow("cut as the buffer empties, %s", how) << 100 << 24 << false << inParts << false;
        QTest::addRow("cut as the buffer empties, over an earlier one, %s", how) << 100 << 24 << true << inParts << false;
    }
    // Past the buffer: the write comes back short, without an error.
    QTest::newRow("cut while written") << 256 * 1024 << 4096 << true << false << false;
}

void tst_FileUtils::saveFileWholeOrNotAtAll()
{
    QFETCH(int, size);
    QFETCH(int, room);
    QFETCH(bool, before);
    QFETCH(bool, inParts);
    QFETCH(bool, whole);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("kept.bin"));
    // Matches what writeBytes() puts down. Old and new content use the same byte, so it is the
    // length, 12 against 100 or more, that tells them apart.
    const QByteArray earlier(12, 'x');
    if (before)
        QVERIFY(writeBytes(path, earlier.size()));

    const QByteArray bytes(size, 'x');
    std::unique_ptr<FileSizeLimit> limit;
    if (room > 0) {
        // Set after the earlier file is in place, so that just the save under test runs into it.
        limit = std::make_unique<FileSizeLimit>(room);
        QVERIFY(limit->isSet());
    }
    bool committed = false;
    if (inParts) {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            // For 100 bytes this is 50 and 50; taking the rest as size - half keeps an odd size
            // whole as well.
            const int half = size / 2;
            if (file.write(bytes.left(half)) == half && file.write(bytes.mid(half)) == size - half)
                committed = SaveFile::commit(file);
            else
                file.cancelWriting();
        }
    } else {
        committed = SaveFile::write(path, bytes);
    }
    // Lifts the limit before the checks, so that they and their output don't run under it.
    limit.reset();

    QCOMPARE(committed, whole);
    QFile file(path);
    if (whole || before) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // After a failed save the earlier 12 bytes must still be there in full.
        QCOMPARE(file.readAll(), whole ? bytes : earlier);
    } else {
        QVERIFY2(!file.exists(), qPrintable(QString::number(file.size())));
    }
    // Nor a work file beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), (whole || before) ? 1 : 0);
}

// Starts a QCoreApplication without a GUI, which applicationDirPath() and the timer in
// systemUtils() need.
QTEST_GUILESS_MAIN(tst_FileUtils)
#include "tst_fileutils.moc"
