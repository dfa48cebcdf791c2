/*
 * Stores the cached votes of a piece of music in music_dingcai and the download folders in
 * psyfolder. Entity_Vote carries its numbers as text while the table holds integers, so insertVote
 * converts and checks them on the way in and getVote makes text of them on the way out. Both
 * inserts carry their duplicate check inside the statement, by musicid for a vote and by name for
 * a folder. What getVote and getPsyFolderList return is heap memory that nothing here keeps.
 */
#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/entity_folder.h"
#include "database/entity_vote.h"
#include "database/musicrows.h"

namespace {

// A counter of the vote record: empty text is 0, anything else must be a
// whole number.
bool counter(const QString &text, qint64 *value)
{
    // Lets a counter that was not filled in count as zero instead of being handed to the number
    // check.
    if (text.isEmpty()) {
        *value = 0;
        return true;
    }
    return MusicRows::wholeNumber(text, value);
}

} // namespace

// --- vote cache: music_dingcai -----------------------------------------------

Entity_Vote *DatabaseManager::getVote(qint64 musicid)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT musicid, ding, cai, renqi, download, n1, n2, n3, update_date FROM music_dingcai "
                                  "WHERE musicid = ? LIMIT 1"),
                {musicid})
        || !q.next())
        return nullptr;
    // The cells are read by position, so the order of the columns in the SELECT and the numbers
    // below have to change together.
    auto *vote = new Entity_Vote;
    vote->musicid = MusicRows::cellText(q.value(0));
    vote->ding = MusicRows::cellText(q.value(1));
    vote->cai = MusicRows::cellText(q.value(2));
    vote->renqi = MusicRows::cellText(q.value(3));
    vote->download = MusicRows::cellText(q.value(4));
    vote->n1 = MusicRows::cellText(q.value(5));
    vote->n2 = MusicRows::cellText(q.value(6));
    vote->n3 = MusicRows::cellText(q.value(7));
    vote->update_date = MusicRows::cellText(q.value(8));
    return vote;
}

bool DatabaseManager::Voted(qint64 musicid)
{
    // This changes a cached row and does not make one: without an earlier insertVote for the
    // musicid nothing is stored.
    return execute(QStringLiteral("UPDATE music_dingcai SET n1 = 1 WHERE musicid = ?"), {musicid});
}

bool DatabaseManager::insertVote(Entity_Vote *vote)
{
    if (!vote)
        return false;
    qint64 musicid = 0;
    // The id does not go through counter(), so an empty one is not turned into 0.
    if (!MusicRows::wholeNumber(vote->musicid, &musicid))
        return false;
    // The order must follow the column list of the INSERT, from ding to n3, because the values are
    // bound by position.
    const QString *texts[] = {&vote->ding, &vote->cai, &vote->renqi, &vote->download, &vote->n1, &vote->n2, &vote->n3};
    QVariantList values{musicid};
    for (const QString *t : texts) {
        qint64 n = 0;
        if (!counter(*t, &n))
            return false;
        values << n;
    }
    // The id is bound again for the WHERE clause: one id, seven counters and the date fill the
    // nine marks of the SELECT, and the tenth is the check.
    values << text(vote->update_date) << musicid;
    return insertedRow(QStringLiteral("INSERT INTO music_dingcai (musicid, ding, cai, renqi, download, n1, n2, n3, update_date) "
                                      "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM music_dingcai WHERE musicid = ?)"),
                       values);
}

bool DatabaseManager::deleteVote(qint64 musicid)
{
    return execute(QStringLiteral("DELETE FROM music_dingcai WHERE musicid = ?"), {musicid});
}

// --- download folders: psyfolder ---------------------------------------------

QList<Entity_Folder *> *DatabaseManager::getPsyFolderList()
{
    auto *list = new QList<Entity_Folder *>;
    QSqlQuery q;
    // The folder added last comes first. If the query fails, the caller gets the empty list and
    // not null.
    if (!select(q, QStringLiteral("SELECT id, folder_name FROM psyfolder ORDER BY id DESC")))
        return list;
    while (q.next()) {
        auto *folder = new Entity_Folder;
        folder->id = q.value(0).toLongLong();
        folder->folder_name = q.value(1).toString();
        list->append(folder);
    }
    return list;
}

int DatabaseManager::insertPsyFolder(Entity_Folder *folder)
{
    if (!folder)
        return 0;
    QVariant rowId;
    if (!insertedRow(QStringLiteral("INSERT INTO psyfolder (folder_name) SELECT ? "
                                    "WHERE NOT EXISTS (SELECT 1 FROM psyfolder WHERE folder_name = ?)"),
                     {text(folder->folder_name), text(folder->folder_name)}, &rowId))
        return 0;
    // 0 can stand for failure because the ids of psyfolder come from AUTOINCREMENT, which starts
    // at 1.
    return rowId.toInt();
}

bool DatabaseManager::deletePsyFolder(QString folder_name)
{
    return execute(QStringLiteral("DELETE FROM psyfolder WHERE folder_name = ?"), {text(folder_name)});
}
