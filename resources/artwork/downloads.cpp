// The pictures under ":/download": the downloads page's toolbar buttons, the
// state icons of the queue rows and the work-class marks of the purchase
// dialogs.
#include "artkit.h"

namespace Art {

namespace {

QString dl(const QString &name)
{
    return QStringLiteral("/download/") + name;
}

void toolButton(Catalogue &c, const char *name, Glyph glyph)
{
    ButtonSpec spec;
    spec.name = dl(QLatin1String(name));
    spec.size = QSize(22, 22);
    spec.glyph = glyph;
    spec.glyphScale = 0.7;
    buttonFamily(c, spec);
}

QImage stateIcon(const QColor &face, Glyph glyph)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    p.setBrush(face);
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    drawGlyph(p, glyph, QRectF(3, 3, 10, 10), Qt::white, 2.4);
    return image;
}

// A rounded tag with a word: the work-class marks.
QImage classTag(QSize size, const QString &text, const QColor &color)
{
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    setupPainter(p);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(0, 0, size.width(), size.height()), 3, 3);
    drawCentredText(p, QRectF(0, 0, size.width(), size.height()), text, Qt::white, size.height() * 0.62, true);
    return image;
}

} // namespace

void buildDownloadPictures(Catalogue &c)
{
    toolButton(c, "downloadstop", Glyph::Pause);
    toolButton(c, "downloaddelete", Glyph::Trash);
    toolButton(c, "downloadsetting", Glyph::Equaliser);

    c.add(dl(QStringLiteral("downloading")), stateIcon(Colors::Green, Glyph::Download));
    c.add(dl(QStringLiteral("downloading_stop")), stateIcon(Colors::Amber.darker(115), Glyph::Pause));
    c.add(dl(QStringLiteral("downloading_pending")), stateIcon(Colors::Muted.darker(140), Glyph::Clock));

    // Work classes: 1 to 13 and the free class -1; 0 stands for any other.
    const QColor faces[] = {Colors::Accent, Colors::Violet, Colors::Green, Colors::Amber.darker(110), Colors::Red};
    for (int n = -1; n <= 13; ++n) {
        const QString word = n <= 0 ? (n < 0 ? QStringLiteral("免费") : QStringLiteral("作品"))
                                    : QStringLiteral("类%1").arg(n);
        const QColor face = n <= 0 ? Colors::Muted.darker(130) : faces[n % 5];
        c.add(dl(QStringLiteral("down%1").arg(n)), classTag(QSize(54, 20), word, face));
        if (n >= 1)
            c.add(dl(QStringLiteral("ico%1").arg(n)), classTag(QSize(30, 14), QString::number(n), face));
    }
}

} // namespace Art
