#pragma once

// How a test tells that text stands out from what is behind it, as the
// member sees it under the program's style sheet.
//
// GUI thread only.

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QScopeGuard>
#include <QString>
#include <QWidget>

#include <cmath>

namespace Readability {

// Relative luminance contrast of two colours (1 for equal ones, 21 for
// black on white).
inline double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

// The strongest contrast between a ground colour and any pixel of an area
// of a picture: how much what is drawn there stands out from that ground.
inline double strongestContrast(const QImage &picture, const QColor &ground, const QRect &area)
{
    const QRect inside = area & picture.rect();
    double best = 1.0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            best = qMax(best, contrast(ground, picture.pixelColor(x, y)));
    }
    return best;
}

// How a button's caption stands out from the button's own face, taken at a
// point inside its border, left of any caption.
inline double captionContrast(QWidget *button)
{
    const QImage picture = button->grab().toImage();
    const QColor face = picture.pixelColor(3, picture.height() / 2);
    return strongestContrast(picture, face, picture.rect().adjusted(3, 3, -3, -3));
}

// How plainly a control's focus mark shows: the share of the places along
// the inside of its edge where one of the two outermost pixels differs
// between its unfocused and its focused picture (same size) by a contrast
// of at least 3. A ring drawn there gives nearly 1 (its rounded corners
// aside); a dotted or faint line, one further in, or none, far less.
inline double focusEdgeShare(const QImage &unfocused, const QImage &focused)
{
    const int w = qMin(unfocused.width(), focused.width());
    const int h = qMin(unfocused.height(), focused.height());
    const auto changed = [&](int x, int y) {
        return contrast(unfocused.pixelColor(x, y), focused.pixelColor(x, y)) >= 3.0;
    };
    int marked = 0;
    int total = 0;
    for (int x = 0; x < w; ++x) {
        total += 2;
        marked += (changed(x, 0) || changed(x, 1)) + (changed(x, h - 1) || changed(x, h - 2));
    }
    for (int y = 0; y < h; ++y) {
        total += 2;
        marked += (changed(0, y) || changed(1, y)) + (changed(w - 1, y) || changed(w - 2, y));
    }
    return w > 2 && h > 2 ? double(marked) / total : 0.0;
}

// Applies the program's style sheet until the guard goes.
inline auto programStyle()
{
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return qScopeGuard([] { qApp->setStyleSheet(QString()); });
}

} // namespace Readability
