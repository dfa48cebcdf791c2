#pragma once

// Helpers shared by the store's tests: a private home for each test program,
// a clean data folder per test, and a look at a database file through a
// connection of the test's own (never the store's).

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include "database/databasemanager.h"
#include "utility/globalvariables.h"

namespace DbTest {

// Points HOME and the XDG folders at dir before anything asks
// QStandardPaths, and every service role at a closed loopback port (a test
// that wants the reports passes its fake service's address). False, and
// nothing changed, when dir could not be made.
inline bool useHome(const QTemporaryDir &dir, const QString &serviceBase = QStringLiteral("http://127.0.0.1:9"))
{
    if (!dir.isValid())
        return false;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("SONVI_SERVICE_BASE", serviceBase.toUtf8());
    GlobalVariables::initServiceAddresses();
    return true;
}

inline QString dataFolder()
{
    return DatabaseManager::dataFolder();
}

inline void clearDataFolder()
{
    QDir(dataFolder()).removeRecursively();
}

inline QString dbPath()
{
    return DatabaseManager::databaseFilePath();
}

inline QString bkPath()
{
    return DatabaseManager::backupFilePath();
}

// A connection of the test's own to a file, closed and removed on scope exit.
class Peek
{
public:
    explicit Peek(const QString &path)
        : m_name(QStringLiteral("peek_%1").arg(++serial()))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        db.open();
    }
    ~Peek()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    bool exec(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        return q.exec();
    }
    bool execAll(const QStringList &statements) const
    {
        bool ok = true;
        for (const QString &s : statements)
            ok = exec(s) && ok;
        return ok;
    }
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(db());
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return QVariant();
        return q.value(0);
    }
    int count(const QString &table) const
    {
        const QVariant v = value(QStringLiteral("SELECT count(*) FROM %1").arg(table));
        return v.isValid() ? v.toInt() : -1;
    }
    // Rows as "a|b|c" lines, NULL spelt out, in the order of the statement.
    QStringList rows(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(db());
        if (!q.exec(sql))
            return {QStringLiteral("error: ") + sql};
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Tables (without SQLite's own) with their creation text and columns,
    // and every index, in name order: what a reader of the file format
    // relies on.
    QStringList schema() const
    {
        QStringList out;
        const QStringList tables = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        for (const QString &table : tables) {
            const QString sql = value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {table}).toString();
            out << QStringLiteral("table %1%2").arg(table, sql.contains(QLatin1String("AUTOINCREMENT"))
                                                                  ? QStringLiteral(" autoincrement") : QString());
            out << QStringLiteral("  sql ") + sql;
            QSqlQuery q(db());
            q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            while (q.next()) {
                QString line = QStringLiteral("  %1 %2").arg(q.value(1).toString(), q.value(2).toString());
                if (q.value(3).toInt())
                    line += QStringLiteral(" notnull");
                if (!q.value(4).isNull())
                    line += QStringLiteral(" default=") + q.value(4).toString();
                if (q.value(5).toInt())
                    line += QStringLiteral(" pk");
                out << line;
            }
        }
        const QStringList indexes = column(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
        for (const QString &index : indexes) {
            const QString table = value(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = ?"), {index}).toString();
            bool unique = false;
            QSqlQuery list(db());
            list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(table));
            while (list.next()) {
                if (list.value(1).toString() == index)
                    unique = list.value(2).toInt();
            }
            const QStringList columns = column(QStringLiteral("SELECT name FROM pragma_index_info('%1') ORDER BY seqno").arg(index));
            out << QStringLiteral("index %1 on %2(%3)%4").arg(index, table, columns.join(QLatin1Char(',')),
                                                              unique ? QStringLiteral(" unique") : QString());
            out << QStringLiteral("  sql ")
                       + value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = ?"), {index}).toString();
        }
        return out;
    }

private:
    QStringList column(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(db());
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    static QAtomicInteger<int> &serial()
    {
        static QAtomicInteger<int> s;
        return s;
    }
    QString m_name;
};

// A new store started on an empty data folder, as at the first start.
inline bool startFreshStore(QScopedPointer<DatabaseManager> &store)
{
    clearDataFolder();
    store.reset(new DatabaseManager);
    return store->start();
}

// Makes every commit of the store's own connection fail once its work has
// fired `event` (e.g. "INSERT ON folder_music_list"): the trigger breaks a
// deferred foreign key, which SQLite checks only at COMMIT.
inline bool failCommitsAfter(DatabaseManager &store, const QString &event)
{
    QSqlQuery pragma(store.database);
    if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return false;
    Peek peek(dbPath());
    return peek.execAll(
        {QStringLiteral("CREATE TABLE IF NOT EXISTS commit_guard_parent (id INTEGER PRIMARY KEY)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS commit_guard (parent INTEGER REFERENCES commit_guard_parent(id) "
                        "DEFERRABLE INITIALLY DEFERRED)"),
         QStringLiteral("CREATE TRIGGER commit_breaker AFTER %1 BEGIN INSERT INTO commit_guard VALUES (1); END")
             .arg(event)});
}

// True when the store's own connection is in no transaction: a write made
// now lands at once instead of joining work that will never be committed.
inline bool noOpenTransaction(DatabaseManager &store)
{
    QSqlQuery q(store.database);
    if (!q.exec(QStringLiteral("BEGIN")))
        return false;
    return q.exec(QStringLiteral("ROLLBACK"));
}

// The rows of a table of the store's file, counted through a connection of
// the test's own.
inline int count(const QString &table)
{
    return Peek(dbPath()).count(table);
}

} // namespace DbTest
