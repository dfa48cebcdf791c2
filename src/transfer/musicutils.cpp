/*
 * Fits text to labels and turns the phone's storage figures, kept in megabytes, into words and a
 * bar.
 */
#include "transfer/musicutils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QTextDocument>

#include "utility/globalvariables.h"

QString MusicUtils::Widget::elidedText(const QFont &font, const QString &text, Qt::TextElideMode mode, int width)
{
    return QFontMetrics(font).elidedText(text, mode, width, 0);
}

QString MusicUtils::Widget::plainTooltip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaping makes "<b>" show as typed, and pre-wrap keeps the line breaks and runs of spaces
    // that HTML would fold.
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

void MusicUtils::Widget::setElidedText(QLabel *label, const QString &text, int width)
{
    // A style sheet may change the font at polishing, so measuring earlier could cut at the wrong
    // place.
    label->ensurePolished();
    const QString shown = label->fontMetrics().elidedText(text, Qt::ElideRight, width);
    label->setText(shown);
    label->setToolTip(shown == text ? QString() : plainTooltip(text));
}

MusicUtils::Phone::Room MusicUtils::Phone::pairedRoom()
{
    Room room;
    room.free = GlobalVariables::mobile_avahd_size;
    // With 100 total and 120 free, total becomes 120 and used() 0.
    room.total = qMax(GlobalVariables::mobile_hd_size, room.free);
    return room;
}

QString MusicUtils::Phone::gigabytesText(double megabytes)
{
    return QString::number(megabytes / 1024, 'f', 2) + QStringLiteral("GB");
}

QString MusicUtils::Phone::sizeText(double megabytes)
{
    // Exactly 1024 still reads "1024.00MB"; 1536 reads "1.50GB".
    return megabytes > 1024 ? gigabytesText(megabytes) : QString::number(megabytes, 'f', 2) + QStringLiteral("MB");
}

void MusicUtils::Phone::showUsage(QProgressBar *bar, const Room &room)
{
    // A range of 0 to 0 makes QProgressBar show busy, hence at least 1.
    bar->setMaximum(qMax(1, int(room.total)));
    bar->setValue(int(room.used()));
}
