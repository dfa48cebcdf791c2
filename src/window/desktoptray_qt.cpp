// The tray through Qt's QSystemTrayIcon: the StatusNotifierItem of a
// freedesktop session where one listens on the bus, else the XEmbed tray of
// X11. Qt puts the icon up when a tray host appears later, so it is shown
// at start whether or not a host runs then.
//
// Where the icon goes is Qt's choice, made once for the whole process when
// its first tray icon is made: on the session bus when the bus's
// StatusNotifierWatcher then says a host is registered, else in the XEmbed
// tray (X11 only). The choice holds for the life of the process whatever
// starts or ends later, so whether there is a tray is answered for the
// place the icon is in: a host on the bus, or the owner of the XEmbed
// selection. Qt's own answer (QSystemTrayIcon::isSystemTrayAvailable) is
// not asked: with the icon on the bus it opens a new named bus connection
// at each asking, which Qt never closes, and it counts an XEmbed tray the
// bus icon does not show in.
//
// Making the icon asks the bus (Qt's choice), so it is made after the
// window's first paint, not on the way to it.
//
// The bus host is followed on the one shared session connection: the
// watcher's host signals and its name's owner. Qt does not say when an
// XEmbed host comes or goes. Its X11 layer follows the host's window (the
// owner of the _NET_SYSTEM_TRAY_Sn selection): the host ending destroys
// that window, a new host announces itself by a MANAGER message to the root
// window. So the program's own X events are watched for those two, and the
// answer is asked again once Qt has handled the event. Only those two: the
// program hears a DestroyNotify for each of its own windows that goes
// (every tool tip, menu and card) and a client message for every focus
// handover and ping of the window manager.

#include "window/desktoptray.h"

#include <QAbstractNativeEventFilter>
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QX11Info>

#include <xcb/xcb.h>

#include <cstdlib>

#include "startup/afterfirstpaint.h"

namespace {

const char kWatcherService[] = "org.kde.StatusNotifierWatcher";
const char kWatcherPath[] = "/StatusNotifierWatcher";
const char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
const char kHostRegisteredProperty[] = "IsStatusNotifierHostRegistered";
// A watcher that does not answer must not hold the window up for long.
const int kWatcherAnswerMs = 3000;

// A platform without a desktop (offscreen, minimal) never gets a tray host;
// Qt's tray would only wire itself to signals such a platform lacks.
bool platformCanHostATray()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QDBusMessage hostRegisteredQuestion()
{
    QDBusMessage question = QDBusMessage::createMethodCall(
        QLatin1String(kWatcherService), QLatin1String(kWatcherPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    question.setArguments({QLatin1String(kWatcherInterface), QLatin1String(kHostRegisteredProperty)});
    // Qt chooses by whether a watcher runs; asking must not start one that
    // the bus could launch on demand, or the answer would not be Qt's.
    question.setAutoStartService(false);
    return question;
}

bool hostRegisteredAnswer(const QDBusMessage &answer)
{
    return answer.type() == QDBusMessage::ReplyMessage
           && answer.arguments().value(0).value<QDBusVariant>().variant().toBool();
}

// The watcher's host signals as Qt signals: the interface follows a bus
// signal once a connection names its namesake here.
class WatcherSignals : public QDBusAbstractInterface
{
    Q_OBJECT
public:
    WatcherSignals(const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QLatin1String(kWatcherService), QLatin1String(kWatcherPath), kWatcherInterface, bus,
                                 parent)
    {
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();
};

// Where Qt put the tray icons of this process.
enum class IconPlace { NotYetChosen, Bus, XEmbed, Nowhere };

IconPlace &chosenPlace()
{
    static IconPlace place = IconPlace::NotYetChosen;
    return place;
}

class QtDesktopTray : public DesktopTray, private QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    explicit QtDesktopTray(QObject *parent)
        : DesktopTray(parent)
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::connection()) {
            m_manager = internAtom("MANAGER");
            m_selection = internAtom(QByteArray("_NET_SYSTEM_TRAY_S") + QByteArray::number(QX11Info::appScreen()));
            followHost();
            qApp->installNativeEventFilter(this);
        }
    }

    ~QtDesktopTray() override { qApp->removeNativeEventFilter(this); }

    bool isAvailable() const override
    {
        const_cast<QtDesktopTray *>(this)->makeIcon();
        // What the caller learnt is what a change is measured against.
        m_wasAvailable = currentAnswer();
        return m_wasAvailable;
    }

    void show(const QIcon &icon, const QString &toolTip, QMenu *menu) override
    {
        if (!platformCanHostATray())
            return;
        m_iconPicture = icon;
        m_toolTip = toolTip;
        m_menu = menu;
        m_shown = true;
        if (m_icon) {
            showIcon();
            return;
        }
        // Made once the window has painted: making it asks the bus.
        auto *window = qobject_cast<QWidget *>(parent());
        if (window && !window->isVisible() && !m_makeQueued) {
            m_makeQueued = true;
            const QPointer<QtDesktopTray> tray(this);
            AfterFirstPaint::run(window, 0, [tray] {
                if (tray)
                    tray->makeIcon();
            });
            return;
        }
        makeIcon();
    }

    void hide() override
    {
        m_shown = false;
        if (m_icon)
            m_icon->hide();
    }

    bool isShown() const override { return m_icon ? m_icon->isVisible() : m_shown; }

private:
    // Makes Qt's icon, which chooses where it goes, and starts following
    // the host of that place.
    void makeIcon()
    {
        if (m_icon || !platformCanHostATray())
            return;
        m_icon = new QSystemTrayIcon(this);
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            // A double click arrives as a click and then a double click:
            // only the click counts, or the window would show and hide at once.
            // The context menu Qt opens by itself.
            // A click proves a host: a window the click hides goes into a
            // tray whose end is then told.
            m_wasAvailable = true;
            if (reason == QSystemTrayIcon::Trigger)
                emit activated();
        });
        if (chosenPlace() == IconPlace::NotYetChosen) {
            // Qt has just asked the watcher, on the shared session
            // connection, and chose by its answer. The same question now
            // gets the same answer.
            QDBusConnection bus = QDBusConnection::sessionBus();
            bool onBus = false;
            if (bus.isConnected()) {
                onBus = hostRegisteredAnswer(bus.call(hostRegisteredQuestion(), QDBus::Block, kWatcherAnswerMs));
                m_busHostRegistered = onBus;
            }
            chosenPlace() = onBus ? IconPlace::Bus
                                  : m_selection != XCB_ATOM_NONE ? IconPlace::XEmbed : IconPlace::Nowhere;
        } else if (chosenPlace() == IconPlace::Bus) {
            m_busHostRegistered = hostRegisteredAnswer(
                QDBusConnection::sessionBus().call(hostRegisteredQuestion(), QDBus::Block, kWatcherAnswerMs));
        }
        if (chosenPlace() == IconPlace::Bus)
            followBusHost();
        if (m_shown)
            showIcon();
    }

    void showIcon()
    {
        m_icon->setIcon(m_iconPicture);
        m_icon->setToolTip(m_toolTip);
        m_icon->setContextMenu(m_menu);
        m_icon->show();
    }

    bool currentAnswer() const
    {
        switch (chosenPlace()) {
        case IconPlace::Bus:
            return m_busHostRegistered;
        case IconPlace::XEmbed:
            return selectionOwner() != XCB_WINDOW_NONE;
        case IconPlace::NotYetChosen:
        case IconPlace::Nowhere:
            break;
        }
        return false;
    }

    // The watcher tells of hosts that come and go; a watcher that ends
    // takes its hosts with it, and a new one is asked.
    void followBusHost()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        auto *hosts = new WatcherSignals(bus, this);
        connect(hosts, &WatcherSignals::StatusNotifierHostRegistered, this, &QtDesktopTray::askTheBusHost);
        connect(hosts, &WatcherSignals::StatusNotifierHostUnregistered, this, &QtDesktopTray::askTheBusHost);
        auto *watcher = new QDBusServiceWatcher(QLatin1String(kWatcherService), bus,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString &, const QString &, const QString &newOwner) {
                    if (newOwner.isEmpty()) {
                        ++m_busQuestion; // an answer still on its way is stale
                        busAnswerIs(false);
                    } else {
                        askTheBusHost();
                    }
                });
    }

    // Asked without waiting: the answer comes in on the event loop. Only
    // the answer to the latest question counts.
    void askTheBusHost()
    {
        const int question = ++m_busQuestion;
        auto *pending = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(hostRegisteredQuestion(), kWatcherAnswerMs), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this, question](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            if (question == m_busQuestion)
                busAnswerIs(hostRegisteredAnswer(call->reply()));
        });
    }

    void busAnswerIs(bool registered)
    {
        m_busHostRegistered = registered;
        if (m_wasAvailable != registered) {
            m_wasAvailable = registered;
            emit availabilityChanged();
        }
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "xcb_generic_event_t" || m_checkQueued || chosenPlace() == IconPlace::Bus)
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

    xcb_window_t selectionOwner() const
    {
        if (m_selection == XCB_ATOM_NONE)
            return XCB_WINDOW_NONE;
        xcb_connection_t *connection = QX11Info::connection();
        xcb_get_selection_owner_reply_t *reply =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    // Learns the XEmbed host's window, the selection's owner, and watches
    // its structure so that its end is heard. A host that ends while this
    // runs leaves the selection without owner: it is read again then.
    void followHost()
    {
        xcb_connection_t *connection = QX11Info::connection();
        m_host = XCB_WINDOW_NONE;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const xcb_window_t owner = selectionOwner();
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
        // An icon not made yet is not made for this: that would ask the bus
        // before the window has painted.
        const bool available = currentAnswer();
        if (available != m_wasAvailable) {
            m_wasAvailable = available;
            emit availabilityChanged();
        }
    }

    QSystemTrayIcon *m_icon = nullptr;
    // What show() asked for, kept until the icon is made.
    QIcon m_iconPicture;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
    bool m_shown = false;
    bool m_makeQueued = false;
    mutable bool m_wasAvailable = false;
    bool m_busHostRegistered = false;
    int m_busQuestion = 0;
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

#include "desktoptray_qt.moc"
