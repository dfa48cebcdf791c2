/*
 * Plays a phone app's side of a TCP exchange for tests, both dialling out and taking connections,
 * on one worker thread. FakePhone's methods wrap lambdas that run() executes on that thread while
 * the caller waits, so the sockets and maps in FakePhoneWorker need no lock. Connections taken by
 * accept() pass through readIncoming(), which parses the header block, counts the file bytes and
 * answers as the chosen mode says. Outgoing ones get an id from connectTo(), under which replies
 * and a busy flag are kept. Sends are queued rather than waited for, and sent() reads that flag.
 */
#include "fakephone.h"

#include <QHostAddress>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <memory>

// Lives on the phone's thread; every member is touched only there.
class FakePhoneWorker : public QObject
{
public:
    // Parse state of one incoming connection: head gathers bytes until the whole header block is
    // in, and is emptied after that.
    struct Reader {
        QByteArray head;
        bool headerDone = false;
        qint64 blockSize = 0;
    };

    QTcpServer *server = nullptr;
    FakePhone::Answer answer = FakePhone::Prompt;
    int answerDelayMs = 300;
    qint64 closeAfterBytes = 0;
    bool keepBytes = true;
    // Stays true once set, so connections taken later are no longer held back in StopReading mode
    // either.
    bool resumed = false;

    QMap<int, QPointer<QTcpSocket>> connections;
    QMap<int, QByteArray> received;
    // True means that all bytes were handed to the socket, not that the program has read them.
    QMap<int, bool> sentDone;
    int nextId = 1;
    QList<QPointer<QTcpSocket>> burstSockets;
    int burstConnectedCount = 0;

    QList<FakePhone::Incoming> incoming;
    // Position in incoming, which only grows, so an index stays valid. Entries outlive a
    // disconnect, as these sockets live until the destructor.
    QMap<QTcpSocket *, int> incomingIndex;
    QMap<QTcpSocket *, Reader> readers;

    ~FakePhoneWorker() override
    {
        for (const auto &socket : qAsConst(connections))
            delete socket.data();
        for (const auto &socket : qAsConst(burstSockets))
            delete socket.data();
        // Accepted sockets are children of the server, so they must go before it; the other order
        // would delete them twice.
        const QList<QTcpSocket *> in = incomingIndex.keys();
        for (QTcpSocket *socket : in)
            delete socket;
        delete server;
    }

    bool listen(const QString &address)
    {
        // Made here rather than with the worker, so that the server and the sockets it accepts
        // belong to the phone's thread.
        server = new QTcpServer;
        QObject::connect(server, &QTcpServer::newConnection, this, [this] { accept(); });
        return server->listen(QHostAddress(address), 0);
    }

    void accept()
    {
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            const int index = incoming.size();
            incoming.append(FakePhone::Incoming());
            incomingIndex.insert(socket, index);
            readers.insert(socket, Reader());
            // A phone that stops reading takes no more off the system than
            // this, so that the program's bytes are held back once the
            // system's buffers are full.
            if (answer == FakePhone::StopReading)
                socket->setReadBufferSize(4096);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readIncoming(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // Takes the last bytes before the connection is marked closed. This also runs when
                // the phone itself aborts the socket.
                readIncoming(socket);
                incoming[incomingIndex.value(socket)].closed = true;
            });
            readIncoming(socket);
        }
    }

    void writeLater(QTcpSocket *socket, const QByteArray &word)
    {
        // The socket may be gone or disconnected by the time the timer fires; the word is then
        // dropped.
        QPointer<QTcpSocket> guard(socket);
        QTimer::singleShot(answerDelayMs, this, [guard, word] {
            if (guard && guard->state() == QAbstractSocket::ConnectedState)
                guard->write(word);
        });
    }

    void readIncoming(QTcpSocket *socket)
    {
        if (!incomingIndex.contains(socket))
            return;
        Reader &reader = readers[socket];
        FakePhone::Incoming &in = incoming[incomingIndex.value(socket)];
        // The header is still read in this mode, so the stop begins with the file's bytes.
        if (answer == FakePhone::StopReading && reader.headerDone && !resumed)
            return;
        // abort() below closes the device and comes back here through the disconnected signal,
        // when there is nothing left to read.
        if (!socket->isOpen())
            return;
        QByteArray data = socket->readAll();
        if (data.isEmpty())
            return;
        in.byteCount += data.size();
        if (keepBytes)
            in.bytes += data;
        if (!reader.headerDone) {
            reader.head += data;
            data.clear();
            if (reader.head.size() < 4)
                return;
            // The block is a 4-byte big-endian length n, n bytes of text, a second length p and p
            // more bytes. With n = 100 and p = 20, p sits at offset 104, can be read once 108
            // bytes are in, and the block ends at 128. The sums are done in qint64 so that a large
            // n or p cannot wrap.
            const quint32 n = qFromBigEndian<quint32>(reader.head.constData());
            if (reader.head.size() < qint64(8) + n)
                return;
            const quint32 p = qFromBigEndian<quint32>(reader.head.constData() + 4 + n);
            reader.blockSize = qint64(8) + n + p;
            if (reader.head.size() < reader.blockSize)
                return;
            reader.headerDone = true;
            in.headerText = QString::fromUtf8(reader.head.mid(4, int(n)));
            const QStringList parts = in.headerText.split(QStringLiteral("sonvi"));
            bool ok = false;
            // A missing or unreadable size becomes -1, for which the size check below never
            // answers "finished".
            in.announced = parts.size() > 11 ? parts.at(11).toLongLong(&ok) : -1;
            if (!ok)
                in.announced = -1;
            // One read may hold the end of the block and the start of the file; the rest counts as
            // file bytes.
            data = reader.head.mid(int(reader.blockSize));
            reader.head.clear();
            switch (answer) {
            case FakePhone::Prompt:
            case FakePhone::CloseMidFile:
            case FakePhone::StopReading:
                socket->write("gotheader");
                break;
            case FakePhone::Late:
                writeLater(socket, "gotheader");
                break;
            case FakePhone::Together:
                socket->write("gotheaderfinished");
                in.answeredFinished = true;
                break;
            case FakePhone::Never:
                break;
            }
        }
        in.fileBytes += data.size();
        if (keepBytes)
            in.file += data;
        // The whole read is counted first, so the close may come some bytes past the limit. With a
        // limit of 0 it comes in the same pass as the header.
        if (answer == FakePhone::CloseMidFile && in.fileBytes >= closeAfterBytes) {
            // Once: the next file is taken as usual.
            answer = FakePhone::Prompt;
            socket->abort();
            return;
        }
        // An announced size of 0 is met as soon as the header is in, so both answers then come
        // from the same pass.
        if (in.announced >= 0 && in.fileBytes >= in.announced && !in.answeredFinished) {
            if (answer == FakePhone::Prompt || answer == FakePhone::StopReading) {
                socket->write("finished");
                in.answeredFinished = true;
            } else if (answer == FakePhone::Late) {
                writeLater(socket, "finished");
                // Set when the answer is scheduled, so that bytes arriving during the delay do not
                // schedule a second one.
                in.answeredFinished = true;
            }
        }
    }

    int connectTo(quint16 port, const QString &from)
    {
        auto *socket = new QTcpSocket;
        if (!socket->bind(QHostAddress(from), 0)) {
            delete socket;
            return -1;
        }
        socket->connectToHost(QHostAddress::LocalHost, port);
        // Blocks the phone's thread, and the caller waiting in run(), for up to five seconds. The
        // system completes the handshake from the listen queue, so the program's event loop need
        // not turn meanwhile.
        if (!socket->waitForConnected(5000)) {
            delete socket;
            return -1;
        }
        const int id = nextId++;
        connections.insert(id, socket);
        received.insert(id, QByteArray());
        sentDone.insert(id, true);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id, socket] { received[id] += socket->readAll(); });
        return id;
    }

    void sendParts(int id, QList<QByteArray> parts, int pauseMs)
    {
        QTcpSocket *socket = connections.value(id);
        if (!socket)
            return;
        sentDone[id] = false;
        if (pauseMs <= 0) {
            for (const QByteArray &part : qAsConst(parts)) {
                socket->write(part);
                // Pushes each part to the system by itself, where Qt would otherwise gather the
                // parts in its buffer.
                socket->flush();
            }
            sentDone[id] = true;
            return;
        }
        writeNext(id, parts, pauseMs);
    }

    void stream(int id, qint64 bytes, int writeSize)
    {
        QTcpSocket *socket = connections.value(id);
        if (!socket)
            return;
        sentDone[id] = false;
        QByteArray block(writeSize, '\0');
        for (int i = 0; i < writeSize; ++i)
            block[i] = char((i * 131 + 7) & 0xff);
        // connect() stores a copy of the pump, and the first call uses the local one, so both must
        // share one counter. The connection is shared too because it is assigned after the lambda
        // has captured it.
        auto remaining = std::make_shared<qint64>(bytes);
        auto connection = std::make_shared<QMetaObject::Connection>();
        auto pump = [this, id, socket, block, remaining, connection] {
            // Stops once 256 KiB wait in the socket, and bytesWritten calls it again as they
            // drain. For 100000 bytes in writes of 65536, it writes 65536 and then 34464.
            while (*remaining > 0 && socket->bytesToWrite() < 256 * 1024) {
                const int n = int(qMin<qint64>(block.size(), *remaining));
                socket->write(block.constData(), n);
                *remaining -= n;
            }
            if (*remaining == 0) {
                sentDone[id] = true;
                QObject::disconnect(*connection);
            }
        };
        *connection = QObject::connect(socket, &QTcpSocket::bytesWritten, this, pump);
        pump();
    }

    // Writes the first part and passes the shorter list on by timer. Three parts 50 ms apart leave
    // at about 0, 50 and 100 ms, and the flag is set right after the last, without a further
    // pause.
    void writeNext(int id, QList<QByteArray> parts, int pauseMs)
    {
        QTcpSocket *socket = connections.value(id);
        if (!socket || parts.isEmpty()) {
            sentDone[id] = true;
            return;
        }
        socket->write(parts.takeFirst());
        socket->flush();
        if (parts.isEmpty()) {
            sentDone[id] = true;
            return;
        }
        QTimer::singleShot(pauseMs, this, [this, id, parts, pauseMs] { writeNext(id, parts, pauseMs); });
    }
};

FakePhone::FakePhone()
{
    m_thread.setObjectName(QStringLiteral("fake phone"));
    m_thread.start();
    // Created without a parent, since an object with one cannot be moved to another thread.
    m_worker = new FakePhoneWorker;
    m_worker->moveToThread(&m_thread);
}

FakePhone::~FakePhone()
{
    FakePhoneWorker *worker = m_worker;
    // Sockets and timers must be torn down on their own thread, so this has to run before quit()
    // ends its event loop.
    QMetaObject::invokeMethod(worker, [worker] { delete worker; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void FakePhone::run(const std::function<void()> &job) const
{
    // The caller waits until the job has run, so jobs may capture locals by reference. Calling
    // this from the phone's thread would deadlock, so a job must use the worker directly.
    QMetaObject::invokeMethod(m_worker, job, Qt::BlockingQueuedConnection);
}

bool FakePhone::start(const QString &address)
{
    bool ok = false;
    run([&] { ok = m_worker->listen(address); });
    return ok;
}

quint16 FakePhone::port() const
{
    quint16 port = 0;
    run([&] { port = m_worker->server ? m_worker->server->serverPort() : 0; });
    return port;
}

QString FakePhone::address() const
{
    QString address;
    run([&] { address = m_worker->server ? m_worker->server->serverAddress().toString() : QString(); });
    return address;
}

void FakePhone::setAnswer(Answer answer)
{
    // Holds for all connections from their next read on. Choose StopReading before the program
    // connects, because accept() sets the small read buffer.
    run([&] { m_worker->answer = answer; });
}

void FakePhone::setAnswerDelayMs(int ms)
{
    run([&] { m_worker->answerDelayMs = ms; });
}

void FakePhone::setCloseAfterBytes(qint64 bytes)
{
    run([&] { m_worker->closeAfterBytes = bytes; });
}

void FakePhone::setKeepBytes(bool keep)
{
    run([&] { m_worker->keepBytes = keep; });
}

void FakePhone::resumeReading()
{
    run([&] {
        m_worker->resumed = true;
        const QList<QTcpSocket *> sockets = m_worker->incomingIndex.keys();
        for (QTcpSocket *socket : sockets) {
            // Zero lifts the limit. The explicit read is needed because bytes already waiting may
            // bring no new readyRead.
            socket->setReadBufferSize(0);
            m_worker->readIncoming(socket);
        }
    });
}

int FakePhone::connectTo(quint16 port, const QString &from)
{
    int id = -1;
    run([&] { id = m_worker->connectTo(port, from); });
    return id;
}

void FakePhone::send(int id, const QByteArray &data, int writeSize, int pauseMs)
{
    QList<QByteArray> parts;
    if (writeSize <= 0) {
        parts << data;
    } else {
        // Ten bytes in writes of 4 become parts of 4, 4 and 2, as mid() stops at the end.
        for (int at = 0; at < data.size(); at += writeSize)
            parts << data.mid(at, writeSize);
    }
    sendParts(id, parts, pauseMs);
}

void FakePhone::sendParts(int id, const QList<QByteArray> &parts, int pauseMs)
{
    // Marked busy here, so that sent() is false until the writes are done.
    run([&] { m_worker->sentDone[id] = false; });
    FakePhoneWorker *worker = m_worker;
    // Queued, so the caller can go on running the program's event loop; captures are by value
    // because its locals may be gone by then.
    QMetaObject::invokeMethod(worker, [worker, id, parts, pauseMs] { worker->sendParts(id, parts, pauseMs); },
                              Qt::QueuedConnection);
}

void FakePhone::stream(int id, qint64 bytes, int writeSize)
{
    run([&] { m_worker->sentDone[id] = false; });
    FakePhoneWorker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, id, bytes, writeSize] { worker->stream(id, bytes, writeSize); },
                              Qt::QueuedConnection);
}

bool FakePhone::sent(int id) const
{
    bool done = false;
    // An id that was never used counts as done.
    run([&] { done = m_worker->sentDone.value(id, true); });
    return done;
}

void FakePhone::close(int id)
{
    run([&] {
        // Bytes already in the socket's buffer are still written before it closes.
        if (QTcpSocket *socket = m_worker->connections.value(id))
            socket->disconnectFromHost();
    });
}

QByteArray FakePhone::received(int id) const
{
    QByteArray bytes;
    run([&] { bytes = m_worker->received.value(id); });
    return bytes;
}

bool FakePhone::isOpen(int id) const
{
    bool open = false;
    run([&] {
        QTcpSocket *socket = m_worker->connections.value(id);
        open = socket && socket->state() == QAbstractSocket::ConnectedState;
    });
    return open;
}

void FakePhone::burst(quint16 port, const QString &from, int count)
{
    run([&] {
        for (int i = 0; i < count; ++i) {
            auto *socket = new QTcpSocket;
            // A socket that cannot be bound is skipped, so fewer than count may be opened.
            if (!socket->bind(QHostAddress(from), 0)) {
                delete socket;
                continue;
            }
            // Connected before the attempt starts, and nothing waits here, so the attempts
            // overlap. The count never drops, while burstOpen() looks at the present state.
            QObject::connect(socket, &QTcpSocket::connected, m_worker, [this] { ++m_worker->burstConnectedCount; });
            socket->connectToHost(QHostAddress::LocalHost, port);
            m_worker->burstSockets << socket;
        }
    });
}

int FakePhone::burstOpen() const
{
    int open = 0;
    run([&] {
        for (const auto &socket : qAsConst(m_worker->burstSockets)) {
            if (socket && socket->state() == QAbstractSocket::ConnectedState)
                ++open;
        }
    });
    return open;
}

int FakePhone::burstConnected() const
{
    int count = 0;
    run([&] { count = m_worker->burstConnectedCount; });
    return count;
}

QList<FakePhone::Incoming> FakePhone::incoming() const
{
    QList<Incoming> list;
    // A snapshot: what arrives later does not change the returned list.
    run([&] { list = m_worker->incoming; });
    return list;
}

int FakePhone::incomingCount() const
{
    int count = 0;
    run([&] { count = m_worker->incoming.size(); });
    return count;
}
