/*
 * Darkens a row and outlines it, leaving the caller's painter state unchanged.
 */
#include "widgets/selectionband.h"

#include <QColor>
#include <QPainter>
#include <QRect>

namespace SelectionBand {

void paint(QPainter &painter, const QRect &row)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(row, QColor(0, 0, 0, 165));
    painter.setPen(QColor(255, 255, 255, 210));
    painter.setBrush(Qt::NoBrush);
    // The outline adds a pixel each way: 99x19 covers a 100x20 row.
    painter.drawRect(row.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace SelectionBand
