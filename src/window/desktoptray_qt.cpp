// The tray through Qt's QSystemTrayIcon: the StatusNotifierItem of a
// freedesktop session where one listens on the bus, else the XEmbed tray of
// X11. Qt puts the icon up when a tray host appears later, so it is shown
// at start whether or not a host runs then.
//
// Qt does not say when an XEmbed host comes or goes. Its X11 layer follows
// the host's window (the owner of the _NET_SYSTEM_TRAY_Sn selection): the
// host ending destroys that window, a new host announces itself by a
// MANAGER message to the root window. So the program's own X events are
// watched for those two, and the answer is asked again once Qt has handled
// the event. Only those two: the program hears a DestroyNotify for each of
// its own windows that goes (every tool tip, menu and card) and a client
// message for every focus handover and ping of the window manager, and on
// a desktop whose tray is on the session bus each asking opens a bus
// connection of its own, which Qt does not close again.

#include "window/desktoptray.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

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
            // tray whose end is then told. Not asked of Qt: on a desktop
            // whose tray is on the session bus each asking opens a bus
            // connection that is never closed.
            m_wasAvailable = true;
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::connection()) {
            m_manager = internAtom("MANAGER");
            m_selection = internAtom(QByteArray("_NET_SYSTEM_TRAY_S") + QByteArray::number(QX11Info::appScreen()));
            // Whether there is a tray is not asked here, on the way to the
            // first paint (on a bus tray each asking costs a connection):
            // a window goes into the tray only after a close or a click has
            // asked or proved it, and a change is measured from that.
            followHost();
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
        bool aboutTheHost = false;
        if (kind == XCB_DESTROY_NOTIFY) {
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            aboutTheHost = m_host != XCB_WINDOW_NONE && destroyed->window == m_host;
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto *told = reinterpret_cast<const xcb_client_message_event_t *>(event);
            aboutTheHost = m_manager != XCB_ATOM_NONE && told->format == 32 && told->type == m_manager
                           && told->data.data32[1] == m_selection;
        }
        if (!aboutTheHost)
            return false;
        // Qt's own tray bookkeeping sees the event after this filter.
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, [this] { checkAvailability(); }, Qt::QueuedConnection);
        return false;
    }

    static xcb_atom_t internAtom(const QByteArray &name)
    {
        xcb_connection_t *connection = QX11Info::connection();
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return found;
    }

    // Learns the XEmbed host's window, the selection's owner, and watches
    // its structure so that its end is heard. A host that ends while this
    // runs leaves the selection without owner: it is read again then.
    void followHost()
    {
        xcb_connection_t *connection = QX11Info::connection();
        m_host = XCB_WINDOW_NONE;
        if (m_selection == XCB_ATOM_NONE)
            return;
        for (int attempt = 0; attempt < 3; ++attempt) {
            xcb_get_selection_owner_reply_t *reply =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr);
            const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
            std::free(reply);
            if (owner == XCB_WINDOW_NONE)
                return;
            // Added to what the program (Qt's tray) already asks of it.
            // A window gone meanwhile answers with an error, taken here
            // rather than reported as the program's own.
            xcb_generic_error_t *gone = nullptr;
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, owner), &gone);
            std::free(gone);
            if (!attributes)
                continue;
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            std::free(attributes);
            xcb_generic_error_t *error = xcb_request_check(
                connection, xcb_change_window_attributes_checked(connection, owner, XCB_CW_EVENT_MASK, &mask));
            if (!error) {
                m_host = owner;
                return;
            }
            std::free(error);
        }
    }

    void checkAvailability()
    {
        m_checkQueued = false;
        followHost();
        const bool before = m_wasAvailable;
        if (isAvailable() != before)
            emit availabilityChanged();
    }

    QSystemTrayIcon *m_icon;
    mutable bool m_wasAvailable = false;
    bool m_checkQueued = false;
    xcb_atom_t m_manager = XCB_ATOM_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_window_t m_host = XCB_WINDOW_NONE;
};

} // namespace

DesktopTray *DesktopTray::createPlatformTray(QObject *parent)
{
    return new QtDesktopTray(parent);
}
