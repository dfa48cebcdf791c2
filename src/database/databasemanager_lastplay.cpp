#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/musicrows.h"
#include "database/storetransaction.h"
#include "playback/playlistitem.h"

bool DatabaseManager::insertLastPlayMusicList(QList<PlayListItem *> items)
{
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
    bool last = false;
    for (PlayListItem *item : items) {
        QVariantList values;
        // A track without a numeric id or type cannot be stored; the others
        // of the list still are.
        if (!item || !MusicRows::valuesFromItem(*item, &values)) {
            last = false;
            continue;
        }
        if (!execute(insert, values))
            return false;
        last = true;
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

