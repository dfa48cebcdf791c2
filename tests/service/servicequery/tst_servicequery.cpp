// Request addresses: outside texts reach the service whole as the value of
// their own key, ids are decimal or the request is not made, member names
// and passwords keep the service's own escaping.

#include <QTemporaryDir>
#include <QtTest>

#include "../servicetestsupport.h"
#include "fakeservice.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/sendmessagethread.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"

using Pairs = QList<QPair<QString, QString>>;
// Lets QTest keep the pairs as a table column and lets QFETCH read them back. The alias is needed
// because the comma inside QPair<QString, QString> would split the macro's argument in two.
Q_DECLARE_METATYPE(Pairs)

class tst_ServiceQuery : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the data functions, so the rows below can already build addresses on the
    // running service. A failed check inside startIn returns from that helper alone, but QtTest
    // still records the failure and skips the test functions.
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        // Takes the default of 700 ms, passed through the environment, so an unanswered request
        // ends quickly.
        ServiceTest::shortTimeout();
    }

    // What the service decodes from each address: every value exactly as
    // the caller had it, under its own key, and no extra keys.
    void valuesArriveWhole_data()
    {
        // The column holds a finished address: ServiceQuery is called while the rows are built,
        // and the test body sees the resulting string alone.
        QTest::addColumn<QString>("address");
        QTest::addColumn<Pairs>("query");

        // Each reserved character could break a query in its own way. Left raw, "&" would start a
        // new key, "#" would cut the rest off as a fragment, and "+" may be read as a space. "%f "
        // is not a valid escape, and the last letter needs several UTF-8 bytes.
        const QString hostile = QStringLiteral("a&b=c#d+e%f g/h?i@j$k;l'中");
        QTest::newRow("folder name on create")
            << ServiceQuery::collectFolderAdd(QStringLiteral("dj"), hostile)
            << Pairs{{QStringLiteral("HYname"), QStringLiteral("dj")}, {QStringLiteral("folder_Name"), hostile}};
        QTest::newRow("folder name on rename")
            << ServiceQuery::collectFolderUpdate(QStringLiteral("dj"), QStringLiteral("12"), hostile)
            << Pairs{{QStringLiteral("HYname"), QStringLiteral("dj")}, {QStringLiteral("folderID"), QStringLiteral("12")},
                     {QStringLiteral("folder_Name"), hostile}};
        // The poster's id "7&x=1" is let through as text and must arrive under HYid, with no key x
        // appearing. The track id and the second are plain numbers here.
        QTest::newRow("comment text")
            << ServiceQuery::commentAdd(QStringLiteral("301"), QStringLiteral("42"), QStringLiteral("7&x=1"), QStringLiteral("dj"), hostile)
            << Pairs{{QStringLiteral("musicID"), QStringLiteral("301")}, {QStringLiteral("playTime"), QStringLiteral("42")},
                     {QStringLiteral("HYid"), QStringLiteral("7&x=1")}, {QStringLiteral("HYname"), QStringLiteral("dj")},
                     {QStringLiteral("PLtxt"), hostile}};
        // The name holds reserved characters but no percent sign; the rows after it cover names
        // that do contain one.
        QTest::newRow("member name with reserved characters")
            << ServiceQuery::collectFolders(QStringLiteral("a+b=c&d$e/f?g@h#i j"))
            << Pairs{{QStringLiteral("HYname"), QStringLiteral("a+b=c&d$e/f?g@h#i j")}};
        // "%41" in a name or password is those three characters, not "A".
        const QString percentName = QStringLiteral("dj%41%zz 100%");
        // If the percent sign went out unescaped, the service would decode "%26" and read this
        // password as "p&w%".
        const QString percentPassword = QStringLiteral("p%26w%");
        const QString computer = QStringLiteral("pc");
        // The flag true passed to login is expected as dayLogon "1". The sign-in row of the exact
        // addresses covers false, which gives "0".
        const Pairs signIn{{QStringLiteral("HYname"), percentName}, {QStringLiteral("HYpwd"), percentPassword},
                           {QStringLiteral("PCid"), computer}, {QStringLiteral("dayLogon"), QStringLiteral("1")}};
        QTest::newRow("percent in sign-in") << ServiceQuery::login(percentName, percentPassword, computer, true) << signIn;
        QTest::newRow("percent in registration")
            << ServiceQuery::registration(percentName, percentPassword)
            << Pairs{{QStringLiteral("HYname"), percentName}, {QStringLiteral("HYpwd"), percentPassword}};
        QTest::newRow("percent in favourites")
            << ServiceQuery::collectMusicAdd(percentName, QStringLiteral("4"), QStringLiteral("5"))
            << Pairs{{QStringLiteral("HYname"), percentName}, {QStringLiteral("folderID"), QStringLiteral("4")},
                     {QStringLiteral("music_ID"), QStringLiteral("5")}};
        QTest::newRow("percent in comment post")
            << ServiceQuery::commentAdd(QStringLiteral("301"), QStringLiteral("1"), QStringLiteral("9"), percentName, QStringLiteral("t"))
            << Pairs{{QStringLiteral("musicID"), QStringLiteral("301")}, {QStringLiteral("playTime"), QStringLiteral("1")},
                     {QStringLiteral("HYid"), QStringLiteral("9")}, {QStringLiteral("HYname"), percentName},
                     {QStringLiteral("PLtxt"), QStringLiteral("t")}};
        QTest::newRow("percent in listen record")
            << ServiceQuery::upTing(QStringLiteral("5"), percentName, QStringLiteral("9"))
            << Pairs{{QStringLiteral("musicID"), QStringLiteral("5")}, {QStringLiteral("HYname"), percentName},
                     {QStringLiteral("homeID"), QStringLiteral("9")}};
        // The price is asked with the flag true here; the "single price" row further down uses
        // false. The key is "id" in both, not musicID.
        QTest::newRow("percent in download price")
            << ServiceQuery::downloadPrice(QStringLiteral("5"), percentName, percentPassword, true)
            << Pairs{{QStringLiteral("id"), QStringLiteral("5")}, {QStringLiteral("HYname"), percentName},
                     {QStringLiteral("HYpwd"), percentPassword}};
        QTest::newRow("percent in download address")
            << ServiceQuery::downloadAddress(QStringLiteral("5"), percentName, percentPassword, computer)
            << Pairs{{QStringLiteral("id"), QStringLiteral("5")}, {QStringLiteral("HYname"), percentName},
                     {QStringLiteral("HYpwd"), percentPassword}, {QStringLiteral("PCid"), computer}};
        // The second argument switches the key from HYname to hyname. The comparison is
        // case-sensitive, so the wrong spelling of the key fails the row.
        QTest::newRow("member key in lower case") << ServiceQuery::collectFolders(QStringLiteral("dj"), true)
                                                  << Pairs{{QStringLiteral("hyname"), QStringLiteral("dj")}};
        // This request spells its key pcid, while sign-in and download address use PCid.
        QTest::newRow("computer id") << ServiceQuery::registerPcid(QStringLiteral("pc&1=2"))
                                     << Pairs{{QStringLiteral("pcid"), QStringLiteral("pc&1=2")}};
        // homeID is treated as text, not as a decimal id: "9#1" is accepted and its "#" must not
        // cut off the query.
        QTest::newRow("listen record")
            << ServiceQuery::upTing(QStringLiteral("5"), QStringLiteral("dj"), QStringLiteral("9#1"))
            << Pairs{{QStringLiteral("musicID"), QStringLiteral("5")}, {QStringLiteral("HYname"), QStringLiteral("dj")},
                     {QStringLiteral("homeID"), QStringLiteral("9#1")}};
        // The commas separate ids, and the decoded value must be the same list in the same order.
        QTest::newRow("id lists")
            << ServiceQuery::collectMusicMove(QStringLiteral("dj"), QStringLiteral("3"), QStringLiteral("1,22,333"))
            << Pairs{{QStringLiteral("HYname"), QStringLiteral("dj")}, {QStringLiteral("newFolderID"), QStringLiteral("3")},
                     {QStringLiteral("music_ID"), QStringLiteral("1,22,333")}};
    }
    void valuesArriveWhole()
    {
        QFETCH(QString, address);
        QFETCH(Pairs, query);
        // An empty address means the builder refused its input. Checking it first gives a clearer
        // failure than a missing request later on.
        QVERIFY(!address.isEmpty());
        const QString path = ServiceTest::pathOf(address);
        // Requests of earlier rows must go first, since several rows may share a path and the
        // count below expects exactly one.
        m_service.clearRequests();
        // The route is set on the path without its query, so any query reaches it, and the test
        // judges the query as the service recorded it.
        m_service.setRoute(path, "<r><CATALOG><backValue>1</backValue></CATALOG></r>");
        // The scoped pointer frees the result even when a later check leaves the function early.
        QScopedPointer<Entity_Result> result(parser_collect_action().startParser(address));
        QVERIFY(result);
        const QList<RecordedRequest> requests = m_service.requestsFor(path);
        // Exactly one request: a repeated send would fail here as much as a missing one.
        QCOMPARE(requests.size(), 1);
        // The lists compare element by element, so the order of the keys counts as well as their
        // names and values, and an extra key makes the lengths differ.
        QCOMPARE(requests[0].query, query);
    }

    // An id that is not decimal digits gives no address, and so no request.
    void idsMustBeDecimal_data()
    {
        QTest::addColumn<QString>("address");
        // In turn: nothing at all, an added key, a sign, a leading space, a path step and
        // full-width digits. QChar::isDigit accepts the last kind, so a check built on it would
        // let them through; ASCII digits are what is wanted.
        const QString bad[] = {QStringLiteral(""), QStringLiteral("1&HYname=x"), QStringLiteral("-1"), QStringLiteral(" 1"),
                               QStringLiteral("1/../2"), QStringLiteral("１２")};
        // Six bad ids through six builders give 36 rows, and the two list rows after the loop make
        // 38. The id is part of the row name, so a failure shows which one got through.
        for (const QString &id : bad) {
            const QByteArray tag = id.toUtf8();
            // The station id becomes part of a file name, as in /xml/diantai15.xml, so "1/../2"
            // would change the path and not just a value.
            QTest::newRow("station " + tag) << ServiceQuery::radioMusic(id);
            QTest::newRow("comments " + tag) << ServiceQuery::comments(id);
            QTest::newRow("folder " + tag) << ServiceQuery::collectFolderDelete(QStringLiteral("dj"), id);
            QTest::newRow("track " + tag) << ServiceQuery::musicInfo(id, QStringLiteral("dj"));
            // The folder id "1" is valid, so the refusal can come from the track list alone.
            QTest::newRow("track list " + tag) << ServiceQuery::collectMusicAdd(QStringLiteral("dj"), QStringLiteral("1"), id);
            QTest::newRow("price " + tag) << ServiceQuery::downloadPrice(id, QStringLiteral("dj"), QStringLiteral("pw"), false);
        }
        // Every element between commas has to be a number: "1,,2" splits into "1", an empty text
        // and "2", and the empty one spoils the whole list.
        QTest::newRow("list with an empty id") << ServiceQuery::collectMusicDelete(QStringLiteral("dj"), QStringLiteral("1,,2"));
        QTest::newRow("list ending in a comma") << ServiceQuery::downloadAddress(QStringLiteral("1,2,"), QStringLiteral("dj"),
                                                                                 QStringLiteral("pw"), QStringLiteral("pc"));
    }
    void idsMustBeDecimal()
    {
        QFETCH(QString, address);
        // On failure the message prints the address that should not have been built.
        QVERIFY2(address.isEmpty(), qPrintable(address));
        m_service.clearRequests();
        // The reader must cope with the empty address by returning null, so there is no result to
        // free here.
        QVERIFY(!parser_collect_action().startParser(address));
        // Looks at requests on all paths, because a refused id has no path of its own to ask for.
        QVERIFY(m_service.requests().isEmpty());
    }

    // The addresses the callers have always sent, character for character.
    void addressesAsTheServiceKnowsThem_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        // The base address is read at run time from the service that initTestCase started, so the
        // expected texts hold for whatever address it has.
        const QString base = m_service.baseUrl();
        // "d+j" becomes d%2Bj and "p&w" becomes p%26w, while the hyphen in PC-1 stays as it is.
        QTest::newRow("sign-in") << ServiceQuery::login(QStringLiteral("d+j"), QStringLiteral("p&w"), QStringLiteral("PC-1"), false)
                                 << base + QStringLiteral("/HY_logon.asp?HYname=d%2Bj&HYpwd=p%26w&PCid=PC-1&dayLogon=0");
        QTest::newRow("registration") << ServiceQuery::registration(QStringLiteral("dj"), QStringLiteral("pw"))
                                      << base + QStringLiteral("/HY_reg.asp?HYname=dj&HYpwd=pw");
        QTest::newRow("station tracks") << ServiceQuery::radioMusic(QStringLiteral("15"))
                                        << base + QStringLiteral("/xml/diantai15.xml");
        // The key is musicid in lower case here, unlike the musicID of the segments address.
        QTest::newRow("comments") << ServiceQuery::comments(QStringLiteral("301"))
                                  << base + QStringLiteral("/loadPLxml.asp?musicid=301");
        QTest::newRow("segments") << ServiceQuery::chunShao(QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2015-01-02"), 4)
                                  << base + QStringLiteral("/play_QSmusicList.asp?musicID=3&HYVIP=1&HYzhuchedate=2015-01-02&Usedays=4");
        QTest::newRow("vote") << ServiceQuery::upVote(QStringLiteral("8"), 0)
                              << base + QStringLiteral("/music_upVote.asp?id=8&voteType=0");
        QTest::newRow("favourite page") << ServiceQuery::collectMusicPage(QStringLiteral("dj"), QStringLiteral("12"), 2)
                                        << base + QStringLiteral("/qiv_load_DJ.asp?HYname=dj&folderID=12&page=2");
        // Same path as the row above but without folderID; leaving that key out is what sets the
        // latest favourites apart from one folder's page.
        QTest::newRow("latest favourites page") << ServiceQuery::collectLatestMusicPage(QStringLiteral("d&j"), 3)
                                                << base + QStringLiteral("/qiv_load_DJ.asp?HYname=d%26j&page=3");
        QTest::newRow("single price") << ServiceQuery::downloadPrice(QStringLiteral("5"), QStringLiteral("dj"), QStringLiteral("pw"), false)
                                      << base + QStringLiteral("/download_loadSingle.asp?id=5&HYname=dj&HYpwd=pw");
        // The comma between ids stays a plain comma and is not turned into %2C.
        QTest::newRow("batch purchase") << ServiceQuery::downloadAddress(QStringLiteral("5,6"), QStringLiteral("dj"), QStringLiteral("pw"), QStringLiteral("pc"))
                                        << base + QStringLiteral("/download2.asp?id=5,6&HYname=dj&HYpwd=pw&PCid=pc");
        // Without a percent sign in the name, the Chinese letter, the space and "!*();" stay raw,
        // and just "+" and "@" are escaped, to %2B and %40.
        QTest::newRow("name without percent keeps its form")
            << ServiceQuery::collectFolders(QStringLiteral("中 d!j*(x);+@"))
            << base + QStringLiteral("/qiv_load_folder.asp?HYname=中 d!j*(x);%2B%40");
        QTest::newRow("server list") << ServiceQuery::servers() << base + QStringLiteral("/webServer320-64Path-2015.xml");
    }
    void addressesAsTheServiceKnowsThem()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        QCOMPARE(address, expected);
    }

    // The post of an on-screen comment.
    void commentPostEncodesEveryValue()
    {
        // The five values are the track, the second, the poster's id, the poster's name and the
        // text, in that order.
        const QString address = SendMessageThread::requestAddress(QStringLiteral("12"), QStringLiteral("7"),
                                                                  QStringLiteral("9 9"), QStringLiteral("a+b%41"),
                                                                  QStringLiteral("100% #1"));
        // The base address ends where the track id belongs, so "12" follows it directly. In
        // "a+b%41" the percent sign itself becomes %25, giving a%2Bb%2541, which decodes back to
        // the same text. A space becomes %20.
        QCOMPARE(address, GlobalVariables::dj_music_comment_url_add
                              + QStringLiteral("12&playTime=7&HYid=9%209&HYname=a%2Bb%2541&PLtxt=100%25%20%231"));
        // A track id or second that is not a number posts nothing.
        QCOMPARE(SendMessageThread::requestAddress(QStringLiteral("1&x=2"), QStringLiteral("7"), QStringLiteral("9"),
                                                   QStringLiteral("a"), QStringLiteral("t")),
                 QString());
        // Here the track id is good and the second is bad, so each of the two is shown to be
        // checked by itself. QString() equals any empty string, so null and empty both pass.
        QCOMPARE(SendMessageThread::requestAddress(QStringLiteral("12"), QStringLiteral("7&a=1"), QStringLiteral("9"),
                                                   QStringLiteral("a"), QStringLiteral("t")),
                 QString());
    }

private:
    // Declared before the service, so it is destroyed after it, and the folder is still there
    // while the service shuts down.
    QTemporaryDir m_home;
    FakeService m_service;
};

// Runs on a QCoreApplication: the tests need an event loop but no display.
QTEST_GUILESS_MAIN(tst_ServiceQuery)
#include "tst_servicequery.moc"
