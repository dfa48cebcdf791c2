// The page view and its engine module: a view made when the module is
// missing, is not a web engine, or was built for another interface says so
// and fails every load, and the program goes on; the real module is then
// still loaded by the next view, and once loaded it stays. Then what every
// view does with a page: the notice in place of a page that did not load,
// the bound on a page's dialogs, and the windows a script asks for.

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWebPage>
#include <QtTest>

#include "../../web/webtestsupport.h"
#include "fakeservice.h"
#include "webview/pagenotice.h"
#include "webview/webview.h"

class tst_WebEngine : public QObject
{
    Q_OBJECT

private slots:
    void refusedModule_data();
    void refusedModule();
    void realModuleLoadsAfterARefusal();
    void failedLoadShowsTheNotice_data();
    void failedLoadShowsTheNotice();
    void aLoadCutShortIsNoFailure();
    void aFailedPageFailsAgainFromTheHistory();
    void stalledRequestsAreGivenUp_data();
    void stalledRequestsAreGivenUp();
    void aSlowPageThatKeepsComingLoads();
    void tabReachesWhatTheViewShows();
    void scriptDialogsAreBounded();
    void aReloadingPageGetsNoNewDialogs();
    void scriptWindowsLeaveNoPage();

private:
    // A page of the text given, as a file of the test's own.
    QUrl pageFile(const QByteArray &html);

    QTemporaryDir m_dir;
    int m_pages = 0;
};

void tst_WebEngine::refusedModule_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing") << QStringLiteral("/nonexistent/libsonvi_webengine.so")
                             << QStringLiteral("no such file");
    QTest::newRow("not a web engine") << QStringLiteral(NOT_A_MODULE) << QStringLiteral("not a web engine module");
    QTest::newRow("other interface") << QStringLiteral(OTHER_VERSION_MODULE)
                                     << QStringLiteral("this program speaks %1").arg(WebEngine::kInterfaceVersion);
}

void tst_WebEngine::refusedModule()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);

    QVERIFY(WebView::useEngineModule(path));
    WebView view;
    QVERIFY(!view.hasEngine());
    QVERIFY(!WebView::isEngineLoaded());
    QVERIFY2(WebView::engineError().contains(path) && WebView::engineError().contains(reason),
             qPrintable(WebView::engineError()));

    // The view says why it is empty instead of showing nothing.
    auto *notice = qobject_cast<QLabel *>(view.engineWidget());
    QVERIFY(notice);
    QVERIFY(!notice->text().isEmpty());

    // A load fails, on the next turn of the loop as a real load would end,
    // never inside the call.
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);

    // Nothing else reaches an engine that is not there.
    QObject object;
    view.addWindowObject(QStringLiteral("api"), &object);
    view.triggerAction(WebEngine::Action::Reload);
    view.setScrollBarsShown(false);
    QVERIFY(view.url().isEmpty());
    QVERIFY(view.origin().isEmpty());
    QVERIFY(!view.pageAction(WebEngine::Action::Copy));
}

void tst_WebEngine::realModuleLoadsAfterARefusal()
{
    QVERIFY(WebView::useEngineModule(QStringLiteral(ENGINE_MODULE)));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(m_dir.isValid());
    QFile page(dir.filePath(QStringLiteral("page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<html><head><title>-</title></head><body>"
               "<script>document.title = typeof probe;</script>"
               "<a id=\"link\" href=\"http://127.0.0.1:9/next\">next</a></body></html>");
    page.close();

    WebView view;
    QVERIFY(view.hasEngine());
    QVERIFY(WebView::isEngineLoaded());
    QVERIFY(WebView::engineError().isEmpty());
    QVERIFY(WebTest::engineView(&view));

    // The window object goes in when the page's script window is cleared,
    // before its scripts run.
    QObject probe;
    connect(&view, &WebView::windowObjectCleared, &view,
            [&view, &probe] { view.addWindowObject(QStringLiteral("probe"), &probe); });
    const QUrl address = QUrl::fromLocalFile(page.fileName());
    QVERIFY(WebTest::loadAndWait(&view, address));
    QCOMPARE(view.url(), address);
    QCOMPARE(WebTest::engineView(&view)->title(), QStringLiteral("object"));
    // A file has no origin of scheme, host and port.
    QVERIFY(view.origin().isEmpty());
    QVERIFY(view.pageAction(WebEngine::Action::Back));
    QVERIFY(!view.pageAction(WebEngine::Action::Back)->isEnabled());

    // Clicks and script windows are the owner's to follow; nothing loads.
    QSignalSpy clicked(&view, &WebView::linkClicked);
    QSignalSpy requested(&view, &WebView::windowRequested);
    WebTest::run(&view, QStringLiteral("document.getElementById('link').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 30000);
    QCOMPARE(clicked.first().first().toUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/next")));
    WebTest::run(&view, QStringLiteral("window.open('http://127.0.0.1:9/window')"));
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 30000);
    QCOMPARE(requested.first().first().toUrl(), QUrl(QStringLiteral("http://127.0.0.1:9/window")));
    QCOMPARE(view.url(), address);

    // The engine stays for the process.
    QVERIFY(!WebView::useEngineModule(QStringLiteral(NOT_A_MODULE)));
    WebView second;
    QVERIFY(second.hasEngine());
}

QUrl tst_WebEngine::pageFile(const QByteArray &html)
{
    QFile page(m_dir.filePath(QStringLiteral("page%1.html").arg(++m_pages)));
    if (!page.open(QIODevice::WriteOnly))
        return QUrl();
    page.write(html);
    return QUrl::fromLocalFile(page.fileName());
}

void tst_WebEngine::failedLoadShowsTheNotice_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("pageBefore");
    for (const char *failure : {"connection refused", "connection cut", "404 with a text", "500 with a text"}) {
        QTest::addRow("%s, first page", failure) << failure << false;
        QTest::addRow("%s, after a page", failure) << failure << true;
    }
}

// A page that cannot be had: the view shows the program's notice in its
// place, never the engine's own error page, keeps what it showed before
// underneath, and its retry (the button, or a reload) asks for that page
// again; once it loads, the page takes the notice's place.
void tst_WebEngine::failedLoadShowsTheNotice()
{
    QFETCH(QString, failure);
    QFETCH(bool, pageBefore);
    FakeService service;
    QVERIFY(service.start());
    service.setRoute(QStringLiteral("/page.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    service.setRoute(QStringLiteral("/before.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    QUrl failing(service.baseUrl() + QStringLiteral("/page.htm"));
    if (failure == QLatin1String("connection refused")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        failing.setPort(closed.serverPort());
    } else if (failure.endsWith(QLatin1String("with a text"))) {
        // The server's own words for the missing page, which the engine
        // would show as the page.
        service.setRoute(failing.path(), QByteArrayLiteral("not found"), failure.left(3).toInt(),
                         "text/plain; charset=utf-8");
    } else {
        service.setFailure(failing.path(), FakeService::Refuse);
    }

    WebView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWebView *engine = WebTest::engineView(&view);
    const QUrl before(service.baseUrl() + QStringLiteral("/before.htm"));
    if (pageBefore)
        QVERIFY(WebTest::loadAndWait(&view, before));

    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(failing);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(view.showsLoadFailure());
    QCOMPARE(view.failedUrl(), failing);
    PageNotice *notice = view.failureNotice();
    QVERIFY(notice && notice->isVisible());
    QVERIFY(!engine->isVisible());
    QCOMPARE(notice->text(), QStringLiteral("页面暂时无法打开，请检查网络连接后重试。"));
    QCOMPARE(notice->retryButton()->text(), QStringLiteral("重试"));
    // The engine made no page of its own: the frame holds what it held
    // (the server's text for a missing page is in it, under the notice).
    if (!failure.endsWith(QLatin1String("with a text")))
        QCOMPARE(engine->url(), pageBefore ? before : QUrl());
    QVERIFY2(!engine->page()->mainFrame()->toHtml().contains(QLatin1String("Error")),
             qPrintable(engine->page()->mainFrame()->toHtml()));

    // A reload while the notice shows is a retry of the page that failed.
    const int asked = service.requestsFor(failing.path()).size();
    finished.clear();
    view.triggerAction(WebEngine::Action::Reload);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(view.showsLoadFailure());
    if (failure == QLatin1String("connection cut")) {
        QCOMPARE(service.requestsFor(failing.path()).size(), asked + 1);
        service.clearFailures();
    } else {
        // The page comes back where the service is.
        service.setRoute(failing.path(), WebTest::probePage(), 200, "text/html; charset=utf-8");
        view.load(QUrl(service.baseUrl() + QStringLiteral("/page.htm")));
        QVERIFY(finished.wait(60000));
        QVERIFY(!view.showsLoadFailure());
        return;
    }

    // The button asks once and waits for the answer.
    finished.clear();
    QVERIFY(notice->retryButton()->isEnabled());
    QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
    QVERIFY(!notice->retryButton()->isEnabled());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), true);
    QVERIFY(!view.showsLoadFailure());
    QVERIFY(engine->isVisible());
    QCOMPARE(view.url(), failing);
    QCOMPARE(engine->title(), QStringLiteral("undefined"));
    QVERIFY(notice->retryButton()->isEnabled());
}

// A load that the next one replaces ends as failed, but its page is not
// lost: no notice comes up for it.
// A page the server answered with an error status, visited again through
// the history (back), is asked of the server again and fails again: the
// server's text never shows as the page.
void tst_WebEngine::aFailedPageFailsAgainFromTheHistory()
{
    FakeService service;
    QVERIFY(service.start());
    service.setRoute(QStringLiteral("/before.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    service.setRoute(QStringLiteral("/after.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    service.setRoute(QStringLiteral("/bad.htm"), QByteArrayLiteral("<html><body>server text</body></html>"), 500,
                     "text/html; charset=utf-8");
    WebView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QUrl bad(service.baseUrl() + QStringLiteral("/bad.htm"));
    QVERIFY(WebTest::loadAndWait(&view, QUrl(service.baseUrl() + QStringLiteral("/before.htm"))));
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(bad);
    QVERIFY(finished.wait(60000));
    QVERIFY(view.showsLoadFailure());
    QVERIFY(WebTest::loadAndWait(&view, QUrl(service.baseUrl() + QStringLiteral("/after.htm"))));
    QVERIFY(!view.showsLoadFailure());
    QCOMPARE(service.requestsFor(bad.path()).size(), 1);

    finished.clear();
    view.triggerAction(WebEngine::Action::Back);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(view.showsLoadFailure());
    QCOMPARE(view.failedUrl(), bad);
    QCOMPARE(service.requestsFor(bad.path()).size(), 2);
}

void tst_WebEngine::stalledRequestsAreGivenUp_data()
{
    QTest::addColumn<QString>("stall");
    QTest::newRow("page held") << "page held";
    QTest::newRow("page stops mid-way") << "page stops mid-way";
    QTest::newRow("pictures held") << "pictures held";
}

// A host that takes the request and never answers (a network that swallows
// everything): the page is given up after the stall time-out, so the view
// shows its notice instead of hanging on what it showed, and pictures that
// never come stop holding the load and the connections to the host. Once
// the host answers again, a retry or the next page loads.
void tst_WebEngine::stalledRequestsAreGivenUp()
{
    QFETCH(QString, stall);
    FakeService service;
    QVERIFY(service.start());
    const QString page = QStringLiteral("/page.htm");
    const QUrl pageUrl(service.baseUrl() + page);
    QUrl first = pageUrl;
    if (stall == QLatin1String("page held")) {
        service.setRoute(page, WebTest::probePage(), 200, "text/html; charset=utf-8");
        service.holdNext(page);
    } else if (stall == QLatin1String("page stops mid-way")) {
        QByteArray html = WebTest::probePage();
        html.append("<!--").append(QByteArray(4000, 'x')).append("-->");
        service.setFile(page, html, "text/html; charset=utf-8");
        FakeFileQuirks quirks;
        quirks.stallAfter = 1000;
        service.setFileQuirks(page, quirks);
    } else {
        // More pictures than the engine opens connections to one host.
        QByteArray html("<html><body>");
        for (int i = 0; i < 8; ++i) {
            const QString picture = QStringLiteral("/picture%1.png").arg(i);
            service.setFailure(picture, FakeService::Hang);
            html.append("<img src=\"").append(picture.toLatin1()).append("\">");
        }
        html.append("</body></html>");
        service.setRoute(QStringLiteral("/pictures.htm"), html, 200, "text/html; charset=utf-8");
        service.setRoute(page, WebTest::probePage(), 200, "text/html; charset=utf-8");
        first = QUrl(service.baseUrl() + QStringLiteral("/pictures.htm"));
    }

    WebEngine::Options options;
    options.stallTimeoutMs = 2000;
    WebView view(nullptr, options);
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(first);
    QVERIFY(finished.wait(60000));

    if (stall == QLatin1String("pictures held")) {
        QCOMPARE(finished.last().first().toBool(), true);
        QVERIFY(!view.showsLoadFailure());
        QVERIFY(WebTest::loadAndWait(&view, pageUrl));
        QCOMPARE(WebTest::engineView(&view)->title(), QStringLiteral("undefined"));
        return;
    }

    QCOMPARE(finished.last().first().toBool(), false);
    QVERIFY(view.showsLoadFailure());
    QCOMPARE(view.failedUrl(), pageUrl);
    PageNotice *notice = view.failureNotice();
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->retryButton()->text(), QStringLiteral("重试"));

    service.releaseHeld();
    service.clearFailures();
    finished.clear();
    QTest::mouseClick(notice->retryButton(), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.last().first().toBool(), true);
    QVERIFY(!view.showsLoadFailure());
    QCOMPARE(view.url(), pageUrl);
    QCOMPARE(WebTest::engineView(&view)->title(), QStringLiteral("undefined"));
}

// The stall time-out is for a request that stopped moving, not for a long
// one: a page that comes slowly, a little at a time, for longer than the
// time-out in all, loads whole.
void tst_WebEngine::aSlowPageThatKeepsComingLoads()
{
    FakeService service;
    QVERIFY(service.start());
    QByteArray html = WebTest::probePage();
    html.append("<!--").append(QByteArray(3000, 'x')).append("-->");
    service.setFile(QStringLiteral("/slow.htm"), html, "text/html; charset=utf-8", 600);

    WebEngine::Options options;
    options.stallTimeoutMs = 2000;
    WebView view(nullptr, options);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(WebTest::loadAndWait(&view, QUrl(service.baseUrl() + QStringLiteral("/slow.htm"))));
    QVERIFY2(clock.elapsed() > options.stallTimeoutMs, "the page came faster than the test needs");
    QVERIFY(!view.showsLoadFailure());
    QCOMPARE(WebTest::engineView(&view)->title(), QStringLiteral("undefined"));
}

void tst_WebEngine::aLoadCutShortIsNoFailure()
{
    FakeService service;
    QVERIFY(service.start());
    service.setRoute(QStringLiteral("/slow.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    service.setFailure(QStringLiteral("/slow.htm"), FakeService::Hang);
    service.setRoute(QStringLiteral("/page.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");

    WebView view;
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(QUrl(service.baseUrl() + QStringLiteral("/slow.htm")));
    QVERIFY(service.waitForRequests(1, 60000, QStringLiteral("/slow.htm")));
    view.load(QUrl(service.baseUrl() + QStringLiteral("/page.htm")));
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= 1 && finished.last().first().toBool(), 60000);
    QVERIFY(!view.showsLoadFailure());
    QVERIFY(!view.failureNotice());
}

// The keyboard's way through a window passes the view: Tab from the widget
// before it lands on what the view shows (the notice's retry while a page
// failed, the page once one loads) and goes on from there, never stuck on
// the part of the view that is hidden.
void tst_WebEngine::tabReachesWhatTheViewShows()
{
    FakeService service;
    QVERIFY(service.start());
    service.setRoute(QStringLiteral("/page.htm"), WebTest::probePage(), 200, "text/html; charset=utf-8");
    QUrl failing(service.baseUrl() + QStringLiteral("/page.htm"));
    {
        // A port that was just given up: the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        failing.setPort(closed.serverPort());
    }

    QWidget window;
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    auto *view = new WebView(&window);
    auto *after = new QPushButton(QStringLiteral("after"), &window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    window.resize(500, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QSignalSpy finished(view, &WebView::loadFinished);
    view->load(failing);
    QVERIFY(finished.wait(60000));
    QVERIFY(view->showsLoadFailure());
    QPushButton *retry = view->failureNotice()->retryButton();

    before->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), before);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), retry);
    QTest::keyClick(retry, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);

    // The page loads: it takes the notice's place in the way as well.
    finished.clear();
    view->load(QUrl(service.baseUrl() + QStringLiteral("/page.htm")));
    QVERIFY(finished.wait(60000));
    QVERIFY(!view->showsLoadFailure());
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), WebTest::engineView(view));
}

// A page shows at most three alert, confirm or prompt dialogs per load,
// and none over one that is open; the rest are answered as cancelled at
// once.
void tst_WebEngine::scriptDialogsAreBounded()
{
    const QUrl address = pageFile("<html><body>dialogs</body></html>");
    WebView view;
    QVERIFY(WebTest::loadAndWait(&view, address));
    QWebView *engine = WebTest::engineView(&view);

    // A script that runs while the first dialog is open asks for another.
    QStringList over;
    WebTest::ModalCloser closer([engine, &over](QWidget *first) {
        WebTest::ModalCloser inner(
            [first, &over](QWidget *modal) {
                if (modal == first)
                    return;
                over << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            },
            0);
        WebTest::run(engine, QStringLiteral("alert('over the first');"));
    });
    WebTest::run(engine, QStringLiteral("alert('first');"));
    QCOMPARE(closer.seen, QStringList{QStringLiteral("QMessageBox")});
    QVERIFY2(over.isEmpty(), qPrintable(over.join(QLatin1Char(','))));

    const QVariant answers = WebTest::run(
        engine, QStringLiteral("var n = 0; for (var i = 0; i < 10; ++i) { if (confirm('c' + i) !== false) ++n;"
                               " if (prompt('p' + i, 'x') !== null) ++n; } n"));
    QCOMPARE(closer.seen.size(), 3);
    QCOMPARE(answers.toInt(), 0);

    // The next load has a share of its own.
    QVERIFY(WebTest::loadAndWait(&view, address));
    WebTest::run(engine, QStringLiteral("alert('again'); alert('and again');"));
    QCOMPARE(closer.seen.size(), 5);
}

// A page that alerts and reloads itself, again and again, gets no new
// share of dialogs from its own loads: after its three it reloads on
// without one, and the member can reach the window's own buttons. A load
// of the program's and the member's click in the page give a new share.
void tst_WebEngine::aReloadingPageGetsNoNewDialogs()
{
    const int kShare = 3;
    FakeService service;
    QVERIFY(service.start());
    service.setRoute(QStringLiteral("/loop.htm"),
                     QByteArrayLiteral("<html><body><script>alert('again'); location.reload();</script></body></html>"),
                     200, "text/html; charset=utf-8");
    const QUrl loop(service.baseUrl() + QStringLiteral("/loop.htm"));
    const QUrl plain = pageFile("<html><body>dialogs</body></html>");
    WebView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWebView *engine = WebTest::engineView(&view);
    QSignalSpy loads(engine, &QWebView::loadStarted);
    WebTest::ModalCloser closer;
    view.load(loop);
    // Well past its share: every load after the third alert is one without.
    QTRY_VERIFY_WITH_TIMEOUT(loads.count() >= 8, 60000);
    QCOMPARE(closer.seen.size(), kShare);

    // The program's own load ends the loop (the reload it cuts short
    // reports its end first) and gives a new share.
    QSignalSpy finished(&view, &WebView::loadFinished);
    view.load(plain);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() && finished.last().first().toBool(), 60000);
    QCOMPARE(engine->url(), plain);
    WebTest::run(engine, QStringLiteral("for (var i = 0; i < 5; ++i) alert('more');"));
    QCOMPARE(closer.seen.size(), 2 * kShare);

    // The member's click in the page gives one too.
    WebTest::memberClick(&view);
    WebTest::run(engine, QStringLiteral("alert('after a click');"));
    QCOMPARE(closer.seen.size(), 2 * kShare + 1);
}

// A window a script opens without an address gives it nothing that runs:
// what it writes there runs no script, and the window is closed on the
// next turn of the event loop, with no page left behind.
void tst_WebEngine::scriptWindowsLeaveNoPage()
{
    WebView view;
    QVERIFY(WebTest::loadAndWait(&view, pageFile("<html><body>opener</body></html>")));
    QWebView *engine = WebTest::engineView(&view);
    QSignalSpy requested(&view, &WebView::windowRequested);

    const QVariant written = WebTest::run(
        engine, QStringLiteral("var w = window.open('');"
                               "w.document.write('<title>-</title><script>document.title = \"ran\";</script>');"
                               "w.document.close(); w.document.title"));
    QCOMPARE(written.toString(), QStringLiteral("-"));
    QTRY_VERIFY_WITH_TIMEOUT(WebTest::run(engine, QStringLiteral("w.closed")).toBool(), 60000);
    QTRY_VERIFY(engine->page()->findChildren<QWebPage *>().isEmpty());
    QCOMPARE(requested.count(), 0);
}

QTEST_MAIN(tst_WebEngine)
#include "tst_webengine.moc"
