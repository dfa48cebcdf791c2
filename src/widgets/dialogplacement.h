#pragma once

class QWidget;

// Moves a dialog to the middle of the primary screen (the top-left corner
// when there is no screen). A dialog larger than the screen keeps its
// top-left corner, and so its title band, on the screen's usable area.
// GUI thread only.
void centreOnDesktop(QWidget *dialog);
