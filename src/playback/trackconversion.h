#pragma once

#include <QString>

class PlayListItem;
struct Entity_Music;

// The two rules between a track record and a track item. Every builder of
// items from records (list builders, the more row of paged lists) and every
// reader of records from items (a list's itemMusic, the download dialog)
// goes through here, so the key table is written down once.
class TrackConversion
{
public:
    // A new item owned by the caller. Keys 1 to 10 and 31 to 33 are left
    // unset; keys 23 and 29 are set empty; djname and thread_count are not
    // carried.
    static PlayListItem *itemFromMusic(const Entity_Music &music);
    // A new record owned by the caller. Absent keys read as empty text, and
    // text that is not a base-10 number gives 0 for the number fields.
    static Entity_Music *musicFromItem(const PlayListItem &item);

    // Base-10 reading used for the number fields: 0 when the text is not a
    // whole number that fits 64 bits.
    static qint64 toNumber(const QString &text);
};
