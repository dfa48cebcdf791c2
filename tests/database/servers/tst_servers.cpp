// Media-server rows: stored enciphered, read back into the five lists in
// row order (published whole), and nothing stored that is not a server
// address.

#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "utility/entity_server.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

using DbTest::Peek;

namespace {

// Builds the record on the stack with just an address and a range and lends it to the manager for
// the call. The list a row belongs to travels apart from the record, as the type argument.
bool insert(DatabaseManager &manager, const QString &address, int minN, int maxN, int type)
{
    Entity_Server server;
    server.key_name = address;
    server.min_n = minN;
    server.max_n = maxN;
    return manager.insertServer(&server, type);
}

// "min-max address" entries of one list, in list order.
QStringList entries(QList<Entity_Server *> *list)
{
    // A null list answers one entry, "no list", so a comparison fails with a readable text and a
    // list that was not created can't pass for an empty one.
    QStringList out;
    if (!list)
        return {QStringLiteral("no list")};
    // Held until the function returns, because the loop follows raw pointers into lists that the
    // whole program shares.
    std::lock_guard<std::mutex> locker(GlobalVariables::serverListLock);
    for (const Entity_Server *s : *list)
        out << QStringLiteral("%1-%2 %3").arg(s->min_n).arg(s->max_n).arg(s->key_name);
    return out;
}

} // namespace

// Qt Test calls initTestCase once, then init and cleanup around each test function and each data
// row. A test may therefore count on row ids and row counts starting afresh, whatever ran before
// it.
class tst_Servers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here stops the whole class, so no test goes on to work in a home that was not
        // set up.
        QVERIFY(DbTest::useHome(m_home));
    }
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_manager));
    }
    // Runs after a failed test too, so the manager is gone before init builds the next one.
    void cleanup() { m_manager.reset(); }

    // Types 0 to 4 go, in that order, to LowPlay, HighPlay, LowNoLink, HighNoLink and
    // HighDownload. The lists change when getServerList reads the table, so it is called again
    // after the inserts.
    void rowsFillTheirLists()
    {
        QVERIFY(!m_manager->checkServerExist());
        m_manager->getServerList();   // an empty table: five empty lists
        for (auto kind : {GlobalVariables::LowPlay, GlobalVariables::HighPlay, GlobalVariables::LowNoLink,
                          GlobalVariables::HighNoLink, GlobalVariables::HighDownload})
            QCOMPARE(GlobalVariables::serverListSize(kind), 0);

        QVERIFY(insert(*m_manager, QStringLiteral("http://low1.example:8080/"), 0, 500, 0));
        QVERIFY(insert(*m_manager, QStringLiteral("http://high.example:8080/"), 0, 999999, 1));
        // Addresses without a scheme are accepted as well, here a bare host and in the next line a
        // host with a port.
        QVERIFY(insert(*m_manager, QStringLiteral("lowhost.example"), 0, 999999, 2));
        QVERIFY(insert(*m_manager, QStringLiteral("highhost.example:81"), 0, 999999, 3));
        QVERIFY(insert(*m_manager, QStringLiteral("https://down.example/"), 0, 999999, 4));
        // Type 7 belongs to none of the five lists. The row is stored all the same, and the
        // comparisons below show that it turns up nowhere.
        QVERIFY(insert(*m_manager, QStringLiteral("http://nowhere.example/"), 0, 999999, 7));
        // Overlaps the first low server: the row stored first wins a lookup.
        QVERIFY(insert(*m_manager, QStringLiteral("http://low2.example:8080/"), 100, 900, 0));
        QVERIFY(m_manager->checkServerExist());

        m_manager->getServerList();
        QCOMPARE(entries(GlobalVariables::g_LowServerList),
                 QStringList({QStringLiteral("0-500 http://low1.example:8080/"), QStringLiteral("100-900 http://low2.example:8080/")}));
        QCOMPARE(entries(GlobalVariables::g_HighServerList), QStringList{QStringLiteral("0-999999 http://high.example:8080/")});
        QCOMPARE(entries(GlobalVariables::g_LowServerList_NoLink), QStringList{QStringLiteral("0-999999 lowhost.example")});
        QCOMPARE(entries(GlobalVariables::g_HighServerList_NoLink), QStringList{QStringLiteral("0-999999 highhost.example:81")});
        QCOMPARE(entries(GlobalVariables::g_HighDownloadServerList), QStringList{QStringLiteral("0-999999 https://down.example/")});
        // 300 lies in both 0-500 and 100-900, so row order decides; 700 lies in the second range
        // alone.
        QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 300), QStringLiteral("http://low1.example:8080/"));
        QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 700), QStringLiteral("http://low2.example:8080/"));
    }

    void addressesRestEnciphered()
    {
        // The same address goes in twice, told apart by its range, so one plain text can be
        // compared with two stored rows.
        QVERIFY(insert(*m_manager, QStringLiteral("http://same.example:8080/"), 0, 10, 0));
        QVERIFY(insert(*m_manager, QStringLiteral("http://same.example:8080/"), 11, 20, 0));
        // Read past the manager, which would hand back the deciphered text.
        const QStringList stored = Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT key_name FROM key_set ORDER BY id"));
        QCOMPARE(stored.size(), 2);
        SimpleCrypt crypt(GlobalVariables::cipherKey());
        for (const QString &s : stored) {
            QVERIFY(!s.contains(QLatin1String("same.example")));
            QCOMPARE(crypt.decryptToString(s), QStringLiteral("http://same.example:8080/"));
        }
        // A row that does not decipher comes out with an empty address.
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("UPDATE key_set SET key_name = 'garbled' WHERE id = 2")));
        // The broken row keeps its place and its range: its entry is "11-20 " with nothing after
        // the blank.
        m_manager->getServerList();
        QCOMPARE(entries(GlobalVariables::g_LowServerList),
                 QStringList({QStringLiteral("0-10 http://same.example:8080/"), QStringLiteral("11-20 ")}));
    }

    // Each row runs on its own fresh store, so the count of 0 speaks for that one address.
    void badAddressesAreNotStored_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << "";
        QTest::newRow("script") << "javascript:alert(1)";
        QTest::newRow("local file") << "file:///etc/passwd";
        QTest::newRow("credentials") << "http://user:pw@media.example/";
        QTest::newRow("blank inside") << "media example";
        QTest::newRow("query") << "http://media.example/?x=1";
    }
    void badAddressesAreNotStored()
    {
        QFETCH(QString, address);
        QVERIFY(!insert(*m_manager, address, 0, 10, 0));
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("key_set")), 0);
        // Type 0 is a valid type, so the refusal comes from the null record.
        QVERIFY(!m_manager->insertServer(nullptr, 0));
    }

    // One call removes every row with the address, whatever its type: the a.example rows of type 0
    // and type 4 both go, and b.example stays.
    void deleteServer()
    {
        QVERIFY(insert(*m_manager, QStringLiteral("http://a.example/"), 0, 10, 0));
        QVERIFY(insert(*m_manager, QStringLiteral("http://b.example/"), 0, 10, 1));
        QVERIFY(insert(*m_manager, QStringLiteral("http://a.example/"), 11, 20, 4));
        // Rows are found by their plain address, though each rests under a
        // different cipher text.
        QVERIFY(m_manager->deleteServer(QStringLiteral("http://a.example/")));
        m_manager->getServerList();
        QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 0);
        QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighPlay), 1);
        QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighDownload), 0);
        // The empty text clears the table.
        QVERIFY(m_manager->deleteServer(QString()));
        // Asks the manager about the table; the global lists still hold what the last
        // getServerList read.
        QVERIFY(!m_manager->checkServerExist());
    }

private:
    // Members are destroyed in reverse order, so a manager still alive at the end goes before the
    // directory is removed.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_manager;
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is there because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_Servers)
#include "tst_servers.moc"
