#include <QtTest>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QShowEvent>
#include <QTemporaryDir>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "playback/playlistitem.h"
#include "widgets/popup_musicdetail_widget.h"
#include "window/desktopwindows.h"

// A window brought to the member on a real window manager with several
// desktops: openbox on a private X server, which keeps a window on its own
// desktop when the program merely asks to activate it. The window must come
// to the desktop the member is on (the member is not taken to the window's),
// out of minimised, on top and active; a window on every desktop stays
// there. The track card that a list shows on a mere hover comes up without
// taking the keyboard from the window the member types in.
namespace {

const quint32 kAllDesktops = 0xFFFFFFFF;

xcb_atom_t atom(const char *name)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The 32-bit values of a property; empty when the window has none.
QVector<quint32> readProperty(xcb_window_t window, const char *name, xcb_atom_t type)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, atom(name), type, 0, 1024), nullptr);
    QVector<quint32> values;
    if (reply && reply->format == 32) {
        const auto *data = static_cast<const quint32 *>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(quint32));
        for (int i = 0; i < count; ++i)
            values.append(data[i]);
    }
    std::free(reply);
    return values;
}

xcb_window_t idOf(QWidget *widget)
{
    return xcb_window_t(widget->winId());
}

qint64 desktopOf(QWidget *widget)
{
    const QVector<quint32> values = readProperty(idOf(widget), "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    return values.isEmpty() ? -1 : qint64(values.first());
}

qint64 memberDesktop()
{
    const QVector<quint32> values = readProperty(QX11Info::appRootWindow(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
    return values.isEmpty() ? -1 : qint64(values.first());
}

xcb_window_t activeWindow()
{
    const QVector<quint32> values = readProperty(QX11Info::appRootWindow(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
    return values.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : values.first();
}

// The managed window the manager stacks highest.
xcb_window_t topWindow()
{
    const QVector<quint32> values =
        readProperty(QX11Info::appRootWindow(), "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
    return values.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : values.last();
}

bool iconic(QWidget *widget)
{
    const QVector<quint32> values = readProperty(idOf(widget), "_NET_WM_STATE", XCB_ATOM_ATOM);
    return values.contains(atom("_NET_WM_STATE_HIDDEN"));
}

// What a pager does: a message to the window manager on the root window.
void tellWindowManager(xcb_window_t window, const char *name, quint32 first, quint32 second, quint32 third = 0)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof(event));
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom(name);
    event.data.data32[0] = first;
    event.data.data32[1] = second;
    event.data.data32[2] = third;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_send_event(connection, 0, QX11Info::appRootWindow(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(connection);
}

// Returns once the program has handled the X events the server sent it
// before now: a change of a property of its own window comes back after
// them. Qt reads a window's state when it handles the server's note that it
// changed: a state changed back meanwhile would go unseen.
bool handledSentEvents(QWidget *widget)
{
    class Marker : public QAbstractNativeEventFilter
    {
    public:
        bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
        {
            const auto *event = static_cast<const xcb_generic_event_t *>(message);
            if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY
                && reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == property)
                seen = true;
            return false;
        }
        xcb_atom_t property = XCB_ATOM_NONE;
        bool seen = false;
    } marker;
    marker.property = atom("SONVI_TEST_MARK");
    qApp->installNativeEventFilter(&marker);
    const quint32 value = 1;
    xcb_connection_t *connection = QX11Info::connection();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, idOf(widget), marker.property, XCB_ATOM_CARDINAL, 32, 1,
                        &value);
    xcb_flush(connection);
    const bool seen = QTest::qWaitFor([&marker] { return marker.seen; }, 30000);
    qApp->removeNativeEventFilter(&marker);
    return seen;
}

// ICCCM's WM_STATE of a window: 1 normal, 3 iconic; 0 while the window
// manager has none for it (a hidden window).
quint32 managedState(QWidget *widget)
{
    return readProperty(idOf(widget), "WM_STATE", atom("WM_STATE")).value(0);
}

// Where the X server holds the inside of a window, on the root window.
QPoint serverPlace(QWidget *widget)
{
    xcb_connection_t *connection = QX11Info::connection();
    xcb_translate_coordinates_reply_t *reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, idOf(widget), QX11Info::appRootWindow(), 0, 0), nullptr);
    const QPoint place = reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint(-100000, -100000);
    std::free(reply);
    return place;
}

// A top-level window that, as the program's main window does, tells the
// desktop code as it is being shown again; its first show is where the
// window manager puts it.
class ProgramWindow : public QWidget
{
protected:
    void showEvent(QShowEvent *event) override
    {
        if (!event->spontaneous() && m_shownOnce)
            DesktopWindows::aboutToShow(this);
        m_shownOnce = true;
        QWidget::showEvent(event);
    }

private:
    bool m_shownOnce = false;
};

std::unique_ptr<QWidget> shownWindow(const QString &title, const QRect &geometry)
{
    std::unique_ptr<QWidget> window(new QWidget);
    window->setWindowTitle(title);
    window->setGeometry(geometry);
    window->show();
    return window;
}

} // namespace

class tst_DesktopWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void comesToTheMember_data();
    void comesToTheMember();
    void trackCardLeavesTheKeyboard();
    void shownAgainAsAsked_data();
    void shownAgainAsAsked();
    void shownAgainWhereItWas_data();
    void shownAgainWhereItWas();

private:
    void switchMemberTo(qint64 desktop);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<QWidget> m_other;
};

void tst_DesktopWindows::initTestCase()
{
    QVERIFY(QX11Info::isPlatformX11());
    // The manager is up and offers its desktops.
    QTRY_VERIFY_WITH_TIMEOUT(
        readProperty(QX11Info::appRootWindow(), "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL).value(0) >= 4, 30000);
}

void tst_DesktopWindows::cleanup()
{
    m_window.reset();
    m_other.reset();
    switchMemberTo(0);
}

void tst_DesktopWindows::switchMemberTo(qint64 desktop)
{
    tellWindowManager(QX11Info::appRootWindow(), "_NET_CURRENT_DESKTOP", quint32(desktop), XCB_CURRENT_TIME);
    QTRY_COMPARE_WITH_TIMEOUT(memberDesktop(), desktop, 30000);
}

void tst_DesktopWindows::trackCardLeavesTheKeyboard()
{
    m_window = shownWindow(QStringLiteral("window"), QRect(100, 100, 400, 300));
    auto *edit = new QLineEdit(m_window.get());
    edit->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), idOf(m_window.get()), 30000);
    edit->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), edit, 30000);

    auto *card = new Popup_MusicDetail_Widget(m_window.get());
    PlayListItem track;
    track.setValue(PlayListItem::Name, QStringLiteral("夜店舞曲"));
    track.setValue(PlayListItem::UploadUrl, QStringLiteral("/music/1.mp3"));
    card->prepare(&track, m_window->mapToGlobal(QPoint(40, 40)));
    QTRY_VERIFY_WITH_TIMEOUT(card->isVisible(), 30000);
    QVERIFY(QTest::qWaitForWindowExposed(card));
    // The manager answers its requests in order: once it has dealt with a
    // later one about the card, it has also decided on the card's focus.
    tellWindowManager(idOf(card), "_NET_WM_STATE", 1, atom("_NET_WM_STATE_ABOVE"));
    QTRY_VERIFY_WITH_TIMEOUT(
        readProperty(idOf(card), "_NET_WM_STATE", XCB_ATOM_ATOM).contains(atom("_NET_WM_STATE_ABOVE")), 30000);

    QCOMPARE(activeWindow(), idOf(m_window.get()));
    QCOMPARE(QApplication::focusWidget(), edit);
    QVERIFY(card->isVisible());
}

void tst_DesktopWindows::shownAgainAsAsked_data()
{
    // The program minimised the window (its minimise button, or a tray host
    // that went), the member restored it from the task bar, then hid it
    // into the tray: shown again, it comes up as it is shown now, not
    // minimised as the program last left it.
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<quint32>("state");
    QTest::newRow("shown") << false << quint32(1);
    QTest::newRow("shown minimised") << true << quint32(3);
}

void tst_DesktopWindows::shownAgainAsAsked()
{
    QFETCH(bool, minimised);
    QFETCH(quint32, state);
    m_window.reset(new ProgramWindow);
    m_window->setWindowTitle(QStringLiteral("window"));
    m_window->setGeometry(QRect(100, 100, 400, 300));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), idOf(m_window.get()), 30000);
    m_window->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(iconic(m_window.get()) && m_window->isMinimized(), 30000);
    QVERIFY(handledSentEvents(m_window.get()));
    // The task bar's click on it.
    tellWindowManager(idOf(m_window.get()), "_NET_ACTIVE_WINDOW", 2, quint32(QX11Info::getTimestamp()));
    QTRY_VERIFY_WITH_TIMEOUT(!iconic(m_window.get()) && !m_window->isMinimized(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(managedState(m_window.get()), quint32(1), 30000);

    m_window->hide();
    QTRY_COMPARE_WITH_TIMEOUT(managedState(m_window.get()), quint32(0), 30000);
    if (minimised)
        m_window->showMinimized();
    else
        m_window->show();
    QTRY_VERIFY_WITH_TIMEOUT(managedState(m_window.get()) != 0, 30000);
    QCOMPARE(managedState(m_window.get()), state);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->isMinimized(), minimised, 30000);
}

void tst_DesktopWindows::shownAgainWhereItWas_data()
{
    // A window the program never placed itself: the window manager put it
    // where it wanted and the member moved it with the manager's own means
    // (its key or a pager), or left it there while another window came
    // over that place since. Hidden into the tray and shown again (or shown
    // minimised, as when the tray's host went, and restored from the task
    // bar), it comes back where it was, with the manager's frame or
    // without one as the program's own windows.
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("moved by the manager") << false << true << false;
    QTest::newRow("moved by the manager, frameless") << true << true << false;
    QTest::newRow("moved by the manager, shown again minimised") << true << true << true;
    QTest::newRow("placed by the manager, another window there since") << false << false << false;
    QTest::newRow("placed by the manager, another window there since, frameless") << true << false << false;
}

void tst_DesktopWindows::shownAgainWhereItWas()
{
    QFETCH(bool, frameless);
    QFETCH(bool, moved);
    QFETCH(bool, minimised);

    m_window.reset(new ProgramWindow);
    m_window->setWindowTitle(QStringLiteral("window"));
    if (frameless)
        m_window->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
    m_window->resize(400, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(managedState(m_window.get()), quint32(1), 30000);
    const QPoint placed = serverPlace(m_window.get());

    if (moved) {
        // _NET_MOVERESIZE_WINDOW with x and y, from a pager (source 2).
        const QPoint target(placed.x() + 230, placed.y() + 170);
        const quint32 flags = (1u << 8) | (1u << 9) | (2u << 12);
        tellWindowManager(idOf(m_window.get()), "_NET_MOVERESIZE_WINDOW", flags, quint32(target.x()),
                          quint32(target.y()));
        QTRY_VERIFY_WITH_TIMEOUT(serverPlace(m_window.get()) != placed, 30000);
    } else {
        m_other = shownWindow(QStringLiteral("other"), m_window->frameGeometry());
        QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
        QTRY_COMPARE_WITH_TIMEOUT(managedState(m_other.get()), quint32(1), 30000);
    }
    const QPoint before = serverPlace(m_window.get());
    // The program has taken note of where the window stands.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry().topLeft(), before, 30000);

    m_window->hide();
    QTRY_COMPARE_WITH_TIMEOUT(managedState(m_window.get()), quint32(0), 30000);
    if (minimised) {
        m_window->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(iconic(m_window.get()) && m_window->isMinimized(), 30000);
        QVERIFY(handledSentEvents(m_window.get()));
        tellWindowManager(idOf(m_window.get()), "_NET_ACTIVE_WINDOW", 2, quint32(QX11Info::getTimestamp()));
        QTRY_VERIFY_WITH_TIMEOUT(!iconic(m_window.get()) && !m_window->isMinimized(), 30000);
    } else {
        m_window->show();
    }
    QTRY_COMPARE_WITH_TIMEOUT(managedState(m_window.get()), quint32(1), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(serverPlace(m_window.get()), before, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry().topLeft(), before, 30000);
    // And stays there: the manager settles a window it maps in steps.
    QVERIFY(handledSentEvents(m_window.get()));
    QCOMPARE(serverPlace(m_window.get()), before);
}

void tst_DesktopWindows::comesToTheMember_data()
{
    // Where the window stands (-1: every desktop), the member's desktop,
    // and whether the window is minimised or under another window.
    QTest::addColumn<qint64>("windowDesktop");
    QTest::addColumn<qint64>("member");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("covered");
    QTest::newRow("on another desktop") << qint64(1) << qint64(0) << false << false;
    QTest::newRow("on the first desktop, the member on the last") << qint64(0) << qint64(3) << false << false;
    QTest::newRow("minimised on another desktop") << qint64(2) << qint64(0) << true << false;
    QTest::newRow("minimised here") << qint64(0) << qint64(0) << true << false;
    QTest::newRow("under another window here") << qint64(0) << qint64(0) << false << true;
    QTest::newRow("under another window on another desktop") << qint64(1) << qint64(0) << false << true;
    QTest::newRow("on every desktop") << qint64(-1) << qint64(2) << false << false;
}

void tst_DesktopWindows::comesToTheMember()
{
    QFETCH(qint64, windowDesktop);
    QFETCH(qint64, member);
    QFETCH(bool, minimised);
    QFETCH(bool, covered);

    m_window = shownWindow(QStringLiteral("window"), QRect(100, 100, 400, 300));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), idOf(m_window.get()), 30000);
    if (minimised) {
        m_window->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(iconic(m_window.get()) && m_window->isMinimized(), 30000);
    }
    const quint32 placed = windowDesktop < 0 ? kAllDesktops : quint32(windowDesktop);
    tellWindowManager(idOf(m_window.get()), "_NET_WM_DESKTOP", placed, 2);
    QTRY_COMPARE_WITH_TIMEOUT(desktopOf(m_window.get()), qint64(placed), 30000);
    switchMemberTo(member);
    if (covered) {
        // The member works in another window on the desktop the member is
        // on, over the place the window comes to.
        m_other = shownWindow(QStringLiteral("other"), QRect(50, 50, 800, 600));
        QVERIFY(QTest::qWaitForWindowExposed(m_other.get()));
        QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), idOf(m_other.get()), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(topWindow(), idOf(m_other.get()), 30000);
    }
    const bool elsewhere = windowDesktop >= 0 && windowDesktop != member;
    QCOMPARE(DesktopWindows::current()->isOnOtherDesktop(m_window.get()), elsewhere);
    QCOMPARE(DesktopWindows::isOutOfSight(m_window.get()), elsewhere || minimised);

    DesktopWindows::bringForward(m_window.get());
    const qint64 expected = windowDesktop < 0 ? qint64(kAllDesktops) : member;
    QTRY_COMPARE_WITH_TIMEOUT(desktopOf(m_window.get()), expected, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(activeWindow(), idOf(m_window.get()), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(topWindow(), idOf(m_window.get()), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!iconic(m_window.get()) && !m_window->isMinimized(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), 30000);
    // The member stays where the member is.
    QCOMPARE(memberDesktop(), member);
    QVERIFY(!DesktopWindows::isOutOfSight(m_window.get()));
}

namespace {

// Openbox's settings that matter here, whatever the machine's own say.
const char kOpenboxConfig[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <desktops><number>4</number><popupTime>0</popupTime></desktops>
</openbox_config>
)";

const int kStartWaitMs = 30000;

// Whether the display takes a connection and, when asked, whether a window
// manager has taken it (it names its check window on the root window).
bool displayAnswers(const QByteArray &display, bool withManager)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    bool answers = !xcb_connection_has_error(connection);
    if (answers && withManager) {
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t *atomReply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
        answers = false;
        if (atomReply && atomReply->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, screen->root, atomReply->atom, XCB_ATOM_WINDOW, 0, 1),
                nullptr);
            answers = reply && xcb_get_property_value_length(reply) > 0;
            std::free(reply);
        }
        std::free(atomReply);
    }
    xcb_disconnect(connection);
    return answers;
}

// A private X server with openbox on it, for the life of the test.
class PrivateDesktop
{
public:
    ~PrivateDesktop() { stop(); }

    // False, with the reason told, when either does not come up; a server
    // or a manager that fails is tried anew, three times in all.
    bool start(const QString &configFolder)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || openbox.isEmpty()) {
            qCritical("Xvfb or openbox is missing: scripts/install-deps --tests installs them");
            return false;
        }
        const QString config = QDir(configFolder).filePath(QStringLiteral("rc.xml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly) || file.write(kOpenboxConfig) < 0)
            return false;
        file.close();
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (tryStart(xvfb, openbox, config, configFolder))
                return true;
            stop();
        }
        return false;
    }

    QByteArray display() const { return m_display; }

private:
    bool tryStart(const QString &xvfb, const QString &openbox, const QString &config, const QString &home)
    {
        m_server.setProcessChannelMode(QProcess::SeparateChannels);
        // -noreset: the server starts over whenever its last client leaves,
        // as the look that asks whether it answers does, and openbox
        // connecting while it does found no display, more often the more
        // loaded the machine.
        m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                              QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                              QStringLiteral("tcp"), QStringLiteral("-noreset")});
        if (!m_server.waitForStarted(kStartWaitMs))
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning && waited.elapsed() < kStartWaitMs)
            m_server.waitForReadyRead(1000);
        m_display = ":" + m_server.readLine().trimmed();
        if (m_display.size() < 2 || !waitFor(false))
            return false;

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
        environment.remove(QStringLiteral("XAUTHORITY"));
        // Openbox reads nothing of the user's and keeps nothing there.
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        m_manager.setProcessEnvironment(environment);
        m_manager.setProcessChannelMode(QProcess::SeparateChannels);
        m_manager.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
        if (!m_manager.waitForStarted(kStartWaitMs) || !waitFor(true)) {
            qWarning("openbox did not take %s: %s", m_display.constData(), m_manager.readAllStandardError().constData());
            return false;
        }
        return true;
    }

    bool waitFor(bool manager)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartWaitMs) {
            if (m_server.state() != QProcess::Running || (manager && m_manager.state() != QProcess::Running))
                return false;
            if (displayAnswers(m_display, manager))
                return true;
            // The pause also takes note of the awaited one's end: without an
            // event loop a process that ended would still count as running.
            (manager ? m_manager : m_server).waitForFinished(50);
        }
        return false;
    }

    void stop()
    {
        for (QProcess *process : {&m_manager, &m_server}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(10000))
                process->kill();
            process->waitForFinished(10000);
        }
    }

    QProcess m_server;
    QProcess m_manager;
    QByteArray m_display;
};

} // namespace

// The test needs its own X server with a window manager; both start before
// the application connects.
int main(int argc, char **argv)
{
    QTemporaryDir home;
    PrivateDesktop desktop;
    if (!home.isValid() || !desktop.start(home.path()))
        return 1;
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", desktop.display());
    qunsetenv("XAUTHORITY");
    QApplication app(argc, argv);
    tst_DesktopWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopwindows.moc"
