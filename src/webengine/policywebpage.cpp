#include "webengine/policywebpage.h"

#include "webengine/pageaccessmanager.h"

#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QWebFrame>
#include <QWebSettings>

namespace {

// Stands in for the window a script asked for: it lets the engine's initial
// blank document through, passes the first real address to the owner, and
// loads nothing. It runs no script of its own, so a page cannot write one
// into it, and it is deleted on the next turn of the event loop whatever
// the script did with it: the script's handle then names a closed window.
class WindowRequestPage : public QWebPage
{
public:
    explicit WindowRequestPage(PolicyWebPage *owner)
        : QWebPage(owner)
        , m_owner(owner)
    {
        settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
        settings()->setAttribute(QWebSettings::PluginsEnabled, false);
        deleteLater();
    }

protected:
    bool acceptNavigationRequest(QWebFrame *, const QNetworkRequest &request, NavigationType) override
    {
        const QUrl url = request.url();
        if (url.isEmpty() || url.toString() == QLatin1String("about:blank"))
            return true;
        if (!m_handedOver) {
            m_handedOver = true;
            emit m_owner->windowRequested(url);
        }
        return false;
    }

private:
    PolicyWebPage *m_owner;
    bool m_handedOver = false;
};

} // namespace

PolicyWebPage::PolicyWebPage(WebEngine::Client *client, int stallTimeoutMs, QObject *parent)
    : QWebPage(parent)
    , m_client(client)
{
    auto *manager = new PageAccessManager(stallTimeoutMs, this);
    setNetworkAccessManager(manager);
    connect(manager, &PageAccessManager::replyStalled, this, &PolicyWebPage::reportStall);
    // The manager's report comes before the engine's own handling of the
    // reply, so the failure is known when the load finishes.
    m_statusReports =
        connect(networkAccessManager(), &QNetworkAccessManager::finished, this, &PolicyWebPage::checkStatus);
}

PolicyWebPage::~PolicyWebPage()
{
    // The engine's page aborts its loads as it is destroyed, after this
    // part of it is gone, and the manager reports each of them.
    disconnect(m_statusReports);
}

void PolicyWebPage::grantDialogs()
{
    m_dialogsGranted = 0;
    m_dialogRefusalLogged = false;
}

bool PolicyWebPage::event(QEvent *event)
{
    // The view hands the member's input in the page to it here.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        grantDialogs();
        break;
    default:
        break;
    }
    return QWebPage::event(event);
}

QWebPage *PolicyWebPage::createWindow(WebWindowType type)
{
    Q_UNUSED(type)
    return new WindowRequestPage(this);
}

bool PolicyWebPage::acceptNavigationRequest(QWebFrame *frame, const QNetworkRequest &request, NavigationType type)
{
    // Frames inside the page and new windows keep the engine's way; a link
    // click is delegated there (linkClicked).
    if (frame != mainFrame() || type == NavigationTypeLinkClicked)
        return QWebPage::acceptNavigationRequest(frame, request, type);
    if (!m_client || !m_client->pageNavigationRequested(request.url()))
        return false;
    m_document = request.url();
    return true;
}

void PolicyWebPage::checkStatus(QNetworkReply *reply)
{
    // Only the main frame's document: pictures, scripts and frames inside
    // the page that the server lacks leave the page as it is.
    if (!isDocument(reply))
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400) {
        // The engine keeps the answers it shows in its memory cache, and a
        // visit through the history (back, forward) is then shown from
        // there without a reply: the server's text would come back as the
        // page. Emptied now, before the engine takes this answer in, the
        // cache holds none of it, and such a visit asks the server again.
        QWebSettings::clearMemoryCaches();
        m_client->pageLoadFailed(reply->url());
    }
}

void PolicyWebPage::reportStall(QNetworkReply *reply)
{
    if (isDocument(reply))
        m_client->pageLoadFailed(reply->url());
}

bool PolicyWebPage::isDocument(QNetworkReply *reply) const
{
    return m_client && reply->request().originatingObject() == mainFrame()
           && reply->url().adjusted(QUrl::RemoveFragment) == m_document.adjusted(QUrl::RemoveFragment);
}

bool PolicyWebPage::supportsExtension(Extension extension) const
{
    // Claimed so that a failed load comes to extension() with its address
    // and reason, instead of ending unexplained.
    if (extension == ErrorPageExtension)
        return true;
    return QWebPage::supportsExtension(extension);
}

bool PolicyWebPage::extension(Extension extension, const ExtensionOption *option, ExtensionReturn *output)
{
    if (extension != ErrorPageExtension)
        return QWebPage::extension(extension, option, output);
    // No error page is made, for the main frame or any other: the owner
    // shows its own notice for the main frame, and a frame inside a page
    // stays empty.
    const auto *failure = static_cast<const ErrorPageExtensionOption *>(option);
    if (m_client && failure && failure->frame == mainFrame())
        m_client->pageLoadFailed(failure->url);
    return false;
}

bool PolicyWebPage::takeDialog()
{
    if (m_dialogOpen || m_dialogsGranted >= kMaxScriptDialogs) {
        // Once per share: a page asking in a loop would fill the log.
        if (!m_dialogRefusalLogged)
            qWarning("PolicyWebPage: script dialogs of %s are not shown", qPrintable(mainFrame()->url().toString()));
        m_dialogRefusalLogged = true;
        return false;
    }
    ++m_dialogsGranted;
    return true;
}

template <typename Show>
bool PolicyWebPage::runDialog(Show show)
{
    if (!takeDialog())
        return false;
    m_dialogOpen = true;
    const QPointer<PolicyWebPage> self(this);
    const bool answer = show();
    if (self)
        m_dialogOpen = false;
    return answer;
}

void PolicyWebPage::javaScriptAlert(QWebFrame *frame, const QString &message)
{
    runDialog([&] {
        QWebPage::javaScriptAlert(frame, message);
        return true;
    });
}

bool PolicyWebPage::javaScriptConfirm(QWebFrame *frame, const QString &message)
{
    return runDialog([&] { return QWebPage::javaScriptConfirm(frame, message); });
}

bool PolicyWebPage::javaScriptPrompt(QWebFrame *frame, const QString &message, const QString &defaultValue,
                                     QString *result)
{
    return runDialog([&] { return QWebPage::javaScriptPrompt(frame, message, defaultValue, result); });
}
