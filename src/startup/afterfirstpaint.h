#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of start-up work a while after a window has painted for the
// first time (never within that paint), so that work the window and its
// first page do not need stays out of the way of their first appearance.
//
// Threads: the GUI thread. The object deletes itself once the work has run,
// or with the window when that goes first.
class AfterFirstPaint : public QObject
{
    Q_OBJECT
public:
    static void run(QWidget *window, int delayMs, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AfterFirstPaint(QWidget *window, int delayMs, std::function<void()> work);

    int m_delayMs;
    std::function<void()> m_work;
    bool m_asked = false;
};
