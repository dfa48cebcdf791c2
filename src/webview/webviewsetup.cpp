/*
 * Adds the script bridge to a view after ruling out null pointers first, then pages of other
 * hosts.
 */
#include "webview/webviewsetup.h"

#include "webview/dorevapi.h"
#include "webview/servicehosts.h"
#include "webview/webview.h"

bool WebViewSetup::attachBridge(WebView *view, DorevApi *api)
{
    if (!view || !api || !ServiceHosts::viewIsService(view))
        return false;
    view->addWindowObject(QStringLiteral("api"), api);
    return true;
}
