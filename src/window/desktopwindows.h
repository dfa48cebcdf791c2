#pragma once

class QWidget;

// What the program asks of the desktop's window manager to bring one of its
// top-level windows (the main window, the mini window) to the member, when
// the member asked for it: a second start of the program, the tray.
//
// Qt's show, raise and activate are not enough there. A window manager with
// several desktops keeps a window on the desktop it stands on: asked by the
// program to activate it, it only marks it as wanting attention, and the
// member, on another desktop, sees nothing happen. So the window is first
// moved to the desktop the member is on (not when it is there already or on
// every desktop), then raised and activated as the member's own request.
//
// The platform's own part lives in a source file of its own
// (desktopwindows_x11.cpp); off X11 (offscreen, Wayland) it does only what
// Qt does. A test puts a stand-in in place with setForTest().
//
// GUI thread only.
class DesktopWindows
{
public:
    virtual ~DesktopWindows();

    // A shown window comes to the member: out of minimised (a maximised
    // window stays maximised), onto the member's desktop, raised and
    // activated. A hidden window is left alone: showing it is its owner's
    // business, and a window shown anew comes up where the member is.
    static void bringForward(QWidget *window);
    // Whether a shown window is out of the member's sight: minimised, or on
    // another desktop than the member's.
    static bool isOutOfSight(QWidget *window);
    // A top-level window is being shown (called from its showEvent, before
    // it is mapped), one that was shown before or that the program placed
    // itself: a window shown for the first time where the window manager
    // puts it is not passed here.
    //
    // The window manager maps a window in the start state of its hints,
    // which Qt makes minimised when the program minimises the window and
    // leaves so when the member restores it from the task bar: shown again
    // later (from the tray, after the tray's host came back) it would come
    // up minimised. A window not minimised now starts normal.
    //
    // A window the window manager maps anew is also placed anew (centred,
    // clear of other windows, under the mouse: its own rule), unless the
    // program names the place, which Qt does only for a window the program
    // moved itself. One the manager placed, or the member moved with the
    // manager's own means, would come back elsewhere: it is shown where it
    // was. A maximised or full-screen one is the manager's to place.
    static void aboutToShow(QWidget *window);

    // The platform's, or the stand-in a test put in place; a null stand-in
    // brings the platform's back. The stand-in stays the caller's.
    static DesktopWindows *current();
    static void setForTest(DesktopWindows *desktop);

    // Whether the window manager keeps the window on a desktop other than
    // the one the member is on: never for a window on every desktop, nor
    // where the platform knows no desktops.
    virtual bool isOnOtherDesktop(QWidget *window) = 0;
    // Asks the window manager to move the window to the member's desktop.
    virtual void moveToCurrentDesktop(QWidget *window) = 0;
    // Raises and activates the window, as the member's own request.
    virtual void activate(QWidget *window) = 0;
    // Makes the state the window manager maps the window in normal; where
    // the platform keeps no such state, nothing.
    virtual void startNormal(QWidget *window);

private:
    // The platform's (desktopwindows_x11.cpp), made once.
    static DesktopWindows *platform();
};
