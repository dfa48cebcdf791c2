#pragma once

class QPoint;
class QRect;
class QWidget;

// Moves a dialog to the middle of the screen of the window it was opened
// from: its parent's window while that shows, else the active window, else
// the primary screen (the top-left corner when there is no screen). A
// dialog larger than the screen keeps its top-left corner, and so its title
// band, on the screen's usable area.
// GUI thread only.
void centreOnDesktop(QWidget *dialog);

// Moves a notice that speaks for no window (the toast, the welcome panel)
// to the middle of the usable area of the screen the member works on, that
// of the active window (the primary screen when none is active), 5 pixels
// below the centre. Left where it is when there is no screen.
// GUI thread only.
void centreOnWorkingScreen(QWidget *notice);

// Where a window of the given geometry goes so that it lies inside the
// area: where it is when it already does, moved by no more than needed
// when it sticks out, and at the area's top-left corner along a direction
// in which it is larger than the area.
QPoint keptInside(const QRect &window, const QRect &area);
