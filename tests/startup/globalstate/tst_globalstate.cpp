#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWindow>
#include <QtTest>

#include <sys/stat.h>

#include "database/databasemanager.h"
#include "database/storefull.h"
#include "startup/startupsteps.h"
#include "utility/entity_setting.h"
#include "utility/configfile.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "window/mainwidget.h"

// Process-wide state as start-up brings it up. Each test function runs in a
// fresh data folder; initVariables runs once per function, as at a start.
class tst_GlobalState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void defaultsBeforeStart();
    void sizesForDpi_data();
    void sizesForDpi();
    void freshStart();
    void databaseThatCannotOpen_data();
    void databaseThatCannotOpen();
    void storeNoticesStayAboveTheWindow_data();
    void storeNoticesStayAboveTheWindow();
    void storeAndSettingsArePrivate_data();
    void storeAndSettingsArePrivate();
    void headerTitleIsTranslated();

private:
    QString appData() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    QTemporaryDir *m_home = nullptr;
};

namespace {

// The permission bits of a file or folder; -1 when there is none.
int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The notice box that start-up opened about the store, if one shows.
MsgBox *storeNotice()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *box = qobject_cast<MsgBox *>(widget);
        if (box && box != GlobalVariables::msg_box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

void tst_GlobalState::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    qputenv("XDG_DATA_HOME", (m_home->path() + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_home->path() + "/config").toUtf8());
    // Reports go nowhere: a closed loopback port answers at once.
    qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
}

void tst_GlobalState::cleanup()
{
    QSqlDatabase::database().close();
    delete m_home;
    m_home = nullptr;
}

void tst_GlobalState::defaultsBeforeStart()
{
    QVERIFY(!GlobalVariables::systemSetting);
    QCOMPARE(GlobalVariables::g_global_version, QStringLiteral("6.0.0 "));
    QCOMPARE(GlobalVariables::g_default_pcid, QStringLiteral("default"));
    QCOMPARE(GlobalVariables::mac_address, QStringLiteral("NoMAC"));
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 1);
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QCOMPARE(GlobalVariables::lowSecurity, 1);
    QCOMPARE(GlobalVariables::highSecurity, 1);
    QCOMPARE(GlobalVariables::g_global_version + QString::number(17), QStringLiteral("6.0.0 17"));
    // Every address is set before main runs.
    QVERIFY(GlobalVariables::dj_servers.endsWith(QLatin1String("/webServer320-64Path-2015.xml")));
}

void tst_GlobalState::sizesForDpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<float>("ratio");
    QTest::newRow("72") << 72 << 13 << 1.3333334f;
    QTest::newRow("96") << 96 << 9 << 1.0f;
    QTest::newRow("120") << 120 << 8 << 0.8f;
    QTest::newRow("144") << 144 << 6 << 0.6666667f;
    QTest::newRow("192") << 192 << 5 << 0.5f;
}

void tst_GlobalState::sizesForDpi()
{
    QFETCH(int, dpi);
    QFETCH(int, fontSize);
    QFETCH(float, ratio);
    QCOMPARE(GlobalVariables::fontSizeForDpi(dpi), fontSize);
    QCOMPARE(GlobalVariables::windowRatioForDpi(dpi), ratio);
}

void tst_GlobalState::freshStart()
{
    GlobalVariables::initVariables();
    QVERIFY(!GlobalVariables::showStoreProblem());

    const int dpi = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
    QCOMPARE(GlobalVariables::g_FontSize, GlobalVariables::fontSizeForDpi(dpi));
    QCOMPARE(GlobalVariables::g_WindowRatio, GlobalVariables::windowRatioForDpi(dpi));
    QVERIFY(GlobalVariables::systemSetting);
    QVERIFY(GlobalVariables::currentUserInfo);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    QVERIFY(GlobalVariables::g_PopupWidget);
    QVERIFY(GlobalVariables::msg_box);
    QVERIFY(GlobalVariables::networkManager());
    QCOMPARE(GlobalVariables::networkManager(), GlobalVariables::networkManager());
    QVERIFY(GlobalVariables::g_databaseManager);

    // The seeded settings row was read, and its last tab (none) is what
    // the window shows: the music page without a list of its own.
    QCOMPARE(GlobalVariables::systemSetting->version, 17);
    QCOMPARE(GlobalVariables::g_CurrentPage, int(GlobalVariables::Page_Music));
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 0);
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    QCOMPARE(GlobalVariables::systemSetting->current_music_type, QStringLiteral("64k"));
    QCOMPARE(GlobalVariables::systemSetting->skin_name, QStringLiteral(":/skin/skin_3"));

    // No stored servers: the built-in table is in force.
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 17);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighPlay), 23);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighDownload), 23);

    QVERIFY(QFile::exists(appData() + "/my.db.sqlite"));
    // The first backup is owed, and left to the window, off the start path.
    QVERIFY(!QFile::exists(appData() + "/my.db.bk"));
    QVERIFY(GlobalVariables::g_databaseManager->startBackupDue());
    QVERIFY(GlobalVariables::g_databaseManager->writeStartBackup());
    QVERIFY(QFile::exists(appData() + "/my.db.bk"));
    QVERIFY(QFileInfo(GlobalVariables::folder_root_music_64k).isDir());
    QCOMPARE(GlobalVariables::folder_root_music_64k, appData() + "/download/music/64k");
}

void tst_GlobalState::databaseThatCannotOpen_data()
{
    QTest::addColumn<QString>("dataFolderName");

    QTest::newRow("usual folder") << QStringLiteral("data");
    // One part of the path wider than the notice's usual line.
    QTest::newRow("a folder name longer than a line")
        << QStringLiteral("Shared_Music_Library_Data_Of_The_Whole_Family_Kept_On_This_Computer");
    QTest::newRow("a folder name wider than the screen") << QStringLiteral("Remix_").repeated(34);
}

void tst_GlobalState::databaseThatCannotOpen()
{
    QFETCH(QString, dataFolderName);
    qputenv("XDG_DATA_HOME", (m_home->path() + QLatin1Char('/') + dataFolderName).toUtf8());
    // A plain file where the data folder should be: nothing can be opened
    // or created in it.
    QVERIFY(QDir().mkpath(QFileInfo(appData()).path()));
    QFile blocker(appData());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    GlobalVariables::initVariables();

    QVERIFY(GlobalVariables::systemSetting);
    QVERIFY(GlobalVariables::currentUserInfo);
    QVERIFY(!GlobalVariables::g_databaseManager->isOpen());
    // The values of a missing settings row.
    QCOMPARE(GlobalVariables::systemSetting->skin_name, QStringLiteral("-2"));
    QCOMPARE(GlobalVariables::systemSetting->voice_volumn, 50);
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 17);
    QCOMPARE(GlobalVariables::folder_root_music_64k, appData() + "/download/music/64k");
    QVERIFY(QFileInfo(appData()).isFile());

    // The member learns that nothing is kept, and where to look.
    QVERIFY(GlobalVariables::showStoreProblem());
    MsgBox *notice = storeNotice();
    QVERIFY(notice);
    QVERIFY2(notice->messageText().contains(QDir::toNativeSeparators(appData())), qPrintable(notice->messageText()));
    // All of the text shows: no part of the folder's name or of the words
    // after it is cut or runs out of the box.
    QLabel *text = notice->messageLabel();
    QVERIFY2(text->width() >= text->minimumSizeHint().width(),
             qPrintable(QStringLiteral("%1 < %2").arg(text->width()).arg(text->minimumSizeHint().width())));
    QVERIFY(text->height() >= text->heightForWidth(text->width()));
    QVERIFY(notice->rect().contains(text->geometry()));
    QVERIFY(text->geometry().bottom() < notice->cancelButton()->geometry().top());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(notice->width() <= screen.width() && notice->height() <= screen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(notice->width()).arg(notice->height())));
    QPointer<MsgBox> guard(notice);
    notice->cancelButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!guard, 20000);
}

void tst_GlobalState::storeNoticesStayAboveTheWindow_data()
{
    QTest::addColumn<bool>("cannotOpen");
    QTest::addColumn<bool>("withWindow");

    QTest::newRow("store that cannot open, over the window") << true << true;
    QTest::newRow("full disk, over the window") << false << true;
    // Before the window is made the notice shows on its own.
    QTest::newRow("store that cannot open, no window yet") << true << false;
    QTest::newRow("full disk, no window yet") << false << false;
}

// A click on the main window must not bury a notice the member has not read
// yet, and the notice must not block the window either: nothing waits for
// its answer.
void tst_GlobalState::storeNoticesStayAboveTheWindow()
{
    QFETCH(bool, cannotOpen);
    QFETCH(bool, withWindow);

    if (cannotOpen) {
        QVERIFY(QDir().mkpath(QFileInfo(appData()).path()));
        QFile blocker(appData());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    GlobalVariables::initVariables();
    QWidget main;
    main.resize(800, 600);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QWidget *window = withWindow ? &main : nullptr;

    if (cannotOpen) {
        QVERIFY(GlobalVariables::showStoreProblem(window));
    } else {
        QVERIFY(GlobalVariables::g_databaseManager->isOpen());
        GlobalVariables::watchStoreRoom(nullptr, window);
        QVERIFY(StoreFull::noteCode(13)); // SQLITE_FULL
    }
    QTRY_VERIFY(storeNotice());
    QPointer<MsgBox> notice = storeNotice();
    QVERIFY(notice->isWindow());
    QCOMPARE(notice->parentWidget(), window);
    if (withWindow) {
        QVERIFY(notice->windowHandle());
        QCOMPARE(notice->windowHandle()->transientParent(), main.windowHandle());
    }
    QCOMPARE(notice->windowModality(), Qt::NonModal);
    QVERIFY(!QGuiApplication::modalWindow());
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(room.contains(notice->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                               .arg(notice->x())
                                                               .arg(notice->y())
                                                               .arg(notice->width())
                                                               .arg(notice->height())));

    notice->cancelButton()->click();
    QTRY_VERIFY(!notice);
    StoreFull::setNotice(nullptr);
}

// The store holds member names and a reversible password, the settings the
// cipher key: only their owner may read them, whether this start makes them
// or an earlier version left them readable by everyone.
void tst_GlobalState::storeAndSettingsArePrivate_data()
{
    QTest::addColumn<bool>("leftWide");

    QTest::newRow("made by this start") << false;
    QTest::newRow("left readable by an earlier version") << true;
}

void tst_GlobalState::storeAndSettingsArePrivate()
{
    QFETCH(bool, leftWide);

    const QString settings = ConfigFile::path();
    const QString store = appData() + QStringLiteral("/my.db.sqlite");
    const QString backup = appData() + QStringLiteral("/my.db.bk");
    if (leftWide) {
        {
            DatabaseManager earlier;
            QVERIFY(earlier.start());
            QVERIFY(earlier.writeBackup());
        }
        QVERIFY(QDir().mkpath(QFileInfo(settings).path()));
        QFile ini(settings);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Look]\nmarker=kept\n");
        ini.close();
        for (const QString &path : {store, backup, settings})
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        for (const QString &path : {appData(), QFileInfo(settings).path()})
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    }

    GlobalVariables::initVariables();
    QVERIFY(GlobalVariables::g_databaseManager->isOpen());
    QVERIFY(!GlobalVariables::showStoreProblem());
    // The settings are written after start, as the options dialog does.
    QSettings(settings, QSettings::IniFormat).setValue(QStringLiteral("General/written"), 1);
    GlobalVariables::g_databaseManager->writeBackup();

    QCOMPARE(modeOf(appData()), 0700);
    QCOMPARE(modeOf(QFileInfo(settings).path()), 0700);
    for (const QString &path : {store, store + QStringLiteral("-wal"), store + QStringLiteral("-shm"), backup, settings})
        QVERIFY2(modeOf(path) == 0600, qPrintable(QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8)));
    if (leftWide)
        QCOMPARE(QSettings(settings, QSettings::IniFormat).value(QStringLiteral("Look/marker")).toString(),
                 QStringLiteral("kept"));
}

void tst_GlobalState::headerTitleIsTranslated()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/qm/sonvi_zh")));
    qApp->installTranslator(&translator);
    MainWidget window;
    QCOMPARE(window.headerTitle(), QStringLiteral("高音质Sonvi"));
    qApp->removeTranslator(&translator);
    QCOMPARE(QCoreApplication::translate("MainLeftHeaderWidget", "logo_title\xc2\x92"),
             QStringLiteral("logo_title\u0092"));
}

QTEST_MAIN(tst_GlobalState)
#include "tst_globalstate.moc"
