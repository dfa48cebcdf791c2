#pragma once

class DorevApi;
class QWebFrame;
class QWebView;
class QWidget;

// What every web view of the program shares: how it is made and when a page
// may see the bridge. GUI thread only.
class WebViewSetup
{
public:
    WebViewSetup() = delete;

    // A view on a PolicyWebPage: every link click is delegated to the owner
    // (QWebPage::linkClicked) and so are windows opened by script
    // (PolicyWebPage::windowRequested); scripts run; plug-ins are off;
    // the developer tools exist only in debug builds.
    static QWebView *createView(QWidget *parent = nullptr);

    // Puts api into the frame's script window as "api" (Qt keeps ownership)
    // when the frame shows a page of one of the service's hosts; any other
    // page gets no bridge. Call it on every javaScriptWindowObjectCleared()
    // of the frame. Returns whether the bridge was added.
    static bool attachBridge(QWebFrame *frame, DorevApi *api);
};
