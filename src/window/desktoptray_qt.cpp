// The tray through Qt's QSystemTrayIcon: the StatusNotifierItem of a
// freedesktop session where one listens on the bus, else the XEmbed tray of
// X11. Qt puts the icon up when a tray host appears later, so it is shown
// at start whether or not a host runs then.

#include "window/desktoptray.h"

#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

// A platform without a desktop (offscreen, minimal) never gets a tray host;
// Qt's tray would only wire itself to signals such a platform lacks.
bool platformCanHostATray()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

class QtDesktopTray : public DesktopTray
{
public:
    explicit QtDesktopTray(QObject *parent)
        : DesktopTray(parent)
        , m_icon(new QSystemTrayIcon(this))
    {
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A double click arrives as a click and then a double click:
            // only the click counts, or the window would show and hide at once.
            // The context menu Qt opens by itself.
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
    }

    bool isAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void show(const QIcon &icon, const QString &toolTip, QMenu *menu) override
    {
        if (!platformCanHostATray())
            return;
        m_icon->setIcon(icon);
        m_icon->setToolTip(toolTip);
        m_icon->setContextMenu(menu);
        m_icon->show();
    }

    void hide() override { m_icon->hide(); }
    bool isShown() const override { return m_icon->isVisible(); }

private:
    QSystemTrayIcon *m_icon;
};

} // namespace

DesktopTray *DesktopTray::createPlatformTray(QObject *parent)
{
    return new QtDesktopTray(parent);
}
