#pragma once

// For the screenshot programs: reach a control with the Tab key, as a
// member does, and picture the window with the control's focus mark.

#include <QApplication>
#include <QWidget>
#include <QtTest>

namespace FocusShot {

// Presses Tab in window until target holds the focus; false when the chain
// never reaches it.
inline bool tabTo(QWidget *window, QWidget *target, int steps = 60)
{
    window->raise();
    window->activateWindow();
    QTest::qWait(100);
    for (int i = 0; i < steps && !target->hasFocus(); ++i) {
        QWidget *at = QApplication::focusWidget();
        QTest::keyClick(at && at->window() == window ? at : window, Qt::Key_Tab);
    }
    QTest::qWait(250);
    return target->hasFocus();
}

} // namespace FocusShot
