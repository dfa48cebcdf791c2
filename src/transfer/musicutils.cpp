#include "transfer/musicutils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextDocument>

QString MusicUtils::Widget::elidedText(const QFont &font, const QString &text, Qt::TextElideMode mode, int width)
{
    return QFontMetrics(font).elidedText(text, mode, width, 0);
}

QString MusicUtils::Widget::plainTooltip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

void MusicUtils::Widget::setElidedText(QLabel *label, const QString &text, int width)
{
    label->ensurePolished();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : plainTooltip(text));
}
