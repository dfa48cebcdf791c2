#pragma once

#include <QObject>
#include <QString>

// Engine-wide names and paths shared by the engine and the program.
class Qmmp
{
    Q_GADGET
public:
    // Playback state, in the order the program relies on.
    enum State {
        Playing = 0,
        Paused,
        Stopped,
        Buffering,
        NormalError,
        FatalError
    };
    Q_ENUM(State)

    // Metadata key numbers. Track items keep keys 0 to 10 under these numbers
    // and use 11 and above for the service's own fields.
    enum MetaData {
        TITLE = 0,
        ARTIST,
        ALBUMARTIST,
        ALBUM,
        COMMENT,
        GENRE,
        COMPOSER,
        YEAR,
        TRACK,
        DISCNUMBER,
        URL
    };
    Q_ENUM(MetaData)

    // The INI file shared by the engine and the program: groups "General",
    // "Output", "PlayList", "Skinned", "Service", ... It lies in the user's
    // configuration folder under "sonviplayer".
    static QString configFile();

    // The "plugins" folder beside the program. The engine ships no plug-ins,
    // so the folder is normally missing or empty; the program only reads it.
    static QString pluginsPath();

    // Quality word ("64k", "320k", "flac") of the track about to play. Safe
    // from any thread.
    static void setPlayingType(const QString &type);
    static QString playingType();

    // Registers the enums for queued and string-based connections
    // ("Qmmp::State"). The library does it when it is loaded; calling it again
    // is harmless.
    static void registerMetaTypes();
};
