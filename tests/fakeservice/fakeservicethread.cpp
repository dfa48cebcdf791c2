#include "fakeservicethread.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "fakeserviceconnection.h"

FakeServiceThread::FakeServiceThread(std::shared_ptr<FakeServiceState> state, QObject *parent)
    : QThread(parent), m_state(std::move(state))
{
}

FakeServiceThread::~FakeServiceThread()
{
    // The owner has called wait(); this only makes the end visible.
    std::lock_guard<std::mutex> ended(m_running);
}

quint16 FakeServiceThread::startListening(quint16 wantedPort)
{
    m_wantedPort = wantedPort;
    std::future<quint16> port = m_listening.get_future();
    start();
    const quint16 listeningPort = port.get();
    if (listeningPort == 0)
        wait();
    return listeningPort;
}

void FakeServiceThread::run()
{
    std::lock_guard<std::mutex> running(m_running);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, m_wantedPort)) {
        m_listening.set_value(0);
        return;
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            // The connection is a child of the listener, so it goes when the
            // thread's loop ends even if the peer never closes.
            new FakeServiceConnection(socket, m_state.get(), &server);
        }
    });
    m_listening.set_value(server.serverPort());
    exec();
    server.close();
}
