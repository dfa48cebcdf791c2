#pragma once

#include <QObject>
#include <QStringList>

// Process helpers kept for their interface only: the program never inspects
// or stops other processes, so these start nothing and touch nothing.
class SystemUtils : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static QStringList getAllRunningProcess();
    static bool isProcessIsRunning(const QString &name);
    static bool killProcess(const QString &name);
    // Waits while the calling thread keeps handling its events; the thread
    // must be a Qt thread or the main thread.
    static void sleep(int ms);
};
