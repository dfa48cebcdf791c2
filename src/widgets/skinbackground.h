#pragma once

#include <QSize>
#include <QString>

class QColor;
class QImage;
class QPainter;
class QPixmap;
class QRect;
class QWidget;

// The large picture behind a window or dialog for the stored skin name: a
// built-in or colour skin's "_big" picture, or the full picture the store
// keeps with a thumbnail of the member's own. A name the store does not
// know is drawn as it is. GUI thread only (it reads the store).
QString skinBackgroundPicture(const QString &skinName);

// Such a picture, loaded. One that cannot be loaded (the member's own,
// moved or deleted since it was chosen) gives a plain picture of the main
// window's dark ground instead, and sets *fallback: the white captions and
// buttons drawn on the skin stay readable. A see-through picture is laid
// on that ground. GUI thread only.
QPixmap loadSkinPicture(const QString &picture, bool *fallback = nullptr);
// That dark ground.
QColor skinPlainGround();
// A frameless dialog's ground inside its 6 px shadow margin: the skin
// picture stretched over it, its title band down to bodyTop darkened on a
// light skin (white titles stand on it), and a white body below. Called
// from the dialog's paintEvent. GUI thread only.
void paintDialogGround(QWidget *dialog, const QString &picture, int bodyTop);

// Windows and dialogs write their titles and buttons in white on the top
// band of the skin picture. Over a light skin the band is darkened just
// enough for them to stand out; a dark skin is drawn as it is.
namespace SkinShade {
// The picture shrunk to the few cells that tell how light its bands are
// (any thread).
QImage cells(const QImage &picture);
// The luminance a band is darkened to at most for white captions and the
// titles' light grey (#dfdfdf) to stand out at least 3 to 1.
constexpr double kCaptionGround = 0.2;
// The least black (0 to 255) that, laid over the top rows of cells, leaves
// none of them lighter than darkEnough.
int bandShade(const QImage &cells, int rows, double darkEnough = kCaptionGround);
// The same over an area of cells (in cells), under which a widget lays its
// own black veil (alpha 0 to 255): the least black that, with the veil over
// it, leaves no cell of the area lighter than darkEnough.
int areaShade(const QImage &cells, const QRect &area, double darkEnough, int veil = 0);
// The cells of the picture drawn stretched over a window of windowSize
// that lie under an area of that window, any part of a cell counting.
QRect cellsUnder(const QImage &cells, const QSize &windowSize, const QRect &area);
// The luminance a ground may have at most for text of the given colour to
// stand out from it at least ratio to 1.
double groundFor(const QColor &text, double ratio = 3.0);
// Darkens the band from target's top down to bandBottom of picture drawn
// stretched over target, when the picture is light there (GUI thread; the
// last picture's cells are kept).
void shadeBand(QPainter &painter, const QPixmap &picture, const QRect &target, int bandBottom,
               double darkEnough = kCaptionGround);
// The picture stretched to size, its band down to bandBottom darkened as
// above: for a dialog that shows the skin in a label under its title.
QPixmap stretchedWithBand(const QPixmap &picture, const QSize &size, int bandBottom,
                          Qt::TransformationMode mode = Qt::FastTransformation);
} // namespace SkinShade
