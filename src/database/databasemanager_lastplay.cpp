#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/musicrows.h"
#include "database/sqlitereader.h"
#include "database/storetransaction.h"
#include "playback/playlistitem.h"

namespace {

// Whether the stored list reads back as exactly these rows (the written
// columns, in order, as the reader of the list sees them: null and empty
// text alike). A table that cannot be read counts as different.
bool storedRowsAre(const QSqlDatabase &db, const QList<QVariantList> &rows)
{
    SqliteReader stored(db, QStringLiteral("SELECT %1 FROM lastplay_music_list ORDER BY id ASC")
                                .arg(MusicRows::insertColumns()));
    if (!stored.isValid() || stored.columnCount() != MusicRows::WriteColumnCount)
        return false;
    for (const QVariantList &row : rows) {
        if (!stored.next())
            return false;
        for (int column = 0; column < MusicRows::WriteColumnCount; ++column) {
            if (stored.text(column) != row.at(column).toString())
                return false;
        }
    }
    // No row left, and not an error that cut the read short.
    return !stored.next() && stored.atEnd();
}

} // namespace

bool DatabaseManager::insertLastPlayMusicList(QList<PlayListItem *> items)
{
    if (!isOpen())
        return false;
    QList<QVariantList> rows;
    rows.reserve(items.size());
    bool last = false;
    for (PlayListItem *item : items) {
        QVariantList values;
        // A track without a numeric id or type cannot be stored; the others
        // of the list still are.
        last = item && MusicRows::valuesFromItem(*item, &values);
        if (last)
            rows << values;
    }
    // Every exit stores the playing list, which mostly is the one stored at
    // the exit before: reading a list of many thousand tracks back takes a
    // fraction of rewriting it, and a quit waited for that.
    if (storedRowsAre(connection(), rows))
        return last;

    // The old list goes and the new one comes in one transaction: an exit
    // that fails or is cut short here leaves the previous list whole, never
    // an empty or half list.
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    if (!execute(QStringLiteral("DELETE FROM lastplay_music_list")))
        return false;

    const QString insert = QStringLiteral("INSERT INTO lastplay_music_list (%1) VALUES (%2)")
                               .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount));
    for (const QVariantList &values : qAsConst(rows)) {
        if (!execute(insert, values))
            return false;
    }
    if (!transaction.commit())
        return false;
    return last;
}

QList<PlayListItem *> DatabaseManager::getLastPlayMusicList()
{
    QList<PlayListItem *> items;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT %1 FROM lastplay_music_list ORDER BY id ASC").arg(MusicRows::selectColumns())))
        return items;
    // Numbered from 0 here: the list comes back as the playing list, whose
    // current row is stored as an index.
    while (q.next())
        items << MusicRows::readItem(q, 0, items.size());
    return items;
}

