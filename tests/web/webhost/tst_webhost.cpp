// The main page view's host: the pages it opens by role, where clicked
// links and script windows go, which pages may have the password, the
// context menu, the area it covers and the comment bubbles it places.
//
// Each host role has a name of its own here (".sonvi.test"), and the fake
// service serves every page as an HTTP proxy.

#include <QMenu>
#include <QPushButton>
#include <QPropertyAnimation>
#include <QWebElement>
#include <QWebSettings>
#include <QContextMenuEvent>
#include <QtTest>

#include <functional>
#include <memory>

#include "../webtestsupport.h"
#include "fakeservice.h"
#include "web/barrageitem.h"
#include "web/mainrightmiddlewidget.h"
#include "webview/pagenotice.h"

using WebTest::named;

class tst_WebHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(WebTest::useHome(m_home));
        QVERIFY(m_service.start());
        // The service must already be running, since its port is what the named hosts are tied to.
        // Foreign hosts pass through the same proxy, so a request for one of their pages would be
        // recorded too.
        WebTest::useNamedHosts(m_service.port());
        WebTest::serveProbePages(m_service, {"/txt/index.htm", "/index.asp", "/help2014/1.htm", "/links.htm"});
        // Schemes the policy drops are caught along with those it may hand on, so that a wrong
        // hand-over is seen in the list and not lost.
        m_desktop.catchSchemes({"http", "https", "file", "sonvi", "mailto", "ftp", "javascript", "data"});
    }
    void cleanupTestCase() { m_desktop.release(); }

    void init()
    {
        WebTest::resetGlobals();
        m_window.reset(new WebTest::FakeMainWindow);
        // The host gets a column as its parent because comment bubbles are placed in that parent
        // and not in the host; the bubble tests look for them there.
        m_column = new QWidget(m_window.get());
        m_host = new MainRightMiddleWidget(m_column);
        // The window has not been shown yet, so it is this call to pageView() that brings the view
        // into being and starts the home page.
        QVERIFY(WebTest::waitForLoad(m_host->pageView()));
        QCOMPARE(m_host->pageView()->url(), QUrl(named("content") + "/txt/index.htm"));
        // The records are cleared last, after the home page has loaded, so that its request is not
        // counted in a test.
        m_desktop.urls.clear();
        m_service.clearRequests();
    }
    void cleanup()
    {
        // Deletes the column and the host with the window. A host that a test has already deleted
        // has left its parent by then, so nothing is deleted twice.
        m_window.reset();
        m_host = nullptr;
        m_service.clearFailures();
    }

    void linkPolicy_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("goes");

        // The roles whose pages stay in the view. The query is there to show that it plays no part
        // in the choice.
        for (const char *role : {"image", "content", "member", "union", "favourites", "info", "score", "comment",
                                 "user_image"})
            QTest::addRow("stays: %s host", role) << named(role) + "/page.asp?x=1" << "view";
        QTest::newRow("stays: service host with another host in its query")
            << named("member") + "/index.asp?next=http://www.example.org/" << "view";
        // These hosts belong to the service too, but their pages go to the system browser: being a
        // service host is not enough to stay inside.
        for (const char *role : {"help", "listen", "feedback", "mobile"})
            QTest::addRow("browser: %s host", role) << named(role) + "/page.htm" << "browser";
        QTest::newRow("browser: foreign host") << "http://www.example.org/" << "browser";
        QTest::newRow("browser: foreign https") << "https://www.example.org/a?b=c" << "browser";
        // This row and the next two put the name of a service host where it is not the host: in
        // the query, at the front of a longer host name, and before the @ as user info. The real
        // host is a foreign one each time, so the browser gets the page.
        QTest::newRow("browser: service host only in the query")
            << "http://www.example.org/?h=member.sonvi.test" << "browser";
        QTest::newRow("browser: service host as part of another host")
            << "http://member.sonvi.test.example.org/index.asp" << "browser";
        QTest::newRow("browser: service host as user info") << "http://member.sonvi.test@example.org/" << "browser";
        // The portal is known by its host name, by its numeric address and by its domain; the cdn
        // row shows that a host below that domain is dropped as well.
        QTest::newRow("dropped: portal host") << "http://portal.isp.test/ad" << "drop";
        QTest::newRow("dropped: portal address") << "http://10.9.8.7/ad" << "drop";
        QTest::newRow("dropped: portal domain") << "https://cdn.ispnet.test/ad" << "drop";
        QTest::newRow("dropped: file") << "file:///etc/passwd" << "drop";
        // The scheme is judged whatever the host: a service host does not let a file or, further
        // down, an ftp address through.
        QTest::newRow("dropped: file with a service host")
            << "file://member.sonvi.test/etc/passwd" << "drop";
        QTest::newRow("dropped: custom scheme") << "sonvi://play/12" << "drop";
        QTest::newRow("dropped: mail") << "mailto:dj@example.org" << "drop";
        QTest::newRow("dropped: ftp") << "ftp://member.sonvi.test/x" << "drop";
        QTest::newRow("dropped: script") << "javascript:alert(1)" << "drop";
        QTest::newRow("dropped: data") << "data:text/html,hi" << "drop";
    }
    void linkPolicy()
    {
        QFETCH(QString, url);
        QFETCH(QString, goes);
        const QUrl link(url);
        const QUrl before = WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl();

        // As the member clicks it.
        WebTest::memberClick(m_host->pageView());
        // The click noted just before is needed for the "browser" rows, as a foreign page reaches
        // the browser only on a click of the member's.
        m_host->openLinkSlot(link);

        const QUrl requested = WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl();
        // Compares two truths, so it fails both when a link that should stay is not loaded and
        // when one that should leave is.
        QCOMPARE(requested == link, goes == QLatin1String("view"));
        if (goes != QLatin1String("view"))
            QCOMPARE(requested, before);
        // The whole list is compared, which also rules out an address handed over twice.
        QCOMPARE(m_desktop.urls, goes == QLatin1String("browser") ? QList<QUrl>{link} : QList<QUrl>{});
    }

    // The member's clicks on links, and windows a click of theirs opens,
    // take the same way.
    void memberClicksGoThroughThePolicy_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("goes");
        for (const char *how : {"link", "window"}) {
            QTest::addRow("%s: service page", how) << how << named("member") + "/index.asp" << "view";
            QTest::addRow("%s: foreign page", how) << how << "http://www.example.org/x" << "browser";
            QTest::addRow("%s: file", how) << how << "file:///etc/passwd" << "drop";
            QTest::addRow("%s: portal", how) << how << "http://portal.isp.test/" << "drop";
        }
    }
    void memberClicksGoThroughThePolicy()
    {
        QFETCH(QString, how);
        QFETCH(QString, url);
        QFETCH(QString, goes);
        QWebView *view = showLinksPage();
        QVERIFY(view);
        // Made after the links page has finished loading, so the first signal it sees belongs to
        // the click.
        QSignalSpy loads(view, &QWebView::loadFinished);

        // For "window" the handler opens the address itself and returns false, which stops the
        // link from being followed as well. The host is then asked once and not twice.
        const QString handler = how == QLatin1String("window")
            ? QStringLiteral("function() { window.open(%1); return false; }").arg(WebTest::literal(url))
            : QStringLiteral("null");
        clickLink(view, url, handler);

        if (goes == QLatin1String("view")) {
            QVERIFY(loads.wait(60000));
            QCOMPARE(view->url(), QUrl(url));
        } else if (goes == QLatin1String("browser")) {
            QTRY_COMPARE_WITH_TIMEOUT(m_desktop.urls, QList<QUrl>{QUrl(url)}, 60000);
        }
        // For a page kept in the view or dropped, pending events get one more turn, so that a late
        // hand-over to the desktop would still be noticed.
        if (goes != QLatin1String("browser")) {
            QCoreApplication::processEvents();
            QVERIFY(m_desktop.urls.isEmpty());
        }
        if (goes != QLatin1String("view"))
            QCOMPARE(view->url(), QUrl(named("content") + "/links.htm"));
    }

    // Every way a page moves the main frame by itself meets the link
    // policy: a foreign page never loads there, nothing of it is even asked
    // of the network, and without a click of the member no browser opens
    // for it; a page of the service loads.
    void pageNavigationsMeetThePolicy_data()
    {
        QTest::addColumn<QString>("script");   // %1: the address as a script literal
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("shown");
        // The last two entries look like a member's act but are not: l.click() and window.open()
        // run from the page's script with no mouse click behind them. The refresh has a delay of
        // 0, so it takes effect without a wait.
        const struct {
            const char *name;
            const char *script;
        } ways[] = {
            {"script", "location.href = %1;"},
            {"replace", "location.replace(%1);"},
            {"form", "var f = document.createElement('form'); f.method = 'post'; f.action = %1;"
                     "document.body.appendChild(f); f.submit();"},
            {"refresh", "var m = document.createElement('meta'); m.httpEquiv = 'refresh';"
                        "m.content = '0;url=' + %1; document.head.appendChild(m);"},
            {"script click", "var l = document.getElementById('link'); l.href = %1; l.click();"},
            {"script window", "window.open(%1);"},
        };
        for (const auto &way : ways) {
            QTest::addRow("%s: foreign page", way.name)
                << QString::fromLatin1(way.script) << QStringLiteral("http://www.example.org/foreign.htm") << false;
            QTest::addRow("%s: service page", way.name)
                << QString::fromLatin1(way.script) << named("member") + "/index.asp" << true;
        }
    }
    void pageNavigationsMeetThePolicy()
    {
        QFETCH(QString, script);
        QFETCH(QString, url);
        QFETCH(bool, shown);
        QWebView *view = showLinksPage();
        QVERIFY(view);
        // Listens to the host's own signal, so the rows that load also show that the host passes
        // the end of the load on.
        QSignalSpy loads(m_host, &MainRightMiddleWidget::pageLoadFinished);
        // The engine starts a load in the same call that asks the view, so
        // a refused one has started nothing by the time the refusal shows.
        QSignalSpy started(view, &QWebView::loadStarted);
        // Must exist before the script runs, because the warning about a refused address is the
        // only positive sign of a refusal.
        WebTest::WarningLog log;

        WebTest::run(view, script.arg(WebTest::literal(url)));

        if (shown) {
            QVERIFY(loads.wait(60000));
            QCOMPARE(view->url(), QUrl(url));
            return;
        }
        // Waiting for the warning comes first. The checks below all look for something that did
        // not happen, and they would pass too early if the engine had not yet got to the
        // navigation.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(url) > 0, 60000);
        QCOMPARE(started.count(), 0);
        QCOMPARE(view->url(), QUrl(named("content") + "/links.htm"));
        // The proxy would have recorded a request for the foreign host too, so an empty list means
        // that nothing went out.
        QVERIFY(m_service.requestsFor(QStringLiteral("/foreign.htm")).isEmpty());
        QVERIFY(m_desktop.urls.isEmpty());
        // A refused navigation leaves the page as it was; the notice for failed loads must not
        // cover it.
        QVERIFY(!m_host->pageView()->showsLoadFailure());
    }

    // A foreign page reaches the system browser once for one click of the
    // member's, whatever the page's script does with the click.
    void theBrowserOpensOncePerClick_data()
    {
        QTest::addColumn<QString>("handler");   // the link's onclick; %1 the foreign address
        QTest::addColumn<int>("asks");          // how many times the page asks for the browser
        QTest::newRow("the link itself") << QStringLiteral("null") << 1;
        // Each of the 31 windows has an address of its own, ending in ?0 to ?30. One gets the
        // browser and 30 are refused, and the checks compare only the start of the address for
        // that reason.
        QTest::newRow("its handler opens 31 windows")
            << QStringLiteral("function() { for (var i = 0; i < 31; ++i) window.open(%1 + '?' + i); return false; }")
            << 31;
        // The handler returns false, so the link itself is not followed and the move by script is
        // the only ask.
        QTest::newRow("its handler moves the page")
            << QStringLiteral("function() { location.href = %1; return false; }") << 1;
        // The five clicks made by the script each run the handler again, where window.again stops
        // them from starting five more. They follow the link, and so does the member's own click
        // afterwards, which makes six asks: one opens and five are refused.
        QTest::newRow("its handler clicks the link again")
            << QStringLiteral("function(e) { if (!window.again) { window.again = true;"
                              " for (var i = 0; i < 5; ++i) this.click(); } return true; }")
            << 6;
    }
    void theBrowserOpensOncePerClick()
    {
        QFETCH(QString, handler);
        QFETCH(int, asks);
        const QString foreign = QStringLiteral("http://www.example.org/away.htm");
        QWebView *view = showLinksPage();
        QVERIFY(view);
        WebTest::WarningLog log;

        clickLink(view, foreign, handler.arg(WebTest::literal(foreign)));
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop.urls.size(), 1, 60000);
        QVERIFY(m_desktop.urls.first().toString().startsWith(foreign));
        // Every other ask is refused, and nothing reached the view.
        if (asks > 1)
            QTRY_VERIFY_WITH_TIMEOUT(log.count(foreign) >= asks - 1, 60000);
        // Checked again after the refusals have come in, since the wait above ends at the first
        // address and a second could have followed it.
        QCOMPARE(m_desktop.urls.size(), 1);
        QCOMPARE(view->url(), QUrl(named("content") + "/links.htm"));
        QVERIFY(m_service.requestsFor(QStringLiteral("/away.htm")).isEmpty());

        // Without a new click the page gets nothing more.
        const int refused = log.count(foreign);
        // Both asks come from the script with no click behind them, and the count must stay at
        // one.
        WebTest::run(view, QStringLiteral("window.open(%1); document.getElementById('link').click();")
                               .arg(WebTest::literal(foreign)));
        // At least two more refusals, not exactly two: clicking the link also runs its handler
        // again, and the handler with the loop then asks 31 times.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(foreign) >= refused + 2, 60000);
        QCOMPARE(m_desktop.urls.size(), 1);
    }

    // The member's click that took the view to a service page is spent
    // there: the page it opened gets no browser window from it, whatever
    // its script asks for at once.
    void aClickOnALinkIsNotTheNextPages_data()
    {
        QTest::addColumn<QString>("script");   // run as the page loads; %1 the foreign address
        QTest::newRow("window") << QStringLiteral("window.open(%1);");
        QTest::newRow("location") << QStringLiteral("location.href = %1;");
    }
    void aClickOnALinkIsNotTheNextPages()
    {
        QFETCH(QString, script);
        const QString foreign = QStringLiteral("http://www.example.org/next.htm");
        const QString next = named("content") + "/next.htm";
        // The page asks for the foreign address while it is still loading, the earliest moment at
        // which it could use up the click that brought it here.
        m_service.setRoute(QStringLiteral("/next.htm"),
                           QStringLiteral("<html><body><script>%1</script></body></html>")
                               .arg(script.arg(WebTest::literal(foreign)))
                               .toUtf8(),
                           200, "text/html; charset=utf-8");
        QWebView *view = showLinksPage();
        QVERIFY(view);
        QSignalSpy loads(view, &QWebView::loadFinished);
        WebTest::WarningLog log;

        clickLink(view, next, QStringLiteral("null"));

        QVERIFY(loads.wait(60000));
        QCOMPARE(view->url(), QUrl(next));
        // The refusal proves that the script did run and ask; an empty list of caught addresses
        // alone would not tell a refusal from a script that never ran.
        QTRY_VERIFY_WITH_TIMEOUT(log.count(foreign) > 0, 60000);
        QCoreApplication::processEvents();
        QVERIFY(m_desktop.urls.isEmpty());
        // One request shows that the refused ask did not make the view load the page a second
        // time.
        QCOMPARE(m_service.requestsFor(QStringLiteral("/next.htm")).size(), 1);
    }

    // Offline, the main view shows the program's notice where the home page
    // would be; the account bar's reload (the view's Reload) and the
    // notice's button ask for the home page again, which then shows with
    // its bridge.
    void offlineHomeShowsTheNotice()
    {
        const QString home = QStringLiteral("/txt/index.htm");
        m_service.setFailure(home, FakeService::Refuse);
        // Uses a window of its own beside the one from init, whose host already has its home page.
        // The refusal above had to be set before this host asks for it.
        QWidget window;
        window.resize(700, 500);
        auto *host = new MainRightMiddleWidget(&window);
        host->resize(700, 500);
        // The spy is in place before show(), because the first paint is what starts the load.
        QSignalSpy loaded(host, &MainRightMiddleWidget::pageLoadFinished);
        window.show();
        WebView *view = host->pageView();
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.last().first().toBool(), false);
        QVERIFY(view->showsLoadFailure());
        QCOMPARE(view->failedUrl(), QUrl(named("content") + home));
        // The notice is the program's own and not a page in the engine, so the engine has no
        // address at this point.
        QVERIFY(WebTest::engineView(view)->url().isEmpty());

        const int asked = m_service.requestsFor(home).size();
        loaded.clear();
        // The engine's own reload would have nothing to repeat with its address empty, so the view
        // must turn the action into a new request for the page that failed.
        view->triggerAction(WebEngine::Action::Reload);
        QVERIFY(loaded.wait(60000));
        QVERIFY(view->showsLoadFailure());
        // The outcome is a failure both times, so only the greater number of requests proves that
        // the reload went out.
        QVERIFY(m_service.requestsFor(home).size() > asked);

        m_service.clearFailures();
        loaded.clear();
        // Presses the notice's real button, so its connection to the retry is tested along with
        // the load.
        QTest::mouseClick(view->failureNotice()->retryButton(), Qt::LeftButton);
        QVERIFY(loaded.wait(60000));
        QCOMPARE(loaded.last().first().toBool(), true);
        QVERIFY(!view->showsLoadFailure());
        QCOMPARE(view->url(), QUrl(named("content") + home));
        // "object" shows that the page brought by the retry has the bridge like any home page.
        QCOMPARE(WebTest::engineView(view)->title(), QStringLiteral("object"));
    }

    // The program's own load of a service page that redirects away: the
    // foreign page is never asked for, and the member sees the notice with a
    // retry of the page the program asked for. A redirect inside the service
    // is followed.
    void redirectsMeetThePolicy()
    {
        WebTest::serveRedirect(m_service, QStringLiteral("/go-away.asp"),
                               QStringLiteral("http://www.example.org/landing.htm"));
        WebTest::serveRedirect(m_service, QStringLiteral("/go-member.asp"), named("member") + "/index.asp");
        QSignalSpy loads(m_host, &MainRightMiddleWidget::pageLoadFinished);

        // The redirect from the content host to the member host comes first. It also leaves a
        // known page in the view, which the second half checks is still there.
        m_host->loadURL(named("content") + "/go-member.asp");
        QVERIFY(loads.wait(60000));
        QCOMPARE(loads.last().first().toBool(), true);
        QCOMPARE(m_host->pageView()->url(), QUrl(named("member") + "/index.asp"));

        loads.clear();
        m_host->loadURL(named("content") + "/go-away.asp");
        QVERIFY(loads.wait(60000));
        // The refused redirect counts as a failed load and is reported through the same signal, so
        // whoever waits for the page is not left waiting.
        QCOMPARE(loads.last().first().toBool(), false);
        QVERIFY(m_service.requestsFor(QStringLiteral("/landing.htm")).isEmpty());
        QVERIFY(m_host->pageView()->showsLoadFailure());
        // The failed address is the one the program asked for and not the foreign target, so a
        // retry starts again from the service.
        QCOMPARE(m_host->pageView()->failedUrl(), QUrl(named("content") + "/go-away.asp"));
        QCOMPARE(m_host->pageView()->url(), QUrl(named("member") + "/index.asp"));
        QVERIFY(m_desktop.urls.isEmpty());
    }

    // The password goes only to pages of the hosts kept inside; a page whose
    // address merely looks like one gets no bridge at all.
    void lookAlikePagesGetNoPassword_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("api");
        QTest::addColumn<QString>("password");
        // The columns separate two levels: whether the page has a bridge at all, and whether that
        // bridge gives the password.
        QTest::newRow("member page") << named("member") + "/index.asp" << "object" << "secret";
        QTest::newRow("content page") << named("content") + "/txt/index.htm" << "object" << "secret";
        // The middle case: a help page has the bridge, but the password call on it returns
        // nothing.
        QTest::newRow("help page: service, not kept inside") << named("help") + "/help2014/1.htm" << "object" << "";
        QTest::newRow("service host in the query")
            << "http://www.example.org/index.asp?h=member.sonvi.test" << "undefined" << "";
        // The real host is the part before the first slash, here ending in example.org. The next
        // row glues an x to the front of the name, so a check for a matching end without a dot
        // before it would fail there.
        QTest::newRow("service host as a prefix of another host")
            << "http://member.sonvi.test.example.org/index.asp" << "undefined" << "";
        QTest::newRow("service host as a suffix of another host")
            << "http://xmember.sonvi.test/index.asp" << "undefined" << "";
    }
    void lookAlikePagesGetNoPassword()
    {
        QFETCH(QString, url);
        QFETCH(QString, api);
        QFETCH(QString, password);
        // A member with a password must be present, or the empty answers below would prove
        // nothing.
        WebTest::signIn(QStringLiteral("bob"));
        GlobalVariables::systemSetting->password = QStringLiteral("secret");

        // Loaded by the program itself: no page could take the view there.
        QWebView *view = WebTest::engineView(m_host->pageView());
        QVERIFY(WebTest::loadAndWait(m_host->pageView(), QUrl(url)));
        QCOMPARE(view->title(), api);
        if (api == QLatin1String("object"))
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHYpwd('')")).toString(), password);
        // The slot is asked directly as well. It looks at the page on show by itself, so the
        // password does not hang only on the bridge being left out.
        QCOMPARE(m_host->slot_loadUserHYpwd(QString()), password);
    }

    void pageLoads_data()
    {
        // An operation is written as its name and up to two arguments with colons between them.
        // The short names loadRadioId and loadRadio tell the two overloads apart.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("address");   // empty: nothing loads

        QTest::newRow("loadHome") << "loadHome" << named("content") + "/txt/index.htm";
        QTest::newRow("loadLogout") << "loadLogout" << named("member") + "/HY_exitLogon.asp";
        QTest::newRow("loadRadio") << "loadRadio" << named("content") + "/txt/dianTai/index.htm";
        QTest::newRow("loadChongJiJinbi") << "loadChongJiJinbi" << named("member") + "/payJB.asp";
        QTest::newRow("loadChongJiDJBi") << "loadChongJiDJBi" << named("member") + "/pay.asp";
        QTest::newRow("loadUserCenter") << "loadUserCenter" << named("member") + "/userHome.asp";
        QTest::newRow("loadDownloadRecords") << "loadDownloadRecords" << named("member") + "/downDJ.asp";
        QTest::newRow("loadExtendVip") << "loadExtendVip" << named("member") + "/pay.asp";
        // The author's name may hold any character and is encoded like a query value: & becomes
        // %26, = %3D and # %23, so it cannot add a parameter or cut the address short.
        QTest::newRow("loadAuthor") << "loadAuthor:77:A&B=C #1%/?"
                                    << named("content")
                + "/txt/zhouZhe/index.asp?HYhomeID=77&UPLOADHY=A%26B%3DC%20%231%25%2F%3F";
        QTest::newRow("loadAuthor, Chinese name")
            << "loadAuthor:77:张" << named("content") + "/txt/zhouZhe/index.asp?HYhomeID=77&UPLOADHY=%E5%BC%A0";
        // An empty home id is accepted here and sent as an empty value. The next row has an id
        // that is not all digits, and then nothing loads.
        QTest::newRow("loadAuthor, no home id")
            << "loadAuthor::dj" << named("content") + "/txt/zhouZhe/index.asp?HYhomeID=&UPLOADHY=dj";
        QTest::newRow("loadAuthor, home id not digits") << "loadAuthor:77&x=1:dj" << "";
        QTest::newRow("loadRadio(id)") << "loadRadioId:12" << named("content") + "/txt/dianTai/12.htm";
        // The id becomes part of the path, so only digits are let through; the dots and slashes
        // here would otherwise lead to the logout page.
        QTest::newRow("loadRadio(id) not digits") << "loadRadioId:../../HY_exitLogon" << "";
        // Unlike the author's home id, an empty radio id loads nothing, since the page name would
        // be only ".htm".
        QTest::newRow("loadRadio(id) empty") << "loadRadioId:" << "";
        QTest::newRow("loadRadioZuoZhe") << "loadRadioZuoZhe:34" << named("content") + "/txt/zhouZhe/34.htm";
        QTest::newRow("loadRadioZuoZhe not digits") << "loadRadioZuoZhe:3?4" << "";
        QTest::newRow("uploadUserIcon") << "uploadUserIcon" << named("member") + "/userHome.asp";
        QTest::newRow("loadRedbag") << "loadRedbag" << named("member") + "/hongbao.asp";
        QTest::newRow("updateUserInfo") << "updateUserInfo" << named("member") + "/AQset.asp";
        QTest::newRow("loadVIPSpecial1") << "loadVIPSpecial1" << named("help") + "/help2014/1.htm";
        QTest::newRow("loadVIPSpecial2") << "loadVIPSpecial2" << named("help") + "/help2014/2.htm";
        QTest::newRow("loadVIPSpecial3") << "loadVIPSpecial3" << named("help") + "/help2014/3.htm";
        QTest::newRow("loadVIPSpecial4") << "loadVIPSpecial4" << named("help") + "/help2014/4.htm";
        // The numbers part ways here: the fifth special opens page 6, and no row opens page 5.
        QTest::newRow("loadVIPSpecial5 is page 6") << "loadVIPSpecial5" << named("help") + "/help2014/6.htm";
        QTest::newRow("loadHelpCenter") << "loadHelpCenter" << named("help") + "/help2014/";
        QTest::newRow("loadComment") << "loadComment" << named("feedback") + "/yijian.asp";
        QTest::newRow("loadIphone") << "loadIphone" << named("mobile") + "/iPhone.htm";
        QTest::newRow("load_Android") << "load_Android" << named("mobile") + "/android.htm";
        QTest::newRow("loadForgetPassword") << "loadForgetPassword" << named("member") + "/password.asp";
        // A foreign page does load when the program itself asks for it, unlike one that a page or
        // a link asks for. The space in the address goes out as %20.
        QTest::newRow("loadURL") << "loadURL:http://www.example.org/a b" << "http://www.example.org/a%20b";
        QTest::newRow("loadURL file") << "loadURL:file:///etc/passwd" << "";
        QTest::newRow("loadURL other scheme") << "loadURL:sonvi://x" << "";
        QTest::newRow("loadURL javascript") << "loadURL:javascript:alert(1)" << "";
        // The scheme is right, but there is no host to ask, so the address is refused like those
        // of other schemes.
        QTest::newRow("loadURL no host") << "loadURL:http:///a" << "";
    }
    void pageLoads()
    {
        QFETCH(QString, op);
        QFETCH(QString, address);
        const QStringList parts = op.split(QLatin1Char(':'));
        const QString arg1 = parts.value(1);
        // The rest is joined again with its colons, so a second argument that contains a colon
        // would stay whole.
        const QString arg2 = parts.mid(2).join(QLatin1Char(':'));
        // A local copy of the pointer, because a lambda cannot capture a member by name.
        MainRightMiddleWidget *h = m_host;
        // loadURL takes everything after the first colon of op and not arg1, because the address
        // has colons of its own and the split would leave only "http".
        const QMap<QString, std::function<void()>> ops{
            {"loadHome", [h] { h->loadHome(); }},
            {"loadLogout", [h] { h->loadLogout(); }},
            {"loadRadio", [h] { h->loadRadio(); }},
            {"loadChongJiJinbi", [h] { h->loadChongJiJinbi(); }},
            {"loadChongJiDJBi", [h] { h->loadChongJiDJBi(); }},
            {"loadUserCenter", [h] { h->loadUserCenter(); }},
            {"loadDownloadRecords", [h] { h->loadDownloadRecords(); }},
            {"loadExtendVip", [h] { h->loadExtendVip(); }},
            {"loadAuthor", [h, arg1, arg2] { h->loadAuthor(arg1, arg2); }},
            {"loadRadioId", [h, arg1] { h->loadRadio(arg1); }},
            {"loadRadioZuoZhe", [h, arg1] { h->loadRadioZuoZhe(arg1); }},
            {"uploadUserIcon", [h] { h->uploadUserIcon(); }},
            {"loadRedbag", [h] { h->loadRedbag(); }},
            {"updateUserInfo", [h] { h->updateUserInfo(); }},
            {"loadVIPSpecial1", [h] { h->loadVIPSpecial1(); }},
            {"loadVIPSpecial2", [h] { h->loadVIPSpecial2(); }},
            {"loadVIPSpecial3", [h] { h->loadVIPSpecial3(); }},
            {"loadVIPSpecial4", [h] { h->loadVIPSpecial4(); }},
            {"loadVIPSpecial5", [h] { h->loadVIPSpecial5(); }},
            {"loadHelpCenter", [h] { h->loadHelpCenter(); }},
            {"loadComment", [h] { h->loadComment(); }},
            {"loadIphone", [h] { h->loadIphone(); }},
            {"load_Android", [h] { h->load_Android(); }},
            {"loadForgetPassword", [h] { h->loadForgetPassword(); }},
            {"loadURL", [h, op] { h->loadURL(op.mid(op.indexOf(QLatin1Char(':')) + 1)); }},
        };
        // A name missing from the map would give an empty std::function, and calling that throws;
        // this check turns it into a plain failure.
        QVERIFY(ops.contains(parts.first()));

        // Start from a page none of the rows names.
        QVERIFY(WebTest::loadAndWait(m_host->pageView(), QUrl(named("content") + "/links.htm")));
        // Cleared after the neutral page has loaded, so the first request recorded below is the
        // one the operation made. That page also makes loadHome visible, since init leaves the
        // view on the home page.
        m_service.clearRequests();
        ops.value(parts.first())();
        const QUrl requested = WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl();
        if (address.isEmpty()) {
            // A refused operation must leave the view's last request alone and not replace it with
            // an empty page.
            QCOMPARE(requested, QUrl(named("content") + "/links.htm"));
            return;
        }
        QCOMPARE(requested.toEncoded(), address.toUtf8());
        // What reaches the service is that address, byte for byte.
        QVERIFY(m_service.waitForRequests(1));
        // The target holds the full address with its host because the request goes through a
        // proxy, so it can be compared with the whole expected address.
        QCOMPARE(m_service.requests().first().rawTarget, address.toUtf8());
    }

    void loadUrlTargets()
    {
        const QUrl before = WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl();
        // The target "blank" means the system browser. No member click is noted first, since here
        // the program itself asks; the scheme is still checked, so the file and sonvi addresses go
        // nowhere.
        m_host->loadURL(QStringLiteral("http://www.example.org/feedback"), QStringLiteral("blank"));
        m_host->loadURL(QStringLiteral("file:///etc/passwd"), QStringLiteral("blank"));
        m_host->loadURL(QStringLiteral("sonvi://x"), QStringLiteral("blank"));
        QCOMPARE(m_desktop.urls, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org/feedback"))});
        QCOMPARE(WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl(), before);

        for (const QString &target : {QString(), QStringLiteral("self")}) {
            // The target's name is put into the query, so the two rounds ask for different
            // addresses and the second cannot pass on what the first one left.
            const QString address = named("member") + QStringLiteral("/index.asp?t=") + target;
            m_host->loadURL(address, target);
            QCOMPARE(WebTest::engineView(m_host->pageView())->page()->mainFrame()->requestedUrl(), QUrl(address));
        }
        QCOMPARE(m_desktop.urls.size(), 1);
    }

    void contextMenu()
    {
        // The caller owns the menu it gets. The actions belong to the page and stay when the menu
        // is deleted.
        std::unique_ptr<QMenu> menu(m_host->createContextMenu());
        QStringList entries;
        for (QAction *action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        QCOMPARE(entries, (QStringList{"剪切", "-", "复制", "-", "粘贴"}));
        QWebPage *page = WebTest::engineView(m_host->pageView())->page();
        // The entries are the page's own actions and not copies, so they act on the page directly.
        // With separators between them they stand at places 0, 2 and 4.
        QCOMPARE(menu->actions().at(0), page->action(QWebPage::Cut));
        QCOMPARE(menu->actions().at(2), page->action(QWebPage::Copy));
        QCOMPARE(menu->actions().at(4), page->action(QWebPage::Paste));
    }

    void everyViewRunsWithoutPlugins()
    {
        QWebSettings *settings = WebTest::engineView(m_host->pageView())->settings();
        QVERIFY(!settings->testAttribute(QWebSettings::PluginsEnabled));
        QVERIFY(settings->testAttribute(QWebSettings::JavascriptEnabled));
        // Scripts must be allowed to open windows, otherwise window.open would end inside the
        // engine and never reach the link policy.
        QVERIFY(settings->testAttribute(QWebSettings::JavascriptCanOpenWindows));
#ifdef QT_DEBUG
        // The engine's inspector is there in debug builds only.
        QVERIFY(settings->testAttribute(QWebSettings::DeveloperExtrasEnabled));
#else
        QVERIFY(!settings->testAttribute(QWebSettings::DeveloperExtrasEnabled));
#endif
        QCOMPARE(WebTest::engineView(m_host->pageView())->page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
    }

    void resizeCoversTheAreaAndSetsTheBarrageArea()
    {
        // Qt holds back the resize event of a hidden widget, so the window is shown before the
        // size is set and the events are processed before anything is read.
        m_window->show();
        m_host->resize(700, 500);
        QCoreApplication::processEvents();
        QCOMPARE(m_host->pageView()->geometry(), QRect(0, 0, 700, 500));
        // The size is also kept in two globals, which are what the placing of the bubbles works
        // from.
        QCOMPARE(GlobalVariables::g_PopMessageWidth, 700);
        QCOMPARE(GlobalVariables::g_PopMessageHeight, 500);
    }

    void barragePosition_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<quint32>("r1");
        QTest::addColumn<quint32>("r2");
        QTest::addColumn<QPoint>("position");
        // A margin of 50 is kept on every side: x is r2 modulo (width - 100) plus 50, and y is r1
        // modulo (height - 100) plus 50.
        QTest::newRow("lowest draws") << 700 << 500 << 0u << 0u << QPoint(50, 50);
        // The first draw sets y and the second x: 399 + 50 gives 449, and 599 + 50 gives 649.
        QTest::newRow("highest draws") << 700 << 500 << 399u << 599u << QPoint(649, 449);
        // One more than the highest draw wraps round to the margin: 400 modulo 400 and 600 modulo
        // 600 are both 0.
        QTest::newRow("draws wrap") << 700 << 500 << 400u << 600u << QPoint(50, 50);
        // Comes to (545, 145) when the draw is treated as unsigned. Taken as a signed int it would
        // be -1 and give 49, outside the margin.
        QTest::newRow("largest draw") << 700 << 500 << 0xffffffffu << 0xffffffffu
                                      << QPoint(int(0xffffffffu % 600) + 50, int(0xffffffffu % 400) + 50);
        // Only one place is left, since 101 - 100 is 1 and any number modulo 1 is 0.
        QTest::newRow("101 px leaves one place") << 101 << 101 << 7u << 9u << QPoint(50, 50);
        // Here the span is 0 and a modulo would divide by zero, so the middle of the side is used:
        // 100 / 2 is 50.
        QTest::newRow("100 px: the middle") << 100 << 100 << 7u << 9u << QPoint(50, 50);
        // Each side is handled by itself: the width of 80 is too small and gives its middle, 40,
        // while the height still uses the draw, 7 + 50.
        QTest::newRow("narrow area") << 80 << 500 << 7u << 9u << QPoint(40, 57);
        QTest::newRow("before the first resize") << 0 << 0 << 7u << 9u << QPoint(0, 0);
    }
    void barragePosition()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(quint32, r1);
        QFETCH(quint32, r2);
        QFETCH(QPoint, position);
        QCOMPARE(MainRightMiddleWidget::barragePosition(width, height, r1, r2), position);
    }

    void commentBubbles()
    {
        m_window->show();
        m_host->resize(700, 500);
        QCoreApplication::processEvents();

        // The switch for bubbles is off after resetGlobals, so this message must leave nothing
        // behind.
        m_host->sendMessage(QStringLiteral("off"), QString());
        QVERIFY(m_column->findChildren<BarrageItem *>().isEmpty());

        GlobalVariables::g_ispop_message = true;
        for (int i = 0; i < 20; ++i)
            m_host->sendMessage(QStringLiteral("<b>drop</b> %1").arg(i), QString());
        // Looks among the direct children of the column, because the bubbles lie beside the host
        // and not inside it.
        const auto bubbles = m_column->findChildren<BarrageItem *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(bubbles.size(), 20);
        for (BarrageItem *bubble : bubbles) {
            QVERIFY(bubble->isVisible());
            QCOMPARE(bubble->height(), 23);
            // The limits follow from barragePosition for 700 x 500: x from 50 to 649 and y from 50
            // to 449. These bubbles are short enough for the right edge not to matter.
            QVERIFY2(bubble->x() >= 50 && bubble->x() <= 649, qPrintable(QString::number(bubble->x())));
            QVERIFY2(bubble->y() >= 50 && bubble->y() <= 449, qPrintable(QString::number(bubble->y())));
        }
        // The tags remain in the text as they were sent, after one leading space.
        QVERIFY(bubbles.first()->text().startsWith(QStringLiteral(" <b>drop</b> ")));

        auto *fade = bubbles.first()->findChild<QPropertyAnimation *>();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 5000);
        QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
        QCOMPARE(fade->state(), QAbstractAnimation::Running);
        QPointer<BarrageItem> first = bubbles.first();
        // Jumps to the end of the fade instead of waiting five seconds. The bubble must then
        // remove itself, which the QPointer shows by turning null.
        fade->setCurrentTime(5000);
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 30000);
    }

    // Bubbles land all over a wide area, and a long one still shows whole.
    // A bubble is as wide as what it shows: no clear band of it lies over
    // the page to take the member's clicks.
    void bubblesSpreadOverTheArea_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("好听");
        // Sixty wide characters, enough to make the bubble's own width limit how far right it may
        // start.
        QTest::newRow("long") << QString(60, QChar(0x957f));
    }
    void bubblesSpreadOverTheArea()
    {
        QFETCH(QString, text);
        m_window->show();
        // The column is widened along with the host, because it is the parent of the bubbles.
        m_column->resize(1200, 500);
        m_host->resize(1200, 500);
        QCoreApplication::processEvents();
        QCOMPARE(GlobalVariables::g_PopMessageWidth, 1200);
        qDeleteAll(m_column->findChildren<BarrageItem *>(QString(), Qt::FindDirectChildrenOnly));
        GlobalVariables::g_ispop_message = true;

        for (int i = 0; i < 40; ++i)
            m_host->sendMessage(text, QString());
        const auto bubbles = m_column->findChildren<BarrageItem *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(bubbles.size(), 40);
        const int shown = bubbles.first()->sizeHint().width();
        // A premise of the checks below: a bubble narrower than 1100 leaves a rightmost start
        // above 100, so there is still a span to draw from.
        QVERIFY2(shown < 1100, qPrintable(QString::number(shown)));
        QCOMPARE(bubbles.first()->width(), shown);
        const QPoint pastTheText = bubbles.first()->geometry().topRight() + QPoint(2, 10);
        QVERIFY(!qobject_cast<BarrageItem *>(m_column->childAt(pastTheText)));
        // The smaller of two limits: 1149 from the margin and the start at which the bubble just
        // fits. A bubble 900 wide could start no further right than 300.
        const int rightmost = qMin(1149, 1200 - shown);
        int farthest = 0;
        for (BarrageItem *bubble : bubbles) {
            QVERIFY2(bubble->x() >= 50 && bubble->x() <= rightmost, qPrintable(QString::number(bubble->x())));
            farthest = qMax(farthest, bubble->x());
        }
        // 40 draws over the span: one past its middle is all but certain.
        QVERIFY2(farthest > (50 + rightmost) / 2, qPrintable(QStringLiteral("%1 of %2").arg(farthest).arg(rightmost)));

        qDeleteAll(bubbles);
        GlobalVariables::g_ispop_message = false;
    }

    void bubblesBeforeAnyResizeOrParent()
    {
        GlobalVariables::g_ispop_message = true;
        // Stands for the time before the first resize, when no area is known; both sides are then
        // 0 and the bubble goes to the corner.
        GlobalVariables::g_PopMessageWidth = 0;
        GlobalVariables::g_PopMessageHeight = 0;
        m_host->sendMessage(QStringLiteral("early"), QString());
        const auto bubbles = m_column->findChildren<BarrageItem *>(QString(), Qt::FindDirectChildrenOnly);
        QCOMPARE(bubbles.size(), 1);
        QCOMPARE(bubbles.first()->pos(), QPoint(0, 0));

        // A host standing alone keeps its bubbles.
        MainRightMiddleWidget alone;
        // Without a parent there is no column to place the bubble in, so the host itself takes it.
        alone.sendMessage(QStringLiteral("alone"), QString());
        QCOMPARE(alone.findChildren<BarrageItem *>().size(), 1);
    }

    // The page view is made after the host is first painted, so the
    // window shows without waiting for the web engine; a page asked for
    // before that is the view's first page, and the home page is not asked.
    void pageViewComesAfterTheFirstPaint()
    {
        QWidget window;
        window.resize(700, 500);
        auto *host = new MainRightMiddleWidget(&window);
        QVERIFY(!host->hasPageView());
        // The event loop runs for a while with the window still hidden, which shows that the view
        // is started by the paint and not by a timer.
        QTest::qWait(50);
        QVERIFY(!host->hasPageView());
        QVERIFY(paths(m_service).isEmpty());

        QSignalSpy loaded(host, &MainRightMiddleWidget::pageLoadFinished);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(host->hasPageView(), 30000);
        // The load may already have ended while the line above was waiting, and a plain wait()
        // would then look for a second signal that never comes.
        QVERIFY(!loaded.isEmpty() || loaded.wait(60000));
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(host->pageView()->url(), QUrl(named("content") + "/txt/index.htm"));
        // The complete list of requests, so a second load of the home page would be seen.
        QCOMPARE(paths(m_service), QStringList{QStringLiteral("/txt/index.htm")});
    }
    void aPageAskedBeforeTheViewIsItsFirst()
    {
        QWidget window;
        auto *host = new MainRightMiddleWidget(&window);
        QSignalSpy loaded(host, &MainRightMiddleWidget::pageLoadFinished);
        host->loadURL(named("content") + "/links.htm");
        // Asking for a page makes the view at once, without waiting for the first paint.
        QVERIFY(host->hasPageView());
        QVERIFY(loaded.wait(60000));
        // One finished load means that the home page was not started first and then replaced.
        QCOMPARE(loaded.size(), 1);
        QCOMPARE(host->pageView()->url(), QUrl(named("content") + "/links.htm"));
        QCOMPARE(paths(m_service), QStringList{QStringLiteral("/links.htm")});

        // Painting it later makes no second view and asks for nothing more.
        WebView *view = host->pageView();
        // The first paint comes only now, and it must find the view already there; otherwise it
        // would make another and load the home page.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(50);
        QCOMPARE(host->pageView(), view);
        QCOMPARE(paths(m_service), QStringList{QStringLiteral("/links.htm")});
    }

    // A host taken down while its page still loads: the page's end, which
    // the view reports as it goes with the host's children, reaches no one.
    void hostGoesWhilePageLoads()
    {
        m_service.setRoute(QStringLiteral("/slow.htm"), QByteArrayLiteral("<html><body>slow</body></html>"));
        // The service takes the request but does not answer it, which keeps the page loading for
        // as long as the test needs.
        m_service.setFailure(QStringLiteral("/slow.htm"), FakeService::Hang);
        auto *host = new MainRightMiddleWidget;
        QSignalSpy loaded(host, &MainRightMiddleWidget::pageLoadFinished);
        host->loadURL(named("content") + "/slow.htm");
        // The request has reached the service, so the load is truly under way when the host is
        // deleted.
        QVERIFY(m_service.waitForRequests(1, 30000, QStringLiteral("/slow.htm")));
        delete host;
        QCOMPARE(loaded.size(), 0);
    }

    // A right click in the page opens the host's menu, not the engine's own.
    void rightClickOpensTheHostsMenu()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The event goes to the widget inside the view that a real right click would hit, so the
        // way from there up to the host is tested too.
        QWidget *engine = m_host->pageView()->engineWidget();
        QStringList entries;
        // The menu keeps sendEvent below from returning until it is closed. The timer fires inside
        // the menu's own loop, notes the entries and closes it; without a menu the list stays
        // empty and the comparison fails.
        QTimer::singleShot(0, this, [&entries] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                for (QAction *action : menu->actions())
                    entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
                menu->close();
            }
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), engine->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(engine, &click);
        QCOMPARE(entries, (QStringList{"剪切", "-", "复制", "-", "粘贴"}));
    }

    // The page's menu runs a loop of its own. The host, and the menu with
    // it, may be taken down while the menu is open; nothing of either is
    // read after the loop (the address checker of the tests sees it if so).
    void hostGoesWhileItsMenuIsOpen()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QPointer<MainRightMiddleWidget> host = m_host;
        bool menuWasOpen = false;
        // Fires while ShowContextMenu is still running its loop, so the host is deleted underneath
        // its own call.
        QTimer::singleShot(0, this, [&] {
            menuWasOpen = qobject_cast<QMenu *>(QApplication::activePopupWidget()) != nullptr;
            delete host.data();
        });
        m_host->ShowContextMenu(QPoint(10, 10));
        // The pointer is dangling once the call returns, so it is dropped before anything can use
        // it.
        m_host = nullptr;
        // Shows that the delete really happened with the menu open; without this the test could
        // pass with no menu at all.
        QVERIFY(menuWasOpen);
        QVERIFY(host.isNull());
    }

private:
    // The window on show with the page view at 700 x 500, showing the
    // content host's links page; the engine's view.
    QWebView *showLinksPage()
    {
        // The window is larger than the host, so the whole view is visible and the link can be hit
        // with the mouse.
        m_window->resize(800, 600);
        m_column->resize(800, 600);
        m_host->resize(700, 500);
        m_window->show();
        // Failure is returned as a null pointer, because QVERIFY can only be used in a function
        // that returns nothing. Each caller checks the result itself.
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            return nullptr;
        QWebView *view = WebTest::engineView(m_host->pageView());
        if (!WebTest::loadAndWait(m_host->pageView(), QUrl(named("content") + "/links.htm")))
            return nullptr;
        return view;
    }

    // Points the page's link at url with the onclick handler given (a
    // script expression), and clicks it as the member does.
    void clickLink(QWebView *view, const QString &url, const QString &handler)
    {
        // Both values go into one arg call, which fills them in a single pass; with two calls, an
        // escape such as %20 in the address could be taken for a place marker.
        WebTest::run(view, QStringLiteral("var l = document.getElementById('link'); l.href = %1; l.onclick = %2;")
                               .arg(WebTest::literal(url), handler));
        // The position is read from the page itself, so the click hits the link wherever the
        // layout puts it. The page is not scrolled, so page and view coordinates agree.
        const QRect link = view->page()->mainFrame()->findFirstElement(QStringLiteral("#link")).geometry();
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, link.center());
    }

    // Lists the paths in the order recorded and without the hosts, for tests that need to know
    // every page asked for and not just one.
    static QStringList paths(const FakeService &service)
    {
        QStringList list;
        for (const RecordedRequest &request : service.requests())
            list << request.path;
        return list;
    }

    QTemporaryDir m_home;
    FakeService m_service;
    WebTest::UrlCatcher m_desktop;
    std::unique_ptr<WebTest::FakeMainWindow> m_window;
    // m_column and m_host are plain pointers to widgets that m_window owns; init sets them anew
    // for each row.
    QWidget *m_column = nullptr;
    MainRightMiddleWidget *m_host = nullptr;
};

QTEST_MAIN(tst_WebHost)
#include "tst_webhost.moc"
