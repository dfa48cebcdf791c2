// The web engine module: the program's page views over QtWebKit. Loaded by
// WebView the first time a page view is made; see webview/webengine.h.
#include <QAction>
#include <QWebFrame>
#include <QWebSecurityOrigin>
#include <QWebSettings>
#include <QWebView>

#include "webengine/policywebpage.h"
#include "webview/webengine.h"

namespace {

QWebPage::WebAction webAction(WebEngine::Action action)
{
    switch (action) {
    case WebEngine::Action::Back:
        return QWebPage::Back;
    case WebEngine::Action::Forward:
        return QWebPage::Forward;
    case WebEngine::Action::Reload:
        return QWebPage::Reload;
    case WebEngine::Action::Stop:
        return QWebPage::Stop;
    case WebEngine::Action::Cut:
        return QWebPage::Cut;
    case WebEngine::Action::Copy:
        return QWebPage::Copy;
    case WebEngine::Action::Paste:
        return QWebPage::Paste;
    }
    // A value without a case above ends here; NoWebAction makes triggerAction() do nothing.
    return QWebPage::NoWebAction;
}

// Ties one QWebView and its PolicyWebPage to a client. Calls come in through the overrides and go
// to the view, its page or the main frame; what those report goes back through the lambdas
// connected in the constructor. The view is deleted in the destructor, and the page goes with it.
class WebKitPage final : public WebEngine::Page
{
public:
    WebKitPage(WebEngine::Client *client, QWidget *parent, const WebEngine::Options &options)
        : m_view(new QWebView(parent))
        , m_page(new PolicyWebPage(client, options.stallTimeoutMs, m_view))
    {
        PolicyWebPage *page = m_page;
        // Must come before settings() and the connections below: m_view->settings() belongs to the
        // page set at that moment, so attributes set earlier would go to a page that is then
        // replaced.
        m_view->setPage(page);
        page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);

        QWebSettings *settings = m_view->settings();
        settings->setAttribute(QWebSettings::PluginsEnabled, false);
        settings->setAttribute(QWebSettings::JavascriptEnabled, true);
        settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, options.scriptsMayOpenWindows);
        settings->setAttribute(QWebSettings::DeveloperExtrasEnabled, options.developerTools);

        // The connections go with the view; the client outlives it.
        QObject::connect(m_view, &QWebView::loadFinished, m_view, [client](bool ok) { client->pageLoadFinished(ok); });
        QObject::connect(page, &QWebPage::linkClicked, m_view,
                         [client](const QUrl &url) { client->pageLinkClicked(url); });
        QObject::connect(page, &PolicyWebPage::windowRequested, m_view,
                         [client](const QUrl &url) { client->pageWindowRequested(url); });
        // A new document starts with a cleared window object, without what addWindowObject() put
        // there. The client hears of each clearing and can add its objects again.
        QObject::connect(page->mainFrame(), &QWebFrame::javaScriptWindowObjectCleared, m_view,
                         [client] { client->pageWindowObjectCleared(); });
        QObject::connect(page->mainFrame(), &QWebFrame::urlChanged, m_view,
                         [client](const QUrl &url) { client->pageUrlChanged(url); });
    }

    ~WebKitPage() override
    {
        // A page still loading reports its end as the view goes: nothing of
        // it may reach the client any more.
        m_page->detachClient();
        // detachClient() stops only what the page itself reports; the lambdas hold their own copy
        // of client. They were connected with m_view as context, so naming it as receiver on the
        // frame, the page and the view cuts them before the delete.
        m_view->page()->mainFrame()->disconnect(m_view);
        m_view->page()->disconnect(m_view);
        m_view->disconnect(m_view);
        delete m_view;
    }

    QWidget *widget() const override { return m_view; }
    void load(const QUrl &url) override
    {
        // Renewed before the load begins, so the scripts of the new page count against a fresh
        // share.
        m_page->grantDialogs();
        m_view->load(url);
    }
    QUrl url() const override { return m_view->page()->mainFrame()->url(); }

    QUrl currentFrameUrl() const override
    {
        // The active frame may be one inside the page, whereas url() answers for the main frame.
        const QWebFrame *frame = m_view->page()->currentFrame();
        return frame ? frame->url() : QUrl();
    }

    QUrl origin() const override
    {
        // The origin carries no path: a document served over http on port 8080 gives scheme, host
        // and 8080, one on port 80 gives scheme and host alone. A document without a host, such as
        // a blank one, gives an empty address.
        const QWebSecurityOrigin origin = m_view->page()->mainFrame()->securityOrigin();
        if (origin.scheme().isEmpty() || origin.host().isEmpty())
            return QUrl();
        QUrl url;
        url.setScheme(origin.scheme());
        url.setHost(origin.host());
        // The engine reports 0 for the scheme's default port.
        if (origin.port() > 0)
            url.setPort(origin.port());
        return url;
    }

    void addWindowObject(const QString &name, QObject *object) override
    {
        // With QtOwnership the script side never deletes the object; whoever passes it in stays
        // its owner.
        m_view->page()->mainFrame()->addToJavaScriptWindowObject(name, object, QWebFrame::QtOwnership);
    }

    void trigger(WebEngine::Action action) override
    {
        // Back, forward and reload are the member's buttons.
        if (action == WebEngine::Action::Back || action == WebEngine::Action::Forward
            || action == WebEngine::Action::Reload)
            m_page->grantDialogs();
        m_view->page()->triggerAction(webAction(action));
    }
    // The action belongs to the page, so the pointer is good only while this view lives.
    QAction *action(WebEngine::Action action) const override { return m_view->page()->action(webAction(action)); }

    void setScrollBarsShown(bool shown) override
    {
        const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
        QWebFrame *frame = m_view->page()->mainFrame();
        frame->setScrollBarPolicy(Qt::Horizontal, policy);
        frame->setScrollBarPolicy(Qt::Vertical, policy);
    }

private:
    QWebView *m_view;
    PolicyWebPage *m_page;   // the view's page, a child of the view
};

} // namespace

// C linkage keeps the name plain, so it can be looked up in the loaded module. The number can be
// compared before sonvi_web_engine_create() is called, whose C++ types both sides must know alike.
extern "C" Q_DECL_EXPORT int sonvi_web_engine_version()
{
    return WebEngine::kInterfaceVersion;
}

extern "C" Q_DECL_EXPORT WebEngine::Page *sonvi_web_engine_create(WebEngine::Client *client, QWidget *parent,
                                                                   const WebEngine::Options &options)
{
    // WebKitPage calls its client unchecked, so without a client no page is made. A page returned
    // is held nowhere here; the caller owns it.
    return client ? new WebKitPage(client, parent, options) : nullptr;
}
