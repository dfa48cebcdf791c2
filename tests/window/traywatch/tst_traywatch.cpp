#include <QtTest>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "../windowtestsupport.h"
#include "window/desktoptray.h"

// The platform tray on a private X server and a private session bus, in
// four programs of this one, since Qt chooses once per program where its
// tray icons go: the start (nothing is asked of the bus before the window
// has painted), a desktop whose tray is on the bus (a close asks nothing
// that opens a connection; the host going and coming is followed), the
// program's window on such a desktop, and an XEmbed desktop (its host is
// followed; the program's own X events ask nothing).
namespace {

// The session bus's tray watcher, as a desktop with a StatusNotifier tray
// runs it, in a program of its own (this one started with kWatcherArgument).
// It counts how often it is asked whether a host is registered, and takes
// the test's orders on a name of its own, which it keeps while the
// watcher's name goes and comes back.
const char kWatcherArgument[] = "--tray-watcher";
const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kControlService[] = "org.sonvi.TestTrayWatcher";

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
    QStringList items() const { return m_items; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString &item) { m_items.append(item); }
    void RegisterStatusNotifierHost(const QString &) {}
    // The test's own controls.
    int Asked() const { return m_asked; }
    int ItemsRegistered() const { return m_items.size(); }
    // A host registers or unregisters, and the watcher says so.
    void SetHostRegistered(bool registered)
    {
        m_hostRegistered = registered;
        if (registered)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }
    // The watcher ends (its desktop's panel with it), or a new one starts
    // with its host registered.
    void Present(bool present)
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        m_hostRegistered = present;
        m_items.clear();
        if (present)
            bus.registerService(QLatin1String(kWatcherService));
        else
            bus.unregisterService(QLatin1String(kWatcherService));
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    mutable int m_asked = 0;
    bool m_hostRegistered = true;
    QStringList m_items;
};

QVariant askWatcher(const QString &method, const QVariantList &arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kControlService), QLatin1String(kWatcherPath),
                                                       QLatin1String(kWatcherService), method);
    call.setArguments(arguments);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0) : QVariant();
}

int watcherAsked()
{
    return askWatcher(QStringLiteral("Asked")).toInt();
}

int itemsRegistered()
{
    return askWatcher(QStringLiteral("ItemsRegistered")).toInt();
}

void setHostRegistered(bool registered)
{
    askWatcher(QStringLiteral("SetHostRegistered"), {registered});
}

void setWatcherPresent(bool present)
{
    askWatcher(QStringLiteral("Present"), {present});
}

int runWatcher(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeTrayWatcher watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QLatin1String(kWatcherPath), &watcher, QDBusConnection::ExportAllContents)
        || !bus.registerService(QLatin1String(kControlService)) || !bus.registerService(QLatin1String(kWatcherService)))
        return 1;
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    return app.exec();
}

// What the program holds open: its descriptors, and its connections to
// the session bus as the bus counts them.
int openDescriptors()
{
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size();
}

int busConnectionsOfThisProgram()
{
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    int connections = 0;
    const QStringList names = bus->registeredServiceNames().value();
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char(':')) && bus->servicePid(name).value() == uint(QCoreApplication::applicationPid()))
            ++connections;
    }
    return connections;
}

QIcon someIcon()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::darkCyan);
    return QIcon(picture);
}

// The ways a tray host on the bus goes, and comes back.
void addHostGoingAndComing()
{
    QTest::addColumn<bool>("watcherEnds");
    QTest::newRow("the host unregisters and registers again") << false;
    QTest::newRow("the watcher ends and a new one starts") << true;
}

void hostGoes(bool watcherEnds)
{
    if (watcherEnds)
        setWatcherPresent(false);
    else
        setHostRegistered(false);
}

void hostComesBack(bool watcherEnds)
{
    if (watcherEnds)
        setWatcherPresent(true);
    else
        setHostRegistered(true);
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

// The program starts: its window is made with the tray, and shown.
class tst_TrayAtStart : public QObject
{
    Q_OBJECT

private slots:
    void iconWaitsForTheFirstPaint();
};

void tst_TrayAtStart::iconWaitsForTheFirstPaint()
{
    // Making the icon asks the bus where the tray is: not on the way to the
    // window's first paint.
    setWatcherPresent(true);
    const int askedBefore = watcherAsked();
    QWidget window;
    window.resize(200, 100);
    DesktopTray *tray = DesktopTray::create(&window);
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QVERIFY(tray->isShown());
    QCOMPARE(watcherAsked(), askedBefore);
    QCOMPARE(itemsRegistered(), 0);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painted: the icon goes up, on the bus, where the tray is.
    QTRY_COMPARE(itemsRegistered(), 1);
    QVERIFY(watcherAsked() > askedBefore);
    QVERIFY(tray->isAvailable());
}

// A desktop whose tray is on the session bus: the program's icon goes there.
class tst_BusTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void closesAskNothingThatLeaks_data();
    void closesAskNothingThatLeaks();
    void followsTheBusHost_data() { addHostGoingAndComing(); }
    void followsTheBusHost();
    void ownWindowEventsDoNotAskTheDesktop();
    void iconClicksDoNotAskTheDesktop();
};

void tst_BusTray::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    setWatcherPresent(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QVERIFY(tray->isAvailable());
    QTRY_COMPARE(itemsRegistered(), 1);
}

void tst_BusTray::closesAskNothingThatLeaks_data()
{
    QTest::addColumn<bool>("hostRegistered");
    QTest::newRow("a host on the bus") << true;
    QTest::newRow("no host on the bus") << false;
}

void tst_BusTray::closesAskNothingThatLeaks()
{
    QFETCH(bool, hostRegistered);
    setWatcherPresent(true);
    setHostRegistered(hostRegistered);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QCOMPARE(tray->isAvailable(), hostRegistered);
    const int descriptorsBefore = openDescriptors();
    const int askedBefore = watcherAsked();

    // A member who closes the window to the tray many times a day: each
    // close asks whether there is a tray to hide it in.
    const int closes = 30;
    for (int i = 0; i < closes; ++i)
        QCOMPARE(tray->isAvailable(), hostRegistered);
    QCOMPARE(openDescriptors(), descriptorsBefore);
    QCOMPARE(watcherAsked(), askedBefore);
}

void tst_BusTray::followsTheBusHost()
{
    QFETCH(bool, watcherEnds);
    setWatcherPresent(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QTRY_COMPARE(itemsRegistered(), 1);
    QVERIFY(tray->isAvailable());
    QSignalSpy changed(tray.get(), &DesktopTray::availabilityChanged);

    // The desktop's panel restarts, twice.
    for (int round = 0; round < 2; ++round) {
        hostGoes(watcherEnds);
        QTRY_COMPARE(changed.count(), 2 * round + 1);
        QVERIFY(!tray->isAvailable());

        hostComesBack(watcherEnds);
        QTRY_COMPARE(changed.count(), 2 * round + 2);
        QVERIFY(tray->isAvailable());
        // The icon is where the answer says: a new watcher has it too.
        QTRY_COMPARE(itemsRegistered(), 1);
    }
}

void tst_BusTray::ownWindowEventsDoNotAskTheDesktop()
{
    setWatcherPresent(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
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

void tst_BusTray::iconClicksDoNotAskTheDesktop()
{
    setWatcherPresent(true);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    auto *icon = tray->findChild<QSystemTrayIcon *>();
    QVERIFY(icon);
    QSignalSpy clicked(tray.get(), &DesktopTray::activated);
    const int askedBefore = watcherAsked();

    // A member clicking the icon now and then over a day: each click is
    // told, and none asks the desktop for its tray.
    const int clicks = 10;
    for (int i = 0; i < clicks; ++i)
        emit icon->activated(QSystemTrayIcon::Trigger);
    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(watcherAsked(), askedBefore);
}

// The program's window on a desktop whose tray is on the bus, closed to the
// tray by the member.
class tst_WindowInTheTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closesOpenNoBusConnection();
    void hiddenWindowComesBackWhenTheHostGoes_data() { addHostGoingAndComing(); }
    void hiddenWindowComesBackWhenTheHostGoes();

private:
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_WindowInTheTray::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    // The desktop's own tray, not the window tests' stand-in.
    DesktopTray::setFactory({});
}

void tst_WindowInTheTray::init()
{
    setWatcherPresent(true);
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
    QTRY_COMPARE(itemsRegistered(), 1);
}

void tst_WindowInTheTray::cleanup()
{
    m_window.reset();
    WindowTest::hideToast();
}

void tst_WindowInTheTray::closesOpenNoBusConnection()
{
    const int connectionsBefore = busConnectionsOfThisProgram();
    const int askedBefore = watcherAsked();
    const int closes = 30;
    for (int i = 0; i < closes; ++i) {
        m_window->commomClose();
        QVERIFY(m_window->isHidden());
        m_window->showFromTray();
        QTRY_VERIFY(m_window->isVisible());
    }
    QCOMPARE(busConnectionsOfThisProgram(), connectionsBefore);
    QCOMPARE(watcherAsked(), askedBefore);
}

void tst_WindowInTheTray::hiddenWindowComesBackWhenTheHostGoes()
{
    QFETCH(bool, watcherEnds);
    m_window->commomClose();
    QVERIFY(m_window->isHidden());

    // Nothing would show the window again: it waits in the task bar.
    hostGoes(watcherEnds);
    QTRY_VERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isMinimized());
    QVERIFY(!m_window->tray()->isAvailable());

    // The host back, a close puts the window into the tray again.
    hostComesBack(watcherEnds);
    QTRY_VERIFY(m_window->tray()->isAvailable());
    m_window->commomClose();
    QVERIFY(m_window->isHidden());
}

// A desktop whose tray is the XEmbed one of X11, and no host on the bus
// when the program starts: Qt keeps the icon there.
class tst_XEmbedTray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void followsAnXEmbedHost_data();
    void followsAnXEmbedHost();
};

void tst_XEmbedTray::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    setWatcherPresent(true);
    setHostRegistered(false);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QVERIFY(!tray->isAvailable());
    QCOMPARE(itemsRegistered(), 0);
}

void tst_XEmbedTray::followsAnXEmbedHost_data()
{
    // A host on the bus that starts later does not show the icon, which
    // stays in the XEmbed tray.
    QTest::addColumn<bool>("busHostLater");
    QTest::newRow("no host on the bus") << false;
    QTest::newRow("a host on the bus later") << true;
}

void tst_XEmbedTray::followsAnXEmbedHost()
{
    QFETCH(bool, busHostLater);
    setHostRegistered(false);
    std::unique_ptr<DesktopTray> tray(DesktopTray::create(nullptr));
    tray->show(someIcon(), QStringLiteral("Sonvi"), nullptr);
    QVERIFY(!tray->isAvailable());
    QSignalSpy changed(tray.get(), &DesktopTray::availabilityChanged);
    if (busHostLater)
        setHostRegistered(true);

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
    QCOMPARE(itemsRegistered(), 0);
}

// Each part runs in a program of its own (this one started with
// kPartArgument), on the X server and session bus this one starts.
static const char kPartArgument[] = "--part";

static int runPart(const QByteArray &part, int argc, char **argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<QObject> test;
    if (part == "start")
        test.reset(new tst_TrayAtStart);
    else if (part == "bus")
        test.reset(new tst_BusTray);
    else if (part == "window")
        test.reset(new tst_WindowInTheTray);
    else if (part == "xembed")
        test.reset(new tst_XEmbedTray);
    else
        return 1;
    return QTest::qExec(test.get(), argc, argv);
}

// The test needs its own X server and session bus; both start before any
// part's application connects. `tst_traywatch bus followsTheBusHost` runs
// one part only, with the test's usual arguments.
int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], kWatcherArgument) == 0)
        return runWatcher(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], kPartArgument) == 0) {
        // The part's name is not a test function: argv[0] stands in its place.
        const QByteArray part = argv[2];
        argv[2] = argv[0];
        return runPart(part, argc - 2, argv + 2);
    }
    const QStringList allParts = {QStringLiteral("start"), QStringLiteral("bus"), QStringLiteral("window"),
                                  QStringLiteral("xembed")};
    QStringList parts = allParts;
    QStringList testArguments;
    for (int i = 1; i < argc; ++i)
        testArguments << QString::fromLocal8Bit(argv[i]);
    if (!testArguments.isEmpty() && allParts.contains(testArguments.first()))
        parts = QStringList{testArguments.takeFirst()};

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
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(address));
    QProcess watcher;
    if (!address.isEmpty()) {
        QProcessEnvironment watcherEnvironment = environment;
        watcherEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        watcher.setProcessEnvironment(watcherEnvironment);
        watcher.setProcessChannelMode(QProcess::SeparateChannels);
        watcher.start(QString::fromLocal8Bit(argv[0]), {QLatin1String(kWatcherArgument)});
    }
    const bool watching = watcher.waitForStarted(30000) && firstLine(watcher) == "ready";
    int code = 1;
    if (display.size() < 2 || address.isEmpty() || !watching) {
        qCritical("Xvfb, the bus or its tray watcher did not start: %s %s %s", server.readAllStandardError().constData(),
                  bus.readAllStandardError().constData(), watcher.readAllStandardError().constData());
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
        environment.remove(QStringLiteral("XAUTHORITY"));
        code = 0;
        for (const QString &part : qAsConst(parts)) {
            QProcess run;
            run.setProcessEnvironment(environment);
            run.setProcessChannelMode(QProcess::ForwardedChannels);
            run.start(QString::fromLocal8Bit(argv[0]), QStringList{QLatin1String(kPartArgument), part} + testArguments);
            if (!run.waitForStarted(30000) || !run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit) {
                qCritical("The part %s did not run to its end", qPrintable(part));
                code = 1;
            } else if (run.exitCode() != 0) {
                code = 1;
            }
        }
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
