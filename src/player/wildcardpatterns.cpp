#include "player/wildcardpatterns.h"

namespace {

// "*" and a tail of plain characters. Besides "*", "?" and "[...]",
// QRegExp's Wildcard syntax gives a backslash and a "]" meanings of their
// own; a pattern holding any of them is left to QRegExp.
bool isSuffixPattern(const QString &pattern)
{
    if (!pattern.startsWith(QLatin1Char('*')))
        return false;
    for (int i = 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[') || c == QLatin1Char(']')
            || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

} // namespace

WildcardPatterns::WildcardPatterns(const QStringList &patterns)
{
    for (const QString &pattern : patterns) {
        if (isSuffixPattern(pattern))
            m_suffixes << pattern.mid(1);
        else
            m_expressions << QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
    }
}

bool WildcardPatterns::matchesAny(const QString &text) const
{
    for (const QString &suffix : m_suffixes) {
        if (text.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    for (const QRegExp &expression : m_expressions) {
        if (expression.exactMatch(text))
            return true;
    }
    return false;
}
