#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <utility>

// How the bars, the pages, the web area and their dialogs reach the main
// window without knowing it: the main window is built on top of them and
// implements this interface; they find it as their nearest ancestor that
// does, and call its requests as typed members. A part shown on its own
// (no such ancestor) does nothing. Every request does nothing unless the
// window overrides it, so a stand-in window in a test overrides only what
// it records.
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

    // --- account ---------------------------------------------------------
    virtual void slot_logIned(QString) {}
    virtual void slot_logOut(QString) {}
    virtual void slot_ChangeUser() {}
    virtual void slot_uploadUserIcon() {}
    virtual void slot_updateUserInfo() {}

    // --- service pages and dialogs -----------------------------------------
    virtual void slot_ChongJi() {}
    virtual void slot_BuyJinBi() {}
    virtual void slot_HighSongTest() {}
    virtual void slot_ChangeToDownloadTab() {}
    // "iPhone" and "Android" load the mobile host's app pages in the web
    // view; any other text is loaded as an address.
    virtual void loadURL(QString) {}

    // --- window modes -------------------------------------------------------
    virtual void clickShink() {}
    virtual void clickExpend() {}
    virtual void clickMini() {}
    virtual void commomClose() {}
    // Opens the account bar's main menu at a point of it (the left header's
    // right click while the account bar is hidden).
    virtual void showAccountMenu(int, int) {}

    // --- playing ----------------------------------------------------------------
    virtual void pre_Play() {}
    virtual void play_Play() {}
    virtual void next_Play() {}
    virtual void setPlayMode_Sequence() {}
    virtual void setPlayMode_Random() {}
    virtual void setPlayMode_Single() {}
};
