/*
 * An event filter, parented to the popup it watches, turns a window deactivation or a Cancel key
 * press into close() or hide() on that popup.
 */
#include "widgets/popupdismissal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

PopupDismissal::PopupDismissal(QWidget *popup, Mode mode)
    : QObject(popup)
    , m_popup(popup)
    , m_mode(mode)
{
    popup->installEventFilter(this);
}

void PopupDismissal::install(QWidget *popup, Mode mode)
{
    // The pointer is not kept: the popup is the filter's QObject parent and deletes it along with
    // itself.
    new PopupDismissal(popup, mode);
}

bool PopupDismissal::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_popup)
        return false;
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel);
    if (event->type() != QEvent::WindowDeactivate && !escape)
        return false;
    if (m_mode == Mode::Close)
        m_popup->close();
    else
        m_popup->hide();
    // Escape ends there; the deactivation goes on to the popup.
    return escape;
}
