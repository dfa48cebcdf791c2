/*
 * Paints the shadowed body and turns left-button drags into window moves. A press stores the
 * pointer's offset from the window position, and moves keep that offset while the dragging flag is
 * set.
 */
#include "widgets/dropshadowdialog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

DropShadowDialog::DropShadowDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_dragging = false;
}

DropShadowDialog::~DropShadowDialog() = default;

void DropShadowDialog::paintEvent(QPaintEvent *)
{
    const int w = width();
    const int h = height();

    QPainterPath body;
    body.setFillRule(Qt::WindingFill);
    // The 10 px margin leaves room for the shadow: a 300 x 200 window gets a 280 x 180 body.
    body.addRect(QRectF(10, 10, w - 20, h - 20));

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillPath(body, QBrush(Qt::white));

    // Ten 1 px outlines fading outwards; the outermost ring of the window
    // stays unpainted so the desktop shows through it.
    QColor shadow(0, 0, 0, 50);
    for (int i = 0; i < 10; ++i) {
        QPainterPath ring;
        ring.setFillRule(Qt::WindingFill);
        ring.addRect(QRectF(10 - i, 10 - i, w - 20 + 2 * i, h - 20 + 2 * i));
        // Alpha falls from 150 at i = 0 through 100 at i = 1 and 50 at i = 4 to 0 at i = 9.
        shadow.setAlpha(int(150 - 50 * std::sqrt(double(i))));
        painter.setPen(shadow);
        painter.drawPath(ring);
    }
}

void DropShadowDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = true;
    // Screen coordinates, because the window itself moves under the pointer during a drag.
    m_dragOffset = event->globalPos() - pos();
}

void DropShadowDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPos() - m_dragOffset);
}

void DropShadowDialog::mouseReleaseEvent(QMouseEvent *)
{
    // Releasing any button ends the drag.
    m_dragging = false;
}

bool DropShadowDialog::isHeldEnter(const QEvent *event)
{
    // The type is tested first because the static_cast below checks nothing.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}
