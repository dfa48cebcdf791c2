#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

// Makes top-level windows stick to the edges of the screen's available area
// and to each other while one of them is dragged (within 12 px), and keeps
// the windows that touch the main one of the docking (docked windows)
// together with it when it moves. The main window registers itself at
// start-up; every mini window registers itself when it is built and becomes
// the main one of the docking (index 0), routes its drag through move() and
// recomputes the docked flags with updateDock() when the drag ends.
//
// A docked window keeps its place relative to the main one by an offset
// measured when a drag starts (calculateDistances()). A window without an
// offset of that drag is treated as not docked, so move() never reads an
// offset nobody measured.
//
// GUI thread only; no locks.
class Dock : public QObject
{
    Q_OBJECT
public:
    explicit Dock(QObject *parent = nullptr);
    ~Dock() override;

    // The live instance; made without a parent on first need.
    static Dock *instance();

    // The widget becomes the main window of the docking: put in front of the
    // registered windows, not docked. Earlier registrations stay behind it.
    void setMainWidget(QWidget *widget);
    // Moves the window towards target, snapping to the visible registered
    // windows and the screen edges; docked windows follow the main one.
    void move(QWidget *moving, QPoint target);
    // The position adjusted so that moving sticks to the edges of other.
    QPoint snap(QPoint target, QWidget *moving, QWidget *other) const;
    // The position adjusted so that a window of moving's size sticks to the
    // edges of the available area of moving's screen.
    QPoint snapDesktop(QPoint target, QWidget *moving) const;
    // Recomputes which windows touch the main one, directly or through a
    // window that does.
    void updateDock();
    // The two windows touch along an edge (at most 1 px apart, overlapping
    // along it).
    bool isDocked(QWidget *moving, QWidget *other) const;
    // Measures every registered window's offset from the main one; called
    // when a drag of the main one starts.
    void calculateDistances();

    QList<QWidget *> windows() const { return m_windows; }
    bool isDockedAt(int index) const { return index >= 0 && index < m_docked.size() && m_docked.at(index); }
    QPoint offsetAt(int index) const { return index >= 0 && index < m_offsets.size() ? m_offsets.at(index) : QPoint(); }

    // Available area used for the desktop snap; a test may set one of its
    // own (an empty rectangle goes back to the screen's).
    void setAvailableArea(const QRect &area) { m_area = area; }

private:
    QRect availableArea(QWidget *widget) const;
    // Docked and with an offset measured for this drag.
    bool followsMain(int index) const;

    static Dock *m_instance;

    QWidget *m_main = nullptr;
    QList<QWidget *> m_windows;
    QList<bool> m_docked;
    QList<QPoint> m_offsets;
    QRect m_area;
};
