#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

struct sqlite3;

// One statement of the schema with the values bound to its placeholders.
struct SqlStatement
{
    QString sql;
    QVariantList values;
};

// The file format of my.db.sqlite: table and index definitions and the rows a
// new file starts with. Names, column order, declared types and defaults are
// read by files of earlier versions and their backups, so they never change.
class DatabaseSchema
{
public:
    // Version stamped into the settings row by every upgrade.
    static constexpr int Version = 17;

    // Every creation and seed statement of a new file, in creation order:
    // each table is followed by its indexes and its seed rows.
    static QList<SqlStatement> creationStatements();

    // Pieces that files of earlier versions may lack.
    static QList<SqlStatement> transferTableStatements();
    static SqlStatement songWeeksTable();
    static SqlStatement deviceFolderRow();
    static SqlStatement realFileSizeColumn();
    static SqlStatement skinPictureColumn();
    static SqlStatement settingSeedRow();
    // Indexes on the play address of the tables looked up by it: a new file
    // has them, and the upgrade adds them to files of every version (an
    // index changes nothing an older program reads) where the table exists.
    static QList<SqlStatement> addressIndexes();
    static QStringList addressIndexTables();

    // The 37 columns of table "setting", in table order. Column names passed
    // in by callers are checked against this list (exact case) before they
    // are put into a statement.
    static const QStringList &settingColumns();
    static bool isSettingColumn(const QString &name);

    // The twenty columns that every music-row table carries after its key.
    static const QStringList &musicRowColumns();

    static QString deviceFolderName();

    // A table, or a column of one, that a new file has and another lacks.
    struct Gap
    {
        QString table;
        QString column;        // empty: the whole table is missing
        QString declaration;   // the column's type, default and constraint
        bool canAdd = true;    // false: a key column, which no ALTER TABLE adds
    };
    // What the file open on handle lacks of the tables and columns a new
    // file holds; extra tables and columns are the file's own business.
    // ok is false, and nothing is returned, when the catalogue cannot be
    // read. Names compare as SQLite compares them, without case.
    static QList<Gap> gapsIn(sqlite3 *handle, bool *ok);
    // What makes a missing table again as a new file has it: the table, its
    // indexes and its seed rows. Run only where the table is missing, so
    // the seed rows never come twice.
    static QList<SqlStatement> tableStatements(const QString &table);
    static SqlStatement addColumn(const Gap &gap);
};
