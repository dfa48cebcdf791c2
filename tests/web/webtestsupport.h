#pragma once

// Helpers shared by the web tests, and by the window tests that build on
// the same ground: a private home, the two ways of pointing the service's
// hosts at the fake service, a test world that starts it and brings
// start-up's global state up, the program-wide records the web area reads,
// page loads that wait, a main window that records what reaches its slots,
// a closer for the modal dialogs that page requests open, and the answers
// of the one-shot actions and of the member's folder list.
//
// Two host set-ups:
//  - one base: every role is the fake service's "http://127.0.0.1:<port>"
//    (SONVI_SERVICE_BASE), pages load straight from it;
//  - named hosts: each role has a host name of its own under ".sonvi.test"
//    (the INI file), and every page load goes to the fake service as an
//    HTTP proxy, so that no name is ever looked up and nothing leaves the
//    loopback interface.

#include <QApplication>
#include <functional>
#include <initializer_list>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QWidget>

#include "../connectionguard.h"
#include "../support/modalguard.h"
#include "database/databasemanager.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "../support/poolwait.h"
#include "qmmp.h"
#include "startup/startupsteps.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "webview/webview.h"
#include "widgets/dialogowner.h"
#include "widgets/globalwidgets.h"
#include "widgets/mainwindowlink.h"
#include "widgets/popupwidget.h"

namespace WebTest {

// Before anything asks QStandardPaths. False, and nothing changed, when dir
// could not be made.
inline bool useHome(const QTemporaryDir &dir)
{
    if (!dir.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    return true;
}

inline void useSingleBase(const QString &base)
{
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qputenv("SONVI_SERVICE_BASE", base.toUtf8());
    GlobalVariables::initServiceAddresses();
}

// The named host of a role, e.g. "http://member.sonvi.test".
inline QString named(const char *role)
{
    return QStringLiteral("http://%1.sonvi.test").arg(QLatin1String(role));
}

inline void useNamedHosts(quint16 proxyPort)
{
    qunsetenv("SONVI_SERVICE_BASE");
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    for (const char *role : {"content", "update_mirror", "union", "member", "favourites", "image", "score",
                             "comment", "listen", "help", "mobile", "user_image"})
        settings.setValue(QStringLiteral("Service/") + QLatin1String(role), named(role));
    settings.setValue(QStringLiteral("Service/track_info"), named("info"));
    settings.setValue(QStringLiteral("Service/feedback"), named("feedback"));
    settings.setValue(QStringLiteral("Service/isp_portal_host"), QStringLiteral("portal.isp.test"));
    settings.setValue(QStringLiteral("Service/isp_portal_address"), QStringLiteral("10.9.8.7"));
    settings.setValue(QStringLiteral("Service/isp_portal_domain"), QStringLiteral("ispnet.test"));
    settings.sync();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxyPort));
    GlobalVariables::initServiceAddresses();
}

// The process's test world, made first thing in initTestCase(): a private
// home, the fake service started (routes gives it its fixed pages before
// anything asks for them), every service address pointed at it, and
// start-up's global state (store, settings, folders) brought up as main()
// does it.
class Environment
{
public:
    explicit Environment(const std::function<void(FakeService &)> &routes = {})
    {
        ConnectionGuard::install();
        useHome(m_home);
        m_started = m_service.start();
        if (routes)
            routes(m_service);
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        qputenv("SONVI_SERVICE_BASE", m_service.baseUrl().toUtf8());
        GlobalVariables::initVariables();
    }

    bool isValid() const
    {
        return m_home.isValid() && m_started && GlobalVariables::g_databaseManager
               && GlobalVariables::g_databaseManager->isOpen();
    }
    FakeService &service() { return m_service; }
    QString path() const { return m_home.path(); }

private:
    QTemporaryDir m_home;
    FakeService m_service;
    bool m_started = false;
};

// The records, toast and store that start-up makes; a fresh, signed-out
// member each time.
inline void resetGlobals()
{
    delete GlobalVariables::systemSetting;
    GlobalVariables::systemSetting = new Entity_Setting;
    delete GlobalVariables::currentUserInfo;
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
    if (!GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget = new PopupWidget;
    GlobalVariables::g_PopupWidget->hide();
    GlobalVariables::g_ispop_message = false;
}

inline bool openStore()
{
    if (GlobalVariables::g_databaseManager)
        return true;
    auto *manager = new DatabaseManager;
    if (!manager->start()) {
        delete manager;
        return false;
    }
    GlobalVariables::g_databaseManager = manager;
    return true;
}

// Nothing stored for the automatic sign-in, in the setting record and in
// the store's row (no name, password, automatic sign-in, remembered days,
// last date or machine id), and an empty member record.
inline void forgetStoredSignIn()
{
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->currentuser_name.clear();
    s->password.clear();
    s->autologin = 0;
    s->days = 0;
    s->lastlogindate.clear();
    s->pid.clear();
    GlobalVariables::g_databaseManager->updateScript({{QStringLiteral("currentuser_name"), QVariant(QString())},
                                                      {QStringLiteral("password"), QVariant(QString())},
                                                      {QStringLiteral("autologin"), QVariant(0)},
                                                      {QStringLiteral("days"), QVariant(0)},
                                                      {QStringLiteral("lastlogindate"), QVariant(QString())},
                                                      {QStringLiteral("pid"), QVariant(QString())}});
    *GlobalVariables::currentUserInfo = Entity_Userinfo();
}

inline void signIn(const QString &name)
{
    GlobalVariables::currentUserInfo->HYname = name;
    GlobalVariables::systemSetting->currentuser_name = name;
}

// A menu entry's text as the menu draws it: "&&" is one "&", and a lone "&"
// marks the next character as the shortcut and is not drawn.
inline QString menuShownText(const QString &entryText)
{
    QString shown;
    for (int i = 0; i < entryText.size(); ++i) {
        if (entryText.at(i) == QLatin1Char('&') && ++i >= entryText.size())
            break;
        shown += entryText.at(i);
    }
    return shown;
}

inline QString toastText()
{
    PopupWidget *toast = GlobalVariables::g_PopupWidget;
    return toast && toast->isVisible() ? toast->text() : QString();
}

// The answer of a one-shot action (collect, comment, listen record, ...).
inline QByteArray actionAnswer(const QString &backValue, const QString &backInfo)
{
    return FakeAnswers::catalog({{QStringLiteral("backValue"), backValue}, {QStringLiteral("backInfo"), backInfo}});
}

// The member's folder list: (id, name) pairs.
inline QByteArray folderAnswer(const QList<QPair<QString, QString>> &idsAndNames)
{
    QList<FakeAnswers::Fields> records;
    for (const auto &folder : idsAndNames)
        records << FakeAnswers::Fields{{QStringLiteral("ZJID"), folder.first}, {QStringLiteral("ZJNAME"), folder.second}};
    return FakeAnswers::list(records);
}

// The engine's own view behind a page view of the program (the tests that
// list this header link the engine, so they may reach into it).
inline QWebView *engineView(const WebView *view)
{
    return view ? qobject_cast<QWebView *>(view->engineWidget()) : nullptr;
}

// Loads url into the view and waits for the load to end. The cap is a
// minute: the first load of a process also starts the engine, which a busy
// machine may take many seconds over.
template <typename View>
bool loadAndWait(View *view, const QUrl &url, int timeoutMs = 60000)
{
    QSignalSpy finished(view, &View::loadFinished);
    view->load(url);
    return finished.wait(timeoutMs) && finished.first().first().toBool();
}

// Waits for the load the view has already started.
template <typename View>
bool waitForLoad(View *view, int timeoutMs = 60000)
{
    QSignalSpy finished(view, &View::loadFinished);
    return finished.wait(timeoutMs) && finished.first().first().toBool();
}

// A click of the member's own in the page, at a point where the page has
// nothing (its top left corner unless told): what lets a page open the
// system browser once.
inline void memberClick(WebView *view, const QPoint &at = QPoint(1, 1))
{
    QTest::mouseClick(view->engineWidget(), Qt::LeftButton, Qt::NoModifier, at);
}

// Serves a redirect ("302 Found") from path to target. The fake service
// writes the content type into the head as it is given, so the Location
// header rides on it.
inline void serveRedirect(FakeService &service, const QString &path, const QString &target)
{
    service.setRoute(path, QByteArray(), 302, "text/html\r\nLocation: " + target.toUtf8());
}

// Collects the warnings the program logs while it lives, for a test to
// wait on a refusal that leaves no other sign (a navigation stopped before
// it began). The test's own handler still gets every message.
class WarningLog
{
public:
    WarningLog()
        : m_previous(qInstallMessageHandler(&WarningLog::handle))
    {
        s_current = this;
    }
    ~WarningLog()
    {
        s_current = nullptr;
        qInstallMessageHandler(m_previous);
    }
    WarningLog(const WarningLog &) = delete;
    WarningLog &operator=(const WarningLog &) = delete;

    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : m_lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        WarningLog *log = s_current;
        if (!log)
            return;
        if (type == QtWarningMsg)
            log->m_lines << message;
        if (log->m_previous)
            log->m_previous(type, context, message);
    }

    static inline WarningLog *s_current = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous;
};

// A text as a script literal.
inline QString literal(const QString &text)
{
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// Runs a script in the page, as the page's own scripts run.
inline QVariant run(QWebView *view, const QString &script)
{
    return view->page()->mainFrame()->evaluateJavaScript(script);
}

inline QVariant run(const WebView *view, const QString &script)
{
    QWebView *engine = engineView(view);
    return engine ? run(engine, script) : QVariant();
}

// A page that tells, in its title, whether it found the bridge.
inline QByteArray probePage()
{
    return "<html><head><title>-</title></head><body>"
           "<script>document.title = (typeof api);</script>"
           "<a id=\"link\" href=\"#\">link</a></body></html>";
}

// Serves the probe page at each of paths.
inline void serveProbePages(FakeService &service, std::initializer_list<const char *> paths)
{
    for (const char *path : paths)
        service.setRoute(QLatin1String(path), probePage(), 200, "text/html; charset=utf-8");
}

// The main window as the web area and the bars reach it: every request
// is recorded as "slot(argument)". A window that also acts on a sign-in
// overrides slot_logIned().
class FakeMainWindow : public QWidget, public MainWindowLink
{
    Q_OBJECT
public:
    // The shared dialogs' requests reach the recorded slots, as the main
    // window connects them; a test installs the makers it needs and hands
    // the owner to the part it drives.
    FakeMainWindow()
    {
        connect(&dialogs, &DialogOwner::signal_logIned, this, [this](QString name) { slot_logIned(name); });
        connect(&dialogs, &DialogOwner::signal_ForgetPwd, this, [this] { slot_ForgetPassword(); });
        connect(&dialogs, &DialogOwner::signal_userQQLogin, this, [this](QString json) { slot_userQQLogin(json); });
        connect(&dialogs, &DialogOwner::signal_ChongJi, this, [this] { slot_ChongJi(); });
        connect(&dialogs, &DialogOwner::signal_BuyJinBi, this, [this] { slot_BuyJinBi(); });
        connect(&dialogs, &DialogOwner::signal_ChangeUser, this, [this] { slot_ChangeUser(); });
        connect(&dialogs, &DialogOwner::signal_ChangeToDownloadTab, this, [this] { slot_ChangeToDownloadTab(); });
        connect(&dialogs, &DialogOwner::addMusic, this, [this](QString json) { addMusic(json); });
        connect(&dialogs, &DialogOwner::signal_uploadUserIcon, this, [this] { slot_uploadUserIcon(); });
        connect(&dialogs, &DialogOwner::signal_updateUserInfo, this, [this] { slot_updateUserInfo(); });
        connect(&dialogs, &DialogOwner::signal_HasNewVersionUpdate, this, [this] { slot_HasNewVersionUpdate(); });
    }

    QStringList calls;
    DialogOwner dialogs;

public slots:
    void slot_logIned(QString name) override { calls << QStringLiteral("slot_logIned(%1)").arg(name); }
    void slot_ForgetPassword() { calls << QStringLiteral("slot_ForgetPassword()"); }
    void slot_userQQLogin(QString json) { calls << QStringLiteral("slot_userQQLogin(%1)").arg(json); }
    // What the dialogs send the window; a test's window records them.
    virtual void addMusic(QString) {}
    virtual void slot_HasNewVersionUpdate() {}
    virtual void slot_uploadUserIcon() {}
    virtual void slot_updateUserInfo() {}
    void slot_HighSongTest() override { calls << QStringLiteral("slot_HighSongTest()"); }
    virtual void slot_ChongJi() { calls << QStringLiteral("slot_ChongJi()"); }
    virtual void slot_BuyJinBi() { calls << QStringLiteral("slot_BuyJinBi()"); }
    virtual void slot_ChangeUser() { calls << QStringLiteral("slot_ChangeUser()"); }
    virtual void slot_ChangeToDownloadTab() { calls << QStringLiteral("slot_ChangeToDownloadTab()"); }
};

// Watches for modal dialogs (and, with WatchPopups, popup menus first):
// records each one's class and position as it runs, and lets the test look
// at it. With CloseAfterAction it is closed after the action, whatever the
// action did; without it the action decides, and only a closer with no
// action closes the dialog itself.
class ModalCloser : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;
    enum Option { CloseAfterAction = 0x1, WatchPopups = 0x2 };

    explicit ModalCloser(Action act = {}, int options = CloseAfterAction)
        : m_act(std::move(act))
        , m_options(options)
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(10);
    }
    QStringList seen;
    QList<QPoint> positions;

private:
    // The dialogs it closes are expected ones.
    ModalGuard::Expected m_expected;

private slots:
    void poll()
    {
        QWidget *modal = (m_options & WatchPopups) ? QApplication::activePopupWidget() : nullptr;
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        seen << QString::fromLatin1(modal->metaObject()->className());
        positions << modal->pos();
        if (m_act)
            m_act(modal);
        if (!m_act || (m_options & CloseAfterAction))
            modal->close();
    }

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
    Action m_act;
    int m_options;
};

// Receives what the desktop is asked to open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;

    // Takes the desktop's opening of links of these schemes until release().
    void catchSchemes(std::initializer_list<const char *> schemes)
    {
        for (const char *scheme : schemes) {
            m_schemes << QLatin1String(scheme);
            QDesktopServices::setUrlHandler(m_schemes.last(), this, "handle");
        }
    }
    void release()
    {
        for (const QString &scheme : qAsConst(m_schemes))
            QDesktopServices::unsetUrlHandler(scheme);
        m_schemes.clear();
    }

public slots:
    void handle(const QUrl &url) { urls << url; }

private:
    QStringList m_schemes;
};

} // namespace WebTest
