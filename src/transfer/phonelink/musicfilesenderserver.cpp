#include "transfer/phonelink/musicfilesenderserver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QStorageInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

#include "database/databasemanager.h"
#include "playback/playlistitem.h"
#include "playback/trackkey.h"
#include "transfer/phonelink/phoneprotocol.h"
#include "utility/globalvariables.h"

namespace {
const char kDeviceList[] = "我的设备";
const qint64 kMegabyte = 1024 * 1024;
// Reads are taken off the socket as they come; this bounds what Qt holds
// for us when the disk is slower than the phone.
const qint64 kReadBuffer = 256 * 1024;

MusicFileSenderServer::FreeSpaceProbe &freeSpaceProbe()
{
    static MusicFileSenderServer::FreeSpaceProbe probe;
    return probe;
}

// The name a header's file field would be stored under, for a notice;
// empty when the field is.
QString fileNameOf(const QString &field)
{
    return field.trimmed().isEmpty() ? QString() : PhoneProtocol::storedName(field, QString(), QString());
}

qint64 freeBytes(const QString &folder)
{
    if (freeSpaceProbe())
        return freeSpaceProbe()(folder);
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

// IPv4-mapped IPv6 peers ("::ffff:10.0.0.5") are the IPv4 address.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool sameAddress(const QHostAddress &peer, const QString &announced)
{
    QHostAddress other;
    if (announced.isEmpty() || !other.setAddress(announced))
        return false;
    return plainAddress(peer).isEqual(plainAddress(other), QHostAddress::StrictConversion);
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

// The key a received track is stored under. The phone announces one, but
// the store links a song to its lists by the key alone: a key another track
// holds would put this file into that track's lists, and that track into
// "我的设备". Such a key, or none, gives way to a fresh one, as every local
// file gets; a free one is kept, and goes back to the phone in the header
// when the track is sent to it.
QString receivedKey(DatabaseManager *db, const QString &announced)
{
    if (!announced.isEmpty() && db->isMusicKeyFree(announced) && TrackKey::claim(announced))
        return announced;
    return TrackKey::next();
}
} // namespace

MusicFileSenderServer *MusicFileSenderServer::m_instance = nullptr;

MusicFileSenderServer::MusicFileSenderServer(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("MusicFileSenderServer: only one instance is allowed");
    m_instance = this;

    m_settings = TransferSettings::load();
    m_receiveTimer.setSingleShot(true);
    m_receiveTimer.setInterval(m_settings.idleTimeoutMs);
    connect(&m_receiveTimer, &QTimer::timeout, this, &MusicFileSenderServer::receiveTimedOut);
    m_sendTimer.setSingleShot(true);
    m_sendTimer.setInterval(m_settings.idleTimeoutMs);
    connect(&m_sendTimer, &QTimer::timeout, this, &MusicFileSenderServer::sendTimedOut);

    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, &MusicFileSenderServer::on_connected);
    listenAgain();
}

bool MusicFileSenderServer::listenAgain()
{
    if (m_server->isListening())
        return true;
    QHostAddress address(QHostAddress::Any);
    if (!m_settings.listenAddress.isEmpty() && !address.setAddress(m_settings.listenAddress)) {
        qWarning("MusicFileSenderServer: \"%s\" is no address; the phone link is off",
                 qPrintable(m_settings.listenAddress));
        return false;
    }
    if (!m_server->listen(address, quint16(m_settings.listenPort))) {
        qWarning("MusicFileSenderServer: cannot listen on port %d: %s", m_settings.listenPort,
                 qPrintable(m_server->errorString()));
        return false;
    }
    return true;
}

MusicFileSenderServer::~MusicFileSenderServer()
{
    m_receiveTimer.stop();
    m_sendTimer.stop();
    dropReceive();
    releaseSendSocket();
    dropSendItem();
    for (QTcpSocket *socket : qAsConst(m_incoming))
        socket->disconnect(this);
    if (m_disconnectSocket)
        m_disconnectSocket->disconnect(this);
    if (m_instance == this)
        m_instance = nullptr;
}

MusicFileSenderServer *MusicFileSenderServer::instance()
{
    return m_instance;
}

quint16 MusicFileSenderServer::listenPort() const
{
    return m_server && m_server->isListening() ? m_server->serverPort() : 0;
}

void MusicFileSenderServer::setFreeSpaceProbe(const FreeSpaceProbe &probe)
{
    freeSpaceProbe() = probe;
}

// --- incoming connections ------------------------------------------------------

void MusicFileSenderServer::on_connected()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const QString paired = GlobalVariables::ip_mobile_address;
        // While a phone is paired nobody else may talk to us.
        if (!paired.isEmpty() && !sameAddress(socket->peerAddress(), paired)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // A host's newer connection supersedes its older one (the phone
        // reconnecting, mid-file too). Other hosts' connections stay: one
        // that keeps connecting must not close the phone's connection
        // before the phone has said "testconnect" on it. Only when the
        // link is full does the oldest go.
        const QList<QTcpSocket *> open = m_incoming;
        for (QTcpSocket *older : open) {
            if (sameHost(older, socket))
                closeIncoming(older);
        }
        while (m_incoming.size() >= MaxIncoming)
            closeIncoming(m_incoming.first());
        socket->setReadBufferSize(kReadBuffer);
        m_incoming << socket;
        m_phoneSocket = socket;
        connect(socket, &QTcpSocket::readyRead, this, &MusicFileSenderServer::on_readyread);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closeIncoming(socket); });
    }
}

void MusicFileSenderServer::closeIncoming(QTcpSocket *socket)
{
    // A closed connection ends neither the pairing nor a receive: the phone
    // may go on over a new one.
    if (!socket)
        return;
    m_incoming.removeAll(socket);
    if (m_phoneSocket == socket)
        m_phoneSocket = nullptr;
    if (m_pendingSocket == socket && !m_pendingHeader.isEmpty()) {
        // The start of a header is heard only with its rest on the same
        // connection; with that gone the phone says its header again from
        // the start. Its idle time must not run on and close the phone's
        // next connection.
        m_pendingHeader.clear();
        m_pendingSocket = nullptr;
        if (m_expected <= 0)
            m_receiveTimer.stop();
    }
    socket->disconnect(this);
    // What was said before the close still goes out.
    socket->flush();
    socket->abort();
    socket->deleteLater();
}

bool MusicFileSenderServer::fromPairedPhone(const QTcpSocket *socket) const
{
    return socket && sameAddress(socket->peerAddress(), GlobalVariables::ip_mobile_address);
}

bool MusicFileSenderServer::sameHost(const QTcpSocket *one, const QTcpSocket *other)
{
    return plainAddress(one->peerAddress()).isEqual(plainAddress(other->peerAddress()), QHostAddress::StrictConversion);
}

void MusicFileSenderServer::on_readyread()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || !m_incoming.contains(socket) || !socket->isOpen() || !socket->isReadable())
        return;
    const QByteArray chunk = socket->readAll();
    if (chunk.isEmpty())
        return;
    if (socket == m_phoneSocket) {
        handleRead(socket, chunk);
        return;
    }
    // An older connection is heard only for a pairing text, and only while
    // no phone is paired; the one that pairs becomes the current one.
    if (!GlobalVariables::ip_mobile_address.isEmpty() || chunk.size() > PhoneProtocol::MaxMessageBytes)
        return;
    const QString text = PhoneProtocol::testText(chunk);
    if (PhoneProtocol::idleWord(text) == PhoneProtocol::TestConnect)
        handlePairing(socket, text);
}

void MusicFileSenderServer::handleRead(QTcpSocket *socket, QByteArray chunk)
{
    QPointer<QTcpSocket> guard(socket);
    while (!chunk.isEmpty() && guard && socket == m_phoneSocket) {
        if (m_expected > 0) {
            // A file is expected: its bytes are data whatever they hold,
            // except a read that is nothing but a word.
            if (!fromPairedPhone(socket))
                return;
            if ((socket != m_receiveSocket || m_received == 0)
                && PhoneProtocol::testText(chunk.left(PhoneProtocol::MaxMessageBytes)).startsWith(QLatin1String("sonvi"))) {
                // A header where the file's bytes should be: the phone
                // lost the connection mid-file and came back with a new
                // one, or it did not hear our "gotheader" and says its
                // header again. It waits for "gotheader" now. Taken as data,
                // the header would go into the file, push its last bytes
                // out and leave the phone waiting for the idle time-out.
                const QString title = m_receiveTitle;
                const bool givenUp = m_received > 0;
                dropReceive();
                if (givenUp)
                    toastFailure(title, QString());
                continue;
            }
            if (socket != m_receiveSocket && chunk.size() <= PhoneProtocol::MaxMessageBytes) {
                // A phone that reconnects mid-file pairs again first; it
                // waits for "connected" before it sends the rest.
                const QString text = PhoneProtocol::testText(chunk);
                PhoneProtocol::Hello hello;
                if (PhoneProtocol::idleWord(text) == PhoneProtocol::TestConnect && PhoneProtocol::parseHello(text, &hello)
                    && sameAddress(socket->peerAddress(), hello.address)) {
                    handlePairing(socket, text);
                    return;
                }
            }
            switch (PhoneProtocol::receivingWord(chunk)) {
            case PhoneProtocol::Stop:
                dropReceive();
                return;
            case PhoneProtocol::Disconnect:
                handleUnpairing(socket);
                return;
            default:
                break;
            }
            chunk = writeData(socket, chunk);
            continue;
        }

        if (!m_pendingHeader.isEmpty() && socket != m_pendingSocket) {
            // A header goes on only over the connection it began on: a
            // phone that lost that one says its header again from the
            // start. Its pairing text, its "disconnect" or its new header
            // would otherwise be taken as the rest of the old one, and go
            // unanswered until the phone stayed silent for the idle time.
            m_pendingHeader.clear();
            m_receiveTimer.stop();
        }
        if (!m_pendingHeader.isEmpty()) {
            // The rest of a header that came in parts.
            const QByteArray bytes = m_pendingHeader + chunk;
            const bool beganOnly = PhoneProtocol::beginsHeader(PhoneProtocol::testText(m_pendingHeader));
            m_pendingHeader.clear();
            if (beganOnly) {
                // A read of a few letters of "sonvi" turned out to begin
                // something else: it was nothing, and this read is heard
                // on its own.
                const QString text = PhoneProtocol::testText(bytes.left(PhoneProtocol::MaxMessageBytes));
                if (!text.startsWith(QLatin1String("sonvi")) && !PhoneProtocol::beginsHeader(text)) {
                    m_receiveTimer.stop();
                    continue;
                }
            }
            const int end = PhoneProtocol::headerEnd(bytes);
            if (end < 0) {
                if (bytes.size() <= PhoneProtocol::MaxMessageBytes) {
                    holdHeader(socket, bytes);
                } else {
                    m_receiveTimer.stop();
                    qWarning("MusicFileSenderServer: a header longer than %d bytes was dropped",
                             PhoneProtocol::MaxMessageBytes);
                }
                return;
            }
            chunk = handleHeader(socket, bytes, end);
            continue;
        }

        // Longer reads are file data, which is dropped while no file is
        // expected; only a header that brings its first bytes along is
        // looked for in them.
        const bool longRead = chunk.size() > PhoneProtocol::MaxMessageBytes;
        const QString text = PhoneProtocol::testText(longRead ? chunk.left(PhoneProtocol::MaxMessageBytes) : chunk);
        PhoneProtocol::Word word = PhoneProtocol::idleWord(text);
        if (longRead && !text.startsWith(QLatin1String("sonvi")))
            word = PhoneProtocol::NoWord;
        if (word == PhoneProtocol::NoWord && PhoneProtocol::beginsHeader(text) && fromPairedPhone(socket)) {
            // A header cut before its first separator was whole: it is kept
            // from its first byte.
            holdHeader(socket, chunk);
            return;
        }
        switch (word) {
        case PhoneProtocol::TestConnect:
            handlePairing(socket, text);
            return;
        case PhoneProtocol::Disconnect:
            if (fromPairedPhone(socket))
                handleUnpairing(socket);
            return;
        case PhoneProtocol::Stop:
            if (fromPairedPhone(socket))
                dropReceive();
            return;
        case PhoneProtocol::Header: {
            if (!fromPairedPhone(socket))
                return;
            const int end = PhoneProtocol::headerEnd(chunk);
            if (end < 0) {
                if (chunk.size() <= PhoneProtocol::MaxMessageBytes)
                    holdHeader(socket, chunk);
                return;
            }
            chunk = handleHeader(socket, chunk, end);
            continue;
        }
        case PhoneProtocol::GotHeader:
        case PhoneProtocol::NoWord:
            return;
        }
    }
}

void MusicFileSenderServer::holdHeader(QTcpSocket *socket, const QByteArray &bytes)
{
    // The text of a read ends at its first zero byte, so a header that has
    // one before its last separator can never end: held, it would take in
    // whatever the phone says next, a fresh header too, until the idle
    // time-out. It is dropped at once, and the member told.
    if (PhoneProtocol::percentDecode(bytes).contains('\0')) {
        m_receiveTimer.stop();
        qWarning("MusicFileSenderServer: a header with a zero byte inside was dropped");
        const QStringList parts = PhoneProtocol::testText(bytes).split(QLatin1String("sonvi"));
        toastFailure(parts.value(2), fileNameOf(parts.value(3)));
        return;
    }
    m_pendingHeader = bytes;
    m_pendingSocket = socket;
    m_receiveTimer.start();
}

void MusicFileSenderServer::handlePairing(QTcpSocket *socket, const QString &text)
{
    PhoneProtocol::Hello hello;
    // Only the phone itself may announce its address.
    if (!PhoneProtocol::parseHello(text, &hello) || !sameAddress(socket->peerAddress(), hello.address))
        return;
    GlobalVariables::ip_mobile_address = hello.address;
    GlobalVariables::mobile_model = hello.model;
    GlobalVariables::mobile_hd_size = hello.totalMb;
    GlobalVariables::mobile_avahd_size = hello.freeMb;
    // From now on the phone's connection is the one read, and nobody else
    // is heard.
    m_phoneSocket = socket;
    const QList<QTcpSocket *> open = m_incoming;
    for (QTcpSocket *other : open) {
        if (!sameHost(other, socket))
            closeIncoming(other);
    }
    reply(socket, "connected");
    emit signal_connect_to_mobile();
}

void MusicFileSenderServer::handleUnpairing(QTcpSocket *socket)
{
    dropReceive();
    reply(socket, "disconnected");
    GlobalVariables::ip_mobile_address.clear();
    emit signal_disconnect_to_mobile();
}

QByteArray MusicFileSenderServer::handleHeader(QTcpSocket *socket, const QByteArray &bytes, int end)
{
    const QStringList fields = PhoneProtocol::headerFields(PhoneProtocol::testText(bytes.left(end)));
    if (fields.size() != PhoneProtocol::HeaderFieldCount)
        return QByteArray();
    dropReceive();

    const QString title = fields.at(1);
    const QString musicId = isDecimal(fields.at(0)) ? fields.at(0) : QStringLiteral("0");
    const QString quality = PhoneProtocol::qualityWord(fields.at(7));
    const qint64 length = PhoneProtocol::headerLength(fields.at(10));
    const QString folder = GlobalVariables::folder_root_music_device;
    const QFileInfo folderInfo(folder);

    bool accepted = length > 0 && length <= m_settings.maxFileMb * kMegabyte && !folder.isEmpty()
                    && folderInfo.isDir() && folderInfo.isWritable();
    if (accepted)
        accepted = length <= freeBytes(folder) - FreeSpaceReserve;
    if (accepted) {
        m_receiveName = PhoneProtocol::storedName(fields.at(2), musicId, quality);
        const QString work = workPath();
        // A new file, never one reached through a link someone left there.
        QFile::remove(work);
        m_receiveFile = new QFile(work);
        accepted = m_receiveFile->open(QIODevice::WriteOnly | QIODevice::NewOnly)
                   && QFileInfo(work).canonicalPath() == folderInfo.canonicalFilePath();
        if (!accepted) {
            qWarning("MusicFileSenderServer: cannot write %s", qPrintable(work));
            dropReceive();
        }
    }
    if (!accepted) {
        toastFailure(title, PhoneProtocol::storedName(fields.at(2), musicId, quality));
        return QByteArray();
    }

    const QString target = finalPath();
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, title);
    item->setValue(PlayListItem::Url, target);
    item->setValue(PlayListItem::TuiJian, fields.at(9));
    item->setValue(PlayListItem::Id, QStringLiteral("0"));
    item->setValue(PlayListItem::MusicId, musicId);
    item->setValue(PlayListItem::PlayTime, fields.at(4));
    item->setValue(PlayListItem::FileSize, fields.at(3));
    item->setValue(PlayListItem::UploadHy, fields.at(5));
    item->setValue(PlayListItem::DownDjbi, QStringLiteral("0"));
    item->setValue(PlayListItem::UploadUrl, target);
    item->setValue(PlayListItem::Status, QStringLiteral("saved"));
    item->setValue(PlayListItem::LocalUrl, target);
    item->setValue(PlayListItem::LocalFolder, folder);
    item->setValue(PlayListItem::Format, quality);
    item->setValue(PlayListItem::Album, QString());
    // The announced key; completeFile() decides whether the track keeps it.
    item->setValue(PlayListItem::MusicKey, fields.at(8));
    item->setValue(PlayListItem::Ding, QStringLiteral("0"));
    item->setValue(PlayListItem::Cai, QStringLiteral("0"));
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::HYhomeID, fields.at(6));
    item->setValue(PlayListItem::SortKey, QString());
    item->setValue(PlayListItem::FileLength, fields.at(10));
    m_receiveItem = item;
    m_receiveTitle = title;
    m_receiveSocket = socket;
    m_expected = length;
    m_received = 0;
    m_receiveTimer.start();

    reply(socket, "gotheader");
    emit signal_toast(QStringLiteral("开始接收音乐%0").arg(trackWords(title, m_receiveName)));
    return bytes.mid(end);
}

QByteArray MusicFileSenderServer::writeData(QTcpSocket *socket, const QByteArray &data)
{
    const qint64 remaining = m_expected - m_received;
    const int take = int(qMin<qint64>(data.size(), remaining));
    if (!m_receiveFile || m_receiveFile->write(data.constData(), take) != take) {
        failReceive(socket, m_receiveTitle, m_receiveName);
        return QByteArray();
    }
    m_received += take;
    m_receiveSocket = socket;
    m_receiveTimer.start();
    if (m_received < m_expected)
        return QByteArray();
    completeFile(socket);
    // Bytes past the announced length are the phone's next message; after a
    // failed completion the connection is gone and so are they.
    return m_phoneSocket == socket ? data.mid(take) : QByteArray();
}

void MusicFileSenderServer::completeFile(QTcpSocket *socket)
{
    m_receiveTimer.stop();
    bool ok = m_receiveFile->flush();
    m_receiveFile->close();
    ok = ok && m_receiveFile->error() == QFileDevice::NoError;
    delete m_receiveFile;
    m_receiveFile = nullptr;

    const QString work = workPath();
    const QString target = finalPath();
    // One atomic step that also replaces a file of the same name.
    if (ok && std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0) {
        qWarning("MusicFileSenderServer: cannot move %s into place", qPrintable(work));
        ok = false;
    }
    if (ok) {
        DatabaseManager *db = store();
        int folderId = db ? db->findFolder(QString::fromUtf8(kDeviceList)) : 0;
        if (folderId < 1)
            folderId = 1;
        if (db) {
            m_receiveItem->setValue(PlayListItem::MusicKey, receivedKey(db, m_receiveItem->value(PlayListItem::MusicKey)));
            db->insertFolderMusicList(m_receiveItem, folderId);
        }
        ok = db && db->checkIsExistFolderMusic(folderId, target);
        if (!ok) {
            qWarning("MusicFileSenderServer: the store refused %s", qPrintable(target));
            QFile::remove(target);
        }
    }
    if (!ok) {
        failReceive(socket, m_receiveTitle, m_receiveName);
        return;
    }

    const QString name = m_receiveName;
    delete m_receiveItem;
    m_receiveItem = nullptr;
    m_receiveName.clear();
    m_receiveTitle.clear();
    m_expected = 0;
    m_received = 0;
    emit signal_toast(QStringLiteral("完成接收音乐%0").arg(name));
    reply(socket, "finished");
}

void MusicFileSenderServer::failReceive(QTcpSocket *socket, QString title, QString name)
{
    dropReceive();
    toastFailure(title, name);
    closeIncoming(socket);
}

QString MusicFileSenderServer::trackWords(const QString &title, const QString &name)
{
    // A toast must say which track it is about: the title if the phone
    // gave one, else the file's name, else that it was a track of the
    // phone's.
    QString which = title.trimmed();
    if (which.isEmpty())
        which = name.trimmed();
    if (which.isEmpty())
        which = QStringLiteral("（未知歌曲）");
    return which;
}

void MusicFileSenderServer::toastFailure(const QString &title, const QString &name)
{
    emit signal_toast(QStringLiteral("接收音乐失败%0").arg(trackWords(title, name)));
}

void MusicFileSenderServer::dropReceive()
{
    m_receiveTimer.stop();
    m_pendingHeader.clear();
    m_expected = 0;
    m_received = 0;
    if (m_receiveFile) {
        m_receiveFile->close();
        delete m_receiveFile;
        m_receiveFile = nullptr;
    }
    if (!m_receiveName.isEmpty())
        QFile::remove(workPath());
    delete m_receiveItem;
    m_receiveItem = nullptr;
    m_receiveName.clear();
    m_receiveTitle.clear();
}

void MusicFileSenderServer::receiveTimedOut()
{
    if (m_expected > 0) {
        qWarning("MusicFileSenderServer: the phone went silent; the file is dropped");
        failReceive(m_phoneSocket, m_receiveTitle, m_receiveName);
        return;
    }
    if (m_pendingHeader.isEmpty() || !m_pendingSocket) {
        m_pendingHeader.clear();
        return;
    }
    // The phone went silent inside a header: its connection is closed, not
    // whichever the phone has opened since. The title and the name are
    // known once the separator after each has come.
    qWarning("MusicFileSenderServer: the phone went silent inside a header; it is dropped");
    const QStringList parts = PhoneProtocol::testText(m_pendingHeader).split(QLatin1String("sonvi"));
    failReceive(m_pendingSocket, parts.size() > 3 ? parts.at(2) : QString(),
                parts.size() > 4 ? fileNameOf(parts.at(3)) : QString());
}

void MusicFileSenderServer::reply(QTcpSocket *socket, const char *word)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState && socket->isWritable())
        socket->write(word);
}

QString MusicFileSenderServer::workPath() const
{
    return QStringLiteral("%0/%1_meta").arg(GlobalVariables::folder_root_music_device, m_receiveName);
}

QString MusicFileSenderServer::finalPath() const
{
    return QStringLiteral("%0/%1").arg(GlobalVariables::folder_root_music_device, m_receiveName);
}

// --- sending -------------------------------------------------------------------

QString MusicFileSenderServer::sendingKey() const
{
    if (!m_sendItem)
        return QString();
    // A row without a key is still a row being sent: empty, not null.
    const QString key = m_sendItem->value(PlayListItem::MusicKey);
    return key.isNull() ? QStringLiteral("") : key;
}

void MusicFileSenderServer::queueEmptied()
{
    m_sending = false;
}

void MusicFileSenderServer::SendFile()
{
    if (DatabaseManager *db = store()) {
        if (PlayListItem *item = db->getOneTransferMusic())
            SendFile(item);
    }
}

void MusicFileSenderServer::SendFile(PlayListItem *item)
{
    if (m_sendItem && m_sendItem != item)
        failSend(QStringLiteral("error"), false);
    releaseSendSocket();
    m_sendItem = item;
    m_loadSize = LoadSize;
    resetSendProgress();
    if (!item)
        return;
    const QString phone = GlobalVariables::ip_mobile_address;
    if (phone.isEmpty()) {
        // No phone: the row stays "saved" for the next start.
        failSend(QString(), false);
        return;
    }
    m_sendSocket = new QTcpSocket(this);
    connect(m_sendSocket, &QTcpSocket::connected, this, &MusicFileSenderServer::transferFile);
    connect(m_sendSocket, &QTcpSocket::disconnected, this, &MusicFileSenderServer::OnSocketDisconnected);
    connect(m_sendSocket, &QTcpSocket::bytesWritten, this, &MusicFileSenderServer::updateClientProgress);
    connect(m_sendSocket, &QTcpSocket::errorOccurred, this, &MusicFileSenderServer::displayError);
    connect(m_sendSocket, &QTcpSocket::readyRead, this, &MusicFileSenderServer::OnSocketReadyRead);
    m_sendTimer.start();
    m_sendSocket->connectToHost(phone, quint16(m_settings.phonePort));
}

void MusicFileSenderServer::transferFile()
{
    if (!m_sendItem || !m_sendSocket)
        return;
    // Chunks go out as soon as they are written: with one chunk in flight,
    // Nagle's wait for the phone's delayed acknowledgement would cost tens
    // of milliseconds a chunk.
    m_sendSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QString key = m_sendItem->value(PlayListItem::MusicKey);
    if (DatabaseManager *db = store())
        db->updateTransferMusicStatus(key, QStringLiteral("started"));
    m_sendStarted = true;

    const QString address = m_sendItem->value(PlayListItem::Url);
    const QString name = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList fields = {m_sendItem->value(PlayListItem::MusicId), m_sendItem->value(PlayListItem::Name), name,
                                m_sendItem->value(PlayListItem::FileSize), m_sendItem->value(PlayListItem::PlayTime),
                                m_sendItem->value(PlayListItem::UploadHy), m_sendItem->value(PlayListItem::HYhomeID),
                                m_sendItem->value(PlayListItem::Format), key, m_sendItem->value(PlayListItem::TuiJian)};

    m_sendFile = new QFile(m_sendItem->value(PlayListItem::LocalUrl));
    if (!m_sendFile->open(QIODevice::ReadOnly)) {
        qWarning("MusicFileSenderServer: cannot read %s", qPrintable(m_sendFile->fileName()));
        failSend(QStringLiteral("error"));
        return;
    }
    m_totalBytes = m_sendFile->size();
    m_outBlock = PhoneProtocol::headerBlock(PhoneProtocol::headerText(fields, m_totalBytes));
    m_sending = true;
    m_sendSocket->write(m_outBlock);
    m_bytesToWrite = m_totalBytes;
    m_outBlock.clear();
    m_sendTimer.start();
}

void MusicFileSenderServer::OnSocketReadyRead()
{
    QTcpSocket *socket = m_sendSocket;
    if (!socket || !socket->isOpen() || !socket->isReadable())
        return;
    const QByteArray raw = socket->readAll();
    if (raw.isEmpty())
        return;
    m_sendTimer.start();
    const QString text = PhoneProtocol::testText(raw);
    const bool gotHeader = text.contains(QLatin1String("gotheader"));
    const bool finished = text.contains(QLatin1String("finished"));
    if (gotHeader && !m_headerAcknowledged && m_sendStarted) {
        m_headerAcknowledged = true;
        writeStep();
        // A stop may have moved on to the next row meanwhile.
        if (m_sendSocket != socket)
            return;
    }
    if (!finished || !m_sendStarted)
        return;
    if (!m_sendWritten) {
        // The phone claims a file it has not had in full.
        failSend(QStringLiteral("error"));
        return;
    }
    const QString key = m_sendItem ? m_sendItem->value(PlayListItem::MusicKey) : QString();
    if (DatabaseManager *db = store())
        db->updateTransferMusicStatus(key, QStringLiteral("finished"));
    delete m_sendItem;
    m_sendItem = nullptr;
    releaseSendSocket();
    m_sending = false;
    m_totalBytes = m_bytesWritten = m_bytesToWrite = 0;
    emit signal_send_file_finished();
    startNextSaved();
}

void MusicFileSenderServer::updateClientProgress(qint64)
{
    writeStep();
}

void MusicFileSenderServer::writeStep()
{
    if (!m_headerAcknowledged || m_sendWritten || !m_sendSocket || !m_sendItem)
        return;
    m_sending = true;
    if (m_stopRequested) {
        failSend(QStringLiteral("stoped"));
        return;
    }
    // One chunk on its way at a time: the next one is read only when the
    // connection has handed the previous one to the system.
    if (m_sendSocket->bytesToWrite() > 0)
        return;
    QTcpSocket *socket = m_sendSocket;
    if (m_bytesToWrite > 0) {
        m_outBlock = m_sendFile->read(qMin(m_bytesToWrite, m_loadSize));
        if (m_outBlock.isEmpty()) {
            // The file was cut or became unreadable while it was sent.
            failSend(QStringLiteral("error"));
            return;
        }
        const qint64 written = socket->write(m_outBlock);
        m_outBlock.clear();
        if (written <= 0) {
            failSend(QStringLiteral("error"));
            return;
        }
        m_bytesWritten += written;
        m_bytesToWrite -= written;
        m_sendTimer.start();
        if (m_totalBytes > 0)
            emit signal_send_file_progress(m_sendItem->value(PlayListItem::MusicKey),
                                           int(m_bytesWritten * 100 / m_totalBytes));
        if (m_sendSocket != socket)
            return;
    }
    if (m_bytesWritten >= m_totalBytes) {
        // Everything is handed over; the row is finished when the phone
        // says so.
        m_sendWritten = true;
        m_sendFile->close();
    }
}

void MusicFileSenderServer::StopSendFiles()
{
    m_stopRequested = true;
    // Once the phone has the header the file goes on the next turn of the
    // event loop: a phone that reads no more, or that has every byte and
    // has not answered, brings no further write step, and the next row
    // would wait for the idle time-out.
    if (m_headerAcknowledged) {
        QTimer::singleShot(0, this, [this] {
            if (m_stopRequested && m_headerAcknowledged && m_sendItem)
                failSend(QStringLiteral("stoped"));
        });
    }
}

void MusicFileSenderServer::displayError(QAbstractSocket::SocketError)
{
    if (sender() != m_sendSocket || !m_sendSocket)
        return;
    // Refused or unreachable: the row stays "saved" and the queue stops;
    // cut off after the row started: the row failed, the next one goes.
    failSend(m_sendStarted ? QStringLiteral("error") : QString(), m_sendStarted);
}

void MusicFileSenderServer::OnSocketDisconnected()
{
    if (sender() != m_sendSocket || !m_sendSocket)
        return;
    failSend(m_sendStarted ? QStringLiteral("error") : QString(), m_sendStarted);
}

void MusicFileSenderServer::sendTimedOut()
{
    if (!m_sendItem)
        return;
    qWarning("MusicFileSenderServer: the phone did not answer in time");
    failSend(m_sendStarted ? QStringLiteral("error") : QString(), m_sendStarted);
}

void MusicFileSenderServer::failSend(const QString &status, bool goOn)
{
    const bool rowEnded = m_sendItem && m_sendStarted && !status.isEmpty();
    if (rowEnded) {
        if (DatabaseManager *db = store())
            db->updateTransferMusicStatus(m_sendItem->value(PlayListItem::MusicKey), status);
    }
    dropSendItem();
    releaseSendSocket();
    m_sending = false;
    resetSendProgress();
    if (rowEnded)
        emit signal_send_file_failed();
    if (goOn)
        startNextSaved();
}

void MusicFileSenderServer::startNextSaved()
{
    SendFile();
}

void MusicFileSenderServer::releaseSendSocket()
{
    m_sendTimer.stop();
    if (!m_sendSocket)
        return;
    QTcpSocket *socket = m_sendSocket;
    m_sendSocket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void MusicFileSenderServer::dropSendItem()
{
    if (m_sendFile) {
        m_sendFile->close();
        delete m_sendFile;
        m_sendFile = nullptr;
    }
    delete m_sendItem;
    m_sendItem = nullptr;
}

void MusicFileSenderServer::resetSendProgress()
{
    m_stopRequested = false;
    m_headerAcknowledged = false;
    m_sendStarted = false;
    m_sendWritten = false;
    m_totalBytes = m_bytesWritten = m_bytesToWrite = 0;
    m_outBlock.clear();
}

void MusicFileSenderServer::SendDisconnect()
{
    if (m_sendItem)
        failSend(QStringLiteral("error"), false);
    // The pairing ends here, and a file the phone was sending with it: left
    // open, the receive would take the phone's next pairing text for file
    // data.
    dropReceive();
    m_loadSize = LoadSize;
    m_stopRequested = false;
    if (m_disconnectSocket) {
        m_disconnectSocket->disconnect(this);
        m_disconnectSocket->abort();
        m_disconnectSocket->deleteLater();
        m_disconnectSocket = nullptr;
    }
    const QString phone = GlobalVariables::ip_mobile_address;
    if (phone.isEmpty())
        return;
    auto *socket = new QTcpSocket(this);
    m_disconnectSocket = socket;
    connect(socket, &QTcpSocket::connected, this, &MusicFileSenderServer::disconnectMobile);
    // The word is all there is to say: the connection closes once it is out.
    connect(socket, &QTcpSocket::bytesWritten, this, [socket] {
        if (socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    });
    auto finish = [this, socket] {
        if (m_disconnectSocket == socket)
            m_disconnectSocket = nullptr;
        socket->disconnect(this);
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, finish);
    connect(socket, &QTcpSocket::errorOccurred, this, finish);
    socket->connectToHost(phone, quint16(m_settings.phonePort));
}

void MusicFileSenderServer::disconnectMobile()
{
    if (m_disconnectSocket && m_disconnectSocket->state() == QAbstractSocket::ConnectedState)
        m_disconnectSocket->write("disconnect");
}
