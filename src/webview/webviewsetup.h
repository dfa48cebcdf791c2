#pragma once

class DorevApi;
class WebView;

// When a page may see the bridge. GUI thread only.
class WebViewSetup
{
public:
    WebViewSetup() = delete;

    // Puts api into the view's script window as "api" (Qt keeps ownership)
    // when the view shows a page of one of the service's hosts; any other
    // page gets no bridge. Call it on every windowObjectCleared() of the
    // view. Returns whether the bridge was added.
    static bool attachBridge(WebView *view, DorevApi *api);
};
