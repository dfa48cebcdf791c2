#pragma once

#include <QList>
#include <QString>

class PlayListFormat;

// Registry of the playlist-format plug-ins of the folder "PlayListFormats"
// in the engine's plug-in folder. The plug-ins are looked for once, on the
// first lookup, and kept for the whole run; the program works with none.
//
// Threads: GUI thread only.
class PlayListParser
{
public:
    // The first format whose name patterns match the whole path (wildcards,
    // letter case ignored; "*" also matches "/"), or null.
    static PlayListFormat *findByPath(const QString &path);

    // The formats found, in listing order (loads them on first call).
    static QList<PlayListFormat *> formats();

private:
    static void checkFormats();

    static QList<PlayListFormat *> *m_formats;
};
