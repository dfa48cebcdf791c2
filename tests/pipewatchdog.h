#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

// Guards a step that must not open a named pipe: should the step open it
// after all (and so wait for a writer for ever), the watchdog opens the
// pipe's writing end after a while and lets the reader go, so that the
// fault fails the test rather than hanging it. finish() ends the watch and
// tells whether the watchdog had to step in.
class PipeWatchdog
{
public:
    explicit PipeWatchdog(const QString &pipe, bool watch = true)
        : m_path(QFile::encodeName(pipe))
    {
        if (watch)
            m_thread = std::thread([this] { run(); });
    }
    ~PipeWatchdog() { finish(); }

    // True when the guarded step opened the pipe.
    bool finish()
    {
        {
            std::lock_guard<std::mutex> locker(m_lock);
            m_done = true;
        }
        m_cancelled.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_unblocked;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> locker(m_lock);
        if (m_cancelled.wait_for(locker, std::chrono::seconds(20), [this] { return m_done; }))
            return;
        m_unblocked = true;
        const int writer = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }

    const QByteArray m_path;
    std::mutex m_lock;
    std::condition_variable m_cancelled;
    bool m_done = false;
    std::atomic<bool> m_unblocked{false};
    std::thread m_thread;
};
