#include "utility/systemutils.h"

#include <QEventLoop>
#include <QTimer>

QStringList SystemUtils::getAllRunningProcess()
{
    return QStringList();
}

bool SystemUtils::isProcessIsRunning(const QString &name)
{
    Q_UNUSED(name)
    return false;
}

bool SystemUtils::killProcess(const QString &name)
{
    Q_UNUSED(name)
    return true;
}

void SystemUtils::sleep(int ms)
{
    if (ms <= 0)
        return;
    // A local loop with a timer handles events as they come without spinning
    // the processor for the whole wait.
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
