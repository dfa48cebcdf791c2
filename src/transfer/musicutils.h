#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QProgressBar;

namespace MusicUtils {
namespace Widget {

// The text cut to fit width pixels in font, with an ellipsis where mode
// says.
QString elidedText(const QFont &font, const QString &text, Qt::TextElideMode mode, int width);
// A tooltip that shows its text as it is, even text that looks like markup.
QString plainTooltip(const QString &text);
// Shows text on the label cut to width pixels in the label's font, ending
// in an ellipsis; a text that was cut is whole in the label's tooltip.
void setElidedText(QLabel *label, const QString &text, int width);

} // namespace Widget

namespace Phone {

// The paired phone's storage in megabytes, as it reported it; a phone that
// claims more free room than room at all is taken as all free, not as a
// negative used share.
struct Room {
    double total = 0;
    double free = 0;
    double used() const { return total - free; }
};
Room pairedRoom();
// "12.00GB".
QString gigabytesText(double megabytes);
// In gigabytes above one, else "512.00MB".
QString sizeText(double megabytes);
// The used share on bar; a phone that knows no size gives an empty bar,
// not a busy one.
void showUsage(QProgressBar *bar, const Room &room);

} // namespace Phone
} // namespace MusicUtils
