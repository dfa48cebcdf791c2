// The download scheduler over the real store and the fake media server:
// how many rows start and which, start/stop, stop all and delete, failures
// that free their place, the completion check and the move into the final
// folder, and the chores of the one-second tick.

#include <QDate>
#include <QFile>
#include <QtTest>

#include "../downloadtestsupport.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "poolwait.h"

using namespace DownloadTest;

namespace {

// Length in bytes of the files queueRows() serves. The literals "Bytes=0-4000" and ";0,0,4000,0"
// further down repeat this number, so they must change along with it. At a throttle of 2000 such a
// file needs about two seconds, which keeps a started row running while a test looks at it.
constexpr int kSize = 4000;

// Lists the states in row order, so one comparison checks both how many rows are left and what
// state each is in.
QStringList statuses(const DownloadModel *model)
{
    QStringList out;
    for (int i = 0; i < model->count(); ++i)
        out << model->item(i)->value(PlayListItem::Status);
    return out;
}

QString storedStatus(const QString &uploadUrl)
{
    DbTest::Peek peek(DbTest::dbPath());
    QSqlQuery q(peek.db());
    q.prepare(QStringLiteral("SELECT status FROM musicdownlog WHERE upload_url = ?"));
    q.addBindValue(uploadUrl);
    return q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
}

// Gives -1 when the query fails, so a mistyped statement cannot pass for an expected count of 0.
int rowCount(const QString &sql)
{
    DbTest::Peek peek(DbTest::dbPath());
    QSqlQuery q(peek.db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// One environment serves the whole run, while each test gets a fresh store. Tests call
// updateTaskInfo() themselves, one call standing for one tick. A waiting row therefore starts only
// when a test ticks, and hundreds of ticks pass without any real time being spent.
class tst_DownloadScheduler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_env.start()); }
    // Runs before each test and each data row. The limit goes back to two here because
    // threadLimitIsHeldToOneToFive changes the shared setting, and many expected lists and task
    // counts rely on two places.
    void init()
    {
        QVERIFY(m_env.freshStore());
        GlobalVariables::systemSetting->download_thread_count = 2;
    }
    void cleanup()
    {
        // The scheduler goes before the manager whose rows it works on, in the same order as in
        // load().
        m_scheduler.reset();
        m_manager.reset();
    }
    void cleanupTestCase() { m_env.stop(); }

    void threadLimitIsHeldToOneToFive_data();
    void threadLimitIsHeldToOneToFive();
    void speedText_data();
    void speedText();
    void startsUpToTheLimitInQueueOrder();
    void oneTickFillsEveryFreePlace();
    void onlyWaitingRowsStart();
    void startStopCyclesResume();
    void stopAllStopsEveryRow();
    void deletingARunningRowRemovesItsFiles();
    void failedTasksFreeTheirPlace();
    void failingCheckRestartsThreeTimes();
    void fullDiskStopsTheRowAndSaysSo();
    void completionIntoAFolderThatCannotTakeIt();
    void completionAfterFoldersWentAway_data();
    void completionAfterFoldersWentAway();
    void completionOntoAnotherTracksName();
    void unsafeNamesAreErrors_data();
    void unsafeNamesAreErrors();
    void deletingRowAddressedAllKeepsOthers();
    void orphanTaskDataIsRemoved();
    void backupTicks();
    void installerReportOnce();
    void vipReminder_data();
    void vipReminder();

private:
    // Queues rows "r0".."r<n-1>" served with their own bytes, then loads
    // the queue into a new manager and scheduler.
    QList<QByteArray> queueRows(int n, int throttle = 0);
    // Asks the present manager each time, since load() replaces it. Item pointers taken before a
    // load() must not be used after it.
    DownloadModel *model() const { return m_manager->selectedPlayList(); }
    // A finished row leaves the model, so a falling count is how the tests notice completion. The
    // wait runs the event loop but does not tick, so a free place stays free until the test calls
    // updateTaskInfo() again.
    bool waitForCount(int count, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return model()->count() == count; }, timeoutMs);
    }
    // The item is checked for null first because the row may have left the model meanwhile. The
    // wait then runs into its timeout and returns false instead of reading through a null pointer.
    bool waitForStatus(int row, const QString &status, int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return model()->item(row) && model()->item(row)->value(PlayListItem::Status) == status; },
                               timeoutMs);
    }
    // Stands for a restart of the program: both old objects are gone before the new manager reads
    // the queue from the store. Connections, signal spies and the setTaskFreeSpace() hook belong
    // to the old scheduler, so tests set them up after this call.
    void load()
    {
        m_scheduler.reset();
        m_manager.reset();
        m_manager.reset(new DownloadManager);
        m_scheduler.reset(new DownloadScheduler);
    }

    Environment m_env;
    // Members are destroyed in reverse order, so these two pointers must stay declared after m_env
    // and in this order: scheduler, then manager, then environment.
    QScopedPointer<DownloadManager> m_manager;
    QScopedPointer<DownloadScheduler> m_scheduler;
};

// Returns the served bytes in row order, so a test can compare data.at(i) with the file of "r<i>".
// The final load() means callers must fetch model() and the scheduler afterwards.
QList<QByteArray> tst_DownloadScheduler::queueRows(int n, int throttle)
{
    QList<QByteArray> data;
    for (int i = 0; i < n; ++i) {
        // The returned item is only needed for its served path and is deleted at the end of each
        // pass. The queued row itself lives on in the store, where load() finds it.
        QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("r%1").arg(i)));
        // Each row has its own seed, so a file stored under another row's name shows up in the
        // hash. r0 has seed 100, which deletingARunningRowRemovesItsFiles uses to build the same
        // bytes again.
        data << pattern(kSize, quint32(100 + i));
        m_env.service().setFile(Environment::servedPath(row.data()), data.last(), "application/octet-stream", throttle);
    }
    load();
    return data;
}

// Values below the range are raised to 1 and values above it lowered to 5, so 0 gives 1 and 9
// gives 5, while 2 and 5 pass unchanged.
void tst_DownloadScheduler::threadLimitIsHeldToOneToFive_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("limit");
    QTest::newRow("0") << 0 << 1;
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("2") << 2 << 2;
    QTest::newRow("5") << 5 << 5;
    QTest::newRow("9") << 9 << 5;
}

void tst_DownloadScheduler::threadLimitIsHeldToOneToFive()
{
    QFETCH(int, setting);
    QFETCH(int, limit);
    // Replaces the two set by init(), and must come before the tick below, which starts tasks by
    // this setting.
    GlobalVariables::systemSetting->download_thread_count = setting;
    QCOMPARE(DownloadScheduler::threadLimit(), limit);
    // And a tick starts that many of seven waiting rows.
    queueRows(7, 2000);
    // Seven rows are more than the highest limit, so the number started shows the limit and not a
    // shortage of rows. The counts are checked without a wait because the tick itself creates the
    // tasks and marks the rows.
    m_scheduler->updateTaskInfo();
    QCOMPARE(m_scheduler->taskList().size(), limit);
    QCOMPARE(statuses(model()).count(QStringLiteral("downing")), limit);
}

// The text is bytes / 1024 / seconds with one decimal: 1536 bytes in 1000 ms is 1536 / 1024 = 1.5.
// The qint64 casts are needed because a value's type must match its column's type exactly.
void tst_DownloadScheduler::speedText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 KiB in a second") << qint64(2048) << qint64(1000) << "2.0KB/S";
    QTest::newRow("rounded to one decimal") << qint64(1536) << qint64(1000) << "1.5KB/S";
    // With no time measured there is nothing to divide by, so the text is empty. Zero bytes over a
    // real second is a valid speed and gives "0.0KB/S".
    QTest::newRow("no time") << qint64(2048) << qint64(0) << "";
    QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << "0.0KB/S";
}

void tst_DownloadScheduler::speedText()
{
    QFETCH(qint64, bytes);
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(DownloadScheduler::speedText(bytes, ms), text);
    // The progress slot writes it with the sizes.
    PlayListItem row;
    DownloadScheduler scheduler;
    // The slot is called directly with an item that is in no model, and no manager exists at this
    // point. The arguments are the total, the received bytes, then the bytes and milliseconds the
    // speed is worked out from.
    scheduler.slot_progressChanged(&row, 9000, 3000, bytes, ms);
    QCOMPARE(row.value(PlayListItem::TotalBytes), QStringLiteral("9000"));
    QCOMPARE(row.value(PlayListItem::ReceivedBytes), QStringLiteral("3000"));
    QCOMPARE(row.value(PlayListItem::Speed), text);
}

// With two places and five rows the count goes 5, 3, 1, 0, one tick for each step. The rows still
// waiting move up as finished ones leave, so the next tick takes r2 and r3.
void tst_DownloadScheduler::startsUpToTheLimitInQueueOrder()
{
    const QList<QByteArray> data = queueRows(5);
    QSignalSpy counts(m_scheduler.data(), &DownloadScheduler::queueCountChanged);
    m_scheduler->updateTaskInfo();
    QCOMPARE(statuses(model()), (QStringList{"downing", "downing", "waiting", "waiting", "waiting"}));
    QVERIFY(waitForCount(3));
    QCOMPARE(statuses(model()), (QStringList{"waiting", "waiting", "waiting"}));
    // The tasks must be gone by the time their rows are, or the next tick would find no free
    // place.
    QVERIFY(m_scheduler->taskList().isEmpty());
    m_scheduler->updateTaskInfo();
    QCOMPARE(statuses(model()), (QStringList{"downing", "downing", "waiting"}));
    QVERIFY(waitForCount(1));
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    QCOMPARE(counts.last().at(0).toInt(), 0);

    // Every file in its folder, byte for byte; the finished rows, no queue
    // row, one link each in list 1, no work or data file left.
    for (int i = 0; i < 5; ++i) {
        // music() gives the same paths for the same name, so the expected places are known after
        // the rows have left the model. Despite its name, local_folder is the path of the work
        // file, not of a folder.
        const Entity_Music m = m_env.music(QStringLiteral("r%1").arg(i));
        QCOMPARE(fileSha(m.local_url), sha(data.at(i)));
        QVERIFY(!QFile::exists(m.local_folder));
        QVERIFY(!QFile::exists(HttpTask::taskDataPath(m.local_folder)));
        QVERIFY(!QFile::exists(HttpTask::versionPath(m.local_folder)));
        QVERIFY(m_env.store()->checkIsExistFolderMusic(1, m.local_url));
    }
    // The three counts together show that each row was moved from one table to the other, not
    // copied, and that none was entered twice.
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdownlog")), 0);
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned")), 5);
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned WHERE musictype = 1")), 5);
}

// The only waiting rows are 4 and 7. One tick has to look past the stopped rows and fill both
// places, not give up at the first row that cannot start or start one row per tick.
void tst_DownloadScheduler::oneTickFillsEveryFreePlace()
{
    queueRows(8, 2000);
    for (int i = 0; i < 8; ++i) {
        if (i != 4 && i != 7)
            model()->item(i)->setValue(PlayListItem::Status, QStringLiteral("stop"));
    }
    m_scheduler->updateTaskInfo();
    QCOMPARE(m_scheduler->taskList().size(), 2);
    QCOMPARE(model()->item(4)->value(PlayListItem::Status), QStringLiteral("downing"));
    QCOMPARE(model()->item(7)->value(PlayListItem::Status), QStringLiteral("downing"));
}

// Two places are free but only row 3 qualifies. The status is compared with its case, so "Waiting"
// is left alone just like "stop" and "error", and the tick does not rewrite it.
void tst_DownloadScheduler::onlyWaitingRowsStart()
{
    queueRows(4, 2000);
    model()->item(0)->setValue(PlayListItem::Status, QStringLiteral("stop"));
    model()->item(1)->setValue(PlayListItem::Status, QStringLiteral("error"));
    model()->item(2)->setValue(PlayListItem::Status, QStringLiteral("Waiting"));
    m_scheduler->updateTaskInfo();
    QCOMPARE(statuses(model()), (QStringList{"stop", "error", "Waiting", "downing"}));
    QCOMPARE(m_scheduler->taskList().size(), 1);
}

void tst_DownloadScheduler::startStopCyclesResume()
{
    // A slow file, stopped while it arrives, resumed where it stood.
    QScopedPointer<PlayListItem> queued(m_env.queue(QStringLiteral("slow")));
    const QString path = Environment::servedPath(queued.data());
    const QByteArray data = pattern(100000, 21);
    // 100000 bytes at 20000 a second take about five seconds, which leaves time to stop the row in
    // the middle.
    m_env.service().setFile(path, data, "application/octet-stream", 20000);
    load();
    PlayListItem *row = model()->item(0);
    const QString address = row->value(PlayListItem::UploadUrl);
    const QString work = row->value(PlayListItem::LocalFolder);
    m_scheduler->updateTaskInfo();
    // Stopped once the first report says bytes arrived (a second in, of five).
    QVERIFY(QTest::qWaitFor([&] { return row->value(PlayListItem::ReceivedBytes).toLongLong() > 0; }, 30000));

    // On a running row the slot stops it. The model, the store and the task list must all agree as
    // soon as the call returns, so nothing is waited for here.
    m_scheduler->slot_startStopDownload(0);
    QCOMPARE(row->value(PlayListItem::Status), QStringLiteral("stop"));
    QCOMPARE(storedStatus(address), QStringLiteral("stop"));
    QVERIFY(m_scheduler->taskList().isEmpty());
    QList<TaskRangeRecord> records;
    QVERIFY(HttpTask::parseRecords(QString::fromLatin1(readFile(HttpTask::taskDataPath(work))), &records));
    // The resume point is read from the task data file, not from ReceivedBytes, since more bytes
    // may have arrived after the last progress report.
    const qint64 reached = records.first().current;
    QVERIFY(reached > 0 && reached < data.size());
    // The records must not run ahead of the work file: each byte they count as done has to be on
    // disk, or the resumed file would have a hole. The file may be longer than the records say,
    // hence left().
    QCOMPARE(readFile(work).left(int(reached)), data.left(int(reached)));

    m_scheduler->updateTaskInfo();   // a stopped row stays stopped
    QVERIFY(m_scheduler->taskList().isEmpty());
    // The same slot on a stopped row only puts it back to waiting. The next tick starts it.
    m_scheduler->slot_startStopDownload(0);
    QCOMPARE(row->value(PlayListItem::Status), QStringLiteral("waiting"));
    QCOMPARE(storedStatus(address), QStringLiteral("waiting"));
    // Serves the same bytes without the throttle, so the rest arrives quickly.
    m_env.service().setFile(path, data);
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    const QList<RecordedRequest> requests = m_env.service().requestsFor(path);
    // The range begins at the recorded position and ends with the file's length. A row stopped at
    // 20000 asks for "Bytes=20000-100000". The hash below then shows that the two parts join
    // without a gap or an overlap.
    QCOMPARE(requests.last().headers.value("range"), QStringLiteral("Bytes=%1-100000").arg(reached).toLatin1());
    QCOMPARE(fileSha(m_env.music(QStringLiteral("slow")).local_url), sha(data));
}

// Covers the three states a row can be in when everything is stopped: rows 0 and 1 are running,
// row 2 is waiting and row 3 has failed. Each ends as "stop", in the model and in the store.
void tst_DownloadScheduler::stopAllStopsEveryRow()
{
    queueRows(4, 2000);
    model()->item(3)->setValue(PlayListItem::Status, QStringLiteral("error"));
    m_scheduler->updateTaskInfo();
    QCOMPARE(m_scheduler->taskList().size(), 2);
    m_scheduler->stopAll();
    QVERIFY(m_scheduler->taskList().isEmpty());
    QCOMPARE(statuses(model()), (QStringList{"stop", "stop", "stop", "stop"}));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(storedStatus(model()->item(i)->value(PlayListItem::UploadUrl)), QStringLiteral("stop"));
    // A tick after stopAll() must not refill the free places.
    m_scheduler->updateTaskInfo();
    QVERIFY(m_scheduler->taskList().isEmpty());
    // Back from the store, the rows are still stopped.
    load();
    QCOMPARE(statuses(model()), (QStringList{"stop", "stop", "stop", "stop"}));
}

void tst_DownloadScheduler::deletingARunningRowRemovesItsFiles()
{
    queueRows(1, 4000);
    // The paths are taken before the delete, since they are needed once the row is gone.
    const Entity_Music m = m_env.music(QStringLiteral("r0"));
    m_scheduler->updateTaskInfo();
    // The size of a missing file is 0, so this waits both for the work file to exist and for its
    // first bytes.
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(m.local_folder).size() > 0; }, 30000));
    // Task data may appear later than the first bytes, so it is waited for too. All three files
    // must exist before the delete, or the checks that they are gone would prove nothing.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(HttpTask::taskDataPath(m.local_folder)), 30000);
    QVERIFY(QFile::exists(HttpTask::versionPath(m.local_folder)));
    QSignalSpy counts(m_scheduler.data(), &DownloadScheduler::queueCountChanged);
    m_scheduler->slot_deleteDownload(0);
    QCOMPARE(model()->count(), 0);
    QCOMPARE(counts.last().at(0).toInt(), 0);
    QVERIFY(m_scheduler->taskList().isEmpty());
    // Runs the event loop for a while, so a late reply or write from the dropped task would have
    // time to create a file again before the checks.
    QTest::qWait(300);   // nothing comes back from the dropped task
    QVERIFY(!QFile::exists(m.local_folder));
    QVERIFY(!QFile::exists(HttpTask::taskDataPath(m.local_folder)));
    QVERIFY(!QFile::exists(HttpTask::versionPath(m.local_folder)));
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdownlog")), 0);

    // Queued again, it starts from the first byte.
    m_env.service().clearRequests();
    QScopedPointer<PlayListItem> again(m_env.queue(QStringLiteral("r0")));
    const QString path = Environment::servedPath(again.data());
    m_env.service().setFile(path, pattern(kSize, 100));
    load();
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    // A range from 0 shows that no old records were picked up. Leftover task data would have made
    // the new row resume in a work file that no longer exists.
    QCOMPARE(m_env.service().requestsFor(path).last().headers.value("range"), QByteArray("Bytes=0-4000"));
    QCOMPARE(fileSha(m.local_url), sha(pattern(kSize, 100)));
}

// Rows 0 and 1 take both places and fail because the server no longer has their files. r2 can
// start on the next tick only if both the failures and their tasks have been cleared away.
void tst_DownloadScheduler::failedTasksFreeTheirPlace()
{
    const QList<QByteArray> data = queueRows(3);
    for (int i = 0; i < 2; ++i)
        m_env.service().removePath(Environment::servedPath(model()->item(i)));
    QSignalSpy noSpace(m_scheduler.data(), &DownloadScheduler::noSpace);
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForStatus(0, QStringLiteral("error")));
    QVERIFY(waitForStatus(1, QStringLiteral("error")));
    // The speed is set to a fixed text on failure, "0KB/S" without a decimal, unlike the "0.0KB/S"
    // that speedText() gives for zero bytes.
    QCOMPARE(model()->item(0)->value(PlayListItem::Speed), QStringLiteral("0KB/S"));
    QVERIFY(m_scheduler->taskList().isEmpty());
    // Not stored: the row loads as waiting next time.
    QCOMPARE(storedStatus(model()->item(0)->value(PlayListItem::UploadUrl)), QStringLiteral("waiting"));
    // noSpace is kept for a full disk; a file missing on the server must not raise it.
    QVERIFY(noSpace.isEmpty());
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(2));
    QCOMPARE(fileSha(m_env.music(QStringLiteral("r2")).local_url), sha(data.at(2)));

    // Failures are not retried by themselves; start/stop requeues, and the
    // file arrives whole once the server has it.
    m_scheduler->updateTaskInfo();
    QCOMPARE(statuses(model()), (QStringList{"error", "error"}));
    m_env.service().setFile(Environment::servedPath(model()->item(0)), data.at(0));
    m_scheduler->slot_startStopDownload(0);
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("waiting"));
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(1));
    QCOMPARE(fileSha(m_env.music(QStringLiteral("r0")).local_url), sha(data.at(0)));
}

void tst_DownloadScheduler::fullDiskStopsTheRowAndSaysSo()
{
    const QList<QByteArray> data = queueRows(1);
    // One byte too few: the task needs the file's 4000 bytes on top of SpaceReserve, so this value
    // must fail and the exact sum, set further down, must pass.
    qint64 free = HttpTask::SpaceReserve + kSize - 1;
    // The hook reads the variable by reference, so the later change to free reaches the same
    // scheduler without setting the hook again.
    m_scheduler->setTaskFreeSpace([&free](const QString &) { return free; });
    QList<PlayListItem *> told;
    connect(m_scheduler.data(), &DownloadScheduler::noSpace, this, [&told](PlayListItem *item) { told << item; });
    m_scheduler->updateTaskInfo();
    QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, 15000);
    // The signal carries the model's own item, which lets a receiver tell which row has stopped.
    QCOMPARE(told.first(), model()->item(0));
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("error"));
    QVERIFY(m_scheduler->taskList().isEmpty());
    // Space is checked before the work file is made, so a refused download leaves nothing behind.
    QVERIFY(!QFile::exists(m_env.music(QStringLiteral("r0")).local_folder));
    // A failure does not start again by itself; once there is room the
    // member starts the row and it downloads.
    m_scheduler->updateTaskInfo();
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("error"));
    free = HttpTask::SpaceReserve + kSize;
    m_scheduler->slot_startStopDownload(0);
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    QCOMPARE(fileSha(m_env.music(QStringLiteral("r0")).local_url), sha(data.at(0)));
    // The second run had room, so the signal was not sent again.
    QCOMPARE(told.size(), 1);
}

void tst_DownloadScheduler::failingCheckRestartsThreeTimes()
{
    queueRows(1);
    const QString path = Environment::servedPath(model()->item(0));
    // Whatever length the task stores, the store keeps another one.
    DbTest::Peek peek(DbTest::dbPath());
    // Whenever the length is written, the trigger puts 1 in its place, so the completion check
    // fails on each run. Its own update does not fire it again, because SQLite leaves recursive
    // triggers off by default. It is kept in the database file and so also acts on the scheduler's
    // connection.
    QVERIFY(peek.exec(QStringLiteral("CREATE TRIGGER wrong_size AFTER UPDATE OF realfilesize ON musicdownlog "
                                     "BEGIN UPDATE musicdownlog SET realfilesize = 1 WHERE id = NEW.id; END")));
    // A single tick is enough: the restarts follow from the failed check and not from later ticks.
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForStatus(0, QStringLiteral("error")));
    int heads = 0;
    for (const RecordedRequest &request : m_env.service().requestsFor(path))
        heads += request.method == "HEAD";
    // Each run sends one HEAD request, so four means the first run plus three restarts. After the
    // last one the row becomes an error instead of going round for ever.
    QCOMPARE(heads, 4);
    QVERIFY(m_scheduler->taskList().isEmpty());
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned")), 0);
    QVERIFY(!QFile::exists(m_env.music(QStringLiteral("r0")).local_url));
}

void tst_DownloadScheduler::completionIntoAFolderThatCannotTakeIt()
{
    const QList<QByteArray> data = queueRows(1);
    const Entity_Music m = m_env.music(QStringLiteral("r0"));
    // A file where the quality folder should be: nothing can be moved in.
    QDir(m_env.finalFolder()).removeRecursively();
    // With a plain file holding the folder's name, the folder can be neither used nor created.
    QVERIFY(writeFile(m_env.finalFolder(), "not a folder"));
    QList<QPair<PlayListItem *, QString>> told;
    connect(m_scheduler.data(), &DownloadScheduler::cannotStore, this,
            [&told](PlayListItem *item, const QString &folder) { told.append({item, folder}); });
    QSignalSpy noSpace(m_scheduler.data(), &DownloadScheduler::noSpace);
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForStatus(0, QStringLiteral("error")));
    // The row alone looks like any failure: the member is told which
    // folder would not take the whole file.
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.first().first, model()->item(0));
    QCOMPARE(told.first().second, QDir::toNativeSeparators(m_env.finalFolder()));
    QVERIFY(noSpace.isEmpty());
    // The failed move keeps the whole work file, its task data and the queue row, while no
    // finished row is written. Together these let a later start finish without downloading again.
    QCOMPARE(fileSha(m.local_folder), sha(data.at(0)));
    QVERIFY(QFile::exists(HttpTask::taskDataPath(m.local_folder)));
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdownlog")), 1);
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned")), 0);

    // Once the folder can take it, start/stop finishes from what is on disk.
    QVERIFY(QFile::remove(m_env.finalFolder()));
    QVERIFY(QDir().mkpath(m_env.finalFolder()));
    // Forgets the first run's requests, so the loop below sees only what the second run sent.
    m_env.service().clearRequests();
    m_scheduler->slot_startStopDownload(0);
    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    QCOMPARE(fileSha(m.local_url), sha(data.at(0)));
    // A HEAD request is allowed, to compare with the server, but a GET would mean that bytes
    // already on disk were fetched again.
    for (const RecordedRequest &request : m_env.service().requests())
        QVERIFY(request.method != "GET");
    QCOMPARE(told.size(), 1);
}

// The member's download folder holds music/<quality>/. What the program made
// below the download folder is made again; a download folder that has gone
// (an unplugged disk, a folder an older copy chose) is not.
void tst_DownloadScheduler::completionAfterFoldersWentAway_data()
{
    // An empty "removed" stands for the download folder itself. It is the one case that must not
    // be made again, so it alone expects the row to fail.
    QTest::addColumn<QString>("removed"); // below the download folder
    QTest::addColumn<bool>("stored");
    QTest::newRow("quality folder") << "music/320k" << true;
    QTest::newRow("music folder") << "music" << true;
    QTest::newRow("download folder itself") << "" << false;
}

void tst_DownloadScheduler::completionAfterFoldersWentAway()
{
    QFETCH(QString, removed);
    QFETCH(bool, stored);

    const QList<QByteArray> data = queueRows(1);
    const Entity_Music m = m_env.music(QStringLiteral("r0"));
    // A download folder of its own, beside the work folder.
    const QString root = QFileInfo(QFileInfo(m.local_url).absolutePath()).absolutePath() + QStringLiteral("/../chosen");
    // Folds the "..", so "<root>/music/../chosen" becomes "<root>/chosen". The path is later
    // compared as text with the folder in the signal, so it has to be in its plain form.
    const QString rootPath = QDir::cleanPath(root);
    const QString localUrl = rootPath + QStringLiteral("/music/320k/r0.mp3");
    QVERIFY(QDir().mkpath(rootPath + QStringLiteral("/music/320k")));
    // Changes the stored row only. The load() further down is needed to bring the new path into
    // the model, which still holds the one from queueRows().
    QVERIFY(DbTest::Peek(DbTest::dbPath()).exec(QStringLiteral("UPDATE musicdownlog SET local_url = ?"), {localUrl}));
    // The full path was made just before, so exactly the named part and what lies below it is
    // missing when the download completes.
    QVERIFY(QDir(removed.isEmpty() ? rootPath : rootPath + QLatin1Char('/') + removed).removeRecursively());
    load();
    QList<QString> told;
    connect(m_scheduler.data(), &DownloadScheduler::cannotStore, this,
            [&told](PlayListItem *, const QString &folder) { told.append(folder); });

    m_scheduler->updateTaskInfo();
    if (stored) {
        QVERIFY(waitForCount(0));
        QCOMPARE(fileSha(localUrl), sha(data.at(0)));
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned")), 1);
        QVERIFY(told.isEmpty());
    } else {
        QVERIFY(waitForStatus(0, QStringLiteral("error")));
        // The missing download folder must stay missing: making it again could put the file on the
        // wrong disk, under the mount point of an unplugged one.
        QVERIFY(!QFileInfo::exists(rootPath));
        // The signal names the folder the file was meant for, music/320k, and not the parent that
        // has gone.
        QCOMPARE(told, QList<QString>({QDir::toNativeSeparators(rootPath + QStringLiteral("/music/320k"))}));
        // The whole file waits in the work folder for the folder to return.
        QCOMPARE(fileSha(m.local_folder), sha(data.at(0)));
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned")), 0);
        QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdownlog")), 1);
    }
}

// A name held by another finished track is kept and the new file gets a number, starting at 2. A
// file that no finished track refers to is replaced. The choice depends on the store, not on
// whether a file exists.
void tst_DownloadScheduler::completionOntoAnotherTracksName()
{
    const QList<QByteArray> data = queueRows(2);
    const Entity_Music mine = m_env.music(QStringLiteral("r0"));
    // A finished track of another key holds r0's final name; a stray file
    // that no track owns lies at r1's.
    Entity_Music other = m_env.music(QStringLiteral("other"));
    // Gives the other track the path that r0 is about to need, before anything starts.
    other.local_url = mine.local_url;
    QVERIFY(m_env.store()->insertMusicDownloaded(&other));
    const QByteArray otherBytes = pattern(123, 99);
    QVERIFY(writeFile(mine.local_url, otherBytes));
    const Entity_Music second = m_env.music(QStringLiteral("r1"));
    QVERIFY(writeFile(second.local_url, "stray"));

    m_scheduler->updateTaskInfo();
    QVERIFY(waitForCount(0));
    QCOMPARE(fileSha(mine.local_url), sha(otherBytes));
    const QString numbered = m_env.finalFolder() + QStringLiteral("/r0 (2).mp3");
    QCOMPARE(fileSha(numbered), sha(data.at(0)));
    // The finished row must hold the numbered path, not the one first planned, or the library
    // would open the other track's file.
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdowned WHERE musickey = 'r0_320k' AND local_url LIKE '%r0 (2).mp3'")), 1);
    QVERIFY(m_env.store()->checkIsExistFolderMusic(1, numbered));
    QCOMPARE(fileSha(second.local_url), sha(data.at(1)));
}

void tst_DownloadScheduler::unsafeNamesAreErrors_data()
{
    // "@F@" is the row's quality folder (music/320k), "@W@" the download
    // cache folder, "@R@" the folder both lie in.
    QTest::addColumn<QString>("finalPath");
    QTest::addColumn<QString>("workPath");
    // A good path for each side. Each row pairs one of them with a bad one, so an error can come
    // only from the path being tested.
    const QString final = QStringLiteral("@F@/ok.mp3");
    const QString work = QStringLiteral("@W@/ok");
    QTest::newRow("work file ..") << final << "@W@/..";
    QTest::newRow("final path is a folder") << "@F@/" << work;
    // The hex escape ends at the dot, which is no hex digit, so the name holds exactly one control
    // character between "a" and ".mp3".
    QTest::newRow("control character") << QStringLiteral("@F@/a\x01.mp3") << work;
    QTest::newRow("final path elsewhere") << "@R@/elsewhere/ok.mp3" << work;
    QTest::newRow("final path nested") << "@F@/sub/ok.mp3" << work;
    // The quality folder is two levels below the shared folder, so three steps up lead outside it:
    // 320k to music, music to the root, and the root to its parent. A check that only compares the
    // start of the text would accept this path.
    QTest::newRow("final path climbs out") << "@F@/../../../ok.mp3" << work;
    QTest::newRow("final path relative") << "music/320k/ok.mp3" << work;
    QTest::newRow("final path in another quality's folder") << "@R@/music/64k/ok.mp3" << work;
    QTest::newRow("work file elsewhere") << final << "@R@/elsewhere/ok";
    QTest::newRow("work file nested") << final << "@W@/sub/ok";
    QTest::newRow("work file climbs out") << final << "@W@/../elsewhere/ok";
    QTest::newRow("work file relative") << final << "download_cache/ok";
}

void tst_DownloadScheduler::unsafeNamesAreErrors()
{
    QFETCH(QString, finalPath);
    QFETCH(QString, workPath);
    const QString root = QFileInfo(m_env.workFolder()).path();
    // Puts the real folders in place of the markers, in both paths. The two relative rows have no
    // marker in the bad path, so it stays relative.
    for (QString *path : {&finalPath, &workPath}) {
        path->replace(QStringLiteral("@F@"), m_env.finalFolder());
        path->replace(QStringLiteral("@W@"), m_env.workFolder());
        path->replace(QStringLiteral("@R@"), root);
    }
    // A file where the row's work file would be: a delete of the row must
    // not reach it when the path lies outside the cache folder.
    const QString outside = root + QStringLiteral("/elsewhere/ok");
    QVERIFY(writeFile(outside, "keep"));
    Entity_Music m = m_env.music(QStringLiteral("unsafe"));
    m.local_url = finalPath;
    m.local_folder = workPath;
    QVERIFY(m_env.store()->insertMusicDownloadLog(&m));
    // The file is really on offer, so the error below cannot come from a failed request. It must
    // come from the check of the paths.
    m_env.service().setFile(QStringLiteral("/high/") + m.upload_url, pattern(kSize));
    load();
    m_scheduler->updateTaskInfo();
    // Checked without a wait: the tick refuses the row before making a task or sending a request.
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("error"));
    QVERIFY(m_scheduler->taskList().isEmpty());
    QVERIFY(m_env.service().requests().isEmpty());
    // Deleting a row normally removes its work files, so the same path check has to hold here. The
    // row must go, but its unsafe path must not be followed.
    m_scheduler->slot_deleteDownload(0);
    QCOMPARE(model()->count(), 0);
    QVERIFY(QDir(m_env.workFolder()).exists() == false || QDir(m_env.workFolder()).isEmpty());
    QCOMPARE(readFile(outside), QByteArray("keep"));
}

// The address "all" must be taken as an ordinary one: deleting that row takes the store from two
// rows to one, not to none. Row 0 is the one to delete because it was inserted first.
void tst_DownloadScheduler::deletingRowAddressedAllKeepsOthers()
{
    Entity_Music all = m_env.music(QStringLiteral("all"));
    all.upload_url = QStringLiteral("all");
    QVERIFY(m_env.store()->insertMusicDownloadLog(&all));
    QScopedPointer<PlayListItem> keep(m_env.queue(QStringLiteral("keep")));
    load();
    QCOMPARE(model()->count(), 2);
    m_scheduler->slot_deleteDownload(0);
    QCOMPARE(model()->count(), 1);
    QCOMPARE(rowCount(QStringLiteral("SELECT count(*) FROM musicdownlog")), 1);
    QCOMPARE(storedStatus(keep->value(PlayListItem::UploadUrl)), QStringLiteral("waiting"));
}

// A "_mata" or "_tag" file is removed only if neither a work file nor a queued row belongs to it.
// "gone" has neither, "other" has a work file, and the "kept" row has a row but no work file yet.
void tst_DownloadScheduler::orphanTaskDataIsRemoved()
{
    // Left by a program ended between a completion's commit and the task
    // data file's removal: no row, no work file.
    QScopedPointer<PlayListItem> queued(m_env.queue(QStringLiteral("kept")));
    m_env.service().setFile(Environment::servedPath(queued.data()), pattern(kSize), "application/octet-stream", 1000);
    const QString folder = m_env.workFolder();
    const QString orphan = folder + QStringLiteral("/gone.mp3_mata");
    const QString withWork = folder + QStringLiteral("/other.mp3_mata");
    const QString rowData = HttpTask::taskDataPath(queued->value(PlayListItem::LocalFolder));
    QVERIFY(writeFile(orphan, ";0,0,10,10"));
    QVERIFY(writeFile(withWork, ";0,0,10,5"));
    QVERIFY(writeFile(folder + QStringLiteral("/other.mp3"), "01234"));
    QVERIFY(writeFile(rowData, ";0,0,4000,0"));
    // The server's tag kept beside the records goes and stays with them.
    const QString orphanTag = folder + QStringLiteral("/gone.mp3_tag");
    const QString tagWithWork = folder + QStringLiteral("/other.mp3_tag");
    const QString rowTag = HttpTask::versionPath(queued->value(PlayListItem::LocalFolder));
    // A queued row's work file whose name looks like a tag is not one.
    const QString workLikeTag = folder + QStringLiteral("/odd_tag");
    for (const QString &path : {orphanTag, tagWithWork, rowTag, workLikeTag})
        QVERIFY(writeFile(path, "\"v1\""));
    QScopedPointer<PlayListItem> odd(m_env.queue(QStringLiteral("odd")));
    load();
    // The rows are stopped so that the tick starts no task, which would change the files being
    // checked.
    for (PlayListItem *item : model()->items()) {
        item->setValue(PlayListItem::Status, QStringLiteral("stop"));
        // Only the model's item is changed, after the load. "odd_tag" would look like a tag left
        // over from "odd", and it is kept only because a row names it as its work file.
        if (item->value(PlayListItem::MusicKey) == odd->value(PlayListItem::MusicKey))
            item->setValue(PlayListItem::LocalFolder, workLikeTag);
    }
    m_scheduler->updateTaskInfo();
    QVERIFY(!QFile::exists(orphan));
    QVERIFY(QFile::exists(withWork));
    QVERIFY(QFile::exists(rowData));
    QVERIFY(!QFile::exists(orphanTag));
    QVERIFY(QFile::exists(tagWithWork));
    QVERIFY(QFile::exists(rowTag));
    QVERIFY(QFile::exists(workLikeTag));
}

// Ticks are counted from a new scheduler. The first backup comes on tick 3101 and the next on
// 6202, which is another 3101 later. The queue is empty, so the ticks only do their chores.
void tst_DownloadScheduler::backupTicks()
{
    load();
    const QString backup = DbTest::bkPath();
    QFile::remove(backup);
    for (int tick = 1; tick <= 3100; ++tick)
        m_scheduler->updateTaskInfo();
    QVERIFY(!QFile::exists(backup));
    m_scheduler->updateTaskInfo();   // 3101
    QVERIFY(QFile::exists(backup));
    // Removed so that the second backup can be told from the first. The loop below then runs 3100
    // ticks, one short of the next backup.
    QVERIFY(QFile::remove(backup));
    for (int tick = 3102; tick <= 6201; ++tick)
        m_scheduler->updateTaskInfo();
    QVERIFY(!QFile::exists(backup));
    m_scheduler->updateTaskInfo();   // 6202
    QVERIFY(QFile::exists(backup));
}

void tst_DownloadScheduler::installerReportOnce()
{
    // The service never answers; the ticks go on meanwhile and nothing is
    // sent twice.
    GlobalVariables::mac_address = QStringLiteral("00:11:22:33:44:55");
    QVERIFY(writeFile(DatabaseManager::dataFolder() + QStringLiteral("/affiliates.dat"), "SonviSetup_chan7.exe\n"));
    const QString report = QStringLiteral("/yiJian.asp");
    // A request that hangs keeps the report under way for the rest of the test, which is what
    // could tempt a later tick to send it again.
    m_env.service().setFailure(report, FakeService::Hang);
    load();
    for (int tick = 1; tick <= 180; ++tick)
        m_scheduler->updateTaskInfo();
    QVERIFY(!m_scheduler->reportWatcher()->isRunning());
    // Lets the thread pool finish first, so that a count of 0 means nothing was sent and not that
    // a request was still on its way.
    QVERIFY(PoolWait::drained());
    QCOMPARE(m_env.service().requestsFor(report).size(), 0);
    m_scheduler->updateTaskInfo();   // 181
    // The report goes out on another thread, so its arrival is waited for and not checked right
    // after tick 181.
    QVERIFY(m_env.service().waitForRequests(1, 30000, report));
    for (int tick = 182; tick <= 400; ++tick)
        m_scheduler->updateTaskInfo();
    // The ticks have gone on while the request is still open, so the report does not hold up the
    // scheduler.
    QVERIFY(m_scheduler->reportWatcher()->isRunning());
    // Gives a wrongly sent second request time to reach the server before the count.
    QTest::qWait(200);
    QCOMPARE(m_env.service().requestsFor(report).size(), 1);
    // The service is shared by the tests, so the hang is lifted again.
    m_env.service().clearFailures();
}

void tst_DownloadScheduler::vipReminder_data()
{
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("reminded");
    // The dates are worked out from today, so the rows keep their meaning on whatever day the test
    // runs. The line falls between 29 days, which reminds, and 30, which does not.
    const QDate today = QDate::currentDate();
    const QString format = QStringLiteral("yyyy-MM-dd");
    QTest::newRow("29 days") << "1" << today.addDays(29).toString(format) << true;
    QTest::newRow("30 days") << "1" << today.addDays(30).toString(format) << false;
    QTest::newRow("past") << "1" << today.addDays(-3).toString(format) << true;
    // A date not written as yyyy-MM-dd counts as due, even though this one names a fixed day that
    // could be far off. An empty date is treated the same way.
    QTest::newRow("unreadable") << "1" << "31/12/2030" << true;
    QTest::newRow("empty") << "1" << "" << true;
    // Two days would be close enough to remind, so only the VIP flag can keep this row quiet.
    QTest::newRow("not a VIP") << "0" << today.addDays(2).toString(format) << false;
}

void tst_DownloadScheduler::vipReminder()
{
    QFETCH(QString, vip);
    QFETCH(QString, date);
    QFETCH(bool, reminded);
    GlobalVariables::currentUserInfo->HYVIP = vip;
    GlobalVariables::currentUserInfo->VIPdate = date;
    load();
    QSignalSpy reminder(m_scheduler.data(), &DownloadScheduler::vipReminderDue);
    for (int tick = 1; tick <= 310; ++tick)
        m_scheduler->updateTaskInfo();
    // Nothing may be sent in the first 310 ticks; the decision falls on tick 311.
    QCOMPARE(reminder.size(), 0);
    m_scheduler->updateTaskInfo();   // 311
    QCOMPARE(reminder.size(), reminded ? 1 : 0);
    // Decided once: a member who becomes due later is not looked at again.
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    GlobalVariables::currentUserInfo->VIPdate.clear();
    for (int tick = 312; tick <= 700; ++tick)
        m_scheduler->updateTaskInfo();
    QCOMPARE(reminder.size(), reminded ? 1 : 0);
}

// The tests need an event loop for the network and the signals but no window system, so they run
// under a QCoreApplication. The moc include below is needed because the Q_OBJECT class is declared
// in this source file.
QTEST_GUILESS_MAIN(tst_DownloadScheduler)
#include "tst_downloadscheduler.moc"
