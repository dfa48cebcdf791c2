// Linux: the freedesktop file-manager interface (org.freedesktop.FileManager1
// ShowItems) on the session bus, asked without waiting; without a bus or
// an answer the folder opens through QDesktopServices. No shell or command
// line is built from the path.

#include "widgets/filerevealer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {
const int kAnswerTimeoutMs = 5000;

void openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}
} // namespace

bool FileRevealer::reveal(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || !info.exists())
        return false;
    const QString canonical = info.canonicalFilePath();
    const QString folder = QFileInfo(canonical).absolutePath();

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return true;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // One element: the file's URI, every reserved character escaped.
    const QStringList uris{QString::fromLatin1(QUrl::fromLocalFile(canonical).toEncoded())};
    call << uris << QString();
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *done) {
        if (done->isError())
            openFolder(folder);
        done->deleteLater();
    });
    return true;
}
