#include "webview/webviewsetup.h"

#include <QWebFrame>
#include <QWebSettings>
#include <QWebView>

#include "webview/dorevapi.h"
#include "webview/policywebpage.h"
#include "webview/servicehosts.h"

QWebView *WebViewSetup::createView(QWidget *parent)
{
    auto *view = new QWebView(parent);
    auto *page = new PolicyWebPage(view);
    view->setPage(page);
    page->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);

    QWebSettings *settings = view->settings();
    settings->setAttribute(QWebSettings::PluginsEnabled, false);
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
#ifdef QT_DEBUG
    settings->setAttribute(QWebSettings::DeveloperExtrasEnabled, true);
#else
    settings->setAttribute(QWebSettings::DeveloperExtrasEnabled, false);
#endif
    return view;
}

bool WebViewSetup::attachBridge(QWebFrame *frame, DorevApi *api)
{
    if (!frame || !api || !ServiceHosts::frameIsService(frame))
        return false;
    frame->addToJavaScriptWindowObject(QStringLiteral("api"), api, QWebFrame::QtOwnership);
    return true;
}
