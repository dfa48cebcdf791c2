#include "widgets/pushbutton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace {

// Pictures are not kept by the button: QPixmapCache makes the repeated
// loads of one family cheap and lets a changed base name take effect at once.
QPixmap loadPicture(const QString &name)
{
    QPixmap picture;
    if (name.isEmpty())
        return picture;
    if (!QPixmapCache::find(QStringLiteral("PushButton:") + name, &picture)) {
        picture.load(name);
        if (!picture.isNull())
            QPixmapCache::insert(QStringLiteral("PushButton:") + name, picture);
    }
    return picture;
}

} // namespace

PushButton::PushButton(QWidget *parent)
    : QPushButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // A click that left the focus here would make the next Space press the
    // button again (a second "previous" instead of play/pause). A dialog
    // that wants its picture buttons in the Tab chain opts in with
    // Qt::TabFocus, so a click still never parks the focus here.
    setFocusPolicy(Qt::NoFocus);
}

PushButton::~PushButton() = default;

void PushButton::setPicName(const QString &name)
{
    m_picName = name;
    setFixedSize(loadPicture(name).size());
    update();
}

void PushButton::setSelected(bool selected)
{
    m_selected = selected;
    if (!selected)
        m_state = Normal;
    update();
}

QString PushButton::currentPictureName() const
{
    const int state = m_selected ? int(Selected) : m_state;
    switch (state) {
    case Hover:
        return m_picName + QStringLiteral("_hover");
    case Pressed:
        return m_picName + QStringLiteral("_pressed");
    case Selected:
        return m_picName + QStringLiteral("_selected");
    default:
        return m_picName;
    }
}

void PushButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressedMark = true;
    m_state = Pressed;
    update();
}

void PushButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressedMark)
        return;
    if (!QRect(0, 0, width(), height()).contains(event->localPos().toPoint()))
        return; // released outside: keep the pressed look until enter/leave
    m_pressedMark = false;
    m_state = m_selected ? Selected : Hover;
    update();
    emit clicked(false);
}

void PushButton::enterEvent(QEvent *)
{
    m_state = Hover;
    update();
}

void PushButton::leaveEvent(QEvent *)
{
    m_state = Normal;
    update();
}

void PushButton::paintEvent(QPaintEvent *)
{
    if (m_selected)
        m_state = Selected;
    const QPixmap picture = loadPicture(currentPictureName());
    if (picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), picture);
    if (hasFocus())
        paintFocusRing(painter);
}

void PushButton::setFocusRingOnDark(bool onDark)
{
    if (m_ringOnDark == onDark)
        return;
    m_ringOnDark = onDark;
    update();
}

void PushButton::paintFocusRing(QPainter &painter) const
{
    // The picture has no focused look of its own: a ring inside its edge,
    // dark and light so that it shows on dark and on bright pictures alike.
    // The outer line carries the mark, so it is the light one on a dark
    // background.
    const QColor dark(0x0b, 0x3c, 0x6e);
    const QColor light(0xff, 0xff, 0xff, m_ringOnDark ? 0xff : 0xd0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(m_ringOnDark ? light : dark, 2));
    painter.drawRoundedRect(outer, 3, 3);
    painter.setPen(QPen(m_ringOnDark ? dark : light, 1));
    painter.drawRoundedRect(outer.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
}
