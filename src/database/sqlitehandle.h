#pragma once

class QSqlDatabase;
struct sqlite3;
struct sqlite3_stmt;

// The SQLite handle beneath an open Qt connection, for the store's readers and
// statements that talk to SQLite directly. Debian's driver uses the system's
// SQLite library, as this code does. Used on the connection's thread only.
namespace SqliteHandle {

// The handle of db; null when db is not open or not an SQLite connection.
sqlite3 *of(const QSqlDatabase &db);

// sql (size bytes of UTF-8, or up to its end when size is -1) prepared on
// handle; null, with nothing left to finalize, when it does not prepare.
sqlite3_stmt *prepare(sqlite3 *handle, const char *sql, int size = -1);

} // namespace SqliteHandle
