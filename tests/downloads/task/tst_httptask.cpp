// The download task against the fake media server: addresses and headers,
// the HEAD rules, resuming from every kind of task data file, servers that
// misbehave on a fresh start and on a resume, progress on a clock of the
// test's own, and a file past 4 GiB offsets' 32-bit limits. Every
// completion is checked byte for byte with SHA-256.

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "../downloadtestsupport.h"
#include "downloads/engine/freespace.h"
#include "downloads/engine/httpthread.h"

using namespace DownloadTest;

namespace {

// The expected Range values and the task data records in the tables below spell this length out as
// 800, as in "Bytes=300-800" and ";0,0,800,300", so changing it here means changing them too.
constexpr int kSize = 800;

// Runs (or reruns) the task until it reports its end. False when it never
// does.
bool runToEnd(HttpTask &task, bool *error, int timeoutMs = 30000)
{
    // The spy has to exist before run(), since an end reported from inside run() would otherwise
    // be missed. For the same reason isEmpty() is asked before wait(), which reacts only to a
    // signal that arrives while it is waiting. On a time-out *error stays as the caller set it.
    QSignalSpy spy(&task, &HttpTask::signal_taskFinished);
    task.run();
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return false;
    *error = spy.first().at(1).toBool();
    return true;
}

// Lists the Range header of each GET for the path, in the order the service returns its requests.
// HEADs are left out, and a GET without the header adds an empty string, so an unexpected plain
// GET still shows up in a comparison.
QStringList rangesAsked(FakeService &service, const QString &path)
{
    QStringList ranges;
    for (const RecordedRequest &request : service.requestsFor(path)) {
        if (request.method == "GET")
            ranges << QString::fromLatin1(request.headers.value("range"));
    }
    return ranges;
}

int headsFor(FakeService &service, const QString &path)
{
    int heads = 0;
    // The comparison adds 1 for a HEAD and 0 for another method.
    for (const RecordedRequest &request : service.requestsFor(path))
        heads += request.method == "HEAD";
    return heads;
}

} // namespace

// Most tests share one course: queue a row in the store, put a file and its quirks on the fake
// server, run an HttpTask over the row, then check the requests the server recorded as well as the
// files on disk. Checking both matters, because a right file can also come from a wrong request.
class tst_HttpTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_env.start()); }
    // Qt Test calls this before each test function and again before each row of a data-driven one,
    // so rows of a table do not see one another's store.
    void init() { QVERIFY(m_env.freshStore()); }
    void cleanupTestCase() { m_env.stop(); }

    void requestAddress_data();
    void requestAddress();
    void qualityChoosesServerList_data();
    void qualityChoosesServerList();
    void rangeRequestHeaders();
    void headAnswers_data();
    void headAnswers();
    void notServedFallsBackToNoLinkServer();
    void stopBeforeHeadAnswer();
    void resetForgetsOnlyThePartialDownload();
    void resume_data();
    void resume();
    void fileChangedWhilePaused_data();
    void fileChangedWhilePaused();
    void misbehavingServer_data();
    void misbehavingServer();
    void progressOncePerSecond();
    void noProgressWithinASecondOfTheHead();
    void resumePast4GiB();
    void freeSpaceBeforeTheStart_data();
    void freeSpaceBeforeTheStart();
    void freeSpaceAsItGrows();
    void fileSystemsOwnAnswer();

private:
    Environment m_env;
};

// "address" becomes the QUrl, "text" is the address in its written form, which may be empty, and
// "host" is the Host header expected for the same QUrl.
void tst_HttpTask::requestAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("host");

    QTest::newRow("port and blank kept, blank encoded")
        << "http://media.example:8080/2016/a b.mp3" << "http://media.example:8080/2016/a b.mp3"
        << "http://media.example:8080/2016/a%20b.mp3" << QByteArray("media.example:8080");
    // Port 80 is the default for http, so it goes from the address as well as from the header,
    // whereas 8080 in the row above stays in both.
    QTest::newRow("default port dropped from Host")
        << "http://media.example:80/x.mp3" << "" << "http://media.example/x.mp3" << QByteArray("media.example");
    QTest::newRow("&=: stay as they are")
        << "http://m.example/a&b=c:d.mp3" << "" << "http://m.example/a&b=c:d.mp3" << QByteArray("m.example");
    // Encoding without decoding first would turn each percent sign into %25, giving "%25E6" where
    // "%E6" is expected.
    QTest::newRow("percent-encoded path is decoded once and re-encoded")
        << "http://m.example/%E6%9B%B2%20x.mp3" << "" << "http://m.example/%E6%9B%B2%20x.mp3" << QByteArray("m.example");
    // The path comes from the address and the query from the text. Of "?a=1?k=2" only the part
    // from the last question mark on, "?k=2", is kept.
    QTest::newRow("query after the last question mark")
        << "http://m.example/x.mp3" << "http://m.example/x.mp3?a=1?k=2" << "http://m.example/x.mp3?k=2"
        << QByteArray("m.example");
}

void tst_HttpTask::requestAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QByteArray, host);
    // TolerantMode accepts the raw blank in the first row and encodes it; strict parsing would
    // reject that address.
    const QUrl url = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    QCOMPARE(QString::fromUtf8(HttpThread::requestAddress(url, text).toEncoded()), expected);
    QCOMPARE(HttpThread::hostHeader(url), host);
}

// The prefix says which server list the format must lead to. A flag of 2 marks a list as ciphered,
// and the two rows that use it put it on the list their format picks, so the task has to get
// through that form to reach the server.
void tst_HttpTask::qualityChoosesServerList_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("lowFlag");
    QTest::addColumn<int>("highFlag");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("64k, plain list") << "64k" << 1 << 1 << "/low/";
    QTest::newRow("64k, ciphered list") << "64k" << 2 << 1 << "/low/";
    // The comparison is case-sensitive: only "64k" exactly picks the low list, and other words,
    // the empty one included, go to the high list.
    QTest::newRow("64K is not 64k") << "64K" << 1 << 1 << "/high/";
    QTest::newRow("320k") << "320k" << 1 << 2 << "/high/";
    QTest::newRow("flac") << "flac" << 1 << 1 << "/high/";
    QTest::newRow("no word") << "" << 1 << 1 << "/high/";
}

void tst_HttpTask::qualityChoosesServerList()
{
    QFETCH(QString, format);
    QFETCH(int, lowFlag);
    QFETCH(int, highFlag);
    QFETCH(QString, prefix);
    // The flags are global, so they are set before the row is queued and the task is made, and
    // hold for whatever reads them after that.
    GlobalVariables::lowSecurity = lowFlag;
    GlobalVariables::highSecurity = highFlag;
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("q"), format));
    QVERIFY(row);
    const QByteArray data = pattern(kSize, 3);
    // The file is served under the expected prefix only, so a task that picks the other list finds
    // nothing at its address and ends with an error.
    const QString path = prefix + row->value(PlayListItem::UploadUrl);
    m_env.service().setFile(path, data);
    HttpTask task(row.data());
    bool error = true;
    QVERIFY(runToEnd(task, &error));
    // Put back before the checks that follow, because a failed QVERIFY or QCOMPARE returns from
    // the function at once and later tests would run with these values.
    GlobalVariables::lowSecurity = 1;
    GlobalVariables::highSecurity = 1;
    QVERIFY(!error);
    // One HEAD is enough here: 800 bytes is not the 1308 that sends a task on to the no-link
    // server.
    QCOMPARE(headsFor(m_env.service(), path), 1);
    QCOMPARE(fileSha(row->value(PlayListItem::LocalFolder)), sha(data));
    // The task stores the length the server announced.
    QCOMPARE(m_env.store()->getMusicDownloadedRealSize(row->value(PlayListItem::UploadUrl)), qint64(kSize));
}

void tst_HttpTask::rangeRequestHeaders()
{
    // A blank in the track's address travels as %20 to the same port.
    Entity_Music m = m_env.music(QStringLiteral("h"));
    m.upload_url = QStringLiteral("2016/a b.mp3");
    QVERIFY(m_env.store()->insertMusicDownloadLog(&m));
    // value(0) gives a null pointer when the list is empty, which the check below turns into a
    // plain failure instead of a crash. The scoped pointer owns the row.
    QScopedPointer<PlayListItem> row(m_env.store()->getMusicDownloadLogList().value(0));
    QVERIFY(row);
    const QByteArray data = pattern(kSize, 4);
    m_env.service().setFile(QStringLiteral("/high/2016/a b.mp3"), data);
    HttpTask task(row.data());
    bool error = true;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(!error);
    QCOMPARE(fileSha(row->value(PlayListItem::LocalFolder)), sha(data));

    const QList<RecordedRequest> requests = m_env.service().requestsFor(QStringLiteral("/high/2016/a b.mp3"));
    // One HEAD for the length and then one GET for the whole file. The checks below rely on this
    // order, with the GET at index 1.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).method, QByteArray("HEAD"));
    const RecordedRequest &get = requests.at(1);
    // The service files requests under the decoded path, as the lookup above shows, so the
    // encoding that really travelled can be checked only on the raw target.
    QCOMPARE(get.rawTarget, QByteArray("/high/2016/a%20b.mp3"));
    // The end of the range is the file's length, 800, not the last byte's index, 799. HTTP ranges
    // include their end, and a server cuts an end past the last byte back to the file, so the
    // answer is still 800 bytes. The comparison is exact, down to the capital B.
    QCOMPARE(get.headers.value("range"), QByteArray("Bytes=0-800"));
    QCOMPARE(get.headers.value("host"), QByteArray("127.0.0.1:") + QByteArray::number(m_env.service().port()));
    QCOMPARE(get.headers.value("accept"), QByteArray("*/*"));
    QCOMPARE(get.headers.value("user-agent"), QByteArray("getit/0.1"));
    // Our four headers keep their order among whatever the network stack adds.
    QStringList ours;
    // Header names are case-insensitive, so they are lowered before the comparison. Names outside
    // the four are skipped, which lets the network stack put its own anywhere between them.
    for (const QByteArray &name : get.headerNames) {
        const QByteArray lower = name.toLower();
        if (lower == "range" || lower == "host" || lower == "accept" || lower == "user-agent")
            ours << QString::fromLatin1(lower);
    }
    QCOMPARE(ours, QStringList({"range", "host", "accept", "user-agent"}));
}

// A headStatus of 0 leaves the status alone, and a headLength of -2 leaves the file's own length,
// -1 sends none and 0 sends a zero. The 404 row needs no quirk: with served false there is simply
// no file at the path.
void tst_HttpTask::headAnswers_data()
{
    QTest::addColumn<int>("headStatus");     // -1: the server never answers
    QTest::addColumn<qint64>("headLength");
    QTest::addColumn<bool>("served");
    QTest::newRow("404") << 0 << qint64(-2) << false;
    QTest::newRow("redirect") << 302 << qint64(-2) << true;
    QTest::newRow("server error") << 500 << qint64(-2) << true;
    QTest::newRow("no length") << 0 << qint64(-1) << true;
    QTest::newRow("zero length") << 0 << qint64(0) << true;
    QTest::newRow("no answer (idle time-out)") << -1 << qint64(-2) << true;
}

// Each row must end in an error without a GET and without a trace on disk, since the task has no
// usable length to plan its ranges from.
void tst_HttpTask::headAnswers()
{
    QFETCH(int, headStatus);
    QFETCH(qint64, headLength);
    QFETCH(bool, served);
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("head")));
    const QString path = Environment::servedPath(row.data());
    if (served)
        m_env.service().setFile(path, pattern(kSize));
    FakeFileQuirks quirks;
    // -1 has a meaning in this table only, so it is raised to 0 here and becomes a hanging answer
    // through setFailure below.
    quirks.headStatus = qMax(0, headStatus);
    quirks.headLength = headLength;
    m_env.service().setFileQuirks(path, quirks);
    if (headStatus < 0)
        m_env.service().setFailure(path, FakeService::Hang);

    HttpTask task(row.data());
    // Preset to the value that would fail the check, so that the result has to come from the
    // signal.
    bool error = false;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(error);
    QVERIFY(rangesAsked(m_env.service(), path).isEmpty());
    QVERIFY(!QFile::exists(row->value(PlayListItem::LocalFolder)));
    // A task data file left behind here would be read by the next start of the row, so its absence
    // counts as much as that of the work file.
    QVERIFY(!QFile::exists(HttpTask::taskDataPath(row->value(PlayListItem::LocalFolder))));
}

void tst_HttpTask::notServedFallsBackToNoLinkServer()
{
    // A 1308-byte answer means "not served here": one HEAD to the primary
    // server, then up to three to the no-link server.
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("nolink")));
    const QString primary = Environment::servedPath(row.data());
    const QString noLink = QStringLiteral("/nolink/") + row->value(PlayListItem::UploadUrl);
    // The two bodies have the same length but different seeds. The length alone makes the task
    // treat both as "not served here".
    m_env.service().setFile(primary, pattern(1308, 5));
    m_env.service().setFile(noLink, pattern(1308, 6));
    {
        // The block ends the first task before a second one is made for the same row.
        HttpTask task(row.data());
        bool error = false;
        QVERIFY(runToEnd(task, &error));
        QVERIFY(error);
        QCOMPARE(headsFor(m_env.service(), primary), 1);
        // The no-link server gives the 1308-byte answer too, so its three tries are used up and
        // the task ends in an error without having asked for a byte.
        QCOMPARE(headsFor(m_env.service(), noLink), 3);
        QVERIFY(rangesAsked(m_env.service(), noLink).isEmpty());
    }
    // Without this the counts and ranges of the first run would mix with those of the second.
    m_env.service().clearRequests();
    // One byte more than the length that means "not served here" is a real file. The primary
    // server still answers 1308, so the second run has to reach this file through the same
    // fallback.
    const QByteArray data = pattern(1309, 7);
    m_env.service().setFile(noLink, data);
    HttpTask task(row.data());
    bool error = true;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(!error);
    QCOMPARE(rangesAsked(m_env.service(), noLink), QStringList{"Bytes=0-1309"});
    QCOMPARE(fileSha(row->value(PlayListItem::LocalFolder)), sha(data));
}

void tst_HttpTask::stopBeforeHeadAnswer()
{
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("late")));
    const QString path = Environment::servedPath(row.data());
    m_env.service().setFile(path, pattern(kSize));
    // The length's answer comes only after the stop.
    m_env.service().holdNext(path);
    HttpTask task(row.data());
    QSignalSpy finished(&task, &HttpTask::signal_taskFinished);
    task.run();
    // A held count of 1 shows that the HEAD has reached the server and its answer is being kept
    // back, so the stop below falls exactly between question and answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_env.service().heldCount(), 1, 30000);
    task.stopDownload();
    // Stopping while the length is still awaited leaves the state at Started.
    QCOMPARE(task.state(), int(HttpTask::Started));
    m_env.service().releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(m_env.service().heldCount(), 0, 30000);
    // What a task that had not let go would do with the answer shows here.
    QTest::qWait(800);
    // A stopped task does not report an end, so whoever stops it must not wait for
    // signal_taskFinished.
    QVERIFY(finished.isEmpty());
    QVERIFY(rangesAsked(m_env.service(), path).isEmpty());
    QVERIFY(!QFile::exists(row->value(PlayListItem::LocalFolder)));
    QVERIFY(!QFile::exists(HttpTask::taskDataPath(row->value(PlayListItem::LocalFolder))));
}

// LocalFolder holds the path of the work file and LocalUrl the final path. A reset may delete the
// work file and its task data file, but not what lies at the final path.
void tst_HttpTask::resetForgetsOnlyThePartialDownload()
{
    // Half of the track is on disk, and the final path already holds a
    // finished file (another track's, or this one's from before).
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("reset")));
    const QString path = Environment::servedPath(row.data());
    const QByteArray data = pattern(kSize, 21);
    m_env.service().setFile(path, data);
    const QString workPath = row->value(PlayListItem::LocalFolder);
    const QString finalPath = row->value(PlayListItem::LocalUrl);
    const QByteArray finished = pattern(500, 22);
    QVERIFY(writeFile(workPath, data.left(400)));
    // The record says that part 0 runs from 0 to 800 and has reached 400, which matches the 400
    // bytes just written. Without the reset the next run would ask for "Bytes=400-800".
    QVERIFY(writeFile(HttpTask::taskDataPath(workPath), ";0,0,800,400"));
    QVERIFY(writeFile(finalPath, finished));

    HttpTask task(row.data());
    // The reset comes before the task has run, so it has to find the files through the row rather
    // than through a transfer in progress.
    task.resetDownload();
    QVERIFY(!QFile::exists(workPath));
    QVERIFY(!QFile::exists(HttpTask::taskDataPath(workPath)));
    QCOMPARE(readFile(finalPath), finished);

    // The next run starts from the first byte and leaves the final path alone.
    bool error = true;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(!error);
    QCOMPARE(rangesAsked(m_env.service(), path), QStringList{"Bytes=0-800"});
    QCOMPARE(fileSha(workPath), sha(data));
    QCOMPARE(readFile(finalPath), finished);
}

// A record is ";index,start,end,current", where end is one past the last byte and current is the
// next byte to fetch, so ";1,400,800,500" leads to "Bytes=500-800". Records are used only if they
// parse, join up from 0 to the announced length and claim no more than the work file holds;
// otherwise the download starts at byte 0.
void tst_HttpTask::resume_data()
{
    QTest::addColumn<QByteArray>("side");      // null: no task data file
    QTest::addColumn<QString>("work");         // "full", "short" (first 300 bytes) or "missing"
    QTest::addColumn<QStringList>("ranges");   // the GETs' Range values
    QTest::addColumn<bool>("fails");

    const QStringList anew{"Bytes=0-800"};
    QTest::newRow("no data file") << QByteArray() << "full" << anew << false;
    // An empty array made from "" is not null, so this row writes an empty data file, while the
    // row above writes none.
    QTest::newRow("empty") << QByteArray("") << "full" << anew << false;
    QTest::newRow("300 of 800, full") << QByteArray(";0,0,800,300") << "full" << QStringList{"Bytes=300-800"} << false;
    // 300 bytes on disk are just enough for a position of 300; the bytes past it are what the GET
    // fetches.
    QTest::newRow("300 of 800, short") << QByteArray(";0,0,800,300") << "short" << QStringList{"Bytes=300-800"} << false;
    QTest::newRow("300 of 800, missing") << QByteArray(";0,0,800,300") << "missing" << anew << false;
    // The position equals the end and the work file is full, so the task completes without a GET.
    // The two rows after it claim the same with too few bytes on disk and start over.
    QTest::newRow("done, full") << QByteArray(";0,0,800,800") << "full" << QStringList() << false;
    QTest::newRow("done, short") << QByteArray(";0,0,800,800") << "short" << anew << false;
    QTest::newRow("done, missing") << QByteArray(";0,0,800,800") << "missing" << anew << false;
    // Position 900 lies past the part's end at 800, so the whole record is dropped rather than cut
    // back to 800.
    QTest::newRow("past the end") << QByteArray(";0,0,800,900") << "full" << anew << false;
    QTest::newRow("three fields") << QByteArray(";0,0,800") << "full" << anew << false;
    QTest::newRow("negative start") << QByteArray(";0,-1,800,300") << "full" << anew << false;
    QTest::newRow("end 0") << QByteArray(";0,0,0,0") << "full" << anew << false;
    QTest::newRow("letters") << QByteArray(";0,a,800,300") << "full" << anew << false;
    QTest::newRow("binary") << QByteArray("\x01\xff\xfe;0,0,\x80") << "full" << anew << false;
    // Without the line break these two records would be good: they meet at 400 and end at 800. The
    // break alone makes the file unreadable as records.
    QTest::newRow("line break") << QByteArray(";0,0,400,400\n;1,400,800,600") << "full" << anew << false;
    // Bytes 300 to 399 belong to neither record. In the next row bytes 400 to 499 belong to both,
    // which is refused as well.
    QTest::newRow("two records, gap") << QByteArray(";0,0,300,300;1,400,800,400") << "full" << anew << false;
    QTest::newRow("two records, overlap") << QByteArray(";0,0,500,500;1,400,800,400") << "full" << anew << false;
    QTest::newRow("two records, exact cover") << QByteArray(";0,0,400,100;1,400,800,500") << "full"
                                              << QStringList{"Bytes=100-400", "Bytes=500-800"} << false;
    // A finished part gets no request of its own, so only the second part's remaining bytes are
    // asked for.
    QTest::newRow("two records, one done") << QByteArray(";0,0,400,400;1,400,800,600") << "full"
                                           << QStringList{"Bytes=600-800"} << false;
    // The second record stands at 600 while the work file has 300 bytes, so even the finished
    // first part, which claims 400, cannot be kept.
    QTest::newRow("two records, work file short of them") << QByteArray(";0,0,400,400;1,400,800,600") << "short"
                                                          << anew << false;
    // These six parts join up without a gap and reach 800, so it is their number that makes the
    // task start over.
    QTest::newRow("six records")
        << QByteArray(";0,0,100,100;1,100,200,200;2,200,300,300;3,300,400,400;4,400,500,500;5,500,800,500") << "full"
        << anew << false;
    // The record covers 0 to 700 while the HEAD says 800, so it describes a file of another
    // length.
    QTest::newRow("end is not the HEAD length") << QByteArray(";0,0,700,300") << "full" << anew << false;
    // "dir" is not file content: resume() makes a directory of that name in its place. A data file
    // that exists but cannot be read is an error, not a reason to start over, so no GET goes out.
    QTest::newRow("unreadable") << QByteArray("dir") << "full" << QStringList() << true;
}

void tst_HttpTask::resume()
{
    QFETCH(QByteArray, side);
    QFETCH(QString, work);
    QFETCH(QStringList, ranges);
    QFETCH(bool, fails);

    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("resume")));
    const QString path = Environment::servedPath(row.data());
    const QByteArray data = pattern(kSize, 9);
    m_env.service().setFile(path, data);
    const QString workPath = row->value(PlayListItem::LocalFolder);
    const QString sidePath = HttpTask::taskDataPath(workPath);
    if (work == QLatin1String("full"))
        QVERIFY(writeFile(workPath, data));
    else if (work == QLatin1String("short"))
        QVERIFY(writeFile(workPath, data.left(300)));
    if (side == "dir")
        QVERIFY(QDir().mkpath(sidePath));   // exists, cannot be read as a file
    else if (!side.isNull())
        QVERIFY(writeFile(sidePath, side));

    HttpTask task(row.data());
    bool error = !fails;
    QVERIFY(runToEnd(task, &error));
    QCOMPARE(error, fails);
    QStringList asked = rangesAsked(m_env.service(), path);
    // Two parts may be asked for in either order, so the list is sorted as text and the table
    // gives its ranges in that order.
    asked.sort();
    // A work file that was full from the start matches the checksum even if too little was
    // fetched, so for those rows this comparison is the real proof.
    QCOMPARE(asked, ranges);
    if (fails) {
        // Nothing was touched; once the file is readable again the track
        // downloads whole.
        QCOMPARE(readFile(workPath), data);
        // Removing the directory clears the way for a normal task data file; the second task then
        // finds none and downloads from the first byte.
        QVERIFY(QDir(sidePath).removeRecursively());
        HttpTask again(row.data());
        QVERIFY(runToEnd(again, &error));
        QVERIFY(!error);
    }
    QCOMPARE(fileSha(workPath), sha(data));
    // The data file now says the whole file is on disk.
    QCOMPARE(readFile(sidePath).count(';') >= 1, true);
    QString word = QString::fromLatin1(readFile(sidePath));
    QList<TaskRangeRecord> records;
    QVERIFY(HttpTask::parseRecords(word, &records));
    QVERIFY(HttpTask::recordsCover(records, kSize));
    // Records that span the file may still stand short of their ends, so each position is checked
    // separately. This also holds for runs that began without a data file or with a broken one.
    for (const TaskRangeRecord &record : qAsConst(records))
        QCOMPARE(record.current, record.end);
}

void tst_HttpTask::fileChangedWhilePaused_data()
{
    QTest::addColumn<int>("newSize");      // 0: the file stays as it was
    QTest::addColumn<quint32>("newSeed");
    QTest::addColumn<QStringList>("ranges"); // the GETs' Range values after the pause
    QTest::addColumn<QByteArray>("etag");    // empty: the server's own

    QTest::newRow("unchanged") << 0 << 0u << QStringList{"Bytes=300-800"} << QByteArray();
    // The tag is 3002 bytes long with its quotes and is the same before and after the pause, so
    // the task must still recognise the file and go on from 300.
    QTest::newRow("unchanged, very long tag") << 0 << 0u << QStringList{"Bytes=300-800"}
                                              << QByteArray('"' + QByteArray(3000, 'e') + '"');
    // The length stays 800, so it cannot reveal the change; the task has to notice by other means
    // and fetch the file from byte 0.
    QTest::newRow("same length, other bytes") << kSize << 22u << QStringList{"Bytes=0-800"} << QByteArray();
    QTest::newRow("longer") << 900 << 23u << QStringList{"Bytes=0-900"} << QByteArray();
    QTest::newRow("shorter") << 500 << 24u << QStringList{"Bytes=0-500"} << QByteArray();
}

// The member pauses, the server's file changes, the member starts the row
// again: the finished file is the one now served, never a mix of both.
void tst_HttpTask::fileChangedWhilePaused()
{
    QFETCH(int, newSize);
    QFETCH(quint32, newSeed);
    QFETCH(QStringList, ranges);
    QFETCH(QByteArray, etag);

    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("changed")));
    const QString path = Environment::servedPath(row.data());
    const QString workPath = row->value(PlayListItem::LocalFolder);
    QByteArray data = pattern(kSize, 21);
    m_env.service().setFile(path, data);
    FakeFileQuirks quirks;
    quirks.etag = etag;
    // The server falls silent after 300 bytes, which makes the pause land at the same place in
    // each row.
    quirks.stallAfter = 300;
    m_env.service().setFileQuirks(path, quirks);
    {
        HttpTask first(row.data());
        QSignalSpy finished(&first, &HttpTask::signal_taskFinished);
        first.run();
        // The stop must wait for the 300 bytes, or the record checked below would show an earlier
        // position. The empty spy then shows that the silence has not yet ended the task by
        // itself.
        QTRY_COMPARE(first.receivedSize(), qint64(300));
        QVERIFY(finished.isEmpty());
        first.stopDownload();
    }
    QCOMPARE(readFile(HttpTask::taskDataPath(workPath)), QByteArray(";0,0,800,300"));
    m_env.service().clearFailures();
    // The long tag is put back without the stall, which -1 turns off. If the tag were missing now,
    // the server would seem to have another file and the row would test a change instead.
    if (!etag.isEmpty()) {
        quirks.stallAfter = -1;
        m_env.service().setFileQuirks(path, quirks);
    }
    if (newSize > 0) {
        data = pattern(newSize, newSeed);
        m_env.service().setFile(path, data);
    }
    // Drops the requests made before the pause, so that the ranges compared below belong to the
    // second task alone.
    m_env.service().clearRequests();

    HttpTask again(row.data());
    bool error = true;
    QVERIFY(runToEnd(again, &error));
    QVERIFY(!error);
    QCOMPARE(rangesAsked(m_env.service(), path), ranges);
    QCOMPARE(fileSha(workPath), sha(data));
}

// Each mode runs on a fresh start and on a resume from 300, because the same fault can be harmless
// in one and not in the other. The restarts column counts how often the task gave up what it had
// and began again within one run.
void tst_HttpTask::misbehavingServer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("resumed");     // start from ";0,0,800,300" with the first 300 bytes on disk
    QTest::addColumn<bool>("fails");       // else completes
    QTest::addColumn<int>("restarts");     // restarts from nothing on the way

    for (const bool resumed : {false, true}) {
        const char *suffix = resumed ? ", resumed" : ", fresh";
        // On a fresh start the whole file is what was asked for. On a resume the body begins at
        // byte 0 where byte 300 is due, so the task restarts once and then takes the full answer.
        QTest::addRow("ignores Range%s", suffix) << "ignoreRange" << resumed << false << (resumed ? 1 : 0);
        QTest::addRow("200 with the asked part%s", suffix) << "plain200" << resumed << false << (resumed ? 1 : 0);
        QTest::addRow("206 with a wrong start%s", suffix) << "shift" << resumed << true << 0;
        QTest::addRow("short body%s", suffix) << "short" << resumed << true << 0;
        // The body runs past the file's end with no length to warn of it. Each restart meets the
        // same fault, so the task gives up after three of them.
        QTest::addRow("overrun without length%s", suffix) << "overrun" << resumed << true << 3;
        QTest::addRow("stall after bytes%s", suffix) << "stallAfter" << resumed << true << 0;
        QTest::addRow("stall before the head%s", suffix) << "stallHead" << resumed << true << 0;
        QTest::addRow("cut by close%s", suffix) << "cutClose" << resumed << true << 0;
        QTest::addRow("cut by reset%s", suffix) << "cutReset" << resumed << true << 0;
        QTest::addRow("GET 404 after a good HEAD%s", suffix) << "get404" << resumed << true << 0;
        // The HEAD announces 800 bytes and the GET then tells of 900. One restart takes up the new
        // file, and the run completes with it.
        QTest::addRow("file replaced after the HEAD%s", suffix) << "replaced" << resumed << false << 1;
        // The page is as long as the file, so the length gives nothing away and the content type
        // has to.
        QTest::addRow("error page for HEAD and GET%s", suffix) << "htmlBoth" << resumed << true << 0;
        QTest::addRow("error page for the GET%s", suffix) << "htmlGet" << resumed << true << 0;
    }
}

void tst_HttpTask::misbehavingServer()
{
    QFETCH(QString, mode);
    QFETCH(bool, resumed);
    QFETCH(bool, fails);
    QFETCH(int, restarts);

    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("bad")));
    const QString path = Environment::servedPath(row.data());
    QByteArray data = pattern(kSize, 11);
    m_env.service().setFile(path, data);
    const QString workPath = row->value(PlayListItem::LocalFolder);
    if (resumed) {
        QVERIFY(writeFile(workPath, data.left(300)));
        QVERIFY(writeFile(HttpTask::taskDataPath(workPath), ";0,0,800,300"));
    }
    FakeFileQuirks quirks;
    if (mode == QLatin1String("ignoreRange"))
        quirks.ignoreRange = true;
    else if (mode == QLatin1String("plain200"))
        quirks.plainStatusForRange = true;
    else if (mode == QLatin1String("shift"))
        quirks.rangeStartShift = 100;
    else if (mode == QLatin1String("short"))
        m_env.service().setFailure(path, FakeService::Truncate, 150);
    else if (mode == QLatin1String("overrun"))
        quirks.overrun = 50;
    else if (mode == QLatin1String("stallAfter"))
        quirks.stallAfter = 100;
    else if (mode == QLatin1String("stallHead"))
        quirks.stallBeforeHead = true;
    else if (mode == QLatin1String("cutClose"))
        m_env.service().setCutAfter(path, 200);
    else if (mode == QLatin1String("cutReset"))
        quirks.resetAfter = 200;
    else if (mode == QLatin1String("get404"))
        quirks.getStatus = 404;
    else if (mode == QLatin1String("replaced")) {
        // Another, longer file from the first GET on: its total differs.
        data = pattern(900, 12);
        // data is replaced as well, because the finished file is compared with what the server now
        // sends. With replaceAfter at 1 the first answer, the HEAD, still describes the old file.
        quirks.replacement = data;
        quirks.replaceAfter = 1;
    } else if (mode == QLatin1String("htmlBoth")) {
        // A server that answers a page of its own, of the file's very
        // length, in place of the file.
        quirks.headContentType = "text/html; charset=utf-8";
        quirks.getContentType = quirks.headContentType;
    } else if (mode == QLatin1String("htmlGet")) {
        // The mixed case checks that the type is compared without regard to case. The HEAD stays
        // normal here, so the GET's own type has to be looked at.
        quirks.getContentType = "Text/HTML";
    }
    // These two modes set their fault directly on the service, so they need no quirks.
    if (mode != QLatin1String("short") && mode != QLatin1String("cutClose"))
        m_env.service().setFileQuirks(path, quirks);

    HttpTask task(row.data());
    bool error = !fails;
    QVERIFY(runToEnd(task, &error));
    QCOMPARE(error, fails);
    QCOMPARE(task.restarts(), restarts);
    if (!fails) {
        QCOMPARE(fileSha(workPath), sha(data));
        return;
    }
    // What the data file claims is on disk, byte for byte.
    QList<TaskRangeRecord> records;
    // A failed run may leave no task data file, or one that does not parse; then there is no claim
    // to check.
    if (QFile::exists(HttpTask::taskDataPath(workPath))
        && HttpTask::parseRecords(QString::fromLatin1(readFile(HttpTask::taskDataPath(workPath))), &records)) {
        const QByteArray onDisk = readFile(workPath);
        for (const TaskRangeRecord &record : qAsConst(records)) {
            QVERIFY(record.current <= onDisk.size());
            // Compares just the stretch from start to current. For a record of ";0,0,800,300" that
            // is bytes 0 to 299; what lies beyond it on disk makes no claim and is not looked at.
            QCOMPARE(onDisk.mid(int(record.start), int(record.current - record.start)),
                     data.mid(int(record.start), int(record.current - record.start)));
        }
    }
    // The member starts the row again once the server behaves: the file
    // ends up exactly the server's.
    m_env.service().clearFailures();
    // This run starts from whatever the failed one left behind, so wrong bytes kept under a valid
    // record would show in the checksum.
    HttpTask again(row.data());
    QVERIFY(runToEnd(again, &error));
    QVERIFY(!error);
    QCOMPARE(fileSha(workPath), sha(data));
}

void tst_HttpTask::progressOncePerSecond()
{
    // Chunks 10 ms apart on the test's clock: one report a second, the
    // first a full second after the transfer began.
    qint64 now = 5000;
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("clock")));
    HttpTask task(row.data());
    // The clock reads now through a reference, so moving the variable in the loop moves the task's
    // time.
    task.setClock([&now] { return now; });
    task.resetDownload();   // the transfer begins now
    QSignalSpy progress(&task, &HttpTask::signal_progressChanged);
    QList<qint64> reportedAt;
    // The spy keeps a signal's arguments but not the moment on the test's clock, so a second
    // connection notes that.
    connect(&task, &HttpTask::signal_progressChanged, this, [&](PlayListItem *, qlonglong, qlonglong, qlonglong, qlonglong) {
        reportedAt << now;
    });
    // 350 chunks of 10 ms take the clock from 5000 to 8500. Reports fall due at 6000, 7000 and
    // 8000, and the fourth would need 9000.
    for (int chunk = 1; chunk <= 350; ++chunk) {
        now += 10;
        // The slot is called directly, without a network thread, so the number of chunks and the
        // time between them are exact.
        task.slot_thread_progressChanged(0, 100);
    }
    QCOMPARE(reportedAt, (QList<qint64>{6000, 7000, 8000}));
    // The first report comes with chunk 100, so it counts 100 chunks of 100 bytes, 10000 in all.
    // This transfer's share is the same, since nothing was on disk before it.
    QCOMPARE(progress.at(0).at(2).toLongLong(), 100 * 100);    // received
    QCOMPARE(progress.at(0).at(3).toLongLong(), 100 * 100);    // this transfer
    QCOMPARE(progress.at(0).at(4).toLongLong(), 1000);         // ms since it began
    // The time runs from the start of the transfer, not from the last report: 8000 - 5000 = 3000.
    QCOMPARE(progress.at(2).at(4).toLongLong(), 3000);
}

void tst_HttpTask::noProgressWithinASecondOfTheHead()
{
    // Many chunks over the network while the test's clock stands still
    // after the HEAD: the download completes without a single report.
    const qint64 now = 1000000;
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("still")));
    const QByteArray data = pattern(40000, 17);
    m_env.service().setFile(Environment::servedPath(row.data()), data, "application/octet-stream", 40000);
    HttpTask task(row.data());
    // Captured by value, so the task sees the same time at each reading and a full second never
    // passes for it.
    task.setClock([now] { return now; });
    QSignalSpy progress(&task, &HttpTask::signal_progressChanged);
    bool error = true;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(!error);
    QVERIFY(progress.isEmpty());
    QCOMPARE(fileSha(row->value(PlayListItem::LocalFolder)), sha(data));
}

void tst_HttpTask::resumePast4GiB()
{
    // A sparse file of 2.5 GiB whose last 560 bytes are missing.
    const qint64 size = Q_INT64_C(2684354560);
    const qint64 have = size - 560;
    const QByteArray tail = pattern(4096, 13);
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("big")));
    const QString path = Environment::servedPath(row.data());
    const QString served = QFileInfo(m_env.workFolder()).path() + QStringLiteral("/served.bin");
    const QString workPath = row->value(PlayListItem::LocalFolder);
    for (const QString &file : {served, workPath}) {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Growing the file by resize leaves a hole that reads as zeros, so 2.5 GiB need not be
        // written on file systems that support sparse files.
        QVERIFY(f.resize(size));
        QVERIFY(f.seek(size - tail.size()));
        // The served file gets the whole 4096-byte tail. The work file gets 3536 bytes of it,
        // ending at size - 4096 + 3536 = size - 560, which is have. Its last 560 bytes stay zero,
        // so the comparison fails unless they are fetched.
        const qint64 count = file == served ? tail.size() : tail.size() - 560;
        QCOMPARE(f.write(tail.constData(), count), count);
    }
    QVERIFY(writeFile(HttpTask::taskDataPath(workPath), QStringLiteral(";0,0,%1,%2").arg(size).arg(have).toLatin1()));
    m_env.service().setFileFromDisk(path, served);

    HttpTask task(row.data());
    bool error = true;
    QVERIFY(runToEnd(task, &error, 60000));
    QVERIFY(!error);
    // With the numbers filled in, this is "Bytes=2684354000-2684354560".
    QCOMPARE(rangesAsked(m_env.service(), path), QStringList{QStringLiteral("Bytes=%1-%2").arg(have).arg(size)});
    QCOMPARE(QFileInfo(workPath).size(), size);
    QVERIFY(sameBytes(workPath, served));
    QFile::remove(served);
    QFile::remove(workPath);
}

void tst_HttpTask::freeSpaceBeforeTheStart_data()
{
    QTest::addColumn<bool>("resumed");      // ";0,0,800,300" with the first 300 bytes on disk
    QTest::addColumn<qint64>("announced");  // the HEAD's length; -2 the file's own
    QTest::addColumn<qint64>("free");       // what the probe says; -1 it cannot tell
    QTest::addColumn<bool>("room");
    // A download needs the bytes still to be fetched plus this reserve. A fresh one needs 800 more
    // than the reserve, and one resumed at 300 needs 500; the rows sit on that limit and one byte
    // below it.
    const qint64 reserve = HttpTask::SpaceReserve;
    QTest::newRow("fresh, a byte short") << false << qint64(-2) << reserve + 799 << false;
    QTest::newRow("fresh, just room") << false << qint64(-2) << reserve + 800 << true;
    // The HEAD announces 8 TiB and the probe offers 1 TiB, so the refusal rests on the announced
    // length before a byte has arrived.
    QTest::newRow("fresh, 8 TiB announced") << false << Q_INT64_C(8796093022208) << Q_INT64_C(1099511627776) << false;
    // A probe that cannot tell does not hold the download back.
    QTest::newRow("fresh, free space unknown") << false << qint64(-2) << qint64(-1) << true;
    QTest::newRow("resumed, a byte short") << true << qint64(-2) << reserve + 499 << false;
    QTest::newRow("resumed, just room") << true << qint64(-2) << reserve + 500 << true;
}

void tst_HttpTask::freeSpaceBeforeTheStart()
{
    QFETCH(bool, resumed);
    QFETCH(qint64, announced);
    QFETCH(qint64, free);
    QFETCH(bool, room);
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("space")));
    const QString path = Environment::servedPath(row.data());
    const QByteArray data = pattern(kSize, 23);
    m_env.service().setFile(path, data);
    FakeFileQuirks quirks;
    quirks.headLength = announced;
    m_env.service().setFileQuirks(path, quirks);
    const QString workPath = row->value(PlayListItem::LocalFolder);
    const QString sidePath = HttpTask::taskDataPath(workPath);
    if (resumed) {
        QVERIFY(writeFile(workPath, data.left(300)));
        QVERIFY(writeFile(sidePath, ";0,0,800,300"));
    }
    // Declared before the task because the probe writes to it by reference: locals are destroyed
    // in reverse order, so the list outlives the task.
    QStringList asked;
    HttpTask task(row.data());
    task.setFreeSpaceProbe([&](const QString &folder) {
        asked << folder;
        return free;
    });
    bool error = room;
    QVERIFY(runToEnd(task, &error));
    QCOMPARE(error, !room);
    // Separates this end from other errors, so the test cannot pass on a failure that has nothing
    // to do with space.
    QCOMPARE(task.stoppedForSpace(), !room);
    QVERIFY(!asked.isEmpty());
    // The probe is asked about the folder that holds the work file, not the file itself, which a
    // fresh download does not have yet.
    QCOMPARE(asked.first(), QFileInfo(workPath).absolutePath());
    if (room) {
        QCOMPARE(rangesAsked(m_env.service(), path), QStringList{resumed ? "Bytes=300-800" : "Bytes=0-800"});
        QCOMPARE(fileSha(workPath), sha(data));
        return;
    }
    // Nothing asked, nothing written: a resumed download keeps its bytes
    // and its record, a fresh one has no work file at all.
    QVERIFY(rangesAsked(m_env.service(), path).isEmpty());
    if (resumed) {
        QCOMPARE(readFile(workPath), data.left(300));
        QCOMPARE(readFile(sidePath), QByteArray(";0,0,800,300"));
    } else {
        QVERIFY(!QFile::exists(workPath));
        QVERIFY(!QFile::exists(sidePath));
    }
}

void tst_HttpTask::freeSpaceAsItGrows()
{
    // Room at the start; then something else fills the disk.
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("grows")));
    const QString path = Environment::servedPath(row.data());
    // Three check intervals long, so the task passes a check well before the end of the file.
    const int size = int(3 * HttpTask::SpaceCheckEvery);
    const QByteArray data = pattern(size, 24);
    m_env.service().setFile(path, data);
    const QString workPath = row->value(PlayListItem::LocalFolder);
    int probes = 0;
    HttpTask task(row.data());
    task.setFreeSpaceProbe([&](const QString &) {
        // The first answer is exactly enough for the whole file and lets the download begin. Later
        // ones are a byte below the reserve, so the first check on the way has to stop it.
        return ++probes == 1 ? qint64(size) + HttpTask::SpaceReserve : HttpTask::SpaceReserve - 1;
    });
    bool error = false;
    QVERIFY(runToEnd(task, &error));
    QVERIFY(error);
    QVERIFY(task.stoppedForSpace());
    // Stopped at the first check, with the position reached on record and
    // on disk.
    QList<TaskRangeRecord> records;
    QVERIFY(HttpTask::parseRecords(QString::fromLatin1(readFile(HttpTask::taskDataPath(workPath))), &records));
    QCOMPARE(records.size(), 1);
    const qint64 reached = records.first().current;
    // Data arrives in pieces of varying size, so the stop falls somewhere after the first
    // interval, but it must come before the second check would be due.
    QVERIFY2(reached >= HttpTask::SpaceCheckEvery && reached < 2 * HttpTask::SpaceCheckEvery,
             qPrintable(QString::number(reached)));
    QCOMPARE(readFile(workPath).left(int(reached)), data.left(int(reached)));

    // Room again: the row started anew goes on from there.
    m_env.service().clearRequests();
    HttpTask again(row.data());
    // -1 means the free space is unknown, which counts as room, so the second task runs to the end
    // whatever the real disk holds.
    again.setFreeSpaceProbe([](const QString &) { return qint64(-1); });
    QVERIFY(runToEnd(again, &error));
    QVERIFY(!error);
    QVERIFY(!again.stoppedForSpace());
    // The request starts at the recorded position, so the bytes fetched before the disk filled are
    // not asked for again.
    QCOMPARE(rangesAsked(m_env.service(), path), QStringList{QStringLiteral("Bytes=%1-%2").arg(reached).arg(size)});
    QCOMPARE(fileSha(workPath), sha(data));
}

void tst_HttpTask::fileSystemsOwnAnswer()
{
    // What the file system says is free where the tasks write, as Qt's
    // storage view of the same folder tells it (others write to the disk
    // meanwhile: within a margin), and no answer for a folder that is not.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const qint64 free = freeBytesAt(folder.path());
    QVERIFY2(free > 0, qPrintable(QString::number(free)));
    // bytesAvailable() is the space open to the current user, which can be less than what is free
    // on the volume; freeBytesAt has to agree with that figure.
    const qint64 qtFree = QStorageInfo(folder.path()).bytesAvailable();
    QVERIFY2(qAbs(free - qtFree) < 256 * 1024 * 1024,
             qPrintable(QStringLiteral("%1 against %2").arg(free).arg(qtFree)));
    // A missing folder and an empty path give -1, the same value the probes above use for "cannot
    // tell", rather than 0, which would read as a full disk.
    QCOMPARE(freeBytesAt(folder.path() + QStringLiteral("/not here")), qint64(-1));
    QCOMPARE(freeBytesAt(QString()), qint64(-1));
}

// The main function sets up a QCoreApplication, which the waits on signals need for their event
// loop, but no GUI. The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_HttpTask)
#include "tst_httptask.moc"
