#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QTimer;

// One byte range of a download: a GET for [current, end) that writes what
// arrives straight into the shared work file at its offset. Despite its
// name it is a plain object of the GUI thread; the replies of the task's
// network manager reach it through the event loop.
//
// A range writes only what provably belongs at its position: a 206 whose
// Content-Range starts where the range stands (and names the same total),
// or a 200 while nothing of the range is on disk yet. No byte past the
// range's end is written. Every range ends exactly once, by
// signal_finish, signal_stopdownoad or signal_startOver; after that it
// touches neither the reply nor the file. Its owner may stop or drop it
// from inside any of its signals: the range defers its own deletion and
// that of its reply.
class HttpThread : public QObject
{
    Q_OBJECT
public:
    HttpThread(short index, qint64 start, qint64 end, qint64 current, const QUrl &url, QFile *file,
               QNetworkAccessManager *manager, bool finished);
    ~HttpThread() override;

    // The file length the accepted HEAD answer gave; a 206 naming another
    // total is another file.
    void setExpectedTotal(qint64 total) { m_expectedTotal = total; }
    // Milliseconds without a byte after which the request fails.
    void setIdleTimeout(int ms) { m_idleTimeoutMs = ms; }

    void startDownload();
    void stopDownload();

    short index() const { return m_index; }
    qint64 startOffset() const { return m_start; }
    qint64 endOffset() const { return m_end; }
    qint64 currentOffset() const { return m_current; }
    // Where the next byte goes: current offset + received.
    qint64 position() const { return m_current + m_received; }
    bool isFinishedRange() const { return m_finished; }
    // ";index,start,end,position" without the leading ";".
    QString record() const;

    // The address a request is sent to: scheme, host and (when not the
    // scheme's default) port of url, its path decoded and re-encoded
    // leaving "&=:/?" as they are, and the query that follows the last "?"
    // of text.
    static QUrl requestAddress(const QUrl &url, const QString &text);
    // host, or host:port when the port is not the scheme's default.
    static QByteArray hostHeader(const QUrl &url);
    // The answer is a page of the server (an error or a notice), not the
    // media file, whatever its status and length.
    static bool isServerPage(const QNetworkReply *reply);

signals:
    void signal_progressChanged(int index, qlonglong written);
    void signal_finish(int index, bool error);
    void signal_stopdownoad(int index, bool error);
    // The server sent another file or more than asked: what is on disk can
    // no longer be trusted and the download must start from nothing.
    void signal_startOver(int index);

public slots:
    void slot_HttpReadyRead();
    void slot_FinishedSlot();
    void slot_httpError(QNetworkReply::NetworkError code);

private:
    enum class Verdict { Pending, Write, Fail, StartOver };
    Verdict judgeAnswer();
    // Writes one piece of the body at the range's position; false when the
    // range has ended (or was stopped) on the way.
    bool writeChunk(const char *data, qint64 count);
    void end(int how, bool error);
    void dropReply();
    void idleTimedOut();

    QUrl m_url;
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file;
    QReadWriteLock m_writeLock;
    short m_index;
    qint64 m_start;
    qint64 m_current;
    qint64 m_end;
    qint64 m_received = 0;
    bool m_stopped = false;
    bool m_finished;

    qint64 m_expectedTotal = -1;
    int m_idleTimeoutMs = 30000;
    QTimer *m_idle = nullptr;
    Verdict m_verdict = Verdict::Pending;
    bool m_ended = false;
    // Body bytes the accepted answer may carry, and those it carried.
    qint64 m_bodyAllowed = 0;
    qint64 m_bodyReceived = 0;
    // Inside one of the reply's own signals, where it must not be aborted.
    bool m_inReplySignal = false;
    QByteArray m_chunk;
};
