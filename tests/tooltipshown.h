#pragma once

#include <QString>
#include <QTextDocument>

// The text a tool tip shows for tip: tool tips take a text that looks like
// markup for markup.
inline QString shownAsTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}
