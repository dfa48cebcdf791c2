/*
 * Registered windows are held in one list, with a docked flag and an offset under the same index
 * in two others. For a drag of the main window, calculateDistances() measures the offsets, move()
 * places the windows and updateDock() works out the flags afterwards. Inside move() a proposed
 * position goes through snap() for other windows and snapDesktop() for the screen, and each result
 * feeds the next test. The main window sits at index 0, so loops over its possible followers start
 * at 1.
 */
#include "window/dock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace {
// Distance within which a window snaps to an edge.
const int kNear = 12;

bool near(int distance)
{
    return std::abs(distance) <= kNear;
}
} // namespace

Dock *Dock::m_instance = nullptr;

Dock::Dock(QObject *parent)
    : QObject(parent)
{
    m_instance = this;
}

Dock::~Dock()
{
    // A later Dock takes the pointer over in its constructor, so an older one going away must
    // leave it alone.
    if (m_instance == this)
        m_instance = nullptr;
}

Dock *Dock::instance()
{
    // The constructor stores the new object in m_instance, so the result of new needs no keeping.
    if (!m_instance)
        new Dock;
    return m_instance;
}

void Dock::setMainWidget(QWidget *widget)
{
    m_main = widget;
    m_windows.prepend(widget);
    // The flag goes in front together with the window: earlier windows move up by one index, and a
    // flag out of step would describe its neighbour.
    m_docked.prepend(false);
    // An offset belongs to one drag of one main window.
    m_offsets.clear();
    // A registered window that goes away leaves the lists with it.
    connect(widget, &QObject::destroyed, this, [this](QObject *gone) {
        // Backwards, so that a removal does not shift entries still to be checked; a widget
        // registered twice is found twice. The pointer is only compared, since the widget is being
        // destroyed.
        for (int i = m_windows.size() - 1; i >= 0; --i) {
            if (m_windows.at(i) == gone) {
                m_windows.removeAt(i);
                m_docked.removeAt(i);
            }
        }
        m_offsets.clear();
        // The next window in the list takes over, so m_main stays equal to the entry at index 0,
        // or null when none is left.
        if (m_main == gone)
            m_main = m_windows.isEmpty() ? nullptr : m_windows.first();
    });
}

QRect Dock::availableArea(QWidget *widget) const
{
    if (!m_area.isEmpty())
        return m_area;
    QScreen *screen = widget ? widget->screen() : nullptr;
    // With no screen at all the result is an empty rectangle, and snapDesktop() then leaves the
    // position alone.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint Dock::snapDesktop(QPoint p, QWidget *moving) const
{
    const QRect a = availableArea(moving);
    if (a.isEmpty())
        return p;
    const int w = moving->width();
    const int h = moving->height();
    if (near(p.x() - a.left()))
        p.setX(a.left());
    if (near(p.y() - a.top()))
        p.setY(a.top());
    // QRect::right() is left + width - 1, hence the + 1. In an area from 0 to 1919, a window 352
    // wide at x = 1560 ends 8 px short of 1920 and is set to 1568.
    if (near(p.x() + w - (a.right() + 1)))
        p.setX(a.right() + 1 - w);
    if (near(p.y() + h - (a.bottom() + 1)))
        p.setY(a.bottom() + 1 - h);
    return p;
}

QPoint Dock::snap(QPoint p, QWidget *moving, QWidget *other) const
{
    const int W = moving->width();
    const int H = moving->height();
    const int ox = other->x();
    const int oy = other->y();
    const int w = other->width();
    const int h = other->height();

    // Above the other window.
    {
        const int nx = p.x() - ox;
        // The gap between the moving window's bottom and the other's top, taken before p changes
        // so that the tests below judge the same gap. With H = 200 and oy = 300, p.y() = 92 gives
        // 8 and y becomes 100.
        const int ny = std::abs(p.y() + H - oy);
        if (near(nx) && near(ny))
            p.setX(ox);
        // The strict bounds demand a sideways overlap: at nx = w the windows would meet only at a
        // corner, and y stays.
        if (near(ny) && -W < nx && nx < w)
            p.setY(oy - H);
        if (near(p.x() + W - ox - w) && near(ny))
            p.setX(ox + w - W);
    }
    // Below it.
    {
        const int nx = p.x() - ox;
        const int ny = std::abs(p.y() - oy - h);
        if (near(nx) && near(ny))
            p.setX(ox);
        if (near(ny) && -W < nx && nx < w)
            p.setY(oy + h);
        if (near(p.x() + W - ox - w) && near(ny))
            p.setX(ox + w - W);
    }
    // Left of it.
    {
        const int nx = std::abs(p.x() + W - ox);
        const int ny = p.y() - oy;
        if (near(nx) && near(ny))
            p.setY(oy);
        if (near(nx) && -H < ny && ny < h)
            p.setX(ox - W);
        if (near(nx) && near(p.y() + H - oy - h))
            p.setY(oy + h - H);
    }
    // Right of it.
    {
        const int nx = std::abs(p.x() - ox - w);
        const int ny = p.y() - oy;
        if (near(nx) && near(ny))
            p.setY(oy);
        if (near(nx) && -H < ny && ny < h)
            p.setX(ox + w);
        if (near(nx) && near(p.y() + H - oy - h))
            p.setY(oy + h - H);
    }
    return p;
}

bool Dock::followsMain(int index) const
{
    return index < m_docked.size() && m_docked.at(index) && index < m_offsets.size();
}

void Dock::move(QWidget *moving, QPoint p)
{
    if (!moving)
        return;
    if (moving == m_main) {
        for (int i = 1; i < m_windows.size(); ++i) {
            QWidget *window = m_windows.at(i);
            if (!followsMain(i)) {
                if (window->isVisible())
                    p = snap(p, moving, window);
                continue;
            }
            // A docked window snaps to the others in its own place.
            QPoint q = p + m_offsets.at(i);
            for (int j = 1; j < m_windows.size(); ++j) {
                if (!followsMain(j) && m_windows.at(j)->isVisible()) {
                    q = snap(q, window, m_windows.at(j));
                    // Turns the follower's place back into one for the main window, so the next
                    // test starts from the corrected position.
                    p = q - m_offsets.at(i);
                }
            }
        }
        p = snapDesktop(p, moving);
        for (int i = 1; i < m_windows.size(); ++i) {
            if (!followsMain(i))
                continue;
            const QPoint q = snapDesktop(p + m_offsets.at(i), m_windows.at(i));
            m_windows.at(i)->move(q);
            // A follower's snap shifts the main window too. With an offset of (0, -200) and the
            // area's top at 0, p.y() = 195 puts the follower at -5; it snaps to 0 and p.y()
            // becomes 200.
            p = q - m_offsets.at(i);
        }
        moving->move(p);
        return;
    }

    for (int i = 0; i < m_windows.size(); ++i) {
        // Dragging a window other than the main one drops the docked flags of the whole list until
        // updateDock() sets them again.
        m_docked[i] = false;
        QWidget *window = m_windows.at(i);
        if (window != moving && window->isVisible()) {
            p = snap(p, moving, window);
            p = snapDesktop(p, moving);
        }
    }
    moving->move(p);
}

void Dock::updateDock()
{
    if (m_windows.size() < 2)
        return;
    QWidget *mainWindow = m_windows.first();
    for (int j = 1; j < m_windows.size(); ++j)
        m_docked[j] = isDocked(mainWindow, m_windows.at(j));
    for (int j = 1; j < m_windows.size(); ++j) {
        if (!m_docked.at(j))
            continue;
        for (int i = 1; i < m_windows.size(); ++i) {
            if (!m_docked.at(i))
                m_docked[i] = isDocked(m_windows.at(j), m_windows.at(i));
        }
    }
}

// Works on the windows' actual positions, not on proposed ones, so the windows must have been
// moved first. A window 200 high at y = 100 touches one whose top is at 299, 300 or 301.
bool Dock::isDocked(QWidget *moving, QWidget *other) const
{
    const int W = moving->width();
    const int H = moving->height();
    const int w = other->width();
    const int h = other->height();
    const int dx = moving->x() - other->x();
    const int dy = moving->y() - other->y();
    const bool alongX = -W < dx && dx < w;
    const bool alongY = -H < dy && dy < h;
    if (std::abs(moving->y() + H - other->y()) <= 1 && alongX)
        return true;
    if (std::abs(moving->y() - other->y() - h) <= 1 && alongX)
        return true;
    if (std::abs(moving->x() + W - other->x()) <= 1 && alongY)
        return true;
    if (std::abs(moving->x() - other->x() - w) <= 1 && alongY)
        return true;
    return false;
}

void Dock::calculateDistances()
{
    m_offsets.clear();
    // One entry per window, zero for the main one, keeps the indexes equal to those of m_windows.
    // With the main window at (100, 50) and another at (452, 50), the offset is (352, 0).
    for (QWidget *window : qAsConst(m_windows))
        m_offsets.append(window == m_main || !m_main ? QPoint(0, 0) : window->pos() - m_main->pos());
}
