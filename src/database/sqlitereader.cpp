#include "database/sqlitereader.h"

#include "database/sqlitehandle.h"

#include <QLocale>
#include <QSqlDriver>

#include <cstring>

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

// Whether two cells' bytes are equal. The cells of a list are short texts
// compared some ten times a row: eight bytes at a time here, without a call.
inline bool sameBytes(const char *a, const char *b, int size)
{
    for (; size >= 8; a += 8, b += 8, size -= 8) {
        quint64 x;
        quint64 y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y)
            return false;
    }
    for (; size > 0; ++a, ++b, --size) {
        if (*a != *b)
            return false;
    }
    return true;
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
    m_last.resize(sqlite3_column_count(m_statement));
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
    return m_statement && sqlite3_step(m_statement) == SQLITE_ROW;
}

QString SqliteReader::decimalText(qint64 number)
{
    QChar digits[20];
    int first = 20;
    // The magnitude as unsigned, which the smallest number also has.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        digits[--first] = QLatin1Char(char('0' + rest % 10));
        rest /= 10;
    } while (rest);
    if (number < 0)
        digits[--first] = QLatin1Char('-');
    return QString(digits + first, 20 - first);
}

QString SqliteReader::text(int column)
{
    return text(column, -1);
}

QString SqliteReader::text(int column, int sameAs)
{
    if (!m_statement || column < 0 || column >= m_last.size())
        return QString();
    // One call into the statement for the cell, then its type and content
    // from the value itself: the column calls would each enter and leave
    // the connection again, three times a cell. The value is read here at
    // once, on the connection's own thread, before the statement steps on.
    sqlite3_value *cell = sqlite3_column_value(m_statement, column);
    LastCell &last = m_last[column];
    switch (sqlite3_value_type(cell)) {
    case SQLITE_NULL:
        return QStringLiteral("");
    case SQLITE_FLOAT:
        // As QVariant gives a double.
        return QString::number(sqlite3_value_double(cell), 'g', QLocale::FloatingPointShortest);
    case SQLITE_INTEGER: {
        // Decimal, as QVariant gives a 64-bit integer.
        const qint64 number = sqlite3_value_int64(cell);
        if (!last.isNumber || last.number != number) {
            last.text = decimalText(number);
            last.number = number;
            last.isNumber = true;
        }
        return last.text;
    }
    default:
        break;
    }
    // Blobs come as their bytes read as UTF-8, what QVariant::toString()
    // gives for them. Most cells of a list's rows are empty: their size
    // alone answers.
    const int size = sqlite3_value_bytes(cell);
    if (size <= 0)
        return QStringLiteral("");
    const char *bytes = reinterpret_cast<const char *>(sqlite3_value_text(cell));
    if (!bytes)
        return QStringLiteral("");
    if (!last.isNumber && last.bytes.size() == size && sameBytes(last.bytes.constData(), bytes, size))
        return last.text;
    // The buffer keeps its room from row to row, so this copy allocates only
    // when a text is longer than any before it.
    last.bytes.resize(size);
    std::memcpy(last.bytes.data(), bytes, size_t(size));
    last.isNumber = false;
    if (sameAs >= 0 && sameAs < m_last.size() && sameAs != column) {
        // The other column's cell of this row, as read just before: its
        // bytes, or for a number its decimal text, which is ASCII (so equal
        // bytes read as Latin-1 are the same digits).
        const LastCell &other = m_last.at(sameAs);
        const bool equal = other.isNumber ? other.text == QLatin1String(bytes, size)
                                          : other.bytes.size() == size && sameBytes(other.bytes.constData(), bytes, size);
        if (equal) {
            last.text = other.text;
            return last.text;
        }
    }
    last.text = QString::fromUtf8(bytes, size);
    return last.text;
}
