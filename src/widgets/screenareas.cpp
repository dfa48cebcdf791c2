/*
 * Finds the screen that a rectangle or widget belongs to and works out where a window must go to
 * be on screen. The lookups start from all(), which reads the screens afresh on each call unless
 * setForTest() has put a list in place. holding() chooses by the largest shared area and falls
 * back to the smallest distance; of() and keptOnScreens() build on it.
 */
#include "widgets/screenareas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <limits>

#include "widgets/dialogplacement.h"

namespace {
QVector<ScreenAreas::Area> &testAreas()
{
    // While this list is empty, all() asks the real screens; setting an empty list therefore ends
    // a test's override.
    static QVector<ScreenAreas::Area> areas;
    return areas;
}

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Squared distance from a point to the nearest point of a rectangle.
qint64 distanceTo(const QRect &area, const QPoint &point)
{
    const qint64 dx = point.x() < area.left() ? area.left() - point.x()
                      : point.x() > area.right() ? point.x() - area.right() : 0;
    const qint64 dy = point.y() < area.top() ? area.top() - point.y()
                      : point.y() > area.bottom() ? point.y() - area.bottom() : 0;
    // With an area spanning x 0 to 1919, a point at x 1930 level with it gives 11 * 11 = 121; a
    // point inside gives 0.
    return dx * dx + dy * dy;
}
} // namespace

QVector<ScreenAreas::Area> ScreenAreas::all()
{
    if (!testAreas().isEmpty())
        return testAreas();
    QVector<Area> areas;
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append({primary->geometry(), primary->availableGeometry()});
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        // The primary screen is already in front, where primary() and the fallback in holding()
        // expect it.
        if (screen != primary)
            areas.append({screen->geometry(), screen->availableGeometry()});
    }
    return areas;
}

ScreenAreas::Area ScreenAreas::primary()
{
    const QVector<Area> areas = all();
    return areas.isEmpty() ? Area() : areas.first();
}

ScreenAreas::Area ScreenAreas::holding(const QRect &rect)
{
    const QVector<Area> areas = all();
    if (areas.isEmpty())
        return Area();
    // An empty rectangle has no place of its own and gets the first area; of() relies on this for
    // a null widget.
    if (rect.isEmpty())
        return areas.first();
    const Area *best = nullptr;
    qint64 most = 0;
    for (const Area &area : areas) {
        const qint64 shared = overlap(area.geometry, rect);
        // Strictly greater, so a window split evenly between two screens goes to the one listed
        // first.
        if (shared > most) {
            most = shared;
            best = &area;
        }
    }
    if (best)
        return *best;
    // The rectangle touches no screen: the one nearest to its centre is taken. The list is not
    // empty here, so best gets set.
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (const Area &area : areas) {
        const qint64 distance = distanceTo(area.geometry, rect.center());
        if (distance < nearest) {
            nearest = distance;
            best = &area;
        }
    }
    return *best;
}

ScreenAreas::Area ScreenAreas::of(const QWidget *widget)
{
    return holding(widget ? widget->window()->frameGeometry() : QRect());
}

QRegion ScreenAreas::covered()
{
    const QVector<Area> areas = all();
    QRegion region;
    for (const Area &area : areas)
        region += area.geometry;
    return region;
}

QPoint ScreenAreas::keptOnScreens(const QRect &window)
{
    const QRegion screens = covered();
    // The subtraction leaves the parts of the window that lie off every screen. A window spanning
    // two adjoining screens leaves nothing and keeps its place.
    if (screens.isEmpty() || (QRegion(window) - screens).isEmpty())
        return window.topLeft();
    return keptInside(window, holding(window).available);
}

void ScreenAreas::setForTest(const QVector<Area> &areas)
{
    testAreas() = areas;
}
