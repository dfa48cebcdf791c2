#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>

#include <functional>

class FakePhoneWorker;

// The phone app as the phone-link tests see it, on a thread of its own so
// that it talks to the program while the test's thread runs the program's
// event loop.
//
// It opens connections to the program from a loopback address of its
// choice (127.0.0.2 by default; 127.0.0.3 plays a stranger), writes what a
// test gives it in chosen write sizes with pauses between the writes, and
// keeps what the program answered on each connection. It listens, on its
// own address and a port the system chooses, for the tracks the program
// sends: it reads the header block, answers "gotheader" and "finished" at
// once, late, together or never, may close mid-file or stop reading for a
// while, and keeps every incoming connection's bytes.
//
// Every member is called from the test's thread; they hand the work to the
// phone's thread and, where they return something, wait for it.
class FakePhone
{
public:
    enum Answer {
        Prompt,       // "gotheader" after the header, "finished" after the file
        Late,         // both after answerDelayMs
        Together,     // "gotheaderfinished" in one write right after the header
        Never,        // no answer at all
        CloseMidFile, // close after closeAfterBytes bytes of the file, then Prompt
        StopReading   // read nothing after the header until resumeReading()
    };

    struct Incoming {
        QByteArray bytes;      // everything the program sent (when kept)
        qint64 byteCount = 0;  // its size
        QString headerText;    // the header text of the block
        qint64 announced = -1; // field 11 of that header
        QByteArray file;       // the file's bytes after the block (when kept)
        qint64 fileBytes = 0;
        bool answeredFinished = false;
        bool closed = false;   // the program closed the connection
    };

    FakePhone();
    ~FakePhone();

    // Listens on address for the program's sends; false when it cannot.
    bool start(const QString &address = QStringLiteral("127.0.0.2"));
    quint16 port() const;
    QString address() const;

    void setAnswer(Answer answer);
    void setAnswerDelayMs(int ms);
    void setCloseAfterBytes(qint64 bytes);
    // Bytes of incoming connections are counted but not kept (benchmarks).
    void setKeepBytes(bool keep);
    void resumeReading();

    // A connection to the program at 127.0.0.1:port from `from`; its id, or
    // -1 when it could not be made.
    int connectTo(quint16 port, const QString &from = QStringLiteral("127.0.0.2"));
    // Writes data on connection id in writes of writeSize bytes (all at
    // once for 0), pauseMs apart. Returns at once; sent() tells when done.
    void send(int id, const QByteArray &data, int writeSize = 0, int pauseMs = 0);
    void sendParts(int id, const QList<QByteArray> &parts, int pauseMs);
    // Writes `bytes` bytes of a fixed pattern in writes of writeSize bytes,
    // never holding more than a little unsent (benchmarks of large files).
    void stream(int id, qint64 bytes, int writeSize);
    bool sent(int id) const;
    void close(int id);
    QByteArray received(int id) const;
    bool isOpen(int id) const;

    // Opens count connections from `from` at once; they are kept apart from
    // the numbered ones.
    void burst(quint16 port, const QString &from, int count);
    int burstOpen() const;
    int burstConnected() const;

    QList<Incoming> incoming() const;
    int incomingCount() const;

private:
    void run(const std::function<void()> &job) const;

    QThread m_thread;
    FakePhoneWorker *m_worker = nullptr;
};
