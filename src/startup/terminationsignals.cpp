#include "startup/terminationsignals.h"

#include <QSocketNotifier>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// [0] is written by the handler, [1] read by the notifier.
int s_pipe[2] = {-1, -1};
std::atomic<bool> s_taken{false};

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    // Async-signal-safe only: the default action back, one byte out.
    std::signal(signalNumber, SIG_DFL);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (::write(s_pipe[0], &byte, 1) < 0) {
        // A full pipe already holds a request.
    }
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    if (s_taken.exchange(true))
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0) {
        s_taken = false;
        return;
    }
    for (const int fd : s_pipe)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    for (const int signalNumber : kSignals) {
        struct sigaction action {};
        action.sa_handler = onTerminationSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(signalNumber, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (const int signalNumber : kSignals)
        std::signal(signalNumber, SIG_DFL);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
    s_taken = false;
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(s_pipe[1], &byte, 1) == 1) {
        // Said, so that a program that ended without being asked to by the
        // member (the session closing, a terminal's hang-up) leaves a trace.
        qInfo("TerminationSignals: signal %d received; leaving", int(byte));
        emit requested(int(byte));
    }
}
