/*
 * Lays out plain text itself so that a word too long for the line can break anywhere, and leaves
 * rich or unwrapped text to QLabel. The size hints and the painting share layOut(), so the height
 * a layout reserves comes from the same line breaks that are drawn. breaksWords() picks the path
 * at the start of each of them.
 */
#include "widgets/wrappinglabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace {
// The narrowest a layout may make the label, in average characters: short
// words still stay whole, and the longest word no longer decides the width.
const int kMinimumCharacters = 8;
// The width a label tries first, as QLabel does for its wrapped text.
const int kPreferredCharacters = 80;
} // namespace

WrappingLabel::WrappingLabel(QWidget *parent)
    : QLabel(parent)
{
}

WrappingLabel::WrappingLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
}

bool WrappingLabel::breaksWords() const
{
    if (!wordWrap() || text().isEmpty())
        return false;
    switch (textFormat()) {
    case Qt::PlainText:
        return true;
    case Qt::AutoText:
        return !Qt::mightBeRichText(text());
    default:
        return false;
    }
}

// What surrounds the text. The indent adds to the width alone, and a negative one counts as 0:
// margin 4 and indent 10 without contents margins give 18 by 8.
QSize WrappingLabel::extra() const
{
    const QMargins margins = contentsMargins();
    const int around = 2 * margin() + qMax(indent(), 0);
    return QSize(margins.left() + margins.right() + around, margins.top() + margins.bottom() + 2 * margin());
}

QSizeF WrappingLabel::layOut(QTextLayout &layout, qreal width) const
{
    QString shown = text();
    // QTextLayout does not break at a newline character, but it does at a line separator.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option(QStyle::visualAlignment(layoutDirection(), alignment()) & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    const QFontMetricsF metrics(font());
    qreal height = 0;
    qreal widest = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width can be zero or negative once extra() is taken off a narrow label; 1 keeps the
        // layout valid.
        line.setLineWidth(qMax<qreal>(width, 1));
        line.setPosition(QPointF(0, height));
        // A line with taller fallback glyphs may exceed the font's height, so the larger of the
        // two counts.
        height += qMax(line.height(), metrics.height()) + metrics.leading();
        widest = qMax(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    // Leading belongs between lines, so the one added after the last line comes off again.
    return QSizeF(widest, height - metrics.leading());
}

QSize WrappingLabel::textSize(int width) const
{
    QTextLayout layout;
    const QSizeF size = layOut(layout, width);
    // Rounded up, as a fraction cut off here would clip the text.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

int WrappingLabel::heightForWidth(int width) const
{
    if (!breaksWords())
        return QLabel::heightForWidth(width);
    // The width given is the whole label's, so the surroundings come off before the layout and
    // their height goes back on after it.
    return textSize(width - extra().width()).height() + extra().height();
}

QSize WrappingLabel::sizeHint() const
{
    if (!breaksWords())
        return QLabel::sizeHint();
    ensurePolished();
    // As QLabel does: a few lines at a readable width rather than one wide
    // line, a narrower one when the text would hardly fill the first.
    const QFontMetrics metrics(font());
    const int room = qMin(metrics.averageCharWidth() * kPreferredCharacters, maximumWidth()) - extra().width();
    QSize size = textSize(room);
    if (size.height() < 4 * metrics.lineSpacing() && size.width() > room / 2)
        size = textSize(room / 2);
    if (size.height() < 2 * metrics.lineSpacing() && size.width() > room / 4)
        size = textSize(room / 4);
    return size + extra();
}

QSize WrappingLabel::minimumSizeHint() const
{
    if (!breaksWords())
        return QLabel::minimumSizeHint();
    ensurePolished();
    const QSize usual = QLabel::minimumSizeHint();
    const int width = qMin(usual.width(), fontMetrics().averageCharWidth() * kMinimumCharacters + extra().width());
    // The minimum must not exceed the preferred width, which for a short text can be below eight
    // characters.
    return QSize(qMin(width, sizeHint().width()), usual.height());
}

void WrappingLabel::paintEvent(QPaintEvent *event)
{
    if (!breaksWords()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QMargins margins = contentsMargins();
    QRect room = rect().marginsRemoved(margins).adjusted(margin(), margin(), -margin(), -margin());
    // The indent moves only the edge the text is aligned to; centred text gets none.
    if (indent() > 0) {
        const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment());
        if (horizontal & Qt::AlignLeft)
            room.setLeft(room.left() + indent());
        else if (horizontal & Qt::AlignRight)
            room.setRight(room.right() - indent());
    }
    QTextLayout layout;
    const QSizeF size = layOut(layout, room.width());
    qreal top = room.top();
    // QRect::bottom() is the last row inside the rectangle, hence the 1.
    if (alignment() & Qt::AlignBottom)
        top = room.bottom() + 1 - size.height();
    else if (alignment() & Qt::AlignVCenter)
        top = room.top() + (room.height() - size.height()) / 2;
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    painter.setPen(palette().color(group, foregroundRole()));
    // Text taller than the room is cut here instead of running over the frame.
    painter.setClipRect(room);
    layout.draw(&painter, QPointF(room.left(), top));
}
