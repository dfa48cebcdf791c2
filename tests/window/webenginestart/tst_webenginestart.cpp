// The main window is built and shown without the web engine: the engine's
// module is first loaded by the home page's view, which the window's first
// paint asks for. (That the program's executable does not link the engine
// at all is held by tst_linkclosure.)

#include <QtTest>

#include "../windowtestsupport.h"
#include "webview/webview.h"

class tst_WebEngineStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_env.reset(new WindowTest::Environment);
        QVERIFY(m_env->isValid());
    }

    void engineWaitsForTheFirstPaint()
    {
        QVERIFY(!WebView::isEngineLoaded());
        std::unique_ptr<MainWidget> window = WindowTest::makeWindow(false);
        auto *web = window->findChild<MainRightMiddleWidget *>();
        QVERIFY(web);
        QSignalSpy firstPage(web, &MainRightMiddleWidget::pageLoadFinished);
        window->showWidget();
        QVERIFY(!WebView::isEngineLoaded());
        QVERIFY(!web->hasPageView());

        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(web->hasPageView(), 30000);
        QVERIFY(WebView::isEngineLoaded());
        QVERIFY(web->pageView()->hasEngine());
        QVERIFY(!firstPage.isEmpty() || firstPage.wait(60000));
        QCOMPARE(firstPage.first().first().toBool(), true);
    }

private:
    std::unique_ptr<WindowTest::Environment> m_env;
};

QTEST_MAIN(tst_WebEngineStart)
#include "tst_webenginestart.moc"
