// The QQ and WeChat sign-in pages of the sign-in and registration dialogs,
// each host under a name of its own and the fake service as the proxy: only
// a page of the member host gets the bridge and may hand a member over.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebFrame>
#include <QWebView>
#include <QtTest>

#include <memory>

#include "../../support/readability.h"
#include "../../web/webtestsupport.h"
#include "account/partnerlogin.h"
#include "account/register_dialog.h"
#include "account/signindialog.h"
#include "webview/dorevapi.h"
#include "webview/pagenotice.h"

using WebTest::named;

namespace {

const char kMember[] = R"({"HYname":"q%26q","HYpwd":"x","list":[1,2]})";
const char kSecondMember[] = R"({"HYname":"other","HYpwd":"y"})";

// Tells in its title whether it found the bridge; with hand set, hands a
// member over at once.
QByteArray partnerPage(bool hand)
{
    QByteArray page = "<html><head><title>-</title></head><body><script>"
                      "document.title = (typeof api);";
    if (hand)
        page += "if (typeof api == 'object') api.signal_loginUser(" + WebTest::literal(QLatin1String(kMember)).toUtf8()
                + ");";
    page += "</script></body></html>";
    return page;
}

} // namespace

class tst_Partner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signinMemberPageHandsTheMemberOver_data();
    void signinMemberPageHandsTheMemberOver();
    void registrationMemberPageHandsTheMemberOver();
    void otherPagesGetNoBridge_data();
    void otherPagesGetNoBridge();
    void memberPageNavigatedAwayLosesTheBridge();
    void enterOnThePartnerPageSendsNoForm();
    void registrationPartnerPageTakesTheKeyboard();
    void aPageThatDidNotLoadShowsAReadableNotice_data();
    void aPageThatDidNotLoadShowsAReadableNotice();
    void aClosedDialogTakesNoMemberFromItsPage_data();
    void aClosedDialogTakesNoMemberFromItsPage();

private:
    QTemporaryDir m_home;
    FakeService m_service;
};

void tst_Partner::initTestCase()
{
    ModalGuard::install();
    ConnectionGuard::install();
    QVERIFY(m_home.isValid());
    WebTest::useHome(m_home);
    QVERIFY(m_service.start());
    WebTest::useNamedHosts(m_service.port());
    QVERIFY(WebTest::openStore());
    m_service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(true), 200, "text/html; charset=utf-8");
    m_service.setRoute(QStringLiteral("/HY_logon_wx.asp"), partnerPage(true), 200, "text/html; charset=utf-8");
    m_service.setRoute(QStringLiteral("/probe.htm"), partnerPage(false), 200, "text/html; charset=utf-8");
}

void tst_Partner::init()
{
    WebTest::resetGlobals();
    m_service.clearRequests();
}

void tst_Partner::signinMemberPageHandsTheMemberOver_data()
{
    QTest::addColumn<bool>("weixin");
    QTest::newRow("QQ") << false;
    QTest::newRow("WeChat") << true;
}

void tst_Partner::signinMemberPageHandsTheMemberOver()
{
    QFETCH(bool, weixin);
    SigninDialog dialog;
    QStringList events;
    // The closed dialog puts its page away afterwards: the page that handed
    // the member over is the one shown at that moment.
    QUrl handedFrom;
    connect(&dialog, &SigninDialog::signal_userQQLogin, this, [&](const QString &json) {
        events << QStringLiteral("%1 visible=%2").arg(json).arg(dialog.isVisible());
        handedFrom = dialog.webView()->url();
    });
    QSignalSpy logined(&dialog, &SigninDialog::signal_userLogined);
    dialog.show();
    QSignalSpy loaded(dialog.webView(), &WebView::loadFinished);
    QTest::mouseClick(weixin ? dialog.weixinButton() : dialog.qqButton(), Qt::LeftButton);

    QCOMPARE(dialog.size(), QSize(600, 537));
    QCOMPARE(dialog.webView()->size(), QSize(580, 490));
    QVERIFY(dialog.formContainer()->isHidden());
    QVERIFY(!dialog.webView()->isHidden());
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 60000);
    QCOMPARE(events.first(), QLatin1String(kMember) + QStringLiteral(" visible=0"));
    QCOMPARE(handedFrom, QUrl(named("member") + (weixin ? "/HY_logon_wx.asp" : "/HY_logon_qq.asp")));
    QCOMPARE(logined.count(), 0);
    // The page is only forwarded: the dialog signs nobody in itself.
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
}

void tst_Partner::registrationMemberPageHandsTheMemberOver()
{
    Register_Dialog dialog;
    QStringList events;
    connect(&dialog, &Register_Dialog::signal_userQQLogin, this, [&](const QString &json) {
        events << QStringLiteral("%1 visible=%2").arg(json).arg(dialog.isVisible());
    });
    dialog.show();
    QTest::mouseClick(dialog.weixinButton(), Qt::LeftButton);
    QCOMPARE(dialog.size(), QSize(600, 537));
    QCOMPARE(dialog.panel()->size(), QSize(580, 491));
    QCOMPARE(dialog.panel()->pos(), QPoint(6, 36));
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 1, 60000);
    QCOMPARE(events.first(), QLatin1String(kMember) + QStringLiteral(" visible=0"));
}

void tst_Partner::otherPagesGetNoBridge_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("content host") << named("content") + "/HY_logon_qq.asp";
    QTest::newRow("another service host") << named("favourites") + "/HY_logon_qq.asp";
    QTest::newRow("foreign site") << QStringLiteral("http://elsewhere.test/HY_logon_qq.asp");
    QTest::newRow("member host name inside another") << QStringLiteral("http://member.sonvi.test.evil.test/HY_logon_qq.asp");
}

void tst_Partner::otherPagesGetNoBridge()
{
    QFETCH(QString, address);
    SigninDialog dialog;
    QSignalSpy forwarded(&dialog, &SigninDialog::signal_userQQLogin);
    dialog.show();
    dialog.partnerLogin()->view()->show();
    QSignalSpy loaded(dialog.webView(), &WebView::loadFinished);
    dialog.partnerLogin()->load(QUrl(address));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(WebTest::engineView(dialog.webView())->title(), QStringLiteral("undefined"));
    QCOMPARE(forwarded.count(), 0);
    QVERIFY(dialog.isVisible());
}

void tst_Partner::memberPageNavigatedAwayLosesTheBridge()
{
    SigninDialog dialog;
    QSignalSpy forwarded(&dialog, &SigninDialog::signal_userQQLogin);
    QWebView *view = WebTest::engineView(dialog.webView());
    dialog.show();
    view->show();
    QVERIFY(WebTest::loadAndWait(view, QUrl(named("member") + "/probe.htm")));
    QCOMPARE(view->title(), QStringLiteral("object"));

    // A link of the page leads away: the foreign page has no bridge, and a
    // member report while it shows is ignored.
    QSignalSpy loaded(view, &QWebView::loadFinished);
    WebTest::run(view, QStringLiteral("window.location = 'http://elsewhere.test/probe.htm';"));
    QVERIFY(loaded.wait(60000));
    QCOMPARE(view->url(), QUrl(QStringLiteral("http://elsewhere.test/probe.htm")));
    QCOMPARE(view->title(), QStringLiteral("undefined"));
    emit dialog.partnerLogin()->bridge()->signal_loginUser(QLatin1String(kMember));
    QCOMPARE(forwarded.count(), 0);
    QVERIFY(dialog.isVisible());

    // Links that are not web links are not followed.
    const QUrl before = view->url();
    emit view->page()->linkClicked(QUrl(QStringLiteral("file:///etc/hosts")));
    QCoreApplication::processEvents();
    QCOMPARE(view->url(), before);
}

// The name-and-password form is hidden behind the QQ page but still holds
// what was typed: Enter, wherever it lands, must not send it.
void tst_Partner::enterOnThePartnerPageSendsNoForm()
{
    m_service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(false), 200, "text/html; charset=utf-8");
    const auto restore = qScopeGuard([this] {
        m_service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(true), 200, "text/html; charset=utf-8");
    });
    SigninDialog dialog;
    dialog.nameBox()->lineEdit()->setText(QStringLiteral("bob"));
    dialog.passwordField()->setText(QStringLiteral("secret"));
    dialog.show();
    QSignalSpy loaded(dialog.webView(), &WebView::loadFinished);
    QTest::mouseClick(dialog.qqButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(10000));

    for (QWidget *target : {static_cast<QWidget *>(&dialog), static_cast<QWidget *>(dialog.webView())}) {
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
    }
    QVERIFY(!dialog.requestRunning());
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.formContainer()->isHidden());
}

// The registration form stays under the page that covers it: the keyboard
// goes to the page, and nothing typed lands in the covered fields.
void tst_Partner::registrationPartnerPageTakesTheKeyboard()
{
    m_service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(false), 200, "text/html; charset=utf-8");
    const auto restore = qScopeGuard([this] {
        m_service.setRoute(QStringLiteral("/HY_logon_qq.asp"), partnerPage(true), 200, "text/html; charset=utf-8");
    });
    Register_Dialog dialog;
    dialog.nameField()->setText(QStringLiteral("bob"));
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.nameField()->setFocus();
    QTRY_VERIFY(dialog.nameField()->hasFocus());
    QSignalSpy loaded(dialog.webView(), &WebView::loadFinished);
    QTest::mouseClick(dialog.qqButton(), Qt::LeftButton);
    QVERIFY(loaded.wait(10000));

    QTRY_VERIFY(QApplication::focusWidget());
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus == dialog.webView() || dialog.webView()->isAncestorOf(focus));
    QTest::keyClicks(focus, QStringLiteral("zz"));
    QTest::keyClick(focus, Qt::Key_Tab);
    QVERIFY(!dialog.nameField()->hasFocus() && !dialog.passwordField()->hasFocus()
            && !dialog.confirmField()->hasFocus());
    QCOMPARE(dialog.nameField()->text(), QStringLiteral("bob"));
}

void tst_Partner::aPageThatDidNotLoadShowsAReadableNotice_data()
{
    QTest::addColumn<bool>("registration");
    QTest::newRow("sign-in") << false;
    QTest::newRow("registration") << true;
}

// Under the program's style sheet the notice that stands in for a QQ page
// that did not load keeps its caption readable on its button, whatever
// background the dialog gives the page's panel.
void tst_Partner::aPageThatDidNotLoadShowsAReadableNotice()
{
    QFETCH(bool, registration);
    const auto plainAgain = Readability::programStyle();
    m_service.setFailure(QStringLiteral("/HY_logon_qq.asp"), FakeService::Refuse);
    const auto restore = qScopeGuard([this] { m_service.clearFailures(); });

    std::unique_ptr<QWidget> dialog;
    WebView *view = nullptr;
    QPushButton *qq = nullptr;
    if (registration) {
        auto *d = new Register_Dialog;
        dialog.reset(d);
        view = d->webView();
        qq = d->qqButton();
    } else {
        auto *d = new SigninDialog;
        dialog.reset(d);
        view = d->webView();
        qq = d->qqButton();
    }
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QSignalSpy loaded(view, &WebView::loadFinished);
    QTest::mouseClick(qq, Qt::LeftButton);
    QVERIFY(loaded.wait(60000));
    QTRY_VERIFY(view->showsLoadFailure());
    QPushButton *retry = view->failureNotice()->retryButton();
    QTRY_VERIFY(retry->isVisible());

    const double best = Readability::captionContrast(retry);
    QVERIFY2(best >= 3.0, qPrintable(QStringLiteral("caption contrast %1").arg(best)));
}

void tst_Partner::aClosedDialogTakesNoMemberFromItsPage_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("moment");
    for (const bool registration : {false, true}) {
        const char *dialog = registration ? "registration" : "sign-in";
        // The page hands one member over and at once another.
        QTest::addRow("%s: page reports twice", dialog) << registration << QStringLiteral("twice");
        // The member gives up on a page that has loaded; its script reports
        // later (a timer, a late answer of the partner).
        QTest::addRow("%s: report after close", dialog) << registration << QStringLiteral("after close");
        QTest::addRow("%s: report after Esc", dialog) << registration << QStringLiteral("after Esc");
        // The member gives up while the page is still on its way.
        QTest::addRow("%s: closed while loading", dialog) << registration << QStringLiteral("while loading");
    }
}

// The dialogs are kept, closed, until the next one is opened: a partner
// page left running in one must not sign anybody in after the member closed
// it, nor a second member after its own hand-over closed it.
void tst_Partner::aClosedDialogTakesNoMemberFromItsPage()
{
    QFETCH(bool, registration);
    QFETCH(QString, moment);
    const QString path = QStringLiteral("/HY_logon_qq.asp");
    if (moment == QLatin1String("twice")) {
        const QByteArray page = "<html><body><script>api.signal_loginUser("
                                + WebTest::literal(QLatin1String(kMember)).toUtf8() + ");api.signal_loginUser("
                                + WebTest::literal(QLatin1String(kSecondMember)).toUtf8()
                                + ");</script></body></html>";
        m_service.setRoute(path, page, 200, "text/html; charset=utf-8");
    } else if (moment == QLatin1String("while loading")) {
        m_service.setFailure(path, FakeService::Delay, 300);
    } else {
        m_service.setRoute(path, partnerPage(false), 200, "text/html; charset=utf-8");
    }
    const auto restore = qScopeGuard([this, path] {
        m_service.clearFailures();
        m_service.setRoute(path, partnerPage(true), 200, "text/html; charset=utf-8");
    });

    std::unique_ptr<QDialog> dialog;
    WebView *view = nullptr;
    QPushButton *qq = nullptr;
    QStringList forwarded;
    const auto record = [&forwarded](const QString &json) { forwarded << json; };
    if (registration) {
        auto *d = new Register_Dialog;
        dialog.reset(d);
        view = d->webView();
        qq = d->qqButton();
        connect(d, &Register_Dialog::signal_userQQLogin, this, record);
    } else {
        auto *d = new SigninDialog;
        dialog.reset(d);
        view = d->webView();
        qq = d->qqButton();
        connect(d, &SigninDialog::signal_userQQLogin, this, record);
    }
    QWebView *engine = WebTest::engineView(view);
    dialog->show();
    QSignalSpy loaded(view, &WebView::loadFinished);
    QTest::mouseClick(qq, Qt::LeftButton);

    if (moment == QLatin1String("twice")) {
        QTRY_VERIFY_WITH_TIMEOUT(!forwarded.isEmpty(), 60000);
        QVERIFY(!dialog->isVisible());
    } else if (moment == QLatin1String("while loading")) {
        dialog->close();
    } else {
        QVERIFY(loaded.wait(60000));
        QCOMPARE(engine->title(), QStringLiteral("object"));
        if (moment == QLatin1String("after Esc"))
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        QVERIFY(!dialog->isVisible());
        // The page is still there until the loop turns: its script reports.
        WebTest::run(engine, QStringLiteral("api.signal_loginUser(%1);").arg(WebTest::literal(QLatin1String(kMember))));
    }

    // The closed dialog's page is put away, scripts, timers and all; until
    // then a member it reports would show here.
    const QStringList expected =
        moment == QLatin1String("twice") ? QStringList{QLatin1String(kMember)} : QStringList();
    const QUrl blank(QStringLiteral("about:blank"));
    QTRY_VERIFY_WITH_TIMEOUT(forwarded.size() > expected.size() || engine->url() == blank, 60000);
    QCOMPARE(forwarded, expected);
    QCOMPARE(engine->url(), blank);
    QVERIFY(!dialog->isVisible());
}

QTEST_MAIN(tst_Partner)
#include "tst_partner.moc"
