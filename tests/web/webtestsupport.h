#pragma once

// Helpers shared by the web tests: a private home, the two ways of pointing
// the service's hosts at the fake service, the program-wide records the web
// area reads, page loads that wait, a main window that records what reaches
// its slots, and a closer for the modal dialogs that page requests open.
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
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebFrame>
#include <QWebView>
#include <QWidget>

#include "database/databasemanager.h"
#include "fakeservice.h"
#include "qmmp.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/popupwidget.h"

namespace WebTest {

// Before anything asks QStandardPaths.
inline void useHome(const QTemporaryDir &dir)
{
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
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
    if (!manager->openDB())
        return false;
    manager->createSonviTables();
    manager->updateDatabase();
    GlobalVariables::g_databaseManager = manager;
    return true;
}

inline void signIn(const QString &name)
{
    GlobalVariables::currentUserInfo->HYname = name;
    GlobalVariables::systemSetting->currentuser_name = name;
}

inline QString toastText()
{
    return GlobalVariables::g_PopupWidget->isVisible() ? GlobalVariables::g_PopupWidget->text() : QString();
}

// Loads url into the view and waits for the load to end.
inline bool loadAndWait(QWebView *view, const QUrl &url, int timeoutMs = 10000)
{
    QSignalSpy finished(view, &QWebView::loadFinished);
    view->load(url);
    return finished.wait(timeoutMs) && finished.first().first().toBool();
}

// Waits for the load the view has already started.
inline bool waitForLoad(QWebView *view, int timeoutMs = 10000)
{
    QSignalSpy finished(view, &QWebView::loadFinished);
    return finished.wait(timeoutMs) && finished.first().first().toBool();
}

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

// The main window as the web area reaches it: every slot call is recorded
// as "slot(argument)".
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void slot_logIned(QString name) { calls << QStringLiteral("slot_logIned(%1)").arg(name); }
    void slot_ForgetPassword() { calls << QStringLiteral("slot_ForgetPassword()"); }
    void slot_userQQLogin(QString json) { calls << QStringLiteral("slot_userQQLogin(%1)").arg(json); }
    void slot_HighSongTest() { calls << QStringLiteral("slot_HighSongTest()"); }
    void slot_ChongJi() { calls << QStringLiteral("slot_ChongJi()"); }
    void slot_BuyJinBi() { calls << QStringLiteral("slot_BuyJinBi()"); }
    void slot_ChangeUser() { calls << QStringLiteral("slot_ChangeUser()"); }
    void slot_ChangeToDownloadTab() { calls << QStringLiteral("slot_ChangeToDownloadTab()"); }
};

// Closes every modal dialog as soon as it runs, after recording its class
// and letting a test look at it.
class ModalCloser : public QObject
{
    Q_OBJECT
public:
    explicit ModalCloser(std::function<void(QWidget *)> inspect = {})
        : m_inspect(std::move(inspect))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(10);
    }
    QStringList seen;

private slots:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        seen << QString::fromLatin1(modal->metaObject()->className());
        if (m_inspect)
            m_inspect(modal);
        modal->close();
    }

private:
    QTimer m_timer;
    QWidget *m_last = nullptr;
    std::function<void(QWidget *)> m_inspect;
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
