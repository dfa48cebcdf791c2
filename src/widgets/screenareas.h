#pragma once

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QVector>

class QWidget;

// The screens that windows are placed on, by their whole and usable areas:
// the desktop's own or, in a test, a set the test gives (the test platform
// has a single screen). A window belongs to the screen that holds the
// largest part of it, so that a dialog, a maximised window or the mini
// window come up where the member is looking, not on the primary screen
// while the program's window stands on another.
//
// GUI thread only.
class ScreenAreas
{
public:
    struct Area
    {
        QRect geometry;
        QRect available;
    };

    // Every screen, the primary one first; none without a screen.
    static QVector<Area> all();
    // The primary screen; empty rectangles without a screen.
    static Area primary();
    // The screen holding the largest part of the rectangle; when none holds
    // any of it (a window left where a screen was), the one nearest to it;
    // the primary one for an empty rectangle.
    static Area holding(const QRect &rect);
    // The screen of the widget's window, by the window's place.
    static Area of(const QWidget *widget);
    // The part of the desktop the screens cover, by their whole areas.
    static QRegion covered();
    // Where a window goes so that the member can reach it: where it is when
    // the screens together cover it, else inside the usable area of the
    // screen holding it (as keptInside() places it).
    static QPoint keptOnScreens(const QRect &window);

    // The screens a test places windows on; an empty set goes back to the
    // desktop's.
    static void setForTest(const QVector<Area> &areas);
};
