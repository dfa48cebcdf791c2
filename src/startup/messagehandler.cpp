/*
 * Formats a non-fatal Qt message with its severity and appends it to a log file that is opened and
 * closed again on each call.
 */
#include "startup/messagehandler.h"

#include <QFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cstdlib>

void customMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    QString line;
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
        line = QStringLiteral("Debug: %1\r\n").arg(message);
        break;
    case QtWarningMsg:
        line = QStringLiteral("Warning: %1\r\n").arg(message);
        break;
    case QtCriticalMsg:
        line = QStringLiteral("Critical: %1\r\n").arg(message);
        break;
    case QtFatalMsg:
        // Ends the process before the file is opened, so a fatal message is not written here.
        std::abort();
    }
    QFile file(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/debug.log"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    QTextStream out(&file);
    out << line << '\n';
}
