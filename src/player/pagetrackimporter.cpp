/*
 * Turns a web page's music message into stored tracks and, where they fit, into rows on screen.
 * takeTracks() settles on a target list, parses the message, drops tracks the list already holds,
 * stores the rest through storeTracks(), and only then updates the page and starts playback. Items
 * are raw pointers that pass from the parsed list to the fresh list and then to the shown model,
 * or are deleted on the way. importToDefaultList() is a separate path that works on the store
 * alone, without a page or items.
 */
#include "player/pagetrackimporter.h"

#include <QPointer>
#include <QScopedPointer>
#include <QSet>

#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/storetransaction.h"
#include "playback/entity_music.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "player/playlistmodel.h"
#include "service/pagemessage.h"

namespace {

const int kDefaultList = 1;

// A list that may hold tracks: an own list or the default list, not a
// range of the recent plays.
bool isOwnList(int folderId)
{
    return folderId > 0;
}

} // namespace

void PageTrackImporter::takeTracks(const QString &pageText, bool withFolder, bool play, DatabaseManager *store,
                                   FoldersModel *column, ListPage *page)
{
    const bool namesList = withFolder && play;
    // The column's entry and the rows on screen must be the same list; if they differ, the page is
    // told below to show one.
    const bool onOwnList = page->onMusicPage() && isOwnList(page->currentList())
        && page->shownList() == page->currentList();
    // 1. A local list to take the tracks. A range of the recent plays is
    // none: nothing reads tracks stored under its id.
    if (!onOwnList) {
        if (namesList) {
            // The list's name is not known until the message is parsed, so only the page comes
            // forward here.
            page->showMusicPage();
        } else {
            const int own = page->currentList();
            page->showList(withFolder && isOwnList(own) ? own : kDefaultList);
        }
    }

    // 2. Parse.
    QList<PlayListItem *> items;
    QString listName;
    // The name is cut only from a message that could be read. Items may already exist when the
    // name is refused, hence the delete below.
    if (!readMessage(pageText, namesList, &items) || (namesList && !cutListName(pageText, &listName))) {
        qDeleteAll(items);
        page->tell(QStringLiteral("音乐添加失败."));
        return;
    }

    // Read again here because showList() above may have moved the column's entry.
    int target = page->currentList();
    bool newList = false;
    if (namesList) {
        // Without a store the name counts as new, and storeTracks() then returns 0, which ends in
        // the failure notice.
        target = store ? store->findFolder(listName) : 0;
        if (target > 0)
            page->showList(target);
        else
            newList = true;
    }
    // Catches a column still on a range of the recent plays, for instance when showList() found no
    // entry to move to.
    if (!newList && !isOwnList(target))
        target = kDefaultList;

    // 3. The tracks the list lacks; the first track's id is played.
    qint64 firstId = 0;
    int duplicates = 0;
    QList<PlayListItem *> fresh;
    for (PlayListItem *item : qAsConst(items)) {
        const qint64 id = item->value(PlayListItem::MusicId).toLongLong();
        // Taken before the duplicate check, so a first track that the list already holds can still
        // be the one played.
        if (firstId == 0)
            firstId = id;
        // A new list has no id to look under yet, so its tracks skip this check.
        if (!newList && store && store->checkIsExistFolderMusic(target, item->value(PlayListItem::UploadUrl))) {
            ++duplicates;
            delete item;
            continue;
        }
        fresh << item;
    }
    // Every pointer in here has by now been deleted or handed to fresh.
    items.clear();
    QString notice;
    if (duplicates > 0)
        notice = play ? QStringLiteral("音乐开始播放.")
                      : duplicates == 1 ? QStringLiteral("音乐已经存在，不需要添加.")
                                        : QStringLiteral("部分音乐已经存在，不需要添加.");

    // 4. Stored whole, or nothing shows.
    if (!fresh.isEmpty() || newList) {
        // A new list is stored even with no tracks, so a message holding only a name still creates
        // it. Folder id 0 asks storeTracks() to create the list.
        const int stored = storeTracks(store, newList ? 0 : target, listName, fresh);
        if (stored <= 0) {
            qDeleteAll(fresh);
            page->tell(QStringLiteral("音乐添加失败."));
            return;
        }
        if (newList) {
            if (column)
                column->addList(stored, listName);
            target = stored;
            // Shown from the store, with its new tracks.
            qDeleteAll(fresh);
            // Emptied so that step 5 does not add the same tracks a second time to a list just
            // shown from the store.
            fresh.clear();
            page->showList(target);
        }
    }
    // 5. Rows go only to the model of the list stored into.
    const QPointer<PlayListModel> shown = page->shownModel();
    // Worked out after the showList() calls, which can change both the list shown and its model.
    const bool shownIsTarget = page->onMusicPage() && page->shownList() == target && shown;
    // The items go to the model or are freed here; fresh must not be used after this.
    if (!fresh.isEmpty()) {
        if (shownIsTarget)
            shown->add(fresh);
        else
            qDeleteAll(fresh);
    }
    page->tell(notice.isEmpty() ? QStringLiteral("音乐成功添加") : notice);

    // The QPointer is tested a second time because it turns null if the model is destroyed during
    // the calls above.
    if (!play || !shownIsTarget || !shown)
        return;
    // Searched by music id, since a track that was already in the list sits at its old row rather
    // than among the added ones. If no row matches, nothing is played.
    for (int row = 0; row < shown->count(); ++row) {
        PlayListItem *item = shown->item(row);
        if (item->value(PlayListItem::MusicId).toLongLong() != firstId)
            continue;
        shown->setCurrent(item);
        page->playShown();
        return;
    }
}

QString PageTrackImporter::importToDefaultList(const QString &pageText, DatabaseManager *store)
{
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(pageText, &ok);
    if (!ok || records.isEmpty() || !store)
        return QString();
    QString firstAddress;
    for (const PageMessage::Record &record : records) {
        // The scoped pointer frees the record's track at the end of each pass, also when the pass
        // is cut short by continue.
        QScopedPointer<Entity_Music> music(PageMessage::musicFromRecord(record));
        if (!music || music->upload_url.isEmpty())
            continue;
        // Only an empty key is filled in here, whereas readMessage() overwrites the key in every
        // case.
        if (music->musickey.isEmpty())
            music->musickey = QString::number(music->musicid);
        if (firstAddress.isEmpty())
            firstAddress = music->upload_url;
        if (!store->checkIsExistFolderMusic(kDefaultList, music->upload_url))
            store->insertFolderMusicList(music.data(), kDefaultList);
    }
    return firstAddress;
}

bool PageTrackImporter::readMessage(const QString &pageText, bool skipFirst, QList<PlayListItem *> *items)
{
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(pageText, &ok);
    if (!ok)
        return false;
    // Also the number of records a message may have without yielding a track: with skipFirst, a
    // message of one record is accepted with no items.
    const int first = skipFirst ? 1 : 0;
    for (int i = first; i < records.size(); ++i) {
        // A list finds its tracks by their play address, so a track without
        // one is none a list can hold.
        QScopedPointer<Entity_Music> music(PageMessage::musicFromRecord(records.at(i)));
        if (!music || music->upload_url.isEmpty())
            continue;
        music->musickey = QString::number(music->musicid);
        items->append(TrackConversion::itemFromMusic(*music));
    }
    // Tracks that were all refused are no message to take.
    return !items->isEmpty() || records.size() <= first;
}

bool PageTrackImporter::cutListName(const QString &pageText, QString *name)
{
    const int colon = pageText.indexOf(QLatin1Char(':'));
    const int brace = pageText.indexOf(QLatin1Char('}'));
    if (colon < 0 || brace < 0 || colon > brace)
        return false;
    // For {"a":"Rock"} the colon is at 4 and the brace at 11, so 4 characters are taken from
    // position 6, giving Rock. An empty value between the quotes gives length 0 and is refused
    // below.
    const QString cut = pageText.mid(colon + 2, brace - colon - 3);
    if (cut.isEmpty() || cut.size() > PageMessage::kMaxNameLength)
        return false;
    *name = cut;
    return true;
}

int PageTrackImporter::storeTracks(DatabaseManager *store, int folderId, const QString &newListName,
                                   const QList<PlayListItem *> &items)
{
    if (!store)
        return 0;
    // Every early return below leaves before commit(), so neither the new list nor the links made
    // so far are kept.
    StoreTransaction transaction(store->connection());
    if (!transaction.isActive())
        return 0;
    if (folderId == 0) {
        Entity_Folder folder;
        folder.folder_name = newListName;
        folder.music_count = 0;
        folderId = store->insertFolder(&folder);
        if (folderId <= 0)
            return 0;
    }
    // Catches an address repeated within the message itself. The check in takeTracks() cannot see
    // these, because none of them is stored at that point.
    QSet<QString> linked;
    for (PlayListItem *item : items) {
        const QString address = item->value(PlayListItem::UploadUrl);
        if (linked.contains(address))
            continue;
        linked.insert(address);
        // A link made meanwhile by the default-list job counts as made.
        if (!store->insertFolderMusicList(item, folderId) && !store->checkIsExistFolderMusic(folderId, address))
            return 0;
    }
    // For a new list, folderId now holds the id that insertFolder() returned.
    return transaction.commit() ? folderId : 0;
}

void PageTrackImporter::selectDefaultList(FoldersModel *column)
{
    if (!column)
        return;
    for (int row = 0; row < column->count(); ++row) {
        // FolderID() is compared as text, so the constant is converted to match.
        if (column->item(row)->FolderID() == QString::number(kDefaultList)) {
            column->setCurrent(row);
            return;
        }
    }
}

int PageTrackImporter::rowOf(const PlayListModel *list, const QString &playAddress)
{
    // The null test sits in the loop condition, so a missing list gives -1 just as an unmatched
    // address does.
    for (int row = 0; list && row < list->count(); ++row) {
        if (list->item(row)->value(PlayListItem::UploadUrl) == playAddress)
            return row;
    }
    return -1;
}
