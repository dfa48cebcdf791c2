#pragma once

#include <QFont>
#include <QString>

class QLabel;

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
} // namespace MusicUtils
