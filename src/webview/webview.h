#pragma once

#include <QElapsedTimer>
#include <QSet>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "webview/linkpolicy.h"
#include "webview/webengine.h"

class PageNotice;
class QStackedLayout;

// A page view of the program. The web engine behind it is a module loaded
// the first time a WebView is made (see webengine.h), so nothing about the
// program's start waits for it; the engine's own view fills this widget.
//
// Where a page may take the view. Link clicks and the windows a script asks
// for go to the owner (linkClicked, windowRequested), which follows them by
// its link rule (followLink()). Every other navigation of the page - a
// script's, a form's, a refresh, each step of a redirect - is checked here
// before anything is asked of the network. It goes ahead when the owner
// asked for it (load()), when it stays on a site the view was already let
// onto, or when the rule keeps its address in the view; anything else is
// stopped, and an address the rule sends to the system browser goes there
// only on a click. Every new document is checked again when it is shown.
// Without a rule a page goes nowhere on its own.
//
// The system browser opens at most once per click or key press of the
// member in the view (takeUserGesture()), so no script opens windows on
// the desktop by itself.
//
// When the page a load asked for cannot be had (no network, a host not
// found, a redirect the rule refuses), the view shows a notice with a
// retry in place of the page; the next page that loads takes its place
// again. The engine's own error page is never shown.
//
// When the module cannot be loaded, the view shows a line saying so, every
// call does nothing and every load ends as failed: the rest of the program
// carries on without pages.
//
// GUI thread only.
class WebView : public QWidget, private WebEngine::Client
{
    Q_OBJECT
public:
    using LinkRule = LinkPolicy::Action (*)(const QUrl &url);

    explicit WebView(QWidget *parent = nullptr, const WebEngine::Options &options = WebEngine::Options());
    ~WebView() override;

    void load(const QUrl &url);
    QUrl url() const;
    QUrl currentFrameUrl() const;
    // Scheme, host and port of the document shown; empty for a document
    // without one (about:blank, data:, nothing loaded).
    QUrl origin() const;
    // Puts object into the page's script window under name (Qt keeps the
    // ownership); call it on windowObjectCleared().
    void addWindowObject(const QString &name, QObject *object);
    // Reload, while the notice shows, loads the page that failed.
    void triggerAction(WebEngine::Action action);
    // The engine's action, enabled as the page allows; null without engine.
    QAction *pageAction(WebEngine::Action action) const;
    void setScrollBarsShown(bool shown);

    // The rule the owner follows for links; it also decides where the page
    // may go by itself.
    void setLinkRule(LinkRule rule) { m_rule = rule; }
    // Follows a link of the page (a click, a window asked for) by the rule:
    // loads it here, opens the system browser, or drops it.
    void followLink(const QUrl &url);
    // True once for each click or Enter, Return or Space key of the member
    // in the page, for a second after it and while that document is shown:
    // the owner may open one browser window for it.
    bool takeUserGesture();

    // The notice in place of a page that did not load: shown or not, the
    // address it retries, and the widget (null until first needed).
    bool showsLoadFailure() const;
    QUrl failedUrl() const { return m_failedUrl; }
    PageNotice *failureNotice() const { return m_notice; }

    // The widget that shows the page: the engine's view, or the notice that
    // the engine is missing. Its context menu policy decides what a right
    // click does.
    QWidget *engineWidget() const { return m_engineWidget; }
    bool hasEngine() const { return m_page != nullptr; }

    // Whether the engine module has been loaded in this process, and why it
    // could not be (empty while it has not been tried or was loaded).
    static bool isEngineLoaded();
    static QString engineError();
    // Makes the next page view look for the engine at path only (tests).
    // Refused, false, once an engine is loaded: it stays for the process.
    static bool useEngineModule(const QString &path);

public slots:
    // Loads the page that failed again.
    void retry();

signals:
    void loadFinished(bool ok);
    void linkClicked(const QUrl &url);
    void windowRequested(const QUrl &url);
    void windowObjectCleared();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pageLoadFinished(bool ok) override;
    void pageLoadFailed(const QUrl &url) override;
    void pageLinkClicked(const QUrl &url) override;
    void pageWindowRequested(const QUrl &url) override;
    bool pageNavigationRequested(const QUrl &url) override;
    void pageUrlChanged(const QUrl &url) override;
    void pageWindowObjectCleared() override;

    // Whether the view may show a document from url: one its owner loaded,
    // of a site it was let onto before, or one the rule keeps in the view.
    bool mayShow(const QUrl &url) const;
    void showFailure();
    void hideFailure();
    // Stops the page and puts an empty document in its place.
    void dropDocument();

    std::unique_ptr<WebEngine::Page> m_page;
    QWidget *m_engineWidget = nullptr;
    QStackedLayout *m_stack = nullptr;
    PageNotice *m_notice = nullptr;
    LinkRule m_rule = nullptr;

    QUrl m_ownLoad;                 // what load() asked for, until the engine asks for it
    QSet<QString> m_allowedSites;   // scheme://host:port the view was let onto
    QUrl m_navigation;              // the last navigation let through
    bool m_navigationFailed = false;
    // The engine reported the document of the load under way as failed.
    bool m_documentFailed = false;
    QUrl m_failedUrl;

    QElapsedTimer m_gestureClock;   // since the member's last click or key in the page
    bool m_gestureTaken = true;
};
