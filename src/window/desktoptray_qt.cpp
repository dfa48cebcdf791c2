// The tray through Qt's QSystemTrayIcon: the StatusNotifierItem of a
// freedesktop session where one listens on the bus, else the XEmbed tray of
// X11. Qt puts the icon up when a tray host appears later, so it is shown
// at start whether or not a host runs then.
//
// Qt does not say when an XEmbed host comes or goes. Its X11 layer follows
// the host's window (the owner of the _NET_SYSTEM_TRAY_Sn selection): the
// host ending destroys that window, a new host announces itself by a
// MANAGER message to the root window. So the program's own X events are
// watched for those two kinds, and the answer is asked again once Qt has
// handled the event.

#include "window/desktoptray.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <xcb/xcb.h>

namespace {

// A platform without a desktop (offscreen, minimal) never gets a tray host;
// Qt's tray would only wire itself to signals such a platform lacks.
bool platformCanHostATray()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

class QtDesktopTray : public DesktopTray, private QAbstractNativeEventFilter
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
            // A click proves a host: a window the click hides goes into a
            // tray whose end is then told.
            isAvailable();
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            isAvailable();
            qApp->installNativeEventFilter(this);
        }
    }

    ~QtDesktopTray() override { qApp->removeNativeEventFilter(this); }

    bool isAvailable() const override
    {
        // What the caller learnt is what a change is measured against.
        m_wasAvailable = QSystemTrayIcon::isSystemTrayAvailable();
        return m_wasAvailable;
    }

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
    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t" || m_checkQueued)
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind != XCB_DESTROY_NOTIFY && kind != XCB_CLIENT_MESSAGE)
            return false;
        // Qt's own tray bookkeeping sees the event after this filter.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, [this] { checkAvailability(); }, Qt::QueuedConnection);
        return false;
    }

    void checkAvailability()
    {
        m_checkQueued = false;
        const bool before = m_wasAvailable;
        if (isAvailable() != before)
            emit availabilityChanged();
    }

    QSystemTrayIcon *m_icon;
    mutable bool m_wasAvailable = false;
    bool m_checkQueued = false;
};

} // namespace

DesktopTray *DesktopTray::createPlatformTray(QObject *parent)
{
    return new QtDesktopTray(parent);
}
