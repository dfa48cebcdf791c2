// The built-in skin's picture sheets (digits, list sheet, control and
// position sheets, letters, title bar) and the skin background pictures.
#include "artkit.h"

#include <QHash>
#include <QtMath>

#include <cstring>

namespace Art {

namespace {

// Seven-segment digits: segments a b c d e f g.
const char *const kSegments[10] = {"abcdef", "bc", "abdeg", "abcdg", "bcfg", "acdfg", "acdefg", "abc", "abcdefg", "abcdfg"};

// Lights the strokes that kSegments lists for the digit and paints the other strokes in the off
// colour, so a faint full figure stays behind each number. A negative digit lights nothing and
// gives an all-off figure. The digit must not exceed 9, because it indexes the ten-entry table
// directly.
void drawSegmentDigit(QPainter &p, const QRectF &box, int digit, const QColor &on, const QColor &off)
{
    const qreal t = 2.4;
    const qreal l = box.left(), r = box.right(), top = box.top(), bottom = box.bottom();
    const qreal mid = (top + bottom) / 2.0;
    // The order must stay a to g, since the loop below turns index i into the letter 'a' + i. The
    // offsets in t shorten the strokes so that they don't run into each other: with the 12 x 17
    // box used below, mid is 9.5, stroke b ends at 9.02 and stroke c starts at 9.98.
    const QRectF seg[7] = {
        QRectF(l + t * 0.7, top, r - l - 1.4 * t, t),              // a
        QRectF(r - t, top + t * 0.7, t, mid - top - t * 0.9),      // b
        QRectF(r - t, mid + t * 0.2, t, bottom - mid - t * 0.9),   // c
        QRectF(l + t * 0.7, bottom - t, r - l - 1.4 * t, t),       // d
        QRectF(l, mid + t * 0.2, t, bottom - mid - t * 0.9),       // e
        QRectF(l, top + t * 0.7, t, mid - top - t * 0.9),          // f
        QRectF(l + t * 0.7, mid - t / 2, r - l - 1.4 * t, t),      // g
    };
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        // The sign test comes first so that a negative digit never reaches the table. For digit 1
        // ("bc") only i = 1 and i = 2 find their letter.
        const bool lit = digit >= 0 && std::strchr(kSegments[digit], 'a' + i);
        p.setBrush(lit ? on : off);
        p.drawRoundedRect(seg[i], t / 2, t / 2);
    }
}

// A 3 x 5 letter font for the letter sheet, one string of 15 cells each.
QString letterPattern(QChar c)
{
    // Each string is read row by row, three cells to a row, with 1 for a set pixel. The table is
    // static, so it is built once, on the first call.
    static const QHash<QChar, QString> font = {
        {'A', "010101111101101"}, {'B', "110101110101110"}, {'C', "011100100100011"}, {'D', "110101101101110"},
        {'E', "111100110100111"}, {'F', "111100110100100"}, {'G', "011100101101011"}, {'H', "101101111101101"},
        {'I', "111010010010111"}, {'J', "001001001101010"}, {'K', "101101110101101"}, {'L', "100100100100111"},
        {'M', "101111111101101"}, {'N', "110101101101101"}, {'O', "010101101101010"}, {'P', "110101110100100"},
        {'Q', "010101101110011"}, {'R', "110101110101101"}, {'S', "011100010001110"}, {'T', "111010010010010"},
        {'U', "101101101101111"}, {'V', "101101101101010"}, {'W', "101101111111101"}, {'X', "101101010101101"},
        {'Y', "101101010010010"}, {'Z', "111001010100111"}, {'0', "111101101101111"}, {'1', "010110010010111"},
        {'2', "110001010100111"}, {'3', "110001010001110"}, {'4', "101101111001001"}, {'5', "111100110001110"},
        {'6', "011100111101111"}, {'7', "111001010010010"}, {'8', "111101111101111"}, {'9', "111101111001110"},
        {'-', "000000111000000"}, {':', "000010000010000"}, {'.', "000000000000010"}, {'/', "001001010100100"},
    };
    // A character without an entry gives an empty string, and the caller's loop over the bits then
    // draws nothing and leaves the cell blank.
    return font.value(c);
}

// Draws a round glow that is strongest at the centre and gone at the rim. The colour is taken by
// value because its alpha is changed here.
void drawBlob(QPainter &p, const QPointF &centre, qreal radius, QColor color)
{
    QRadialGradient g(centre, radius);
    g.setColorAt(0, color);
    // The first stop already holds its own copy of the colour, so clearing the alpha now affects
    // only the outer stop. Both stops share one hue, and the ellipse ends where the gradient
    // reaches zero, so no edge shows.
    color.setAlpha(0);
    g.setColorAt(1, color);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// The from and to colours run from the top-left to the bottom-right corner; blobA glows near the
// top left and blobB near the bottom right. background() sets the blobs' alpha itself, so any
// alpha given for them here is lost.
struct Scheme { QColor from, to, blobA, blobB; };

// Paints from back to front: the diagonal gradient, the two glows, then the waves. Positions and
// glow sizes are fractions of w and h, but the wave pen and the alphas are fixed, so the lines
// look relatively heavier on a small picture.
QImage background(int w, int h, const Scheme &s)
{
    QImage image = canvas(w, h);
    QPainter p(&image);
    setupPainter(p);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, s.from);
    g.setColorAt(1, s.to);
    p.fillRect(0, 0, w, h, g);
    QColor a = s.blobA, b = s.blobB;
    a.setAlpha(120);
    b.setAlpha(95);
    // Both radii come from the width alone, which keeps the glows circular. At 965 x 632 this one
    // has a radius of about 405 around (174, 139), so the left and top edges cut it off.
    drawBlob(p, QPointF(w * 0.18, h * 0.22), w * 0.42, a);
    drawBlob(p, QPointF(w * 0.86, h * 0.78), w * 0.38, b);
    // Soft wave lines give the surface a little life without noise.
    for (int i = 0; i < 5; ++i) {
        QPainterPath wave;
        // The five waves start at 0.55 to 0.79 of the height, and their alpha rises from 10 to 18
        // on the way down.
        const qreal y0 = h * (0.55 + i * 0.06);
        wave.moveTo(0, y0);
        wave.cubicTo(w * 0.3, y0 - h * 0.18, w * 0.6, y0 + h * 0.16, w, y0 - h * 0.05);
        p.setPen(QPen(QColor(255, 255, 255, 10 + i * 2), 1.2));
        // drawBlob() leaves its gradient as the brush; without this reset each open wave path
        // would be filled as well as stroked.
        p.setBrush(Qt::NoBrush);
        p.drawPath(wave);
    }
    return image;
}

} // namespace

// Every measure is a share of the box's width, so the logo keeps its proportions at any size,
// given a square box. With a width of 46 the corner radius is about 11, the disc's radius 15.6 and
// the note's box 27.6 wide.
void buildLogo(QPainter &p, const QRectF &box)
{
    // Paired with restore() below, so the caller gets its own pen and brush back.
    p.save();
    const qreal s = box.width();
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, Colors::Accent);
    g.setColorAt(1, Colors::Violet);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(box, s * 0.24, s * 0.24);
    // A disc with a note: music played from a service.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawEllipse(box.center(), s * 0.34, s * 0.34);
    drawGlyph(p, Glyph::Note, box.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2), Qt::white, 1.9);
    p.restore();
}

// Each sheet has its own block with its own image and painter. The cells lie at fixed pixel
// offsets, so moving one here also moves it for whatever cuts the sheet up by position.
void buildSkinFiles(Catalogue &c)
{
    // Digit sheet: 11 glyphs of 19 x 19, the last one blank.
    {
        QImage image = canvas(209, 19);
        QPainter p(&image);
        setupPainter(p);
        // The loop stops after ten digits, which leaves the eleventh cell as canvas() made it.
        // Each figure has 3.5 px free on either side and 1 px above and below within its cell.
        for (int i = 0; i < 10; ++i)
            drawSegmentDigit(p, QRectF(i * 19 + 3.5, 1, 12, 17), i, QColor(0xe4, 0xee, 0xfb), QColor(255, 255, 255, 14));
        c.add(QStringLiteral("/default/numbers"), image);
    }
    {
        QImage image = canvas(48, 48);
        QPainter p(&image);
        setupPainter(p);
        buildLogo(p, QRectF(1, 1, 46, 46));
        c.add(QStringLiteral("/default/logo"), image);
    }
    // Control-button sheet: previous, play, pause, stop, next (23 x 18) in
    // a normal row and a pressed row, and an eject button (22 x 16).
    {
        QImage image = canvas(137, 37);
        QPainter p(&image);
        setupPainter(p);
        const Glyph glyphs[5] = {Glyph::Previous, Glyph::Play, Glyph::Pause, Glyph::Stop, Glyph::Next};
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 5; ++i) {
                const QRectF cell(i * 23, row * 18, 23, 18);
                p.setPen(QPen(Colors::Line, 1));
                p.setBrush(row ? Colors::PanelLight : Colors::Panel);
                // The half-pixel inset centres the 1 px pen on pixel centres, so the outline
                // covers whole pixels and stays inside the cell.
                p.drawRoundedRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
                drawGlyph(p, glyphs[i], QRectF(cell.center().x() - 6, cell.center().y() - 6, 12, 12),
                          row ? Colors::Accent : Colors::Text);
            }
            // The eject cells are stacked every 16 px, not every 18 like the others. They start at
            // x = 114, while the "next" cell ends at 115, so the two outlines share one pixel
            // column, and eject is drawn second.
            const QRectF eject(114, row * 16, 22, 16);
            p.setPen(QPen(Colors::Line, 1));
            p.setBrush(row ? Colors::PanelLight : Colors::Panel);
            p.drawRoundedRect(eject.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
            drawGlyph(p, Glyph::Upload, QRectF(eject.center().x() - 6, eject.center().y() - 6, 12, 12),
                      row ? Colors::Accent : Colors::Text);
        }
        c.add(QStringLiteral("/default/cbuttons"), image);
    }
    // Position-bar sheet: the groove (248 x 10), then the knob and the
    // pressed knob (29 x 10 each).
    {
        QImage image = canvas(372, 16);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Line);
        p.drawRoundedRect(QRectF(0, 3, 248, 4), 2, 2);
        p.setBrush(Colors::Text);
        // The knob cells start at x = 248 and x = 278, with one empty column between them. The
        // body is inset by half a pixel, and a radius of half its height gives it round ends.
        p.drawRoundedRect(QRectF(248.5, 0.5, 28, 9), 4.5, 4.5);
        p.setBrush(Colors::Accent);
        p.drawRoundedRect(QRectF(278.5, 0.5, 28, 9), 4.5, 4.5);
        c.add(QStringLiteral("/default/posbar"), image);
    }
    // Letter sheet: 5 x 6 cells, letters in the first row, digits and a
    // few signs in the second.
    {
        QImage image = canvas(155, 18);
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Text);
        const QString rows[3] = {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), QStringLiteral("0123456789-:./"), QString()};
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < rows[row].size(); ++col) {
                const QString bits = letterPattern(rows[row].at(col));
                // Bit k goes to column k % 3 and row k / 3 of the glyph, and the extra 1 leaves a
                // blank column at the left. For '4' (row 1, col 4), bit 8 lands at x = 20 + 1 + 2
                // = 23 and y = 6 + 2 = 8. The cell's fifth column and sixth row stay blank as
                // spacing.
                for (int k = 0; k < bits.size(); ++k) {
                    if (bits.at(k) == QLatin1Char('1'))
                        p.drawRect(col * 5 + 1 + k % 3, row * 6 + k / 3, 1, 1);
                }
            }
        }
        c.add(QStringLiteral("/default/text"), image);
    }
    // List sheet: frame parts and, at (52, 53) and (61, 53), the scroll
    // knob and the pressed knob, 8 x 18 each.
    {
        QImage image = canvas(280, 112);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Panel);
        p.drawRoundedRect(QRectF(0, 0, 50, 40), 4, 4);      // top-left corner part
        p.drawRect(QRectF(52, 0, 100, 20));                   // top filler
        p.drawRoundedRect(QRectF(154, 0, 50, 40), 4, 4);    // top-right corner part
        p.drawRect(QRectF(0, 42, 25, 29));                    // left side
        p.drawRect(QRectF(26, 42, 25, 29));                   // right side
        p.drawRoundedRect(QRectF(0, 72, 125, 38), 4, 4);    // bottom-left part
        p.drawRoundedRect(QRectF(126, 72, 150, 38), 4, 4);  // bottom-right part
        p.setBrush(QColor(0x8b, 0x92, 0xa3));
        // Each knob fills the middle six of its cell's eight columns and the cell's full height.
        p.drawRoundedRect(QRectF(53, 53, 6, 18), 3, 3);
        p.setBrush(Colors::Accent);
        p.drawRoundedRect(QRectF(62, 53, 6, 18), 3, 3);
        c.add(QStringLiteral("/main/pledit"), image);
    }
    // Title-bar sheet: an active and an inactive bar with small buttons.
    {
        QImage image = canvas(302, 58);
        QPainter p(&image);
        setupPainter(p);
        for (int row = 0; row < 2; ++row) {
            QLinearGradient g(0, row * 29, 0, row * 29 + 14);
            g.setColorAt(0, row ? Colors::Panel : Colors::Navy.lighter(130));
            g.setColorAt(1, row ? Colors::Base : Colors::Navy);
            p.fillRect(QRectF(0, row * 14, 275, 14), g);
            // The three buttons start at x = 230, 244 and 258, so the last ends at 268, inside the
            // 275 px bar, with 2 px free above and below.
            for (int i = 0; i < 3; ++i)
                drawGlyph(p, i == 0 ? Glyph::Minimise : i == 1 ? Glyph::Maximise : Glyph::Cross,
                          QRectF(230 + i * 14, row * 14 + 2, 10, 10), Colors::Text);
        }
        p.fillRect(QRectF(0, 29, 302, 29), Colors::Panel);
        c.add(QStringLiteral("/main/titlebar"), image);
    }
}

void buildSkinBackgrounds(Catalogue &c)
{
    // The position in this table fixes the picture's name: entry 0 becomes skin_1. Entry 2 is also
    // drawn as "10_big" below, so changing it changes both pictures.
    const Scheme schemes[8] = {
        {QColor(0x0f, 0x20, 0x27), QColor(0x2c, 0x53, 0x64), QColor(0x1c, 0xb5, 0xc9), QColor(0x2a, 0x6f, 0xdb)},
        {QColor(0x14, 0x1e, 0x30), QColor(0x24, 0x3b, 0x55), QColor(0x2e, 0xc4, 0x8f), QColor(0x7b, 0x61, 0xff)},
        {QColor(0x1b, 0x27, 0x35), QColor(0x0b, 0x0d, 0x14), QColor(0x3d, 0x9b, 0xff), QColor(0x7b, 0x61, 0xff)},
        {QColor(0x2b, 0x1a, 0x3a), QColor(0x5a, 0x2a, 0x4a), QColor(0xff, 0x8a, 0x4c), QColor(0xe5, 0x48, 0x8d)},
        {QColor(0x0b, 0x1f, 0x17), QColor(0x1f, 0x40, 0x37), QColor(0x5e, 0xd1, 0x7a), QColor(0x1f, 0xa4, 0x9b)},
        {QColor(0x20, 0x00, 0x2c), QColor(0x3a, 0x1c, 0x71), QColor(0xc0, 0x5c, 0xff), QColor(0x4a, 0x7b, 0xff)},
        {QColor(0x1f, 0x1c, 0x18), QColor(0x4b, 0x2c, 0x20), QColor(0xf1, 0xb5, 0x24), QColor(0xe0, 0x5a, 0x2b)},
        {QColor(0x23, 0x25, 0x26), QColor(0x41, 0x43, 0x45), QColor(0x9a, 0xa8, 0xbd), QColor(0x3d, 0x9b, 0xff)},
    };
    for (int i = 0; i < 8; ++i) {
        const QImage big = background(965, 632, schemes[i]);
        const QString base = QStringLiteral("/skin/skin_%1").arg(i + 1);
        c.add(base + QStringLiteral("_big"), big);
        // The thumbnail is the whole picture squeezed to fit, about 14 times smaller across and
        // 15.4 times down, so nothing is cropped and no border appears. The same thumbnail is also
        // stored under the plain name.
        QImage small = big.scaled(69, 41, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        c.add(base + QStringLiteral("_small"), small);
        c.add(base, small);
    }
    c.add(QStringLiteral("/skin/10_big"), background(965, 632, schemes[2]));

    // The dialog picture: a dark-blue gradient whose top shows as the
    // title band of the message box and the alerts.
    {
        QImage image = canvas(965, 632);
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, 632);
        g.setColorAt(0, QColor(0x1d, 0x4f, 0x91));
        // This stop lies at 0.06 x 632, about 38 px down: the colour changes quickly within the
        // title band and slowly over the rest.
        g.setColorAt(0.06, QColor(0x16, 0x3d, 0x73));
        g.setColorAt(1, QColor(0x0c, 0x1f, 0x3d));
        p.fillRect(image.rect(), g);
        c.add(QStringLiteral("/skin/-1_big"), image);
    }
    {
        QImage image = canvas(965, 632);
        QPainter p(&image);
        QLinearGradient g(0, 0, 0, 632);
        g.setColorAt(0, QColor(0x3a, 0x3f, 0x4b));
        g.setColorAt(1, QColor(0x16, 0x18, 0x1d));
        p.fillRect(image.rect(), g);
        c.add(QStringLiteral("/skin/-2_big"), image);
    }

    // Colour skins: the first ten follow the stored colour table; the rest
    // sweep the hue circle in three lightness bands.
    const char *const firstTen[10] = {"#e4916f", "#e7a777", "#ecc081", "#eee98d", "#c0d48f",
                                      "#80be8f", "#8c8c8c", "#808080", "#7fa0cd", "#b0a9c8"};
    for (int n = 1; n <= 84; ++n) {
        QColor colour;
        if (n <= 10) {
            colour = QColor(QLatin1String(firstTen[n - 1]));
        } else {
            const int k = n - 11;              // 0..73
            const int band = k / 25;           // 0..2
            // Multiplying before dividing keeps the 14.4 degree steps even, each rounded down, and
            // the largest hue is 345, within the 0 to 359 that fromHsl() accepts. For n = 50, k is
            // 39, band 1 and hue 201, with saturation 140 and lightness 130. The last band has
            // only 24 hues, as k ends at 73.
            const int hue = (k % 25) * 360 / 25;
            colour = QColor::fromHsl(hue, 120 + band * 20, 95 + band * 35);
        }
        QImage image = canvas(21, 21, colour);
        // Unlike the picture skins, a colour's "_big" form is the same 21 x 21 tile as its plain
        // form.
        c.add(QStringLiteral("/skin/color%1_big").arg(n), image);
        c.add(QStringLiteral("/skin/color%1").arg(n), image);
    }
    {
        QImage image = canvas(21, 21, QColor(0x8c, 0x8c, 0x8c));
        c.add(QStringLiteral("/skin/color"), image);
    }

    // The import tile of the skin chooser.
    {
        // The same size as the skins' thumbnails. The dashed frame keeps 2 px clear on every side,
        // and the plus is centred on the tile at (34.5, 20.5).
        QImage image = canvas(69, 41, Colors::Panel);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(QPen(Colors::Muted, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, 64, 36), 4, 4);
        drawGlyph(p, Glyph::Plus, QRectF(24.5, 10.5, 20, 20), Colors::Text);
        c.add(QStringLiteral("/skin/customize"), image);
    }
}

} // namespace Art
