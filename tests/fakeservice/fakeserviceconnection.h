#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <memory>

#include "fakeservice.h"
#include "fakeservicestate.h"

class QFile;
class QTcpSocket;
class QTimer;

// One client connection of the fake service: reads one request, records
// it, then answers, fails or stays silent as the state says, and closes.
//
// Threads: made, used and destroyed in the service thread only; it reaches
// the shared tables solely through FakeServiceState's locked members.
class FakeServiceConnection : public QObject
{
    Q_OBJECT
public:
    FakeServiceConnection(QTcpSocket *socket, FakeServiceState *state, QObject *parent);
    ~FakeServiceConnection() override;

private:
    void readRequest();
    bool parseHead(const QByteArray &head);
    void handleRequest();
    // What the state says for the request: an answer, a failure or silence.
    void answerRequest();
    // Polls for the release of a held answer, then answers.
    void waitForRelease(qint64 holdGeneration);
    // The answer a path gets when it is not told to fail; `limit` >= 0 sends
    // only that many body bytes and then closes.
    void answerNormally(qint64 limit);
    // A responder's reply, after its delay.
    void sendReply(const FakeReply &reply);
    void answerFile(const FakeServiceEntry &entry, qint64 limit);
    void sendHead(int status, const QList<QPair<QByteArray, QByteArray>> &headers);
    // The quirks' GET answer for bytes; true when the quirks answered.
    bool answerQuirkyGet(const FakeFileQuirks &quirks, const QByteArray &data, qint64 size);
    void sendBody(const QByteArray &data, qint64 limit);
    void sendSimple(int status, const QByteArray &body, const QByteArray &contentType, qint64 limit = -1);
    void startBody(qint64 length, qint64 limit, int throttleBytesPerSec);
    void pump();
    void addPaceCredit();
    // Runs then on this thread once the releases have gone past generation.
    void afterRelease(qint64 generation, const std::function<void()> &then);
    void resumeAtRelease();   // a stall with resumeOnRelease: the rest of the body after the release
    void close();

    QTcpSocket *m_socket;
    FakeServiceState *m_state;
    QByteArray m_buffer;
    bool m_headDone = false;
    bool m_handled = false;
    qint64 m_bodyExpected = 0;
    RecordedRequest m_request;
    bool m_held = false;      // counted among the state's held requests

    // Body being sent: from m_data at m_sourcePos, or from m_file.
    QByteArray m_data;
    std::unique_ptr<QFile> m_file;
    bool m_sending = false;
    qint64 m_sourcePos = 0;
    qint64 m_remaining = 0;   // body bytes not yet written
    qint64 m_limit = -1;      // body bytes we may write before cutting; -1: all
    enum CutKind { CutClose, CutStall, CutReset };
    CutKind m_cutKind = CutClose;
    qint64 m_resumeGeneration = -1;   // a stall that ends at the release past this one; -1: none
    qint64 m_sent = 0;
    int m_throttle = 0;
    qint64 m_credit = 0;      // bytes the pacing lets us write now
    QTimer *m_paceTimer = nullptr;
};
