#include "startup/displayloss.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {

QtMessageHandler s_previous = nullptr;
std::function<void()> *s_onLoss = nullptr;
std::atomic<bool> s_taken{false};
// Set once the function has run, or while it runs: what it logs itself
// must not start it again, nor may a second warning.
bool s_handled = false;

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (s_previous)
        s_previous(type, context, message);
    if (s_handled || !s_onLoss || !DisplayLoss::isLossMessage(type, message))
        return;
    // Qt's reader thread may say it too; the stores belong to the GUI thread,
    // which says it right before it ends the program.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    s_handled = true;
    (*s_onLoss)();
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
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
    delete s_onLoss;
    s_onLoss = nullptr;
    s_taken = false;
}

bool DisplayLoss::isLossMessage(QtMsgType type, const QString &message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke"));
}
