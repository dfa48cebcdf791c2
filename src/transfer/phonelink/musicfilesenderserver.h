#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

#include "transfer/phonelink/transfersettings.h"

class PlayListItem;
class QFile;
class QTcpServer;
class QTcpSocket;

// The phone link: pairs with the phone app, receives the tracks it sends
// into the device folder and the local list "我的设备", and sends the tracks
// of the phone queue (table transfer_music_list) to it, one file per
// outgoing connection.
//
// Incoming: the phone connects to us (INI "Transfer/listen_address" and
// "listen_port", 8488) and says "testconnect" with its address, model and
// storage; we answer "connected". From then on only that address may talk
// to us: others are closed at once. Until then each host may hold one
// connection (a newer one replaces its older one; four at most, the oldest
// going when full), and each is heard for a pairing text. A transfer header announces a file,
// we answer "gotheader", the file's bytes follow, and "finished" goes back
// once the file is in place and stored. The file is written as
// "<name>_meta" and renamed over the final name in one step; a receive that
// fails or is cut off leaves no file behind.
//
// Outgoing: for each "saved" row, oldest first, a new connection to the
// phone ("Transfer/phone_port"), the 804-byte header block, and after the
// phone's "gotheader" the file in 3072-byte chunks, one chunk in flight at
// a time; the phone's "finished" marks the row "finished" and starts the
// next. A row that fails after its connection was made becomes "error".
//
// Both directions give up after "Transfer/idle_timeout_ms" without a byte.
// Notices for the member leave by signal_toast(); the main window shows
// them. The player makes the one instance at start-up.
//
// GUI thread only: every socket and timer lives there; no locks.
class MusicFileSenderServer : public QObject
{
    Q_OBJECT
public:
    explicit MusicFileSenderServer(QObject *parent = nullptr);
    ~MusicFileSenderServer() override;

    static MusicFileSenderServer *instance();

    // Whether a file is under way to the phone: from its header block going
    // out to its last byte handed over, or until a stop, an error or the
    // close of its connection. The transfer dialog starts the queue only
    // while this is false.
    bool isSending() const { return m_sending; }
    // The musickey of the queue row being sent; null when none is.
    QString sendingKey() const;
    // The transfer dialog's queue has become empty: the next start begins a
    // new send, whatever the file under way is doing.
    void queueEmptied();

    // Sends the first "saved" row of the phone queue, if any.
    void SendFile();
    // Sends item (taken over) on a new connection; a file under way is
    // dropped first.
    void SendFile(PlayListItem *item);
    // Sends "disconnect" to the paired phone on a connection of its own,
    // dropping any file under way.
    void SendDisconnect();
    // Drops the file under way, right away when the phone has acknowledged
    // its header and otherwise at that acknowledgement, and goes on with
    // the next "saved" row.
    void StopSendFiles();

    const TransferSettings &settings() const { return m_settings; }
    // The port listened on (the one the system chose for port 0); 0 when
    // listening failed.
    quint16 listenPort() const;
    // Listens when it does not yet: the port may have been taken at start
    // (by another member's copy of the program on this computer) and be
    // free now. True when it listens.
    bool listenAgain();
    // The address the phone should be given (see TransferSettings).
    QString advertisedAddress() const { return m_settings.advertisedAddress(); }

    // Free bytes of the folder received files go to; tests replace it.
    using FreeSpaceProbe = std::function<qint64(const QString &folder)>;
    static void setFreeSpaceProbe(const FreeSpaceProbe &probe);

    // Open incoming connections (at most MaxIncoming).
    int incomingCount() const { return m_incoming.size(); }
    static const int MaxIncoming = 4;
    static const qint64 LoadSize = 3072;
    static const qint64 FreeSpaceReserve = 64LL * 1024 * 1024;

public slots:
    void disconnectMobile();

signals:
    void signal_connect_to_mobile();
    void signal_disconnect_to_mobile();
    void signal_send_file_finished();
    void signal_send_file_progress(QString musickey, int percent);
    // The row being sent ended without the phone's "finished" (cut off,
    // refused by the phone, stopped, unreadable): its stored status says
    // how, before the next row starts.
    void signal_send_file_failed();
    // A notice for the member (plain text).
    void signal_toast(QString text);

private slots:
    void on_connected();
    void on_readyread();
    void transferFile();
    void OnSocketReadyRead();
    void updateClientProgress(qint64 bytes);
    void displayError(QAbstractSocket::SocketError error);
    void OnSocketDisconnected();

private:
    // --- incoming ---------------------------------------------------------
    void closeIncoming(QTcpSocket *socket);
    bool fromPairedPhone(const QTcpSocket *socket) const;
    static bool sameHost(const QTcpSocket *one, const QTcpSocket *other);
    void handleRead(QTcpSocket *socket, QByteArray chunk);
    void handlePairing(QTcpSocket *socket, const QString &text);
    void handleUnpairing(QTcpSocket *socket);
    // Keeps the start of a header that came over socket until the rest
    // arrives; drops one that can never end.
    void holdHeader(QTcpSocket *socket, const QByteArray &bytes);
    // Takes a complete header off the front of bytes; returns the bytes
    // after it, which are file data.
    QByteArray handleHeader(QTcpSocket *socket, const QByteArray &bytes, int end);
    // Writes data up to the announced length; returns what is left over.
    QByteArray writeData(QTcpSocket *socket, const QByteArray &data);
    void completeFile(QTcpSocket *socket);
    // Drops the receive, tells the member which track failed and closes
    // socket. Title and name by value: the receive's own are cleared.
    void failReceive(QTcpSocket *socket, QString title, QString name);
    // The words a toast names a track by: the title, else the file's name,
    // else a word that it was a track from the phone; never nothing.
    static QString trackWords(const QString &title, const QString &name);
    // "接收音乐失败" followed by trackWords().
    void toastFailure(const QString &title, const QString &name);
    // Ends the receive under way (if any) and removes its work file.
    void dropReceive();
    void reply(QTcpSocket *socket, const char *word);
    void receiveTimedOut();
    QString workPath() const;
    QString finalPath() const;

    // --- outgoing ---------------------------------------------------------
    void releaseSendSocket();
    // The row under way and its open file go; its status is left as it is.
    void dropSendItem();
    // The progress of the file under way starts over: no stop asked, no
    // header acknowledged, nothing started, written or counted.
    void resetSendProgress();
    // Ends the send under way: the row gets status (none: it stays as it
    // is) and, with goOn, the next "saved" row starts.
    void failSend(const QString &status, bool goOn = true);
    void startNextSaved();
    void writeStep();
    void sendTimedOut();

    static MusicFileSenderServer *m_instance;

    // The queue item being sent (owned here), and whether a file is under
    // way (see isSending()).
    PlayListItem *m_sendItem = nullptr;
    bool m_sending = false;

    TransferSettings m_settings;
    PlayListItem *m_receiveItem = nullptr;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_phoneSocket;
    QList<QTcpSocket *> m_incoming;
    QTcpSocket *m_sendSocket = nullptr;
    QTcpSocket *m_disconnectSocket = nullptr;
    qint64 m_received = 0;
    qint64 m_expected = 0;
    QString m_receiveName;
    QString m_receiveTitle;
    // The connection the file under way last came over.
    QPointer<QTcpSocket> m_receiveSocket;
    QFile *m_receiveFile = nullptr;
    // A header seen in part, kept until its twelfth "sonvi", and the
    // connection it came over.
    QByteArray m_pendingHeader;
    QPointer<QTcpSocket> m_pendingSocket;
    QTimer m_receiveTimer;

    bool m_stopRequested = false;
    bool m_headerAcknowledged = false;
    bool m_sendStarted = false;
    bool m_sendWritten = false;
    QFile *m_sendFile = nullptr;
    QByteArray m_outBlock;
    qint64 m_totalBytes = 0;
    qint64 m_bytesWritten = 0;
    qint64 m_bytesToWrite = 0;
    qint64 m_loadSize = LoadSize;
    QTimer m_sendTimer;
};
