#pragma once

class QPainter;
class QRect;

// The mark of a selected row in the painted lists. The lists lie see-through
// on the skin, which may be dark or light: a band that only darkens what is
// behind it all but vanishes on a dark skin, one that only lightens it on a
// light one, and lightened text goes pale there. The band darkens (so the
// row's light text keeps its contrast on every skin) and carries a light
// edge, which stands out where darkening cannot.
//
// GUI thread only.
namespace SelectionBand {
void paint(QPainter &painter, const QRect &row);
}
