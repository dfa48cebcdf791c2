// The reader that takes list rows straight from SQLite: every kind of cell
// reads as the text Qt's own query gives for it, a text repeated from the
// row before is handed out shared and a changed one is not, values bind as
// the query frame binds them, and a statement that cannot run reads
// nothing.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "database/musicrows.h"
#include "database/sqlitereader.h"

namespace {

const char kConnection[] = "reader_test";

} // namespace

class tst_SqliteReader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
        db.setDatabaseName(m_dir.filePath(QStringLiteral("cells.sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE cells (id INTEGER PRIMARY KEY, cell)")));
    }

    void cleanupTestCase()
    {
        QSqlDatabase::database(QLatin1String(kConnection)).close();
        QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    }

    void cellReadsAsQtsText_data()
    {
        QTest::addColumn<QString>("literal");   // as SQL writes the cell
        QTest::newRow("null") << QStringLiteral("NULL");
        QTest::newRow("empty text") << QStringLiteral("''");
        QTest::newRow("text") << QStringLiteral("'System'");
        QTest::newRow("unicode text") << QStringLiteral("'/home/dj/音乐/舞曲 ♫.mp3'");
        QTest::newRow("text beyond the basic plane") << QStringLiteral("'mix 🎧'");
        QTest::newRow("whole number") << QStringLiteral("2026121395745");
        QTest::newRow("negative number") << QStringLiteral("-42");
        QTest::newRow("64-bit number") << QStringLiteral("9223372036854775807");
        QTest::newRow("smallest 64-bit number") << QStringLiteral("-9223372036854775808");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("real") << QStringLiteral("1.5");
        QTest::newRow("real without a short form") << QStringLiteral("0.1");
        QTest::newRow("large real") << QStringLiteral("1e20");
        QTest::newRow("blob") << QStringLiteral("X'616263'");
        QTest::newRow("digits as text") << QStringLiteral("'0012'");
    }

    void cellReadsAsQtsText()
    {
        QFETCH(QString, literal);
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM cells")));
        // The literal is UTF-8 in this source; SQLite takes it as written.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cells (cell) VALUES (%1)").arg(literal)));

        QVERIFY(q.exec(QStringLiteral("SELECT cell FROM cells")));
        QVERIFY(q.next());
        const QString expected = MusicRows::cellText(q.value(0));
        q.finish();

        SqliteReader rows(db, QStringLiteral("SELECT cell FROM cells"));
        QVERIFY(rows.isValid());
        QVERIFY(rows.next());
        const QString got = rows.text(0);
        QCOMPARE(got, expected);
        QCOMPARE(got.isNull(), false);
        QVERIFY(!rows.next());
    }

    // Rows of a list repeat most columns: a repeated cell is the row
    // before's string, a changed one (also of the same length) is new, and
    // a cell of another kind with the same text still reads right.
    void repeatedCellsShared_data()
    {
        QTest::addColumn<QStringList>("literals");   // as SQL writes the cells, in row order
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("sharedWithBefore");   // rows whose string is the row before's
        QTest::newRow("texts") << QStringList{"'saved'", "'saved'", "'saves'", "'a longer text'", "'saves'", "''"}
                               << QStringList{"saved", "saved", "saves", "a longer text", "saves", ""}
                               << QList<int>{1};
        QTest::newRow("integers") << QStringList{"2026121395745", "2026121395745", "2026121395746", "-7", "-7"}
                                  << QStringList{"2026121395745", "2026121395745", "2026121395746", "-7", "-7"}
                                  << QList<int>{1, 4};
        QTest::newRow("kinds mixed") << QStringList{"'12'", "12", "12", "'12'", "NULL", "'12'", "1.5", "12"}
                                     << QStringList{"12", "12", "12", "12", "", "12", "1.5", "12"}
                                     << QList<int>{2};
    }

    void repeatedCellsShared()
    {
        QFETCH(QStringList, literals);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, sharedWithBefore);
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM cells")));
        for (const QString &literal : qAsConst(literals))
            QVERIFY(q.exec(QStringLiteral("INSERT INTO cells (cell) VALUES (%1)").arg(literal)));

        SqliteReader rows(db, QStringLiteral("SELECT cell FROM cells ORDER BY id"));
        QStringList got;
        while (rows.next())
            got << rows.text(0);
        QCOMPARE(got, texts);
        for (int row = 1; row < got.size(); ++row) {
            const bool shared = got.at(row).constData() == got.at(row - 1).constData();
            QVERIFY2(shared == sharedWithBefore.contains(row), qPrintable(QStringLiteral("row %1").arg(row)));
        }
    }

    // A column that often repeats another of its row (a local file's path
    // and key come twice) takes that one's string when the cells are equal,
    // and reads its own text when they are not.
    void cellSharedWithItsTwin_data()
    {
        QTest::addColumn<QString>("first");    // as SQL writes the cells
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("text");     // the second cell's
        QTest::addColumn<bool>("shared");
        QTest::newRow("same text") << "'/home/dj/音乐/a.mp3'" << "'/home/dj/音乐/a.mp3'" << "/home/dj/音乐/a.mp3" << true;
        QTest::newRow("other text of that length") << "'/a.mp3'" << "'/b.mp3'" << "/b.mp3" << false;
        QTest::newRow("key as number and as text") << "2026121395745" << "'2026121395745'" << "2026121395745" << true;
        QTest::newRow("other digits") << "2026121395745" << "'2026121395746'" << "2026121395746" << false;
        QTest::newRow("digits with a leading zero") << "12" << "'012'" << "012" << false;
        QTest::newRow("first null") << "NULL" << "'/a.mp3'" << "/a.mp3" << false;
        QTest::newRow("second empty") << "'/a.mp3'" << "''" << "" << false;
    }

    void cellSharedWithItsTwin()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, text);
        QFETCH(bool, shared);
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM cells")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cells (id, cell) VALUES (1, %1)").arg(first)));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO cells (id, cell) VALUES (2, %1)").arg(second)));

        SqliteReader rows(db, QStringLiteral("SELECT a.cell, b.cell FROM cells a, cells b WHERE a.id = 1 AND b.id = 2"));
        QVERIFY(rows.next());
        const QString firstText = rows.text(0);
        const QString got = rows.text(1, 0);
        QCOMPARE(got, text);
        QCOMPARE(got.constData() == firstText.constData(), shared);
        QVERIFY(!rows.next());
    }

    void bindsLikeTheQueryFrame_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("matches");
        QTest::newRow("integer") << QVariant(7) << 1;
        QTest::newRow("64-bit integer") << QVariant(qint64(2026121395745)) << 1;
        QTest::newRow("text") << QVariant(QStringLiteral("音乐")) << 1;
        QTest::newRow("text with a quote") << QVariant(QStringLiteral("it's")) << 1;
        QTest::newRow("no match") << QVariant(QStringLiteral("7 OR 1=1")) << 0;
        QTest::newRow("null matches nothing") << QVariant() << 0;
    }

    void bindsLikeTheQueryFrame()
    {
        QFETCH(QVariant, value);
        QFETCH(int, matches);
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(kConnection));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DELETE FROM cells")));
        for (const QString &literal : {QStringLiteral("7"), QStringLiteral("2026121395745"), QStringLiteral("'音乐'"),
                                       QStringLiteral("'it''s'"), QStringLiteral("NULL")})
            QVERIFY(q.exec(QStringLiteral("INSERT INTO cells (cell) VALUES (%1)").arg(literal)));

        SqliteReader rows(db, QStringLiteral("SELECT count(*) FROM cells WHERE cell = ?"), {value});
        QVERIFY(rows.isValid());
        QVERIFY(rows.next());
        QCOMPARE(rows.text(0), QString::number(matches));
    }

    void nothingReadWithoutAStatement_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::newRow("closed connection") << false << QStringLiteral("SELECT 1") << QVariantList();
        QTest::newRow("missing table") << true << QStringLiteral("SELECT * FROM nowhere") << QVariantList();
        QTest::newRow("broken statement") << true << QStringLiteral("SELEC 1") << QVariantList();
        QTest::newRow("value past the placeholders") << true << QStringLiteral("SELECT 1") << QVariantList{1};
    }

    void nothingReadWithoutAStatement()
    {
        QFETCH(bool, open);
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        const QSqlDatabase db = open ? QSqlDatabase::database(QLatin1String(kConnection)) : QSqlDatabase();
        SqliteReader rows(db, sql, values);
        QVERIFY(!rows.isValid());
        QVERIFY(!rows.next());
        QVERIFY(!rows.atEnd());
        QCOMPARE(rows.text(0), QString());
    }

    void endToldFromAnError_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("rowsRead");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("all rows read") << QStringLiteral("SELECT column1 FROM (VALUES (1), (2), (3))") << 3 << true;
        QTest::newRow("no row at all") << QStringLiteral("SELECT 1 WHERE 0") << 0 << true;
        // abs() of the smallest integer fails on the row that asks it.
        QTest::newRow("error on the last row")
            << QStringLiteral("SELECT CASE WHEN column1 = 3 THEN abs(-9223372036854775807 - 1) ELSE column1 END "
                              "FROM (VALUES (1), (2), (3))")
            << 2 << false;
    }

    // A read cut short by an error is not taken for the end of the rows:
    // a caller comparing what is stored would take a part for the whole.
    void endToldFromAnError()
    {
        QFETCH(QString, sql);
        QFETCH(int, rowsRead);
        QFETCH(bool, atEnd);
        SqliteReader rows(QSqlDatabase::database(QLatin1String(kConnection)), sql);
        QVERIFY(rows.isValid());
        int read = 0;
        while (rows.next())
            ++read;
        QCOMPARE(read, rowsRead);
        QCOMPARE(rows.atEnd(), atEnd);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_SqliteReader)
#include "tst_sqlitereader.moc"
