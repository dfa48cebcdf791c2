#include "database/databasemanager.h"

#include <QSqlQuery>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// The Sunday that ends the week before today's (weeks run Monday to Sunday).
QDate previousWeekEnd(const QDate &today)
{
    return today.addDays(-today.dayOfWeek());
}

} // namespace

bool DatabaseManager::insertWeekSong(QString musicid)
{
    const QDate day = today();
    execute(QStringLiteral("DELETE FROM song_weeks WHERE datex <= ?"), {previousWeekEnd(day).toString(kDateFormat)});
    return execute(QStringLiteral("INSERT INTO song_weeks (musicid, datex) VALUES (?, ?)"),
                   {text(musicid), day.toString(kDateFormat)});
}

int DatabaseManager::getWeekSongs()
{
    // Only this week's rows: the rows of earlier weeks stay in the table
    // until the next play of the new week removes them.
    const QDate weekEnd = previousWeekEnd(today()).addDays(7);
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT count(*) FROM song_weeks WHERE datex > ? AND datex <= ?"),
                {weekEnd.addDays(-7).toString(kDateFormat), weekEnd.toString(kDateFormat)})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}
