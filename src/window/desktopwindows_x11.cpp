// X11: the freedesktop window-manager hints (EWMH), as desktop pagers and
// task bars use them. The desktop a window stands on is its _NET_WM_DESKTOP,
// the member's is the root window's _NET_CURRENT_DESKTOP; a window moves by
// a _NET_WM_DESKTOP message to the root window, and is activated by a
// _NET_ACTIVE_WINDOW message that says it comes from the member (source 2)
// with the server's present time. Qt's own activation says it comes from the
// application, with the time of the last event the program saw: a window
// manager that prevents focus stealing is free to refuse that, and does for
// a window on another desktop. Without these hints (no window manager, or
// one without desktops) and off X11 only Qt's calls are made.

#include "window/desktopwindows.h"

#include <QByteArray>
#include <QVector>
#include <QWidget>
#include <QWindow>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// _NET_WM_DESKTOP of a window on every desktop.
const quint32 kAllDesktops = 0xFFFFFFFF;
// The source indication of a request made by the member (pagers, task bars).
const quint32 kSourceMember = 2;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

// One 32-bit CARDINAL of a window's property; false when the window has no
// such property (or no longer exists).
bool readCardinal(xcb_connection_t *connection, xcb_window_t window, const char *name, quint32 *value)
{
    const xcb_atom_t atom = internAtom(connection, name);
    if (atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    const bool found = reply->type == XCB_ATOM_CARDINAL && reply->format == 32
        && xcb_get_property_value_length(reply) >= int(sizeof(quint32));
    if (found)
        std::memcpy(value, xcb_get_property_value(reply), sizeof(quint32));
    std::free(reply);
    return found;
}

// A client message about window to the window manager, which listens on the
// root window.
void tellWindowManager(xcb_connection_t *connection, xcb_window_t window, const char *name, quint32 first,
                       quint32 second, quint32 third = 0)
{
    const xcb_atom_t type = internAtom(connection, name);
    if (type == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    event.data.data32[2] = third;
    xcb_send_event(connection, 0, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// The X11 window of a shown top-level widget; 0 where there is none (off
// X11, or before the widget has a native window: asking for its id would
// make one).
xcb_window_t x11Window(QWidget *widget)
{
    if (!QX11Info::isPlatformX11() || !widget || !widget->isWindow() || !widget->windowHandle())
        return XCB_WINDOW_NONE;
    return xcb_window_t(widget->windowHandle()->winId());
}

class X11DesktopWindows : public DesktopWindows
{
public:
    bool isOnOtherDesktop(QWidget *widget) override
    {
        const xcb_window_t window = x11Window(widget);
        if (window == XCB_WINDOW_NONE)
            return false;
        xcb_connection_t *connection = QX11Info::connection();
        quint32 current = 0;
        quint32 own = 0;
        if (!readCardinal(connection, QX11Info::appRootWindow(), "_NET_CURRENT_DESKTOP", &current)
            || !readCardinal(connection, window, "_NET_WM_DESKTOP", &own))
            return false;
        return own != kAllDesktops && own != current;
    }

    void moveToCurrentDesktop(QWidget *widget) override
    {
        const xcb_window_t window = x11Window(widget);
        if (window == XCB_WINDOW_NONE)
            return;
        xcb_connection_t *connection = QX11Info::connection();
        quint32 current = 0;
        if (!readCardinal(connection, QX11Info::appRootWindow(), "_NET_CURRENT_DESKTOP", &current))
            return;
        tellWindowManager(connection, window, "_NET_WM_DESKTOP", current, kSourceMember);
    }

    void startNormal(QWidget *widget) override
    {
        const xcb_window_t window = x11Window(widget);
        if (window == XCB_WINDOW_NONE)
            return;
        // WM_HINTS: flags, input, initial_state, then the icon and group
        // fields; the start state counts where the flags have StateHint.
        const quint32 stateHint = 1u << 1;
        const quint32 normalState = 1;
        const quint32 iconicState = 3;
        xcb_connection_t *connection = QX11Info::connection();
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, 9), nullptr);
        QVector<quint32> hints;
        if (reply && reply->format == 32) {
            const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(quint32));
            for (int i = 0; i < count; ++i)
                hints.append(data[i]);
        }
        std::free(reply);
        if (hints.size() < 3 || !(hints.at(0) & stateHint) || hints.at(2) != iconicState)
            return;
        hints[2] = normalState;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
                            uint32_t(hints.size()), hints.constData());
    }

    void activate(QWidget *widget) override
    {
        // Qt's calls cover a window that is only now being mapped: Qt
        // activates it once the window manager has taken it.
        widget->raise();
        widget->activateWindow();
        const xcb_window_t window = x11Window(widget);
        if (window == XCB_WINDOW_NONE)
            return;
        tellWindowManager(QX11Info::connection(), window, "_NET_ACTIVE_WINDOW", kSourceMember,
                          quint32(QX11Info::getTimestamp()));
    }
};

} // namespace

DesktopWindows *DesktopWindows::platform()
{
    static X11DesktopWindows desktop;
    return &desktop;
}
