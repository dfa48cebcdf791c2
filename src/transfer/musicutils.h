#pragma once

#include <QFont>
#include <QString>

namespace MusicUtils {
namespace Widget {

// The text cut to fit width pixels in font, with an ellipsis where mode
// says.
QString elidedText(const QFont &font, const QString &text, Qt::TextElideMode mode, int width);

} // namespace Widget
} // namespace MusicUtils
