/*
 * Drives the right column of a newly built main window through mouse clicks, slots called by name
 * and a resize. Results are read from the web view's current path, from the requests the fake
 * service has recorded, and from the addresses gathered by a catcher that takes the place of the
 * system browser. The service and the catcher are set up once and shared by the tests. init()
 * empties what both have recorded, builds the window and waits for its first page, so each test
 * starts at /txt/index.htm.
 */
#include <QDesktopServices>
#include <QWebHistory>
#include <QWebPage>
#include <QWebView>
#include <QtTest>

#include "../windowtestsupport.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/pushbutton.h"
#include "window/mainrightbottomwidget2.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"

// Catches what would go to the system browser.
class BrowserCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this by the name "open", so it has to stay a slot that takes a single
    // QUrl.
    void open(const QUrl &url) { opened << url; }
};

// The right column: the account bar's navigation buttons act on the web
// view, the page shortcuts load their pages (feedback and the mobile site
// in the system browser), and only the web view grows with the window.
class tst_RightColumn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstPageIsHome();
    void navigationButtons();
    void pageShortcuts_data();
    void pageShortcuts();
    void browserShortcutsLeaveViewAlone();
    void withoutABrowserTheAddressIsShown_data();
    void withoutABrowserTheAddressIsShown();
    void onlyWebViewGrows();

private:
    MainRightWidget *column() const { return m_window->rightWidget(); }
    QWebView *view() const { return WebTest::engineView(column()->webHost()->pageView()); }
    QString viewPath() const { return view()->url().path(); }

    // Lives for the whole run, while the window below is rebuilt for each test. Being declared
    // first, it is also destroyed last, after a window that may still be using the service.
    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
    BrowserCatcher m_browser;
};

void tst_RightColumn::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    for (const char *page : {"/txt/a.htm", "/txt/b.htm", "/help2014/1.htm", "/help2014/6.htm", "/help2014/",
                             "/pay.asp", "/payJB.asp", "/userHome.asp"})
        m_env->service().setRoute(QString::fromLatin1(page), "<html><body>page</body></html>", 200, "text/html");
    // A handler covers a single scheme, so http and https are registered separately. Without them
    // openUrl() would try to start a real browser.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_browser, "open");
}

void tst_RightColumn::init()
{
    WindowTest::resetSettings();
    // Emptied before the window is made and not after: the home page request of this very window
    // has to remain, as firstPageIsHome() counts exactly one.
    m_env->service().clearRequests();
    m_browser.opened.clear();
    m_window = WindowTest::makeWindow();
    QTRY_VERIFY_WITH_TIMEOUT(column()->firstPageLoaded(), 60000);
}

void tst_RightColumn::cleanup()
{
    m_window.reset();
}

void tst_RightColumn::firstPageIsHome()
{
    QCOMPARE(viewPath(), QStringLiteral("/txt/index.htm"));
    QCOMPARE(m_env->service().requestsFor(QStringLiteral("/txt/index.htm")).size(), 1);
}

void tst_RightColumn::navigationButtons()
{
    MainRightTopWidget *bar = column()->topWidget();
    // No history yet: Back and Forward keep the page.
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
    // That nothing happens cannot be waited for, so a wrong navigation gets 200 ms to show itself
    // before the path is compared.
    QTest::qWait(200);
    QCOMPARE(viewPath(), QStringLiteral("/txt/index.htm"));

    // The spy exists before the load is started, so the end of a quick load is not missed.
    QSignalSpy loaded(view(), &QWebView::loadFinished);
    // Gives the history a second entry: from /txt/a.htm, Back has to return to /txt/index.htm and
    // Forward to /txt/a.htm again.
    m_window->loadURL(m_env->service().baseUrl() + QStringLiteral("/txt/a.htm"));
    QVERIFY(loaded.wait(30000));
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(viewPath(), QStringLiteral("/txt/index.htm"), 30000);
    QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(viewPath(), QStringLiteral("/txt/a.htm"), 30000);

    // The load above has already asked for /txt/a.htm. Unless that request is forgotten, the wait
    // below would be satisfied by it and prove nothing about Refresh.
    m_env->service().clearRequests();
    QTest::mouseClick(bar->refreshButton(), Qt::LeftButton);
    QVERIFY(m_env->service().waitForRequests(1, 30000, QStringLiteral("/txt/a.htm")));
    QTest::mouseClick(bar->homeButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(viewPath(), QStringLiteral("/txt/index.htm"), 30000);
}

void tst_RightColumn::pageShortcuts_data()
{
    // The slots are called by these names at run time, so a renamed slot shows up as a failed row
    // and not as a build error.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("path");
    QTest::newRow("top-up") << "slot_ChongJi" << "/pay.asp";
    QTest::newRow("gold coins") << "slot_BuyJinBi" << "/payJB.asp";
    QTest::newRow("member home") << "slot_UserCenter" << "/userHome.asp";
    QTest::newRow("extend VIP") << "slot_ExtendVip" << "/pay.asp";
    QTest::newRow("VIP help 1") << "slot_Special1" << "/help2014/1.htm";
    QTest::newRow("VIP help 5 is page 6") << "slot_Special5" << "/help2014/6.htm";
    QTest::newRow("help centre") << "slot_HelpCenter" << "/help2014/";
}

void tst_RightColumn::pageShortcuts()
{
    QFETCH(QString, slot);
    QFETCH(QString, path);
    QVERIFY(QMetaObject::invokeMethod(column(), slot.toLatin1().constData()));
    // Two separate proofs: the service was asked for the page, and the view then really moved
    // there. The path filter keeps the home page's own request from counting.
    QVERIFY(m_env->service().waitForRequests(1, 30000, path));
    QTRY_COMPARE_WITH_TIMEOUT(viewPath(), path, 30000);
}

void tst_RightColumn::browserShortcutsLeaveViewAlone()
{
    column()->slot_Comment();
    column()->slot_Sonvi();
    // An installed handler is called directly from openUrl(), so both addresses are there without
    // waiting, in the order of the calls.
    QCOMPARE(m_browser.opened.size(), 2);
    QCOMPARE(m_browser.opened.at(0).path(), QStringLiteral("/yijian.asp"));
    QCOMPARE(m_browser.opened.at(1).path(), QStringLiteral("/"));
    // The path compared above says nothing of the host or the query, so the address is also
    // compared as a whole.
    QCOMPARE(m_browser.opened.at(0).toString(), MainRightWidget::feedbackAddress());
    QTest::qWait(200);
    QCOMPARE(viewPath(), QStringLiteral("/txt/index.htm"));
}

void tst_RightColumn::withoutABrowserTheAddressIsShown_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("address");
    QTest::newRow("feedback") << "slot_Comment" << MainRightWidget::feedbackAddress();
    QTest::newRow("mobile site") << "slot_Sonvi" << MainRightWidget::mobileSiteAddress();
}

void tst_RightColumn::withoutABrowserTheAddressIsShown()
{
    // The test platform, like a desktop without one, has no browser to
    // start: the member is told the page's address instead of nothing.
    QFETCH(QString, slot);
    QFETCH(QString, address);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QVERIFY(QMetaObject::invokeMethod(column(), slot.toLatin1().constData()));
    // Put back before the message is checked: a failed check leaves the function at once, and the
    // later tests share this handler.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_browser, "open");
    QVERIFY2(WebTest::toastText().contains(address), qPrintable(WebTest::toastText()));
    QCOMPARE(viewPath(), QStringLiteral("/txt/index.htm"));
}

void tst_RightColumn::onlyWebViewGrows()
{
    QWidget *bar = column()->topWidget();
    QWidget *foot = column()->bottomWidget();
    const int barHeight = bar->height();
    const int footHeight = foot->height();
    const int webHeight = column()->webHost()->height();
    m_window->resize(m_window->width(), m_window->height() + 150);
    // The web view has to take the whole 150 px. If it stood at 500, exactly 650 is expected,
    // which leaves nothing for the bar or the foot. The wait gives the layout time to follow the
    // new window size.
    QTRY_COMPARE_WITH_TIMEOUT(column()->webHost()->height(), webHeight + 150, 30000);
    QCOMPARE(bar->height(), barHeight);
    QCOMPARE(foot->height(), footHeight);
}

QTEST_MAIN(tst_RightColumn)
#include "tst_rightcolumn.moc"
