#include "startup/displayloss.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

// Every thread that logs runs the handler, while the GUI thread installs,
// fires and removes it: what the handler reads is atomic.
std::atomic<QtMessageHandler> s_previous{nullptr};
std::atomic<std::function<void()> *> s_onLoss{nullptr};
std::atomic<bool> s_taken{false};
// Set once the function has run, or while it runs: what it logs itself
// must not start it again, nor may a second warning.
std::atomic<bool> s_handled{false};

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (const QtMessageHandler previous = s_previous.load())
        previous(type, context, message);
    if (s_handled.load() || !DisplayLoss::isLossMessage(type, message))
        return;
    // Qt's reader thread may say it too; the stores belong to the GUI thread,
    // which says it right before it ends the program. The function is only
    // ever deleted on that thread, so it is safe to call there.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    std::function<void()> *onLoss = s_onLoss.load();
    if (!onLoss || s_handled.exchange(true))
        return;
    (*onLoss)();
}

} // namespace

DisplayLoss::DisplayLoss(std::function<void()> onLoss)
{
    if (s_taken.exchange(true))
        return;
    m_watching = true;
    s_handled = false;
    s_onLoss = new std::function<void()>(std::move(onLoss));
    s_previous = qInstallMessageHandler(handleMessage);
}

DisplayLoss::~DisplayLoss()
{
    if (!m_watching)
        return;
    qInstallMessageHandler(s_previous.load());
    // s_previous stays: another thread may still be inside handleMessage and
    // passes its message on through it.
    delete s_onLoss.exchange(nullptr);
    s_taken = false;
}

bool DisplayLoss::isLossMessage(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}
