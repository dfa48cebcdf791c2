#pragma once

#include <QList>
#include <QString>

class DatabaseManager;
class FoldersModel;
class PlayListItem;
class PlayListModel;

// Takes the tracks that a web page sends in a music message ("a" to "j"
// records, read as the pages expect) into the member's default local list.
//
// The my-music page takes a message apart with readMessage() and
// cutListName(), decides which tracks its target list lacks, and stores
// them with storeTracks(), all or nothing.
//
// Stateless; GUI thread, where the store's owner connection and the list
// models live.
class PageTrackImporter
{
public:
    PageTrackImporter() = delete;

    // Stores each track of pageText in the default list unless the list holds
    // its play address already; a record the page reader refuses (no play
    // address, no id, a field past its bound) is left out, and a catalogue
    // track without a key is keyed by its id, as its other lists key it. Returns the play address of the first track with
    // one (stored now or before); empty when the message cannot be read or
    // holds none, and then nothing is stored.
    static QString importToDefaultList(const QString &pageText, DatabaseManager *store);

    // One new item per track of the message, in order (owned by the
    // caller), keyed as the pages' tracks are: the music key is the music
    // id. A record the page reader refuses, or one without a play address,
    // is left out. With skipFirst the first element is left out (it names a
    // list). False, and no items, when the message is not one, or holds
    // tracks and none is usable.
    static bool readMessage(const QString &pageText, bool skipFirst, QList<PlayListItem *> *items);

    // The list name of a message that names one: cut from the raw text
    // between the first ":" and the first "}" (two characters after the
    // colon up to the character before the brace, so that a value written
    // right after the colon loses its quotes, and one written after a
    // blank keeps its opening quote, as the pages have always been read).
    // False when there is no colon before the first brace, or the name is
    // empty or longer than a name may be.
    static bool cutListName(const QString &pageText, QString *name);

    // In one transaction: creates the list newListName when folderId is 0,
    // then links every item to the list (an address twice is linked once).
    // Returns the list's id; 0 when anything failed, and then nothing of it
    // is stored.
    static int storeTracks(DatabaseManager *store, int folderId, const QString &newListName,
                           const QList<PlayListItem *> &items);

    // Makes the default list the current entry of the local-list column,
    // which names it as the list to load.
    static void selectDefaultList(FoldersModel *column);

    // The first row of list holding the track of that play address, or -1.
    static int rowOf(const PlayListModel *list, const QString &playAddress);
};
