// The program's icon for the desktop's menus and task bars: the logo of the
// window's title strip and the about box, in the sizes of the hicolor icon
// theme. Installed beside the launcher; the program itself does not read
// them.
#include "artkit.h"

namespace Art {

void buildDesktopIcons(Catalogue &c)
{
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image = canvas(size, size);
        QPainter p(&image);
        setupPainter(p);
        // The margin other applications' icons keep, one pixel at 16.
        const qreal margin = size / 16.0;
        buildLogo(p, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
        p.end();
        c.addLoose(QStringLiteral("icons/hicolor/%1x%1/apps/sonviplayer.png").arg(size), image);
    }
}

} // namespace Art
