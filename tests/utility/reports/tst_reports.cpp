/*
 * Checks what GlobalVariables sends to the service and what it returns when sending fails, using a
 * local fake service that records the requests. The set-up moves the home folders into a temporary
 * one, starts the fake service and puts its address into the environment before
 * initServiceAddresses() builds the addresses from it. Before each test row, init() restores the
 * routes and the two records behind the global pointers; a test then calls a sender and inspects
 * what was recorded. Afterwards cleanup() drops requests, failures and the channel file and
 * restores the service address, so that rows do not influence each other.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "fakeservice.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

namespace {

const QString kFeedbackPath = QStringLiteral("/yiJian.asp");
const QString kOk = QStringLiteral("OK");
const QString kFailed = QStringLiteral("FALE");

// Uses the key the senders encrypt with. The cipher texts change from call to call, so a test can
// compare only the deciphered text.
QString decipher(const QString &text)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    return crypt.decryptToString(text);
}

// Keeps order and duplicates, so comparing with a list also reveals an extra parameter. An
// unescaped member name "a&Version=x=1" would give Hyname, Version, YJcontent, Version instead of
// three keys.
QStringList queryKeys(const RecordedRequest &request)
{
    QStringList keys;
    for (const auto &item : request.query)
        keys << item.first;
    return keys;
}

} // namespace

class tst_Reports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void errorReportSendsEachValueWhole_data();
    void errorReportSendsEachValueWhole();
    void reportFailsWhenTheServiceDoes_data();
    void reportFailsWhenTheServiceDoes();
    void errorReportFailsWhenTheHostIsUnreachable();

    void channelCodeFromLine_data();
    void channelCodeFromLine();
    void affiliatesSendsTheLastLinesCode_data();
    void affiliatesSendsTheLastLinesCode();
    void affiliatesSendsNothingWithoutItsInputs_data();
    void affiliatesSendsNothingWithoutItsInputs();
    void affiliatesCipherTextsDifferBetweenCalls();

    void networkCardSendsItsTextsUnchanged();

private:
    void writeChannelFile(const QByteArray &content);
    QString channelFilePath() const;

    QTemporaryDir m_home;
    FakeService m_service;
    Entity_Setting m_setting;
    Entity_Userinfo m_user;
};

void tst_Reports::initTestCase()
{
    QVERIFY(m_home.isValid());
    // These must be set before the first path lookup: on Linux QStandardPaths derives the data
    // folder from XDG_DATA_HOME, and the channel file is created and deleted there.
    qputenv("HOME", m_home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", m_home.filePath("config").toLocal8Bit());
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);

    QVERIFY(m_service.start());
    qputenv("SONVI_SERVICE_BASE", m_service.baseUrl().toLatin1());
    GlobalVariables::initServiceAddresses();
    // Stops the run if the environment was not used, since the tests would then send their reports
    // somewhere else.
    QCOMPARE(GlobalVariables::dj_dj_message_url, m_service.baseUrl() + kFeedbackPath);

    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    // cleanup() deletes whatever lies at this path, recursively, so it has to be inside the
    // temporary home.
    QVERIFY(channelFilePath().startsWith(m_home.path()));
}

void tst_Reports::init()
{
    m_service.setRoute(kFeedbackPath, "<result>1</result>");
    m_service.setRoute("/delPCid.asp", "<result>1</result>");
    m_setting = Entity_Setting();
    m_setting.version = 17;
    m_user = Entity_Userinfo();
    GlobalVariables::systemSetting = &m_setting;
    GlobalVariables::currentUserInfo = &m_user;
    GlobalVariables::mac_address = QStringLiteral("00:1A:2B:3C:4D:5E");
}

void tst_Reports::cleanup()
{
    m_service.clearFailures();
    m_service.clearRequests();
    QFile::remove(channelFilePath());
    // One row creates a folder in place of the channel file, which QFile::remove() does not
    // delete.
    QDir(channelFilePath()).removeRecursively();
    GlobalVariables::systemSetting = nullptr;
    GlobalVariables::currentUserInfo = nullptr;
    // The unreachable-host test points the addresses at a closed port; without this the tests
    // after it would send there too.
    qputenv("SONVI_SERVICE_BASE", m_service.baseUrl().toLatin1());
    GlobalVariables::initServiceAddresses();
}

QString tst_Reports::channelFilePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/affiliates.dat");
}

// Opened without text mode, so the line ends given in the rows reach the reader unchanged on every
// platform.
void tst_Reports::writeChannelFile(const QByteArray &content)
{
    QFile file(channelFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

// The rows cover plain values, characters with a meaning in a URL, and missing records. A value
// that is not fully escaped would be cut off or split into further parameters.
void tst_Reports::errorReportSendsEachValueWhole_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("build");   // -1: no settings record yet

    const QString restored = QStringLiteral("ERROR: 1002 Database is gone. retrive backup database.");
    QTest::newRow("restored from backup") << true << QStringLiteral("dancer") << restored << 17;
    QTest::newRow("recreated") << true << QStringLiteral("dancer")
                               << QStringLiteral("ERROR: 1004 Database is gone. recreate database.") << 17;
    QTest::newRow("ampersand and equals in name") << true << QStringLiteral("a&Version=x=1") << restored << 17;
    QTest::newRow("hash and plus in name") << true << QStringLiteral("dj#1+2") << restored << 17;
    QTest::newRow("blanks in name") << true << QStringLiteral(" DJ  fan ") << restored << 17;
    // The percent sign itself has to be escaped: "%25" must travel as "%2525", or the service
    // would decode it to a lone "%". "%zz" is no valid escape and must still arrive as typed.
    QTest::newRow("percent escapes in name") << true << QStringLiteral("100%25 %zz") << restored << 17;
    QTest::newRow("non-ASCII name") << true << QString::fromUtf8("舞曲迷") << restored << 17;
    QTest::newRow("delimiters in text") << true << QStringLiteral("dancer")
                                        << QStringLiteral("a?b&c=d#e+f/g") << 17;
    QTest::newRow("signed out") << true << QString() << restored << 17;
    QTest::newRow("no member record") << false << QString() << restored << 17;
    QTest::newRow("no settings record") << true << QStringLiteral("dancer") << restored << -1;
}

void tst_Reports::errorReportSendsEachValueWhole()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, member);
    QFETCH(QString, text);
    QFETCH(int, build);

    m_user.HYname = member;
    if (!signedIn)
        GlobalVariables::currentUserInfo = nullptr;
    if (build < 0)
        GlobalVariables::systemSetting = nullptr;
    else
        m_setting.version = build;

    QCOMPARE(GlobalVariables::sendErrorMessage(text), kOk);

    const QList<RecordedRequest> sent = m_service.requestsFor(kFeedbackPath);
    QCOMPARE(sent.size(), 1);
    const RecordedRequest &r = sent.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/x-www-form-urlencoded"));
    // All values travel in the query, even though the request is a POST with a form content type.
    QVERIFY(r.body.isEmpty());
    QCOMPARE(queryKeys(r), QStringList({"Hyname", "YJcontent", "Version"}));
    QCOMPARE(r.queryValue("Hyname"), member.isNull() ? QStringLiteral("") : member);
    QCOMPARE(r.queryValue("YJcontent"), text);
    // For example, build 17 gives "PC", the global version, then "17"; without a settings record
    // the -1 becomes "0" at the end.
    QCOMPARE(r.queryValue("Version"),
             QStringLiteral("PC") + GlobalVariables::g_global_version + QString::number(qMax(build, 0)));
    // Blanks travel as "%20", never raw and never as "+".
    QVERIFY2(!r.rawTarget.contains(' ') && !r.rawTarget.contains('+'), r.rawTarget.constData());
}

// The meaning of param depends on the failure: a status code for Status, milliseconds for Delay.
// minMs is the shortest time the call may take.
void tst_Reports::reportFailsWhenTheServiceDoes_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("minMs");

    QTest::newRow("status 500") << int(FakeService::Status) << 500 << kFailed << 0;
    QTest::newRow("status 404") << int(FakeService::Status) << 404 << kFailed << 0;
    QTest::newRow("refused") << int(FakeService::Refuse) << 0 << kFailed << 0;
    QTest::newRow("cut short") << int(FakeService::Truncate) << 3 << kFailed << 0;
    // The body is never read: any answer that arrives whole counts.
    QTest::newRow("malformed answer") << int(FakeService::Malformed) << 0 << kOk << 0;
    // The sender has to wait for the late answer; 480 instead of 500 leaves 20 ms for timer
    // inaccuracy.
    QTest::newRow("slow answer") << int(FakeService::Delay) << 500 << kOk << 480;
    // Accepts and stays silent: the report's own time-out must end it.
    QTest::newRow("silent") << int(FakeService::Hang) << 0 << kFailed << 9500;
}

void tst_Reports::reportFailsWhenTheServiceDoes()
{
    QFETCH(int, failure);
    QFETCH(int, param);
    QFETCH(QString, expected);
    QFETCH(int, minMs);

    m_user.HYname = QStringLiteral("dancer");
    writeChannelFile("SonviSetupABC.exe\n");
    m_service.setFailure(kFeedbackPath, FakeService::Failure(failure), param);

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(GlobalVariables::sendErrorMessage(QStringLiteral("ERROR: 1004 Database is gone. recreate database.")),
             expected);
    const qint64 elapsed = clock.elapsed();
    // In the silent row the call must end between 9.5 and 12 seconds: earlier would mean another
    // error, later a missing time-out.
    QVERIFY2(elapsed >= minMs, QByteArray::number(elapsed).constData());
    QVERIFY2(elapsed < 12000, QByteArray::number(elapsed).constData());
    QVERIFY(!m_service.requestsFor(kFeedbackPath).isEmpty());

    // The channel report shares the way of sending; the silent case is not
    // repeated here, one ten-second wait is enough.
    if (failure != FakeService::Hang) {
        // Without this the request of the error report would satisfy the check after the second
        // call.
        m_service.clearRequests();
        QCOMPARE(GlobalVariables::sendAffiliates(), expected);
        QVERIFY(!m_service.requestsFor(kFeedbackPath).isEmpty());
    }
}

// Gets a free port by listening on port 0 and closes it again, so nothing answers there and the
// connection is refused.
void tst_Reports::errorReportFailsWhenTheHostIsUnreachable()
{
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("SONVI_SERVICE_BASE", QByteArray("http://127.0.0.1:") + QByteArray::number(port));
    GlobalVariables::initServiceAddresses();

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(GlobalVariables::sendErrorMessage(QStringLiteral("ERROR: 1002 Database is gone. retrive backup database.")),
             kFailed);
    // A refused connection must be reported at once, well before the time-out of about ten
    // seconds.
    QVERIFY(clock.elapsed() < 5000);
    QVERIFY(m_service.requests().isEmpty());
}

// The expected rule: one leading "SonviSetup" and one trailing ".exe" are removed, both
// case-sensitive, and the rest is kept. Each part is optional, so "ABC.exe" and "SonviSetupABC"
// both give "ABC".
void tst_Reports::channelCodeFromLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("code");

    QTest::newRow("installer name only") << "SonviSetup.exe" << "";
    QTest::newRow("channel code") << "SonviSetupABC.exe" << "ABC";
    QTest::newRow("inner name and exe kept") << "xSonviSetupAexe" << "xSonviSetupAexe";
    // A pattern with an unescaped dot would take "Aexe" for the suffix and leave nothing; only the
    // prefix may go here.
    QTest::newRow("any char before exe is not a dot") << "SonviSetupAexe" << "Aexe";
    QTest::newRow("exe inside the code") << "SonviSetupmyexe1.exe" << "myexe1";
    QTest::newRow("name repeated") << "SonviSetupSonviSetup.exe" << "SonviSetup";
    QTest::newRow("suffix repeated") << "SonviSetupA.exe.exe" << "A.exe";
    QTest::newRow("case differs") << "sonvisetupABC.EXE" << "sonvisetupABC.EXE";
    QTest::newRow("no prefix") << "ABC.exe" << "ABC";
    QTest::newRow("no suffix") << "SonviSetupABC" << "ABC";
    QTest::newRow("empty") << "" << "";
}

void tst_Reports::channelCodeFromLine()
{
    QFETCH(QString, line);
    QFETCH(QString, code);
    QCOMPARE(GlobalVariables::channelCodeFromLine(line), code);
}

void tst_Reports::affiliatesSendsTheLastLinesCode_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("code");   // empty: nothing may be sent

    QTest::newRow("installer name only") << QByteArray("SonviSetup.exe\n") << QString();
    QTest::newRow("channel code") << QByteArray("SonviSetupABC.exe\n") << "ABC";
    QTest::newRow("no final line end") << QByteArray("SonviSetupABC.exe") << "ABC";
    QTest::newRow("inner text kept") << QByteArray("xSonviSetupAexe\n") << "xSonviSetupAexe";
    QTest::newRow("last line counts") << QByteArray("SonviSetupOLD.exe\nSonviSetupNEW.exe\n") << "NEW";
    // If the carriage return stayed, the line would end in ".exe\r" and the suffix would not be
    // recognised.
    QTest::newRow("windows line ends") << QByteArray("SonviSetupOLD.exe\r\nSonviSetupA1.exe\r\n") << "A1";
    QTest::newRow("non-ASCII code") << QByteArray("SonviSetup渠道7.exe\n") << QString::fromUtf8("渠道7");
    // The first line end closes the line with the code and the second closes an empty one; as the
    // last line counts, there is no code.
    QTest::newRow("ends in an empty line") << QByteArray("SonviSetupABC.exe\n\n") << QString();
    QTest::newRow("empty file") << QByteArray() << QString();
}

void tst_Reports::affiliatesSendsTheLastLinesCode()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, code);

    writeChannelFile(file);
    const QString result = GlobalVariables::sendAffiliates();
    const QList<RecordedRequest> sent = m_service.requests();
    if (code.isEmpty()) {
        QCOMPARE(result, kFailed);
        QVERIFY(sent.isEmpty());
        return;
    }
    QCOMPARE(result, kOk);
    QCOMPARE(sent.size(), 1);
    const RecordedRequest &r = sent.first();
    QCOMPARE(r.path, kFeedbackPath);
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(queryKeys(r), QStringList({"pcid", "userid"}));
    QVERIFY(r.queryValue("userid") != code);
    QCOMPARE(decipher(r.queryValue("userid")), code);
    QCOMPARE(decipher(r.queryValue("pcid")), GlobalVariables::mac_address);
    // Base64's "+", "/" and "=" are escaped, so only the two separators
    // remain and a form decoder cannot turn a "+" into a blank.
    const QByteArray query = r.rawTarget.mid(r.rawTarget.indexOf('?') + 1);
    QCOMPARE(query.count('='), 2);
    QVERIFY2(!query.contains('+') && !query.contains('/'), query.constData());
}

void tst_Reports::affiliatesSendsNothingWithoutItsInputs_data()
{
    QTest::addColumn<QString>("setup");

    QTest::newRow("no channel file") << "missing";
    QTest::newRow("channel file unreadable") << "folder";
    QTest::newRow("no hardware address") << "nomac";
}

void tst_Reports::affiliatesSendsNothingWithoutItsInputs()
{
    QFETCH(QString, setup);

    // A folder at the file's path makes opening fail whatever rights the user has, unlike
    // permission bits, which root ignores.
    if (setup == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(channelFilePath()));
    if (setup == QLatin1String("nomac")) {
        // The file is valid here, so the empty hardware address is the only reason left for
        // sending nothing.
        writeChannelFile("SonviSetupABC.exe\n");
        GlobalVariables::mac_address.clear();
    }
    QCOMPARE(GlobalVariables::sendAffiliates(), kFailed);
    QVERIFY(m_service.requests().isEmpty());
}

void tst_Reports::affiliatesCipherTextsDifferBetweenCalls()
{
    writeChannelFile("SonviSetupABC.exe\n");
    // One random byte goes into each cipher text, so two calls agree one
    // time in 256; four calls that all agree mean no randomness at all.
    QSet<QString> codes;
    QSet<QString> macs;
    for (int i = 0; i < 4; ++i)
        QCOMPARE(GlobalVariables::sendAffiliates(), kOk);
    const QList<RecordedRequest> sent = m_service.requests();
    QCOMPARE(sent.size(), 4);
    for (const RecordedRequest &r : sent) {
        QCOMPARE(decipher(r.queryValue("userid")), QStringLiteral("ABC"));
        codes.insert(r.queryValue("userid"));
        macs.insert(r.queryValue("pcid"));
    }
    // By chance alone this fails once in 256 * 256 * 256, about 16.8 million, runs: the last three
    // calls would each have to repeat the first one's byte.
    QVERIFY(codes.size() > 1);
    QVERIFY(macs.size() > 1);
}

// Unlike the channel report, the two texts go out in plain form, need no channel file and have an
// address of their own.
void tst_Reports::networkCardSendsItsTextsUnchanged()
{
    QCOMPARE(GlobalVariables::sendNetworkCard(QStringLiteral("PC-42"), QStringLiteral("SonviSetupABC.exe")), kOk);
    const QList<RecordedRequest> sent = m_service.requestsFor("/delPCid.asp");
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().queryValue("pcid"), QStringLiteral("PC-42"));
    QCOMPARE(sent.first().queryValue("exename"), QStringLiteral("SonviSetupABC.exe"));

    m_service.setFailure("/delPCid.asp", FakeService::Status, 503);
    QCOMPARE(GlobalVariables::sendNetworkCard(QStringLiteral("PC-42"), QStringLiteral("x")), kFailed);
}

// The tests need an event loop for the network but no display, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_Reports)
#include "tst_reports.moc"
