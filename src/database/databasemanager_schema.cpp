#include "database/databasemanager.h"

#include <QDebug>
#include <QFileInfo>
#include <QStringList>
#include <QSqlQuery>

#include "database/databasefile.h"
#include "database/databaseschema.h"
#include "database/sqlitehandle.h"
#include "utility/globalvariables.h"

namespace {

// Answer of a one-value query: the value, or an invalid QVariant when the
// statement failed or gave no row.
QVariant firstValue(QSqlQuery &q)
{
    return q.next() ? q.value(0) : QVariant();
}

const char kCountTable[] = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?";

// Commits the schema step's transaction. A commit SQLite refuses leaves the
// transaction open, and every later write of the program would then join it
// and be lost at exit: it is rolled back instead, and false returned.
bool endTransaction(QSqlDatabase &db)
{
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

} // namespace

bool DatabaseManager::createSonviTables()
{
    // A store that did not open has nothing worth a backup.
    if (!isOpen())
        return false;

    QVariant folderTables;
    {
        QSqlQuery q;
        if (select(q, QLatin1String(kCountTable), {QStringLiteral("folder")}))
            folderTables = firstValue(q);
    }
    // No answer at all: the file is in trouble that creating tables would
    // not mend, and seed rows would be added a second time to a file that
    // has them. Leave it, and its backup, alone.
    if (!folderTables.isValid())
        return false;

    if (folderTables.toInt() != 0) {
        // After a restore the backup already equals the file.
        if (!m_restored)
            m_startBackupDue = true;
        return true;
    }

    const QString bkPath = backupBesideFile();
    const bool backupExists = QFileInfo::exists(bkPath);
    bool backupIsGood = false;
    if (backupExists) {
        GlobalVariables::sendErrorMessage(QStringLiteral("ERROR: 1004 Database is gone. recreate database."));
        backupIsGood = DatabaseFile::isReadableDatabase(bkPath);
        if (backupIsGood) {
            // The backup holds the member's earlier lists and the next
            // backup step would replace it.
            const QString kept = keepBackupAside(bkPath);
            if (kept.isEmpty())
                qWarning() << "DatabaseManager: the schema was recreated; the backup is left as it is";
            else
                qWarning() << "DatabaseManager: the schema was recreated; the earlier backup is kept as" << kept;
        }
    }

    // One transaction: a start that stops half-way leaves no partial schema
    // that the presence test would take for a complete one. A statement that
    // fails does not stop the ones after it.
    QSqlDatabase db = connection();
    const bool inTransaction = db.transaction();
    runStatements(DatabaseSchema::creationStatements());
    if (inTransaction && !endTransaction(db)) {
        // Nothing was created; a backup of this file would hold no schema.
        qWarning() << "DatabaseManager: creating the schema failed:" << db.lastError().text();
        return false;
    }

    // Never put a freshly created, empty store over a good backup.
    if (!backupIsGood)
        m_startBackupDue = true;
    return false;
}

QString DatabaseManager::backupBesideFile()
{
    return QFileInfo(connection().databaseName()).absolutePath() + QStringLiteral("/my.db.bk");
}

QString DatabaseManager::keepBackupAside(const QString &bkPath)
{
    const QString kept = DatabaseFile::keepCopy(bkPath, QStringLiteral("kept"));
    if (kept.isEmpty())
        m_keepBackup = true;
    return kept;
}

bool DatabaseManager::holdsSchema()
{
    QSqlQuery q;
    return select(q, QLatin1String(kCountTable), {QStringLiteral("folder")}) && q.next() && q.value(0).toInt() > 0;
}

void DatabaseManager::updateDatabase()
{
    if (!isOpen())
        return;

    auto answer = [this](const QString &sql, const QVariantList &values) {
        QSqlQuery q;
        return select(q, sql, values) ? firstValue(q) : QVariant();
    };
    auto absent = [](const QVariant &count) { return count.isValid() && count.toInt() == 0; };

    QSqlDatabase db = connection();
    const bool inTransaction = db.transaction();

    if (absent(answer(QLatin1String(kCountTable), {QStringLiteral("transfer_music_list")})))
        runStatements(DatabaseSchema::transferTableStatements());

    if (absent(answer(QStringLiteral("SELECT count(*) FROM folder WHERE folder_name = ?"),
                      {DatabaseSchema::deviceFolderName()})))
        runStatements({DatabaseSchema::deviceFolderRow()});

    if (absent(answer(QLatin1String(kCountTable), {QStringLiteral("song_weeks")})))
        runStatements({DatabaseSchema::songWeeksTable()});

    const QVariant downlogSql = answer(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                       {QStringLiteral("musicdownlog")});
    if (downlogSql.isValid() && !downlogSql.toString().contains(QLatin1String("realfilesize"), Qt::CaseSensitive))
        runStatements({DatabaseSchema::realFileSizeColumn()});

    const QVariant skinSql = answer(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                    {QStringLiteral("skin")});
    if (skinSql.isValid() && !skinSql.toString().contains(QLatin1String("picture_path"), Qt::CaseSensitive))
        runStatements({DatabaseSchema::skinPictureColumn()});
    if (skinSql.isValid())
        pairStoredSkinPictures();

    // Songs and plays are looked up by their address on every add and
    // every play; without an index each look-up reads the whole table.
    const QStringList indexed = DatabaseSchema::addressIndexTables();
    const QList<SqlStatement> indexes = DatabaseSchema::addressIndexes();
    for (int i = 0; i < indexed.size(); ++i) {
        if (answer(QLatin1String(kCountTable), {indexed.at(i)}).toInt() > 0)
            runStatements({indexes.at(i)});
    }

    makeMissingSchema();

    // Without a row every later write of a setting would change nothing and
    // still report success; give such a file the row a new file starts with.
    if (absent(answer(QStringLiteral("SELECT count(*) FROM setting"), {})))
        runStatements({DatabaseSchema::settingSeedRow()});
    execute(QStringLiteral("UPDATE setting SET version = ?"), {DatabaseSchema::Version});

    if (inTransaction && !endTransaction(db))
        qWarning() << "DatabaseManager: upgrading the schema failed:" << db.lastError().text();
}

void DatabaseManager::makeMissingSchema()
{
    bool read = false;
    const QList<DatabaseSchema::Gap> gaps = DatabaseSchema::gapsIn(SqliteHandle::of(connection()), &read);
    if (!read || gaps.isEmpty())
        return;
    QStringList names;
    for (const DatabaseSchema::Gap &gap : gaps) {
        names << (gap.column.isEmpty() ? gap.table : gap.table + QLatin1Char('.') + gap.column);
        if (!gap.canAdd)
            m_schemaUnusable = true;
    }
    if (m_schemaUnusable) {
        qWarning() << "DatabaseManager: the file lacks what cannot be added to it:" << names.join(QLatin1String(", "));
        return;
    }

    // The backup may still hold the rows of what the file lost, and every
    // backup of this run would replace it with the mended file; keep a copy
    // that nothing replaces. After a restore the backup lacks the same.
    const QString bkPath = backupBesideFile();
    if (!m_restored && DatabaseFile::isReadableDatabase(bkPath)) {
        const QString kept = keepBackupAside(bkPath);
        if (!kept.isEmpty())
            qWarning() << "DatabaseManager: the backup from before the mend is kept as" << kept;
    }
    for (const DatabaseSchema::Gap &gap : gaps) {
        if (gap.column.isEmpty())
            runStatements(DatabaseSchema::tableStatements(gap.table));
        else
            runStatements({DatabaseSchema::addColumn(gap)});
    }
    qWarning() << "DatabaseManager: made again what the file lacked:" << names.join(QLatin1String(", "));
}

bool DatabaseManager::lacksSchema(sqlite3 *handle)
{
    bool read = false;
    const QList<DatabaseSchema::Gap> gaps = DatabaseSchema::gapsIn(handle, &read);
    return !read || !gaps.isEmpty();
}
