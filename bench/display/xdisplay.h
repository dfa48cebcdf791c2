#pragma once

// A private X server for the benchmark (Xvfb on the first free display)
// and a connection to it that sees every top-level window mapped.

#include <QProcess>
#include <QString>

struct xcb_connection_t;

class XDisplay
{
public:
    XDisplay() = default;
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    // Starts the server and listens to the root window's children; false
    // with the reason in error() when either fails.
    bool start();
    QString name() const { return m_name; }
    // The server's process id, 0 when it is not running.
    qint64 serverProcessId() const { return m_server.processId(); }
    QString error() const { return m_error; }

    // Drops the map events that arrived so far.
    void discardEvents();
    // Waits up to timeoutMs for a top-level window to be mapped (menus and
    // tooltips, which bypass the window manager, do not count). True when
    // one was.
    bool waitForMap(int timeoutMs);

private:
    QProcess m_server;
    xcb_connection_t *m_connection = nullptr;
    QString m_name;
    QString m_error;
};
