#pragma once

class QWidget;

// Moves a dialog to the middle of the primary screen (the top-left corner
// when there is no screen). GUI thread only.
void centreOnDesktop(QWidget *dialog);
