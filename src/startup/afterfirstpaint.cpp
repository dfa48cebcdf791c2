/*
 * Waits as an event filter for the window's first paint, then lets a one-shot timer run the work
 * and delete the object.
 */
#include "startup/afterfirstpaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void AfterFirstPaint::run(QWidget *window, int delayMs, std::function<void()> work)
{
    new AfterFirstPaint(window, delayMs, std::move(work));
}

AfterFirstPaint::AfterFirstPaint(QWidget *window, int delayMs, std::function<void()> work)
    : QObject(window)
    , m_delayMs(delayMs)
    , m_work(std::move(work))
{
    window->installEventFilter(this);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_asked) {
        m_asked = true;
        watched->removeEventFilter(this);
        // Fires from the event loop, so even a delay of 0 runs after this paint.
        QTimer::singleShot(m_delayMs, this, [this] {
            m_work();
            deleteLater();
        });
    }
    return QObject::eventFilter(watched, event);
}
