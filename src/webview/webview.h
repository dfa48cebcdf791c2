#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

#include "webview/webengine.h"

// A page view of the program. The web engine behind it is a module loaded
// the first time a WebView is made (see webengine.h), so nothing about the
// program's start waits for it; the engine's own view fills this widget.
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
    void triggerAction(WebEngine::Action action);
    // The engine's action, enabled as the page allows; null without engine.
    QAction *pageAction(WebEngine::Action action) const;
    void setScrollBarsShown(bool shown);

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

signals:
    void loadFinished(bool ok);
    void linkClicked(const QUrl &url);
    void windowRequested(const QUrl &url);
    void windowObjectCleared();

private:
    void pageLoadFinished(bool ok) override;
    void pageLinkClicked(const QUrl &url) override;
    void pageWindowRequested(const QUrl &url) override;
    void pageWindowObjectCleared() override;

    std::unique_ptr<WebEngine::Page> m_page;
    QWidget *m_engineWidget = nullptr;
};

