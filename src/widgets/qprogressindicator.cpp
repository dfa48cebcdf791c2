/*
 * Draws a ring of fading capsules and turns it with a widget timer. Each tick advances the angle
 * and asks for a repaint; stopping kills the timer and repaints once more, so that the capsules
 * vanish or stay as displayedWhenStopped says. The timer id doubles as the running state, with -1
 * for stopped.
 */
#include "widgets/qprogressindicator.h"

#include <QPainter>

QProgressIndicator::QProgressIndicator(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
}

QProgressIndicator::~QProgressIndicator() = default;

bool QProgressIndicator::isAnimated() const
{
    return m_timerId != -1;
}

bool QProgressIndicator::isDisplayedWhenStopped() const
{
    return m_displayedWhenStopped;
}

void QProgressIndicator::startAnimation()
{
    m_angle = 0;
    // Starting again only resets the angle: a second timer would overwrite the id of the first,
    // which could then not be killed.
    if (m_timerId == -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void QProgressIndicator::stopAnimation()
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_timerId = -1;
    update();
}

void QProgressIndicator::setAnimationDelay(int delay)
{
    if (m_timerId != -1)
        killTimer(m_timerId);
    m_delay = delay;
    // m_timerId still holds the killed id here, which tells that the spinner was running and needs
    // a timer with the new delay.
    if (m_timerId != -1)
        m_timerId = startTimer(m_delay, Qt::CoarseTimer);
}

void QProgressIndicator::setDisplayedWhenStopped(bool state)
{
    m_displayedWhenStopped = state;
    update();
}

void QProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize QProgressIndicator::sizeHint() const
{
    return QSize(20, 20);
}

int QProgressIndicator::heightForWidth(int w) const
{
    return w;
}

void QProgressIndicator::timerEvent(QTimerEvent *)
{
    m_angle = (m_angle + 30) % 360;
    update();
}

void QProgressIndicator::paintEvent(QPaintEvent *)
{
    if (!m_displayedWhenStopped && !isAnimated())
        return;

    const int side = qMin(width(), height());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // For a side of 20: outer 9, inner 3, so each capsule is 6 long, 2 wide and has a corner
    // radius of 1.
    const int outer = int((side - 1) * 0.5);
    const int inner = int((side - 1) * 0.5 * 0.38);
    const int capsuleHeight = outer - inner;
    const int capsuleWidth = int(capsuleHeight * (side > 32 ? 0.23 : 0.35));
    const int capsuleRadius = capsuleWidth / 2;

    for (int i = 0; i < 12; ++i) {
        QColor colour(241, 181, 36);
        colour.setAlphaF(1.0 - (double(i) / 12.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.save();
        painter.translate(rect().center());
        // Capsule 0 is opaque and leads at m_angle; each later one lies 30 degrees behind it and
        // is fainter by a twelfth.
        painter.rotate(m_angle - i * 30.0);
        painter.drawRoundedRect(QRectF(int(-capsuleWidth * 0.5), -outer, capsuleWidth, capsuleHeight),
                                capsuleRadius, capsuleRadius);
        painter.restore();
    }
}
