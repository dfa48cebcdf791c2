#pragma once

// Whether a painted list marks a selected row plainly, whatever lies
// behind the see-through list: the view is drawn over a plain ground with
// the row plain and then selected.
// - On a dark ground the row's top line turns plainly lighter along most
//   of its width (a mark that only darkens vanishes there).
// - On a light ground the row as a whole turns plainly darker.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>

#include <functional>

namespace SelectionMark {

inline QImage drawnOn(QWidget *view, const QColor &ground)
{
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

inline double meanGray(const QImage &image, const QRect &area)
{
    double sum = 0;
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += qGray(image.pixel(x, y));
            ++n;
        }
    }
    return n ? sum / n : 0;
}

// An empty text when select() marks the row plainly on both grounds, else
// what fell short.
inline QString shortOf(QWidget *view, const QRect &row, const std::function<void()> &select)
{
    const QColor dark(24, 28, 38);
    const QColor light(205, 205, 195);
    const QImage darkBefore = drawnOn(view, dark);
    const QImage lightBefore = drawnOn(view, light);
    select();
    const QImage darkAfter = drawnOn(view, dark);
    const QImage lightAfter = drawnOn(view, light);

    int lighter = 0;
    for (int x = row.left(); x <= row.right(); ++x) {
        if (qGray(darkAfter.pixel(x, row.top())) - qGray(darkBefore.pixel(x, row.top())) > 100)
            ++lighter;
    }
    QString missing;
    if (lighter * 10 < row.width() * 8)
        missing += QStringLiteral("dark ground: %1 of %2 pixels of the top line lighter; ").arg(lighter).arg(row.width());
    const double drop = meanGray(lightBefore, row) - meanGray(lightAfter, row);
    if (drop < 40)
        missing += QStringLiteral("light ground: the row darker by %1 only").arg(drop);
    return missing;
}

} // namespace SelectionMark
