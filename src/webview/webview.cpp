#include "webview/webview.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>

#include "webview/pagenotice.h"

namespace {

const char kModuleName[] = "libsonvi_webengine.so";

struct EngineModule
{
    // Set by useEngineModule(): the one place to look.
    QString path;
    bool tried = false;
    WebEngine::CreateFunction create = nullptr;
    QString error;
};

EngineModule &moduleState()
{
    static EngineModule module;
    return module;
}

// Where the module may be, seen from the program's own folder: beside it
// (the build tree's program), then in the program's library folder
// ("../lib/sonviplayer" once installed). The test programs live elsewhere
// in the build tree, so a program inside the build tree also looks where
// this build put the module; an installed copy never reads the build tree.
QStringList moduleCandidates()
{
    if (!moduleState().path.isEmpty())
        return {moduleState().path};
    QStringList paths;
    if (!QCoreApplication::instance())
        return paths;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    const QString moduleName = QString::fromLatin1(kModuleName);
    paths << programFolder.filePath(moduleName);
#ifdef SONVI_WEB_ENGINE_INSTALL_DIR
    paths << QDir::cleanPath(programFolder.filePath(QStringLiteral(SONVI_WEB_ENGINE_INSTALL_DIR "/") + moduleName));
#endif
#if defined(SONVI_WEB_ENGINE_BUILD_PATH) && defined(SONVI_BUILD_TREE)
    // Both canonical: the build tree may have been named through a link.
    const QString buildTree = QFileInfo(QStringLiteral(SONVI_BUILD_TREE)).canonicalFilePath();
    const QString program = QFileInfo(programFolder.absolutePath()).canonicalFilePath();
    const QString built = QStringLiteral(SONVI_WEB_ENGINE_BUILD_PATH);
    if (!buildTree.isEmpty() && (program + QLatin1Char('/')).startsWith(buildTree + QLatin1Char('/'))
        && !paths.contains(built))
        paths << built;
#endif
    return paths;
}

// The module, loaded from the first candidate that is one, or found
// missing, once per process (once more after useEngineModule()). It is
// never unloaded: the engine keeps threads and caches of its own until the
// process ends. GUI thread.
EngineModule &engineModule()
{
    EngineModule &module = moduleState();
    if (module.tried)
        return module;
    module.tried = true;
    QStringList errors;
    for (const QString &path : moduleCandidates()) {
        if (!QFileInfo::exists(path)) {
            errors << QStringLiteral("%1: no such file").arg(path);
            continue;
        }
        // The library object is left alive, and so is a library refused
        // below: unloading would take the engine away under any view still
        // open, and the code of a refused one may have set up state of its
        // own (threads, handlers) when it was loaded.
        auto *library = new QLibrary(path);
        if (!library->load()) {
            errors << library->errorString();
            delete library;
            continue;
        }
        const auto version =
            reinterpret_cast<WebEngine::VersionFunction>(library->resolve(WebEngine::kVersionSymbol));
        const auto create = reinterpret_cast<WebEngine::CreateFunction>(library->resolve(WebEngine::kCreateSymbol));
        if (!version || !create) {
            errors << QStringLiteral("%1: not a web engine module").arg(path);
            continue;
        }
        if (version() != WebEngine::kInterfaceVersion) {
            errors << QStringLiteral("%1: built for interface %2, this program speaks %3")
                          .arg(path)
                          .arg(version())
                          .arg(WebEngine::kInterfaceVersion);
            continue;
        }
        module.create = create;
        qDebug("WebView: web engine loaded from %s", qPrintable(path));
        return module;
    }
    module.error = errors.isEmpty() ? QStringLiteral("no place to look for %1").arg(QString::fromLatin1(kModuleName))
                                    : errors.join(QStringLiteral("; "));
    qWarning("WebView: the web engine could not be loaded: %s", qPrintable(module.error));
    return module;
}

// How long a click or key of the member lets the page open one browser
// window: the page's handler runs at once, or from the engine's next turn.
constexpr qint64 kGestureMs = 1000;

// "scheme://host:port" of a web address; empty for anything else.
QString siteOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

bool isBlank(const QUrl &url)
{
    return url.isEmpty() || url.toString() == QLatin1String("about:blank");
}

bool sameDocument(const QUrl &a, const QUrl &b)
{
    return a.adjusted(QUrl::RemoveFragment).toEncoded() == b.adjusted(QUrl::RemoveFragment).toEncoded();
}

} // namespace

WebView::WebView(QWidget *parent, const WebEngine::Options &options)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    if (const WebEngine::CreateFunction makePage = engineModule().create) {
        m_page.reset(makePage(this, this, options));
        m_engineWidget = m_page ? m_page->widget() : nullptr;
    }
    if (!m_engineWidget) {
        auto *notice = new QLabel(tr("网页组件无法载入，页面不能显示。"), this);
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        m_engineWidget = notice;
    }
    m_stack->addWidget(m_engineWidget);
    setFocusProxy(m_engineWidget);
    if (m_page)
        m_engineWidget->installEventFilter(this);
}

WebView::~WebView()
{
    // The engine's view goes first, while this client is whole.
    m_page.reset();
}

void WebView::load(const QUrl &url)
{
    if (m_page) {
        m_ownLoad = url;
        m_page->load(url);
        return;
    }
    // Without an engine every load fails, as a page the network refused
    // would, and on the next turn of the loop as a real load would.
    QTimer::singleShot(0, this, [this] { emit loadFinished(false); });
}

QUrl WebView::url() const
{
    return m_page ? m_page->url() : QUrl();
}

QUrl WebView::currentFrameUrl() const
{
    return m_page ? m_page->currentFrameUrl() : QUrl();
}

QUrl WebView::origin() const
{
    return m_page ? m_page->origin() : QUrl();
}

void WebView::addWindowObject(const QString &name, QObject *object)
{
    if (m_page && object)
        m_page->addWindowObject(name, object);
}

void WebView::triggerAction(WebEngine::Action action)
{
    if (action == WebEngine::Action::Reload && showsLoadFailure()) {
        retry();
        return;
    }
    if (m_page)
        m_page->trigger(action);
}

QAction *WebView::pageAction(WebEngine::Action action) const
{
    return m_page ? m_page->action(action) : nullptr;
}

void WebView::setScrollBarsShown(bool shown)
{
    if (m_page)
        m_page->setScrollBarsShown(shown);
}

void WebView::followLink(const QUrl &url)
{
    LinkPolicy::follow(m_rule ? m_rule(url) : LinkPolicy::Drop, url, this);
}

bool WebView::takeUserGesture()
{
    if (m_gestureTaken || !m_gestureClock.isValid() || m_gestureClock.elapsed() > kGestureMs)
        return false;
    m_gestureTaken = true;
    return true;
}

bool WebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_engineWidget) {
        bool gesture = false;
        if (event->type() == QEvent::MouseButtonRelease) {
            gesture = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            gesture = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        if (gesture) {
            m_gestureClock.start();
            m_gestureTaken = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool WebView::showsLoadFailure() const
{
    return m_notice && m_stack->currentWidget() == m_notice;
}

void WebView::retry()
{
    if (m_failedUrl.isEmpty())
        return;
    if (m_notice)
        m_notice->setWaiting(true);
    load(m_failedUrl);
}

void WebView::showFailure()
{
    if (!m_page)
        return;
    if (!m_notice) {
        m_notice = new PageNotice(this);
        connect(m_notice, &PageNotice::retryClicked, this, &WebView::retry);
        m_stack->addWidget(m_notice);
        // Made late, the notice would come last in the window's Tab order;
        // it takes the page's place there as on the screen.
        QWidget::setTabOrder(m_engineWidget, m_notice->retryButton());
    }
    m_notice->setWaiting(false);
    m_stack->setCurrentWidget(m_notice);
    // The keyboard follows what is shown: focus given to the view (Tab
    // from the widget before it) would otherwise go to the hidden engine
    // and stay where it was.
    setFocusProxy(m_notice);
}

void WebView::hideFailure()
{
    if (showsLoadFailure()) {
        m_stack->setCurrentWidget(m_engineWidget);
        setFocusProxy(m_engineWidget);
    }
}

bool WebView::mayShow(const QUrl &url) const
{
    const QString site = siteOf(url);
    if (!site.isEmpty() && m_allowedSites.contains(site))
        return true;
    return m_rule && m_rule(url) == LinkPolicy::LoadInView;
}

void WebView::dropDocument()
{
    if (!m_page)
        return;
    m_page->trigger(WebEngine::Action::Stop);
    load(QUrl(QStringLiteral("about:blank")));
}

bool WebView::isEngineLoaded()
{
    return moduleState().create != nullptr;
}

QString WebView::engineError()
{
    return moduleState().error;
}

bool WebView::useEngineModule(const QString &path)
{
    EngineModule &module = moduleState();
    if (module.create)
        return false;
    module.path = path;
    module.tried = false;
    module.error.clear();
    return true;
}

// --- what the engine reports ----------------------------------------------------

bool WebView::pageNavigationRequested(const QUrl &url)
{
    const bool own = !m_ownLoad.isEmpty() && sameDocument(url, m_ownLoad);
    if (own)
        m_ownLoad.clear();
    if (own || mayShow(url)) {
        const QString site = siteOf(url);
        if (!site.isEmpty())
            m_allowedSites.insert(site);
        m_navigation = url;
        m_navigationFailed = false;
        m_documentFailed = false;
        return true;
    }
    qWarning("WebView: a page may not take the view to %s", qPrintable(url.toString()));
    // When this was a step of the load under way (a redirect), that load
    // ends here as failed: its page is not to be had.
    m_navigationFailed = true;
    m_failedUrl = m_navigation;
    if (m_rule && m_rule(url) == LinkPolicy::OpenInBrowser && takeUserGesture())
        QTimer::singleShot(0, this, [url] { LinkPolicy::openInBrowser(url); });
    return false;
}

void WebView::pageUrlChanged(const QUrl &url)
{
    // Every step was asked for above; a document from anywhere else (an
    // address the engine reached without asking) is not shown.
    if (isBlank(url) || sameDocument(url, m_navigation) || mayShow(url))
        return;
    qWarning("WebView: a document from %s is not shown", qPrintable(url.toString()));
    m_failedUrl = m_navigation;
    showFailure();
    QTimer::singleShot(0, this, &WebView::dropDocument);
}

void WebView::pageLoadFailed(const QUrl &url)
{
    m_navigationFailed = true;
    // A load the next one cut short may report its end late: only the
    // document under way fails the load that finishes.
    if (sameDocument(url, m_navigation))
        m_documentFailed = true;
    m_failedUrl = url;
}

void WebView::pageLoadFinished(bool ok)
{
    // A document the server answered with an error status loads as the
    // server's own text; it is a failure all the same.
    if (m_documentFailed)
        ok = false;
    if (ok) {
        // An empty document (the one put in place of a refused page) does
        // not take the notice's place.
        if (!isBlank(url()))
            hideFailure();
    } else if (m_navigationFailed) {
        showFailure();
    }
    m_navigationFailed = false;
    m_documentFailed = false;
    if (m_notice)
        m_notice->setWaiting(false);
    emit loadFinished(ok);
}

void WebView::pageLinkClicked(const QUrl &url)
{
    emit linkClicked(url);
}

void WebView::pageWindowRequested(const QUrl &url)
{
    emit windowRequested(url);
}

void WebView::pageWindowObjectCleared()
{
    // A new document: a click spent on the page before is not its own, so
    // its scripts, and those of the frames it holds, open no browser window
    // with it.
    m_gestureTaken = true;
    emit windowObjectCleared();
}
