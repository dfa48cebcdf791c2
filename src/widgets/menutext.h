#pragma once

#include <QString>

// A name (a list's, a folder's) as the text of a menu entry: "&" doubled,
// so that the entry shows the name as it is instead of taking the next
// character for its shortcut ("夜店&车载" would show as "夜店车载"), and a
// very long name shortened in its middle.
QString menuText(QString name);

// The text shortened in its middle to its first `head` and last `tail`
// characters around "…", never splitting a character pair; as it is when
// it is not longer than that.
QString shortenInMiddle(const QString &text, int head, int tail);
