#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVector>

struct sqlite3;
struct sqlite3_stmt;

// One statement prepared on the SQLite handle beneath a Qt connection and run
// many times with new values: a batch of thousands of rows binds its texts as
// UTF-8 straight into SQLite, without Qt's driver turning every value into a
// QVariant, a UTF-16 copy and a placeholder look-up on the way.
//
// The statement is reset after each run (rows read or not), so that a COMMIT
// on the same connection never waits on it. Bound values stay until they are
// bound again.
//
// The handle is the one Qt's driver opened (Debian's driver uses the system's
// SQLite library, as this code does). Used on the connection's thread only,
// like the connection.
class SqliteStatement
{
public:
    SqliteStatement(const QSqlDatabase &db, const char *sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    // False when the connection is not open, has no SQLite handle or the
    // statement did not prepare.
    bool isValid() const;

    // Placeholders count from 0, as in QSqlQuery. Text is never bound as
    // null: a null QString is stored as empty text.
    bool bindText(int index, const QString &text);
    bool bindInteger(int index, qint64 value);

    // Runs a statement that returns no rows; true when it completed.
    bool run();
    // Runs a query for its first row: true when the query completed, with
    // *found telling whether it gave a row and *text (when given) that row's
    // first column as text (empty for null); false when it failed.
    bool firstText(bool *found, QString *text = nullptr);
    // Rows the last run() inserted, changed or deleted.
    int changes() const;

private:
    sqlite3 *m_handle = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QVector<QByteArray> m_texts;   // bound texts, alive as long as bound
};
