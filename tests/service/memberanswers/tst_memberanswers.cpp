// Sign-in and action answers: one "CATALOG" record each, the last one
// counts; the request through the fake service with the member's name and
// password encoded as the service expects and never logged.

#include <QTemporaryDir>
#include <QtTest>

#include "../servicetestsupport.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/parser_login.h"
#include "service/servicequery.h"
#include "utility/entity_userinfo.h"

namespace {

// The filled fields of a member record as "name=value" in field order.
QString summary(const Entity_Userinfo *u)
{
    // No record at all must stay distinguishable from a record without filled fields, which gives
    // "empty" at the end of this function.
    if (!u)
        return QStringLiteral("null");
    // The order of this table is the order in the expected strings, so moving an entry means
    // changing the test rows too.
    const QList<QPair<const char *, QString>> fields = {
        {"HYname", u->HYname}, {"HYpwd", u->HYpwd}, {"HYemail", u->HYemail}, {"HYVIP", u->HYVIP},
        {"VIPdate", u->VIPdate}, {"DJbi", u->DJbi}, {"JinBi", u->JinBi}, {"homeImg", u->homeImg},
        {"homeID", u->homeID}, {"HYzhuchedate", u->HYzhuchedate}, {"HYqq", u->HYqq},
        {"backValue", u->backValue}, {"backInfo", u->backInfo}, {"DBweixin", u->DBweixin}};
    QStringList out;
    for (const auto &f : fields) {
        if (!f.second.isEmpty())
            out << QStringLiteral("%1=%2").arg(QLatin1String(f.first), f.second);
    }
    // flags is no text field and has no place in the table. No expected string contains it, so a
    // reader that set it would fail its row.
    if (u->flags)
        out << QStringLiteral("flags");
    return out.isEmpty() ? QStringLiteral("empty") : out.join(QLatin1Char(';'));
}

// Unlike the member summary this keeps empty fields as gaps, so the position tells which one is
// set: "||0|" means that only backValue arrived. All four texts are inserted in one step, so a
// percent sign in one of them is not taken for a placeholder.
QString summary(const Entity_Result *r)
{
    if (!r)
        return QStringLiteral("null");
    return QStringLiteral("%1|%2|%3|%4").arg(r->ZJID, r->ZJNAME, r->backValue, r->backInfo);
}

// Only the first sign-in row carries this declaration; the others show that the readers manage
// without it.
const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// A Qt message handler is a plain function and cannot carry an object, so the lines it collects
// have to be global.
QStringList g_messages;
void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    g_messages << text;
}

} // namespace

// These answers are returned to the caller and not stored, so unlike the list tests no database is
// set up here.
class tst_MemberAnswers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class. The short timeout keeps the sign-in that is left hanging from
    // slowing down the run.
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        ServiceTest::shortTimeout();
    }
    // Besides lifting old failures this empties the request log, on which the sign-in test relies
    // when it expects exactly one request.
    void init()
    {
        m_service.clearFailures();
        m_service.clearRequests();
    }

    // "null" stands for an answer without a CATALOG element, "empty" for a record in which no
    // field was filled.
    void loginAnswer_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");

        // HYemail and HYqq are not in this answer and so are missing from the expected text, while
        // all the other fields must arrive unchanged.
        QTest::newRow("well formed") << kHead + "<root><CATALOG><HYname>dj</HYname><HYpwd>pw</HYpwd><HYVIP>1</HYVIP>"
                                                "<VIPdate>2030-01-01</VIPdate><DJbi>12</DJbi><JinBi>3</JinBi>"
                                                "<homeImg>http://img/u/7.jpg</homeImg><homeID>7</homeID>"
                                                "<HYzhuchedate>2015-05-05</HYzhuchedate><backValue>1</backValue>"
                                                "<backInfo>欢迎</backInfo><DBweixin>1</DBweixin></CATALOG></root>"
                                     << QStringLiteral("HYname=dj;HYpwd=pw;HYVIP=1;VIPdate=2030-01-01;DJbi=12;JinBi=3;"
                                                       "homeImg=http://img/u/7.jpg;homeID=7;HYzhuchedate=2015-05-05;"
                                                       "backValue=1;backInfo=欢迎;DBweixin=1");
        QTest::newRow("record at any depth") << QByteArray("<a><b><c><CATALOG><HYname>dj</HYname></CATALOG></c></b></a>")
                                             << QStringLiteral("HYname=dj");
        QTest::newRow("pretty printed") << QByteArray("<root>\n  <CATALOG>\n    <HYname>dj</HYname>\n"
                                                      "    <backValue>1</backValue>\n  </CATALOG>\n</root>\n")
                                        << QStringLiteral("HYname=dj;backValue=1");
        QTest::newRow("empty and self-closing fields")
            << QByteArray("<root><CATALOG><HYname></HYname><HYpwd/><backValue>1</backValue></CATALOG></root>")
            << QStringLiteral("backValue=1");
        QTest::newRow("a blank is kept") << QByteArray("<root><CATALOG><backInfo> </backInfo></CATALOG></root>")
                                         << QStringLiteral("backInfo= ");
        // The second HYname starts with a child element and so delivers no text. It does not clear
        // the field either, and "first" remains.
        QTest::newRow("child element before the text")
            << QByteArray("<root><CATALOG><HYname>first</HYname><HYname><b>x</b>second</HYname></CATALOG></root>")
            << QStringLiteral("HYname=first");
        QTest::newRow("field named twice takes the later")
            << QByteArray("<root><CATALOG><HYname>a</HYname><HYname>b</HYname></CATALOG></root>")
            << QStringLiteral("HYname=b");
        // A new CATALOG starts from an empty record. DJbi=5 from the first one must not show up
        // next to the name from the second.
        QTest::newRow("two records: only the second")
            << QByteArray("<root><CATALOG><HYname>a</HYname><DJbi>5</DJbi></CATALOG>"
                          "<CATALOG><HYname>b</HYname></CATALOG></root>")
            << QStringLiteral("HYname=b");
        // An address whose last part is just ".jpg" names no picture and is dropped instead of
        // being passed on.
        QTest::newRow("picture without file name") << QByteArray("<r><CATALOG><homeImg>http://img/u/.jpg</homeImg></CATALOG></r>")
                                                   << QStringLiteral("empty");
        // A later address without a file name also clears the good one before it, unlike the
        // HYname row above, where the earlier value survives. The query after ".jpg" makes no
        // difference.
        QTest::newRow("later picture without file name")
            << QByteArray("<r><CATALOG><homeImg>http://img/u/1.jpg</homeImg><homeImg>x/.jpg?v=1</homeImg></CATALOG></r>")
            << QStringLiteral("empty");
        QTest::newRow("picture with file name") << QByteArray("<r><CATALOG><homeImg>http://img/u/a.jpg</homeImg></CATALOG></r>")
                                                << QStringLiteral("homeImg=http://img/u/a.jpg");
        // Element names must match exactly: HYName is not HYname, so the record exists but stays
        // empty.
        QTest::newRow("names differing in case") << QByteArray("<r><CATALOG><backvalue>1</backvalue><HYName>x</HYName></CATALOG></r>")
                                                 << QStringLiteral("empty");
        // Here it is the record's own name that does not match, so there is no record at all and
        // the result is null, not empty.
        QTest::newRow("record name differing in case") << QByteArray("<r><catalog><HYname>x</HYname></catalog></r>")
                                                       << QStringLiteral("null");
        QTest::newRow("attributes are not read") << QByteArray("<r><CATALOG HYname=\"x\"><backValue v=\"2\">1</backValue></CATALOG></r>")
                                                 << QStringLiteral("backValue=1");
        // The fields completed before the cut are kept and the record is still returned, so a
        // record alone does not prove that the answer was whole.
        QTest::newRow("cut off inside a record") << QByteArray("<r><CATALOG><HYname>dj</HYname><DJbi>4</DJbi><backVal")
                                                 << QStringLiteral("HYname=dj;DJbi=4");
        QTest::newRow("cut off after a record") << QByteArray("<r><CATALOG><HYname>dj</HYname></CATALOG><CATA")
                                                << QStringLiteral("HYname=dj");
        QTest::newRow("record without known fields") << QByteArray("<r><CATALOG><x>1</x></CATALOG></r>")
                                                     << QStringLiteral("empty");
        // A known field outside a CATALOG is ignored and does not create a record.
        QTest::newRow("no record") << QByteArray("<r><backValue>1</backValue></r>") << QStringLiteral("null");
        QTest::newRow("empty body") << QByteArray() << QStringLiteral("null");
        // HTML from a network login page is not well-formed XML, as the unquoted attribute shows.
        // It has to end as no record, not as a member with odd fields.
        QTest::newRow("portal page") << QByteArray("<html><body><a href=x>login to the network</body></html>")
                                     << QStringLiteral("null");
    }
    void loginAnswer()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        // The reader hands the record over to the caller. The scoped pointer frees it even if the
        // comparison leaves the function early, and it accepts null.
        QScopedPointer<Entity_Userinfo> user(parser_login::readAnswer(xml));
        QCOMPARE(summary(user.data()), expected);
    }

    // Expected strings hold ZJID, ZJNAME, backValue and backInfo between bars, in that order.
    void actionAnswer_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("well formed") << QByteArray("<r><CATALOG><ZJID>12</ZJID><ZJNAME>夜店</ZJNAME><backValue>1</backValue>"
                                                   "<backInfo>ok</backInfo></CATALOG></r>")
                                     << QStringLiteral("12|夜店|1|ok");
        // The ZJID of the first record is gone: the second replaces the record as a whole and does
        // not merge into it.
        QTest::newRow("two records: the last") << QByteArray("<r><CATALOG><ZJID>1</ZJID></CATALOG><CATALOG><backValue>0</backValue>"
                                                             "</CATALOG></r>")
                                               << QStringLiteral("||0|");
        // A missing backValue stays empty and is not turned into "0", so it can be told from an
        // explicit 0 in the answer.
        QTest::newRow("no backValue") << QByteArray("<r><CATALOG><backInfo>失败</backInfo></CATALOG></r>")
                                      << QStringLiteral("|||失败");
        // The blank is kept, so the value is " 1" and would not equal "1" in a plain comparison.
        QTest::newRow("blank before the digit") << QByteArray("<r><CATALOG><backValue> 1</backValue></CATALOG></r>")
                                                << QStringLiteral("|| 1|");
        QTest::newRow("self-closing and child first") << QByteArray("<r><CATALOG><ZJID/><ZJNAME><i/>n</ZJNAME><backValue>1"
                                                                    "</backValue></CATALOG></r>")
                                                      << QStringLiteral("||1|");
        QTest::newRow("deep") << QByteArray("<a><b><CATALOG><backValue>1</backValue></CATALOG></b></a>")
                              << QStringLiteral("||1|");
        QTest::newRow("cut off") << QByteArray("<r><CATALOG><ZJID>9</ZJID><backValue>1</backValue><backInfo>o")
                                 << QStringLiteral("9||1|");   // text cut short is not delivered
        // Well-formed XML without a record gives the same null as an empty body.
        QTest::newRow("no record") << QByteArray("<r/>") << QStringLiteral("null");
        QTest::newRow("empty body") << QByteArray() << QStringLiteral("null");
    }
    void actionAnswer()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        // As with the sign-in record, the result belongs to the caller and may be null.
        QScopedPointer<Entity_Result> result(parser_collect_action::readAnswer(xml));
        QCOMPARE(summary(result.data()), expected);
    }

    // The whole road: the address built for a sign-in, what the service
    // receives, the record returned, and no log line carrying the password.
    void signInThroughTheService()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_login_url);
        m_service.setRoute(path, FakeAnswers::catalog({{QStringLiteral("HYname"), QStringLiteral("dj a&b")},
                                                       {QStringLiteral("backValue"), QStringLiteral("1")}}));
        // Most of these characters mean something in an address: a plus can be read as a blank,
        // "&" and "=" separate fields, "#" ends the query and "%41" would decode to "A". Left
        // unencoded, the password would arrive cut or altered.
        const QString password = QStringLiteral("p+w=d&1 %41#");
        g_messages.clear();
        // Installed only around the request, after the list was emptied, so the captured lines
        // belong to this sign-in.
        const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
        parser_login reader;
        // The empty third argument and the true at the end come back below as the default PCid and
        // as dayLogon=1.
        QScopedPointer<Entity_Userinfo> user(
            reader.startParser(ServiceQuery::login(QStringLiteral("dj a&b"), password, QString(), true)));
        // Must come before the checks: a failing one returns at once and would leave the capturing
        // handler installed for the tests that follow.
        qInstallMessageHandler(previous);

        QCOMPARE(summary(user.data()), QStringLiteral("HYname=dj a&b;backValue=1"));
        const QList<RecordedRequest> requests = m_service.requestsFor(path);
        // Checked before the log is indexed, as requests[0] needs at least one entry. It also
        // shows that the sign-in was sent once and not repeated.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].queryValue(QStringLiteral("HYname")), QStringLiteral("dj a&b"));
        // The password arrives whole: "%41" stays those three characters.
        QCOMPARE(requests[0].queryValue(QStringLiteral("HYpwd")), password);
        QCOMPARE(requests[0].queryValue(QStringLiteral("PCid")), GlobalVariables::g_default_pcid);
        QCOMPARE(requests[0].queryValue(QStringLiteral("dayLogon")), QStringLiteral("1"));
        // Looks for the start of the password both as typed and with its plus encoded, since a
        // logged address would hold the encoded form. A hit prints the line concerned.
        for (const QString &line : qAsConst(g_messages))
            QVERIFY2(!line.contains(QStringLiteral("p+w")) && !line.contains(QStringLiteral("p%2Bw")), qPrintable(line));
    }

    // A sign-in that times out after a successful one gets nothing of the
    // earlier member.
    void timedOutSignInAfterSuccessIsNull()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_login_url);
        m_service.setRoute(path, "<r><CATALOG><HYname>dj</HYname><backValue>1</backValue></CATALOG></r>");
        // The same reader is used twice, so anything it kept from the first answer could show up
        // in the second result.
        parser_login reader;
        QScopedPointer<Entity_Userinfo> first(reader.startParser(ServiceQuery::login(QStringLiteral("dj"), QStringLiteral("x"), QStringLiteral("pc"), false)));
        // Without a successful first sign-in the null below would prove nothing about leftovers.
        QVERIFY(first);
        m_service.setFailure(path, FakeService::Hang);
        QScopedPointer<Entity_Userinfo> second(reader.startParser(ServiceQuery::login(QStringLiteral("dj"), QStringLiteral("x"), QStringLiteral("pc"), false)));
        // Null rather than an empty record, so a timeout gives the same result as an answer
        // without a CATALOG.
        QVERIFY(!second);
    }

private:
    // Declared before the service and therefore destroyed after it, so the directory is still
    // there while the service shuts down.
    QTemporaryDir m_home;
    FakeService m_service;
};

// A core application without a window system is enough here, so no display is needed.
QTEST_GUILESS_MAIN(tst_MemberAnswers)
#include "tst_memberanswers.moc"
