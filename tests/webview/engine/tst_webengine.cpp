// The page view and its engine module: a view made when the module is
// missing, is not a web engine, or was built for another interface says so
// and fails every load, and the program goes on; the real module is then
// still loaded by the next view, and once loaded it stays.

#include <QAction>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include "../../web/webtestsupport.h"
#include "webview/webview.h"

class tst_WebEngine : public QObject
{
    Q_OBJECT

private slots:
    void refusedModule_data();
    void refusedModule();
    void realModuleLoadsAfterARefusal();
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

QTEST_MAIN(tst_WebEngine)
#include "tst_webengine.moc"
