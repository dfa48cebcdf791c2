/*
 * Describes the tables of the database once and uses that description both to make a new file and
 * to check an existing one. creationStatements gives the tables, indexes and first rows in the
 * order they must run. madeTables reads that list back into tables and columns, and gapsIn
 * compares them with what SQLite reports for a file. A gap is then closed with tableStatements
 * when the whole table is missing, or with addColumn for one column. The remaining methods give
 * single pieces that an upgrade needs by themselves.
 */
#include "database/databaseschema.h"

#include <QSet>

#include <cstddef>

#include <sqlite3.h>

#include "database/sqlitehandle.h"

namespace {

// The declaration goes into CREATE TABLE and, for a missing column, into ALTER TABLE ADD COLUMN as
// well. SQLite accepts a NOT NULL column there only with a default that is not NULL, which is why
// filelength has DEFAULT 0.
struct ColumnDef
{
    const char *name;
    const char *declaration;   // declared type, default and constraint
};

// The order counts: musicRowTable cuts this list by position, with HYhomeID as number 18, sortkey
// as 19 and filelength as 20.
const ColumnDef kMusicRowColumns[] = {
    {"musicid", "INTEGER"},
    {"name", "TEXT"},
    {"playtime", "TEXT"},
    {"filesize", "TEXT"},
    {"uploadhy", "TEXT"},
    {"downdjbi", "TEXT"},
    {"TuiJian", "TEXT"},
    {"status", "TEXT"},
    {"upload_url", "TEXT"},
    {"local_url", "TEXT"},
    {"local_folder", "TEXT"},
    {"format", "TEXT"},
    {"Album", "TEXT"},
    {"musickey", "TEXT"},
    {"ding", "TEXT"},
    {"cai", "TEXT"},
    {"musictype", "INTEGER"},
    {"HYhomeID", "TEXT"},
    {"sortkey", "NVARCHAR(50)"},
    {"filelength", "INTEGER DEFAULT 0 NOT NULL"},
};
// Most music tables follow this count when a column is added. recent_music_list uses the written
// numbers 18, 19 and 20, so its slices have to be adjusted by hand.
constexpr int kMusicRowColumnCount = int(sizeof(kMusicRowColumns) / sizeof(kMusicRowColumns[0]));

// Also the list of names that isSettingColumn accepts, so a column added here becomes a valid
// setting name at once. The table has no key column.
const ColumnDef kSettingColumns[] = {
    {"version", "int DEFAULT 1"},
    {"currentuser_name", "varchar(200)"},
    {"password", "varchar(200)"},
    {"autologin", "INTEGER"},
    {"skin_name", "varchar(20)"},
    {"eq_name", "varchar(200)"},
    {"opacity", "int DEFAULT 0"},
    {"playing_music_type", "varchar(200)"},
    {"login_start", "bool DEFAULT 0"},
    {"close_exit", "bool DEFAULT 0"},
    {"news_showing", "INTEGER DEFAULT 2"},
    {"auto_start", "bool DEFAULT 0"},
    {"default_player", "bool DEFAULT 0"},
    {"voice_option", "bool DEFAULT 0"},
    {"option_in", "INTEGER DEFAULT 0"},
    {"option_out", "INTEGER DEFAULT 0"},
    {"download_folder", "TEXT"},
    {"cache_folder", "TEXT"},
    {"auto_cache", "bool DEFAULT 1"},
    {"auto_cache_size", "INTEGER DEFAULT 0"},
    {"download_thread_count", "INTEGER DEFAULT 2"},
    {"voice_volumn", "INTEGER DEFAULT 100"},
    {"mute", "INTEGER DEFAULT 1"},
    {"key_set_ver", "TEXT"},
    {"days", "INTEGER"},
    {"pid", "TEXT"},
    {"playmode", "INTEGER DEFAULT 1"},
    {"lastlogindate", "TEXT"},
    {"vipexpirealert", "bool DEFAULT 0"},
    {"lastvipmentiondate", "TEXT"},
    {"downloaded64kcount", "INTEGER DEFAULT 0 NOT NULL"},
    {"downloadeddate", "TEXT"},
    {"lastdisplaynews", "TEXT"},
    {"opacity_mini", "int DEFAULT 0"},
    {"lasttab", "int"},
    {"lasttab_id", "int"},
    {"lasttab_musicid", "int"},
};

// declaredColumns recognises a key column by the words PRIMARY KEY in this text.
const char kKey[] = "INTEGER PRIMARY KEY AUTOINCREMENT";

// For psyfolder this gives "id INTEGER PRIMARY KEY AUTOINCREMENT, folder_name TEXT".
// declaredColumns splits the text at the same ", " and at the first space of each part, so the two
// must change together.
QString columnList(const QList<ColumnDef> &columns)
{
    QStringList parts;
    for (const ColumnDef &c : columns)
        parts << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(c.declaration));
    return parts.join(QStringLiteral(", "));
}

// Taking the array by reference keeps its length N, which the loop needs; as a pointer it would be
// lost.
template <std::size_t N>
QStringList columnNames(const ColumnDef (&columns)[N])
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << QString::fromLatin1(c.name);
    return names;
}

SqlStatement plain(const QString &sql)
{
    // The empty second part means that the statement has no values to bind.
    return SqlStatement{sql, {}};
}

SqlStatement createTable(const QString &table, const QList<ColumnDef> &columns)
{
    // madeTables and declaredColumns rely on this form: the text starts with "CREATE TABLE ", the
    // name is the third word, and the closing bracket is the last character.
    return plain(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columnList(columns)));
}

// The text starts with "CREATE INDEX" or "CREATE UNIQUE INDEX", so madeTables does not take it for
// a new table.
SqlStatement createIndex(const QString &index, const QString &table, const QString &column, bool unique = false)
{
    return plain(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                     .arg(unique ? QStringLiteral("UNIQUE ") : QString(), index, table, column));
}

// Added to files of every version by the upgrade as well, hence "IF NOT
// EXISTS" (which the file's schema text does not keep).
SqlStatement addressIndex(const QString &table)
{
    // The table name is used twice: local_music_list gets the index local_music_list_upload_url.
    return plain(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_upload_url ON %1 (upload_url)").arg(table));
}

QList<ColumnDef> musicColumns(int from, int to)   // 1-based, inclusive
{
    QList<ColumnDef> out;
    // The numbers start at 1 and the array at 0, so 1 to 18 reads elements 0 to 17. A number
    // outside 1 to kMusicRowColumnCount would read beyond the array.
    for (int i = from; i <= to; ++i)
        out << kMusicRowColumns[i - 1];
    return out;
}

// A music-row table: key, the twenty columns (with the extra columns the
// table needs slotted in), then its three indexes on musickey, sortkey and
// local_url.
QList<SqlStatement> musicRowTable(const QString &table)
{
    QList<ColumnDef> columns{{"id", kKey}};
    // Here play_date stands between HYhomeID and sortkey. In musicdownlog, realfilesize comes
    // last, which is also where ALTER TABLE puts it when realFileSizeColumn adds it to an older
    // file.
    if (table == QLatin1String("recent_music_list")) {
        columns << musicColumns(1, 18) << ColumnDef{"play_date", "DATE"} << musicColumns(19, 20);
    } else {
        columns << musicColumns(1, kMusicRowColumnCount);
        if (table == QLatin1String("musicdownlog"))
            columns << ColumnDef{"realfilesize", "INTEGER DEFAULT 0 NOT NULL"};
    }
    QList<SqlStatement> out{createTable(table, columns)};
    // SQLite wants index names to be unique in the whole database, not just within one table, so
    // the table's name is put in front.
    out << createIndex(table + QStringLiteral("_musickey"), table, QStringLiteral("musickey"))
        << createIndex(table + QStringLiteral("_sortkey"), table, QStringLiteral("sortkey"))
        << createIndex(table + QStringLiteral("_url"), table, QStringLiteral("local_url"));
    return out;
}

SqlStatement folderRow(const QString &name, int sortid)
{
    // A new folder starts with a music_count of 0. The name is bound as a value, so quotes in it
    // need no care.
    return SqlStatement{QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES (?, 0, ?)"),
                        {name, sortid}};
}

// The ten bands are stored in eq1 to eq10 in this order.
struct EqPreset
{
    const char *icon;
    const char *name;   // UTF-8
    int bands[10];
};

// No two presets may have the same name, because eq_info has a unique index on it and the second
// insert would fail. The rows are inserted in this order, so it also decides their ids.
const EqPreset kEqPresets[] = {
    {"default", "默认", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"club", "俱乐部", {0, 0, 4, 6, 6, 6, 4, 0, 0, 0}},
    {"dance", "舞曲", {10, 7, 2, 0, 0, -6, -8, -8, 0, 0}},
    {"fullbass", "重低音", {14, 14, 14, 8, 4, -4, -9, -10, -11, -11}},
    {"fulltreble", "高音", {-10, -10, -10, -5, 3, 11, 16, 16, 16, 17}},
    {"fullbasstreble", "高低音", {7, 6, 0, -8, -5, 2, 9, 11, 12, 12}},
    {"headphones", "耳机", {5, 10, 5, -4, 0, -6, -8, -8, 0, 0}},
    {"largehall", "音乐厅", {10, 10, 6, 6, 0, -5, -5, -5, 0, 0}},
    {"live", "现场", {-5, 0, 4, 5, 6, 6, 4, 3, 3, 2}},
    {"party", "派对", {7, 7, 0, 0, 0, 0, 0, 0, 7, 7}},
    {"pop", "流行", {-2, 5, 7, 8, 5, -1, -3, -3, -2, -2}},
    {"reggae", "雷吉", {0, 0, -1, -6, 0, -7, -7, 0, 0, 0}},
    {"rock", "摇滚", {8, 5, -6, -8, -4, 4, 9, 11, 11, 11}},
    {"soft", "轻柔", {5, 2, -1, -3, -1, 4, 9, 10, 11, 12}},
    {"ska", "斯卡", {-3, -5, -5, -1, 4, 6, 9, 10, 11, 10}},
    {"softrock", "轻摇滚", {4, 4, 2, -1, -5, -6, -4, -1, 3, 9}},
    {"techno", "高科技", {8, 6, 0, -6, -5, 0, 8, 10, 10, 9}},
};

// The first ten colour skins have colours of their own; the rest share one.
const char *const kColourSkins[] = {
    "#e4916f", "#e7a777", "#ecc081", "#eee98d", "#c0d48f",
    "#80be8f", "#8c8c8c", "#808080", "#7fa0cd", "#b0a9c8",
};
constexpr int kColourSkinCount = 84;

} // namespace

// The indexes and first rows of a table must stand after its CREATE TABLE and before the next one.
// madeTables gives each statement to the table made last, so a folder row moved below users would
// be counted among the statements of users, and a folder table made again would come without it.
QList<SqlStatement> DatabaseSchema::creationStatements()
{
    QList<SqlStatement> out;

    out << createTable(QStringLiteral("psyfolder"), {{"id", kKey}, {"folder_name", "TEXT"}});

    out << createTable(QStringLiteral("folder"), {{"id", kKey},
                                                  {"folder_name", "varchar(200)"},
                                                  {"music_count", "integer"},
                                                  {"sortid", "integer"}});
    // These rows get the sortid values 1 and 2.
    out << folderRow(QStringLiteral("默认列表"), 1) << deviceFolderRow();

    out << createTable(QStringLiteral("users"), {{"id", kKey},
                                                 {"user_name", "varchar(200)"},
                                                 {"password", "varchar(200)"}});

    out << createTable(QStringLiteral("setting"), QList<ColumnDef>(std::begin(kSettingColumns), std::end(kSettingColumns)));
    out << settingSeedRow();

    out << musicRowTable(QStringLiteral("default_music_list"));
    out << musicRowTable(QStringLiteral("lastplay_music_list"));
    out << musicRowTable(QStringLiteral("local_music_list"));
    // The tables given an address index here and below must be those that addressIndexTables
    // names, or new and upgraded files would differ in their indexes.
    out << addressIndex(QStringLiteral("local_music_list"));
    // Taken from the public method, so that a new file and a caller that needs this table alone
    // get the same statements. songWeeksTable works the same way.
    out << transferTableStatements();
    out << songWeeksTable();
    out << musicRowTable(QStringLiteral("recent_music_list"));
    out << createIndex(QStringLiteral("recent_music_list_play_date"), QStringLiteral("recent_music_list"),
                       QStringLiteral("play_date"));
    out << addressIndex(QStringLiteral("recent_music_list"));
    out << musicRowTable(QStringLiteral("musicdownlog"));
    out << musicRowTable(QStringLiteral("musicdowned"));

    out << createTable(QStringLiteral("folder_music_list"), {{"id", kKey}, {"musickey", "TEXT"}, {"folderid", "INTEGER"}});
    out << createIndex(QStringLiteral("folder_music_list_folderid"), QStringLiteral("folder_music_list"),
                       QStringLiteral("folderid"));
    out << createIndex(QStringLiteral("folder_music_list_musickey"), QStringLiteral("folder_music_list"),
                       QStringLiteral("musickey"));

    out << createTable(QStringLiteral("music_dingcai"), {{"musicid", "INTEGER"},
                                                         {"ding", "INTEGER"},
                                                         {"cai", "INTEGER"},
                                                         {"renqi", "INTEGER"},
                                                         {"download", "INTEGER"},
                                                         {"n1", "INTEGER"},
                                                         {"n2", "INTEGER"},
                                                         {"n3", "INTEGER"},
                                                         {"update_date", "TEXT"}});
    // This index is not unique. That a musicid has one row is upheld by the check inside
    // insertVote.
    out << createIndex(QStringLiteral("music_dingcai_musicid"), QStringLiteral("music_dingcai"), QStringLiteral("musicid"));

    // picture_path stands last, where ALTER TABLE also puts it when skinPictureColumn adds it to
    // an older file.
    out << createTable(QStringLiteral("skin"), {{"id", kKey},
                                                {"skin_name", "varchar(200)"},
                                                {"skin_path", "varchar(200)"},
                                                {"picture_path", "varchar(200)"}});
    // These rows leave picture_path NULL, and pairStoredSkinPictures passes them over because
    // their paths start with ":". For n = 3 the path is ":/skin/skin_3", the one that
    // settingSeedRow chooses.
    for (int n = 1; n <= 8; ++n) {
        out << SqlStatement{QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES (?, ?)"),
                            {QStringLiteral("skin_%1").arg(n), QStringLiteral(":/skin/skin_%1").arg(n)}};
    }

    out << createTable(QStringLiteral("colorskin"), {{"id", kKey}, {"skin_name", "varchar(200)"}, {"skin_path", "varchar(200)"}});
    const int ownColours = int(sizeof(kColourSkins) / sizeof(kColourSkins[0]));
    for (int n = 1; n <= kColourSkinCount; ++n) {
        // Row 10 takes the last colour of the array, "#b0a9c8", and rows 11 to 84 share "#8c8c8c".
        // In this table skin_name holds the resource path and skin_path the colour.
        const char *colour = n <= ownColours ? kColourSkins[n - 1] : "#8c8c8c";
        out << SqlStatement{QStringLiteral("INSERT INTO colorskin (skin_name, skin_path) VALUES (?, ?)"),
                            {QStringLiteral(":/skin/color%1").arg(n), QString::fromLatin1(colour)}};
    }

    out << createTable(QStringLiteral("radio"), {{"id", kKey},
                                                 {"RID", "INTEGER"},
                                                 {"ZZname", "varchar(200)"},
                                                 {"imgURL", "varchar(200)"},
                                                 {"SCcount", "varchar(200)"}});
    out << createTable(QStringLiteral("radio_skip_music"), {{"RID", "INTEGER"}, {"MusicID", "INTEGER"}});

    out << createTable(QStringLiteral("eq_info"), {{"_id", kKey},
                                                   {"icon", "TEXT"},
                                                   {"name", "TEXT"},
                                                   {"volumn", "INTEGER"},
                                                   {"eq1", "INTEGER"},
                                                   {"eq2", "INTEGER"},
                                                   {"eq3", "INTEGER"},
                                                   {"eq4", "INTEGER"},
                                                   {"eq5", "INTEGER"},
                                                   {"eq6", "INTEGER"},
                                                   {"eq7", "INTEGER"},
                                                   {"eq8", "INTEGER"},
                                                   {"eq9", "INTEGER"},
                                                   {"eq10", "INTEGER"},
                                                   {"bass", "INTEGER"},
                                                   {"surround", "INTEGER"},
                                                   {"is_system_eq", "INTEGER"}});
    // Unique, so a second row with the same name is refused by SQLite itself.
    out << createIndex(QStringLiteral("eq_info_name"), QStringLiteral("eq_info"), QStringLiteral("name"), true);
    for (const EqPreset &p : kEqPresets) {
        // The values are bound by position: icon, name and volumn, then ten bands, then three
        // ones, which makes 16 for the 16 marks. The name is decoded as UTF-8 because it holds
        // Chinese text.
        QVariantList values{QString::fromLatin1(p.icon), QString::fromUtf8(p.name), 10};
        for (int band : p.bands)
            values << band;
        values << 1 << 1 << 1;
        out << SqlStatement{QStringLiteral("INSERT INTO eq_info (icon, name, volumn, eq1, eq2, eq3, eq4, eq5, eq6, "
                                           "eq7, eq8, eq9, eq10, bass, surround, is_system_eq) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            values};
    }

    out << createTable(QStringLiteral("key_set"), {{"id", kKey},
                                                   {"key_name", "varchar(200)"},
                                                   {"min_n", "INTEGER"},
                                                   {"max_n", "INTEGER"},
                                                   {"key_type", "INTEGER"}});
    return out;
}

QList<SqlStatement> DatabaseSchema::transferTableStatements()
{
    return musicRowTable(QStringLiteral("transfer_music_list"));
}

SqlStatement DatabaseSchema::songWeeksTable()
{
    return createTable(QStringLiteral("song_weeks"), {{"_id", kKey}, {"musicid", "TEXT"}, {"datex", "TEXT"}});
}

SqlStatement DatabaseSchema::deviceFolderRow()
{
    return folderRow(deviceFolderName(), 2);
}

SqlStatement DatabaseSchema::realFileSizeColumn()
{
    // The rows already in the table need a value for a NOT NULL column, and the default gives them
    // 0. The declaration is the same as in musicRowTable.
    return plain(QStringLiteral("ALTER TABLE musicdownlog ADD COLUMN realfilesize INTEGER DEFAULT 0 NOT NULL"));
}

// Added by the upgrade to files of every version; earlier versions read the
// table by its first three columns.
SqlStatement DatabaseSchema::skinPictureColumn()
{
    return plain(QStringLiteral("ALTER TABLE skin ADD COLUMN picture_path varchar(200)"));
}

QStringList DatabaseSchema::addressIndexTables()
{
    return {QStringLiteral("local_music_list"), QStringLiteral("recent_music_list")};
}

QList<SqlStatement> DatabaseSchema::addressIndexes()
{
    QList<SqlStatement> out;
    for (const QString &table : addressIndexTables())
        out << addressIndex(table);
    return out;
}

SqlStatement DatabaseSchema::settingSeedRow()
{
    // The columns not named here get the defaults from kSettingColumns, such as 100 for
    // voice_volumn and 1 for auto_cache, and NULL where there is none. skin_name is given the path
    // of a skin.
    return SqlStatement{QStringLiteral("INSERT INTO setting (version, currentuser_name, password, autologin, skin_name, "
                                       "eq_name, opacity, playing_music_type) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {Version, QStringLiteral(""), QStringLiteral(""), 0, QStringLiteral(":/skin/skin_3"),
                         QStringLiteral(""), 0, QStringLiteral("64k")}};
}

const QStringList &DatabaseSchema::settingColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QStringList columns = columnNames(kSettingColumns);
    return columns;
}

bool DatabaseSchema::isSettingColumn(const QString &name)
{
    // The case must match although SQLite itself ignores it in column names: "mute" is accepted
    // and "Mute" is not.
    return settingColumns().contains(name, Qt::CaseSensitive);
}

const QStringList &DatabaseSchema::musicRowColumns()
{
    static const QStringList columns = columnNames(kMusicRowColumns);
    return columns;
}

QString DatabaseSchema::deviceFolderName()
{
    // The name is stored in the folder row. A change here affects rows made from then on, while
    // existing files keep the old text.
    return QStringLiteral("我的设备");
}

namespace {

// key marks a primary key column, which SQLite cannot add to an existing table.
struct TableColumn
{
    QString name;
    QString declaration;
    bool key = false;
};

// The names of a table's columns as SQLite reports them, lower case; ok is
// false when the statement fails.
QSet<QString> columnNamesOf(sqlite3 *handle, const QString &table, bool *ok)
{
    QSet<QString> out;
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QByteArray sql = QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted).toUtf8();
    sqlite3_stmt *statement = SqliteHandle::prepare(handle, sql.constData());
    if (!statement) {
        *ok = false;
        return out;
    }
    int step;
    // Column 1 of table_info is the name; column 0 is the column's number. The loop ends on
    // SQLITE_DONE or on an error, and after an error the names read so far are returned with ok
    // false.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1))).toLower();
    *ok = step == SQLITE_DONE;
    // Needed after an error as well, since a statement left open would keep the connection from
    // closing properly.
    sqlite3_finalize(statement);
    return out;
}

// The statements are kept in the order they must run, the CREATE TABLE first.
struct MadeTable
{
    QString name;
    QList<TableColumn> columns;
    QList<SqlStatement> statements;   // the table, its indexes, its seed rows
};

// The columns of a table statement of createTable(), read back from its
// text: "CREATE TABLE <name> (<column> <declaration>, ...)", where no
// declaration holds ", ". What a new file gets and what a file is checked
// against are then one description; this reading costs nothing at start,
// where making the tables in a database in memory to ask SQLite took
// milliseconds.
QList<TableColumn> declaredColumns(const QString &sql)
{
    QList<TableColumn> out;
    const int open = sql.indexOf(QLatin1Char('('));
    // A text without this form gives an empty list, and gapsIn would then find no missing columns
    // for that table.
    if (open < 0 || !sql.endsWith(QLatin1Char(')')))
        return out;
    // Cuts off just the first "(" and the last ")", so brackets inside a type stay. In "CREATE
    // TABLE t (a INTEGER, b varchar(200))" the first bracket is at 15 and the length is 42, so 25
    // characters are taken, which split into "a INTEGER" and "b varchar(200)".
    const QStringList parts = sql.mid(open + 1, sql.size() - open - 2).split(QStringLiteral(", "));
    for (const QString &part : parts) {
        TableColumn c;
        // The first space divides the part: "filelength INTEGER DEFAULT 0 NOT NULL" gives the name
        // filelength, and the rest is the declaration.
        c.name = part.section(QLatin1Char(' '), 0, 0);
        c.declaration = part.section(QLatin1Char(' '), 1);
        c.key = c.declaration.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive);
        out << c;
    }
    return out;
}

// The tables as a new file holds them, with the statements that make each.
const QList<MadeTable> &madeTables()
{
    // The lambda runs once, on the first call, and later calls share its result.
    static const QList<MadeTable> tables = [] {
        QList<MadeTable> out;
        // A CREATE TABLE opens a new entry and is then added to it like the statements that
        // follow. The entry for folder ends up with three: the table and its two rows.
        for (const SqlStatement &s : DatabaseSchema::creationStatements()) {
            if (s.sql.startsWith(QLatin1String("CREATE TABLE ")))
                out << MadeTable{s.sql.section(QLatin1Char(' '), 2, 2), declaredColumns(s.sql), {}};
            // last() must not be called on an empty list, so a statement before the first table
            // would be left out.
            if (!out.isEmpty())
                out.last().statements << s;
        }
        return out;
    }();
    return tables;
}

} // namespace

// Compares a file with madeTables and lists what it lacks. ok is set to true only at the very end,
// so an empty list with ok false means that the file could not be read, not that it is complete.
// Columns and tables that the file has beyond the description are not reported, and neither are
// missing indexes or differing declarations.
QList<DatabaseSchema::Gap> DatabaseSchema::gapsIn(sqlite3 *handle, bool *ok)
{
    *ok = false;
    if (!handle)
        return {};
    QSet<QString> present;
    sqlite3_stmt *statement = SqliteHandle::prepare(handle, "SELECT name FROM sqlite_master WHERE type = 'table'");
    if (!statement)
        return {};
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        present << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))).toLower();
    sqlite3_finalize(statement);
    // After an error the set may be incomplete, and tables that do exist would be reported as
    // missing.
    if (step != SQLITE_DONE)
        return {};

    QList<Gap> gaps;
    for (const MadeTable &t : madeTables()) {
        // Names are compared in lower case because SQLite ignores case in them. The test has to
        // come before columnNamesOf, since table_info gives no rows and no error for an unknown
        // table.
        if (!present.contains(t.name.toLower())) {
            // An empty column name stands for the whole table, so its columns are not listed one
            // by one.
            gaps << Gap{t.name, QString(), QString(), true};
            continue;
        }
        bool read = false;
        const QSet<QString> columns = columnNamesOf(handle, t.name, &read);
        if (!read)
            return {};
        // A missing key column is listed with false as its last value, because ALTER TABLE cannot
        // add a PRIMARY KEY column; other columns get true.
        for (const TableColumn &c : t.columns) {
            if (!columns.contains(c.name.toLower()))
                gaps << Gap{t.name, c.name, c.declaration, !c.key};
        }
    }
    *ok = true;
    return gaps;
}

// Gives the indexes and first rows along with the table, so a table made again is filled as in a
// new file. The name must be spelled as in creationStatements, as it is in a Gap; an unknown name
// gives an empty list.
QList<SqlStatement> DatabaseSchema::tableStatements(const QString &table)
{
    for (const MadeTable &t : madeTables()) {
        if (t.name == table)
            return t.statements;
    }
    return {};
}

// Meant for a gap that names a column. For a missing table the column and declaration are empty
// and would leave an incomplete statement, so tableStatements is used there.
SqlStatement DatabaseSchema::addColumn(const Gap &gap)
{
    return plain(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(gap.table, gap.column, gap.declaration));
}
