// The web-page windows: comments, share, listeners and news. Each opens its
// service page with its values encoded into the address, answers the
// bridge calls of its page, keeps links by its own policy and paints its
// title band from the member's skin.

#include <QPushButton>
#include <QWebSettings>
#include <QtTest>

#include <memory>

#include "../webtestsupport.h"
#include "fakeservice.h"
#include "account/partnerlogin.h"
#include "web/comment_dialog.h"
#include "webview/dorevapi.h"
#include "web/news_dialog.h"
#include "web/share_dialog.h"
#include "web/ting_dialog.h"
#include "widgets/pushbutton.h"
#include "tabchain.h"

// Opens each web-page window against a local fake service and checks what the window asked for,
// what its page is told and where its links go. m_service stands for the program's own service and
// m_foreign for a site outside it; both run from initTestCase to the end. Addresses handed to the
// desktop gather in m_desktop, and init empties that list and the recorded requests, so each test
// row counts from zero. A test makes its window by kind, waits for the page, then compares the
// recorded request, the page's title or the caught addresses.
class tst_WebDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Qt Test runs no test function once a check here fails, so the tests can take the home
        // folder and both services as given.
        QVERIFY(WebTest::useHome(m_home));
        QVERIFY(m_service.start());
        WebTest::useSingleBase(m_service.baseUrl());
        // The title of a probe page tells whether the page sees the bridge: "object" with it,
        // "undefined" without it. The list holds the first page of each window plus a second news
        // page for the link test.
        WebTest::serveProbePages(m_service, {"/index.asp", "/fenXiang.asp", "/tingList.asp", "/miniweb/index.htm",
                                             "/miniweb/2.htm"});
        QVERIFY(m_foreign.start());
        WebTest::serveProbePages(m_foreign, {"/page.htm"});
        // The schemes that links must not open are caught as well. A file or sonvi address handed
        // to the desktop by mistake then shows up in m_desktop.urls and fails the comparison with
        // an empty list.
        m_desktop.catchSchemes({"http", "https", "file", "sonvi"});
    }
    void cleanupTestCase() { m_desktop.release(); }
    // Qt Test calls this before every data row, not only once per test function, so rows of one
    // table do not see each other's globals, addresses or requests.
    void init()
    {
        WebTest::resetGlobals();
        m_desktop.urls.clear();
        m_service.clearRequests();
    }
    // Runs after a failed row too, so a refusal set by pageWindowsShowTheNotice cannot stay on for
    // the next row.
    void cleanup() { m_service.clearFailures(); }

    void pageAddresses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("target");   // request target; empty: no page
        QTest::addColumn<QString>("title");

        QTest::newRow("comments") << "comment" << 12 << QString() << "/index.asp?id=12" << "评论";
        // Each delimiter must arrive as part of the name: & becomes %26, = %3D, the space %20, #
        // %23, % %25, / %2F, ? %3F and + %2B. A bare & would end DJname after "A", and a bare #
        // would cut the rest off as a fragment.
        QTest::newRow("share, title with delimiters")
            << "share" << 12 << "A&B=C #1%/?+" << "/fenXiang.asp?id=12&DJname=A%26B%3DC%20%231%25%2F%3F%2B"
            << "分享";
        // The name goes out as UTF-8, so each of the two Chinese characters becomes three escaped
        // bytes, and the space is %20 rather than a plus sign.
        QTest::newRow("share, Chinese title") << "share" << 5 << "派对 Mix"
                                              << "/fenXiang.asp?id=5&DJname=%E6%B4%BE%E5%AF%B9%20Mix" << "分享";
        QTest::newRow("listeners") << "ting" << 7 << QString() << "/tingList.asp?page=1&musicID=7" << "正在听";
        // An id below zero means there is no page. The window still gets its title and size, but
        // its address stays empty.
        QTest::newRow("comments, negative id") << "comment" << -3 << QString() << QString() << "评论";
        QTest::newRow("share, negative id") << "share" << -3 << "x" << QString() << "分享";
        QTest::newRow("listeners, negative id") << "ting" << -3 << QString() << QString() << "正在听";
    }
    void pageAddresses()
    {
        QFETCH(QString, kind);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, target);
        QFETCH(QString, title);

        std::unique_ptr<WebPageDialog> dialog;
        if (kind == QLatin1String("comment"))
            dialog.reset(new Comment_Dialog(id));
        else if (kind == QLatin1String("share"))
            dialog.reset(new Share_Dialog(id, name));
        else
            dialog.reset(new Ting_Dialog(id));
        QCOMPARE(dialog->titleText(), title);
        QCOMPARE(dialog->size(), QSize(700, 500));

        // Without an address no load begins, so the row has to end here; waiting for a load would
        // only run into the time limit.
        if (target.isEmpty()) {
            QVERIFY(dialog->pageAddress().isEmpty());
            return;
        }
        // The encoded form is compared because the readable form of a QUrl decodes some escapes
        // and could hide a wrong one.
        QCOMPARE(dialog->pageAddress().toEncoded(), (m_service.baseUrl() + target).toUtf8());
        QVERIFY(WebTest::waitForLoad(dialog->webView()));
        const QList<RecordedRequest> requests = m_service.requests();
        // Exactly one request shows that the window loads its page once, with no second load after
        // the first.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().rawTarget, target.toUtf8());
        if (kind == QLatin1String("share")) {
            // Reads the value back as a server would. The raw target above fixes the spelling, and
            // this shows that decoding it gives the very name the window was made with.
            QCOMPARE(requests.first().queryValue(QStringLiteral("DJname")), name);
            QCOMPARE(requests.first().queryValue(QStringLiteral("id")), QString::number(id));
        }
    }

    void keyboardReachesThePage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("comments") << "comment";
        QTest::newRow("share") << "share";
        QTest::newRow("listeners") << "ting";
    }
    // Tab reaches the page (whose links the page itself walks) and every
    // control a mouse can use; the title bar's pictures stay out (Escape
    // closes).
    void keyboardReachesThePage()
    {
        QFETCH(QString, kind);
        std::unique_ptr<WebPageDialog> dialog;
        if (kind == QLatin1String("comment"))
            dialog.reset(new Comment_Dialog(12));
        else if (kind == QLatin1String("share"))
            dialog.reset(new Share_Dialog(12, QStringLiteral("派对 Mix")));
        else
            dialog.reset(new Ting_Dialog(12));
        // The page is loaded before the Tab walk, so that the walk meets the page itself and not a
        // view that is still empty.
        QVERIFY(WebTest::waitForLoad(dialog->webView()));
        QVERIFY(TabChain::openWithFocus(dialog.get()));
        const QList<QWidget *> chain = TabChain::walk(Qt::Key_Tab);
        QVERIFY2(TabChain::reaches(chain, dialog->webView()), qPrintable(TabChain::describe(chain)));
        // The title bar's pictures are told by their type, PushButton. Whatever else the walk did
        // not reach lands in missed, and its description is the failure message.
        QList<QWidget *> missed;
        for (QWidget *w : TabChain::unreached(dialog.get(), chain))
            if (!qobject_cast<PushButton *>(w))
                missed << w;
        QVERIFY2(missed.isEmpty(), qPrintable(TabChain::describe(missed)));
    }

    // The news window by keyboard, as the other page windows: Tab reaches
    // the page and every control a mouse can use but the title bar's
    // pictures, and Escape, wherever the focus is, puts the window away as
    // its close picture does.
    void newsWindowByKeyboard()
    {
        News_Dialog news;
        QVERIFY(WebTest::waitForLoad(news.webView()));
        QVERIFY(TabChain::openWithFocus(&news));
        const QList<QWidget *> chain = TabChain::walk(Qt::Key_Tab);
        QVERIFY2(TabChain::reaches(chain, news.webView()), qPrintable(TabChain::describe(chain)));
        QList<QWidget *> missed;
        for (QWidget *w : TabChain::unreached(&news, chain))
            if (!qobject_cast<PushButton *>(w))
                missed << w;
        QVERIFY2(missed.isEmpty(), qPrintable(TabChain::describe(missed)));

        // The page is the hardest place for Escape, because the web view gets the key first. The
        // key goes to the widget that really has the focus, so the window must get it by the same
        // way as a member's key press.
        QVERIFY(TabChain::moveTo(news.webView()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(news.isHidden());
    }

    // Takes one window through its states in turn: nobody signed in, a member signed in, tracks
    // sent by the page, and last a foreign page in the same view. The order matters, since the
    // last part relies on the member still being signed in.
    void commentsPageBridge()
    {
        Comment_Dialog dialog(12);
        QWebView *view = WebTest::engineView(dialog.webView());
        QVERIFY(WebTest::waitForLoad(view));
        QCOMPARE(view->title(), QStringLiteral("object"));

        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('')")).toString(), QString());
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHomeID('')")).toString(), QString());

        // A home id alone does not make a member: until signIn below, the page still gets an empty
        // answer although the id is already set.
        GlobalVariables::currentUserInfo->homeID = QStringLiteral("77");
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHomeID('')")).toString(), QString());
        // The name is signed in percent-encoded, and the page must get it decoded: %E5%BC%A0 comes
        // back as 张.
        WebTest::signIn(QStringLiteral("%E5%BC%A0"));
        GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('')")).toString(), QStringLiteral("张"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHomeID('')")).toString(),
                 QStringLiteral("77"));
        // Not answered here.
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserVip('')")).toString(), QString());
        // The password call stays empty even with a member signed in and a page of the service on
        // show.
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHYpwd('')")).toString(), QString());

        QSignalSpy transfer(&dialog, &Comment_Dialog::transferAddMusic);
        // Two objects with a comma between them and no brackets, the second without "b". The
        // window passes the text on untouched, so the escape in "b" must still be encoded when it
        // arrives.
        const QString tracks = QStringLiteral(R"({"a":"1","b":"%E6%B5%8B"},{"a":"2"})");
        WebTest::run(view, QStringLiteral("api.addMusic(%1)").arg(WebTest::literal(tracks)));
        QCOMPARE(transfer.count(), 1);
        QCOMPARE(transfer.first().first().toString(), tracks);
        // The two download calls exist on the bridge but do nothing in this window: no further
        // transfer is sent, and no dialog is opened under it.
        WebTest::run(view, QStringLiteral("api.addMusicSingleDownload('{}'); api.addMusicDownload('{}');"));
        QCOMPARE(transfer.count(), 1);
        QVERIFY(dialog.findChildren<QDialog *>().isEmpty());

        // A foreign page reached from the comments gets no bridge, and the
        // member answers stay empty while it is shown.
        dialog.openLinkSlot(QUrl(QStringLiteral("http://localhost:%1/page.htm").arg(m_foreign.port())));
        QVERIFY(WebTest::waitForLoad(view));
        QCOMPARE(view->title(), QStringLiteral("undefined"));
        // The slots are called directly because this page has no api to call them through. The
        // member is still signed in, so the empty answers come from the page on show.
        QCOMPARE(dialog.slot_loadUser(QString()), QString());
        QCOMPARE(dialog.slot_loadUserHomeID(QString()), QString());
    }

    // The last member's name stays in the settings after a start that signed
    // nobody in; the pages of these windows are told of nobody all the same.
    void storedMemberNotSignedInIsNobody_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("signal");
        // The answer for nobody depends on the question: a name or home id is an empty string,
        // while the VIP flag is "0".
        QTest::addColumn<QString>("answer");
        QTest::newRow("comments, name") << "comment" << "signal_loadUser" << QString();
        QTest::newRow("comments, home id") << "comment" << "signal_loadUserHomeID" << QString();
        QTest::newRow("news, name") << "news" << "signal_loadUser" << QString();
        QTest::newRow("news, VIP flag") << "news" << "signal_loadUserVip" << "0";
    }

    void storedMemberNotSignedInIsNobody()
    {
        QFETCH(QString, kind);
        QFETCH(QString, signal);
        QFETCH(QString, answer);

        // Everything a member leaves behind is set except the signed-in name. The check on HYname
        // below guards that premise; with a name there the rows would prove nothing.
        GlobalVariables::systemSetting->currentuser_name = QStringLiteral("bob");
        GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
        GlobalVariables::currentUserInfo->homeID = QStringLiteral("77");
        QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
        // The two windows are held by their common base QDialog, which has no webView(), so the
        // page view is taken from the concrete type before the window is handed over.
        std::unique_ptr<QDialog> dialog;
        WebView *page = nullptr;
        if (kind == QLatin1String("comment")) {
            auto *comments = new Comment_Dialog(12);
            page = comments->webView();
            dialog.reset(comments);
        } else {
            auto *news = new News_Dialog;
            page = news->webView();
            dialog.reset(news);
        }
        QVERIFY(WebTest::waitForLoad(page));
        QWebView *view = WebTest::engineView(page);
        QCOMPARE(view->title(), QStringLiteral("object"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.%1('')").arg(signal)).toString(), answer);
    }

    // Uses two windows, one before and one after signing in. The first lives in a block of its own
    // and is gone before the member changes.
    void newsPageBridge()
    {
        GlobalVariables::systemSetting->pid = QStringLiteral("PC-9");
        {
            News_Dialog news;
            QCOMPARE(news.greetingText(), QStringLiteral("你好:"));
            QVERIFY(WebTest::waitForLoad(news.webView()));
            QWebView *view = WebTest::engineView(news.webView());
            QCOMPARE(m_service.requests().first().rawTarget, QByteArray("/miniweb/index.htm"));
            QCOMPARE(view->title(), QStringLiteral("object"));
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('')")).toString(), QString());
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserVip('')")).toString(), QStringLiteral("0"));
            // The PC id comes from the settings and is answered with nobody signed in, unlike the
            // name; the home id is not answered here at all.
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserPCID('')")).toString(),
                     QStringLiteral("PC-9"));
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHomeID('')")).toString(), QString());
        }

        WebTest::signIn(QStringLiteral("张"));
        GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
        News_Dialog news;
        QCOMPARE(news.greetingText(), QStringLiteral("你好:张"));
        QCOMPARE(news.size(), QSize(700, 450));
        QVERIFY(WebTest::waitForLoad(news.webView()));
        QWebView *view = WebTest::engineView(news.webView());
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('')")).toString(), QStringLiteral("张"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserVip('')")).toString(), QStringLiteral("1"));

        // The greeting is the name of when the window was made.
        WebTest::signIn(QStringLiteral("bob"));
        // Signing in another member while the window is open leaves its greeting alone, whereas
        // the bridge calls above are answered at the time the page asks.
        QCOMPARE(news.greetingText(), QStringLiteral("你好:张"));
    }

    // The column "goes" has three values: "view" loads in the window, "browser" goes to the
    // desktop, and "drop" does neither.
    void pageDialogLinks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("goes");
        // The port can be read here because Qt Test builds data tables only after initTestCase has
        // started the services.
        const QString foreign = QStringLiteral("http://localhost:%1/page.htm").arg(m_foreign.port());
        // These three windows share one policy, and a foreign web page stays in the window. The
        // news window differs: it keeps only its own news pages and sends other web pages to the
        // browser.
        for (const char *kind : {"comment", "share", "ting"}) {
            QTest::addRow("%s: foreign page in the window", kind) << kind << foreign << "view";
            QTest::addRow("%s: portal dropped", kind) << kind << "http://portal.isp.example/" << "drop";
            QTest::addRow("%s: file dropped", kind) << kind << "file:///etc/passwd" << "drop";
            QTest::addRow("%s: custom scheme dropped", kind) << kind << "sonvi://play/1" << "drop";
        }
        // For news both host and path count. The next rows change one at a time: the same host
        // with /txt/ goes to the browser, and so does another host with /miniweb/.
        QTest::newRow("news: news page in the window") << "news" << m_service.baseUrl() + "/miniweb/2.htm" << "view";
        QTest::newRow("news: other service page to the browser")
            << "news" << m_service.baseUrl() + "/txt/a.htm" << "browser";
        QTest::newRow("news: foreign page to the browser") << "news" << foreign << "browser";
        QTest::newRow("news: foreign page named miniweb to the browser")
            << "news" << QStringLiteral("http://localhost:%1/miniweb/").arg(m_foreign.port()) << "browser";
        // The portal and the file scheme are refused even when the path looks like a news page, so
        // a matching path does not outweigh them.
        QTest::newRow("news: portal dropped") << "news" << "http://portal.isp.example/miniweb/" << "drop";
        QTest::newRow("news: file dropped") << "news" << "file:///miniweb/x" << "drop";
    }
    void pageDialogLinks()
    {
        QFETCH(QString, kind);
        QFETCH(QString, url);
        QFETCH(QString, goes);

        const PageWindow window = makePageWindow(kind);
        WebView *pageView = window.view;
        QWebView *view = WebTest::engineView(pageView);
        QVERIFY(WebTest::waitForLoad(view));
        const QUrl before = view->url();

        // As the member clicks it.
        WebTest::memberClick(pageView);
        window.click(QUrl(url));
        // requestedUrl changes as soon as a load is asked for, so there is no need to wait for the
        // page. For a dropped link or one sent to the browser it must still be the address from
        // before.
        QCOMPARE(view->page()->mainFrame()->requestedUrl(), goes == QLatin1String("view") ? QUrl(url) : before);
        QCOMPARE(m_desktop.urls, goes == QLatin1String("browser") ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        if (goes == QLatin1String("view"))
            QVERIFY(WebTest::waitForLoad(view));
    }

    // Every page window puts the same notice in place of a page that did
    // not load, and its retry loads the page once the service answers.
    void pageWindowsShowTheNotice_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("comments") << "comment" << "/index.asp";
        QTest::newRow("share") << "share" << "/fenXiang.asp";
        QTest::newRow("listeners") << "ting" << "/tingList.asp";
        QTest::newRow("news") << "news" << "/miniweb/index.htm";
        QTest::newRow("partner sign-in page") << "partner" << "/partner.htm";
    }
    void pageWindowsShowTheNotice()
    {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        // The refusal is set before the window is made, because the window asks for its page on
        // its own as it is built.
        m_service.setFailure(path, FakeService::Refuse);
        WebTest::serveProbePages(m_service, {"/partner.htm"});

        QWidget holder;
        PageWindow window;
        WebView *view = nullptr;
        if (kind == QLatin1String("partner")) {
            auto *partner = new PartnerLogin(&holder, &holder);
            view = partner->view();
            partner->load(QUrl(m_service.baseUrl() + path));
        } else {
            window = makePageWindow(kind);
            view = window.view;
        }
        // The spy is attached after the load was asked for, so the test relies on the failure
        // being reported later, from the event loop.
        QSignalSpy finished(view, &WebView::loadFinished);
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.last().first().toBool(), false);
        QVERIFY(view->showsLoadFailure());
        // Only the start is compared, since the path column leaves out the query; the comments
        // window, for one, fails at /index.asp followed by its id.
        QVERIFY(view->failedUrl().toString().startsWith(m_service.baseUrl() + path));

        // The service must answer again before the retry, or the second load would fail like the
        // first.
        m_service.clearFailures();
        view->retry();
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.last().first().toBool(), true);
        QVERIFY(!view->showsLoadFailure());
    }

    void everyDialogViewRunsWithoutPlugins()
    {
        Comment_Dialog comment(1);
        Share_Dialog share(1, QStringLiteral("t"));
        Ting_Dialog ting(1);
        News_Dialog news;
        for (WebView *page : {comment.webView(), share.webView(), ting.webView(), news.webView()}) {
            QWebView *view = WebTest::engineView(page);
            QVERIFY(view);
            QVERIFY(!view->settings()->testAttribute(QWebSettings::PluginsEnabled));
            QVERIFY(view->settings()->testAttribute(QWebSettings::JavascriptEnabled));
            // With all links delegated, QtWebKit reports a clicked link instead of following it,
            // which is what lets each window apply its own link policy.
            QCOMPARE(view->page()->linkDelegationPolicy(), QWebPage::DelegateAllLinks);
            QCOMPARE(view->contextMenuPolicy(), Qt::NoContextMenu);
        }
    }

    void backgroundPicture_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<bool>("stored");   // the store keeps picture with the skin
        // A built-in skin needs no store: its large picture is the skin's own name with "_big"
        // added.
        QTest::newRow("built-in skin") << ":/skin/4" << ":/skin/4_big" << false;
        // The picture's name cannot be worked out from the thumbnail's: dropping "thumbnail_"
        // would give beach.jpg, while the stored picture is "beach (2).jpg". Only a look into the
        // store gives the right answer.
        QTest::newRow("member picture thumbnail") << "/home/u/.sonvi/thumbnail_beach.jpg"
                                                  << "/home/u/.sonvi/beach (2).jpg" << true;
        // With no record in the store the skin itself is the answer. The folder name also contains
        // "thumbnail_", so cutting that text out of the path would show up here.
        QTest::newRow("a thumbnail the store does not know") << "/a/thumbnail_/thumbnail_b.png"
                                                             << "/a/thumbnail_/thumbnail_b.png" << false;
        QTest::newRow("neither") << "/home/u/beach.jpg" << "/home/u/beach.jpg" << false;
        QTest::newRow("no skin") << "" << "" << false;
    }
    void backgroundPicture()
    {
        QFETCH(QString, skin);
        QFETCH(QString, picture);
        QFETCH(bool, stored);
        QVERIFY(WebTest::openStore());
        if (stored)
            QVERIFY(GlobalVariables::g_databaseManager->insertSkin(QStringLiteral("local_1"), skin, picture));
        QCOMPARE(WebPageDialog::backgroundPictureFor(skin), picture);
    }

    void dialogsPaintWithAnySkin()
    {
        // A built-in skin, a picture that does not exist and no skin at all: painting must get
        // through each of them. The name is set before the window is made.
        for (const QString &skin : {QStringLiteral(":/skin/1"), QStringLiteral("/no/such/thumbnail_x.png"), QString()}) {
            GlobalVariables::systemSetting->skin_name = skin;
            // The id of -1 leaves the window without a page, so only the painting is at work;
            // grab() paints it without showing it.
            Share_Dialog share(-1, QString());
            QVERIFY(!share.grab().isNull());
        }
        // Painted with the last skin of the loop, the empty one.
        News_Dialog news;
        QVERIFY(!news.grab().isNull());
    }

    void newsWindowHidesAndDrags()
    {
        auto *parent = new QWidget;
        std::unique_ptr<QWidget> owner(parent);
        // A QPointer, so that the test can tell a window that was only hidden from one that was
        // deleted.
        QPointer<News_Dialog> news = new News_Dialog(parent);
        QVERIFY(news->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(news->testAttribute(Qt::WA_TranslucentBackground));
        news->show();
        QVERIFY(QTest::qWaitForWindowExposed(news));

        const QPoint start = news->pos();
        QTest::mousePress(news, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
        QVERIFY(news->isDragging());
        // The move carries the left button as held. Its global point is worked out while the
        // window still stands at start; from (300, 10) to (340, 30) the window must travel by (40,
        // 20).
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 30), news->mapToGlobal(QPoint(340, 30)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(news, &move);
        QTest::mouseRelease(news, Qt::LeftButton, Qt::NoModifier, QPoint(340, 30));
        QVERIFY(!news->isDragging());
        QCOMPARE(news->pos(), start + QPoint(40, 20));

        // The close button only hides the window.
        const auto buttons = news->findChildren<PushButton *>();
        // The close button is taken as the last of exactly two, so adding a button or changing the
        // order they are made in means changing this test.
        QCOMPARE(buttons.size(), 2);
        emit buttons.last()->clicked();
        QVERIFY(news->isHidden());
        QVERIFY(!news.isNull());

        // Coming back from the task bar restores the window's own flags.
        news->showMinimized();
        news->showNormal();
        QVERIFY(news->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(news->isVisible());
    }

private:
    // A page window of a kind ("comment", "share", "ting", "news") on its
    // page, with its view and its link slot.
    struct PageWindow
    {
        std::unique_ptr<QDialog> dialog;
        WebView *view = nullptr;
        // Holds a plain pointer to the window that dialog owns, so it must not be called once
        // dialog has been reset.
        std::function<void(QUrl)> click;
    };
    // Returning the struct moves the unique_ptr but not the window itself, so view and the pointer
    // caught in click stay valid in the caller's copy.
    static PageWindow makePageWindow(const QString &kind)
    {
        PageWindow window;
        if (kind == QLatin1String("news")) {
            auto *news = new News_Dialog;
            window.dialog.reset(news);
            window.view = news->webView();
            window.click = [news](const QUrl &u) { news->openLinkSlot(u); };
            return window;
        }
        WebPageDialog *page = nullptr;
        if (kind == QLatin1String("comment"))
            page = new Comment_Dialog(1);
        else if (kind == QLatin1String("share"))
            page = new Share_Dialog(1, QStringLiteral("t"));
        else
            page = new Ting_Dialog(1);
        window.dialog.reset(page);
        window.view = page->webView();
        window.click = [page](const QUrl &u) { page->openLinkSlot(u); };
        return window;
    }

    // QTemporaryDir removes the folder when it is destroyed. As the first member it goes last,
    // after the services and the catcher.
    QTemporaryDir m_home;
    FakeService m_service;
    FakeService m_foreign;
    WebTest::UrlCatcher m_desktop;
};

QTEST_MAIN(tst_WebDialogs)
#include "tst_webdialogs.moc"
