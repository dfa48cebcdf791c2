#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "connectionguard.h"
#include "support/desktopstandins.h"
#include "widgets/filerevealer.h"

// Revealing a file: the file manager gets one URI for the file, whatever
// its name holds; with no file manager the folder opens; a path where
// nothing is asks for nothing.
class tst_FileRevealer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void oneUriPerFile_data();
    void oneUriPerFile();
    void noFileManagerOpensTheFolder();
    void nothingThereAsksForNothing_data();
    void nothingThereAsksForNothing();

private:
    QTemporaryDir m_dir;
    FileManagerStandIn m_fileManager;
    OpenedUrls m_folders;
};

void tst_FileRevealer::initTestCase()
{
    ConnectionGuard::install();
    QVERIFY(m_dir.isValid());
    // From here on QDesktopServices hands file URLs to the slot named "open" on m_folders, so no
    // real program starts.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "open");
    if (!QDBusConnection::sessionBus().isConnected())
        QSKIP("no session bus (run under dbus-run-session)");
}

void tst_FileRevealer::cleanupTestCase()
{
    // The handler points at a member of this object and must be gone before the member is.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

void tst_FileRevealer::init()
{
    // Runs before each data row, so a count of 1 below means one request in that row.
    m_fileManager.shown.clear();
    m_folders.opened.clear();
}

// Names that break a URI or command line put together by hand: a raw "#" would start a fragment,
// "%" an escape, and a leading dash could pass for an option.
void tst_FileRevealer::oneUriPerFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("double quote") << "say \"hi\".mp3";
    QTest::newRow("backslash") << "back\\slash.mp3";
    QTest::newRow("blank") << "two words.mp3";
    QTest::newRow("hash") << "#1 hit.mp3";
    QTest::newRow("percent") << "100% dj.mp3";
    QTest::newRow("leading dash") << "-rf.mp3";
    QTest::newRow("chinese") << "夜店舞曲.mp3";
}

void tst_FileRevealer::oneUriPerFile()
{
    QFETCH(QString, name);
    const QString path = QDir(m_dir.path()).filePath(name);
    QFile file(path);
    // The file has to exist, as reveal() refuses a path where nothing is.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(m_fileManager.offer());

    QVERIFY(FileRevealer::reveal(path));
    // The request may arrive after reveal() has returned; this keeps the event loop running until
    // it does, for up to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(m_fileManager.shown.size(), 1, 30000);
    const QStringList uris = m_fileManager.shown.first();
    QCOMPARE(uris.size(), 1);
    // The URI names exactly this file, every reserved character escaped.
    const QUrl url(uris.first(), QUrl::StrictMode);
    // Strict parsing does not repair bad escapes. "#1 hit.mp3" has to arrive as "%231%20hit.mp3",
    // which toLocalFile() turns back into the name.
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("file"));
    // Compared in canonical form, since the temporary directory may be reached through a symbolic
    // link.
    QCOMPARE(url.toLocalFile(), QFileInfo(path).canonicalFilePath());
    QVERIFY(!uris.first().contains(QLatin1Char(' ')));
    QVERIFY(!uris.first().contains(QLatin1Char('"')));
    QVERIFY(m_folders.opened.isEmpty());
    // Taken off the bus again so that the test without a file manager finds none.
    m_fileManager.withdraw();
}

void tst_FileRevealer::noFileManagerOpensTheFolder()
{
    const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("无人 folder"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("a b.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QVERIFY(FileRevealer::reveal(path));
    QTRY_COMPARE_WITH_TIMEOUT(m_folders.opened.size(), 1, 30000);
    // The folder is opened, not the file itself, which could start a player.
    QCOMPARE(m_folders.opened.first(), QUrl::fromLocalFile(QFileInfo(folder).canonicalFilePath()));
    QVERIFY(m_fileManager.shown.isEmpty());
}

void tst_FileRevealer::nothingThereAsksForNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing file") << "/nowhere/at/all.mp3";
    QTest::newRow("relative path") << "all.mp3";
    QTest::newRow("empty") << "";
    QTest::newRow("web address") << "http://127.0.0.1/x.mp3";
}

void tst_FileRevealer::nothingThereAsksForNothing()
{
    QFETCH(QString, path);
    // A file manager is on offer, so silence below means that nothing was asked, not that nobody
    // was listening.
    QVERIFY(m_fileManager.offer());
    QVERIFY(!FileRevealer::reveal(path));
    // Absence cannot be waited for, so a stray request gets 200 ms to turn up.
    QTest::qWait(200);
    QVERIFY(m_fileManager.shown.isEmpty());
    QVERIFY(m_folders.opened.isEmpty());
    m_fileManager.withdraw();
}

QTEST_MAIN(tst_FileRevealer)
#include "tst_filerevealer.moc"
