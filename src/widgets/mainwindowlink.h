#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <utility>

// How the web area's page bridge reaches the main window without knowing
// it: the main window is built on top of it and implements this interface;
// the bridge finds it as its nearest ancestor that does, and calls its
// requests as typed members. A part shown on its own (no such ancestor)
// does nothing. Every request does nothing unless the window overrides it,
// so a stand-in window in a test overrides only what it records.
//
// The bars, the pages and the mini window do not use it: they emit signals
// that the main window connects in one place (MainWidget::connectBars() and
// its neighbours).
//
// GUI thread only; every call is direct.
class MainWindowLink
{
public:
    virtual ~MainWindowLink() = default;

    // The nearest ancestor of from (not from itself) that is the main
    // window, as the interface or as the widget; null when there is none.
    static MainWindowLink *find(const QWidget *from);
    static QWidget *findWidget(const QWidget *from);

    // Calls a request of the main window found from from; false when there
    // is none.
    template <typename... Params, typename... Args>
    static bool call(const QWidget *from, void (MainWindowLink::*request)(Params...), Args &&...args)
    {
        MainWindowLink *window = find(from);
        if (!window)
            return false;
        (window->*request)(std::forward<Args>(args)...);
        return true;
    }

    // Connects signal of sender to a request of the main window found from
    // from; the connection ends with the window. False when there is none.
    template <typename Signal, typename... Params>
    static bool connectTo(const QWidget *from, const typename QtPrivate::FunctionPointer<Signal>::Object *sender,
                          Signal signal, void (MainWindowLink::*request)(Params...))
    {
        QWidget *host = findWidget(from);
        MainWindowLink *window = find(from);
        if (!host || !window)
            return false;
        QObject::connect(sender, signal, host,
                         [window, request](Params... args) { (window->*request)(args...); });
        return true;
    }

    // A sign-in made in a page (the page's own sign-in form).
    virtual void slot_logIned(QString) {}
    // A page's request for the sound-quality test.
    virtual void slot_HighSongTest() {}
};
