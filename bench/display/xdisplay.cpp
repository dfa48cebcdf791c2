/*
 * Runs Xvfb as a child process and watches its root window over xcb, so that a caller can tell
 * when a program's window appears. start() has to succeed before discardEvents() or waitForMap()
 * is called, as both read from the connection it opens. A caller drops the old events, starts its
 * program and then waits for the map. When start() fails halfway, the server and the connection
 * stay as they are until the destructor ends them.
 */
#include "xdisplay.h"

#include <QElapsedTimer>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>

XDisplay::~XDisplay()
{
    // Also set after a failed connect: xcb_connect returns an object even then, and it still has
    // to be released.
    if (m_connection)
        xcb_disconnect(m_connection);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(2000);
    }
}

bool XDisplay::start()
{
    // The server writes the display it took to descriptor 1 once it
    // accepts clients.
    m_server.setStandardErrorFile(QProcess::nullDevice());
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    QByteArray number;
    // One read may bring only part of the line, so the digits gather until the newline: "99\n"
    // becomes ":99".
    while (!number.contains('\n')) {
        if (!m_server.waitForReadyRead(20000)) {
            m_error = QStringLiteral("Xvfb did not start: %1").arg(m_server.errorString());
            return false;
        }
        number += m_server.readAllStandardOutput();
    }
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    int screenNumber = 0;
    m_connection = xcb_connect(m_name.toLatin1().constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        m_error = QStringLiteral("cannot connect to %1").arg(m_name);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request makes xcb_request_check wait for the server's answer, so the event mask
    // is in force before start() returns.
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(m_connection, screens.data->root,
                                                                    XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *failure = xcb_request_check(m_connection, cookie)) {
        std::free(failure);
        m_error = QStringLiteral("cannot watch the root window of %1").arg(m_name);
        return false;
    }
    return true;
}

void XDisplay::discardEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
        std::free(event);
}

bool XDisplay::waitForMap(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    pollfd watched{xcb_get_file_descriptor(m_connection), POLLIN, 0};
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            // The mask drops the top bit, which marks events sent by another client. The cast is
            // reached only for a map event.
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY
                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
            if (mapped)
                return true;
        }
        // Other events use up the same allowance: with 60000 ms and a wake-up after 1500, the next
        // poll waits 58500 at most.
        const qint64 left = timeoutMs - timer.elapsed();
        if (left <= 0 || xcb_connection_has_error(m_connection))
            return false;
        // Reached only with xcb's queue empty: an event already read into it would not make the
        // descriptor readable again.
        poll(&watched, 1, int(left));
    }
}
