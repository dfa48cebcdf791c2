// The settings row: what a start reads into the record, that every write
// lands in the row (and only in known columns, with its values bound), and
// that the password never rests in the clear.

#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

using DbTest::Peek;

namespace {

// The column name is put into the statement as text, since SQL can't bind an identifier; pass
// plain column names. SQL NULL comes back as "NULL", which keeps it apart from a stored empty
// text.
QString storedColumn(const QString &column)
{
    const QVariant v = Peek(DbTest::dbPath()).value(QStringLiteral("SELECT %1 FROM setting").arg(column));
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// Takes all columns, so a before and after comparison also notices a write that landed in an
// unexpected one.
QStringList wholeRow()
{
    return Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT * FROM setting"));
}

// Uses the program's own key on the raw column text, so a test can check the stored cipher without
// going through the manager's reader.
QString decipher(const QString &stored)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    return crypt.decryptToString(stored);
}

// The one global record that getSystemSetting fills in place. It outlives the single test and
// keeps its last values, so call getSystemSetting before reading it.
Entity_Setting *record()
{
    return GlobalVariables::systemSetting;
}

} // namespace

// The store is new for every test and data row, but the record and the g_Current... globals are
// not. Tests that depend on those globals set them first.
class tst_Settings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        // Has to exist before the first getSystemSetting. It is made once here, and init does not
        // renew it.
        GlobalVariables::systemSetting = new Entity_Setting;
    }
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_manager));
    }
    void cleanup() { m_manager.reset(); }

    // The values of the row that a fresh store comes with. Several differ from the ones used when
    // there is no row (volume 100 against 50, version 17 against 1), so the two tests show which
    // source filled the record.
    void seededRowReads()
    {
        m_manager->getSystemSetting();
        const Entity_Setting *s = record();
        QCOMPARE(s->version, 17);
        QCOMPARE(s->skin_name, QStringLiteral(":/skin/skin_3"));
        QCOMPARE(s->playing_music_type, QStringLiteral("64k"));
        QCOMPARE(s->current_music_type, QStringLiteral("64k"));
        QCOMPARE(s->news_showing, 2);
        QCOMPARE(s->voice_volumn, 100);
        QCOMPARE(s->mute, 1);
        QCOMPARE(s->auto_cache, true);
        QCOMPARE(s->password, QString());
        QCOMPARE(s->key_set_ver, QString());
        // The single-field reader answers text for a numeric column too.
        QCOMPARE(m_manager->getSystemSettingField(QStringLiteral("opacity_mini")), QStringLiteral("0"));
    }

    // Without a row the record gets fixed fallback values, the returned LastTab is marked unknown,
    // and the page and folder globals are left alone.
    void noRowValues()
    {
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("DELETE FROM setting")));
        // Marks the globals with 4 and 6, so that any write to them by the read would show at the
        // end.
        GlobalVariables::g_CurrentPage = 4;
        GlobalVariables::g_CurrentFolderID = 6;
        // Must be gone after the read: a missing row overwrites the record and does not leave the
        // old values standing.
        record()->skin_name = QStringLiteral("left over");
        const DatabaseManager::LastTab last = m_manager->getSystemSetting();
        QVERIFY(!last.known);

        const Entity_Setting *s = record();
        QCOMPARE(s->version, 1);
        QCOMPARE(s->skin_name, QStringLiteral("-2"));
        QCOMPARE(s->voice_volumn, 50);
        QCOMPARE(s->mute, 1);
        QCOMPARE(s->news_showing, 1);
        QCOMPARE(s->download_thread_count, 2);
        QCOMPARE(s->playmode, 1);
        QCOMPARE(s->auto_cache, true);
        QCOMPARE(s->key_set_ver, QStringLiteral("0"));
        QCOMPARE(s->playing_music_type, QStringLiteral("64k"));
        QCOMPARE(s->current_music_type, QStringLiteral("64k"));
        // With no row, all three last-tab fields hold -1000. In lastTabRules a stored lasttab_id
        // of -1000 counts as no list at all.
        QCOMPARE(s->lasttab, -1000);
        QCOMPARE(s->lasttab_id, -1000);
        QCOMPARE(s->lasttab_musicid, -1000);
        QCOMPARE(GlobalVariables::g_CurrentPage, 4);
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 6);
        // The fallbacks belong to the record. Asked for a single field, the manager answers empty
        // text here, not "-2".
        QCOMPARE(m_manager->getSystemSettingField(QStringLiteral("skin_name")), QString());
    }

    // The inputs are QVariants so that a row can store SQL NULL. Every row starts with 5 as
    // lasttab_musicid, so a 0 in the third expected number means that the track was dropped.
    void lastTabRules_data()
    {
        QTest::addColumn<QVariant>("lasttab");
        QTest::addColumn<QVariant>("lasttabId");
        QTest::addColumn<int>("expectedFolder");
        QTest::addColumn<QList<int>>("expectedRecord");   // lasttab, lasttab_id, lasttab_musicid
        // Page 3 is not the music page, so list 7 and track 5 are both dropped and list 0 is
        // reopened.
        QTest::newRow("left on another page") << QVariant(3) << QVariant(7) << 0 << QList<int>{0, 0, 0};
        QTest::newRow("left on the music page") << QVariant(0) << QVariant(-2) << -2 << QList<int>{0, -2, 5};
        // NULLs read as 0, which is a valid page and list, so track 5 survives. In the two last
        // rows the list itself is rejected, and the track falls to 0 with it.
        QTest::newRow("never stored") << QVariant() << QVariant() << 0 << QList<int>{0, 0, 5};
        QTest::newRow("left on a local list") << QVariant(0) << QVariant(2) << 2 << QList<int>{0, 2, 5};
        QTest::newRow("left on a list deleted since") << QVariant(0) << QVariant(77) << 0 << QList<int>{0, 0, 0};
        QTest::newRow("left on no list at all") << QVariant(0) << QVariant(-1000) << 0 << QList<int>{0, 0, 0};
    }
    void lastTabRules()
    {
        QFETCH(QVariant, lasttab);
        QFETCH(QVariant, lasttabId);
        QFETCH(int, expectedFolder);
        QFETCH(QList<int>, expectedRecord);
        // An invalid QVariant is bound as NULL.
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("UPDATE setting SET lasttab = ?, lasttab_id = ?, lasttab_musicid = 5"),
                                            {lasttab, lasttabId}));
        // 2 and 99 are not among the expected results, so the checks below can tell an untouched
        // global from one set by chance to the right value.
        GlobalVariables::g_CurrentPage = 2;
        GlobalVariables::g_CurrentFolderID = 99;
        const DatabaseManager::LastTab last = m_manager->getSystemSetting();

        // A braced list of int allows no narrowing, hence the cast of lasttab_id.
        QCOMPARE(QList<int>({record()->lasttab, static_cast<int>(record()->lasttab_id), record()->lasttab_musicid}), expectedRecord);
        // The list to reopen comes back (always on the music page: the
        // record's lasttab is 0); what is shown is left to its owner.
        QVERIFY(last.known);
        QCOMPARE(last.folderId, expectedFolder);
        QCOMPARE(record()->lasttab, static_cast<int>(GlobalVariables::Page_Music));
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 99);
        QCOMPARE(GlobalVariables::g_CurrentPage, 2);
        // The row keeps what the exit stored.
        QCOMPARE(storedColumn(QStringLiteral("lasttab")), lasttab.isNull() ? QStringLiteral("NULL") : lasttab.toString());
    }

    // The type held by the QVariant picks the updateSetting_Field overload under test; the last
    // column is the text expected in the row.
    void eachWriteIsStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");   // QString, bool, int or a literal (QByteArray)
        QTest::addColumn<QString>("stored");

        QTest::newRow("skin path longer than declared") << "skin_name" << QVariant(QStringLiteral(":/skin/a/very/long/skin/path/name"))
                                                        << ":/skin/a/very/long/skin/path/name";
        QTest::newRow("volume as text") << "voice_volumn" << QVariant(QStringLiteral("35")) << "35";
        QTest::newRow("mute off") << "mute" << QVariant(false) << "0";
        QTest::newRow("reminder ticked") << "vipexpirealert" << QVariant(true) << "1";
        QTest::newRow("number") << "lasttab_musicid" << QVariant(12) << "12";
        // The byte array stands for a plain string literal. C++ prefers turning a const char* into
        // bool over building a QString, so a literal could end up as "1" if it did not have its
        // own way in.
        QTest::newRow("literal text stays text") << "pid" << QVariant(QByteArrayLiteral("PC-0042")) << "PC-0042";
        QTest::newRow("quotes are data") << "eq_name" << QVariant(QStringLiteral("x'; DROP TABLE users; --"))
                                         << "x'; DROP TABLE users; --";
        // Must come back as empty text; storedColumn would say "NULL" if the write had turned it
        // into a null.
        QTest::newRow("empty text") << "key_set_ver" << QVariant(QStringLiteral("")) << "";
    }
    void eachWriteIsStored()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, stored);

        bool ok = false;
        // Spells out one call per overload, because overloads are chosen at compile time and the
        // held type is known at run time. The temporary byte array lives until the call returns,
        // so its pointer stays valid.
        switch (value.type()) {
        case QVariant::Bool: ok = m_manager->updateSetting_Field(column, value.toBool()); break;
        case QVariant::Int: ok = m_manager->updateSetting_Field(column, value.toInt()); break;
        case QVariant::ByteArray: ok = m_manager->updateSetting_Field(column, value.toByteArray().constData()); break;
        default: ok = m_manager->updateSetting_Field(column, value.toString()); break;
        }
        QVERIFY(ok);
        QCOMPARE(storedColumn(column), stored);
        // The raw column and the manager's own reader have to agree.
        QCOMPARE(m_manager->getSystemSettingField(column), stored);
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("users")), 0);
    }

    // Takes the password through each of its three ways in (single field, sign-in record, options
    // statement), then through the two edge cases of an empty and an unreadable value.
    void passwordIsEncipheredAtRest()
    {
        QVERIFY(m_manager->updateSetting_Field(QStringLiteral("password"), QStringLiteral("s3cret")));
        const QString first = storedColumn(QStringLiteral("password"));
        QVERIFY(!first.contains(QLatin1String("s3cret")));
        QCOMPARE(decipher(first), QStringLiteral("s3cret"));
        // The record holds the plain password after this read; the write above went to the row.
        m_manager->getSystemSetting();
        QCOMPARE(record()->password, QStringLiteral("s3cret"));

        // The sign-in write: four columns, the password enciphered.
        Entity_Setting signIn;
        signIn.currentuser_name = QStringLiteral("dj");
        signIn.password = QStringLiteral("other pw");
        signIn.autologin = 1;
        signIn.skin_name = QStringLiteral(":/skin/skin_2");
        QVERIFY(m_manager->updateSetting(&signIn));
        // Peek joins the columns of a row with a bar, so the three plain columns are compared as
        // one text.
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT currentuser_name, autologin, skin_name FROM setting")),
                 QStringList{QStringLiteral("dj|1|:/skin/skin_2")});
        QVERIFY(!storedColumn(QStringLiteral("password")).contains(QLatin1String("other pw")));
        QCOMPARE(decipher(storedColumn(QStringLiteral("password"))), QStringLiteral("other pw"));

        // The options statement enciphers it as well.
        QVERIFY(m_manager->updateScript({{QStringLiteral("password"), QStringLiteral("third")}}));
        QCOMPARE(decipher(storedColumn(QStringLiteral("password"))), QStringLiteral("third"));

        // An empty password rests as the cipher of the empty text.
        QVERIFY(m_manager->updateSetting_Field(QStringLiteral("password"), QString()));
        // The column holds text even for an empty password, yet the record reads back empty.
        QVERIFY(!storedColumn(QStringLiteral("password")).isEmpty());
        m_manager->getSystemSetting();
        QCOMPARE(record()->password, QString());

        // A value that does not decipher reads as empty text and stays stored.
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("UPDATE setting SET password = 'not a cipher'")));
        m_manager->getSystemSetting();
        QCOMPARE(record()->password, QString());
        // Reading does not repair or clear the column.
        QCOMPARE(storedColumn(QStringLiteral("password")), QStringLiteral("not a cipher"));
    }

    // Column names are matched exactly, letter case included. Since a name can't be bound, the
    // check on it is what keeps statement text such as "skin_name = 'x', pid" out of the SQL.
    void unknownColumnsAreRefused_data()
    {
        QTest::addColumn<QString>("column");
        // SQLite's names are case-blind: this one would store the password plain.
        QTest::newRow("other letter case") << "Password";
        QTest::newRow("not a column") << "no_such_column";
        QTest::newRow("empty") << "";
        QTest::newRow("statement text") << "skin_name = 'x', pid";
        QTest::newRow("comment") << "pid --";
        QTest::newRow("another table") << "users.password";
    }
    void unknownColumnsAreRefused()
    {
        QFETCH(QString, column);
        // Taken before the refused calls; the comparison at the end covers every column, not just
        // the one named.
        const QStringList before = wholeRow();

        // The text, bool and int overloads are each tried, since each is an entry of its own.
        QVERIFY(!m_manager->updateSetting_Field(column, QStringLiteral("plain")));
        QVERIFY(!m_manager->updateSetting_Field(column, true));
        QVERIFY(!m_manager->updateSetting_Field(column, 5));
        // A known column comes first and the bad one second: one bad name refuses the whole
        // statement, so no part of the set may be written.
        QVERIFY(!m_manager->updateScript({{QStringLiteral("close_exit"), true}, {column, QStringLiteral("plain")}}));
        QCOMPARE(m_manager->getSystemSettingField(column), QString());
        QCOMPARE(wholeRow(), before);
    }

    // Mixes bool, number and text values in one statement and reads them back through the record,
    // so each must survive with its type.
    void optionsStatementBindsEveryValue()
    {
        // Holds both kinds of quote, a semicolon and a comment mark. Pasted into the SQL it would
        // end the string early; bound, it comes back letter for letter.
        const QString folder = QStringLiteral("/music/it's \"mine\"; DROP TABLE setting; --");
        QVERIFY(m_manager->updateScript({
            {QStringLiteral("login_start"), true},
            {QStringLiteral("close_exit"), false},
            {QStringLiteral("news_showing"), 3},
            {QStringLiteral("download_folder"), folder},
            {QStringLiteral("cache_folder"), QStringLiteral("/cache")},
            {QStringLiteral("auto_cache"), false},
            {QStringLiteral("auto_cache_size"), 512},
            {QStringLiteral("download_thread_count"), 4},
        }));
        m_manager->getSystemSetting();
        QCOMPARE(record()->login_start, true);
        QCOMPARE(record()->close_exit, false);
        QCOMPARE(record()->news_showing, 3);
        QCOMPARE(record()->download_folder, folder);
        QCOMPARE(record()->cache_folder, QStringLiteral("/cache"));
        QCOMPARE(record()->auto_cache, false);
        QCOMPARE(record()->auto_cache_size, 512);
        QCOMPARE(record()->download_thread_count, 4);

        // With nothing to set there is no valid UPDATE, and the call answers false.
        QVERIFY(!m_manager->updateScript({}));
    }

private:
    // Declared before the manager and so destroyed after it.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_manager;
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
