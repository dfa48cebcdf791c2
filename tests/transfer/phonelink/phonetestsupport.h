#pragma once

// The world of the phone-link tests: a private home with a started store,
// a device folder, the "Transfer" settings pointing the link at loopback
// (127.0.0.1, a port the system picks) and at the fake phone, the phone
// itself on 127.0.0.2, and the link made last, as the player makes it.

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include "../../connectionguard.h"
#include "../../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "fakephone.h"
#include "playback/playlistitem.h"
#include "transfer/phonelink/musicfilesenderserver.h"
#include "utility/configfile.h"
#include "utility/globalvariables.h"

namespace PhoneTest {

const char kDeviceList[] = "我的设备";

inline void writeSettings(quint16 phonePort, int idleTimeoutMs, qint64 maxFileMb = 4096)
{
    QSettings ini(ConfigFile::path(), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Transfer"));
    ini.setValue(QStringLiteral("listen_address"), QStringLiteral("127.0.0.1"));
    ini.setValue(QStringLiteral("listen_port"), 0);
    ini.setValue(QStringLiteral("phone_port"), phonePort);
    ini.setValue(QStringLiteral("idle_timeout_ms"), idleTimeoutMs);
    ini.setValue(QStringLiteral("max_file_mb"), maxFileMb);
    ini.endGroup();
    ini.sync();
}

// The phone's "testconnect".
inline QByteArray hello(const QString &address = QStringLiteral("127.0.0.2"), const QString &model = QStringLiteral("Pixel 7"),
                        const QString &total = QStringLiteral("16384"), const QString &free = QStringLiteral("4096"))
{
    return QStringLiteral("%1;testconnect;%2;%3;%4").arg(address, model, total, free).toUtf8();
}

// A transfer header from the phone: fields 1 to 11.
inline QByteArray header(const QString &title, const QString &name, const QString &length,
                         const QString &musicId = QStringLiteral("4711"), const QString &musicKey = QStringLiteral("k4711"),
                         const QString &format = QStringLiteral("320k"))
{
    const QStringList fields = {musicId, title, name, QStringLiteral("3.2M"), QStringLiteral("03:25"),
                                QStringLiteral("dj"), QStringLiteral("77"), format, musicKey, QStringLiteral("1"), length};
    return (QStringLiteral("sonvi") + fields.join(QStringLiteral("sonvi")) + QStringLiteral("sonvi")).toUtf8();
}

// Bytes that are no text: every value, and the words in and across writes.
inline QByteArray fileBytes(int size, bool withWords = false)
{
    QByteArray bytes;
    bytes.reserve(size);
    static const QByteArray words("stop disconnect disconnected testconnect gotheader finished sonvi %73onvi ");
    quint32 x = 2463534242u;
    while (bytes.size() < size) {
        if (withWords && bytes.size() % 997 < words.size()) {
            bytes += words;
            continue;
        }
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += char(x & 0xff);
    }
    bytes.truncate(size);
    return bytes;
}

class World
{
public:
    explicit World(int idleTimeoutMs = 60000, qint64 maxFileMb = 4096)
    {
        DbTest::clearDataFolder();
        m_store.reset(new DatabaseManager);
        m_storeOk = m_store->start();
        GlobalVariables::g_databaseManager = m_store.data();
        GlobalVariables::ip_mobile_address.clear();
        GlobalVariables::mobile_model.clear();
        GlobalVariables::mobile_hd_size = 0;
        GlobalVariables::mobile_avahd_size = 0;
        device = m_dir.path() + QStringLiteral("/device");
        QDir().mkpath(device);
        GlobalVariables::folder_root_music_device = device;
        m_phoneOk = phone.start();
        writeSettings(phone.port(), idleTimeoutMs, maxFileMb);
        MusicFileSenderServer::setFreeSpaceProbe(MusicFileSenderServer::FreeSpaceProbe());
        server.reset(new MusicFileSenderServer);
    }
    ~World()
    {
        server.reset();
        MusicFileSenderServer::setFreeSpaceProbe(MusicFileSenderServer::FreeSpaceProbe());
        GlobalVariables::g_databaseManager = nullptr;
        GlobalVariables::ip_mobile_address.clear();
    }

    bool ready() const { return m_storeOk && m_phoneOk && server->listenPort() != 0; }
    DatabaseManager *store() const { return m_store.data(); }

    // A connection of the phone that has paired; -1 when pairing failed.
    int pair(const QString &from = QStringLiteral("127.0.0.2"))
    {
        const int id = phone.connectTo(server->listenPort(), from);
        if (id < 0)
            return -1;
        phone.send(id, hello(from));
        QElapsedTimer clock;
        clock.start();
        while (phone.received(id) != "connected" && clock.elapsed() < 30000)
            QTest::qWait(5);
        return phone.received(id) == "connected" ? id : -1;
    }

    // Sends the parts one by one, each only once the link has read and
    // handled the one before, and returns once it has handled the last: each
    // part reaches the link as a read of its own (a word counts only so),
    // and what follows sees everything sent handled, however busy the
    // machine. False when the link's end of the paired connection is not
    // found or a part is not read in time; a connection the link has closed
    // takes no more parts.
    bool sendEachAlone(int id, const QList<QByteArray> &parts)
    {
        QList<QTcpSocket *> ends;
        for (QTcpSocket *socket : server->findChildren<QTcpSocket *>()) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->localPort() == server->listenPort())
                ends << socket;
        }
        if (ends.size() != 1)
            return false;
        const QPointer<QTcpSocket> end = ends.first();
        // Connected after the link's own handler, so it counts reads the
        // link has handled.
        int reads = 0;
        const QMetaObject::Connection counting =
            QObject::connect(end.data(), &QTcpSocket::readyRead, end.data(), [&reads] { ++reads; });
        bool ok = true;
        for (const QByteArray &part : parts) {
            if (!end || end->state() != QAbstractSocket::ConnectedState)
                break;
            const int before = reads;
            phone.send(id, part);
            QElapsedTimer clock;
            clock.start();
            while (reads == before && end && end->state() == QAbstractSocket::ConnectedState) {
                if (clock.elapsed() > 30000) {
                    ok = false;
                    break;
                }
                QTest::qWait(5);
            }
            if (!ok)
                break;
        }
        QObject::disconnect(counting);
        return ok;
    }

    QStringList deviceFiles() const
    {
        return QDir(device).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The device list's id as the link stores into it.
    int deviceList() const
    {
        const int id = m_store->findFolder(QString::fromUtf8(kDeviceList));
        return id < 1 ? 1 : id;
    }

    // How many stored songs have this address, and whether it is linked
    // to the device list.
    int songsAt(const QString &path) const
    {
        return DbTest::Peek(DbTest::dbPath())
            .value(QStringLiteral("SELECT count(*) FROM local_music_list WHERE upload_url = ?"), {path})
            .toInt();
    }
    bool linked(const QString &path) const { return m_store->checkIsExistFolderMusic(deviceList(), path); }

    QString device;
    FakePhone phone;
    QScopedPointer<MusicFileSenderServer> server;

private:
    QTemporaryDir m_dir;
    QScopedPointer<DatabaseManager> m_store;
    bool m_storeOk = false;
    bool m_phoneOk = false;
};

} // namespace PhoneTest
