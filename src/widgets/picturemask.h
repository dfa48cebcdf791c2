#pragma once

#include <QPixmap>

namespace PictureMask {

// The source scaled (ignoring its aspect ratio, fast) to 2r x 2r and masked
// to a rounded square whose corner radii are cornerRadius pixels; a radius
// of r or more gives a circle. A null source gives a null picture.
QPixmap rounded(const QPixmap &source, int r, int cornerRadius);

} // namespace PictureMask
