/*
 * Checks how GlobalVariables::createFolders() builds the data folders, chooses the download and
 * cache folders and writes the read-me in the music folder. Before each test, init() points the
 * XDG variables at a new temporary home and resets the settings that
 * GlobalVariables::systemSetting points to. A test then prepares settings or files, calls
 * createFolders() and inspects the disk, the settings it wrote back and the static folder paths.
 * Those statics outlive a test, so they mean something only after the test's own call.
 */
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include "filesizelimit.h"
#include "qmmp.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

class tst_Folders : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void firstStartBuildsTree();
    void secondCallChangesNothing();
    void existingReadMeIsKept();
    void readMeIsWrittenWhole_data();
    void readMeIsWrittenWhole();
    void cacheFolderFallbacks_data();
    void cacheFolderFallbacks();
    void existingCacheFolderIsUsed();
    void missingDownloadParentIsNotCreated();
    void folderWithoutAbsolutePathIsDefault_data();
    void folderWithoutAbsolutePathIsDefault();

private:
    // Asked anew on each call because the answer follows XDG_DATA_HOME, which init() changes for
    // each test.
    QString appData() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    QStringList tree(const QString &root) const;

    // Made in init() and deleted in cleanup(), since a plain member would keep one home for the
    // whole run and let tests see each other's files.
    QTemporaryDir *m_home = nullptr;
    // GlobalVariables keeps a pointer to this object, and createFolders() both reads the folders
    // from it and stores its choices in it.
    Entity_Setting m_setting;
};

void tst_Folders::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    // Has to come before any call of appData() or createFolders(), or they would work in the real
    // user's folders.
    qputenv("XDG_DATA_HOME", (m_home->path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home->path() + "/config").toUtf8());
    QDir().mkpath(m_home->path() + "/data");
    // Clears what the test before left while keeping the object's address.
    m_setting = Entity_Setting();
    GlobalVariables::systemSetting = &m_setting;
}

void tst_Folders::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

// Takes a snapshot with one line per entry: relative path, size and modification time to the
// millisecond. Two snapshots differ if something was added, removed or rewritten.
QStringList tst_Folders::tree(const QString &root) const
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries << QDir(root).relativeFilePath(it.filePath()) + QLatin1Char(' ')
                       + QString::number(it.fileInfo().size()) + QLatin1Char(' ')
                       + it.fileInfo().lastModified().toString(Qt::ISODateWithMs);
    }
    // QDirIterator promises no order, so unsorted snapshots could differ without any change on
    // disk.
    entries.sort();
    return entries;
}

void tst_Folders::firstStartBuildsTree()
{
    GlobalVariables::createFolders();

    const QString root = appData();
    // Confirms that the temporary home is in effect before the paths below are trusted to lie in
    // it.
    QVERIFY(root.startsWith(m_home->path()));
    const QStringList folders = {
        "images", "images/cache", "images/cache/120", "images/cache/zhuoZhe", "images/background",
        "download", "download/music", "download/music/64k", "download/music/320k", "download/music/flac",
        "download/music/device", "download/music/cache", "download/music/cache/download_cache",
    };
    for (const QString &folder : folders)
        QVERIFY2(QFileInfo(root + '/' + folder).isDir(), qPrintable(folder));

    QCOMPARE(GlobalVariables::folder_root, root);
    QCOMPARE(GlobalVariables::folder_root_music, root + "/download/music");
    QCOMPARE(GlobalVariables::folder_root_music_cache, root + "/download/music/cache");
    QCOMPARE(GlobalVariables::folder_root_music_download_cache, root + "/download/music/cache/download_cache");
    QCOMPARE(GlobalVariables::folder_root_music_device, root + "/download/music/device");
    QCOMPARE(GlobalVariables::folder_root_images_cache_zhuoZhe, root + "/images/cache/zhuoZhe");
    // The folders chosen are also written back into the settings, not just into the statics.
    QCOMPARE(m_setting.download_folder, root + "/download");
    QCOMPARE(m_setting.cache_folder, root + "/download/music/cache");

    QFile readMe(root + QStringLiteral("/download/music/Sonvi目录说明.txt"));
    // Opened without text mode, so the \r\n line ends are compared byte for byte.
    QVERIFY(readMe.open(QIODevice::ReadOnly));
    const QByteArray expected = QStringLiteral(
        "文件夹           说明\r\n"
        "\r\n"
        "64k              低音质下载完成后的音乐文件\r\n"
        "\r\n"
        "320k             高音质下载完成后的音乐文件\r\n").toUtf8();
    QCOMPARE(readMe.readAll(), expected);

    QSettings engine(Qmmp::configFile(), QSettings::IniFormat);
    QCOMPARE(engine.value("General/folder_root_music_cache").toString(), root + "/download/music/cache");
}

void tst_Folders::secondCallChangesNothing()
{
    GlobalVariables::createFolders();
    const QStringList before = tree(appData());
    const QString cache = GlobalVariables::folder_root_music_cache;
    // Moves the clock on, so a file rewritten by the second call gets a different time stamp and
    // shows up in the snapshot.
    QTest::qWait(20);
    GlobalVariables::createFolders();
    QCOMPARE(tree(appData()), before);
    QCOMPARE(GlobalVariables::folder_root_music_cache, cache);
}

void tst_Folders::existingReadMeIsKept()
{
    const QString music = appData() + "/download/music";
    QVERIFY(QDir().mkpath(music));
    QFile readMe(music + QStringLiteral("/Sonvi目录说明.txt"));
    QVERIFY(readMe.open(QIODevice::WriteOnly));
    readMe.write("mine");
    readMe.close();
    GlobalVariables::createFolders();
    QVERIFY(readMe.open(QIODevice::ReadOnly));
    QCOMPARE(readMe.readAll(), QByteArray("mine"));
}

namespace {
// The same bytes that firstStartBuildsTree() expects, so a change to the read-me's text has to be
// made in both places.
QByteArray wholeReadMe()
{
    return QStringLiteral("文件夹           说明\r\n"
                          "\r\n"
                          "64k              低音质下载完成后的音乐文件\r\n"
                          "\r\n"
                          "320k             高音质下载完成后的音乐文件\r\n")
        .toUtf8();
}
} // namespace

void tst_Folders::readMeIsWrittenWhole_data()
{
    QTest::addColumn<int>("room");          // bytes a file may grow to at the first start; 0: no limit
    QTest::addColumn<QByteArray>("before");  // what the first start leaves, when it is not the program's own write
    QTest::addColumn<bool>("leftBefore");
    QTest::addColumn<QByteArray>("after");  // after a start with room

    const QByteArray whole = wholeReadMe();
    // The limit of 24 is far below the full text, so the first start can't finish its write.
    QTest::newRow("full disk") << 24 << QByteArray() << false << whole;
    QTest::newRow("left empty by an earlier start") << 0 << QByteArray("") << true << whole;
    // left(24) counts UTF-8 bytes, three to each Chinese character here, and stops inside the
    // first line. What remains is a beginning of our own text, which is how it can be told from a
    // member's file.
    QTest::newRow("left cut by an earlier start") << 0 << whole.left(24) << true << whole;
    // Shorter than our text but not a beginning of it, so length alone must not decide that a file
    // was cut.
    QTest::newRow("the member's own, shorter") << 0 << QByteArray("mine") << true << QByteArray("mine");
    QTest::newRow("ours with the member's notes after it")
        << 0 << whole + QByteArray("notes\r\n") << true << whole + QByteArray("notes\r\n");
}

// A read-me is left alone once it exists, so a write cut short must leave
// none, and one an earlier start left cut is written again; what the member
// wrote stays.
void tst_Folders::readMeIsWrittenWhole()
{
    QFETCH(int, room);
    QFETCH(QByteArray, before);
    QFETCH(bool, leftBefore);
    QFETCH(QByteArray, after);

    const QString music = appData() + "/download/music";
    const QString path = music + QStringLiteral("/Sonvi目录说明.txt");
    if (leftBefore) {
        QVERIFY(QDir().mkpath(music));
        // Closes at the end of this block, so its content is on disk before createFolders() looks
        // at it.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        QCOMPARE(earlier.write(before), qint64(before.size()));
    } else {
        {
            // The inner block ends the limit before the checks and before the second start, which
            // needs the room.
            const FileSizeLimit limit(room);
            QVERIFY(limit.isSet());
            GlobalVariables::createFolders();
        }
        // The folders must be there even though the read-me could not be written.
        QVERIFY(QFileInfo(music).isDir());
        QVERIFY2(!QFile::exists(path), qPrintable(QString::number(QFileInfo(path).size())));
        // Nor a work file beside it.
        QCOMPARE(QDir(music).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    GlobalVariables::createFolders();
    QFile readMe(path);
    QVERIFY(readMe.open(QIODevice::ReadOnly));
    QCOMPARE(readMe.readAll(), after);
    QCOMPARE(QDir(music).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Sonvi目录说明.txt")});
}

void tst_Folders::cacheFolderFallbacks_data()
{
    QTest::addColumn<bool>("blockDownloadCache");
    QTest::addColumn<QString>("expected"); // relative to the application-data folder
    QTest::newRow("download/cache") << false << "download/cache";
    QTest::newRow("application data cache") << true << "cache";
}

void tst_Folders::cacheFolderFallbacks()
{
    QFETCH(bool, blockDownloadCache);
    QFETCH(QString, expected);

    // A cache folder that cannot be made: its parent is a plain file.
    const QString blocker = m_home->path() + "/not-a-folder";
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    m_setting.cache_folder = blocker + "/cache";
    // A plain file named "cache" takes the place of the next choice, so that one can't be made
    // either.
    if (blockDownloadCache) {
        QVERIFY(QDir().mkpath(appData() + "/download"));
        QFile block(appData() + "/download/cache");
        QVERIFY(block.open(QIODevice::WriteOnly));
        block.close();
    }
    GlobalVariables::createFolders();
    // The order tried is the folder from the settings, then download/cache, then cache. This
    // differs from the default without a setting, download/music/cache.
    QCOMPARE(m_setting.cache_folder, appData() + '/' + expected);
    QCOMPARE(GlobalVariables::folder_root_music_cache, appData() + '/' + expected);
    QVERIFY(QFileInfo(GlobalVariables::folder_root_music_download_cache).isDir());
}

void tst_Folders::existingCacheFolderIsUsed()
{
    const QString elsewhere = m_home->path() + "/elsewhere/cache";
    QVERIFY(QDir().mkpath(elsewhere));
    m_setting.cache_folder = elsewhere;
    GlobalVariables::createFolders();
    QCOMPARE(GlobalVariables::folder_root_music_cache, elsewhere);
    // A folder from outside the data tree is used as it stands and gets its own download_cache.
    QVERIFY(QFileInfo(elsewhere + "/download_cache").isDir());
}

void tst_Folders::missingDownloadParentIsNotCreated()
{
    // Neither "unplugged" nor "disk" exists, as when a drive is not connected. Creating them would
    // put downloads where the drive should be.
    m_setting.download_folder = m_home->path() + "/unplugged/disk/download";
    GlobalVariables::createFolders();
    QVERIFY(!QFileInfo::exists(m_home->path() + "/unplugged"));
    // A download folder that can't be used must not stop the rest of the tree from being built.
    QVERIFY(QFileInfo(appData() + "/images/cache").isDir());
}

// Settings an older copy left: a number or a bare name where a folder goes.
void tst_Folders::folderWithoutAbsolutePathIsDefault_data()
{
    QTest::addColumn<QString>("downloadFolder");
    QTest::addColumn<QString>("cacheFolder");
    QTest::addColumn<QString>("expectedDownload"); // relative to the application-data folder
    QTest::addColumn<QString>("expectedCache");
    QTest::newRow("number as cache folder") << QString() << "12345" << "download" << "download/music/cache";
    QTest::newRow("number as download folder") << "500" << QString() << "download" << "download/music/cache";
    QTest::newRow("bare names for both") << "music" << "cache" << "download" << "download/music/cache";
    // If resolved against the working folder, these would end up as started/here/dl and started/c.
    QTest::newRow("dot path") << "./dl" << "../c" << "download" << "download/music/cache";
}

void tst_Folders::folderWithoutAbsolutePathIsDefault()
{
    QFETCH(QString, downloadFolder);
    QFETCH(QString, cacheFolder);
    QFETCH(QString, expectedDownload);
    QFETCH(QString, expectedCache);

    // Two levels deep, so that "../c" would still land inside the temporary home, where it can be
    // checked for.
    const QString startedIn = m_home->path() + "/started/here";
    QVERIFY(QDir().mkpath(startedIn));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(startedIn));
    m_setting.download_folder = downloadFolder;
    m_setting.cache_folder = cacheFolder;
    GlobalVariables::createFolders();
    // Restored before the comparisons, because the temporary home is deleted after the test and
    // must not be the working folder then.
    QVERIFY(QDir::setCurrent(before));

    // Shows that no relative setting was turned into a folder here; the next line covers the one
    // that climbs a level.
    QCOMPARE(QDir(startedIn).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(m_home->path() + "/started/c"));
    QCOMPARE(m_setting.download_folder, appData() + '/' + expectedDownload);
    QCOMPARE(m_setting.cache_folder, appData() + '/' + expectedCache);
    QCOMPARE(GlobalVariables::folder_root_music_cache, appData() + '/' + expectedCache);
    // The music folders must be built under the default as well, not just named in the settings.
    QVERIFY(QFileInfo(GlobalVariables::folder_root_music_64k).isDir());
}

QTEST_GUILESS_MAIN(tst_Folders)
#include "tst_folders.moc"
