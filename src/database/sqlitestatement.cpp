#include "database/sqlitestatement.h"

#include "database/sqlitehandle.h"
#include "database/storefull.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>


SqliteStatement::SqliteStatement(const QSqlDatabase &db, const char *sql)
    : m_handle(SqliteHandle::of(db)), m_statement(SqliteHandle::prepare(m_handle, sql))
{
    if (!m_statement)
        return;
    m_texts.resize(sqlite3_bind_parameter_count(m_statement));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::isValid() const
{
    return m_statement;
}

bool SqliteStatement::bindText(int index, const QString &text)
{
    if (!m_statement || index < 0 || index >= m_texts.size())
        return false;
    // SQLite reads the bytes when the statement runs, so they stay here
    // until the placeholder is bound again. A null QByteArray's data is "",
    // so an empty text is bound as text, not as null.
    QByteArray &bytes = m_texts[index];
    // Most texts (paths, numbers, keys) are ASCII: they are copied into the
    // buffer the placeholder had, which saves an allocation per value.
    const int size = text.size();
    const QChar *chars = text.constData();
    bool ascii = true;
    bytes.resize(size);
    char *out = bytes.data();
    for (int i = 0; i < size && ascii; ++i) {
        const ushort unit = chars[i].unicode();
        ascii = unit < 0x80;
        out[i] = static_cast<char>(unit);
    }
    if (!ascii)
        bytes = text.toUtf8();
    return sqlite3_bind_text(m_statement, index + 1, bytes.constData(), bytes.size(), SQLITE_STATIC) == SQLITE_OK;
}

bool SqliteStatement::bindInteger(int index, qint64 value)
{
    if (!m_statement || index < 0 || index >= m_texts.size())
        return false;
    m_texts[index].clear();
    return sqlite3_bind_int64(m_statement, index + 1, value) == SQLITE_OK;
}

bool SqliteStatement::run()
{
    if (!m_statement)
        return false;
    int result = sqlite3_step(m_statement);
    while (result == SQLITE_ROW)
        result = sqlite3_step(m_statement);
    sqlite3_reset(m_statement);
    StoreFull::noteCode(result);
    return result == SQLITE_DONE;
}

bool SqliteStatement::firstText(bool *found, QString *text)
{
    *found = false;
    if (!m_statement)
        return false;
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        *found = true;
        if (text) {
            const auto *bytes = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, 0));
            *text = QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, 0));
        }
    }
    sqlite3_reset(m_statement);
    StoreFull::noteCode(result);
    return result == SQLITE_ROW || result == SQLITE_DONE;
}

int SqliteStatement::changes() const
{
    return m_handle ? sqlite3_changes(m_handle) : 0;
}
