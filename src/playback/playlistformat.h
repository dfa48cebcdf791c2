#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class PlayListItem;

// What a playlist-format plug-in tells of itself.
struct PlayListProperties
{
    QString shortName;          // not read by the program
    QStringList filters;        // wildcard patterns of the file names it reads, e.g. "*.m3u"
    QStringList contentTypes;   // MIME types of its files
};

// The interface of a playlist-format plug-in (interface id
// "PlayListFormat/1.0"): one kind of playlist file, read into paths and
// written from track items. The plug-in's root object implements it; the
// registry reaches it by qobject_cast.
class PlayListFormat
{
public:
    virtual ~PlayListFormat() = default;
    virtual PlayListProperties properties() const = 0;
    // Paths and addresses listed in a playlist file's whole text, in order;
    // paths may be relative to the playlist file's folder.
    virtual QStringList parsePaths(const QString &contents) = 0;
    // The text of a playlist file listing the items.
    virtual QString buildText(const QList<PlayListItem *> &items) = 0;
};

Q_DECLARE_INTERFACE(PlayListFormat, "PlayListFormat/1.0")
