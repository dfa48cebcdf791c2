/*
 * Puts the about box through its paces by writing settings, constructing the box, then reading its
 * widgets or clicking its site button. The tests share an environment made once and a Browser
 * object registered with QDesktopServices, so an address the box opens lands in a list and starts
 * no real browser. init() empties that list and removes the About group before each test or data
 * row, which leaves the box with its default texts until a test writes its own. Settings go in
 * before the box is constructed.
 */
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

#include "../support/dialogtestsupport.h"
#include "dialogs/aboutus_dialog.h"
#include "utility/configfile.h"

using namespace DialogTest;

// Takes the addresses the desktop's browser would open.
class Browser : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this by name, through the string "open" given at registration, so
    // renaming it breaks the handlers at run time and not at build time. It has to remain an
    // invokable method taking one QUrl.
    void open(const QUrl &url) { opened << url; }
};

// The about box: the version text, the texts of the "About" settings
// (neutral defaults without them), and the site button, which hands the
// configured address to the browser and leaves the box open.
class tst_About : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void showsTheVersion();
    void textsComeFromTheSettings_data();
    void textsComeFromTheSettings();
    void siteButtonOpensTheBrowser_data();
    void siteButtonOpensTheBrowser();
    void withoutABrowserTheSiteIsShown();

private:
    std::unique_ptr<WebTest::Environment> m_env;
    Browser m_browser;
};

void tst_About::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    // file and mailto are taken over along with the web schemes, so a box that opened such an
    // address would show up in m_browser.opened and would not start a desktop program.
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
}

void tst_About::cleanupTestCase()
{
    // The handlers refer to m_browser, a member of this object, so they are removed before it is
    // destroyed.
    for (const char *scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void tst_About::init()
{
    m_browser.opened.clear();
    QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    settings.remove(QStringLiteral("About"));
}

void tst_About::showsTheVersion()
{
    setting()->version = 17;
    Aboutus_Dialog box;
    QCOMPARE(box.versionText(), QStringLiteral("6.0.0 17"));
    QCOMPARE(box.versionLabel()->text(), QStringLiteral("6.0.0 17"));
    QCOMPARE(box.titleLabel()->text(), QStringLiteral("关于"));
    QCOMPARE(box.size(), QSize(400, 337));
}

void tst_About::textsComeFromTheSettings_data()
{
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("siteText");
    QTest::addColumn<QStringList>("contacts");
    // The contacts come in the order support_1, telephone, support_2, email, and the two support
    // values get a caption in front: a support_1 of 111 is expected as 一号客服：111.
    QTest::newRow("defaults") << false << QStringLiteral("访问官方网站 www.sonvi.example")
                              << QStringList{QStringLiteral("一号客服：10001"), QStringLiteral("000-0000-0000"),
                                             QStringLiteral("二号客服：10002"),
                                             QStringLiteral("kefu@sonvi.example")};
    QTest::newRow("configured") << true << QStringLiteral("<b>Site</b>")
                                << QStringList{QStringLiteral("一号客服：111"), QStringLiteral("+1 555 0100"),
                                               QStringLiteral("二号客服：<i>222</i>"), QStringLiteral("help@dj.test")};
}

void tst_About::textsComeFromTheSettings()
{
    QFETCH(bool, configured);
    QFETCH(QString, siteText);
    QFETCH(QStringList, contacts);
    if (configured) {
        QSettings settings(ConfigFile::path(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("About/site_text"), QStringLiteral("<b>Site</b>"));
        settings.setValue(QStringLiteral("About/support_1"), QStringLiteral("111"));
        settings.setValue(QStringLiteral("About/support_2"), QStringLiteral("<i>222</i>"));
        settings.setValue(QStringLiteral("About/telephone"), QStringLiteral("+1 555 0100"));
        settings.setValue(QStringLiteral("About/email"), QStringLiteral("help@dj.test"));
    }
    Aboutus_Dialog box;
    QCOMPARE(box.siteButton()->text(), siteText);
    QCOMPARE(box.contactTexts(), contacts);
    // Shown as typed, never as markup.
    for (QLabel *label : box.findChildren<QLabel *>()) {
        // A QLabel starts out as Qt::AutoText, which would draw the 222 of support_2 in italics.
        // Labels without text are passed over, since the format makes no difference to them.
        if (!label->text().isEmpty())
            QCOMPARE(label->textFormat(), Qt::PlainText);
    }
}

void tst_About::siteButtonOpensTheBrowser_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("opened");
    // An empty address means that the setting is not written at all; an empty opened means that no
    // URL may reach the browser.
    QTest::newRow("default") << QString() << QStringLiteral("https://www.sonvi.example/");
    QTest::newRow("configured") << QStringLiteral("http://dj.sonvi.test/about") << QStringLiteral("http://dj.sonvi.test/about");
    QTest::newRow("not a web address") << QStringLiteral("file:///etc/passwd") << QString();
}

void tst_About::siteButtonOpensTheBrowser()
{
    QFETCH(QString, address);
    QFETCH(QString, opened);
    if (!address.isEmpty()) {
        QSettings settings(ConfigFile::path(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("About/site_address"), address);
    }
    Aboutus_Dialog box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.siteButton(), Qt::LeftButton);
    // The whole list is compared, so a click that opened the right address twice would fail as
    // well.
    if (opened.isEmpty())
        QVERIFY(m_browser.opened.isEmpty());
    else
        QCOMPARE(m_browser.opened, QList<QUrl>{QUrl(opened)});
    QVERIFY(box.isVisible());
}

void tst_About::withoutABrowserTheSiteIsShown()
{
    // The test platform, like a desktop without one, has no browser to
    // start: the member is told the site's address instead of nothing.
    for (const char *scheme : {"http", "https"})
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
    Aboutus_Dialog box;
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::mouseClick(box.siteButton(), Qt::LeftButton);
    // The handlers go back before the checks below, because a failed QVERIFY returns from the
    // function at once and would leave them off for whatever runs next.
    for (const char *scheme : {"http", "https"})
        QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_browser, "open");
    QVERIFY2(WebTest::toastText().contains(QStringLiteral("https://www.sonvi.example/")),
             qPrintable(WebTest::toastText()));
    QVERIFY(box.isVisible());
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
