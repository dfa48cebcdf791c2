#include "widgets/playlistslider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include "widgets/skin.h"

namespace {
const int kKnobHeight = 18;
}

PlayListSlider::PlayListSlider(QWidget *parent)
    : QWidget(parent)
    , m_skin(Skin::instance())
{
    connect(m_skin, &Skin::skinChanged, this, &PlayListSlider::updateSkin);
    setCursor(m_skin->getSkinCursor(Skin::CurPvscroll));
}

PlayListSlider::~PlayListSlider() = default;

int PlayListSlider::track() const
{
    return height() - kKnobHeight;
}

void PlayListSlider::setPos(int pos, int max)
{
    m_max = max;
    m_value = pos;
    if (!m_moving) // while dragging the knob follows the mouse, not the list
        update();
}

void PlayListSlider::updateSkin()
{
    update();
    setCursor(m_skin->getSkinCursor(Skin::CurPvscroll));
}

void PlayListSlider::paintEvent(QPaintEvent *)
{
    if (m_max == 0)
        return;
    const int range = m_max - m_min;
    m_pos = int(std::ceil(double(track()) * double(m_value - m_min) / double(range)));
    QPainter painter(this);
    painter.drawPixmap(0, m_pos, m_skin->getButtonPixmap(m_pressed ? Skin::ListSliderPressed : Skin::ListSliderNormal));
}

void PlayListSlider::mousePressEvent(QMouseEvent *event)
{
    m_moving = true;
    m_pressed = true;
    const int y = qRound(event->localPos().y());
    m_pressPos = y;

    if (m_pos < y && y < m_pos + kKnobHeight) {
        m_pressPos = y - m_pos; // grabbed the knob: keep it under the mouse
        update();
        return;
    }

    // A jump: bring the knob's middle under the mouse, clamped to the track.
    // With no track (a widget of 18 pixels or less) the value cannot move.
    m_pressPos = kKnobHeight / 2;
    if (track() > 0) {
        const int t = qMax(qMin(y - kKnobHeight / 2, track()), 0);
        m_value = int(std::floor(m_min + double(t) * double(m_max - m_min) / double(track())));
        if (m_value != m_old) {
            emit sliderMoved(m_value);
            m_old = m_value; // the list's answer may have corrected it meanwhile
        }
    }
    update();
}

void PlayListSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_moving || track() <= 0)
        return;
    // Out of the track the knob stays at its end. A pointer moved fast
    // past the end arrives there in one step from well inside the track;
    // ignoring that step left a long list hundreds of rows short of its end
    // (or its top) with the knob drawn against it.
    const int p = qBound(0, qRound(event->localPos().y()) - m_pressPos, track());
    m_value = int(std::floor(m_min + double(p) * double(m_max - m_min) / double(track())));
    update();
    if (m_value != m_old) {
        m_old = m_value;
        emit sliderMoved(m_value);
    }
}

void PlayListSlider::mouseReleaseEvent(QMouseEvent *)
{
    m_moving = false;
    m_pressed = false;
    update();
}
