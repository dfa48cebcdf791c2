/*
 * Gets the raw handle under a Qt connection and compiles statements on it.
 */
#include "database/sqlitehandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *SqliteHandle::of(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // constData is untyped, so the type name must match before the cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

sqlite3_stmt *SqliteHandle::prepare(sqlite3 *handle, const char *sql, int size)
{
    sqlite3_stmt *statement = nullptr;
    if (!handle || sqlite3_prepare_v2(handle, sql, size, &statement, nullptr) != SQLITE_OK) {
        // A null handle arrives here too; finalizing null does nothing.
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}
