#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/musicrows.h"
#include "database/storetransaction.h"
#include "playback/playlistitem.h"

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

struct Window
{
    bool valid = false;
    bool everything = false;
    QString from;   // inclusive "yyyy-MM-dd" bounds
    QString to;
};

// How many days back from today each code reaches. Deleting from the
// longest window reaches further back than listing it: rows that only the
// list of all plays shows go with it.
Window windowFor(int code, const QDate &today, bool forDelete)
{
    Window w;
    int from = 0;
    int to = 0;
    switch (code) {
    case -1:
        w.valid = true;
        w.everything = true;
        return w;
    case -2: from = 0; to = 0; break;
    case -3: from = 1; to = 1; break;
    case -4: from = 7; break;
    case -5: from = 30; break;
    case -6: from = forDelete ? 300 : 90; break;
    default:
        return w;
    }
    w.valid = true;
    w.from = today.addDays(-from).toString(kDateFormat);
    w.to = today.addDays(-to).toString(kDateFormat);
    return w;
}

} // namespace

bool DatabaseManager::insertMusicRecent(PlayListItem *item)
{
    QVariantList values;
    if (!item || !MusicRows::valuesFromItem(*item, &values))
        return false;
    const QString day = today().toString(kDateFormat);
    const QString address = values.at(MusicRows::W_upload_url).toString();

    // Today's earlier row of this address goes and the new one comes in one
    // step, so a failed insert keeps the earlier row.
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    // "+play_date" keeps SQLite on the address index: the date index would
    // read every play of the day, and a day of many plays would make each
    // new one slower.
    execute(QStringLiteral("DELETE FROM recent_music_list WHERE upload_url = ? AND +play_date = ?"), {address, day});
    values << day;
    if (!execute(QStringLiteral("INSERT INTO recent_music_list (%1, play_date) VALUES (%2)")
                     .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount + 1)),
                 values))
        return false;
    return transaction.commit();
}

QList<PlayListItem *> DatabaseManager::getMusicRecentList(int code)
{
    QList<PlayListItem *> items;
    const Window w = windowFor(code, today(), false);
    if (!w.valid)
        return items;
    QSqlQuery q;
    const QString columns = MusicRows::selectColumns();
    const bool ok = w.everything
        ? select(q, QStringLiteral("SELECT %1 FROM recent_music_list ORDER BY id DESC").arg(columns))
        : select(q, QStringLiteral("SELECT %1 FROM recent_music_list WHERE play_date >= ? AND play_date <= ? "
                                   "ORDER BY id DESC").arg(columns),
                 {w.from, w.to});
    if (!ok)
        return items;
    while (q.next())
        items << MusicRows::readItem(q, 0, items.size() + 1);
    return items;
}

bool DatabaseManager::deleteMusicRecent(QString musickey, int code)
{
    const Window w = windowFor(code, today(), true);
    if (!w.valid)
        return false;
    if (w.everything)
        return execute(QStringLiteral("DELETE FROM recent_music_list WHERE musickey = ?"), {text(musickey)});
    if (musickey.isEmpty())
        return execute(QStringLiteral("DELETE FROM recent_music_list WHERE play_date >= ? AND play_date <= ?"),
                       {w.from, w.to});
    return execute(QStringLiteral("DELETE FROM recent_music_list WHERE musickey = ? AND play_date >= ? AND play_date <= ?"),
                   {musickey, w.from, w.to});
}

bool DatabaseManager::clearMusicRecent()
{
    return execute(QStringLiteral("DELETE FROM recent_music_list"));
}

bool DatabaseManager::clearMusicRecent(int code)
{
    const Window w = windowFor(code, today(), false);
    if (!w.valid)
        return false;
    if (w.everything)
        return clearMusicRecent();
    return execute(QStringLiteral("DELETE FROM recent_music_list WHERE play_date >= ? AND play_date <= ?"), {w.from, w.to});
}

bool DatabaseManager::deleteMusicRecentList(const QStringList &musickeys, int code)
{
    StoreTransaction transaction(connection());
    if (!transaction.isActive())
        return false;
    for (const QString &musickey : musickeys) {
        // An empty key would name every play of the range.
        if (musickey.isEmpty())
            continue;
        if (!deleteMusicRecent(musickey, code))
            return false;
    }
    return transaction.commit();
}

int DatabaseManager::getMusicRecentCount(int code)
{
    const Window w = windowFor(code, today(), true);
    if (!w.valid)
        return 0;
    QSqlQuery q;
    const bool ok = w.everything
        ? select(q, QStringLiteral("SELECT count(*) FROM recent_music_list"))
        : select(q, QStringLiteral("SELECT count(*) FROM recent_music_list WHERE play_date >= ? AND play_date <= ?"),
                 {w.from, w.to});
    if (!ok || !q.next())
        return 0;
    return q.value(0).toInt();
}
