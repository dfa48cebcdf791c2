#pragma once

// Looking at what a painted widget shows and moving the pointer over it,
// for the tests of the list views that paint their own rows.

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

namespace WidgetProbe {

// A pointer move to pos with buttons held, sent straight to the widget.
inline void sendMove(QWidget *w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

// What the widget paints, on a transparent ground.
inline QImage shown(QWidget *w)
{
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Whether colour is found in the part of area that lies in the picture.
inline bool hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Whether anything at least minAlpha opaque is painted in the part of area
// that lies in the picture.
inline bool hasInk(const QImage &image, const QRect &area, int minAlpha = 1)
{
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixelColor(x, y).alpha() >= minAlpha)
                return true;
    return false;
}

} // namespace WidgetProbe
