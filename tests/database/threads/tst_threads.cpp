// The store used from several threads at once, as the server-list loader,
// the file loader and the GUI thread do: every write lands, and no thread
// ever touches a connection another thread made.

#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QThread>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>

#include "../../racechecktestmain.h"
#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "playback/trackkey.h"
#include "database/entity_account.h"
#include "database/entity_folder.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

using DbTest::Peek;

namespace {

QMutex s_messagesLock;
QStringList s_threadWarnings;
QtMessageHandler s_previousHandler = nullptr;

// Qt's SQL module reports use of a connection outside its thread (and
// removal of one still in use) only as warnings; collect them to fail on.
void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The store's own lines name the data folder, which holds this test's
    // name.
    const bool ours = message.startsWith(QLatin1String("DatabaseManager: "));
    if (!ours
        && (message.contains(QLatin1String("thread"), Qt::CaseInsensitive)
            || message.contains(QLatin1String("QSqlDatabasePrivate"))
            || message.contains(QLatin1String("still in use")))) {
        QMutexLocker locker(&s_messagesLock);
        s_threadWarnings << message;
    }
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// QtConcurrent::run() for the tests here. The pool hands a task to its thread
// under Qt's own lock, which the race checker cannot see, so what the test
// made before the task (the manager and its locks) would show as racing with
// the task's first use of it. The test takes s_handOver after it made them
// and each task takes it first, which shows the checker that order.
std::mutex s_handOver;

template <typename Task>
auto runInPool(Task task) -> QFuture<decltype(task())>
{
    { std::lock_guard<std::mutex> made(s_handOver); }
    return QtConcurrent::run([task] {
        { std::lock_guard<std::mutex> taken(s_handOver); }
        return task();
    });
}

// One worker's share: accounts, servers and setting writes, with reads in
// between, each checked to run on a connection made in this thread.
bool workerRound(DatabaseManager *manager, int worker, int rounds)
{
    bool ok = true;
    for (int i = 0; i < rounds; ++i) {
        ok = manager->connection().driver()->thread() == QThread::currentThread() && ok;
        ok = manager->insertAccount(QStringLiteral("w%1-%2").arg(worker).arg(i), QStringLiteral("pw%1").arg(i)) && ok;
        Entity_Server server;
        server.key_name = QStringLiteral("http://media%1.example:8080/").arg(worker);
        server.min_n = i;
        server.max_n = i;
        ok = manager->insertServer(&server, worker % 5) && ok;
        ok = manager->updateSetting_Field(QStringLiteral("pid"), QStringLiteral("w%1").arg(worker)) && ok;
        QList<Entity_Account *> *accounts = manager->getAccountList();
        ok = !accounts->isEmpty() && ok;
        qDeleteAll(*accounts);
        delete accounts;
        ok = manager->checkServerExist() && ok;
    }
    return ok;
}

} // namespace

class tst_Threads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        GlobalVariables::systemSetting = new Entity_Setting;
        s_previousHandler = qInstallMessageHandler(watchMessages);
    }
    void cleanupTestCase() { qInstallMessageHandler(s_previousHandler); }
    void init()
    {
        DbTest::clearDataFolder();
        QMutexLocker locker(&s_messagesLock);
        s_threadWarnings.clear();
    }
    void cleanup()
    {
        QMutexLocker locker(&s_messagesLock);
        QVERIFY2(s_threadWarnings.isEmpty(), qPrintable(s_threadWarnings.join(QLatin1Char('\n'))));
    }

    // lastError() answers from the calling thread's own connection; a worker
    // never reads the owner's, which belongs to the owner's thread.
    void lastErrorBelongsToTheCallingThread()
    {
        // A thread of its own: a pool task the test waits for may be run on
        // the waiting (owner) thread instead.
        const auto onWorker = [](DatabaseManager &manager) {
            QSqlError error;
            // A standard thread: its join orders the copy for the checkers.
            std::thread worker([&] { error = manager.lastError(); });
            worker.join();
            return error;
        };
        DatabaseManager neverOpened;
        QCOMPARE(neverOpened.lastError().type(), QSqlError::ConnectionError);
        QCOMPARE(onWorker(neverOpened).type(), QSqlError::ConnectionError);

        // An open that fails (the file's folder is missing): the owner hears
        // why, a worker hears that the store is not open.
        QVERIFY(QDir().mkpath(DbTest::dataFolder()));
        QVERIFY(QFile::link(m_home.path() + QStringLiteral("/missing/folder/my.db.sqlite"), DbTest::dbPath()));
        DatabaseManager failed;
        QVERIFY(!failed.openDB());
        const QSqlError ownerError = failed.lastError();
        QVERIFY(ownerError.isValid());
        const QSqlError workerError = onWorker(failed);
        QCOMPARE(workerError.type(), QSqlError::ConnectionError);
        QVERIFY2(workerError.text() != ownerError.text(), qPrintable(workerError.text()));
    }

    void concurrentWritesAllLand()
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        const int workers = 8;
        const int rounds = 25;

        // Pool threads (as the service readers) and plain threads (as the
        // file loader) at once, while the owning thread writes too.
        QList<QFuture<bool>> pooled;
        for (int w = 0; w < workers / 2; ++w)
            pooled << runInPool([&manager, w, rounds] { return workerRound(&manager, w, rounds); });
        QList<QThread *> threads;
        QAtomicInt threadFailures(0);
        std::atomic<int> threadsDone{0};
        for (int w = workers / 2; w < workers; ++w) {
            threads << QThread::create([&manager, &threadFailures, &threadsDone, w, rounds] {
                if (!workerRound(&manager, w, rounds))
                    threadFailures.ref();
                threadsDone.fetch_add(1, std::memory_order_release);
            });
            threads.last()->start();
        }
        bool ownerOk = true;
        for (int i = 0; i < rounds; ++i) {
            ownerOk = manager.updateSetting_Field(QStringLiteral("voice_volumn"), i) && ownerOk;
            ownerOk = manager.insertAccount(QStringLiteral("owner-%1").arg(i), QStringLiteral("pw")) && ownerOk;
        }
        for (QFuture<bool> &f : pooled)
            QVERIFY(f.result());
        for (QThread *t : threads)
            QVERIFY(t->wait(60000));
        // wait() hands a thread's end over through QtCore's own lock, which
        // the race checker cannot see; this read orders what the threads did
        // (their store connections are kept in their thread data) before
        // freeing them.
        QCOMPARE(threadsDone.load(std::memory_order_acquire), int(threads.size()));
        qDeleteAll(threads);
        QCOMPARE(threadFailures.loadAcquire(), 0);
        QVERIFY(ownerOk);

        Peek peek(DbTest::dbPath());
        QCOMPARE(peek.count(QStringLiteral("users")), workers * rounds + rounds);
        QCOMPARE(peek.count(QStringLiteral("key_set")), workers * rounds);
        QCOMPARE(peek.count(QStringLiteral("setting")), 1);
        QCOMPARE(peek.value(QStringLiteral("SELECT voice_volumn FROM setting")), QVariant(rounds - 1));

        manager.getServerList();
        int listed = 0;
        for (auto kind : {GlobalVariables::LowPlay, GlobalVariables::HighPlay, GlobalVariables::LowNoLink,
                          GlobalVariables::HighNoLink, GlobalVariables::HighDownload})
            listed += GlobalVariables::serverListSize(kind);
        QCOMPARE(listed, workers * rounds);
    }

    void sameNameFromManyThreadsIsStoredOnce()
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        QList<QFuture<bool>> tries;
        for (int i = 0; i < 8; ++i)
            tries << runInPool([&manager] { return manager.insertAccount(QStringLiteral("dj"), QStringLiteral("pw")); });
        int stored = 0;
        for (QFuture<bool> &f : tries)
            stored += f.result() ? 1 : 0;
        QCOMPARE(stored, 1);
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("users")), 1);
    }

    void serverListRebuildFromWorker()
    {
        // The loader's sequence on a pool thread while the GUI thread looks
        // servers up: a lookup sees the old list or the new one, whole.
        DatabaseManager manager;
        QVERIFY(manager.start());
        Entity_Server old;
        old.key_name = QStringLiteral("http://old.example/");
        old.max_n = 999999;
        QVERIFY(manager.insertServer(&old, 0));
        manager.getServerList();

        QFuture<void> loader = runInPool([&manager] {
            for (int round = 0; round < 20; ++round) {
                manager.deleteServer(QString());
                for (int i = 0; i < 10; ++i) {
                    Entity_Server s;
                    s.key_name = QStringLiteral("http://new%1.example/").arg(i);
                    s.min_n = i * 100000;
                    s.max_n = i * 100000 + 99999;
                    manager.insertServer(&s, 0);
                }
                manager.getServerList();
            }
        });
        while (!loader.isFinished()) {
            const int size = GlobalVariables::serverListSize(GlobalVariables::LowPlay);
            QVERIFY2(size == 1 || size == 10, qPrintable(QString::number(size)));
            QThread::usleep(200);
        }
        QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 10);
        QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 250000), QStringLiteral("http://new2.example/"));
    }

    void ownerTransactionHoldsWorkersBack()
    {
        // The batch download dialog's transaction on the GUI connection:
        // the owner's operations join it, a worker's write waits for it.
        DatabaseManager manager;
        QVERIFY(manager.start());
        QVERIFY(manager.database.transaction());
        QVERIFY(manager.insertAccount(QStringLiteral("in batch"), QStringLiteral("pw")));
        QFuture<bool> worker = runInPool([&manager] {
            return manager.insertAccount(QStringLiteral("from worker"), QStringLiteral("pw"));
        });
        QThread::msleep(300);
        QVERIFY(!worker.isFinished());
        QVERIFY(manager.database.commit());
        QVERIFY(worker.result());
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("users")), 2);
    }

    // Another program holds the file's write lock: the first write of the
    // GUI thread waits the whole busy time and the member is told, once;
    // later writes give up soon, so the window keeps answering and the
    // exit's writes do not take minutes. The first write that lands again
    // ends that. The program can only listen once its window is up, after
    // the start's own writes.
    void lockOfAnotherProgramIsToldOnce_data()
    {
        QTest::addColumn<bool>("listeningFirst");
        QTest::newRow("listening before the write") << true;
        QTest::newRow("listening after the write") << false;
    }
    void lockOfAnotherProgramIsToldOnce()
    {
        QFETCH(bool, listeningFirst);
        DatabaseManager manager;
        QVERIFY(manager.start());
        int notices = 0;
        const auto listen = [&manager, &notices] { manager.setLockedNotice([&notices] { ++notices; }); };
        if (listeningFirst)
            listen();
        Peek other(DbTest::dbPath());
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));

        QVERIFY(!manager.insertAccount(QStringLiteral("first"), QStringLiteral("pw")));
        if (!listeningFirst)
            listen();
        QTRY_COMPARE(notices, 1);

        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 5; ++i)
            QVERIFY(!manager.updateSetting_Field(QStringLiteral("pid"), QString::number(i)));
        Entity_Folder folder;
        folder.folder_name = QStringLiteral("locked out");
        QCOMPARE(manager.insertFolder(&folder), 0);
        // Each waited the full ten seconds before.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notices, 1);

        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY(manager.insertAccount(QStringLiteral("after"), QStringLiteral("pw")));
        QVERIFY(!manager.lockedOut());
        QVERIFY(manager.updateSetting_Field(QStringLiteral("pid"), QStringLiteral("landed")));
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT user_name FROM users")),
                 QStringList{QStringLiteral("after")});
    }

    // The start's write was turned away and the other program let go before
    // the window listened: that write is lost all the same, and the member
    // hears of it once the window listens.
    void lockGoneBeforeListeningIsStillTold()
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        {
            Peek other(DbTest::dbPath());
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            QVERIFY(!manager.insertAccount(QStringLiteral("lost"), QStringLiteral("pw")));
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        QVERIFY(manager.insertAccount(QStringLiteral("after"), QStringLiteral("pw")));
        QVERIFY(!manager.lockedOut());

        int notices = 0;
        manager.setLockedNotice([&notices] { ++notices; });
        QTRY_COMPARE(notices, 1);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(notices, 1);
    }

    void connectionGoesWithItsThread()
    {
        const int before = QSqlDatabase::connectionNames().size();
        auto *first = new DatabaseManager;
        QVERIFY(first->start());
        auto *second = new DatabaseManager;
        QVERIFY(second->openDB());
        // Each open reads the stored track keys on a connection of its own,
        // gone once the keys are in; a key waits for that.
        QVERIFY(!TrackKey::next().isEmpty());

        QSemaphore usedFirst, firstGone, usedSecond, mayEnd;
        std::atomic<bool> ended{false};
        QThread *thread = QThread::create([&] {
            first->insertAccount(QStringLiteral("a"), QStringLiteral("pw"));
            usedFirst.release();
            firstGone.acquire();
            second->insertAccount(QStringLiteral("b"), QStringLiteral("pw"));
            usedSecond.release();
            mayEnd.acquire();
            ended.store(true, std::memory_order_release);
        });
        thread->start();
        QVERIFY(usedFirst.tryAcquire(1, 10000));
        QCOMPARE(QSqlDatabase::connectionNames().size(), before + 3);   // two owners, first's in the thread

        // A connection can only be dropped in its own thread: the thread
        // drops the one of a manager that is gone on its next use of the store.
        delete first;
        firstGone.release();
        QVERIFY(usedSecond.tryAcquire(1, 10000));
        QCOMPARE(QSqlDatabase::connectionNames().size(), before + 2);   // second's owner and its thread's

        // A thread that ends takes its connections with it.
        mayEnd.release();
        QVERIFY(thread->wait(10000));
        QVERIFY(ended.load(std::memory_order_acquire));   // as above: seen by the race checker
        delete thread;
        QCOMPARE(QSqlDatabase::connectionNames().size(), before + 1);
        delete second;
        QCOMPARE(QSqlDatabase::connectionNames().size(), before);
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("users")), 2);
    }

private:
    QTemporaryDir m_home;
};

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_Threads)
#include "tst_threads.moc"
