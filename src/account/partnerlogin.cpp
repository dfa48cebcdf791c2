#include "account/partnerlogin.h"

#include <QWebFrame>
#include <QWebPage>
#include <QWebView>

#include "webview/dorevapi.h"
#include "webview/linkpolicy.h"
#include "webview/policywebpage.h"
#include "webview/servicehosts.h"
#include "webview/webviewsetup.h"

PartnerLogin::PartnerLogin(QWidget *viewParent, QObject *parent)
    : QObject(parent)
    , m_view(WebViewSetup::createView(viewParent))
    , m_bridge(new DorevApi(this))
{
    m_view->hide();
    m_view->setFixedSize(390, 290);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QWebFrame *frame = m_view->page()->mainFrame();
    frame->setScrollBarPolicy(Qt::Vertical, Qt::ScrollBarAlwaysOff);
    frame->setScrollBarPolicy(Qt::Horizontal, Qt::ScrollBarAlwaysOff);

    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, this, &PartnerLogin::attachBridge);
    connect(m_bridge, &DorevApi::signal_loginUser, this, &PartnerLogin::bridgeLogin);
    connect(m_view->page(), &QWebPage::linkClicked, this, &PartnerLogin::follow);
    if (auto *page = qobject_cast<PolicyWebPage *>(m_view->page()))
        connect(page, &PolicyWebPage::windowRequested, this, &PartnerLogin::follow);
}

PartnerLogin::~PartnerLogin() = default;

void PartnerLogin::load(const QUrl &address)
{
    m_view->load(address);
}

bool PartnerLogin::showsMemberPage() const
{
    const QUrl origin = ServiceHosts::frameOrigin(m_view->page()->mainFrame());
    return !origin.isEmpty() && ServiceHosts::matchesBase(origin, ServiceHosts::base(ServiceHosts::Member));
}

void PartnerLogin::attachBridge()
{
    if (showsMemberPage())
        m_view->page()->mainFrame()->addToJavaScriptWindowObject(QStringLiteral("api"), m_bridge,
                                                                 QWebFrame::QtOwnership);
}

void PartnerLogin::bridgeLogin(QString json)
{
    // A script of an earlier page may still run after the frame moved on.
    if (!showsMemberPage()) {
        qWarning("PartnerLogin: a member report from a page outside the member host is ignored");
        return;
    }
    emit loginUser(json);
}

void PartnerLogin::follow(const QUrl &url)
{
    if (LinkPolicy::isWebLink(url))
        m_view->load(url);
}
