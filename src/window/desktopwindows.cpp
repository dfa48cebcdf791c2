#include "window/desktopwindows.h"

#include <QWidget>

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
    if (!window || !window->isWindow() || window->isMinimized())
        return;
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
