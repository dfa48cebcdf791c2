#include "account/partnerlogin.h"

#include <QPointer>
#include <QTimer>

#include "webview/dorevapi.h"
#include "webview/linkpolicy.h"
#include "webview/servicehosts.h"
#include "webview/webview.h"

PartnerLogin::PartnerLogin(QWidget *viewParent, QObject *parent)
    : QObject(parent)
    , m_view(new WebView(viewParent))
    , m_bridge(new DorevApi(this))
{
    m_view->hide();
    m_view->setFixedSize(390, 290);
    m_view->engineWidget()->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_view->setScrollBarsShown(false);
    m_view->setLinkRule(LinkPolicy::forPageDialog);

    connect(m_view, &WebView::windowObjectCleared, this, &PartnerLogin::attachBridge);
    connect(m_bridge, &DorevApi::signal_loginUser, this, &PartnerLogin::bridgeLogin);
    connect(m_view, &WebView::linkClicked, this, &PartnerLogin::follow);
    connect(m_view, &WebView::windowRequested, this, &PartnerLogin::follow);
}

PartnerLogin::~PartnerLogin() = default;

void PartnerLogin::load(const QUrl &address)
{
    m_stopped = false;
    m_loaded = true;
    m_view->load(address);
}

void PartnerLogin::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    if (!m_loaded)
        return;
    // Often called from inside the page's own script (its hand-over closes
    // the dialog): the page is replaced once that script has returned.
    QTimer::singleShot(0, this, [this, view = QPointer<WebView>(m_view)] {
        if (view && m_stopped) {
            view->triggerAction(WebEngine::Action::Stop);
            view->load(QUrl(QStringLiteral("about:blank")));
        }
    });
}

bool PartnerLogin::showsMemberPage() const
{
    const QUrl origin = m_view->origin();
    return !origin.isEmpty() && ServiceHosts::matchesBase(origin, ServiceHosts::base(ServiceHosts::Member));
}

void PartnerLogin::attachBridge()
{
    if (showsMemberPage())
        m_view->addWindowObject(QStringLiteral("api"), m_bridge);
}

void PartnerLogin::bridgeLogin(QString json)
{
    // A closed dialog takes nobody in: its page may still hold a second
    // report in the same script, or one on a timer.
    if (m_stopped) {
        qWarning("PartnerLogin: a member report after the dialog closed is ignored");
        return;
    }
    // A script of an earlier page may still run after the frame moved on.
    if (!showsMemberPage()) {
        qWarning("PartnerLogin: a member report from a page outside the member host is ignored");
        return;
    }
    emit loginUser(json);
}

void PartnerLogin::follow(const QUrl &url)
{
    m_view->followLink(url);
}
