/*
 * Builds the track information dialog from hand-made records and checks its fields, its reveal
 * button and its return button. Two recorders stand in for the desktop: m_fileManager notes what a
 * file manager is asked to show over the session bus, and m_folders notes file URLs opened through
 * QDesktopServices. A click on the reveal button must reach the first with one path and leave the
 * second empty, or reach neither when the file is gone. The recorders live for the whole run, so
 * init empties them before each row.
 */
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "connectionguard.h"
#include "support/desktopstandins.h"
#include "dialogs/musicinfo2_dialog.h"
#include "playback/entity_music.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

// The track information dialog: what it shows of the record, which it
// copies (the opener may free it at once), and "打开", which hands the
// file's path to the file manager as one argument, or does nothing when
// the file is gone.
class tst_MusicInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void showsTheRecord_data();
    void showsTheRecord();
    void revealsThePathAsOneArgument_data();
    void revealsThePathAsOneArgument();
    void goneFileRevealsNothing();
    void returnCloses();

private:
    QTemporaryDir m_dir;
    FileManagerStandIn m_fileManager;
    OpenedUrls m_folders;
    bool m_bus = false;
};

void tst_MusicInfo::initTestCase()
{
    ConnectionGuard::install();
    QVERIFY(m_dir.isValid());
    // The settings object must be in place before the first dialog is built, and it stays until
    // cleanupTestCase.
    GlobalVariables::systemSetting = new Entity_Setting;
    GlobalVariables::systemSetting->skin_name = QStringLiteral(":/skin/skin_3");
    // Catches file URLs so that no real program starts. The handler is called by its name, "open",
    // so OpenedUrls must keep that slot.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "open");
    m_bus = m_fileManager.offer();
}

void tst_MusicInfo::cleanupTestCase()
{
    // The handler points at a member of this object, so it is taken out before the member dies.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    delete GlobalVariables::systemSetting;
    GlobalVariables::systemSetting = nullptr;
}

void tst_MusicInfo::init()
{
    m_fileManager.shown.clear();
    m_folders.opened.clear();
}

// Only the exact text "flac" is shown as it is; "320k", "64k", "FLAC" in capitals and an empty
// format come out as "mp3".
void tst_MusicInfo::showsTheRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("shownFormat");
    QTest::newRow("lossless") << QStringLiteral("夜色 Mix") << QStringLiteral("flac") << QStringLiteral("flac");
    QTest::newRow("320k") << QStringLiteral("a") << QStringLiteral("320k") << QStringLiteral("mp3");
    QTest::newRow("64k") << QStringLiteral("b") << QStringLiteral("64k") << QStringLiteral("mp3");
    QTest::newRow("other case") << QStringLiteral("c") << QStringLiteral("FLAC") << QStringLiteral("mp3");
    QTest::newRow("markup name") << QStringLiteral("<b>bold</b>") << QString() << QStringLiteral("mp3");
}

void tst_MusicInfo::showsTheRecord()
{
    QFETCH(QString, name);
    QFETCH(QString, format);
    QFETCH(QString, shownFormat);

    // The record is freed before anything is read from the dialog.
    auto *music = new Entity_Music;
    music->name = name;
    music->upload_url = QStringLiteral("/music/320k/夜色.mp3");
    music->filesize = QStringLiteral("12.5MB");
    music->playtime = QStringLiteral("65:03");
    music->format = format;
    Musicinfo2_Dialog dialog(music, nullptr);
    delete music;

    QCOMPARE(dialog.nameEdit()->text(), name);
    QCOMPARE(dialog.placeEdit()->text(), QStringLiteral("/music/320k/夜色.mp3"));
    QCOMPARE(dialog.sizeLabel()->text(), QStringLiteral("12.5MB"));
    // Plain text keeps a label from reading markup in a record's value as formatting.
    QCOMPARE(dialog.sizeLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.playTimeLabel()->text(), QStringLiteral("65:03"));
    QCOMPARE(dialog.formatLabel()->text(), shownFormat);
    QCOMPARE(dialog.titleLabel()->text(), QStringLiteral("歌曲信息"));
    QCOMPARE(dialog.size(), QSize(500, 260));
}

void tst_MusicInfo::revealsThePathAsOneArgument_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("plain") << QStringLiteral("track.mp3");
    // Quotes, a backslash, a line break and shell characters would split or change the name if the
    // path went through a command line.
    QTest::newRow("hostile") << QStringLiteral("a \"q\" \\b\nc $(x) `y`.mp3");
    // In a URL "#" starts a fragment and "%" an escape, so a path pasted in unencoded would lose
    // "1.flac" from its end.
    QTest::newRow("percent and hash") << QStringLiteral("100% #1.flac");
}

void tst_MusicInfo::revealsThePathAsOneArgument()
{
    QFETCH(QString, fileName);
    if (!m_bus)
        QSKIP("no private session bus (run under dbus-run-session)");
    const QString path = m_dir.filePath(fileName);
    // The file has to exist, since the button does nothing for a missing one.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    auto music = std::make_unique<Entity_Music>();
    music->upload_url = path;
    Musicinfo2_Dialog dialog(music.get(), nullptr);
    // Freed before the click, so the path must come from the dialog's own copy.
    music.reset();

    QTest::mouseClick(dialog.revealButton(), Qt::LeftButton);
    // The request comes over the bus, some time after the click returns, hence a wait and not a
    // plain comparison.
    QTRY_COMPARE_WITH_TIMEOUT(m_fileManager.shown.size(), 1, 30000);
    const QStringList uris = m_fileManager.shown.first();
    QCOMPARE(uris.size(), 1);
    // The canonical path is expected, with symbolic links resolved, which matters where the
    // temporary folder is reached through a link.
    QCOMPARE(QUrl(uris.first()).toLocalFile(), QFileInfo(path).canonicalFilePath());
    QVERIFY(m_folders.opened.isEmpty());
    QFile::remove(path);
}

void tst_MusicInfo::goneFileRevealsNothing()
{
    const QString path = m_dir.filePath(QStringLiteral("gone.mp3"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    Entity_Music music;
    music.upload_url = path;
    Musicinfo2_Dialog dialog(&music, nullptr);
    // Removed after the dialog was built, so a check made in the constructor would not do: the
    // dialog has to look again at the click.
    QVERIFY(QFile::remove(path));

    QTest::mouseClick(dialog.revealButton(), Qt::LeftButton);
    // Something that must not happen cannot be waited for, so the test gives a late request a
    // fixed time to show up.
    QTest::qWait(200);
    QVERIFY(m_fileManager.shown.isEmpty());
    QVERIFY(m_folders.opened.isEmpty());
}

void tst_MusicInfo::returnCloses()
{
    QWidget opener;
    Entity_Music music;
    // On the heap and owned by the opener, whose destructor frees it at the end of the test.
    auto *dialog = new Musicinfo2_Dialog(&music, &opener);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->returnButton(), Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    // Closing keeps the dialog: it lives as a child of its opener.
    QCOMPARE(opener.findChildren<Musicinfo2_Dialog *>().size(), 1);
}

QTEST_MAIN(tst_MusicInfo)
#include "tst_musicinfo.moc"
