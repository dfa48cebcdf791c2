// The pictures under ":/mini": the mini window's buttons, logo and volume
// popup, and the small window buttons that other windows borrow from it
// (the account bar's home button, the news window's title buttons).
//
// The mini window is 450 x 32 and lays its logo, its 220 px title plate and
// seven buttons in one row, so its buttons stay small (12 to 16 px).
#include "artkit.h"

namespace Art {

namespace {

QString mini(const char *name)
{
    return QStringLiteral("/mini/") + QLatin1String(name);
}

void ghost(Catalogue &c, const char *name, QSize size, Glyph glyph, qreal scale = 0.9)
{
    ButtonSpec spec;
    spec.name = mini(name);
    spec.size = size;
    spec.glyph = glyph;
    spec.glyphScale = scale;
    buttonFamily(c, spec);
}

void round(Catalogue &c, const char *name, QSize size, Glyph glyph)
{
    ButtonSpec spec;
    spec.name = mini(name);
    spec.size = size;
    spec.look = Look::Round;
    spec.glyph = glyph;
    spec.glyphScale = 0.5;
    buttonFamily(c, spec);
}

} // namespace

void buildMiniPictures(Catalogue &c)
{
    // Transport and tools of the mini window.
    ghost(c, "miniprevious", QSize(12, 12), Glyph::Previous);
    round(c, "miniplay", QSize(16, 16), Glyph::Play);
    round(c, "minipause", QSize(16, 16), Glyph::Pause);
    ghost(c, "mininext", QSize(12, 12), Glyph::Next);
    ghost(c, "minivol", QSize(12, 12), Glyph::Speaker, 1.0);
    ghost(c, "mini_menu", QSize(12, 12), Glyph::Menu);
    ghost(c, "minimax", QSize(12, 12), Glyph::Maximise);
    ghost(c, "miniclose", QSize(12, 12), Glyph::Cross);
    ghost(c, "minimin", QSize(12, 12), Glyph::Minimise);
    // Favourites and download sit on the light title plate: a darker glyph.
    const QPair<const char *, Glyph> plateButtons[] = {{"minicollect", Glyph::Heart}, {"minidown", Glyph::Download}};
    for (const auto &entry : plateButtons) {
        const QString name = mini(entry.first);
        const QColor faces[3] = {QColor(0x3a, 0x3f, 0x4b), Colors::AccentDark, Colors::Accent.darker(120)};
        const char *suffixes[3] = {"", "_hover", "_pressed"};
        for (int i = 0; i < 3; ++i) {
            QImage image = canvas(18, 18);
            QPainter p(&image);
            setupPainter(p);
            drawGlyph(p, entry.second, QRectF(2.5, 2.5, 13, 13), faces[i], 2.0);
            c.add(name + QLatin1String(suffixes[i]), image);
        }
    }

    // Web navigation: the account bar's home button beside back and forward.
    {
        ButtonSpec spec;
        spec.name = mini("home_button");
        spec.size = QSize(24, 24);
        spec.glyph = Glyph::Home;
        buttonFamily(c, spec);
    }

    // Logo at the left end of the window.
    {
        QImage image = canvas(29, 29);
        QPainter p(&image);
        setupPainter(p);
        buildLogo(p, QRectF(2.5, 2.5, 24, 24));
        c.add(mini("mini_logo"), image);
    }

    // Volume popup: a dark rounded plate with a speaker at its left end, the
    // slider right-aligned on it.
    {
        QImage image = canvas(74, 20);
        QPainter p(&image);
        setupPainter(p);
        p.setPen(QPen(QColor(255, 255, 255, 30), 1));
        p.setBrush(QColor(0x22, 0x25, 0x2d, 235));
        p.drawRoundedRect(QRectF(0.5, 0.5, 73, 19), 9.5, 9.5);
        drawGlyph(p, Glyph::Speaker, QRectF(8, 4, 12, 12), Colors::Muted, 2.0);
        c.add(mini("minivolbg"), image);
    }
    // Slider groove: the played part in the accent colour, the rest muted.
    {
        QImage played = canvas(40, 3);
        QPainter p(&played);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(Colors::Accent);
        p.drawRoundedRect(QRectF(0, 0, 40, 3), 1.5, 1.5);
        c.add(mini("mini_sub_page"), played);
    }
    {
        QImage rest = canvas(40, 3);
        QPainter p(&rest);
        setupPainter(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 70));
        p.drawRoundedRect(QRectF(0, 0, 40, 3), 1.5, 1.5);
        c.add(mini("mini_add_page"), rest);
    }
}

} // namespace Art
