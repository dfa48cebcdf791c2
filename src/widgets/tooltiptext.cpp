/*
 * Escapes and wraps only the names that Qt's own test takes for markup.
 */
#include "widgets/tooltiptext.h"

#include <QTextDocument>

QString toolTipText(const QString &name)
{
    if (!Qt::mightBeRichText(name))
        return name;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(name.toHtmlEscaped());
}
