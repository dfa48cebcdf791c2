/*
 * Opens a transaction or, when BEGIN is refused inside one, a savepoint, and records which in
 * m_mode. commit() and rollback() choose their statements by that mode and leave it at None, so
 * the destructor's rollback does nothing after either. Each statement goes through run(), which
 * also passes errors to StoreFull.
 */
#include "database/storetransaction.h"

#include "database/storefull.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QAtomicInteger<quint64> s_savepointSerial;

// SQLite's plain error (SQLITE_ERROR), which BEGIN gives inside a
// transaction; a busy file gives SQLITE_BUSY (5) instead.
const char kSqliteError[] = "1";

} // namespace

StoreTransaction::StoreTransaction(const QSqlDatabase &db)
    : m_db(db)
{
    if (!m_db.isOpen())
        return;
    QString code;
    if (run(QStringLiteral("BEGIN IMMEDIATE"), &code)) {
        m_mode = Own;
    } else if (code == QLatin1String(kSqliteError)) {
        // The atomic serial is shared by the process, so nested units get different names
        // (sonvi_sp_1, then sonvi_sp_2) and RELEASE cannot hit another unit's savepoint.
        m_savepoint = QStringLiteral("sonvi_sp_%1").arg(++s_savepointSerial);
        if (run(QStringLiteral("SAVEPOINT ") + m_savepoint))
            m_mode = Nested;
    }
}

StoreTransaction::~StoreTransaction()
{
    rollback();
}

bool StoreTransaction::isActive() const
{
    return m_mode != None;
}

bool StoreTransaction::commit()
{
    bool ok = false;
    switch (m_mode) {
    case None:
        return false;
    case Own:
        ok = run(QStringLiteral("COMMIT"));
        break;
    case Nested:
        ok = run(QStringLiteral("RELEASE ") + m_savepoint);
        break;
    }
    // A COMMIT that fails, on a busy file for instance, can leave the transaction open; rolling
    // back ends it, so that the connection can begin another.
    if (!ok) {
        rollback();
        return false;
    }
    m_mode = None;
    return true;
}

void StoreTransaction::rollback()
{
    const Mode mode = m_mode;
    m_mode = None;
    if (mode == Own) {
        run(QStringLiteral("ROLLBACK"));
    } else if (mode == Nested) {
        // ROLLBACK TO undoes the work but keeps the savepoint; RELEASE then removes it, while the
        // caller's transaction stays open.
        run(QStringLiteral("ROLLBACK TO ") + m_savepoint);
        run(QStringLiteral("RELEASE ") + m_savepoint);
    }
}

bool StoreTransaction::run(const QString &statement, QString *nativeCode)
{
    QSqlQuery q(m_db);
    const bool ok = q.exec(statement);
    if (!ok) {
        // A COMMIT is where a transaction's pages first go to the disk.
        StoreFull::note(q.lastError());
        if (nativeCode)
            *nativeCode = q.lastError().nativeErrorCode();
    }
    return ok;
}
