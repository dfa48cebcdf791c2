#include "widgets/dialogplacement.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

#include "widgets/screenareas.h"

namespace {
// The window the dialog speaks for: its parent's, while that is on the
// screen; otherwise the window the member works in.
const QWidget *openerWindow(const QWidget *dialog)
{
    const QWidget *parent = dialog->parentWidget();
    if (parent && parent->window()->isVisible())
        return parent->window();
    const QWidget *active = QApplication::activeWindow();
    return active && active != dialog ? active : nullptr;
}
} // namespace

void centreOnWorkingScreen(QWidget *notice)
{
    // With two screens a notice on the other one would go unseen.
    const QWidget *active = QApplication::activeWindow();
    const QRect area = (active && active != notice ? ScreenAreas::of(active) : ScreenAreas::primary()).available;
    if (area.isEmpty())
        return;
    notice->move(area.x() + area.width() / 2 - notice->width() / 2,
                 area.y() + 5 + area.height() / 2 - notice->height() / 2);
}

void centreOnDesktop(QWidget *dialog)
{
    // The screen of the window it was opened from: with two screens the
    // member looks at that one, and a dialog on the other would go unseen.
    const QWidget *opener = openerWindow(dialog);
    const ScreenAreas::Area screen = opener ? ScreenAreas::of(opener) : ScreenAreas::primary();
    if (screen.geometry.isEmpty()) {
        dialog->move(0, 0);
        return;
    }
    const QRect desktop = screen.geometry;
    int x = desktop.x() + (desktop.width() - dialog->width()) / 2;
    int y = desktop.y() + (desktop.height() - dialog->height()) / 2;
    // A dialog taller or wider than the screen (a 633-pixel dialog on a
    // 600-pixel netbook) would start above or left of it, and its title
    // band, the only place to drag it and its close button, would be out of
    // reach: its top-left corner stays inside the usable area instead.
    const QRect usable = screen.available;
    x = std::max(x, usable.x());
    y = std::max(y, usable.y());
    dialog->move(x, y);
}

QPoint keptInside(const QRect &window, const QRect &area)
{
    if (area.isEmpty())
        return window.topLeft();
    const int x = std::max(area.left(), std::min(window.left(), area.right() + 1 - window.width()));
    const int y = std::max(area.top(), std::min(window.top(), area.bottom() + 1 - window.height()));
    return QPoint(x, y);
}
