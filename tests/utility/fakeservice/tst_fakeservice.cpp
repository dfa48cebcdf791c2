/*
 * Checks a small in-process HTTP service by sending it real requests over loopback and comparing
 * both what the client received and what the service recorded. init() starts a fresh service
 * before each test, so routes, failures and recorded requests don't carry over. Most tests
 * register a path, call fetch(), which blocks in a local event loop until the reply ends or times
 * out, and then inspect the returned Fetched. Tests that need a request still open use their own
 * QNetworkAccessManager, and one uses a bare socket. The two _data() functions supply table rows,
 * with special negative codes that failsOnDemand() interprets.
 */
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>

#include "fakeservice.h"

namespace {

// Everything a test needs from a finished reply, copied out so that it outlives the reply and its
// manager. Header fields stay empty when the answer did not carry that header.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    // Stays 0 when no status line arrived, as with a refused or hung request: the missing
    // attribute converts to 0.
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    QByteArray contentLength;
    QByteArray acceptRanges;
    QByteArray contentType;
    bool timedOut = false;
    qint64 elapsedMs = 0;
};

// One request through a real QNetworkAccessManager, waited for in a local
// loop; gives up (aborts) after timeoutMs.
Fetched fetch(const QString &url, const QByteArray &range = QByteArray(), int timeoutMs = 30000,
              const QByteArray &postBody = QByteArray(), bool post = false)
{
    // A manager for each call, so no connection kept open by an earlier fetch is reused.
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    // Started before the request is issued, so elapsedMs covers connecting as well as the answer.
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = nullptr;
    if (post) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        reply = manager.post(request, postBody);
    } else {
        reply = manager.get(request);
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    Fetched result;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // abort() makes the reply emit finished(), which quits the loop, so a time-out leaves by the
    // same way as a normal end and error() then reads OperationCanceledError. The lambda holds
    // references to locals, which is sound because it can run only while this function is still
    // waiting.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        result.timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    // A reply that has already finished emits no second finished(); entering the loop then would
    // wait for nothing but the timer.
    if (!reply->isFinished())
        loop.exec();
    result.elapsedMs = clock.elapsed();
    result.error = reply->error();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An aborted reply is closed and can't be read, so its body stays empty; the time-out rows
    // rely on that with their limit of 0 bytes.
    if (reply->isOpen())
        result.body = reply->readAll();
    result.contentRange = reply->rawHeader("Content-Range");
    result.contentLength = reply->rawHeader("Content-Length");
    result.acceptRanges = reply->rawHeader("Accept-Ranges");
    result.contentType = reply->rawHeader("Content-Type");
    // The loop has returned, so no signal of the reply is being delivered and it needs no
    // deleteLater(). It must go before the manager, its parent, is destroyed at the end of the
    // function.
    delete reply;
    return result;
}

// A body that stops short of its Content-Length. Qt 5's network access
// manager reports RemoteHostClosedError for most cuts, but now and then
// (a few in a hundred ranged requests) it finishes the short reply without
// an error; only the byte count tells then.
bool looksCut(const Fetched &r)
{
    // Any other error, such as a time-out or an HTTP error status, is a different failure and not
    // a cut.
    if (r.error != QNetworkReply::NoError && r.error != QNetworkReply::RemoteHostClosedError)
        return false;
    // 30 bytes received of a promised 100 is a cut. Without a Content-Length the number reads as
    // 0, so such a reply never counts as cut.
    return r.body.size() < r.contentLength.toLongLong();
}

// A pattern that shows wrong offsets: 3, 10, 17 and so on, wrapping at 251. As 7 and 251 share no
// factor, any 251 neighbouring bytes all differ, so in a 100-byte file each byte identifies its
// position. In longer data only a shift by a multiple of 251 would go unnoticed.
QByteArray sampleBytes(int n)
{
    QByteArray data;
    data.reserve(n);
    for (int i = 0; i < n; ++i)
        data.append(char((i * 7 + 3) % 251));
    return data;
}

} // namespace

// QtTest runs init() before each test function and, for the table-driven ones, before each row.
class tst_FakeService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordsTheDecodedQuery();
    void recordsMethodHeadersAndBody();
    void servesRoutesAndAnswers404Elsewhere();
    void laterRouteReplacesEarlier();
    void servesRanges_data();
    void servesRanges();
    void servesFilesFromDisk();
    void failsOnDemand_data();
    void failsOnDemand();
    void cutsFilesMidBody();
    void pacesThrottledFiles();
    void answersWhileTheCallerBlocks();
    void waitForRequestsTimesOut();
    void stoppingClosesHungConnections();
    void holdsAnswersUntilReleased();

private:
    // Owned here and replaced by init(). A test may empty it early, as
    // stoppingClosesHungConnections() does.
    std::unique_ptr<FakeService> m_service;
};

// Runs once before the tests; the setting is application-wide, so it covers every manager and
// socket made later.
void tst_FakeService::initTestCase()
{
    // Loopback only: no proxy from the environment may sit in between.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
}

// The port is read back from the service rather than fixed, so tests must build their addresses
// from baseUrl().
void tst_FakeService::init()
{
    m_service.reset(new FakeService);
    QVERIFY(m_service->start());
    QVERIFY(m_service->port() != 0);
    QCOMPARE(m_service->baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(m_service->port()));
}

void tst_FakeService::recordsTheDecodedQuery()
{
    m_service->setRoute("/yiJian.asp", "ok");
    // The escaped &, =, # and + belong to the value of Hyname. Decoding before splitting at "&"
    // would break that value into two pairs, so the order in which the service does the two
    // matters.
    const QByteArray target = "/yiJian.asp?Hyname=a%26b%3Dc%23d%2Be%20f&YJcontent=x+y&flag&Version=PC6.0.0%2017"
                              "&name=%E4%B8%AD";
    const Fetched r = fetch(m_service->baseUrl() + QString::fromLatin1(target));
    QCOMPARE(r.error, QNetworkReply::NoError);

    const QList<RecordedRequest> all = m_service->requests();
    QCOMPARE(all.size(), 1);
    const RecordedRequest &req = all.first();
    // The target is also kept exactly as sent, with its escapes.
    QCOMPARE(req.rawTarget, target);
    QCOMPARE(req.path, QStringLiteral("/yiJian.asp"));
    QCOMPARE(req.queryValue("Hyname"), QStringLiteral("a&b=c#d+e f"));
    QCOMPARE(req.queryValue("YJcontent"), QStringLiteral("x+y"));   // "+" is not a blank
    QCOMPARE(req.queryValue("Version"), QStringLiteral("PC6.0.0 17"));
    QCOMPARE(req.queryValue("name"), QString::fromUtf8("中"));
    // A key without "=" gives an empty string that is not null, while an absent key gives a null
    // one. Callers can tell the two apart only with isNull().
    QVERIFY(!req.queryValue("flag").isNull());
    QVERIFY(req.queryValue("flag").isEmpty());
    QVERIFY(req.queryValue("absent").isNull());
    // Hyname, YJcontent, flag, Version and name, in the order sent.
    QCOMPARE(req.query.size(), 5);
    QCOMPARE(req.query.at(0).first, QStringLiteral("Hyname"));
    QCOMPARE(m_service->requestsFor("/yiJian.asp").size(), 1);
    QCOMPARE(m_service->requestsFor("/other").size(), 0);

    m_service->clearRequests();
    QVERIFY(m_service->requests().isEmpty());
}

void tst_FakeService::recordsMethodHeadersAndBody()
{
    m_service->setRoute("/form", "done");
    // The empty range means no Range header; it and the time-out are spelled out only to reach the
    // body arguments.
    const Fetched r = fetch(m_service->baseUrl() + "/form", QByteArray(), 30000, "a=1&b=2", true);
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, QByteArray("done"));
    // value(0) gives an empty record when nothing was recorded, so the comparisons below fail
    // normally instead of first() asserting on an empty list.
    const RecordedRequest req = m_service->requestsFor("/form").value(0);
    QCOMPARE(req.method, QByteArray("POST"));
    // Header names are looked up in lower case, whatever case the client sent.
    QCOMPARE(req.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(req.headers.value("content-length"), QByteArray("7"));
    QCOMPARE(req.body, QByteArray("a=1&b=2"));
}

void tst_FakeService::servesRoutesAndAnswers404Elsewhere()
{
    m_service->setRoute("/xml/list.xml", "<list/>");
    m_service->setRoute("/plain", "gone", 410, "text/plain");

    // The query takes no part in matching the path.
    Fetched r = fetch(m_service->baseUrl() + "/xml/list.xml?ignored=1");
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, QByteArray("<list/>"));
    // The type a route gets when none is passed to setRoute().
    QCOMPARE(r.contentType, QByteArray("text/xml; charset=utf-8"));

    r = fetch(m_service->baseUrl() + "/plain");
    QCOMPARE(r.status, 410);
    QCOMPARE(r.contentType, QByteArray("text/plain"));

    r = fetch(m_service->baseUrl() + "/xml/list.xml/");   // exact match only
    QCOMPARE(r.status, 404);
    QCOMPARE(r.error, QNetworkReply::ContentNotFoundError);

    m_service->removePath("/xml/list.xml");
    r = fetch(m_service->baseUrl() + "/xml/list.xml");
    QCOMPARE(r.status, 404);
    // Requests answered with 404 are recorded too: two of these four were.
    QCOMPARE(m_service->requests().size(), 4);
}

void tst_FakeService::laterRouteReplacesEarlier()
{
    m_service->setRoute("/a", "first");
    m_service->setRoute("/a", "second");
    QCOMPARE(fetch(m_service->baseUrl() + "/a").body, QByteArray("second"));
    m_service->setFile("/a", "as file");
    // servesRanges() expects this header on file answers, so it shows that the file has taken the
    // route's place.
    QCOMPARE(fetch(m_service->baseUrl() + "/a").acceptRanges, QByteArray("bytes"));
}

// first and length name the slice of the 100-byte file that must arrive. Rows with status 416
// expect no body, so their length of 0 is checked only against Content-Length.
void tst_FakeService::servesRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentRange");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("length");

    QTest::newRow("no range") << QByteArray() << 200 << QByteArray() << 0 << 100;
    QTest::newRow("closed range") << QByteArray("bytes=10-19") << 206 << QByteArray("bytes 10-19/100") << 10 << 10;
    QTest::newRow("open range") << QByteArray("bytes=90-") << 206 << QByteArray("bytes 90-99/100") << 90 << 10;
    QTest::newRow("from zero") << QByteArray("bytes=0-") << 206 << QByteArray("bytes 0-99/100") << 0 << 100;
    // The end is clipped to the last byte: 95 to 500 becomes 95 to 99, 5 bytes.
    QTest::newRow("end past size") << QByteArray("bytes=95-500") << 206 << QByteArray("bytes 95-99/100") << 95 << 5;
    QTest::newRow("last byte") << QByteArray("bytes=99-99") << 206 << QByteArray("bytes 99-99/100") << 99 << 1;
    // A suffix counts from the end: the last 5 of 100 bytes start at 95.
    QTest::newRow("suffix") << QByteArray("bytes=-5") << 206 << QByteArray("bytes 95-99/100") << 95 << 5;
    QTest::newRow("start at size") << QByteArray("bytes=100-") << 416 << QByteArray("bytes */100") << 0 << 0;
    QTest::newRow("start past size") << QByteArray("bytes=150-160") << 416 << QByteArray("bytes */100") << 0 << 0;
    // The last zero bytes are no range that can be served, so this is refused like a start past
    // the end.
    QTest::newRow("empty suffix") << QByteArray("bytes=-0") << 416 << QByteArray("bytes */100") << 0 << 0;
    // A unit other than bytes is not an error; the whole file comes with status 200.
    QTest::newRow("other unit ignored") << QByteArray("items=1-2") << 200 << QByteArray() << 0 << 100;
}

void tst_FakeService::servesRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(QByteArray, contentRange);
    QFETCH(int, first);
    QFETCH(int, length);

    const QByteArray data = sampleBytes(100);
    m_service->setFile("/media/track.mp3", data, "audio/mpeg");
    const Fetched r = fetch(m_service->baseUrl() + "/media/track.mp3", range);

    QCOMPARE(r.status, status);
    QCOMPARE(r.contentRange, contentRange);
    QCOMPARE(r.contentLength, QByteArray::number(length));
    // Qt has no error code of its own for 416 and reports UnknownContentError. The file's headers
    // and body are not expected here.
    if (status == 416) {
        QCOMPARE(r.error, QNetworkReply::UnknownContentError);
        return;
    }
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.acceptRanges, QByteArray("bytes"));
    QCOMPARE(r.contentType, QByteArray("audio/mpeg"));
    QCOMPARE(r.body, data.mid(first, length));
    // In the "no range" row the header is absent, which compares equal to the empty range.
    QCOMPARE(m_service->requestsFor("/media/track.mp3").value(0).headers.value("range"), range);
}

void tst_FakeService::servesFilesFromDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray data = sampleBytes(300000);   // several chunks
    QFile file(dir.filePath("track.flac"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    // Closing flushes the data, so the service finds the whole file on disk.
    file.close();

    m_service->setFileFromDisk("/flac/1.flac", file.fileName(), "audio/flac");
    Fetched r = fetch(m_service->baseUrl() + "/flac/1.flac");
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, data);

    r = fetch(m_service->baseUrl() + "/flac/1.flac", "bytes=200000-");
    QCOMPARE(r.status, 206);
    QCOMPARE(r.contentRange, QByteArray("bytes 200000-299999/300000"));
    QCOMPARE(r.body, data.mid(200000));

    // Registering a file that doesn't exist is allowed; the request for it gets the 404.
    m_service->setFileFromDisk("/flac/2.flac", dir.filePath("missing.flac"));
    QCOMPARE(fetch(m_service->baseUrl() + "/flac/2.flac").status, 404);
}

void tst_FakeService::failsOnDemand_data()
{
    QTest::addColumn<int>("failure");
    // Its meaning depends on the failure: the HTTP code for Status, milliseconds for Delay, body
    // bytes let through for Truncate. Rows of the other kinds pass 0.
    QTest::addColumn<int>("param");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<int>("clientTimeoutMs");
    QTest::addColumn<int>("expectedError");
    QTest::addColumn<int>("expectedStatus");
    // Zero or more is an upper limit on the body size. -2 leaves the body unchecked, and -3
    // demands a body that an XML parser rejects.
    QTest::addColumn<int>("maxBodyBytes");   // -1: the whole body must arrive

    QTest::newRow("refuse") << int(FakeService::Refuse) << 0 << false << 30000
                            << int(QNetworkReply::RemoteHostClosedError) << 0 << 0;
    QTest::newRow("status 500") << int(FakeService::Status) << 500 << false << 30000
                                << int(QNetworkReply::InternalServerError) << 500 << -2;
    QTest::newRow("status 503 on file") << int(FakeService::Status) << 503 << true << 30000
                                        << int(QNetworkReply::ServiceUnavailableError) << 503 << -2;
    QTest::newRow("delay") << int(FakeService::Delay) << 400 << false << 30000
                           << int(QNetworkReply::NoError) << 200 << -1;
    // The client gives up at 300 ms, long before the answer at 3000 ms, so it sees its own abort
    // and no status.
    QTest::newRow("delay past time-out") << int(FakeService::Delay) << 3000 << false << 300
                                         << int(QNetworkReply::OperationCanceledError) << 0 << 0;
    QTest::newRow("hang") << int(FakeService::Hang) << 0 << false << 500
                          << int(QNetworkReply::OperationCanceledError) << 0 << 0;
    // -4 as error: a cut (see looksCut).
    QTest::newRow("truncate route") << int(FakeService::Truncate) << 10 << false << 30000 << -4 << 200 << 10;
    // With 0 bytes let through, the status and full Content-Length still arrive, but no body.
    QTest::newRow("truncate file") << int(FakeService::Truncate) << 0 << true << 30000 << -4 << 200 << 0;
    // The HTTP exchange succeeds; only the content is broken.
    QTest::newRow("malformed") << int(FakeService::Malformed) << 0 << false << 30000
                               << int(QNetworkReply::NoError) << 200 << -3;
}

void tst_FakeService::failsOnDemand()
{
    QFETCH(int, failure);
    QFETCH(int, param);
    QFETCH(bool, asFile);
    QFETCH(int, clientTimeoutMs);
    QFETCH(int, expectedError);
    QFETCH(int, expectedStatus);
    QFETCH(int, maxBodyBytes);

    // 133 bytes in all, so the "truncate route" row, which lets 10 through, is clearly short.
    const QByteArray body = "<root><item id=\"1\">" + QByteArray(100, 'x') + "</item></root>";
    if (asFile)
        m_service->setFile("/f", body, "text/xml");
    else
        m_service->setRoute("/f", body);
    m_service->setRoute("/healthy", "fine");
    // The failure is laid over a path that already has an answer; that answer must survive for the
    // check after clearFailures().
    m_service->setFailure("/f", FakeService::Failure(failure), param);

    const Fetched r = fetch(m_service->baseUrl() + "/f?x=1", QByteArray(), clientTimeoutMs);
    if (expectedError == -4) {
        QVERIFY(looksCut(r));
        // The promised length is that of the whole body, not of the part sent; looksCut() depends
        // on it.
        QCOMPARE(r.contentLength, QByteArray::number(body.size()));
    } else {
        QCOMPARE(int(r.error), expectedError);
    }
    QCOMPARE(r.status, expectedStatus);
    if (maxBodyBytes == -1)
        QCOMPARE(r.body, body);
    else if (maxBodyBytes >= 0)
        QVERIFY2(r.body.size() <= maxBodyBytes, r.body.constData());
    if (maxBodyBytes == -3) {
        // atEnd() also turns true at a parse error, so the loop ends on broken input.
        QXmlStreamReader xml(r.body);
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY(xml.hasError());
    }
    // Allows 20 ms for timer inaccuracy: a 400 ms delay must take at least 380. The row that times
    // out is left out, as its client left before the delay was over.
    if (failure == FakeService::Delay && expectedError == QNetworkReply::NoError)
        QVERIFY2(r.elapsedMs >= param - 20, QByteArray::number(r.elapsedMs).constData());

    // Recorded even when refused or left hanging, with its query.
    const QList<RecordedRequest> recorded = m_service->requestsFor("/f");
    // No exact count: the network access manager may send a request again when its connection
    // closes unanswered.
    QVERIFY(!recorded.isEmpty());
    QCOMPARE(recorded.first().queryValue("x"), QStringLiteral("1"));

    // Other paths are untouched, and clearing restores the path.
    QCOMPARE(fetch(m_service->baseUrl() + "/healthy").body, QByteArray("fine"));
    m_service->clearFailures();
    const Fetched again = fetch(m_service->baseUrl() + "/f");
    QCOMPARE(again.error, QNetworkReply::NoError);
    QCOMPARE(again.body, body);
}

void tst_FakeService::cutsFilesMidBody()
{
    const QByteArray data = sampleBytes(100);
    m_service->setFile("/dl/1.mp3", data);
    // The limit counts bytes of each answer's body, not positions in the file. A request from byte
    // 30 therefore gets bytes 30 to 59, and a client that keeps resuming gets on by 30 bytes each
    // time. From byte 80 only 20 bytes remain, fewer than 30, so nothing is cut.
    m_service->setCutAfter("/dl/1.mp3", 30);

    Fetched r = fetch(m_service->baseUrl() + "/dl/1.mp3");
    QVERIFY(looksCut(r));
    QCOMPARE(r.contentLength, QByteArray("100"));
    QCOMPARE(r.body, data.left(30));

    // A resumed request is cut again, 30 bytes into its own body.
    r = fetch(m_service->baseUrl() + "/dl/1.mp3", "bytes=30-");
    QCOMPARE(r.status, 206);
    QCOMPARE(r.contentRange, QByteArray("bytes 30-99/100"));
    QVERIFY(looksCut(r));
    QCOMPARE(r.body, data.mid(30, 30));

    // A range no longer than the cut arrives whole.
    r = fetch(m_service->baseUrl() + "/dl/1.mp3", "bytes=80-");
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, data.mid(80));

    // Lifts the cut as well as failures set with setFailure(); the file itself stays registered.
    m_service->clearFailures();
    r = fetch(m_service->baseUrl() + "/dl/1.mp3");
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, data);
}

void tst_FakeService::pacesThrottledFiles()
{
    const QByteArray data = sampleBytes(4000);
    // The last argument is the pace in bytes per second. Only a lower time limit is checked below,
    // so a slow machine can't fail the test.
    m_service->setFile("/stream", data, "audio/mpeg", 8000);
    const Fetched r = fetch(m_service->baseUrl() + "/stream");
    QCOMPARE(r.error, QNetworkReply::NoError);
    QCOMPARE(r.body, data);
    // 4000 bytes at 8000 bytes/s: about half a second, not at once.
    QVERIFY2(r.elapsedMs >= 350, QByteArray::number(r.elapsedMs).constData());
}

void tst_FakeService::answersWhileTheCallerBlocks()
{
    // The calling thread runs no event loop here at all: only a service
    // thread of its own can answer.
    m_service->setRoute("/ping", "pong", 200, "text/plain");
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_service->port());
    QVERIFY(socket.waitForConnected(3000));
    socket.write("GET /ping HTTP/1.1\r\nHost: x\r\n\r\n");
    QVERIFY(socket.waitForBytesWritten(3000));
    QByteArray answer;
    // Ends as soon as the service closes the connection after its answer. If it kept the
    // connection open, the last wait would run its full 3 seconds.
    while (socket.waitForReadyRead(3000))
        answer += socket.readAll();
    answer += socket.readAll();
    QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
    QVERIFY(answer.contains("Content-Length: 4\r\n"));
    QVERIFY(answer.contains("Connection: close\r\n"));
    QVERIFY(answer.endsWith("\r\n\r\npong"));
}

void tst_FakeService::waitForRequestsTimesOut()
{
    QElapsedTimer clock;
    clock.start();
    // With no request at all it must give up by itself, and not before the 200 ms are over, give
    // or take 5 ms.
    QVERIFY(!m_service->waitForRequests(1, 200));
    QVERIFY2(clock.elapsed() >= 195, QByteArray::number(clock.elapsed()).constData());

    // A request sent from elsewhere is seen while the loop spins.
    m_service->setRoute("/x", "y");
    QNetworkAccessManager manager;
    // Only queued here: the request is sent while this thread's event loop runs, so
    // waitForRequests() has to run it while waiting.
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/x")));
    QVERIFY(m_service->waitForRequests(1, 30000, "/x"));
    // The request for /x must not count towards another path.
    QVERIFY(!m_service->waitForRequests(1, 50, "/y"));
    // A request may be recorded before its answer reaches the client, so the reply is awaited
    // separately.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
    delete reply;
}

void tst_FakeService::holdsAnswersUntilReleased()
{
    m_service->setRoute("/held", "late");
    m_service->setRoute("/free", "now");
    m_service->holdNext("/held");
    QNetworkAccessManager manager;
    QNetworkReply *held = manager.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/held")));
    // Waiting here makes sure that this request is the one held. Otherwise the fetch of /held
    // below could arrive first, take the hold and block.
    QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 30000);
    QCOMPARE(m_service->requestsFor("/held").size(), 1);

    // Other paths, and the next request of the held path, are answered
    // meanwhile; the held one waits for the release.
    QCOMPARE(fetch(m_service->baseUrl() + "/free").body, QByteArray("now"));
    QCOMPARE(fetch(m_service->baseUrl() + "/held").body, QByteArray("late"));
    QVERIFY(!held->isFinished());
    m_service->releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(held->isFinished(), 30000);
    QCOMPARE(held->error(), QNetworkReply::NoError);
    QCOMPARE(held->readAll(), QByteArray("late"));
    QCOMPARE(m_service->heldCount(), 0);
    delete held;

    // A client that gives up leaves the count; clearFailures() lets the
    // rest go.
    m_service->holdNext("/held", 2);
    QNetworkReply *abandoned = manager.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/held")));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 30000);
    // The service notices the closed connection in its own time, so the count is polled until it
    // drops.
    abandoned->abort();
    delete abandoned;
    QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 0, 30000);
    // Takes the second of the two holds; the abandoned request used up the first.
    QNetworkReply *waiting = manager.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/held")));
    QTRY_COMPARE_WITH_TIMEOUT(m_service->heldCount(), 1, 30000);
    m_service->clearFailures();
    QTRY_VERIFY_WITH_TIMEOUT(waiting->isFinished(), 30000);
    QCOMPARE(waiting->readAll(), QByteArray("late"));
    delete waiting;
}

void tst_FakeService::stoppingClosesHungConnections()
{
    m_service->setFailure("/stuck", FakeService::Hang);
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(m_service->baseUrl() + "/stuck")));
    // The service must have received the request before it is stopped, or there would be no hung
    // connection to close.
    QVERIFY(m_service->waitForRequests(1, 30000, "/stuck"));
    QVERIFY(!reply->isFinished());

    QElapsedTimer clock;
    clock.start();
    // Destroys the service with the connection still open. The pointer stays empty until the next
    // init().
    m_service.reset();   // must not wait for the client
    QVERIFY(clock.elapsed() < 2000);
    // The client learns of the closed connection only through this thread's event loop, which the
    // macro runs while it polls.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
    QVERIFY(reply->error() != QNetworkReply::NoError);
    delete reply;
}

// Needs no display: a QCoreApplication is enough for the event loops and network classes used
// here.
QTEST_GUILESS_MAIN(tst_FakeService)
#include "tst_fakeservice.moc"
