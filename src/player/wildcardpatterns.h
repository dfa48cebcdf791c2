#pragma once

#include <QList>
#include <QRegExp>
#include <QString>
#include <QStringList>

// A list of wildcard patterns ("*.mp3", "*/Podcasts/*") matched as QRegExp's
// Wildcard syntax does: the whole text, case-insensitively, "*" crossing
// "/". A folder walk tests every file against several lists, so a pattern
// that is "*" and a literal tail (as every type pattern and most user
// patterns are) is tested as a suffix, and only the others as expressions.
//
// Used on one thread at a time: QRegExp keeps the state of its last match.
class WildcardPatterns
{
public:
    WildcardPatterns() = default;
    explicit WildcardPatterns(const QStringList &patterns);

    bool isEmpty() const { return m_suffixes.isEmpty() && m_expressions.isEmpty(); }
    // Whether text matches one of the patterns.
    bool matchesAny(const QString &text) const;

private:
    QStringList m_suffixes;
    QList<QRegExp> m_expressions;
};
