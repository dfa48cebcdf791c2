#include "startup/singleapplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kAck = '\x06';

// Messages are framed as a 32-bit big-endian length followed by UTF-8 bytes;
// anything larger than this is not a message of ours.
constexpr quint32 kMaxMessage = 64 * 1024;

// A local socket's path must fit in sockaddr_un (108 bytes with its NUL).
constexpr int kMaxSocketPath = 100;

// The user's runtime folder or, where there is none, a folder of the user's
// own in the temporary folder; empty when neither can be had. The temporary
// folder is everybody's: a lock or a socket straight in it, under a name
// anybody can work out, could be taken first by another user, whose lock
// would keep the program from starting and whose socket would take the
// messages of this user's starts. So the folder there must be a real folder
// (not a link), this user's, and closed to everybody else.
QString privateFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    const QString folder = QDir::tempPath() + QStringLiteral("/sonvi-%1").arg(uint(getuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return QString();
    // Ours but open to others (made by hand): closed from now on.
    if ((info.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return QString();
    return folder;
}

// A name for this user and data folder in privateFolder(), used where the
// data folder itself cannot hold the lock or the socket; empty when there is
// no such folder.
QString keyedOutside(const QString &appId, const QString &dataFolder, const QString &suffix)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return QString();
    const QByteArray scope = appId.toUtf8() + '\n' + QByteArray::number(uint(getuid())) + '\n' + dataFolder.toUtf8();
    const QString tag = QString::fromLatin1(QCryptographicHash::hash(scope, QCryptographicHash::Sha1).toHex().left(16));
    return folder + QStringLiteral("/sonvi-%1%2").arg(tag, suffix);
}

} // namespace

SingleApplication::SingleApplication(const QString &appId, int &argc, char **argv)
    : QApplication(argc, argv)
{
    // One copy per user and data folder: copies with separate data folders do
    // not share a database and need not exclude each other. Lock and socket
    // live in the data folder itself, so every start for that folder finds
    // them whatever its TMPDIR says.
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    m_lock = new QLockFile(dataFolder + QStringLiteral("/sonviplayer.lock"));
    m_lock->setStaleLockTime(0);
    m_running = !m_lock->tryLock(0);
    const bool inDataFolder = !m_running || m_lock->error() == QLockFile::LockFailedError;
    if (!inDataFolder) {
        // No file can be made there (it is a plain file, or read-only): no
        // database opens there either, and every start meets the same, so
        // the lock goes to the user's folder outside it instead.
        delete m_lock;
        m_lock = nullptr;
        const QString outside = keyedOutside(appId, dataFolder, QStringLiteral(".lock"));
        if (outside.isEmpty()) {
            // Nowhere of this user's own holds a lock: this copy runs
            // unguarded rather than not at all, or on another user's word.
            m_running = false;
        } else {
            m_lock = new QLockFile(outside);
            m_lock->setStaleLockTime(0);
            m_running = !m_lock->tryLock(0);
        }
    }
    // The socket goes beside the lock when its path fits a socket address.
    const QString beside = dataFolder + QStringLiteral("/sonviplayer.socket");
    m_serverName = inDataFolder && QFile::encodeName(beside).size() <= kMaxSocketPath
        ? beside
        : keyedOutside(appId, dataFolder, QString());
}

SingleApplication::~SingleApplication()
{
    if (m_server)
        m_server->close();
    delete m_lock;
}

void SingleApplication::startListening()
{
    if (m_running || m_server || m_serverName.isEmpty())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left behind by a copy that was killed would make listen() fail.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName))
        qWarning("SingleApplication: cannot listen on %s: %s", qPrintable(m_serverName),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QLocalSocket::readyRead, this, &SingleApplication::readConnection);
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void SingleApplication::stopListening()
{
    if (!m_server)
        return;
    // Closing removes the socket: a start from now on finds nobody to
    // answer it, rather than a copy that will never read its message.
    m_server->close();
    // A start already connected has not been answered yet: it is cut off
    // too, so that it waits for this copy to end and goes on in its place,
    // rather than taking an answer from a copy that is leaving and ending
    // with no copy running.
    const QList<QLocalSocket *> connections = findChildren<QLocalSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QLocalSocket *socket : connections) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool SingleApplication::tryTakeOver()
{
    if (!m_running)
        return true;
    if (!m_lock || !m_lock->tryLock(0))
        return false;
    m_running = false;
    return true;
}

bool SingleApplication::waitToTakeOver(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!tryTakeOver()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

void SingleApplication::readConnection()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (!socket)
        return;
    if (!m_server || !m_server->isListening()) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4)
        return;
    quint32 length = 0;
    {
        QByteArray head = socket->peek(4);
        QDataStream in(head);
        in >> length;
    }
    if (length > kMaxMessage) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < qint64(4 + length))
        return;
    socket->read(4);
    const QString message = QString::fromUtf8(socket->read(length));
    // Taken up once this signal of the socket is over. A receiver may run an
    // event loop of its own (the window shown from the tray waits for the
    // desktop), and the start that sent the message leaves as soon as it is
    // answered: its socket, closed and deleted in that loop, would be read
    // again by the socket code this slot returns to.
    socket->disconnect(this);
    const QPointer<QLocalSocket> guard(socket);
    QMetaObject::invokeMethod(this, [this, guard, message] { deliver(guard, message); }, Qt::QueuedConnection);
}

void SingleApplication::deliver(QLocalSocket *socket, const QString &message)
{
    // The copy may have begun to end since the message was read: the start
    // that sent it is cut off unanswered, to wait and take over, rather than
    // told the copy came forward.
    if (!m_server || !m_server->isListening()) {
        if (socket)
            socket->abort();
        return;
    }
    // A start that gave up waiting has gone; it still asked to be seen.
    if (socket && socket->state() == QLocalSocket::ConnectedState) {
        socket->write(&kAck, 1);
        socket->flush();
    }
    emit messageReceived(message);
}

bool SingleApplication::sendMessage(const QString &text, int timeoutMs)
{
    if (!m_running || m_serverName.isEmpty())
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may hold the lock a moment before it listens.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(int(qMax<qint64>(1, qMin<qint64>(deadline.remainingTime(), 500)))))
            break;
        // Nobody listens: the running copy is still starting, or it is
        // ending and this one may already take its place.
        if (tryTakeOver() || deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    const QByteArray payload = text.toUtf8();
    QByteArray frame;
    {
        QDataStream out(&frame, QIODevice::WriteOnly);
        out << quint32(payload.size());
    }
    frame += payload;
    socket.write(frame);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return socket.read(1).at(0) == kAck;
}
