#include "window/tabbedbuttonspace.h"

#include <QAbstractButton>
#include <QApplication>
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
        const bool handedOn = m_focusHidden;
        m_focusHidden = false;
        if (button && !handedOn && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            m_tabbedTo = button;
        } else if (watched != m_tabbedTo
                   || (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)) {
            // Back in its window or out of a menu, the button keeps the
            // way it got the focus; any other focus change ends it.
            m_tabbedTo = nullptr;
        }
    } else if (event->type() == QEvent::Hide && watched->isWidgetType()) {
        // Qt hands the focus of a widget that hides on as if Tab had been
        // pressed; the member reached nothing.
        QWidget *focus = QApplication::focusWidget();
        auto *hidden = static_cast<QWidget *>(watched);
        if (focus && (focus == hidden || hidden->isAncestorOf(focus)))
            m_focusHidden = true;
    } else if (event->type() == QEvent::KeyPress
               && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab
                   || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab)) {
        // A focus that went nowhere when its widget hid leaves the mark.
        m_focusHidden = false;
    } else if (event->type() == QEvent::ShortcutOverride && watched == m_tabbedTo && m_tabbedTo->hasFocus()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier)
            event->accept();
    }
    return QObject::eventFilter(watched, event);
}
