#pragma once

#include <QUrl>

class WebView;

// Where a link that a page asks to open goes. Every web view of the program
// delegates its link clicks and the windows its scripts open to its owner,
// which asks here; the view holds its owner's rule too, for the places its
// page goes by itself (WebView::setLinkRule).
//
// The decisions use the parsed scheme and host of the link (ServiceHosts),
// never a substring of its text, and only http and https links ever leave
// the program for the system browser: file:, custom schemes and anything
// else are dropped, so a page cannot make the desktop open local files or
// start other programs. The internet provider's portal is never opened.
// Stateless; GUI thread (it may open the system browser).
class LinkPolicy
{
public:
    LinkPolicy() = delete;

    enum Action { LoadInView, OpenInBrowser, Drop };

    // The main page view: links to the nine service hosts kept inside load
    // in the view; other web links go to the system browser.
    static Action forMainView(const QUrl &url);
    // The comments, share and listeners windows: web links load in the
    // window's own view.
    static Action forPageDialog(const QUrl &url);
    // The news window: the news pages ("miniweb" in the path of a service
    // page) load in its view; other web links go to the system browser.
    static Action forNewsDialog(const QUrl &url);

    static bool isWebLink(const QUrl &url);
    // Hands an http(s) link to the desktop; refuses anything else.
    static bool openInBrowser(const QUrl &url);
    // The same for a button of the program's own: where no browser opens
    // the link, the member is told the address instead of seeing nothing.
    static void openInBrowserOrSay(const QUrl &url);
    // Carries out a decision for a link of view: loads it there, hands it to
    // the system browser (only on the member's click in the view, once), or
    // does nothing.
    static void follow(Action action, const QUrl &url, WebView *view);
};
