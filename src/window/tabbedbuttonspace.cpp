#include "window/tabbedbuttonspace.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>

TabbedButtonSpace::TabbedButtonSpace(QObject *parent)
    : QObject(parent)
{
}

bool TabbedButtonSpace::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (button && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            m_tabbedTo = button;
        } else if (watched != m_tabbedTo
                   || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)) {
            // Back in its window or out of a menu, the button keeps the
            // way it got the focus; any other focus change ends it.
            m_tabbedTo = nullptr;
        }
    } else if (event->type() == QEvent::ShortcutOverride && watched == m_tabbedTo && m_tabbedTo->hasFocus()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)
            event->accept();
    }
    return QObject::eventFilter(watched, event);
}
