#include "widgets/qlightboxwidget.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

QLightBoxWidget::QLightBoxWidget(QWidget *parent, bool coverTopLevel)
    : QWidget(parent)
{
    if (coverTopLevel && parent) {
        QWidget *top = parent;
        while (top->parentWidget())
            top = top->parentWidget();
        setParent(top);
    }
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    setVisible(false);
}

QLightBoxWidget::~QLightBoxWidget() = default;

bool QLightBoxWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded) {
        auto *childEvent = static_cast<QChildEvent *>(event);
        if (childEvent->child() != this) {
            // Re-adding itself makes the light box the parent's last child,
            // so it stays stacked above every sibling (and, like any widget
            // whose parent changes, hidden until shown again).
            QWidget *parent = parentWidget();
            setParent(nullptr);
            setParent(parent);
        }
    } else if (event->type() == QEvent::Resize && isVisible()) {
        updateSelf();
    }
    return QWidget::eventFilter(watched, event);
}

void QLightBoxWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setBrush(QColor(0, 0, 0, 220));
    painter.drawRect(QRect(0, 0, width() - 1, height() - 1));
}

void QLightBoxWidget::showEvent(QShowEvent *event)
{
    updateSelf();
    QWidget::showEvent(event);
}

void QLightBoxWidget::updateSelf()
{
    if (m_isInUpdateSelf || !parentWidget())
        return;
    m_isInUpdateSelf = true;
    hide();
    resize(parentWidget()->size());
    show();
    m_isInUpdateSelf = false;
}
