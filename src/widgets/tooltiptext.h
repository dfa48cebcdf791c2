#pragma once

#include <QString>

// A name (a track's, a preset's, a folder's) as a tool tip that shows it as
// it is. A tool tip takes its text for markup when it looks like markup: a
// name that does ("<b>Guest</b>", "&lt;3") is escaped inside a paragraph
// that keeps its blanks, any other is left alone, since escaping it would
// show its entities ("R&amp;B") instead of its characters.
QString toolTipText(const QString &name);
