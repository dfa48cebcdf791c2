/*
 * Finds the playlist format for a path by trying the wildcard patterns each plug-in reports. Both
 * public lookups go through checkFormats(), which fills one shared list on the first call and
 * returns at once afterwards.
 */
#include "playback/playlistparser.h"

#include <QRegExp>

#include "playback/playlistformat.h"
#include "playback/pluginfolder.h"

QList<PlayListFormat *> *PlayListParser::m_formats = nullptr;

void PlayListParser::checkFormats()
{
    if (m_formats)
        return;
    // Set before looking, so that a folder without plug-ins is searched once.
    m_formats = new QList<PlayListFormat *>;
    const QList<PluginFolder::Plugin> plugins =
        PluginFolder::load(QStringLiteral("PlayListFormats"), "PlayListFormat/1.0", "PlayListParser");
    for (const PluginFolder::Plugin &plugin : plugins) {
        // The IID check in PluginFolder::load() covers only the declared metadata; a root object
        // that fails this cast is left out.
        if (PlayListFormat *format = qobject_cast<PlayListFormat *>(plugin.root))
            m_formats->append(format);
    }
}

QList<PlayListFormat *> PlayListParser::formats()
{
    checkFormats();
    return *m_formats;
}

PlayListFormat *PlayListParser::findByPath(const QString &path)
{
    checkFormats();
    for (PlayListFormat *format : qAsConst(*m_formats)) {
        const QStringList patterns = format->properties().filters;
        for (const QString &pattern : patterns) {
            const QRegExp wildcard(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
            // The pattern must cover the whole path: "*.m3u" accepts "/a/B.M3U" but not
            // "/a/b.m3u.bak".
            if (wildcard.exactMatch(path))
                return format;
        }
    }
    return nullptr;
}
