#pragma once

// The desktop's side of revealing and opening files, played by the tests:
// the file manager on the session bus, and the handler QDesktopServices
// hands URLs to. A test that includes this header lists it among its
// sources, so that its classes get their meta-objects.

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Plays the desktop's file manager on the session bus and records what it
// is asked to show.
class FileManagerStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

    // Takes the file manager's name on the session bus; false when there is
    // no bus or the name is taken.
    bool offer()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        return bus.isConnected()
            && bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), this,
                                  QDBusConnection::ExportAllSlots)
            && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
    }

    // Gives the name back: the desktop has no file manager from then on.
    void withdraw()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        shown << uris;
    }
};

// Takes the URLs the desktop's handler would open, once installed with
// QDesktopServices::setUrlHandler(scheme, &opened, "open").
class OpenedUrls : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};
