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
#include <QTest>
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
// its edge where one of the two outermost pixels of the focused picture
// both stands out from the control's face beside it (the pixel three in
// from the edge; contrast at least 3) and changed from the unfocused
// picture (same size). A ring drawn there gives nearly 1, its rounded
// corners aside; a pale line that melts into the face, or none, far less.
inline double focusEdgeShare(const QImage &unfocused, const QImage &focused)
{
    const int w = qMin(unfocused.width(), focused.width());
    const int h = qMin(unfocused.height(), focused.height());
    if (w < 8 || h < 8)
        return 0.0;
    // (x, y) on the edge, (dx, dy) one step inwards.
    const auto marked = [&](int x, int y, int dx, int dy) {
        const QColor face = focused.pixelColor(x + 3 * dx, y + 3 * dy);
        for (int depth = 0; depth < 2; ++depth) {
            const int px = x + depth * dx;
            const int py = y + depth * dy;
            const QColor mark = focused.pixelColor(px, py);
            if (contrast(mark, face) >= 3.0 && contrast(mark, unfocused.pixelColor(px, py)) >= 1.5)
                return true;
        }
        return false;
    };
    int count = 0;
    for (int x = 0; x < w; ++x)
        count += marked(x, 0, 0, 1) + marked(x, h - 1, 0, -1);
    for (int y = 0; y < h; ++y)
        count += marked(0, y, 1, 0) + marked(w - 1, y, -1, 0);
    return double(count) / (2 * (w + h));
}

// Applies the program's style sheet until the guard goes.
inline auto programStyle()
{
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return qScopeGuard([] { qApp->setStyleSheet(QString()); });
}

// A dialog's white title on its skin band: the band's ground just past the
// title's right end, level with it, in a grab of the dialog.
inline QColor groundPastTitle(const QImage &shot, const QWidget *dialog, const QWidget *title)
{
    const QRect area(title->mapTo(dialog, QPoint(0, 0)), title->size());
    const int x = qMin(area.left() + title->fontMetrics().horizontalAdvance(
                                         title->property("text").toString()) + 12,
                       shot.width() - 40);
    return shot.pixelColor(x, area.center().y());
}

// Checks the band behind a shown dialog's white title for one of the
// built-in colour skins: nothing behind the dialog shows through it, white
// stands out from it at least 3 to 1, and it is the skin's own colour on a
// dark skin and darker than it on a light one (shaded).
inline void checkTitleBand(QWidget *dialog, const QWidget *title, const QString &skin, bool shaded)
{
    const QColor plain = QImage(skin + QStringLiteral("_big")).pixelColor(0, 0);
    QVERIFY(plain.isValid());
    const QColor ground = groundPastTitle(dialog->grab().toImage(), dialog, title);
    QCOMPARE(ground.alpha(), 255);
    QVERIFY2(contrast(Qt::white, ground) >= 3.0, qPrintable(ground.name()));
    if (shaded)
        QVERIFY2(ground.lightness() < plain.lightness(), qPrintable(ground.name() + QLatin1Char('/') + plain.name()));
    else
        QCOMPARE(ground.name(), plain.name());
}

} // namespace Readability
