// Which addresses are the service's: decided on the parsed scheme, host and
// port, never on a substring of the address, for the bridge, the password
// and the link policies of the dialogs.

#include <QtTest>

#include "../../web/webtestsupport.h"
#include "webview/linkpolicy.h"
#include "webview/servicehosts.h"

// Each slot ending in _data() fills the table for the slot whose name it extends, and Qt Test runs
// that slot once per row. The last slot switches the service addresses while it runs, so it has to
// put the named hosts back itself.
class tst_ServiceOrigin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check here makes Qt Test skip all the test functions, so none of them runs
        // without its home directory.
        QVERIFY(WebTest::useHome(m_home));
        // Named hosts; nothing here loads a page, the proxy is never used.
        WebTest::useNamedHosts(9);
    }

    // Each row gives an address, a base and whether the address belongs to that base. Most of the
    // rows that must fail carry the member host's name somewhere in the text, where a search for
    // the substring would wrongly accept them.
    void matchesBase_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("matches");

        // This base names no port, so the port takes no part in the comparison: 8080 matches,
        // while https or a longer host name does not.
        const QString member = QStringLiteral("http://member.sonvi.test");
        QTest::newRow("same host") << "http://member.sonvi.test/index.asp" << member << true;
        QTest::newRow("host in other letter case") << "http://MEMBER.sonvi.test/x" << member << true;
        QTest::newRow("any port when the base names none") << "http://member.sonvi.test:8080/x" << member << true;
        QTest::newRow("other scheme") << "https://member.sonvi.test/x" << member << false;
        QTest::newRow("host in the query") << "http://evil.test/?h=member.sonvi.test" << member << false;
        QTest::newRow("host in the path") << "http://evil.test/member.sonvi.test/x" << member << false;
        // What stands before the @ is user info; the host of this address is evil.test.
        QTest::newRow("host as user info") << "http://member.sonvi.test@evil.test/x" << member << false;
        QTest::newRow("host as prefix of another") << "http://member.sonvi.test.evil.test/x" << member << false;
        QTest::newRow("host as suffix of another") << "http://xmember.sonvi.test/x" << member << false;
        QTest::newRow("sub-host") << "http://a.member.sonvi.test/x" << member << false;
        // The dot counts as part of the host, so the name differs from the base even though DNS
        // may treat the two as equal.
        QTest::newRow("trailing dot") << "http://member.sonvi.test./x" << member << false;
        QTest::newRow("file with the host name") << "file:///member.sonvi.test/x" << member << false;

        // A base that names a port accepts that port only: 8910 matches and 8911 does not.
        const QString loop = QStringLiteral("http://127.0.0.1:8910");
        QTest::newRow("base port matches") << "http://127.0.0.1:8910/txt/index.htm" << loop << true;
        QTest::newRow("other port") << "http://127.0.0.1:8911/txt/index.htm" << loop << false;
        // An http address without a port means port 80, and 80 is not 8910.
        QTest::newRow("default port") << "http://127.0.0.1/txt/index.htm" << loop << false;
        QTest::newRow("localhost is another host") << "http://localhost:8910/" << loop << false;
        // The opposite case: the base names 80 and the address names nothing. They still match,
        // because the scheme's default port stands in for the missing one.
        QTest::newRow("default port named in the base")
            << "http://member.sonvi.test/x" << "http://member.sonvi.test:80" << true;
        // A base without a value must match no address, otherwise a role that has none would claim
        // every address.
        QTest::newRow("empty base matches nothing") << "http://member.sonvi.test/x" << QString() << false;
        QTest::newRow("hostless address") << "about:blank" << member << false;
    }
    void matchesBase()
    {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(bool, matches);
        QCOMPARE(ServiceHosts::matchesBase(QUrl(url), base), matches);
    }

    // In these rows inside implies service, and a portal is neither. The second loop holds roles
    // that are the service's without being inside, so the two answers cannot be merged.
    void hostSets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<bool>("portal");

        // The addresses are built while the table is filled, which happens after initTestCase()
        // has set up the named hosts.
        for (const char *role : {"image", "content", "member", "union", "favourites", "info", "score", "comment",
                                 "user_image"})
            QTest::addRow("inside: %s", role) << WebTest::named(role) + "/x" << true << true << false;
        for (const char *role : {"help", "mobile", "listen", "feedback", "update_mirror"})
            QTest::addRow("service only: %s", role) << WebTest::named(role) + "/x" << true << false << false;
        QTest::newRow("foreign") << "http://www.example.org/" << false << false << false;
        // A portal is recognised in three ways: by host name, by numeric address, and by domain.
        // The domain covers itself and its sub-hosts, so ads.ispnet.test counts, but myispnet.test
        // does not, as no dot precedes the shared letters.
        QTest::newRow("portal host") << "http://portal.isp.test/login" << false << false << true;
        QTest::newRow("portal address") << "http://10.9.8.7/" << false << false << true;
        QTest::newRow("portal domain") << "http://ads.ispnet.test/" << false << false << true;
        QTest::newRow("portal domain itself") << "http://ispnet.test/" << false << false << true;
        QTest::newRow("portal name in the query") << "http://www.example.org/?portal.isp.test" << false << false
                                                  << false;
        QTest::newRow("portal domain as a suffix of a word") << "http://myispnet.test/" << false << false << false;
    }
    void hostSets()
    {
        QFETCH(QString, url);
        QFETCH(bool, service);
        QFETCH(bool, inside);
        QFETCH(bool, portal);
        QCOMPARE(ServiceHosts::isServiceUrl(QUrl(url)), service);
        QCOMPARE(ServiceHosts::isInsideUrl(QUrl(url)), inside);
        QCOMPARE(ServiceHosts::isIspPortal(QUrl(url)), portal);
    }

    // Each row holds the expected answer of both dialogs for one address. The policies travel as
    // int, so a failed comparison prints plain numbers.
    void dialogPolicies_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("pageDialog");
        QTest::addColumn<int>("newsDialog");
        const int view = LinkPolicy::LoadInView;
        const int browser = LinkPolicy::OpenInBrowser;
        const int drop = LinkPolicy::Drop;

        // The news dialog keeps a page in its view only if the host is the service's and the path
        // is a miniweb one. The two rows after this one each miss one of these conditions and go
        // to the browser, while the page dialog loads all three.
        QTest::newRow("service news page") << WebTest::named("content") + "/miniweb/2.htm" << view << view;
        QTest::newRow("service page without miniweb") << WebTest::named("content") + "/txt/a.htm" << view << browser;
        QTest::newRow("foreign page named miniweb") << "http://evil.test/miniweb/" << view << browser;
        QTest::newRow("foreign https") << "https://www.example.org/" << view << browser;
        // The portal is dropped although its path contains miniweb, so the portal check outranks
        // the path.
        QTest::newRow("portal") << "http://portal.isp.test/miniweb/" << drop << drop;
        // From here on the scheme is neither http nor https. Both dialogs drop such addresses, so
        // they reach neither the view nor the desktop's handlers.
        QTest::newRow("file") << "file:///etc/passwd" << drop << drop;
        QTest::newRow("custom scheme") << "sonvi://play/12" << drop << drop;
        QTest::newRow("mail") << "mailto:dj@example.org" << drop << drop;
        QTest::newRow("ftp") << "ftp://files.example.org/x" << drop << drop;
    }
    void dialogPolicies()
    {
        QFETCH(QString, url);
        QFETCH(int, pageDialog);
        QFETCH(int, newsDialog);
        QCOMPARE(int(LinkPolicy::forPageDialog(QUrl(url))), pageDialog);
        QCOMPARE(int(LinkPolicy::forNewsDialog(QUrl(url))), newsDialog);
    }

    void webOnlyRolesFollowTheOneBase()
    {
        // The variable has to be set before initServiceAddresses() runs. Its value ends in a
        // slash, but base() is expected without one, so joining "/help2014/6.htm" gives a single
        // slash.
        qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:8910/");
        GlobalVariables::initServiceAddresses();
        for (ServiceHosts::Role role : {ServiceHosts::Help, ServiceHosts::Mobile, ServiceHosts::UserImage,
                                        ServiceHosts::User, ServiceHosts::Content})
            QCOMPARE(ServiceHosts::base(role), QStringLiteral("http://127.0.0.1:8910"));
        QCOMPARE(ServiceHosts::address(ServiceHosts::Help, QStringLiteral("/help2014/6.htm")),
                 QUrl(QStringLiteral("http://127.0.0.1:8910/help2014/6.htm")));
        WebTest::useNamedHosts(9);
        QCOMPARE(ServiceHosts::base(ServiceHosts::Help), WebTest::named("help"));
        // The User role has no host name of its own here and shares the one of feedback.
        QCOMPARE(ServiceHosts::base(ServiceHosts::User), WebTest::named("feedback"));
    }

private:
    // Lives as long as the test object, so the directory is removed only after the last test has
    // run.
    QTemporaryDir m_home;
};

QTEST_MAIN(tst_ServiceOrigin)
#include "tst_serviceorigin.moc"
