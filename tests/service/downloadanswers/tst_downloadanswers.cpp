// Price and purchase answers: qualities from their containers, records in
// either spelling, values outside records, addresses per bought track.

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "../servicetestsupport.h"
#include "fakeservice.h"
#include "service/entity_download_info.h"
#include "service/entity_download_req.h"
#include "service/parser_download.h"
#include "service/parser_download_real.h"
#include "service/servicequery.h"

namespace {

// Writes each record as "q<quality> <ID>|" followed by its six text fields, so a single string
// comparison covers the whole record and an empty field shows as two adjacent bars. It takes over
// the list and frees both records and list, so an answer can be passed in only once.
QStringList prices(QList<Entity_Download_Info *> *list)
{
    QStringList out;
    for (const Entity_Download_Info *i : *list)
        out << QStringLiteral("q%1 %2|%3|%4|%5|%6|%7|%8")
                   .arg(i->quality)
                   .arg(i->ID)
                   .arg(i->DJNAME, i->FILESIZE, i->tuiJian, i->downBi, i->downCount, i->pingPuTu);
    // The strings are complete by now, so the records can be freed before the caller's comparison,
    // which may leave the test early.
    qDeleteAll(*list);
    delete list;
    return out;
}

// Puts the account and result fields first and then one part per bought track, joined by " / ". An
// answer without tracks therefore has no " / " at all. The request object is deleted here and must
// not be used afterwards.
QString purchase(Entity_Download_Req *req)
{
    QStringList out{QStringLiteral("%1|%2|%3|%4|%5").arg(req->HYVIP, req->DJbi, req->JinBi, req->backValue, req->backInfo)};
    for (const Entity_Download_Url *u : *req->urls)
        out << QStringLiteral("%1|%2|%3|%4").arg(u->ID).arg(u->DJNAME, u->FILESIZE, u->downloadURL);
    delete req;
    return out.join(QStringLiteral(" / "));
}

} // namespace

// Most tests hand bytes straight to the static readAnswer() functions. Only
// requestsCarryTheirValues() goes through startParser() and the fake service.
class tst_DownloadAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        ServiceTest::shortTimeout();
    }

    void priceAnswer_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");

        // The quality comes from the enclosing element: down320 gives 0, down64 gives 1 and downSQ
        // gives 2. Fields absent from a record stay empty, as in the second one.
        QTest::newRow("two qualities in document order")
            << QByteArray("<r><down320><PLANT><ID>5</ID><DJNAME>t</DJNAME><FILESIZE>9.1</FILESIZE><tuiJian>2</tuiJian>"
                          "<downBi>3</downBi><downCount>40</downCount><pingPuTu>p.png</pingPuTu></PLANT></down320>"
                          "<down64><PLANT><ID>5</ID><downBi>1</downBi></PLANT></down64></r>")
            << QStringList{QStringLiteral("q0 5|t|9.1|2|3|40|p.png"), QStringLiteral("q1 5||||1||")};
        QTest::newRow("lower-case record and fields")
            << QByteArray("<r><downSQ><plant><id>6</id><djname>low</djname><filesize>30</filesize><tuijian>1</tuijian>"
                          "<downbi>8</downbi></plant><PLANT><ID>7</ID></PLANT></downSQ></r>")
            << QStringList{QStringLiteral("q2 6|low|30|1|8||"), QStringLiteral("q2 7||||||")};
        // Both spellings fill the same field, so the one read last wins. The record has no ID
        // element, which reads as 0.
        QTest::newRow("both spellings: the later")
            << QByteArray("<r><PLANT><DJNAME>upper</DJNAME><djname>lower</djname></PLANT></r>")
            << QStringList{QStringLiteral("q0 0|lower|||||")};
        // Quality 0 is also the starting value, so a record outside any container looks the same
        // as one from down320.
        QTest::newRow("record outside any container") << QByteArray("<r><PLANT><ID>1</ID></PLANT></r>")
                                                      << QStringList{QStringLiteral("q0 1||||||")};
        // The end tag of a container does not reset the quality. The record after down64 still
        // gets 1, and a new container is needed to change it.
        QTest::newRow("quality stays after its container")
            << QByteArray("<r><down64></down64><PLANT><ID>1</ID></PLANT></r>")
            << QStringList{QStringLiteral("q1 1||||||")};
        // An empty ID reads as 0. Text that follows a child element is not taken, so downBi stays
        // empty instead of becoming 2, while the single space in downCount is kept untrimmed.
        QTest::newRow("empty, self-closing, child first")
            << QByteArray("<r><PLANT><ID/><DJNAME></DJNAME><downBi><b/>2</downBi><downCount> </downCount></PLANT></r>")
            << QStringList{QStringLiteral("q0 0||||| |")};
        // The carried quality also survives the end of a CATALOG block, so the second block's
        // record is q1 without having a container of its own.
        QTest::newRow("several CATALOG blocks")
            << QByteArray("<r><CATALOG><down64><PLANT><ID>1</ID></PLANT></down64></CATALOG><CATALOG><PLANT><ID>2</ID>"
                          "</PLANT></CATALOG></r>")
            << QStringList{QStringLiteral("q1 1||||||"), QStringLiteral("q1 2||||||")};
        // A record the body ends in is still returned with the fields finished so far, here ID and
        // DJNAME.
        QTest::newRow("cut off") << QByteArray("<r><down320><PLANT><ID>1</ID><DJNAME>a</DJNAME><downBi>")
                                 << QStringList{QStringLiteral("q0 1|a|||||")};
        // An empty body gives an empty list and not a null pointer; prices() relies on this, as it
        // reads the list without a check.
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void priceAnswer()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(prices(parser_download::readAnswer(xml)), expected);
    }

    // Which records the answer broke off in, one letter per record: "w" read
    // to its end tag, "c" cut short by the end of the body or an error.
    void cutShortMarked_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("records");
        QTest::newRow("whole") << QByteArray("<r><down320><PLANT><ID>1</ID><downBi>3</downBi></PLANT></down320>"
                                             "<down64><plant><id>1</id></plant></down64></r>")
                               << "ww";
        QTest::newRow("cut in the second's price")
            << QByteArray("<r><down320><PLANT><ID>1</ID><downBi>3</downBi></PLANT></down320><down64><PLANT><ID>1</ID>"
                          "<downBi>1")
            << "wc";
        // The record exists from its start tag on, so it is listed and marked even though no field
        // was read.
        QTest::newRow("cut after the start tag") << QByteArray("<r><PLANT>") << "c";
        // A bare ampersand is an XML error. Reading stops there, so the record counts as cut short
        // although its end tag is present in the bytes.
        QTest::newRow("malformed inside") << QByteArray("<r><PLANT><ID>1</ID><DJNAME>a & b</DJNAME><downBi>3</downBi>"
                                                        "</PLANT></r>")
                                          << "c";
        // XML names are case-sensitive, so plant does not close PLANT. Either spelling may be
        // used, but start and end must match.
        QTest::newRow("end tag of the other spelling") << QByteArray("<r><PLANT><ID>1</ID></plant></r>") << "c";
        // The error comes after the record's own end tag, so the record keeps its "w". The mark
        // belongs to a record, not to the whole answer.
        QTest::newRow("malformed after the record") << QByteArray("<r><PLANT><ID>1</ID></PLANT><</r>") << "w";
    }
    void cutShortMarked()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, records);
        const std::unique_ptr<QList<Entity_Download_Info *>> list(parser_download::readAnswer(xml));
        QString marks;
        for (const Entity_Download_Info *info : *list)
            marks += info->cutShort ? QLatin1Char('c') : QLatin1Char('w');
        // The smart pointer frees only the list, so the records are deleted here. This comes
        // before QCOMPARE because a failing comparison returns from the function at once.
        qDeleteAll(*list);
        QCOMPARE(marks, records);
    }

    void purchaseAnswer_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");

        QTest::newRow("well formed")
            << QByteArray("<r><backValue>1</backValue><backInfo>ok</backInfo><HYVIP>1</HYVIP><DJbi>20</DJbi><JinBi>5</JinBi>"
                          "<PLANT><ID>5</ID><DJNAME>t</DJNAME><FILESIZE>9</FILESIZE><downloadURL>http://d/5.mp3</downloadURL>"
                          "</PLANT><PLANT><ID>6</ID></PLANT></r>")
            << QStringLiteral("1|20|5|1|ok / 5|t|9|http://d/5.mp3 / 6|||");
        // backValue is found both two levels down and directly under the root; the second, 1,
        // replaces the earlier 0.
        QTest::newRow("values at any depth, a later one wins")
            << QByteArray("<r><a><b><backValue>0</backValue></b></a><backValue>1</backValue></r>")
            << QStringLiteral("|||1|");
        QTest::newRow("empty value elements") << QByteArray("<r><backInfo/><DJbi></DJbi><backValue>1</backValue></r>")
                                              << QStringLiteral("|||1|");
        // Inside a record HYVIP is skipped, so the account field in front stays empty and the
        // track shows only its ID.
        QTest::newRow("HYVIP inside a record is not the member's")
            << QByteArray("<r><PLANT><ID>1</ID><HYVIP>1</HYVIP></PLANT></r>")
            << QStringLiteral("|||| / 1|||");
        QTest::newRow("no records: an empty list") << QByteArray("<r><backValue>0</backValue><backInfo>余额不足</backInfo></r>")
                                                   << QStringLiteral("|||0|余额不足");
        QTest::newRow("several CATALOG blocks")
            << QByteArray("<r><CATALOG><backValue>1</backValue></CATALOG><CATALOG><PLANT><ID>2</ID></PLANT></CATALOG></r>")
            << QStringLiteral("|||1| / 2|||");
        // The address was still being read when the body ended, so it is left empty instead of
        // being returned in part. The ID and backValue were complete and are kept.
        QTest::newRow("cut off") << QByteArray("<r><backValue>1</backValue><PLANT><ID>3</ID><downloadURL>http://d/")
                                 << QStringLiteral("|||1| / 3|||");
        // The result is an object with empty fields and an empty track list, never null, which
        // purchase() needs because it reads both unchecked.
        QTest::newRow("empty body") << QByteArray() << QStringLiteral("||||");
    }
    void purchaseAnswer()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        QCOMPARE(purchase(parser_download_real::readAnswer(xml)), expected);
    }

    // Through the service: the price query of a batch and the purchase of
    // one track, with the values the dialogs pass.
    void requestsCarryTheirValues()
    {
        // Routes have to be set before the calls below, as each startParser() sends its request
        // and hands back the parsed answer.
        m_service.setRoute(ServiceTest::pathOf(GlobalVariables::dj_downloadmore_url), "<r><PLANT><ID>1</ID></PLANT></r>");
        m_service.setRoute(ServiceTest::pathOf(GlobalVariables::dj_dj_download_url), "<r><backValue>1</backValue></r>");
        QCOMPARE(prices(parser_download().startParser(ServiceQuery::downloadPrice(QStringLiteral("1,2"), QStringLiteral("dj"),
                                                                                   QStringLiteral("a&b"), true))),
                 QStringList{QStringLiteral("q0 1||||||")});
        QCOMPARE(purchase(parser_download_real().startParser(ServiceQuery::downloadAddress(
                     QStringLiteral("1"), QStringLiteral("dj"), QStringLiteral("pw"), QStringLiteral("pc 1"), QStringLiteral("320k")))),
                 QStringLiteral("|||1|"));
        // value(0) gives a default-made request when none was recorded, so a request that was
        // never sent shows up as a failed comparison and not as an access out of range.
        const RecordedRequest price = m_service.requestsFor(ServiceTest::pathOf(GlobalVariables::dj_downloadmore_url)).value(0);
        QCOMPARE(price.queryValue(QStringLiteral("id")), QStringLiteral("1,2"));
        // The password contains an ampersand on purpose: unescaped, it would end the value at "a"
        // and start another parameter.
        QCOMPARE(price.queryValue(QStringLiteral("HYpwd")), QStringLiteral("a&b"));
        const RecordedRequest buy = m_service.requestsFor(ServiceTest::pathOf(GlobalVariables::dj_dj_download_url)).value(0);
        // The space plays the same part here: it has to come back unchanged after the trip through
        // the query string.
        QCOMPARE(buy.queryValue(QStringLiteral("PCid")), QStringLiteral("pc 1"));
        QCOMPARE(buy.queryValue(QStringLiteral("yz")), QStringLiteral("320k"));
    }

private:
    // Members are destroyed in reverse order, so the service goes before the directory that
    // startIn() was given along with it.
    QTemporaryDir m_home;
    FakeService m_service;
};

QTEST_GUILESS_MAIN(tst_DownloadAnswers)
#include "tst_downloadanswers.moc"
