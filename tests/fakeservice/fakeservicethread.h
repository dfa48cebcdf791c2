#pragma once

#include <QThread>

#include <future>
#include <memory>
#include <mutex>

class FakeServiceState;

// The thread the fake service runs in. run() owns the listening socket and,
// through it, every open connection; they are made and destroyed inside
// this thread only. The owner calls startListening() once and, to stop,
// quit() + wait(): leaving the event loop destroys the listener, which
// closes every connection still open (hung ones included).
class FakeServiceThread : public QThread
{
    Q_OBJECT
public:
    explicit FakeServiceThread(std::shared_ptr<FakeServiceState> state, QObject *parent = nullptr);
    ~FakeServiceThread() override;

    // Starts the thread and blocks until it listens on port (0: any free
    // one); returns the port, or 0 when listening failed (the thread has
    // then ended).
    quint16 startListening(quint16 port = 0);

protected:
    void run() override;

private:
    std::shared_ptr<FakeServiceState> m_state;
    quint16 m_wantedPort = 0;            // set before start(), read by run()
    std::promise<quint16> m_listening;   // run() hands the port (0: failed) to startListening()
    // Held by run() from start to end. QThread::wait() signals the end
    // through QtCore's own lock, which ThreadSanitizer cannot see; taking
    // this in the destructor orders everything run() read before the free.
    std::mutex m_running;
};
