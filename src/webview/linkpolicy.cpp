/*
 * Sorts a page's link into load, browser or drop, and carries the decision out. The deciding
 * methods first drop what is no web link, then ask ServiceHosts about the host. follow() acts on
 * the result; its way to the browser and that of openInBrowserOrSay() both end in openInBrowser(),
 * which checks the scheme again.
 */
#include "webview/linkpolicy.h"

#include <QDesktopServices>

#include "webview/servicehosts.h"
#include "webview/webview.h"
#include "widgets/globalwidgets.h"

bool LinkPolicy::isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

LinkPolicy::Action LinkPolicy::forMainView(const QUrl &url)
{
    if (!isWebLink(url))
        return Drop;
    if (ServiceHosts::isInsideUrl(url))
        return LoadInView;
    // Asked after the service hosts, so a service address under the portal's domain still loads
    // here; the two dialog rules ask about the portal first.
    if (ServiceHosts::isIspPortal(url))
        return Drop;
    return OpenInBrowser;
}

LinkPolicy::Action LinkPolicy::forPageDialog(const QUrl &url)
{
    if (!isWebLink(url) || ServiceHosts::isIspPortal(url))
        return Drop;
    return LoadInView;
}

LinkPolicy::Action LinkPolicy::forNewsDialog(const QUrl &url)
{
    if (!isWebLink(url) || ServiceHosts::isIspPortal(url))
        return Drop;
    if (ServiceHosts::isServiceUrl(url) && url.path().contains(QLatin1String("miniweb")))
        return LoadInView;
    return OpenInBrowser;
}

bool LinkPolicy::openInBrowser(const QUrl &url)
{
    if (!isWebLink(url))
        return false;
    return QDesktopServices::openUrl(url);
}

void LinkPolicy::openInBrowserOrSay(const QUrl &url)
{
    // The second test limits the message to web links the desktop failed to open; a refused file:
    // link stays silent.
    if (!openInBrowser(url) && isWebLink(url))
        GlobalVariables::toast(QStringLiteral("无法打开浏览器，请手动访问：%1").arg(url.toString()));
}

void LinkPolicy::follow(Action action, const QUrl &url, WebView *view)
{
    switch (action) {
    case LoadInView:
        view->load(url);
        break;
    case OpenInBrowser:
        // A page's script clicks links and opens windows as easily as the
        // member does: the desktop opens one only for the member's click.
        if (view && view->takeUserGesture())
            openInBrowser(url);
        else
            qWarning("LinkPolicy: %s is not opened without a click", qPrintable(url.toString()));
        break;
    case Drop:
        break;
    }
}
