// The small pictures of the painted lists: the local-list column's marks for
// the list being shown and for recent plays (":/main/m_music",
// ":/main/m_recent"), each 16 x 16.
#include "artkit.h"

namespace Art {

namespace {

QImage listMark(Glyph glyph, const QColor &color)
{
    QImage image = canvas(16, 16);
    QPainter p(&image);
    setupPainter(p);
    drawGlyph(p, glyph, QRectF(1, 1, 14, 14), color, 2.0);
    return image;
}

} // namespace

void buildListPictures(Catalogue &c)
{
    // The list shown now: a note in the current row's amber.
    c.add(QStringLiteral("/main/m_music"), listMark(Glyph::Note, QColor(0xff, 0xb4, 0x00)));
    c.add(QStringLiteral("/main/m_recent"), listMark(Glyph::Clock, Colors::Muted));
}

} // namespace Art
