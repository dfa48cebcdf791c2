/*
 * Looks a path up in the local_url column of two tables with a single query; a closed store, an
 * empty path and a failed query all give false.
 */
#include "database/storedfiles.h"

#include <QSqlQuery>
#include <QVariant>

#include "database/databasemanager.h"

bool StoredFiles::isKnownLocalFile(const DatabaseManager *store, const QString &path)
{
    if (!store || path.isEmpty())
        return false;
    const QSqlDatabase db = store->connection();
    if (!db.isOpen())
        return false;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM local_music_list WHERE local_url = ?) "
                                      "OR EXISTS (SELECT 1 FROM musicdowned WHERE local_url = ?)")))
        return false;
    query.addBindValue(path);
    query.addBindValue(path);
    // The outer SELECT names no table, so it gives one row when either EXISTS holds and none
    // otherwise: next() is the answer.
    return query.exec() && query.next();
}
