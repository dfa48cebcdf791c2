// The media-server list loader: a new version replaces the stored servers
// and the five lists exactly, the same version only moves the two flags,
// and nothing short of a complete list with a low-quality play server ever
// replaces a working table.

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>

#include "../../racechecktestmain.h"
#include "../servicetestsupport.h"
#include "../../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "service/parser_server.h"
#include "service/serverlistdocument.h"
#include "service/servicequery.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/simplecrypt.h"

using DbTest::Peek;
using Container = FakeAnswers::Container;
using Server = FakeAnswers::Server;

namespace {

// Enciphers an address with the application's own key, the form in which server addresses travel
// in the document and lie in the table. storedRows() reverses it with the same key.
QString encipher(const QString &address)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    return crypt.encryptToString(address);
}

// The limits stay text, so a document can carry an empty or non-numeric one, as newDocument()
// does.
Server server(const QString &min, const QString &max, const QString &address)
{
    return Server{min, max, encipher(address)};
}

// Stored rows as "type min-max address", in row order.
QStringList storedRows()
{
    QStringList out;
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    // Reads the database file apart from the store under test. Sorting by id gives the rows in the
    // order they were inserted, which the expected tables rely on.
    const QStringList rows = Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT key_type, min_n, max_n, key_name FROM key_set ORDER BY id"));
    for (const QString &row : rows) {
        // The cells come joined by bars, so this depends on there being no bar inside an
        // enciphered address.
        const QStringList cells = row.split(QLatin1Char('|'));
        // The addresses are compared after deciphering, so the expected tables can be written in
        // plain text.
        out << QStringLiteral("%1 %2-%3 %4").arg(cells[0], cells[1], cells[2], crypt.decryptToString(cells[3]));
    }
    return out;
}

// The five lists in memory, in the same notation.
QStringList lists()
{
    QStringList out;
    // Held for the whole walk, because the loader may replace the lists from another thread and
    // the pointers are only good under the lock.
    std::lock_guard<std::mutex> locker(GlobalVariables::serverListLock);
    // The position in this array is the server type printed in each row: 0 and 1 are the low and
    // high play lists, 2 and 3 the low and high lists without link, 4 the download list. The order
    // must not change without the expected tables.
    const QList<Entity_Server *> *all[5] = {GlobalVariables::g_LowServerList, GlobalVariables::g_HighServerList,
                                            GlobalVariables::g_LowServerList_NoLink, GlobalVariables::g_HighServerList_NoLink,
                                            GlobalVariables::g_HighDownloadServerList};
    for (int type = 0; type < 5; ++type) {
        // A list can be absent, as after replaceServerLists() with null pointers; it then adds no
        // rows.
        if (!all[type])
            continue;
        for (const Entity_Server *s : *all[type])
            out << QStringLiteral("%1 %2-%3 %4").arg(type).arg(s->min_n).arg(s->max_n).arg(s->key_name);
    }
    return out;
}

// Reads the version from the database, which can differ from the settings record in memory once a
// new list has been stored.
QString storedVersion()
{
    return Peek(DbTest::dbPath()).value(QStringLiteral("SELECT key_set_ver FROM setting")).toString();
}

QString flags()
{
    return QStringLiteral("%1/%2").arg(GlobalVariables::lowSecurity).arg(GlobalVariables::highSecurity);
}

// The two servers that init() stores. Their order by row is also their order by type, so the same
// constant serves for storedRows() and lists().
const QStringList kWorkingTable = {QStringLiteral("0 0-500000 http://old-low.example:8080/"),
                                   QStringLiteral("1 0-999999 http://old-high.example:8080/")};

// A complete version v2 document with six servers, one container for each of the five types, and
// flags 0 and 2. The containers are deliberately not in type order, and some limits are empty,
// zero or not a number, to show how these are filled in.
QByteArray newDocument()
{
    return FakeAnswers::serverList(QStringLiteral("v2"), QStringLiteral("0"), QStringLiteral("2"),
                                   {{QStringLiteral("HQpathS"), {server("0", "", "http://high.example:8080/")}},
                                    {QStringLiteral("path64k"), {server("0", "100000", "http://low1.example/"),
                                                                 server("100001", "0", "http://low2.example/")}},
                                    {QStringLiteral("TEMPHQpathS"), {server("", "x", "highhost.example")}},
                                    {QStringLiteral("TEMPpath64k"), {server("5", "6", "lowhost.example:81")}},
                                    {QStringLiteral("HQdownload"), {server("1", "2", "https://down.example/")}}});
}

// The rows keep the order of the document, so type 1 comes first. An upper limit of "", "0" or "x"
// becomes 999999 and an empty lower limit becomes 0: the server given as "100001" and "0" ends up
// as 100001-999999, while 5-6 stays as it is.
const QStringList kNewTable = {QStringLiteral("1 0-999999 http://high.example:8080/"),
                               QStringLiteral("0 0-100000 http://low1.example/"),
                               QStringLiteral("0 100001-999999 http://low2.example/"),
                               QStringLiteral("3 0-999999 highhost.example"),
                               QStringLiteral("2 5-6 lowhost.example:81"),
                               QStringLiteral("4 1-2 https://down.example/")};
// The same six servers, ordered by type because lists() goes through the lists one after another.
const QStringList kNewLists = {QStringLiteral("0 0-100000 http://low1.example/"),
                               QStringLiteral("0 100001-999999 http://low2.example/"),
                               QStringLiteral("1 0-999999 http://high.example:8080/"),
                               QStringLiteral("2 5-6 lowhost.example:81"),
                               QStringLiteral("3 0-999999 highhost.example"),
                               QStringLiteral("4 1-2 https://down.example/")};

} // namespace

// Drives the loader from a served document to its three results: the stored table, the five lists
// in memory and the two security flags. init() first builds a working state of version v1, so that
// each case can show either an exact replacement or no change. A case sets the route, runs
// parser_server with the address from ServiceQuery::servers() and compares table, lists, flags or
// version as text. The closing cases run the loader beside look-ups on another thread and call its
// document reader without storing.
class tst_ServerList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        ServiceTest::shortTimeout();
        // Taken once, after the service has been started, and used by every case for its routes
        // and failures.
        m_path = ServiceTest::pathOf(GlobalVariables::dj_servers);
    }
    // Every case starts from a working table of version v1, loaded into
    // the lists as at start-up.
    void init()
    {
        m_service.clearFailures();
        m_service.clearRequests();
        QVERIFY(ServiceTest::installFreshStore(m_store));
        // The addresses are handed over in plain text, yet storedRows() finds them enciphered:
        // insertServer() does that step.
        Entity_Server low{0, 500000, QStringLiteral("http://old-low.example:8080/")};
        Entity_Server high{0, 999999, QStringLiteral("http://old-high.example:8080/")};
        QVERIFY(m_store->insertServer(&low, GlobalVariables::LowPlay));
        QVERIFY(m_store->insertServer(&high, GlobalVariables::HighPlay));
        QVERIFY(m_store->updateSetting_Field(QStringLiteral("key_set_ver"), QStringLiteral("v1")));
        // Both loads must come after the inserts and the version, since they bring the stored
        // state into memory: first the settings record with v1, then the lists.
        m_store->getSystemSetting();
        m_store->getServerList();
        // With both flags at 1, a result of "1/1" means untouched, and "0/2" differs in both
        // places.
        GlobalVariables::lowSecurity = 1;
        GlobalVariables::highSecurity = 1;
        // Checks the starting point itself. If it fails, Qt Test skips the case and does not
        // report a misleading result from it.
        QCOMPARE(storedRows(), kWorkingTable);
    }
    void cleanup() { ServiceTest::removeStore(m_store); }

    // The version differs from the stored one, so table, lists, flags and stored version all have
    // to move together.
    void newVersionReplacesTableAndLists()
    {
        m_service.setRoute(m_path, newDocument());
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(storedRows(), kNewTable);
        QCOMPARE(lists(), kNewLists);
        QCOMPARE(flags(), QStringLiteral("0/2"));
        QCOMPARE(storedVersion(), QStringLiteral("v2"));
        // The record in memory keeps the version it started with.
        QCOMPARE(GlobalVariables::systemSetting->key_set_ver, QStringLiteral("v1"));
    }

    void serversBeforeAnyContainerArePlayServersOfHighQuality()
    {
        // The low-quality server has to be there: without one the loader would keep the old table,
        // and the server in front could not be seen.
        QByteArray document = FakeAnswers::serverList(
            QStringLiteral("v2"), QStringLiteral("1"), QStringLiteral("1"),
            {{QStringLiteral("path64k"), {server("0", "9", "http://low.example/")}}});
        // Puts a record ahead of the first container. It has an address but no limits, and is
        // expected as type 1 with the full range 0-999999.
        document.replace("<path64k>", FakeAnswers::plants({{{QStringLiteral("ServerURL"), encipher(QStringLiteral("http://first.example/"))}}})
                                          + "<path64k>");
        m_service.setRoute(m_path, document);
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(storedRows(), QStringList({QStringLiteral("1 0-999999 http://first.example/"),
                                            QStringLiteral("0 0-9 http://low.example/")}));
    }

    void sameVersionOnlyMovesTheFlags()
    {
        QByteArray document = newDocument();
        // Only the version is changed. The document still carries six other servers, so an
        // unwanted rewrite would show in the table.
        document.replace("<HQversion>v2</HQversion>", "<HQversion>v1</HQversion>");
        m_service.setRoute(m_path, document);
        parser_server().startParser(ServiceQuery::servers());
        // The flags go from 1/1 to 0/2 even though the servers are left alone.
        QCOMPARE(flags(), QStringLiteral("0/2"));
        QCOMPARE(storedRows(), kWorkingTable);
        QCOMPARE(lists(), kWorkingTable);
        QCOMPARE(storedVersion(), QStringLiteral("v1"));
    }

    void sameVersionStillFillsAnEmptyTableOrList_data()
    {
        // True empties the table and leaves the lists loaded; false drops all five lists and
        // leaves the table. Either gap must be enough to make the loader store the list.
        QTest::addColumn<bool>("emptyTable");
        QTest::newRow("table empty") << true;
        QTest::newRow("low list empty") << false;
    }
    void sameVersionStillFillsAnEmptyTableOrList()
    {
        QFETCH(bool, emptyTable);
        if (emptyTable) {
            QVERIFY(m_store->deleteServer(QString()));
        } else {
            GlobalVariables::replaceServerLists(nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        QByteArray document = newDocument();
        document.replace("<HQversion>v2</HQversion>", "<HQversion>v1</HQversion>");
        m_service.setRoute(m_path, document);
        parser_server().startParser(ServiceQuery::servers());
        // Both are rewritten in full from the document, even when only one of them was empty.
        QCOMPARE(storedRows(), kNewTable);
        QCOMPARE(lists(), kNewLists);
    }

    // Anything short of a complete server list with a usable low-quality
    // play server leaves the working table, the lists and the stored
    // version as they were.
    void badAnswersKeepTheWorkingTable_data()
    {
        // "flagsAfter" tells two kinds of bad answer apart. "1/1" mostly marks an answer from
        // which not even the flags were taken; other values show that the flags were applied
        // although the servers were refused.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("flagsAfter");

        const QByteArray good = newDocument();
        const int none = int(FakeService::None);
        // A log-in page arrives with a success status and is refused for its content.
        QTest::newRow("portal page") << QByteArray("<html><head><title>Wi-Fi</title></head><body>请登录</body></html>")
                                     << none << 0 << QStringLiteral("1/1");
        QTest::newRow("error status with a server list") << good << int(FakeService::Status) << 503 << QStringLiteral("1/1");
        QTest::newRow("empty body") << QByteArray() << none << 0 << QStringLiteral("1/1");
        QTest::newRow("time-out") << good << int(FakeService::Hang) << 0 << QStringLiteral("1/1");
        // The cut lies just behind the start of the third container, so the usable low-quality
        // servers have been read by then. The list is still refused because it is not complete,
        // and the flags at its head are not applied either.
        QTest::newRow("document cut off in the records") << good.left(good.indexOf("TEMPHQpathS") + 20) << none << 0
                                                         << QStringLiteral("1/1");
        QTest::newRow("connection cut") << good << int(FakeService::Truncate) << int(good.size() / 2) << QStringLiteral("1/1");
        // The document is complete, so its flags count, but there is nothing to put in place of
        // the old servers.
        QTest::newRow("no servers at all")
            << FakeAnswers::serverList(QStringLiteral("v2"), QStringLiteral("0"), QStringLiteral("0"), {})
            << none << 0 << QStringLiteral("0/0");
        // It does hold a high play server and a low one without link. Neither is of type 0, the
        // type the loader insists on.
        QTest::newRow("no low-quality play server")
            << FakeAnswers::serverList(QStringLiteral("v2"), QStringLiteral("3"), QStringLiteral("4"),
                                       {{QStringLiteral("HQpathS"), {server("0", "9", "http://high.example/")}},
                                        {QStringLiteral("TEMPpath64k"), {server("0", "9", "lowhost.example")}}})
            << none << 0 << QStringLiteral("3/4");
        // Two low-quality records but no usable one: the first does not decipher, the second
        // deciphers to an address that is not a web address.
        QTest::newRow("low servers that do not decipher")
            << FakeAnswers::serverList(QStringLiteral("v2"), QStringLiteral("1"), QStringLiteral("1"),
                                       {{QStringLiteral("path64k"), {Server{QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("garbled")},
                                                                     server("0", "9", "javascript:alert(1)")}}})
            << none << 0 << QStringLiteral("1/1");
        // Unlike the cut document above, this one has its end but is malformed among the records,
        // and its flags are applied while the servers are not. The copy is needed because
        // replace() changes the array in place.
        QTest::newRow("broken inside the records")
            << QByteArray(good).replace("<TEMPpath64k>", "<TEMPpath64k><<") << none << 0 << QStringLiteral("0/2");
    }
    void badAnswersKeepTheWorkingTable()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, failure);
        QFETCH(int, param);
        QFETCH(QString, flagsAfter);
        m_service.setRoute(m_path, body);
        m_service.setFailure(m_path, FakeService::Failure(failure), param);
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(storedRows(), kWorkingTable);
        QCOMPARE(lists(), kWorkingTable);
        QCOMPARE(storedVersion(), QStringLiteral("v1"));
        QCOMPARE(flags(), flagsAfter);
    }

    void serversThatDoNotDecipherAreLeftOut()
    {
        // Single bad records do not spoil the list. Of three servers just the middle one can be
        // used, and since it is a low play server the old table is replaced by that one row.
        m_service.setRoute(m_path, FakeAnswers::serverList(
                                       QStringLiteral("v2"), QStringLiteral("1"), QStringLiteral("1"),
                                       {{QStringLiteral("path64k"), {Server{QStringLiteral("0"), QStringLiteral("9"), QStringLiteral("garbled")},
                                                                     server("10", "19", "http://ok.example/"),
                                                                     server("20", "29", "file:///etc/passwd")}}}));
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(storedRows(), QStringList{QStringLiteral("0 10-19 http://ok.example/")});
        QCOMPARE(lists(), QStringList{QStringLiteral("0 10-19 http://ok.example/")});
    }

    void securityFlags_data()
    {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("expected");
        // A flag that is empty or not a number becomes 0. The 7 in the next row is taken over as
        // it is, so no upper limit is applied.
        QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("1") << QStringLiteral("0/1");
        QTest::newRow("not a number") << QStringLiteral("yes") << QStringLiteral("7") << QStringLiteral("0/7");
        QTest::newRow("empty") << QString() << QStringLiteral("2") << QStringLiteral("0/2");
    }
    void securityFlags()
    {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, expected);
        // The stored version and no servers, so the flags are the only thing this answer can
        // change.
        m_service.setRoute(m_path, FakeAnswers::serverList(QStringLiteral("v1"), low, high, {}));
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(flags(), expected);
    }

    // Percent escapes are decoded for the version and the flags; the
    // records are read from the body as received.
    void percentEncodedAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("flagsAfter");

        // Only the head is escaped here. %3C and %3E are the angle brackets and %32 is the digit
        // 2, so the version decodes to v2 and the plain records behind it replace the table.
        QByteArray encodedHead = newDocument();
        encodedHead.replace("<HQversion>v2</HQversion><JMplay64k><JM>0</JM></JMplay64k>",
                            "%3CHQversion%3Ev%32%3C/HQversion%3E%3CJMplay64k%3E%3CJM%3E0%3C/JM%3E%3C/JMplay64k%3E");
        QTest::newRow("encoded version and flags, plain records") << encodedHead << kNewTable << QStringLiteral("0/2");
        // The version is new, but with the records escaped as well there is no server to be found
        // in the body as received. The table stays, and the flags from the decoded text still
        // apply.
        QTest::newRow("whole body encoded, new version")
            << FakeAnswers::percentEncodeAll(newDocument()) << kWorkingTable << QStringLiteral("0/2");
        QByteArray sameVersion = newDocument();
        sameVersion.replace("<HQversion>v2</HQversion>", "<HQversion>v1</HQversion>");
        QTest::newRow("whole body encoded, same version")
            << FakeAnswers::percentEncodeAll(sameVersion) << kWorkingTable << QStringLiteral("0/2");
    }
    void percentEncodedAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(QString, flagsAfter);
        m_service.setRoute(m_path, body);
        parser_server().startParser(ServiceQuery::servers());
        QCOMPARE(storedRows(), rows);
        QCOMPARE(flags(), flagsAfter);
    }

    // The loader runs on a pool thread while this thread builds media
    // addresses from the lists: every look-up finds a whole list, old or new.
    void rewriteWhileAddressesAreBuilt()
    {
        m_service.setRoute(m_path, newDocument());
        // The delay gives this thread time to look up addresses in the old lists before they are
        // replaced.
        m_service.setFailure(m_path, FakeService::Delay, 100);
        QFuture<void> job = QtConcurrent::run([] { parser_server().startParser(ServiceQuery::servers()); });
        QSet<QString> seen;
        while (!job.isFinished()) {
            // 150000 falls into 0-500000 of the old list and into 100001-999999 of the new one.
            // Only old-low and low2 are therefore right; low1 or an empty result would mean that a
            // list was seen half built.
            seen << GlobalVariables::lookupServer(GlobalVariables::LowPlay, 150000);
            // Reads the stored servers while the loader may be writing them.
            m_store->checkServerExist();
        }
        job.waitForFinished();
        // One more look-up after the job has ended, so the new server is seen even if the loop
        // stopped before the change showed.
        seen << GlobalVariables::lookupServer(GlobalVariables::LowPlay, 150000);
        QVERIFY(seen.contains(QStringLiteral("http://low2.example/")));
        seen.remove(QStringLiteral("http://old-low.example:8080/"));
        seen.remove(QStringLiteral("http://low2.example/"));
        // After the two right answers have been taken out, whatever is left is a wrong one and is
        // printed.
        QVERIFY2(seen.isEmpty(), qPrintable(QStringList(seen.values()).join(QLatin1Char(','))));
        QCOMPARE(storedRows(), kNewTable);
    }

    // The document reader alone, as the loader sees it before storing.
    void readsTheDocumentWhole()
    {
        ServerListDocument document;
        parser_server reader;
        reader.readDocument(newDocument(), &document);
        QVERIFY(document.hasVersion);
        QCOMPARE(document.version, QStringLiteral("v2"));
        QCOMPARE(document.walkEnd, ServerListDocument::Clean);
        QCOMPARE(document.servers.size(), 6);
        QCOMPARE(document.count(GlobalVariables::LowPlay), 2);
        // The reader keeps the type of the last container it entered, here the download list,
        // which is the last one in the document.
        QCOMPARE(reader.pathType, 4);

        ServerListDocument cut;
        // The first 300 bytes are only part of the document. The reader has to report that as
        // CutShort, so that the loader can refuse it.
        parser_server().readDocument(newDocument().left(300), &cut);
        QCOMPARE(cut.walkEnd, ServerListDocument::CutShort);
    }

private:
    QTemporaryDir m_home;
    FakeService m_service;
    QScopedPointer<DatabaseManager> m_store;
    QString m_path;
};

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_ServerList)
#include "tst_serverlist.moc"
