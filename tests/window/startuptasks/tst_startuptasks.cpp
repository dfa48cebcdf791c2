#include <QtTest>

#include "../windowtestsupport.h"
#include "communite.h"
#include "database/entity_eq.h"
#include "eqsettings.h"
#include "player/mediaplayer.h"
#include "service/entity_result.h"
#include "soundcore.h"
#include "startup/startupsteps.h"
#include "utility/machineid.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"
#include "transfer/qrpicture.h"
#include "widgets/msgbox.h"
#include "widgets/picturepreload.h"
#include "widgets/popupwidget.h"

#include <QDirIterator>
#include <QPixmapCache>

// What the main window does while it is built, against the fake service:
// the stored equaliser reaches the engine, the server list is fetched once,
// the QR picture holds the computer's address and the PC id is registered
// only while the setting is empty and stored only on success.
class tst_StartupTasks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedEqualizerReachesEngine();
    void unknownEqualizerLeavesEngineAlone();
    void serverListFetchedOnce();
    void qrPictureHoldsAddress();
    void pcIdRegistration_data();
    void pcIdRegistration();
    void windowShape();
    void storeBackupFollowsTheFirstShow();
    void secondWindowAfterFirstIsGone();
    void startPicturesAreTheOnesLoaded();
    void noPartShownAsAWindowWhileBuilt();

private:
    std::unique_ptr<WindowTest::Environment> m_env;
};

void tst_StartupTasks::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

void tst_StartupTasks::init()
{
    WindowTest::resetSettings();
    m_env->service().clearRequests();
    m_env->service().clearFailures();
    m_env->service().setRoute(QString::fromLatin1(WindowTest::kPcIdPath),
                              FakeAnswers::catalog({{"backValue", "1"}, {"backInfo", "ok"}}));
}

void tst_StartupTasks::cleanup()
{
}

void tst_StartupTasks::storedEqualizerReachesEngine()
{
    Entity_EQ preset;
    preset.name = QStringLiteral("window test preset");
    preset.volumn = 5;
    preset.eq1 = -7;
    preset.eq2 = 3;
    preset.eq5 = 12;
    preset.eq10 = -20;
    if (!WindowTest::store()->checkEQExist(preset.name))
        QVERIFY(WindowTest::store()->insertEQ(&preset) > 0);
    GlobalVariables::systemSetting->eq_name = preset.name;

    auto window = WindowTest::makeWindow(false);
    const EqSettings eq = SoundCore::instance()->eqSettings();
    QVERIFY(eq.isEnabled());
    QCOMPARE(eq.bands(), 10);
    QCOMPARE(eq.preamp(), 5.0);
    QCOMPARE(eq.gain(0), -7.0);
    QCOMPARE(eq.gain(1), 3.0);
    QCOMPARE(eq.gain(4), 12.0);
    QCOMPARE(eq.gain(9), -20.0);
    QCOMPARE(eq.gain(2), 0.0);
}

void tst_StartupTasks::unknownEqualizerLeavesEngineAlone()
{
    GlobalVariables::systemSetting->eq_name = QStringLiteral("no such preset");
    auto window = WindowTest::makeWindow(false);
    QCOMPARE(SoundCore::instance()->eqSettings(), EqSettings(10));
}

void tst_StartupTasks::serverListFetchedOnce()
{
    auto window = WindowTest::makeWindow();
    QVERIFY(m_env->service().waitForRequests(1, 30000, QString::fromLatin1(WindowTest::kServerListPath)));
    QTRY_VERIFY_WITH_TIMEOUT(!window->serverJobRunning(), 30000);
    // The web page and anything else the window starts may ask for more;
    // the list itself is asked for once.
    QVERIFY(PoolWait::drained());
    QCOMPARE(m_env->service().requestsFor(QString::fromLatin1(WindowTest::kServerListPath)).size(), 1);
}

void tst_StartupTasks::qrPictureHoldsAddress()
{
    const QString path = QrPicture::path();
    QFile::remove(path);
    auto window = WindowTest::makeWindow(false);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("qr.jpg"));
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(GlobalVariables::folder_root_images).absolutePath());
    QImage written(path);
    QCOMPARE(written.size(), QSize(150, 150));

    // The picture is the code of the address the window found (plain white
    // when the machine has none).
    const QImage expected = QrPicture::render(GlobalVariables::ip_address, 150);
    for (int y = 13; y < 150; y += 6)
        for (int x = 13; x < 150; x += 6)
            QCOMPARE(qGray(written.pixel(x, y)) < 128, qGray(expected.pixel(x, y)) < 128);
}

void tst_StartupTasks::pcIdRegistration_data()
{
    QTest::addColumn<QString>("storedPid");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("stored");

    const QByteArray yes = FakeAnswers::catalog({{"backValue", "1"}, {"backInfo", "ok"}});
    const QByteArray no = FakeAnswers::catalog({{"backValue", "0"}, {"backInfo", "no"}});
    QTest::newRow("empty setting, accepted") << QString() << yes << 200 << true << true;
    QTest::newRow("empty setting, refused") << QString() << no << 200 << true << false;
    QTest::newRow("empty setting, server error") << QString() << yes << 500 << true << false;
    QTest::newRow("empty setting, no record") << QString() << QByteArray("<plants/>") << 200 << true << false;
    QTest::newRow("already registered") << QStringLiteral("aa:bb:cc:dd:ee:ff") << yes << 200 << false << false;
}

void tst_StartupTasks::pcIdRegistration()
{
    QFETCH(QString, storedPid);
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(bool, asked);
    QFETCH(bool, stored);

    GlobalVariables::systemSetting->pid = storedPid;
    WindowTest::store()->updateSetting_Field(QStringLiteral("pid"), storedPid);
    m_env->service().setRoute(QString::fromLatin1(WindowTest::kPcIdPath), answer, status);

    auto window = WindowTest::makeWindow(false);
    const QString path = QString::fromLatin1(WindowTest::kPcIdPath);
    if (!asked) {
        QVERIFY(!window->pcIdJobRunning());
        QVERIFY(PoolWait::drained());
        QVERIFY(m_env->service().requestsFor(path).isEmpty());
        QCOMPARE(GlobalVariables::systemSetting->pid, storedPid);
        return;
    }
    QVERIFY(m_env->service().waitForRequests(1, 30000, path));
    QTRY_VERIFY_WITH_TIMEOUT(!window->pcIdJobRunning(), 30000);
    QCoreApplication::processEvents();

    const QString offered = window->offeredPcId();
    // A usable card gives its address; a machine without one offers the
    // start time.
    const QString card = MachineId::pcId(MachineId::systemCards(), QDateTime());
    if (!card.isEmpty())
        QCOMPARE(offered, card);
    else
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}$"))
                    .match(offered).hasMatch());
    // The id arrives whole, also when it is a time text with blanks.
    QCOMPARE(m_env->service().requestsFor(path).first().queryValue(QStringLiteral("pcid")), offered);

    const QString expected = stored ? offered : QString();
    QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::systemSetting->pid, expected, 30000);
    QCOMPARE(WindowTest::store()->getSystemSettingField(QStringLiteral("pid")), expected);
}

void tst_StartupTasks::windowShape()
{
    auto window = WindowTest::makeWindow();
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window->testAttribute(Qt::WA_MouseTracking));
    QVERIFY(window->width() >= 1010);
    QVERIFY(window->height() >= 600);
    QCOMPARE(window->leftWidget()->width(), 352);
    // The relay lives with the window and carries the player.
    QCOMPARE(Communite::instance(), window->communite());
    QCOMPARE(Communite::m_player, MediaPlayer::instance());

    // Extra width goes to the right column only.
    const int left = window->leftWidget()->width();
    const int right = window->rightWidget()->width();
    window->resize(window->width() + 200, window->height());
    QTRY_COMPARE_WITH_TIMEOUT(window->rightWidget()->width(), right + 200, 30000);
    QCOMPARE(window->leftWidget()->width(), left);
}

void tst_StartupTasks::storeBackupFollowsTheFirstShow()
{
    DatabaseManager *db = WindowTest::store();
    const QString backup = DatabaseManager::backupFilePath();
    // A start over an existing file owes a backup.
    QVERIFY(db->createSonviTables());
    QVERIFY(db->startBackupDue());
    QFile::remove(backup);
    QVERIFY(!QFile::exists(backup));
    QVERIFY(db->insertAccount(QStringLiteral("stored before the start"), QStringLiteral("pw")));

    // Building the window does not make the copy; neither does a window
    // that is never shown.
    {
        auto hidden = WindowTest::makeWindow(false);
        QTest::qWait(MainWidget::StartBackupDelayMs + 300);
        QVERIFY(!QFile::exists(backup));
    }
    QVERIFY(db->startBackupDue());

    auto window = WindowTest::makeWindow();
    QVERIFY(!QFile::exists(backup));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup) && !window->storeBackupJobRunning(), 30000);
    QVERIFY(!db->startBackupDue());
    QSqlDatabase copy = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("backup_peek"));
    copy.setDatabaseName(backup);
    QVERIFY(copy.open());
    {
        QSqlQuery q(copy);
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM users WHERE user_name = 'stored before the start'")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    copy.close();
    copy = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("backup_peek"));
}

void tst_StartupTasks::secondWindowAfterFirstIsGone()
{
    // Every process-wide object goes with the window, so that a new one
    // (another test, or the program's next window) can be made.
    { auto first = WindowTest::makeWindow(false); }
    QVERIFY(!Communite::instance());
    QVERIFY(!MediaPlayer::instance());
    auto second = WindowTest::makeWindow(false);
    QVERIFY(MediaPlayer::instance());
}

QTEST_MAIN(tst_StartupTasks)
#include "tst_startuptasks.moc"

// The list main() has decoded ahead names what the start really loads:
// every picture QPixmap takes from the program's resources while the
// store's notices and the window are made and first shown, under the
// program's own style sheet, and nothing else. A picture missing from the
// list still shows, only decoded later.
void tst_StartupTasks::startPicturesAreTheOnesLoaded()
{
    QVERIFY(GlobalVariables::applyStyleSheet());
    const auto plainSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    QPixmapCache::clear();
    {
        PopupWidget notice;
        MsgBox box;
    }
    auto window = WindowTest::makeWindow();

    QStringList loaded;
    QDirIterator resources(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (resources.hasNext()) {
        const QString name = resources.next();
        // Qt's and the web engine's own pictures are theirs to load.
        if (name.startsWith(QLatin1String(":/qt-project.org/")) || name.startsWith(QLatin1String(":webkit")))
            continue;
        QPixmap picture;
        if (QPixmapCache::find(PicturePreload::cacheKey(name), &picture))
            loaded << name;
    }
    QVERIFY2(!loaded.isEmpty(), "no picture found where QPixmap keeps what it loaded");

    const QStringList listed = MainWidget::picturesShownAtStart();
    QStringList missing;
    for (const QString &name : loaded) {
        if (!listed.contains(name))
            missing << name;
    }
    QStringList unused;
    for (const QString &name : listed) {
        if (!loaded.contains(name))
            unused << name;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("loaded at start but not listed: ") + missing.join(QLatin1Char(' '))));
    QVERIFY2(unused.isEmpty(), qPrintable(QStringLiteral("listed but not loaded at start: ") + unused.join(QLatin1Char(' '))));
}

namespace {
// Records every widget other than the main window that is shown as a
// window of its own.
class WindowShowSpy : public QObject
{
public:
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && !qobject_cast<const MainWidget *>(widget))
                shown << QStringLiteral("%1 '%2'").arg(QLatin1String(widget->metaObject()->className()),
                                                       widget->objectName());
        }
        return false;
    }
};
} // namespace

// A part shown before it has a parent becomes a window of its own for a
// moment (on a desktop, a small window that flashes up) and costs a window
// of the system's. Building the window shows none.
void tst_StartupTasks::noPartShownAsAWindowWhileBuilt()
{
    WindowShowSpy spy;
    qApp->installEventFilter(&spy);
    auto window = WindowTest::makeWindow(false);
    qApp->removeEventFilter(&spy);
    QVERIFY2(spy.shown.isEmpty(), qPrintable(spy.shown.join(QLatin1String(", "))));
}
