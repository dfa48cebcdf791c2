#pragma once

#include <QString>

class DatabaseManager;
class FoldersModel;
class PlayListModel;

// Takes the tracks that a web page sends in a music message ("a" to "j"
// records, read as the pages expect) into the member's default local list.
//
// Stateless; GUI thread, where the store's owner connection and the list
// models live.
class PageTrackImporter
{
public:
    PageTrackImporter() = delete;

    // Stores each track of pageText in the default list unless the list holds
    // its play address already; a record without a play address is left
    // out, and a catalogue track without a key is keyed by its id, as its
    // other lists key it. Returns the play address of the first track with
    // one (stored now or before); empty when the message cannot be read or
    // holds none, and then nothing is stored.
    static QString importToDefaultList(const QString &pageText, DatabaseManager *store);

    // Makes the default list the current entry of the local-list column,
    // which names it as the list to load.
    static void selectDefaultList(FoldersModel *column);

    // The first row of list holding the track of that play address, or -1.
    static int rowOf(const PlayListModel *list, const QString &playAddress);
};
