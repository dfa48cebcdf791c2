#pragma once

#include <QList>
#include <QString>

class DatabaseManager;
class FoldersModel;
class PlayListItem;
class PlayListModel;

// Takes the tracks that a web page sends in a music message ("a" to "j"
// records, read as the pages expect) into a local list.
//
// takeTracks() is the my-music page's intake: which list takes the tracks,
// which of them that list lacks, storing them all or nothing, the rows of
// the list shown and the track played. It reaches the page only through
// ListPage. Its parts (readMessage(), cutListName(), storeTracks()) serve
// the other intakes too.
//
// Stateless; GUI thread, where the store's owner connection and the list
// models live.
class PageTrackImporter
{
public:
    PageTrackImporter() = delete;

    // The page that shows the local lists, as the intake sees it. The
    // my-music page implements it; a test fakes it.
    class ListPage
    {
    public:
        virtual ~ListPage() = default;
        // The my-music page is the one in front.
        virtual bool onMusicPage() const = 0;
        // The local-list column's current entry.
        virtual int currentList() const = 0;
        // The list whose rows the page shows; 0 when it shows none.
        virtual int shownList() const = 0;
        // The model of those rows, or null.
        virtual PlayListModel *shownModel() const = 0;
        // Brings the my-music page forward as it is.
        virtual void showMusicPage() = 0;
        // Makes the column's entry of folderId current and shows that
        // list; false when the column has no such entry.
        virtual bool showList(int folderId) = 0;
        // Plays the shown model's current row.
        virtual void playShown() = 0;
        // A short text for the member.
        virtual void tell(const QString &text) = 0;
    };

    // A web page's tracks for the local lists (pageText: the message).
    //
    // The list: with play and withFolder the message's first element names
    // it (an existing list is shown, an unknown name becomes a new list,
    // entered in column above the recent plays); otherwise the own list
    // shown, or, when none is shown, the column's current own list (with
    // withFolder) or the default list, which is shown first. A range of the
    // recent plays never takes tracks.
    //
    // The tracks the list holds already (by play address) are left out;
    // the rest are stored in one transaction, and only then shown, as rows
    // of the list shown when that is the list stored into. With play the
    // message's first track starts. The member is told the outcome; a
    // message that cannot be read, or a store that refuses, adds nothing.
    static void takeTracks(const QString &pageText, bool withFolder, bool play, DatabaseManager *store,
                           FoldersModel *column, ListPage *page);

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
