#pragma once

#include <QApplication>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// A QApplication that lets one copy run per user data folder.
//
// The first copy takes a lock file and listens on a local socket, both in
// the data folder (so starts with different temporary folders still find
// them); a later copy finds the lock held, sends its message over the
// socket and is expected to exit. A copy that is ending stops listening
// first and lets go of the lock last, once its store is closed: a start
// meanwhile gets no answer and can wait for the lock and go on in its place
// (waitToTakeOver). A copy that crashed leaves a lock whose process is gone:
// QLockFile treats it as stale, and the new copy removes the dead socket
// before it listens, so a crash never blocks the next start. Where the data
// folder cannot hold them (it is no folder, or its path is too long for a
// socket), they go to a folder only this user can enter; with none, a copy
// runs without them.
//
// GUI thread only; messageReceived() is emitted on the GUI thread, from the
// event loop (never inside a connection's own signal), so a receiver may run
// an event loop of its own while the start that sent it goes away.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(const QString &appId, int &argc, char **argv);
    ~SingleApplication() override;

    bool isRunning() const { return m_running; }
    // Starts taking messages. The first copy calls it once its receiver is
    // connected: a message that arrived during start-up (which runs local
    // event loops) would otherwise be emitted to nobody and lost, while a
    // second start keeps trying to connect until its time-out.
    void startListening();
    // Takes no more messages: the copy is ending. Its lock stays held until
    // it is destroyed.
    void stopListening();
    // Delivers text to the running copy; false when it did not take it within
    // timeoutMs (connected, written and acknowledged). When the running copy
    // ends meanwhile, this copy takes its lock and isRunning() turns false.
    bool sendMessage(const QString &text, int timeoutMs = 5000);
    // Waits at most timeoutMs for the running copy to let go of the lock,
    // and takes it: true when this copy is now the running one.
    bool waitToTakeOver(int timeoutMs);
    QString serverName() const { return m_serverName; }

signals:
    void messageReceived(const QString &message);

private:
    void readConnection();
    // Answers the start that sent message, when this copy still listens and
    // the start still waits, and hands the message on.
    void deliver(QLocalSocket *socket, const QString &message);
    // Takes the lock if the copy that held it has let go or died.
    bool tryTakeOver();

    QString m_serverName;
    QLockFile *m_lock = nullptr;
    QLocalServer *m_server = nullptr;
    bool m_running = false;
};
