#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

#include <algorithm>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "startup/singleapplication.h"

namespace {

const char kAppId[] = "singleapplication-test";
const char kMessage[] = "come forward";
const char kLeave[] = "leave";

QByteArray frame(const QByteArray &text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(text.size());
    return bytes + text;
}

// One copy of the program's start, in a process of its own (a process holds
// one application object): it reports what it found and, as "hold", listens
// until a message comes; as "send", it hands its message to the running copy.
int runCopy(int argc, char **argv)
{
    const QByteArray mode = argv[2];
    QCoreApplication::setApplicationName(QStringLiteral("sonviplayer"));
    SingleApplication app(QString::fromLatin1(kAppId), argc, argv);
    QTextStream out(stdout);
    out << "running " << (app.isRunning() ? 1 : 0) << "\nserver " << app.serverName() << "\n";
    out.flush();
    if (mode == "send") {
        out << "sent " << (app.sendMessage(QString::fromLatin1(kMessage), 10000) ? 1 : 0) << "\n";
        return 0;
    }
    if (app.isRunning())
        return 0;
    if (mode == "ending") {
        // As the program's exit does: the first message begins the end, and
        // the copy stops listening while it still runs.
        QObject::connect(&app, &SingleApplication::messageReceived, &app, [&](const QString &text) {
            if (text == QLatin1String(kLeave)) {
                app.stopListening();
                out << "stopped\n";
            } else {
                out << "message " << text << "\n";
            }
            out.flush();
        });
        app.startListening();
        out << "listening\n";
        out.flush();
        return app.exec();
    }
    if (mode == "waiting") {
        // As the window shown from the tray does: the receiver runs an event
        // loop of its own, here until the starts that sent their messages
        // have gone (their connections closed, and so deleted in that loop),
        // and leaves on the leave message once that is handled.
        QObject::connect(&app, &SingleApplication::messageReceived, &app, [&](const QString &text) {
            const auto startsGone = [&app] {
                const QList<QLocalSocket *> connections =
                    app.findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly);
                return std::none_of(connections.begin(), connections.end(), [](const QLocalSocket *connection) {
                    return connection->state() == QLocalSocket::ConnectedState;
                });
            };
            const QDeadlineTimer deadline(30000);
            QEventLoop loop;
            QTimer poll;
            // Once they are closed, the loop goes round once more: what their
            // closing posted (their deletion) is done in it.
            bool closedSeen = false;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if ((closedSeen && startsGone()) || deadline.hasExpired())
                    loop.quit();
                closedSeen = startsGone();
            });
            poll.start(10);
            loop.exec();
            out << "handled " << text << (startsGone() ? "" : " (a start still connected)") << "\n";
            out.flush();
            if (text == QLatin1String(kLeave))
                QCoreApplication::quit();
        });
        app.startListening();
        out << "listening\n";
        out.flush();
        return app.exec();
    }
    QObject::connect(&app, &SingleApplication::messageReceived, &app, [&](const QString &text) {
        out << "message " << text << "\n";
        out.flush();
        QCoreApplication::quit();
    });
    app.startListening();
    out << "listening\n";
    out.flush();
    return app.exec();
}

struct PathState {
    bool exists = false;
    bool link = false;
    bool folder = false;
    bool ours = false;
    bool closed = false;
};

PathState stateOf(const QString &path)
{
    PathState state;
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return state;
    state.exists = true;
    state.link = S_ISLNK(info.st_mode);
    state.folder = S_ISDIR(info.st_mode);
    state.ours = info.st_uid == getuid();
    state.closed = (info.st_mode & 077) == 0;
    return state;
}

QString valueOf(const QByteArray &output, const QByteArray &key)
{
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith(key + ' '))
            return QString::fromLocal8Bit(line.mid(key.size() + 1));
    }
    return QString();
}

} // namespace

// Where the data folder cannot hold the single-instance lock and socket,
// they must not land where another user of the computer can take them.
class tst_SingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void outsideTheDataFolderOnlyThisUserReaches_data();
    void outsideTheDataFolderOnlyThisUserReaches();
    void anEndingCopyAnswersNoStartAlreadyConnected();
    void aReceiverWaitingOutItsStartsKeepsRunning_data();
    void aReceiverWaitingOutItsStartsKeepsRunning();

private:
    QProcess *startCopy(const QByteArray &mode, const QProcessEnvironment &env);

    QList<QProcess *> m_copies;
    QMap<QProcess *, QByteArray> m_output;
};

void tst_SingleApplication::cleanup()
{
    for (QProcess *copy : qAsConst(m_copies)) {
        copy->kill();
        copy->waitForFinished(5000);
        delete copy;
    }
    m_copies.clear();
    m_output.clear();
}

QProcess *tst_SingleApplication::startCopy(const QByteArray &mode, const QProcessEnvironment &env)
{
    auto *copy = new QProcess;
    m_copies << copy;
    copy->setProcessEnvironment(env);
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(copy, &QProcess::readyReadStandardOutput, this, [this, copy] { m_output[copy] += copy->readAllStandardOutput(); });
    copy->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--copy"), QString::fromLatin1(mode)});
    return copy;
}

void tst_SingleApplication::outsideTheDataFolderOnlyThisUserReaches_data()
{
    QTest::addColumn<bool>("longDataPath");
    QTest::addColumn<bool>("foreignFolderFirst");
    QTest::addColumn<bool>("secondStartReachesFirst");

    // A data folder path too long for a socket: the lock stays in it, the
    // socket goes out.
    QTest::newRow("socket path too long") << true << false << true;
    // A data folder that is a plain file: lock and socket both go out.
    QTest::newRow("data folder unusable") << false << false << true;
    // Someone else's folder already under our name in the temporary folder
    // (here a link to a folder open to all): nothing goes into it, and the
    // copy still starts.
    QTest::newRow("name taken, long path") << true << true << false;
    QTest::newRow("name taken, data folder unusable") << false << true << false;
}

void tst_SingleApplication::outsideTheDataFolderOnlyThisUserReaches()
{
    QFETCH(bool, longDataPath);
    QFETCH(bool, foreignFolderFirst);
    QFETCH(bool, secondStartReachesFirst);

    const passwd *user = ::getpwuid(getuid());
    if (!user)
        QSKIP("this user has no name, which the runtime folder's name needs");

    // A temporary folder shared as /tmp is, where someone has taken the name
    // of our runtime folder: there is none, and the runtime folder's
    // variable is not set.
    QTemporaryDir shared;
    QTemporaryDir home;
    QTemporaryDir open;
    QVERIFY(shared.isValid() && home.isValid() && open.isValid());
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 01777), 0);
    QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0777), 0);
    const QString runtimeName = shared.filePath(QStringLiteral("runtime-") + QString::fromLocal8Bit(user->pw_name));
    QFile runtimeTaken(runtimeName);
    QVERIFY(runtimeTaken.open(QIODevice::WriteOnly));
    runtimeTaken.close();

    QString dataHome;
    if (longDataPath) {
        dataHome = home.filePath(QString(110, QLatin1Char('d')));
        QVERIFY(QDir().mkpath(dataHome));
    } else {
        dataHome = home.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataHome));
        QFile blocker(dataHome + QStringLiteral("/sonviplayer"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    if (foreignFolderFirst) {
        const QString taken = shared.filePath(QStringLiteral("sonvi-%1").arg(uint(getuid())));
        QVERIFY(QFile::link(open.path(), taken));
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), shared.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    env.insert(QStringLiteral("HOME"), home.path());

    QProcess *first = startCopy("hold", env);
    QTRY_VERIFY_WITH_TIMEOUT(m_output.value(first).contains("listening") || first->state() == QProcess::NotRunning,
                             60000);
    const QByteArray said = m_output.value(first);
    QCOMPARE(valueOf(said, "running"), QStringLiteral("0"));

    const QString server = valueOf(said, "server");
    if (!server.isEmpty()) {
        const PathState folder = stateOf(QFileInfo(server).absolutePath());
        QVERIFY2(folder.folder && !folder.link && folder.ours && folder.closed, qPrintable(server));
    }
    // Nothing of the copy's lies open in the shared folder or in the folder
    // someone else put there.
    const QFileInfoList sharedEntries =
        QDir(shared.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);
    for (const QFileInfo &entry : sharedEntries) {
        const PathState state = stateOf(entry.absoluteFilePath());
        if ((foreignFolderFirst && state.link) || entry.absoluteFilePath() == runtimeName)
            continue;
        QVERIFY2(state.folder && state.ours && state.closed, qPrintable(entry.absoluteFilePath()));
    }
    QVERIFY(QDir(open.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());

    if (secondStartReachesFirst) {
        QProcess *second = startCopy("send", env);
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(valueOf(m_output.value(second), "running"), QStringLiteral("1"));
        QCOMPARE(valueOf(m_output.value(second), "sent"), QStringLiteral("1"));
        QTRY_COMPARE_WITH_TIMEOUT(valueOf(m_output.value(first), "message"), QString::fromLatin1(kMessage), 30000);
    }
}

// A start that connected while the running copy was still listening, but
// whose message is read only after that copy began to end, must not be
// answered: it would leave believing the copy came forward, and the member
// would be left with no copy running. Cut off, it waits and takes over.
void tst_SingleApplication::anEndingCopyAnswersNoStartAlreadyConnected()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), home.path());

    QProcess *first = startCopy("ending", env);
    QTRY_VERIFY_WITH_TIMEOUT(m_output.value(first).contains("listening") || first->state() == QProcess::NotRunning,
                             60000);
    const QString server = valueOf(m_output.value(first), "server");
    QVERIFY(!server.isEmpty());

    // The late start connects first; the copy takes connections in order,
    // so once it has answered the one that makes it end, it holds the late
    // start's connection too.
    QLocalSocket late;
    late.connectToServer(server);
    QVERIFY(late.waitForConnected(30000));
    QLocalSocket ender;
    ender.connectToServer(server);
    QVERIFY(ender.waitForConnected(30000));
    ender.write(frame(kLeave));
    QVERIFY(ender.bytesAvailable() > 0 || ender.waitForReadyRead(30000));
    QTRY_VERIFY_WITH_TIMEOUT(m_output.value(first).contains("stopped"), 30000);

    late.write(frame(kMessage));
    QTRY_COMPARE_WITH_TIMEOUT(late.state(), QLocalSocket::UnconnectedState, 30000);
    QCOMPARE(late.bytesAvailable(), qint64(0));
    QVERIFY(!m_output.value(first).contains("message"));
    QCOMPARE(first->state(), QProcess::Running);
}

void tst_SingleApplication::aReceiverWaitingOutItsStartsKeepsRunning_data()
{
    QTest::addColumn<int>("starts");
    QTest::newRow("one start") << 1;
    QTest::newRow("three starts at once") << 3;
}

// The running copy's receiver may run an event loop while it handles a
// message (the window coming forward from the tray waits for the desktop),
// and the start that sent it closes its connection the moment it is
// answered. The copy must live through that, answer every start and go on
// taking messages: ending there, it took the member's music with it.
void tst_SingleApplication::aReceiverWaitingOutItsStartsKeepsRunning()
{
    QFETCH(int, starts);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("HOME"), home.path());
    // Memory is poisoned the moment it is freed (and not kept in a cache
    // first), so that an object read after it was deleted fails here every
    // time rather than now and then; under the address sanitizer too, which
    // does not see the reads the uninstrumented Qt libraries make.
    QProcessEnvironment firstEnv = env;
    firstEnv.insert(QStringLiteral("GLIBC_TUNABLES"),
                    QStringLiteral("glibc.malloc.tcache_count=0:glibc.malloc.perturb=165"));
    const QString sanitizer = env.value(QStringLiteral("ASAN_OPTIONS"));
    firstEnv.insert(QStringLiteral("ASAN_OPTIONS"),
                    sanitizer + (sanitizer.isEmpty() ? "" : ":") + "max_free_fill_size=4096:free_fill_byte=165");

    QProcess *first = startCopy("waiting", firstEnv);
    QTRY_VERIFY_WITH_TIMEOUT(m_output.value(first).contains("listening") || first->state() == QProcess::NotRunning,
                             60000);
    const QString server = valueOf(m_output.value(first), "server");
    QVERIFY(!server.isEmpty());

    // Twice over: a copy that lived through the first round must still
    // take the next one.
    for (int round = 0; round < 2; ++round) {
        QList<QProcess *> seconds;
        for (int i = 0; i < starts; ++i)
            seconds << startCopy("send", env);
        for (QProcess *second : qAsConst(seconds)) {
            QVERIFY(second->waitForFinished(30000));
            QCOMPARE(valueOf(m_output.value(second), "sent"), QStringLiteral("1"));
        }
        const QByteArray handled = "handled " + QByteArray(kMessage) + "\n";
        QTRY_VERIFY_WITH_TIMEOUT(m_output.value(first).count(handled) == (round + 1) * starts
                                     || first->state() == QProcess::NotRunning,
                                 30000);
        QVERIFY2(first->state() == QProcess::Running,
                 qPrintable(QStringLiteral("the running copy ended (%1, code %2)")
                                .arg(first->exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                                 : QStringLiteral("exited"))
                                .arg(first->exitCode())));
        QCOMPARE(m_output.value(first).count(handled), (round + 1) * starts);
    }

    QLocalSocket leave;
    leave.connectToServer(server);
    QVERIFY(leave.waitForConnected(30000));
    leave.write(frame(kLeave));
    QVERIFY(leave.bytesAvailable() > 0 || leave.waitForReadyRead(30000));
    QCOMPARE(leave.read(1), QByteArray("\x06"));
    leave.abort();
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QCOMPARE(first->exitCode(), 0);
    QVERIFY(m_output.value(first).contains("handled " + QByteArray(kLeave) + "\n"));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--copy") == 0)
        return runCopy(argc, argv);
    QCoreApplication app(argc, argv);
    tst_SingleApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
