#include "window/desktopwindows.h"

#include <QWidget>
#include <QWindow>

namespace {
DesktopWindows *s_forTest = nullptr;
} // namespace

DesktopWindows::~DesktopWindows() = default;

DesktopWindows *DesktopWindows::current()
{
    return s_forTest ? s_forTest : platform();
}

void DesktopWindows::setForTest(DesktopWindows *desktop)
{
    s_forTest = desktop;
}

void DesktopWindows::bringForward(QWidget *window)
{
    if (!window || window->isHidden())
        return;
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    DesktopWindows *desktop = current();
    if (desktop->isOnOtherDesktop(window))
        desktop->moveToCurrentDesktop(window);
    desktop->activate(window);
}

void DesktopWindows::aboutToShow(QWidget *window)
{
    if (!window || !window->isWindow())
        return;
    // Where the widget last stood, which follows the manager's moves and
    // the program's own while the window is hidden. Named on the native
    // window: the widget's own move() to the place it has already does
    // nothing. By its inside, as Qt names places to the manager: pos()
    // counts the manager's frame in.
    QWindow *handle = window->windowHandle();
    if (handle && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        handle->setPosition(window->geometry().topLeft());
    if (!window->isMinimized())
        current()->startNormal(window);
}

void DesktopWindows::startNormal(QWidget *)
{
}

bool DesktopWindows::isOutOfSight(QWidget *window)
{
    if (!window || window->isHidden())
        return false;
    return window->isMinimized() || current()->isOnOtherDesktop(window);
}
