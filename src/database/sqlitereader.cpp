#include "database/sqlitereader.h"

#include "database/sqlitehandle.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace {

bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    switch (int(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    default: {
        if (value.isNull())
            return sqlite3_bind_null(statement, index) == SQLITE_OK;
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), text.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    }
}

} // namespace

SqliteReader::SqliteReader(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    const QByteArray text = sql.toUtf8();
    m_statement = SqliteHandle::prepare(SqliteHandle::of(db), text.constData(), text.size());
    if (!m_statement)
        return;
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(m_statement, i + 1, values.at(i))) {
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
    }
    m_columns = sqlite3_column_count(m_statement);
    m_texts.reset(m_columns);
}

SqliteReader::~SqliteReader()
{
    sqlite3_finalize(m_statement);
}

bool SqliteReader::isValid() const
{
    return m_statement;
}

bool SqliteReader::next()
{
    m_lastStep = m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
    return m_lastStep == SQLITE_ROW;
}

bool SqliteReader::atEnd() const
{
    return m_lastStep == SQLITE_DONE;
}

QString SqliteReader::text(int column)
{
    return text(column, -1);
}

QString SqliteReader::text(int column, int sameAs)
{
    if (!m_statement || column < 0 || column >= m_columns)
        return QString();
    return m_texts.text(column, cell(column), sameAs);
}

int SqliteReader::columnCount() const
{
    return m_columns;
}

CellTexts::Cell SqliteReader::cell(int column) const
{
    CellTexts::Cell out;
    if (!m_statement || column < 0 || column >= m_columns)
        return out;
    // One call into the statement for the cell, then its type and content
    // from the value itself: the column calls would each enter and leave
    // the connection again, three times a cell. The value is read here at
    // once, on the connection's own thread, before the statement steps on.
    sqlite3_value *value = sqlite3_column_value(m_statement, column);
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        break;
    case SQLITE_FLOAT:
        out.type = CellTexts::Cell::Real;
        out.real = sqlite3_value_double(value);
        break;
    case SQLITE_INTEGER:
        out.type = CellTexts::Cell::Integer;
        out.number = sqlite3_value_int64(value);
        break;
    default:
        // Text, and blobs as their bytes (read as UTF-8, what
        // QVariant::toString() gives for them). Most cells of a list's rows
        // are empty: their size alone answers.
        out.type = CellTexts::Cell::Text;
        out.size = sqlite3_value_bytes(value);
        if (out.size > 0)
            out.bytes = reinterpret_cast<const char *>(sqlite3_value_text(value));
        break;
    }
    return out;
}
