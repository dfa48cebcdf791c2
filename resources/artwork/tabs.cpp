// The left column's tab buttons (":/main/m_collect", ":/main/m_radio",
// ":/main/m_download", ":/main/m_transfer", each with "_selected"). They are
// background pictures under the button's own text, so each is the button's
// whole face, 83 x 38 (the fixed width, and the height the style sheet's
// 30 px comes to with the button's own margins), with the glyph in the left
// margin before the text and centred on the text's line. The chosen tab takes the amber of the chosen
// tab's text and of the list column's current-row mark.
#include "artkit.h"

namespace Art {

namespace {

const QSize kTabSize(83, 38);
const QColor kChosen(0xff, 0xb4, 0x00);

QImage tabFace(Glyph glyph, bool selected)
{
    QImage image = canvas(kTabSize.width(), kTabSize.height());
    QPainter p(&image);
    setupPainter(p);
    if (selected) {
        // A faint band behind the chosen tab, so it reads as chosen even
        // from the corner of the eye.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 16));
        p.drawRect(QRectF(0, 4, kTabSize.width(), kTabSize.height() - 8));
    }
    // The text starts 16 px in (the 10 px padding and the label's own
    // margin), so the glyph is kept small to leave a gap before it.
    const qreal side = 12;
    const QRectF box(2, (kTabSize.height() - side) / 2.0, side, side);
    drawGlyph(p, glyph, box, selected ? kChosen : Colors::Muted, 2.2);
    return image;
}

} // namespace

void buildTabPictures(Catalogue &c)
{
    const struct
    {
        const char *name;
        Glyph glyph;
    } tabs[] = {
        {"/main/m_collect", Glyph::Heart},
        {"/main/m_radio", Glyph::Radio},
        {"/main/m_download", Glyph::Download},
        {"/main/m_transfer", Glyph::Phone},
    };
    for (const auto &tab : tabs) {
        const QString name = QLatin1String(tab.name);
        c.add(name, tabFace(tab.glyph, false));
        c.add(name + QStringLiteral("_selected"), tabFace(tab.glyph, true));
    }
}

} // namespace Art
