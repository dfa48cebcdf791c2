#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include "database/celltexts.h"

struct sqlite3_stmt;

// The rows of one SELECT read straight from the SQLite handle beneath a Qt
// connection. Qt's driver asks SQLite for every text as UTF-16, which SQLite
// converts a character at a time before Qt copies it again; this turns
// SQLite's own UTF-8 into QString in one pass, and integers straight into
// their decimal text, which for a list of many thousand tracks is most of
// the reading. A cell equal to the same column's cell in the row before is
// handed out as that row's QString (shared, not copied): the rows of a list
// repeat most of their columns.
//
// The handle is the one Qt's driver opened (Debian's driver uses the
// system's SQLite library, as this code does).
//
// Used on the connection's thread only, like the connection.
class SqliteReader
{
public:
    // Prepares sql on db and binds values in order (whole numbers as
    // integers, anything else as text).
    SqliteReader(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    ~SqliteReader();
    SqliteReader(const SqliteReader &) = delete;
    SqliteReader &operator=(const SqliteReader &) = delete;

    // False when the connection is not open, has no SQLite handle or the
    // statement did not prepare or bind.
    bool isValid() const;
    // Steps to the next row; false at the end, and on an error.
    bool next();
    // Whether the last next() went past the last row, not into an error.
    bool atEnd() const;
    // A column of the current row as the text a QSqlQuery value gives with
    // toString(), and empty text for null.
    QString text(int column);
    // The same, for a column that often repeats another one of its row:
    // when the cell equals the one last read from column sameAs (read it
    // first), that one's string.
    QString text(int column, int sameAs);
    // A column of the current row as SQLite holds it: its bytes stay valid
    // until the reader steps on.
    CellTexts::Cell cell(int column) const;
    int columnCount() const;

    static QString decimalText(qint64 number) { return CellTexts::decimalText(number); }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_columns = 0;
    int m_lastStep = 0;
    CellTexts m_texts;
};
