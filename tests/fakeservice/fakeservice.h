#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class FakeServiceState;
class FakeServiceThread;

// One request as the fake service received it.
struct RecordedRequest
{
    QByteArray method;                      // "GET", "POST", ...
    QString path;                           // decoded path, e.g. "/yiJian.asp"
    QByteArray rawTarget;                   // request target exactly as received ("/yiJian.asp?Hyname=a%26b")
    QList<QPair<QString, QString>> query;   // query items, fully percent-decoded (a "+" stays "+")
    QMap<QByteArray, QByteArray> headers;   // lower-case names
    QList<QByteArray> headerNames;          // names as sent, in the order sent
    QByteArray body;

    // First value of key, or a null QString when the key is absent (a key
    // present without "=" gives an empty, non-null value).
    QString queryValue(const QString &key) const;
};

// How a file path misbehaves on purpose, for the download engine's fault
// tests. Every member left at its default keeps the normal answer.
struct FakeFileQuirks
{
    qint64 headLength = -2;          // HEAD's Content-Length: -2 the real one, -1 none, else this number
    int headStatus = 0;              // HEAD alone answers this status (0: normally)
    int getStatus = 0;               // GET alone answers this status
    bool ignoreRange = false;        // GET: 200 with the whole file whatever the Range
    bool plainStatusForRange = false;// GET: 200 carrying only the asked part
    qint64 rangeStartShift = 0;      // GET: 206 that starts this many bytes after the asked start
    qint64 overrun = 0;              // GET: this many bytes more than asked, no Content-Length
    bool stallBeforeHead = false;    // GET: accept, never answer (HEAD answers normally)
    qint64 stallAfter = -1;          // GET: send this many body bytes, then nothing, connection open
    bool resumeOnRelease = false;    // stallAfter: the rest follows at the next FakeService::releaseHeld()
    qint64 resetAfter = -1;          // GET: send this many body bytes, then reset the connection
    QByteArray replacement;          // the file's bytes once replaceAfter requests for it have arrived
    int replaceAfter = -1;
    QByteArray headContentType;      // HEAD answers with this Content-Type (empty: the file's)
    QByteArray getContentType;       // GET answers with this Content-Type (empty: the file's)
    QByteArray etag;                 // the ETag of HEAD and GET (empty: one made from the file)
};

// An answer made for one request by a responder (a model of part of the
// service, such as FakeFavourites), with the delay or failure it asks for.
struct FakeReply
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/xml; charset=utf-8";
    int delayMs = 0;            // answer (or fail) this many ms after the request
    int failure = 0;            // a FakeService::Failure other than Delay; 0 answers normally
    int param = 0;              // the failure's parameter, as for setFailure
};

// A loopback HTTP/1.1 server on 127.0.0.1 that stands in for the online
// service in tests, and, with sample content, in the demo service (demo/):
// it serves routes and files (with Range), records every request and fails
// on demand.
//
// Threads: the listening socket and every connection live in a thread of
// their own, so the service answers while the test's thread is blocked in a
// local event loop or while a media pipeline reads from it on its own
// threads. Every public member may be called from any thread; the tables
// and the request log sit behind one mutex inside FakeServiceState. Each
// response closes its connection ("Connection: close"), so no keep-alive
// state crosses requests.
//
// Cut bodies (Truncate, setCutAfter) end with an orderly close after the
// short body. Qt 5's QNetworkAccessManager reports most of them as
// RemoteHostClosedError, but now and then it finishes such a reply without
// an error; clients (and tests) must compare the bytes they got with
// Content-Length to notice every cut.
class FakeService : public QObject
{
    Q_OBJECT
public:
    enum Failure {
        None,
        Refuse,      // close the connection at once, after reading the head
        Status,      // answer with status `param`
        Delay,       // answer normally after `param` ms
        Hang,        // accept, never answer
        Truncate,    // announce the full Content-Length, send only `param` bytes, close
        Malformed    // 200 with a broken XML body
    };
    Q_ENUM(Failure)

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;            // stops the thread, closes every connection

    bool start(quint16 port = 0);       // listen on 127.0.0.1:port (0: any free port)
    quint16 port() const;
    QString baseUrl() const;            // "http://127.0.0.1:<port>"

    // Exact path match (query ignored). Later calls replace earlier ones.
    void setRoute(const QString &path, const QByteArray &body, int status = 200,
                  const QByteArray &contentType = "text/xml; charset=utf-8");
    // Serves bytes with Range support: 206 + Content-Range for "bytes=a-b" /
    // "bytes=a-" / "bytes=-n", 416 for an unsatisfiable range,
    // Accept-Ranges: bytes, Content-Length always. throttleBytesPerSec > 0
    // paces the body (for streaming tests).
    void setFile(const QString &path, const QByteArray &data,
                 const QByteArray &contentType = "application/octet-stream",
                 int throttleBytesPerSec = 0);
    // Like setFile, but the bytes are read from localPath at each request,
    // so large media files are never held in memory.
    void setFileFromDisk(const QString &path, const QString &localPath,
                         const QByteArray &contentType = "application/octet-stream",
                         int throttleBytesPerSec = 0);
    // Drops the route or file of a path; it answers 404 again.
    void removePath(const QString &path);

    // Make a path fail; `param` as noted in Failure. Applies to routes,
    // files and unknown paths alike.
    void setFailure(const QString &path, Failure failure, int param = 0);
    // Cut the connection after `bytes` bytes of the body of a file. Applies
    // to every response for the path (each one is cut once, counting from
    // the first byte of its own body) until clearFailures().
    void setCutAfter(const QString &path, qint64 bytes);
    // Misbehaviours of a file path (see FakeFileQuirks); replaces earlier
    // quirks of the path until clearFailures().
    void setFileQuirks(const QString &path, const FakeFileQuirks &quirks);
    // Also lets every held answer go (see holdNext), so that a test that
    // ended early leaves nothing held for the next one.
    void clearFailures();

    // A responder answers every request for path (unless setFailure makes
    // the path fail) by filling a reply; it runs on the service thread and
    // guards its own data. False leaves the request to the route tables.
    using Responder = std::function<bool(const RecordedRequest &request, FakeReply *reply)>;
    void setResponder(const QString &path, const Responder &responder);
    void removeResponder(const QString &path);

    QList<RecordedRequest> requests() const;            // every request, in arrival order
    QList<RecordedRequest> requestsFor(const QString &path) const;
    void clearRequests();
    // Holds back the answers of the next `count` requests of path: they are
    // recorded on arrival and then answered (route, failure, responder and
    // its delay alike) only after releaseHeld(). A test that needs one
    // answer to come after something else happened holds it rather than
    // delaying it by a time a busy machine may outlast.
    void holdNext(const QString &path, int count = 1);
    // Lets every held answer go, and drops the holds not yet taken.
    void releaseHeld();
    // Requests that arrived under a hold and wait for the release.
    int heldCount() const;
    // Spins the calling thread's event loop until `count` requests for `path`
    // (any path when empty) have arrived, or the time runs out.
    bool waitForRequests(int count, int timeoutMs = 30000, const QString &path = QString());

private:
    std::shared_ptr<FakeServiceState> m_state;
    FakeServiceThread *m_thread = nullptr;
    quint16 m_port = 0;
};
