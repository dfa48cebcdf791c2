#include <QtTest>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "window/desktoptray.h"

// The platform tray on a private X server and a private session bus. It
// notices an XEmbed tray host that starts or ends, and it does not ask the
// desktop about its tray for anything else: on a desktop whose tray is on
// the session bus each asking costs a bus connection of its own, which Qt
// keeps open, while the program hears X events about its own windows all
// the time (each tool tip or menu that goes, each focus handover).
namespace {

// The session bus's tray watcher, as a desktop with a StatusNotifier tray
// runs it, in a program of its own (this one started with kWatcherArgument).
// It counts how often it is asked whether a host is registered, and tells
// the test on the bus.
const char kWatcherArgument[] = "--tray-watcher";
const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";

class FakeTrayWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    bool isHostRegistered() const
    {
        ++m_asked;
        return m_hostRegistered;
    }
    QStringList items() const { return {}; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &) {}
    void RegisterStatusNotifierHost(const QString &) {}
    // The test's own controls.
    int Asked() const { return m_asked; }
    void SetHostRegistered(bool registered) { m_hostRegistered = registered; }

private:
    mutable int m_asked = 0;
    bool m_hostRegistered = true;
};

QVariant askWatcher(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
                                                       QLatin1String(kWatcherService), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

int watcherAsked()
{
    return askWatcher(QStringLiteral("Asked")).toInt();
}

void setHostRegistered(bool registered)
{
    askWatcher(QStringLiteral("SetHostRegistered"), {registered});
}

int runWatcher(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeTrayWatcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QLatin1String(kWatcherPath), &watcher, QDBusConnection::ExportAllContents)
        || !bus.registerService(QLatin1String(kWatcherService)))
        return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// Counts the X events of the kinds the tray looks at: the ends of windows,
// and the window manager's pings.
class EventCounter : public QAbstractNativeEventFilter
{
public:
    explicit EventCounter(xcb_atom_t protocols, xcb_atom_t ping)
        : m_protocols(protocols)
        , m_ping(ping)
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_DESTROY_NOTIFY) {
            ++destroyed;
        } else if (kind == XCB_CLIENT_MESSAGE) {
            const auto *told = reinterpret_cast<const xcb_client_message_event_t *>(event);
            if (told->type == m_protocols && told->data.data32[0] == m_ping)
                ++pinged;
        }
        return false;
    }

    int destroyed = 0;
    int pinged = 0;

private:
    xcb_atom_t m_protocols;
    xcb_atom_t m_ping;
};

xcb_atom_t atom(xcb_connection_t *connection, const QByteArray &name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// An XEmbed tray host of another program: a window on a connection of its
// own that owns the tray selection and announces itself on the root window.
class FakeXEmbedHost
{
public:
    FakeXEmbedHost()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
    }
    ~FakeXEmbedHost() { xcb_disconnect(m_connection); }

    bool start()
    {
        if (xcb_connection_has_error(m_connection))
            return false;
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const xcb_atom_t selection = atom(m_connection, "_NET_SYSTEM_TRAY_S0");
        xcb_set_selection_owner(m_connection, m_window, selection, XCB_CURRENT_TIME);

        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = screen->root;
        event.type = atom(m_connection, "MANAGER");
        event.data.data32[0] = XCB_CURRENT_TIME;
        event.data.data32[1] = selection;
        event.data.data32[2] = m_window;
        xcb_send_event(m_connection, 0, screen->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
        return true;
    }

    // The host ends: its window goes, and the selection with it.
    void end()
    {
        xcb_destroy_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t *m_connection;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

} // namespace

class tst_TrayWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void ownWindowEventsDoNotAskTheDesktop();
    void iconClicksDoNotAskTheDesktop();
    void followsAnXEmbedHost();

};

void tst_TrayWatch::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    // Qt decides once, at its first tray, that this desktop's tray is on
    // the bus.
    setHostRegistered(true);
    QVERIFY(std::unique_ptr<DesktopTray>(DesktopTray::create(nullptr))->isAvailable());
    QVERIFY(watcherAsked() > 0);
}

void tst_TrayWatch::ownWindowEventsDoNotAskTheDesktop()
{
    setHostRegistered(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    QVERIFY(tray->isAvailable());
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_atom_t protocols = atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(connection, "_NET_WM_PING");
    EventCounter counter(protocols, ping);
    qApp->installNativeEventFilter(&counter);
    const int askedBefore = watcherAsked();

    // Windows of the program's own that come and go (tool tips, menus,
    // cards), and messages to its own window (the window manager's focus
    // handovers and pings).
    QWidget window;
    window.winId();
    const int rounds = 10;
    for (int i = 0; i < rounds; ++i) {
        auto *passing = new QWidget;
        passing->winId();
        delete passing;

        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window.winId());
        event.type = protocols;
        event.data.data32[0] = ping;
        event.data.data32[1] = XCB_CURRENT_TIME;
        event.data.data32[2] = event.window;
        xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(connection);
        // One at a time, as they come in use: each is handled on its own.
        QTRY_VERIFY(counter.destroyed > i);
        QTRY_VERIFY(counter.pinged > i);
    }
    // What the tray queued on those events has run once this has.
    bool handled = false;
    QMetaObject::invokeMethod(this, [&handled] { handled = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(handled);
    qApp->removeNativeEventFilter(&counter);

    QCOMPARE(watcherAsked(), askedBefore);
    QVERIFY(tray->isAvailable());
}

void tst_TrayWatch::iconClicksDoNotAskTheDesktop()
{
    setHostRegistered(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    auto *icon = tray->findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    QSignalSpy clicked(tray.get(), &DesktopTray::activated);
    const int askedBefore = watcherAsked();

    // A member clicking the icon now and then over a day: each click is
    // told, and none opens a bus connection of its own to ask for the tray.
    const int clicks = 10;
    for (int i = 0; i < clicks; ++i)
        emit icon->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(watcherAsked(), askedBefore);
}

void tst_TrayWatch::followsAnXEmbedHost()
{
    // No host on the bus: the tray is the XEmbed one of X11.
    setHostRegistered(false);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    QVERIFY(!tray->isAvailable());
    QSignalSpy changed(tray.get(), &DesktopTray::availabilityChanged);

    // A panel starts, ends, and starts and ends again (a panel restarting).
    for (int round = 0; round < 2; ++round) {
        FakeXEmbedHost host;
        QVERIFY(host.start());
        QTRY_COMPARE(changed.count(), 2 * round + 1);
        QVERIFY(tray->isAvailable());

        host.end();
        QTRY_COMPARE(changed.count(), 2 * round + 2);
        QVERIFY(!tray->isAvailable());
    }
}

// The test needs its own X server and session bus; both start before the
// application connects.
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kWatcherArgument) == 0)
        return runWatcher(argc, argv);
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString busDaemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (xvfb.isEmpty() || busDaemon.isEmpty()) {
        qCritical("Xvfb or dbus-daemon is missing: scripts/install-deps --tests installs them");
        return 1;
    }
    const auto firstLine = [](QProcess &process) {
        while (!process.canReadLine() && process.state() != QProcess::NotRunning)
            process.waitForReadyRead(1000);
        return process.readLine().trimmed();
    };
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                        QStringLiteral("-noreset")});
    const QByteArray display = server.waitForStarted(30000) ? ":" + firstLine(server) : QByteArray();
    QProcess bus;
    bus.setProcessChannelMode(QProcess::SeparateChannels);
    bus.start(busDaemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--print-address=1")});
    const QByteArray address = bus.waitForStarted(30000) ? firstLine(bus) : QByteArray();
    QProcess watcher;
    if (!address.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        watcher.setProcessEnvironment(environment);
        watcher.setProcessChannelMode(QProcess::SeparateChannels);
        watcher.start(QString::fromLocal8Bit(argv[0]), {QLatin1String(kWatcherArgument)});
    }
    const bool watching = watcher.waitForStarted(30000) && firstLine(watcher) == "ready";
    int code = 1;
    if (display.size() < 2 || address.isEmpty() || !watching) {
        qCritical("Xvfb, the bus or its tray watcher did not start: %s %s %s", server.readAllStandardError().constData(),
                  bus.readAllStandardError().constData(), watcher.readAllStandardError().constData());
    } else {
        qputenv("QT_QPA_PLATFORM", "xcb");
        qputenv("DISPLAY", display);
        qunsetenv("XAUTHORITY");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QApplication app(argc, argv);
        tst_TrayWatch test;
        code = QTest::qExec(&test, argc, argv);
    }
    for (QProcess *process : {&watcher, &bus, &server}) {
        process->terminate();
        if (!process->waitForFinished(10000))
            process->kill();
        process->waitForFinished(10000);
    }
    return code;
}

#include "tst_traywatch.moc"
