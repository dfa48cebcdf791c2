// A new store holds exactly the file format (tables, declared columns,
// indexes, seed rows), and the upgrade brings older files to it without
// touching what they hold.

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "database/databaseschema.h"
#include "database/entity_folder.h"
#include "database/sqlitehandle.h"

using DbTest::Peek;

namespace {

// The columns every music-row table carried before the download queue grew
// its real-size column: how a file of an earlier version declared them.
const QString kOldMusicColumns = QStringLiteral(
    "musicid INTEGER, name TEXT, playtime TEXT, filesize TEXT, uploadhy TEXT, downdjbi TEXT, TuiJian TEXT, "
    "status TEXT, upload_url TEXT, local_url TEXT, local_folder TEXT, format TEXT, Album TEXT, musickey TEXT, "
    "ding TEXT, cai TEXT, musictype INTEGER, HYhomeID TEXT, sortkey NVARCHAR(50), filelength INTEGER DEFAULT 0 NOT NULL");

QStringList readFixture(const QString &name)
{
    QFile f(QStringLiteral(FIXTURE_DIR "/") + name);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {QStringLiteral("missing fixture ") + name};
    QTextStream in(&f);
    in.setCodec("UTF-8");
    QStringList lines;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.startsWith(QLatin1Char('#')))
            lines << line;
    }
    return lines;
}

// The schema followed by every row of the tables a new file seeds.
QStringList contents(const QString &path)
{
    Peek peek(path);
    QStringList out = peek.schema();
    for (const char *table : {"folder", "setting", "skin", "colorskin", "eq_info"}) {
        out << QStringLiteral("rows %1").arg(QLatin1String(table));
        for (const QString &row : peek.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table))))
            out << QStringLiteral("  ") + row;
    }
    return out;
}

// Every row of every table: what an upgrade must leave alone.
QStringList allRows(const QString &path)
{
    Peek peek(path);
    QStringList out;
    for (const QString &table : peek.rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"))) {
        out << QStringLiteral("rows ") + table;
        out << peek.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    }
    return out;
}

// Equal line lists; the first difference is printed.
bool sameLines(const QStringList &actual, const QStringList &expected)
{
    for (int i = 0; i < qMin(actual.size(), expected.size()); ++i) {
        if (actual.at(i) != expected.at(i)) {
            qWarning().noquote() << QStringLiteral("line %1:\n  got      %2\n  expected %3").arg(i + 1).arg(actual.at(i), expected.at(i));
            return false;
        }
    }
    if (actual.size() != expected.size()) {
        qWarning() << "got" << actual.size() << "lines, expected" << expected.size();
        return false;
    }
    return true;
}

// Lines of a schema dump that describe one table or its indexes.
QStringList schemaOf(const QStringList &schema, const QString &table)
{
    QStringList out;
    bool take = false;
    for (const QString &line : schema) {
        if (line.startsWith(QLatin1String("table ")))
            take = line.section(QLatin1Char(' '), 1, 1) == table;
        else if (line.startsWith(QLatin1String("index ")))
            take = line.section(QLatin1Char(' '), 3, 3).startsWith(table + QLatin1Char('('));
        else if (!line.startsWith(QLatin1String("  ")))
            take = false;
        if (take)
            out << line;
    }
    return out;
}

} // namespace

class tst_Schema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    void init() { DbTest::clearDataFolder(); }

    void newFileHoldsExactlyTheFormat()
    {
        {
            DatabaseManager manager;
            QVERIFY(manager.openDB());
            QCOMPARE(manager.createSonviTables(), false);   // just created
            manager.updateDatabase();
            QVERIFY(manager.writeStartBackup());
        }
        const QStringList expected = readFixture(QStringLiteral("expected_new_database.txt"));
        QVERIFY(sameLines(contents(DbTest::dbPath()), expected));
        // The first start leaves a backup of the new file.
        QVERIFY(sameLines(contents(DbTest::bkPath()), expected));

        // A second start finds the schema and changes nothing.
        {
            DatabaseManager manager;
            QVERIFY(manager.openDB());
            QCOMPARE(manager.createSonviTables(), true);
            manager.updateDatabase();
        }
        QVERIFY(sameLines(contents(DbTest::dbPath()), expected));
    }

    // The check of a store's tables looks for every column a new file has,
    // each with the declaration a new file gives it: a file that holds only
    // the key of each table, mended column by column, ends up as a new one.
    void mendingColumnsMakesTheNewFormat()
    {
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
        }
        Peek made(DbTest::dbPath());
        Peek bare(QStringLiteral(":memory:"));
        const QStringList tables = made.rows(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        QVERIFY(tables.size() > 10);
        // A column's name, type, not-null flag, default and key place.
        const QString columns = QStringLiteral(
            "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info('%1') ORDER BY name");
        for (const QString &table : tables) {
            const QString key = made.rows(QStringLiteral("SELECT name FROM pragma_table_info('%1') WHERE pk > 0").arg(table))
                                    .value(0, QStringLiteral("only_here"));
            QVERIFY(bare.exec(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY AUTOINCREMENT)").arg(table, key)));
        }
        bool read = false;
        const QList<DatabaseSchema::Gap> gaps = DatabaseSchema::gapsIn(SqliteHandle::of(bare.db()), &read);
        QVERIFY(read);
        for (const DatabaseSchema::Gap &gap : gaps) {
            QVERIFY2(!gap.column.isEmpty() && gap.canAdd, qPrintable(gap.table + QLatin1Char('.') + gap.column));
            QVERIFY2(bare.exec(DatabaseSchema::addColumn(gap).sql), qPrintable(DatabaseSchema::addColumn(gap).sql));
        }
        for (const QString &table : tables) {
            QStringList expected = made.rows(columns.arg(table));
            QStringList mended = bare.rows(columns.arg(table));
            // Tables without a key got one to start from.
            mended.removeAll(QStringLiteral("only_here|INTEGER|0|NULL|1"));
            QCOMPARE(mended, expected);
        }
    }

    void schemaRules()
    {
        DatabaseManager manager;
        QVERIFY(manager.start());
        Peek peek(DbTest::dbPath());

        // Two presets cannot share a name; another letter case is another name.
        QVERIFY(peek.exec(QStringLiteral("INSERT INTO eq_info (icon, name) VALUES ('x', 'Mine')")));
        QVERIFY(!peek.exec(QStringLiteral("INSERT INTO eq_info (icon, name) VALUES ('y', 'Mine')")));
        QVERIFY(peek.exec(QStringLiteral("INSERT INTO eq_info (icon, name) VALUES ('y', 'mine')")));

        // Sizes not named in an insert read 0.
        QVERIFY(peek.exec(QStringLiteral("INSERT INTO local_music_list (musicid, name) VALUES (5, 'a')")));
        QCOMPARE(peek.value(QStringLiteral("SELECT filelength FROM local_music_list WHERE musicid = 5")), QVariant(0));
        QVERIFY(peek.exec(QStringLiteral("INSERT INTO musicdownlog (musicid) VALUES (6)")));
        QCOMPARE(peek.value(QStringLiteral("SELECT filelength + realfilesize FROM musicdownlog WHERE musicid = 6")), QVariant(0));

        // Ids are never reused after a deletion.
        QVERIFY(peek.exec(QStringLiteral("DELETE FROM folder WHERE id = 2")));
        QVERIFY(peek.exec(QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('new', 0, 3)")));
        QCOMPARE(peek.value(QStringLiteral("SELECT id FROM folder WHERE folder_name = 'new'")), QVariant(3));
    }

    void upgradeBringsOldFileToCurrentVersion()
    {
        writeOldFile();
        const QStringList expectedSchema = readFixture(QStringLiteral("expected_new_database.txt"));
        {
            DatabaseManager manager;
            QVERIFY(manager.openDB());
            QCOMPARE(manager.createSonviTables(), true);   // it has a folder table
            manager.updateDatabase();
        }
        Peek peek(DbTest::dbPath());
        const QStringList schema = peek.schema();

        // The four pieces are there, exactly as a new file has them.
        QVERIFY(sameLines(schemaOf(schema, QStringLiteral("transfer_music_list")),
                     schemaOf(expectedSchema, QStringLiteral("transfer_music_list"))));
        QVERIFY(sameLines(schemaOf(schema, QStringLiteral("song_weeks")), schemaOf(expectedSchema, QStringLiteral("song_weeks"))));
        QVERIFY(schemaOf(schema, QStringLiteral("musicdownlog")).contains(QStringLiteral("  realfilesize INTEGER notnull default=0")));
        QCOMPARE(peek.rows(QStringLiteral("SELECT id, folder_name, music_count, sortid FROM folder ORDER BY id")),
                 QStringList({QStringLiteral("1|默认列表|4|1"), QStringLiteral("3|house|2|3"),
                              QStringLiteral("8|我的设备|0|2")}));
        QCOMPARE(peek.value(QStringLiteral("SELECT version FROM setting")), QVariant(17));

        // What the file held stays; existing queue rows read 0 in the new column.
        QCOMPARE(peek.rows(QStringLiteral("SELECT id, musicid, name, realfilesize FROM musicdownlog ORDER BY id")),
                 QStringList({QStringLiteral("1|101|first|0"), QStringLiteral("2|102|second|0")}));
        QCOMPARE(peek.rows(QStringLiteral("SELECT user_name FROM users")), QStringList{QStringLiteral("dj")});
        QCOMPARE(peek.value(QStringLiteral("SELECT skin_name FROM setting")), QVariant(QStringLiteral("skin_5")));

        // The address indexes, on the tables the old file has; its songs stay.
        for (const QString &table : {QStringLiteral("local_music_list"), QStringLiteral("recent_music_list")}) {
            const QStringList indexLines = schemaOf(expectedSchema, table).filter(QStringLiteral("_upload_url"));
            QCOMPARE(indexLines.size(), 2);
            for (const QString &line : indexLines)
                QVERIFY2(schema.contains(line), qPrintable(line));
        }
        QCOMPARE(peek.rows(QStringLiteral("SELECT musicid, upload_url FROM local_music_list")),
                 QStringList{QStringLiteral("201|/music/a.mp3")});
        const QString plan = peek.rows(QStringLiteral("EXPLAIN QUERY PLAN SELECT musickey FROM local_music_list "
                                                      "WHERE upload_url = 'x'")).join(QLatin1Char('\n'));
        QVERIFY2(plan.contains(QLatin1String("local_music_list_upload_url")), qPrintable(plan));

        // Every other table and column the file lacks is made as a new file
        // has it, seed rows and all; the settings row keeps its values.
        for (const QString &table : {QStringLiteral("skin"), QStringLiteral("eq_info"), QStringLiteral("psyfolder")})
            QVERIFY(sameLines(schemaOf(schema, table), schemaOf(expectedSchema, table)));
        QCOMPARE(peek.count(QStringLiteral("skin")), 8);
        QCOMPARE(peek.count(QStringLiteral("eq_info")), 17);
        QCOMPARE(peek.rows(QStringLiteral("SELECT version, skin_name, voice_volumn, downloaded64kcount, lasttab FROM setting")),
                 QStringList{QStringLiteral("17|skin_5|100|0|NULL")});
    }

    void secondUpgradeChangesNothing()
    {
        writeOldFile();
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
        }
        const QStringList schemaAfterFirst = Peek(DbTest::dbPath()).schema();
        const QStringList rowsAfterFirst = allRows(DbTest::dbPath());
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
            manager.updateDatabase();
        }
        QVERIFY(sameLines(Peek(DbTest::dbPath()).schema(), schemaAfterFirst));
        QVERIFY(sameLines(allRows(DbTest::dbPath()), rowsAfterFirst));
    }

    // Pictures of the member's own stored before the full picture's path
    // was kept: the upgrade gives each the picture its import wrote, beside
    // the thumbnail under the thumbnail's name without its one prefix.
    void ownSkinsStoredTheOldWayAreUpgraded()
    {
        writeOldFile();
        {
            Peek peek(DbTest::dbPath());
            QVERIFY(peek.execAll({
                QStringLiteral("CREATE TABLE skin (id INTEGER PRIMARY KEY AUTOINCREMENT, skin_name varchar(200), "
                               "skin_path varchar(200))"),
                QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES ('skin_1', ':/skin/skin_1')"),
                QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES ('local_1', '/bg/thumbnail_beach.png')"),
                QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES ('local_2', "
                               "'/bg/thumbnail_thumbnail_x.png')"),
                QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES ('local_3', "
                               "'/thumbnail_dir/thumbnail_y.png')"),
                QStringLiteral("INSERT INTO skin (skin_name, skin_path) VALUES ('local_4', '/bg/plain.png')"),
            }));
        }
        for (int start = 0; start < 2; ++start) {
            DatabaseManager manager;
            QVERIFY(manager.start());
            QCOMPARE(manager.getSkinPicture(QStringLiteral("/bg/thumbnail_thumbnail_x.png")),
                     QStringLiteral("/bg/thumbnail_x.png"));
        }
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT skin_path, picture_path FROM skin ORDER BY id")),
                 QStringList({QStringLiteral(":/skin/skin_1|NULL"),
                              QStringLiteral("/bg/thumbnail_beach.png|/bg/beach.png"),
                              QStringLiteral("/bg/thumbnail_thumbnail_x.png|/bg/thumbnail_x.png"),
                              QStringLiteral("/thumbnail_dir/thumbnail_y.png|/thumbnail_dir/y.png"),
                              QStringLiteral("/bg/plain.png|/bg/plain.png")}));
    }

    void upgradeStampsVersion_data()
    {
        QTest::addColumn<QString>("settingRows");
        QTest::addColumn<QString>("expectedRow");
        QTest::newRow("older version") << "INSERT INTO setting (version, skin_name) VALUES (3, 'a')" << "17|a";
        QTest::newRow("newer version") << "INSERT INTO setting (version, skin_name) VALUES (99, 'a')" << "17|a";
        QTest::newRow("current version") << "INSERT INTO setting (version, skin_name) VALUES (17, 'a')" << "17|a";
        // Without a row every later setting write would be lost: the file
        // gets the row a new file starts with.
        QTest::newRow("no row") << "" << "17|:/skin/skin_3";
    }
    void upgradeStampsVersion()
    {
        QFETCH(QString, settingRows);
        QFETCH(QString, expectedRow);
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
        }
        {
            Peek peek(DbTest::dbPath());
            QVERIFY(peek.exec(QStringLiteral("DELETE FROM setting")));
            if (!settingRows.isEmpty())
                QVERIFY(peek.exec(settingRows));
        }
        DatabaseManager manager;
        QVERIFY(manager.start());
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT version, skin_name FROM setting")),
                 QStringList{expectedRow});
    }

    // A schema step whose commit SQLite refuses is rolled back: left open,
    // every later write of the program would join it and be lost at exit.
    void refusedUpgradeCommitLeavesNoOpenTransaction()
    {
        {
            DatabaseManager manager;
            QVERIFY(manager.start());
        }
        DatabaseManager manager;
        QVERIFY(manager.openDB());
        QCOMPARE(manager.createSonviTables(), true);
        QVERIFY(DbTest::failCommitsAfter(manager, QStringLiteral("UPDATE ON setting")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("upgrading the schema failed")));
        manager.updateDatabase();
        QVERIFY(DbTest::noOpenTransaction(manager));

        Entity_Folder folder;
        folder.folder_name = QStringLiteral("after");
        QVERIFY(manager.insertFolder(&folder) > 0);
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM folder WHERE folder_name = 'after'")),
                 QVariant(1));
    }

    void refusedCreationCommitLeavesNoOpenTransaction()
    {
        DatabaseManager manager;
        QVERIFY(manager.openDB());
        // The settings table exists already, so its seed row fires the
        // trigger inside the creation's transaction.
        QString settingTable;
        for (const SqlStatement &s : DatabaseSchema::creationStatements()) {
            if (s.sql.startsWith(QLatin1String("CREATE TABLE setting ")))
                settingTable = s.sql;
        }
        QVERIFY(!settingTable.isEmpty());
        QVERIFY(Peek(DbTest::dbPath()).exec(settingTable));
        QVERIFY(DbTest::failCommitsAfter(manager, QStringLiteral("INSERT ON setting")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("creating the schema failed")));
        QCOMPARE(manager.createSonviTables(), false);
        QVERIFY(DbTest::noOpenTransaction(manager));
        // Nothing of the half-made schema stays, and no backup of it is made.
        QCOMPARE(Peek(DbTest::dbPath()).value(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'folder'")),
                 QVariant(0));
        QVERIFY(!QFile::exists(DbTest::bkPath()));
    }

private:
    // A file as an earlier version left it: no phone queue, no weekly plays,
    // no device folder, a download queue without its real-size column, song
    // tables without the address index, and fewer tables than today.
    void writeOldFile()
    {
        QDir().mkpath(DbTest::dataFolder());
        Peek peek(DbTest::dbPath());
        QVERIFY(peek.execAll({
            QStringLiteral("CREATE TABLE folder (id INTEGER PRIMARY KEY AUTOINCREMENT, folder_name varchar(200), "
                           "music_count integer, sortid integer)"),
            QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('默认列表', 4, 1)"),
            QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('gone', 0, 2)"),
            QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('house', 2, 3)"),
            QStringLiteral("INSERT INTO folder (folder_name, music_count, sortid) VALUES ('gone too', 0, 4)"),
            QStringLiteral("DELETE FROM folder WHERE folder_name LIKE 'gone%'"),
            // Ids up to 7 were handed out once; the next free id is 8.
            QStringLiteral("UPDATE sqlite_sequence SET seq = 7 WHERE name = 'folder'"),
            QStringLiteral("CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, user_name varchar(200), "
                           "password varchar(200))"),
            QStringLiteral("INSERT INTO users (user_name, password) VALUES ('dj', 'x')"),
            QStringLiteral("CREATE TABLE setting (version int DEFAULT 1, currentuser_name varchar(200), "
                           "password varchar(200), autologin INTEGER, skin_name varchar(20))"),
            QStringLiteral("INSERT INTO setting (version, skin_name) VALUES (12, 'skin_5')"),
            QStringLiteral("CREATE TABLE musicdownlog (id INTEGER PRIMARY KEY AUTOINCREMENT, %1)").arg(kOldMusicColumns),
            QStringLiteral("INSERT INTO musicdownlog (musicid, name) VALUES (101, 'first')"),
            QStringLiteral("INSERT INTO musicdownlog (musicid, name) VALUES (102, 'second')"),
            QStringLiteral("CREATE TABLE local_music_list (id INTEGER PRIMARY KEY AUTOINCREMENT, %1)").arg(kOldMusicColumns),
            QStringLiteral("INSERT INTO local_music_list (musicid, upload_url) VALUES (201, '/music/a.mp3')"),
            QStringLiteral("CREATE TABLE recent_music_list (id INTEGER PRIMARY KEY AUTOINCREMENT, %1, play_date DATE)")
                .arg(kOldMusicColumns),
        }));
    }

    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_Schema)
#include "tst_schema.moc"
