#include <QDeadlineTimer>
#include <QDirIterator>
#include <QLocalSocket>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <signal.h>

#include "fakeservice.h"

// Starts the real program, as a member would, with its own data folders and
// every service address pointed at the fake service.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void secondStartHandsOverAndLeavesDataAlone();
    void killedCopyDoesNotBlockNextStart();
    void terminatedCopyLeavesThroughItsExit();
    void lostDisplayStoresWhatTheExitKeeps();
    void startWhileTheRunningCopyEndsTakesItsPlace();
    void startWithAnotherTmpdirFindsTheRunningCopy();
    void backupOnlyIsRestoredAndReported();
    void unreadableDatabaseStillShowsWindow();
    void newProfileGetsTheAudioRegistryWithoutAPlay();

private:
    QProcess *startCopy(const QString &tmpdir = QString(), const QString &display = QString());
    bool waitForOutput(QProcess *process, const QByteArray &text, int timeoutMs);
    // Sends message to the running copy as a second start does, and says
    // whether it was acknowledged.
    bool handOverAcknowledged(const QByteArray &message);
    int runSecondStart(qint64 *elapsedMs, const QString &tmpdir = QString());
    QString dataFolder() const { return m_home->path() + "/data/sonviplayer"; }
    QStringList snapshot() const;

    QTemporaryDir *m_home = nullptr;
    FakeService *m_service = nullptr;
    QList<QProcess *> m_processes;
    QMap<QProcess *, QByteArray> m_output;
};

void tst_Startup::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    m_service = new FakeService;
    QVERIFY(m_service->start());
    m_service->setRoute("/yiJian.asp", "ok");
}

void tst_Startup::cleanup()
{
    for (QProcess *p : qAsConst(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(3000);
        }
        delete p;
    }
    m_processes.clear();
    m_output.clear();
    delete m_service;
    m_service = nullptr;
    delete m_home;
    m_home = nullptr;
}

QProcess *tst_Startup::startCopy(const QString &tmpdir, const QString &display)
{
    auto *process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", m_home->path());
    env.insert("XDG_DATA_HOME", m_home->path() + "/data");
    env.insert("XDG_CONFIG_HOME", m_home->path() + "/config");
    env.insert("XDG_CACHE_HOME", m_home->path() + "/cache");
    if (display.isEmpty()) {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    } else {
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", display);
    }
    env.insert("SONVI_SERVICE_BASE", m_service->baseUrl());
    env.insert("SONVI_AUDIO_SINK", "fakesink");
    if (!tmpdir.isEmpty())
        env.insert("TMPDIR", tmpdir);
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::readyRead, this, [this, process] { m_output[process] += process->readAll(); });
    process->start(QStringLiteral(SONVI_PLAYER_BINARY), QStringList());
    m_processes.append(process);
    return process;
}

bool tst_Startup::waitForOutput(QProcess *process, const QByteArray &text, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_output.value(process).contains(text)) {
        if (timer.elapsed() > timeoutMs || process->state() == QProcess::NotRunning)
            return m_output.value(process).contains(text);
        QTest::qWait(20);
    }
    return true;
}

int tst_Startup::runSecondStart(qint64 *elapsedMs, const QString &tmpdir)
{
    QElapsedTimer timer;
    timer.start();
    QProcess *second = startCopy(tmpdir);
    if (!second->waitForFinished(60000))
        return -1;
    *elapsedMs = timer.elapsed();
    return second->exitStatus() == QProcess::NormalExit ? second->exitCode() : -2;
}

QStringList tst_Startup::snapshot() const
{
    QStringList entries;
    QDirIterator it(dataFolder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        QString line = QDir(dataFolder()).relativeFilePath(it.filePath());
        if (info.isFile()) {
            QFile f(it.filePath());
            f.open(QIODevice::ReadOnly);
            line += ' ' + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex());
        }
        entries << line;
    }
    entries.sort();
    return entries;
}

void tst_Startup::secondStartHandsOverAndLeavesDataAlone()
{
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    // The database and its first backup exist once start-up has run.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/my.db.bk"), 30000);
    QTest::qWait(300);
    const QStringList before = snapshot();
    QVERIFY(before.contains(QStringLiteral("download/music/64k")));

    qint64 elapsed = 0;
    QCOMPARE(runSecondStart(&elapsed), 0);
    QVERIFY(waitForOutput(first, "MainWidget: brought forward by another start", 60000));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(snapshot(), before);

    // The running copy acknowledges a hand-over at once, so a second start
    // leaves without waiting for its time-out. Seen from outside, the
    // second start's run time says that only on an idle machine; the
    // acknowledgement itself is what a start waits for.
    QVERIFY(handOverAcknowledged("bzxbb_hjtppj_dzcw"));
    QTRY_COMPARE_WITH_TIMEOUT(m_output.value(first).count("MainWidget: brought forward by another start"), 2, 30000);
}

bool tst_Startup::handOverAcknowledged(const QByteArray &message)
{
    QLocalSocket socket;
    socket.connectToServer(dataFolder() + "/sonviplayer.socket");
    if (!socket.waitForConnected(15000))
        return false;
    // A 32-bit big-endian length, then the text.
    QByteArray frame(4, '\0');
    qToBigEndian<quint32>(quint32(message.size()), frame.data());
    socket.write(frame + message);
    if (!socket.waitForBytesWritten(15000))
        return false;
    QDeadlineTimer deadline(15000);
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || socket.state() != QLocalSocket::ConnectedState)
            return false;
        socket.waitForReadyRead(200);
    }
    return socket.read(1) == QByteArray(1, '\x06');
}

void tst_Startup::killedCopyDoesNotBlockNextStart()
{
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "start", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/my.db.bk"), 30000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(30000));

    // The next copy takes the stale lock and comes up; it listens for
    // other starts before its window shows. A start made earlier would try
    // for a few seconds only, and a copy slowed by a busy machine may take
    // longer than that to build its window.
    QProcess *next = startCopy();
    QVERIFY(waitForOutput(next, "MainWidget: shown", 60000));
    QCOMPARE(next->state(), QProcess::Running);

    qint64 elapsed = 0;
    QCOMPARE(runSecondStart(&elapsed), 0);
    QVERIFY(waitForOutput(next, "MainWidget: brought forward by another start", 60000));
}

// The session's end (SIGTERM) runs the program's own exit: the lock is
// released, and the store is closed cleanly, so the next start need not
// read all of it again.
void tst_Startup::terminatedCopyLeavesThroughItsExit()
{
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    QVERIFY(QFile::exists(dataFolder() + "/sonviplayer.lock"));
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(m_output.value(first).contains("TerminationSignals: signal 15 received; leaving"));
    QVERIFY(!QFile::exists(dataFolder() + "/sonviplayer.lock"));
    QVERIFY(QFile::exists(dataFolder() + "/my.db.sqlite.clean"));

    QProcess *next = startCopy();
    QVERIFY(waitForOutput(next, "MainWidget: shown", 60000));
    QVERIFY(!QFile::exists(dataFolder() + "/my.db.sqlite.clean"));
    QVERIFY(QDir(dataFolder()).entryList({QStringLiteral("my.db.sqlite.corrupt-*")}, QDir::Files).isEmpty());
}

// The X server ending under the program (it crashed, or the session was
// taken down without asking its programs to leave) ends the program from
// within Qt, with no event loop left to run the exit: what the exit keeps
// is stored all the same, and the store is closed cleanly.
void tst_Startup::lostDisplayStoresWhatTheExitKeeps()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("needs Xvfb for a display that can go away");
    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1280x800x24")});
    QVERIFY(server.waitForStarted(30000));
    QDeadlineTimer serverUp(30000);
    while (!server.canReadLine() && !serverUp.hasExpired())
        server.waitForReadyRead(int(qMax<qint64>(1, serverUp.remainingTime())));
    QVERIFY(server.canReadLine());
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());

    QProcess *first = startCopy(QString(), display);
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    server.terminate();
    QVERIFY(server.waitForFinished(30000));
    QVERIFY(first->waitForFinished(30000));
    QVERIFY(m_output.value(first).contains("The X11 connection broke"));
    QVERIFY(QFile::exists(dataFolder() + "/my.db.sqlite.clean"));
    {
        QSqlDatabase store = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("store"));
        store.setDatabaseName(dataFolder() + "/my.db.sqlite");
        QVERIFY(store.open());
        QSqlQuery read(store);
        QVERIFY2(read.exec(QStringLiteral("SELECT lasttab, lasttab_musicid FROM setting")), qPrintable(read.lastError().text()));
        QVERIFY(read.next());
        // The page shown and the playing list's row, as the exit writes them.
        QVERIFY(!read.value(0).toString().isEmpty());
        QVERIFY(!read.value(1).toString().isEmpty());
        read.clear();
        store.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("store"));

    QProcess *next = startCopy();
    QVERIFY(waitForOutput(next, "MainWidget: shown", 60000));
    QVERIFY(QDir(dataFolder()).entryList({QStringLiteral("my.db.sqlite.corrupt-*")}, QDir::Files).isEmpty());
}

// A member who quits and starts again at once finds the copy that ran still
// ending (here its last writes wait for another program's hold on the
// store). The new start neither hands over to that copy nor leaves: it waits
// for the copy to end and then shows its own window.
void tst_Startup::startWhileTheRunningCopyEndsTakesItsPlace()
{
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    QProcess *second = nullptr;
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(dataFolder() + "/my.db.sqlite");
        holder.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        QVERIFY(holder.open());
        QSqlQuery hold(holder);
        QVERIFY2(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(hold.lastError().text()));

        ::kill(pid_t(first->processId()), SIGTERM);
        second = startCopy();
        // Either it waits for the ending copy, or that copy has already gone
        // and it goes on at once; it never hands over to it.
        QVERIFY(waitForOutput(second, "SingleApplication: ", 60000));
        QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        hold.clear();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));

    QVERIFY(first->waitForFinished(60000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(waitForOutput(second, "MainWidget: shown", 60000));
    QCOMPARE(second->state(), QProcess::Running);
    QVERIFY(!m_output.value(first).contains("MainWidget: brought forward by another start"));
    // The copy now running answers the next start.
    QVERIFY(handOverAcknowledged("bzxbb_hjtppj_dzcw"));
    QTRY_VERIFY_WITH_TIMEOUT(m_output.value(second).contains("MainWidget: brought forward by another start"), 30000);
}

// The temporary folder is no part of what makes two starts the same: a start
// whose TMPDIR differs still finds the copy running on this data folder.
void tst_Startup::startWithAnotherTmpdirFindsTheRunningCopy()
{
    const QString firstTmp = m_home->path() + "/tmp-first";
    const QString secondTmp = m_home->path() + "/tmp-second";
    QVERIFY(QDir().mkpath(firstTmp));
    QVERIFY(QDir().mkpath(secondTmp));
    QProcess *first = startCopy(firstTmp);
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/my.db.bk"), 30000);

    qint64 elapsed = 0;
    QCOMPARE(runSecondStart(&elapsed, secondTmp), 0);
    QVERIFY(waitForOutput(first, "MainWidget: brought forward by another start", 60000));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_Startup::backupOnlyIsRestoredAndReported()
{
    // Make a database and its backup with a first run, then lose the database.
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "start", 60000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/my.db.bk"), 30000);
    QTest::qWait(300);
    first->terminate();
    QVERIFY(first->waitForFinished(30000));
    QVERIFY(QFile::remove(dataFolder() + "/my.db.sqlite"));
    m_service->clearRequests();

    QProcess *second = startCopy();
    QVERIFY(waitForOutput(second, "start", 60000));
    QVERIFY(m_service->waitForRequests(1, 30000, "/yiJian.asp"));
    const RecordedRequest report = m_service->requestsFor("/yiJian.asp").first();
    QCOMPARE(report.queryValue("YJcontent"), QStringLiteral("ERROR: 1002 Database is gone. retrive backup database."));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataFolder() + "/my.db.sqlite"), 30000);
    QTest::qWait(500);
    QCOMPARE(m_service->requestsFor("/yiJian.asp").size(), 1);
    QCOMPARE(second->state(), QProcess::Running);
}

void tst_Startup::unreadableDatabaseStillShowsWindow()
{
    // A plain file where the data folder should be: no database can be
    // opened and no folder made there, and the window still comes up.
    QVERIFY(QDir().mkpath(m_home->path() + "/data"));
    QFile blocker(dataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "MainWidget: shown", 60000));
    qint64 elapsed = 0;
    QCOMPARE(runSecondStart(&elapsed), 0);
    QVERIFY(waitForOutput(first, "MainWidget: brought forward by another start", 60000));
}

void tst_Startup::newProfileGetsTheAudioRegistryWithoutAPlay()
{
    // GStreamer's registry is built while the program starts, not at the
    // first play, which would otherwise wait for it (seconds on a new
    // profile). Nothing is played here, and no page loads: the web engine
    // brings GStreamer up too when it shows one.
    const QDir registryFolder(m_home->path() + "/cache/gstreamer-1.0");
    QVERIFY(!registryFolder.exists());
    m_service->setFailure("/txt/index.htm", FakeService::Refuse);
    QProcess *first = startCopy();
    QVERIFY(waitForOutput(first, "MainWidget: shown", 10000));
    QTRY_VERIFY_WITH_TIMEOUT(!registryFolder.entryList({"registry.*.bin"}, QDir::Files).isEmpty(), 60000);
    QCOMPARE(first->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
