// The page bridge "api" of the main page view, driven the way the service's
// pages drive it: a page served by the fake service calls the bridge from
// its script, and the test watches the host's signals, the dialogs it
// opens, the records it writes and what reaches the main window.

#include <QtTest>

#include <memory>

#include "../webtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_account.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "playback/entity_music.h"
#include "service/entity_result.h"
#include "service/servicequery.h"
#include "webview/dorevapi.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "web/mainrightmiddlewidget.h"
#include "window/shareddialogs.h"
#include "service/pagemessage.h"
#include "account/signindialog.h"

using WebTest::literal;
using WebTest::ModalCloser;

namespace {

// These names are matched as text at run time, so each spelling, odd ones included, has to be that
// of the host's signal and of the signal column in the test data. A row holds at most 39
// characters plus the terminating zero; the longest name here has 37.
const char kRelaySignals[][40] = {
    "transferAddMusic(QString)",       "transferAddMusicWithFolder(QString)",
    "transferAppenMusic(QString)",     "transferAppenMusicWidhFolder(QString)",
    "transferAddRadio(QString)",       "transferCollectMusic(QString)",
    "transferCollectRadio(QString)",   "transferCollectZuoZhe(QString)",
};

// Flattens the five compared fields of a track into one string, so that one comparison covers them
// all. Empty fields keep their place: id 3, name three and path /3 give 3|three|/3||. Nothing is
// escaped, so test values must not contain the bar themselves.
QString fields(const Entity_Music &m)
{
    return QStringList{QString::number(m.musicid), m.name, m.upload_url, m.uploadhy, m.HYhomeID}.join(
        QLatin1Char('|'));
}

// Reads the stored accounts back from the database. The caller owns both the returned list and the
// entities in it, so the names are copied out first, then the entities are deleted, then the list.
QStringList accountNames()
{
    QStringList names;
    QList<Entity_Account *> *list = GlobalVariables::g_databaseManager->getAccountList();
    for (const Entity_Account *a : *list)
        names << a->user_name;
    qDeleteAll(*list);
    delete list;
    return names;
}

// Builds the service's answer to a collect request: one record with a result code in backValue and
// the text for the member in backInfo. The tests use code 0 for a refusal and 1 otherwise, and
// expect the text as the toast in both cases.
QByteArray collectAnswer(const QString &value, const QString &info)
{
    return FakeAnswers::document(
        FakeAnswers::record(QStringLiteral("CATALOG"), {{QStringLiteral("backValue"), value},
                                                        {QStringLiteral("backInfo"), info}}));
}

} // namespace

// Qt Test runs initTestCase() once, and init() and cleanup() around each test function and each of
// its data rows. The service, the home directory and the store are therefore shared by all tests,
// while the window and the host are new for each row; a test that writes accounts has to expect
// records left by earlier ones.
class tst_Bridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase() makes Qt Test skip all the test functions, so a service
        // that does not start or a store that does not open shows up once here and not as a
        // failure in each test.
        QVERIFY(WebTest::useHome(m_home));
        QVERIFY(m_service.start());
        WebTest::useSingleBase(m_service.baseUrl());
        QVERIFY(WebTest::openStore());
        // The tests read the title of these pages as the outcome of a probe for the bridge: object
        // where window.api is there, undefined where it is not. A page that a test loads by
        // address from this service has to be listed here.
        WebTest::serveProbePages(m_service, {"/txt/index.htm", "/index.asp", "/other.htm"});
    }

    void init()
    {
        // Global settings and member data outlive the window, so they are put back before each
        // row; otherwise a member signed in by one test would still be signed in for the next.
        WebTest::resetGlobals();
        m_window.reset(new WebTest::FakeMainWindow);
        auto *column = new QWidget(m_window.get());
        // The host hangs below the column, which hangs below the window. The window is the only
        // object the test owns, and m_host is a plain pointer that is valid just as long as the
        // window lives.
        m_host = new MainRightMiddleWidget(column);
        SharedDialogs::install(m_window->dialogs);
        m_host->setDialogOwner(&m_window->dialogs);
        // The test asks for no page here: the host loads its start page by itself. Waiting for it
        // and checking the title makes sure that api exists before a test runs its first script.
        QVERIFY(WebTest::waitForLoad(m_host->pageView()));
        QCOMPARE(WebTest::engineView(m_host->pageView())->title(), QStringLiteral("object"));
    }

    void cleanup()
    {
        // Deleting the window takes the host with it, so the pointer is cleared right after. Qt
        // Test calls cleanup() after a failed test too, which keeps one failure from spilling over
        // into the next row.
        m_window.reset();
        m_host = nullptr;
        // The service lives on through all tests. A delay or an error status left in place would
        // hit the next row that uses the same path, and old requests would spoil its counts.
        m_service.clearFailures();
        m_service.clearRequests();
    }

    void relaysReachTheirSignals_data()
    {
        // The signal column has to repeat an entry of kRelaySignals letter for letter. A signal
        // that is not in that array has no spy, and the row would then fail on the spies that do
        // exist or compare nothing for it.
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("signal");
        QTest::newRow("addMusic") << "addMusic" << "transferAddMusic(QString)";
        QTest::newRow("addMusicWithFolder") << "addMusicWithFolder" << "transferAddMusicWithFolder(QString)";
        QTest::newRow("appendMusicToList") << "appendMusicToList" << "transferAppenMusic(QString)";
        QTest::newRow("appendMusicToListWidthFolder")
            << "appendMusicToListWidthFolder" << "transferAppenMusicWidhFolder(QString)";
        QTest::newRow("addRadio") << "addRadio" << "transferAddRadio(QString)";
        QTest::newRow("addCollectMusic") << "addCollectMusic" << "transferCollectMusic(QString)";
        QTest::newRow("addCollectRadio") << "addCollectRadio" << "transferCollectRadio(QString)";
        QTest::newRow("addGuangZhuAuthor") << "addGuangZhuAuthor" << "transferCollectZuoZhe(QString)";
    }
    void relaysReachTheirSignals()
    {
        QFETCH(QString, function);
        QFETCH(QString, signal);
        // All eight signals are watched in each row, not just the expected one, so a bridge
        // function wired to two signals or to the wrong one fails as well.
        QMap<QString, QSignalSpy *> spies;
        // The leading 2 is the code that Qt's SIGNAL() macro puts in front of a signature.
        // QSignalSpy needs it when it is given a signal as text, and without it the spy would not
        // be valid.
        for (const char *name : kRelaySignals)
            spies.insert(QLatin1String(name),
                         new QSignalSpy(m_host, QByteArray(QByteArray("2") + name).constData()));

        // Two objects joined by a comma are not one JSON document, and %E6%B5%8B would decode to a
        // single character. The relay has to hand on both as they are, so parsing or decoding on
        // the way would break the comparison.
        const QString text = QStringLiteral(R"({"a": "12", "b": "%E6%B5%8B"}, {"a": "13"})");
        WebTest::run(m_host->pageView(), QStringLiteral("api.%1(%2)").arg(function, literal(text)));

        for (auto it = spies.constBegin(); it != spies.constEnd(); ++it) {
            if (it.key() == signal) {
                QCOMPARE(it.value()->count(), 1);
                QCOMPARE(it.value()->first().first().toString(), text);
            } else {
                QVERIFY2(it.value()->isEmpty(), qPrintable(it.key()));
            }
        }
        qDeleteAll(spies);
    }

    // The track records that reach the program from a page's text: the
    // relayed text is passed on unchanged and read by the receivers; the
    // single download reads it here and hands the last record on.
    void trackRecordsFromPageText_data()
    {
        // In the last column the word refused is a marker for rows in which no dialog may open;
        // other values have the form produced by fields(). The count column is what
        // PageMessage::parse() has to find, and it is checked in refused rows too.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("last");   // id|name|path|uploader|home id

        QTest::newRow("one object") << QStringLiteral(R"({"a":"12","b":"Mix","c":"/mp3/x.mp3","f":"dj","h":"77"})")
                                    << 1 << QStringLiteral("12|Mix|/mp3/x.mp3|dj|77");
        QTest::newRow("several objects, the last counts")
            << QStringLiteral(R"({"a":"1","b":"one","c":"/1"},{"a":"2","b":"two","c":"/2"},{"a":"3","b":"three","c":"/3"})")
            << 3 << QStringLiteral("3|three|/3||");
        // The escapes are resolved only where the record is read: %E6%B5%8B%E8%AF%95 becomes the
        // two characters of the name, and %2F in the path becomes a slash. The relayed text in the
        // same row still carries the escapes.
        QTest::newRow("percent-encoded UTF-8")
            << QStringLiteral(R"({"a":"5","b":"%E6%B5%8B%E8%AF%95","c":"%2Fmp3%2F%E6%B4%BE.mp3","f":"%E5%BC%A0"})") << 1
            << QStringLiteral("5|测试|/mp3/派.mp3|张|");
        QTest::newRow("raw non-Latin-1 text") << QStringLiteral(R"({"a":"5","b":"测试","c":"/x"})") << 1
                                              << QStringLiteral("5|??|/x||");
        // A record that is no track gives no download.
        QTest::newRow("an array is one non-object") << QStringLiteral(R"([{"a":"1","b":"one","c":"/x"}])") << 1
                                                    << QStringLiteral("refused");
        // Here and in the next row the text is valid JSON and counts as one record, so the refusal
        // does not come from the parser but from reading the record: a track needs a numeric id in
        // a.
        QTest::newRow("missing keys") << QStringLiteral(R"({"b":"only a name"})") << 1 << QStringLiteral("refused");
        QTest::newRow("non-numeric id") << QStringLiteral(R"({"a":"abc","b":"x","c":"/x"})") << 1
                                        << QStringLiteral("refused");
        // Only the id is required. Without c the path stays empty, the dialog opens all the same,
        // and fields() shows the three missing values as empty places.
        QTest::newRow("no play path: bought by its id") << QStringLiteral(R"({"a":"5","b":"x"})") << 1
                                                        << QStringLiteral("5|x|||");
    }
    void trackRecordsFromPageText()
    {
        // The same text takes both ways in turn. First addMusic relays it and the test parses it
        // in place of a receiver; then addMusicSingleDownload has the host read it and open a
        // dialog. Signing in comes first because the download would otherwise end at the sign-in
        // prompt.
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, last);
        WebTest::signIn(QStringLiteral("dj_fan"));

        QSignalSpy relayed(m_host, &MainRightMiddleWidget::transferAddMusic);
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusic(%1)").arg(literal(text)));
        QCOMPARE(relayed.count(), 1);
        const QString passed = relayed.first().first().toString();
        QCOMPARE(passed, text);
        bool ok = false;
        const QList<PageMessage::Record> records = PageMessage::parse(passed, &ok);
        QVERIFY(ok);
        QCOMPARE(records.size(), count);

        QString given;
        // The track is read from inside the callback, when the closer meets the dialog, and is
        // kept as text for the comparison after the wait. The word none would show a dialog that
        // was opened without a track.
        ModalCloser closer([&given](QWidget *modal) {
            if (auto *dialog = qobject_cast<DownloadDialog *>(modal))
                given = dialog->music() ? fields(*dialog->music()) : QStringLiteral("none");
        });
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicSingleDownload(%1)").arg(literal(text)));
        // A refusal is checked with no further wait: the toast has to be there by the time the
        // script call is back, and no dialog may have been created, not even a hidden one.
        if (last == QLatin1String("refused")) {
            QVERIFY(closer.seen.isEmpty());
            QCOMPARE(WebTest::toastText(), QStringLiteral("添加下载失败."));
            QVERIFY(m_window->findChildren<DownloadDialog *>().isEmpty());
            return;
        }
        // The dialog may come up after the script call has returned, so the check polls with the
        // event loop running for up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("DownloadDialog")}, 20000);
        QCOMPARE(given, last);
        QCOMPARE(m_window->findChildren<DownloadDialog *>().size(), 1);
    }

    void singleDownloadRules_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QStringList>("dialogs");

        // The raw string ends in front of its own closing bracket, so the text is {"a":"1" without
        // the final brace and cannot be parsed.
        QTest::newRow("invalid JSON: the toast") << true << QStringLiteral(R"({"a":"1")")
                                                 << QStringLiteral("添加下载失败.") << QStringList();
        // Empty text is not treated like broken JSON: there is no toast either, although the
        // member is signed in.
        QTest::newRow("empty text: nothing") << true << QString() << QString() << QStringList();
        QTest::newRow("not signed in: the sign-in prompt only")
            << false << QStringLiteral(R"({"a":"1"})") << QString() << QStringList{QStringLiteral("SigninDialog")};
        // Together with the first row this fixes the order of the checks: the sign-in is asked for
        // before the text is parsed. Parsing first would show the toast for this text.
        QTest::newRow("not signed in, invalid JSON: the prompt only")
            << false << QStringLiteral("{") << QString() << QStringList{QStringLiteral("SigninDialog")};
    }
    void singleDownloadRules()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, text);
        QFETCH(QString, toast);
        QFETCH(QStringList, dialogs);
        if (signedIn)
            WebTest::signIn(QStringLiteral("dj_fan"));

        ModalCloser closer;
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicSingleDownload(%1)").arg(literal(text)));
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, dialogs, 20000);
        QCOMPARE(WebTest::toastText(), toast);
        QVERIFY(m_window->findChildren<DownloadDialog *>().isEmpty());
    }

    void downloadDialogsReachTheMainWindow()
    {
        WebTest::signIn(QStringLiteral("dj_fan"));
        // The test fires the dialog's signals itself, so it checks the wiring to the main window
        // and not what makes the dialog emit them. A QVERIFY that fails in here only leaves the
        // lambda, but still marks the test as failed.
        ModalCloser closer([](QWidget *modal) {
            auto *dialog = qobject_cast<DownloadDialog *>(modal);
            QVERIFY(dialog);
            emit dialog->signal_ChongJi();
            emit dialog->signal_BuyJinBi();
            emit dialog->signal_ChangeUser();
            emit dialog->signal_ChangeToDownloadTab();
        });
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicSingleDownload('{\"a\":\"1\",\"c\":\"/x\"}')"));
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("DownloadDialog")}, 20000);
        // The fake main window notes each slot it receives as text, in order of arrival, so the
        // list proves that each signal reached its own slot exactly once.
        QCOMPARE(m_window->calls, (QStringList{QStringLiteral("slot_ChongJi()"), QStringLiteral("slot_BuyJinBi()"),
                                               QStringLiteral("slot_ChangeUser()"),
                                               QStringLiteral("slot_ChangeToDownloadTab()")}));
    }

    void batchDownloads()
    {
        const QString first = QStringLiteral(R"({"a":"1","c":"/1"},{"a":"2","c":"/2"})");
        const QString second = QStringLiteral("not even JSON");
        {
            // The closer is confined to this block because a second one is created below. Without
            // a sign-in only the prompt appears, and no batch dialog is made in the background.
            ModalCloser closer;
            WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicDownload(%1)").arg(literal(first)));
            QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("SigninDialog")}, 20000);
            QVERIFY(m_host->findChildren<DownloadBatchDialog *>().isEmpty());
        }

        WebTest::signIn(QStringLiteral("dj_fan"));
        ModalCloser closer;
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicDownload(%1)").arg(literal(first)));
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicDownload(%1)").arg(literal(second)));
        // Each call opens a dialog of its own, even while an earlier one is still up. They are
        // non-modal children of the host, which is why they are looked up there and not through
        // the closer, whose list has to stay empty.
        const auto batches = m_host->findChildren<DownloadBatchDialog *>();
        QCOMPARE(batches.size(), 2);
        QStringList lists;
        for (DownloadBatchDialog *dialog : batches) {
            QVERIFY(dialog->isVisible());
            QVERIFY(!dialog->isModal());
            lists << dialog->priceIds();
        }
        // The page's tracks are priced; a text that is no JSON prices nothing.
        QCOMPARE(lists, (QStringList{QStringLiteral("1,2"), QString()}));
        QVERIFY(closer.seen.isEmpty());

        // The signal of one batch dialog is enough to show that these dialogs, too, are wired to
        // the main window and not only the single download's.
        emit batches.first()->signal_ChangeToDownloadTab();
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("slot_ChangeToDownloadTab()")});
    }

    // What a page hands over is bounded before it is read: a title of
    // megabytes, a name past its bound or a track without an id gives no
    // dialog, no sign-in and no request, and the member is told where the
    // request was theirs.
    void pageTextsAreBounded()
    {
        WebTest::signIn(QStringLiteral("dj_fan"));
        // The title alone has 2 x 1024 x 1024 = 2097152 characters. Id and path are valid, so
        // nothing but the size can get this record refused.
        const QString hugeTitle = QStringLiteral(R"({"a":"5","b":"%1","c":"/x"})")
                                      .arg(QString(2 * 1024 * 1024, QLatin1Char('t')));
        // One character over the limit is the shortest name that has to be refused; taking the
        // constant keeps the test right when the limit changes.
        const QString longName = QStringLiteral(R"({"a":"5","b":"%1","c":"/x"})")
                                     .arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('n')));
        for (const QString &text : {hugeTitle, longName, QStringLiteral(R"({"a":"abc","b":"x","c":"/x"})")}) {
            ModalCloser closer;
            // All three texts lead to the same toast. Hiding the popup first makes sure that the
            // text read below belongs to this round and is not left over from the one before.
            GlobalVariables::g_PopupWidget->hide();
            WebTest::run(m_host->pageView(), QStringLiteral("api.addMusicSingleDownload(%1)").arg(literal(text)));
            QVERIFY(closer.seen.isEmpty());
            QCOMPARE(WebTest::toastText(), QStringLiteral("添加下载失败."));
        }
        QVERIFY(m_window->findChildren<DownloadDialog *>().isEmpty());

        // A member name or an avatar past its bound signs nobody in.
        Entity_Setting *setting = GlobalVariables::systemSetting;
        // Apart from the one value that is too long, each record could sign somebody in: it has a
        // name and a password. dj_fan is signed in already, so a record that slips through shows
        // up as a changed name or as a call to the main window.
        for (const QString &record :
             {QStringLiteral(R"({"a0":"%1","a":"pw"})").arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('m'))),
              QStringLiteral(R"({"a0":"bob","a":"pw","f":"%1"})")
                  .arg(QString(PageMessage::kMaxAddressLength + 1, QLatin1Char('f'))),
              QStringLiteral(R"({"a0":"bob","a":"pw","b":"%1"})").arg(QString(2 * 1024 * 1024, QLatin1Char('1')))})
            WebTest::run(m_host->pageView(), QStringLiteral("api.signal_loginUser(%1)").arg(literal(record)));
        QCOMPARE(setting->currentuser_name, QStringLiteral("dj_fan"));
        QVERIFY(m_window->calls.isEmpty());

        // A folder id of megabytes is no id: nothing is asked of the service.
        const QString path = QUrl(GlobalVariables::dj_sc_gedan_url).path();
        // The id consists of digits only, so its length is the one thing wrong with it. The check
        // for an empty request list comes after the running jobs are back to zero, so that a late
        // request would be seen.
        WebTest::run(m_host->pageView(), QStringLiteral("api.addCollectMusicZJ(%1)")
                                             .arg(literal(QStringLiteral("{\"a\": \"%1\"}")
                                                              .arg(QString(2 * 1024 * 1024, QLatin1Char('7'))))));
        QTRY_COMPARE(m_host->runningCollectJobs(), 0);
        QVERIFY(m_service.requestsFor(path).isEmpty());
        QCOMPARE(WebTest::toastText(), QStringLiteral("收藏歌单失败，请稍后再试."));
    }

    void memberNameForThePage()
    {
        {
            // The argument nologin asks for the name without prompting. With an empty argument, as
            // in the next block, the same call brings up the sign-in prompt when nobody is signed
            // in.
            ModalCloser closer;
            QCOMPARE(WebTest::run(m_host->pageView(), QStringLiteral("api.signal_loadUser('nologin')")).toString(),
                     QString());
            QVERIFY(closer.seen.isEmpty());
        }
        {
            // The prompt runs and the page still gets the name of before; the
            // prompt's sign-in goes on through Logined.
            ModalCloser closer([](QWidget *modal) {
                auto *dialog = qobject_cast<SigninDialog *>(modal);
                QVERIFY(dialog);
                emit dialog->signal_ForgetPwd();
                emit dialog->signal_userQQLogin(QStringLiteral("{\"a0\":\"q\"}"));
                emit dialog->signal_userLogined(QStringLiteral("bob"));
            });
            QCOMPARE(WebTest::run(m_host->pageView(), QStringLiteral("api.signal_loadUser('')")).toString(),
                     QString());
            QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("SigninDialog")}, 20000);
            // The prompt's signals reach the main window with their arguments unchanged: the JSON
            // text is handed on as it is, without being parsed on the way.
            QCOMPARE(m_window->calls,
                     (QStringList{QStringLiteral("slot_ForgetPassword()"),
                                  QStringLiteral("slot_userQQLogin({\"a0\":\"q\"})"),
                                  QStringLiteral("slot_logIned(bob)")}));
        }

        // Name and password are held percent-encoded here, and the bridge decodes them for the
        // page: %E5%AF%86pw comes back as one character followed by pw.
        WebTest::signIn(QStringLiteral("%E5%BC%A0"));
        GlobalVariables::systemSetting->password = QStringLiteral("%E5%AF%86pw");
        GlobalVariables::systemSetting->pid = QStringLiteral("PC-1234");
        // These two are filled on purpose. As the member has both values, the empty answers
        // further down show that this view does not give them out, and not merely that there was
        // nothing to give.
        GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
        GlobalVariables::currentUserInfo->homeID = QStringLiteral("77");
        QWebView *view = WebTest::engineView(m_host->pageView());
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('')")).toString(), QStringLiteral("张"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHYpwd('')")).toString(),
                 QStringLiteral("密pw"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserPCID('')")).toString(),
                 QStringLiteral("PC-1234"));
        // Not answered by the main page view.
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserVip('')")).toString(), QString());
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHomeID('')")).toString(), QString());
        // Asking for the type does not call the function, so the script raises no error and the
        // answer shows whether the bridge has such a member at all.
        QCOMPARE(WebTest::run(view, QStringLiteral("typeof api.os_foo('x')")).toString(),
                 QStringLiteral("undefined"));
    }

    // A start whose automatic sign-in failed, or that was not to sign in,
    // keeps the last member's name and password in the settings: pages are
    // told of nobody, and the page view's own hosts get no password.
    void storedMemberNotSignedInIsNobody()
    {
        GlobalVariables::systemSetting->currentuser_name = QStringLiteral("bob");
        GlobalVariables::systemSetting->password = QStringLiteral("secret");
        // The member counts as signed in by currentUserInfo, not by the name in the settings. This
        // check makes sure the test starts with the two disagreeing: a name and a password in the
        // settings, but no current member.
        QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
        QWebView *view = WebTest::engineView(m_host->pageView());
        {
            ModalCloser closer;
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('nologin')")).toString(), QString());
            QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHYpwd('')")).toString(), QString());
            QVERIFY(closer.seen.isEmpty());
        }

        // The stored name and password have not changed since the empty answers above, so the
        // sign-in alone makes the same two calls answer.
        WebTest::signIn(QStringLiteral("bob"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUser('nologin')")).toString(), QStringLiteral("bob"));
        QCOMPARE(WebTest::run(view, QStringLiteral("api.signal_loadUserHYpwd('')")).toString(), QStringLiteral("secret"));
    }

    // A page asks for the member, the prompt comes up beside it, and the page
    // then signs the member in itself: the prompt has nothing left to do and
    // closes, so that it cannot sign somebody in over that member.
    void pageSignInClosesItsPrompt()
    {
        const ModalGuard::Expected expected;
        QCOMPARE(WebTest::run(m_host->pageView(), QStringLiteral("api.signal_loadUser('')")).toString(), QString());
        // The script call has come back while the prompt is still open, so the prompt does not
        // block the page. The guarded pointer turns null if the prompt is deleted when it closes.
        const QPointer<SigninDialog> prompt = m_window->dialogs.live<SigninDialog>(DialogOwner::Signin);
        QVERIFY(prompt);

        WebTest::run(m_host->pageView(), QStringLiteral("api.signal_loginUser('{\"a0\":\"bob\",\"a\":\"pw\"}')"));
        QCOMPARE(GlobalVariables::currentUserInfo->HYname, QStringLiteral("bob"));
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("slot_logIned(bob)")});
        QVERIFY(!m_window->dialogs.live(DialogOwner::Signin));
        // Both ends are accepted: a prompt that has been deleted and one that is merely hidden.
        // The dialog owner must no longer report it as live in either case.
        QVERIFY(!prompt || !prompt->isVisible());
    }

    void openHighTest()
    {
        WebTest::run(m_host->pageView(), QStringLiteral("api.openHighTest('anything')"));
        // The page's argument is dropped: the main window's slot is called without one.
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("slot_HighSongTest()")});
    }

    void webSignIn()
    {
        Entity_Setting *setting = GlobalVariables::systemSetting;
        // Four days and a last sign-in long past make the coming sign-in count as a new day, so
        // days has to go from 4 to 5 and the date has to move to today.
        setting->days = 4;
        setting->lastlogindate = QStringLiteral("2000-01-01");
        // The single letters are the keys of the service's pages; the comparison below shows which
        // field each one fills, from a0 for the name to g for the home id. Escapes are decoded, so
        // p%40ss signs in with p@ss.
        const QString record = QStringLiteral(
            R"({"a0":"%E5%BC%A0","a":"p%40ss","b":"1","c":"2030-01-01","d":"10","e":"20","f":"/img/a.png","g":"77"})");

        QWebView *view = WebTest::engineView(m_host->pageView());
        WebTest::run(view, QStringLiteral("api.signal_loginUser(%1)").arg(literal(record)));
        const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
        QCOMPARE(QStringList({user->HYname, user->HYpwd, user->HYVIP, user->VIPdate, user->DJbi, user->JinBi,
                              user->homeImg, user->homeID}),
                 QStringList({"张", "p@ss", "1", "2030-01-01", "10", "20", "/img/a.png", "77"}));
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(setting->currentuser_name, QStringLiteral("张"));
        QCOMPARE(setting->password, QStringLiteral("p@ss"));
        QCOMPARE(setting->autologin, 1);
        QCOMPARE(setting->days, 5);
        QCOMPARE(setting->lastlogindate, today);
        DatabaseManager *db = GlobalVariables::g_databaseManager;
        // The values are read back from the database as well, because the next start takes them
        // from there; checking the settings object alone would miss a value that was never
        // written.
        QCOMPARE(db->getSystemSettingField(QStringLiteral("days")), QStringLiteral("5"));
        QCOMPARE(db->getSystemSettingField(QStringLiteral("lastlogindate")), today);
        QCOMPARE(db->getSystemSettingField(QStringLiteral("currentuser_name")), QStringLiteral("张"));
        QVERIFY(accountNames().contains(QStringLiteral("张")));
        QCOMPARE(m_window->calls, QStringList{QStringLiteral("slot_logIned(张)")});

        // A second sign-in the same day does not count the day again.
        WebTest::run(view, QStringLiteral("api.signal_loginUser(%1)").arg(literal(record)));
        // The stored date is already today's, so days stays at 5. The account is not entered twice
        // either, but the main window is told again, which makes two calls.
        QCOMPARE(setting->days, 5);
        QCOMPARE(accountNames().count(QStringLiteral("张")), 1);
        QCOMPARE(m_window->calls.size(), 2);

        // Texts that sign nobody in change nothing.
        for (const QString &bad : {QStringLiteral("{"), QStringLiteral(R"({"a":"x"})"), QStringLiteral("[1]")})
            WebTest::run(view, QStringLiteral("api.signal_loginUser(%1)").arg(literal(bad)));
        // The three texts were broken JSON, a record without a name and an array around a bare
        // number. Member, password and number of calls are as before, so a refused record leaves
        // nothing half done.
        QCOMPARE(setting->currentuser_name, QStringLiteral("张"));
        QCOMPARE(setting->password, QStringLiteral("p@ss"));
        QCOMPARE(m_window->calls.size(), 2);
    }

    void signInReloadsTheMemberHome()
    {
        QWebView *view = WebTest::engineView(m_host->pageView());
        QVERIFY(WebTest::loadAndWait(view, QUrl(m_service.baseUrl() + QStringLiteral("/index.asp"))));
        // The page's own first load must not be counted, so the request list is emptied and the
        // load spy is created only after it has finished.
        m_service.clearRequests();
        QSignalSpy loads(view, &QWebView::loadFinished);
        WebTest::run(view, QStringLiteral("api.signal_loginUser('{\"a0\":\"bob\",\"a\":\"pw\"}')"));
        QVERIFY(loads.wait(30000));
        QCOMPARE(m_service.requestsFor(QStringLiteral("/index.asp")).size(), 1);

        // Any other page is left as it is.
        QVERIFY(WebTest::loadAndWait(view, QUrl(m_service.baseUrl() + QStringLiteral("/other.htm"))));
        m_service.clearRequests();
        WebTest::run(view, QStringLiteral("api.signal_loginUser('{\"a0\":\"bob\",\"a\":\"pw\"}')"));
        // Here the wait is expected to run out: no load may finish within 300 ms. The spy's wait()
        // looks for a new signal, so the loads it has already recorded do not matter.
        QVERIFY(!loads.wait(300));
        QVERIFY(m_service.requests().isEmpty());
    }

    void memberUpdate()
    {
        WebTest::signIn(QStringLiteral("bob"));
        GlobalVariables::g_databaseManager->insertAccount(QStringLiteral("bob"), QStringLiteral("old"));
        GlobalVariables::systemSetting->password = QStringLiteral("old");
        QWebView *view = WebTest::engineView(m_host->pageView());

        WebTest::run(view, QStringLiteral(R"(api.signal_updateUser('{"a":"%41","b":"1","c":"2031-02-03","d":"7","e":"8","f":"/i.png","g":"9"}'))"));
        const Entity_Userinfo *user = GlobalVariables::currentUserInfo;
        // An update takes the password literally, so %41 stays %41 and does not become A, whereas
        // the sign-in record is decoded. The record has no name, and the member stays bob.
        QCOMPARE(QStringList({user->HYname, user->HYpwd, user->HYVIP, user->VIPdate, user->DJbi, user->JinBi,
                              user->homeImg, user->homeID}),
                 QStringList({"bob", "%41", "1", "2031-02-03", "7", "8", "/i.png", "9"}));
        QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("%41"));
        // An update changes the member's data in place: it is no new sign-in, so the main window
        // hears nothing.
        QCOMPARE(m_window->calls, QStringList());

        // Without a password the stored one stays.
        WebTest::run(view, QStringLiteral(R"(api.signal_updateUser('{"b":"0"}'))"));
        // The text here is a lone opening brace. Neither this nor the record without a may empty
        // or replace the stored password.
        WebTest::run(view, QStringLiteral(R"(api.signal_updateUser('{'))"));
        QCOMPARE(GlobalVariables::systemSetting->password, QStringLiteral("%41"));
    }

    // A new password from the service's page is stored only for a member who
    // ticked "保存密码，下次自动登录"; the others keep it for this run alone.
    void memberUpdateStoresOnlyWhenRemembered_data()
    {
        // The columns hold what the database has before and after the update. In the second row
        // the stored password is empty both times, although the running program does know one.
        QTest::addColumn<bool>("remembered");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<QString>("storedAfter");
        QTest::newRow("box ticked") << true << "old" << "new";
        QTest::newRow("box left unticked") << false << "" << "";
    }
    void memberUpdateStoresOnlyWhenRemembered()
    {
        QFETCH(bool, remembered);
        QFETCH(QString, storedBefore);
        QFETCH(QString, storedAfter);
        DatabaseManager *db = GlobalVariables::g_databaseManager;
        Entity_Setting *setting = GlobalVariables::systemSetting;
        WebTest::signIn(QStringLiteral("carol"));
        setting->password = QStringLiteral("old");
        // The autologin flag stands for the ticked box, and it is what decides whether the new
        // password may be written. The password in memory is old in both rows.
        setting->autologin = remembered ? 1 : 0;
        // As the sign-in dialog left them.
        db->deleteAccount(QStringLiteral("carol"));
        // Both rows use the same store, so the account is deleted first and then entered with the
        // password of this row. Otherwise the second row would find the one left by the first.
        QVERIFY(db->insertAccount(QStringLiteral("carol"), storedBefore));
        db->updateSetting_Field(QStringLiteral("password"), storedBefore);

        QWebView *view = WebTest::engineView(m_host->pageView());
        WebTest::run(view, QStringLiteral(R"(api.signal_updateUser('{"a":"new","b":"1"}'))"));
        // In memory the new password counts in both rows. Only the two stored copies, in the
        // account and in the settings, depend on the box.
        QCOMPARE(setting->password, QStringLiteral("new"));
        QCOMPARE(db->getAccountPassword(QStringLiteral("carol")), storedAfter);
        // What the next start reads.
        db->getSystemSetting();
        // Reading the settings again replaces what was in memory, so the check goes through the
        // global pointer and sees the stored value: new in the first row, empty in the second.
        QCOMPARE(GlobalVariables::systemSetting->password, storedAfter);
    }

    void collectSiteTrackList_data()
    {
        // The two texts with id 12 differ only in the space after the colon. With it the id is 12;
        // without it the id is {"a":"12, which means that the text is cut at fixed marks and not
        // read as JSON. An id like that is no number, so it must not be sent.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folderId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("refused answer still shows its text")
            << QStringLiteral(R"({"a": "12"})") << QStringLiteral("12") << 200 << QStringLiteral("已经收藏过了");
        QTest::newRow("id that is no number is not sent")
            << QStringLiteral(R"({"a":"12"})") << QStringLiteral("{\"a\":\"12") << 200 << QStringLiteral("收藏歌单失败，请稍后再试.");
        QTest::newRow("id with a query in it is not sent")
            << QStringLiteral(R"({"a": "12&HYname=x"})") << QStringLiteral("12&HYname=x") << 200
            << QStringLiteral("收藏歌单失败，请稍后再试.");
        // The request does go out in this row. It shares its toast with the rejected ids, so the
        // number of requests is what tells the two cases apart.
        QTest::newRow("failed request") << QStringLiteral(R"({"a": "3"})") << QStringLiteral("3") << 500
                                        << QStringLiteral("收藏歌单失败，请稍后再试.");
    }
    void collectSiteTrackList()
    {
        QFETCH(QString, text);
        QFETCH(QString, folderId);
        QFETCH(int, status);
        QFETCH(QString, toast);
        // The name contains an ampersand and a space. Put into the query without escaping, the
        // ampersand would end the value after a; the check on HYname below expects the whole name
        // back.
        WebTest::signIn(QStringLiteral("a&b c"));
        const QString path = QUrl(GlobalVariables::dj_sc_gedan_url).path();
        m_service.setRoute(path, collectAnswer(QStringLiteral("0"), QStringLiteral("已经收藏过了")));
        if (status != 200)
            m_service.setFailure(path, FakeService::Status, status);

        WebTest::run(m_host->pageView(), QStringLiteral("api.addCollectMusicZJ(%1)").arg(literal(text)));
        // The extracted id is kept even if it is then rejected, so it can be compared in all rows
        // before the outcome is known.
        QCOMPARE(m_host->collectFolderId(), folderId);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->runningCollectJobs(), 0, 30000);
        QCOMPARE(WebTest::toastText(), toast);
        const QList<RecordedRequest> requests = m_service.requestsFor(path);
        // A rejected id ends before the network: there is no request and no answer object, only
        // the toast checked above.
        if (!ServiceQuery::isDecimalId(folderId)) {
            QCOMPARE(requests.size(), 0);
            QVERIFY(!m_host->collectAnswer());
            return;
        }
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue(QStringLiteral("HYname")), QStringLiteral("a&b c"));
        QCOMPARE(requests.first().queryValue(QStringLiteral("folderID")), folderId);
        // Any answer that was received is kept, a refusal with code 0 included. After status 500
        // there is no record to keep, so the pointer stays null.
        if (status == 200)
            QCOMPARE(m_host->collectAnswer()->backValue, QStringLiteral("0"));
        else
            QVERIFY(!m_host->collectAnswer());
    }

    // Two collect requests under way at once: each answer is shown for its
    // own request, in the order they arrive, and none is lost.
    void overlappingCollectJobsKeepTheirOwnAnswers()
    {
        WebTest::signIn(QStringLiteral("bob"));
        const QString gedan = GlobalVariables::dj_sc_gedan_url;
        m_service.setRoute(QStringLiteral("/slow.asp"), collectAnswer(QStringLiteral("1"), QStringLiteral("slow one")));
        // The delay of 800 ms keeps the first request open while the second is started and
        // answered, which is what makes the two overlap.
        m_service.setFailure(QStringLiteral("/slow.asp"), FakeService::Delay, 800);
        m_service.setRoute(QUrl(gedan).path(), collectAnswer(QStringLiteral("1"), QStringLiteral("quick one")));

        GlobalVariables::dj_sc_gedan_url = m_service.baseUrl() + QStringLiteral("/slow.asp");
        WebTest::run(m_host->pageView(), QStringLiteral("api.addCollectMusicZJ('{\"a\": \"1\"}')"));
        // The normal address is put back as soon as the script call returns, before the request is
        // known to have arrived. The first job therefore has to take its address during the call
        // and must not look it up later.
        GlobalVariables::dj_sc_gedan_url = gedan;
        QVERIFY(m_service.waitForRequests(1, 30000, QStringLiteral("/slow.asp")));
        WebTest::run(m_host->pageView(), QStringLiteral("api.addCollectMusicZJ('{\"a\": \"2\"}')"));
        // Both jobs have to be running at this point. A host with room for a single job would show
        // 1 here and lose one of the answers.
        QCOMPARE(m_host->runningCollectJobs(), 2);

        QTRY_COMPARE_WITH_TIMEOUT(WebTest::toastText(), QStringLiteral("quick one"), 30000);
        // The job that started second finishes first. Its answer is in place while the other job
        // still runs, and the slow answer then replaces it.
        QCOMPARE(m_host->collectAnswer()->backInfo, QStringLiteral("quick one"));
        QCOMPARE(m_host->runningCollectJobs(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(WebTest::toastText(), QStringLiteral("slow one"), 30000);
        QCOMPARE(m_host->collectAnswer()->backInfo, QStringLiteral("slow one"));
        QCOMPARE(m_host->runningCollectJobs(), 0);
    }

    void hostGoneWhileCollecting()
    {
        m_service.setRoute(QUrl(GlobalVariables::dj_sc_gedan_url).path(),
                           collectAnswer(QStringLiteral("1"), QStringLiteral("late")));
        // The delay keeps the answer back until the window and the host have been deleted, so the
        // job ends with nobody left to report to.
        m_service.setFailure(QUrl(GlobalVariables::dj_sc_gedan_url).path(), FakeService::Delay, 300);
        WebTest::run(m_host->pageView(), QStringLiteral("api.addCollectMusicZJ('{\"a\": \"1\"}')"));
        m_window.reset();
        m_host = nullptr;
        // First the worker threads are given up to five seconds to finish, then the events they
        // posted are delivered. A result that still reached for the deleted host would do so here,
        // and a toast with the text late would fail the last check.
        QThreadPool::globalInstance()->waitForDone(5000);
        QCoreApplication::processEvents();
        QCOMPARE(WebTest::toastText(), QString());
    }

    // A page of a loopback host that is not one of the service's gets no
    // bridge, and the host's member answers stay empty while it is shown.
    void foreignHostFindsNoApi()
    {
        FakeService foreign;
        QVERIFY(foreign.start());
        WebTest::serveProbePages(foreign, {"/page.htm"});
        WebTest::signIn(QStringLiteral("bob"));
        GlobalVariables::systemSetting->password = QStringLiteral("secret");
        GlobalVariables::systemSetting->pid = QStringLiteral("PC-1");

        QWebView *view = WebTest::engineView(m_host->pageView());
        // The same server is opened under two addresses, once as localhost and once by its own
        // base URL. Both have to be treated as foreign, though the service itself is a local
        // server as well.
        for (const QString &address : {QStringLiteral("http://localhost:%1/page.htm").arg(foreign.port()),
                                       foreign.baseUrl() + QStringLiteral("/page.htm")}) {
            QVERIFY(WebTest::loadAndWait(m_host->pageView(), QUrl(address)));
            QCOMPARE(view->title(), QStringLiteral("undefined"));
            QCOMPARE(WebTest::run(view, QStringLiteral("typeof window.api")).toString(), QStringLiteral("undefined"));
            // The page has no api to call, so the host's slots are called directly. Name, password
            // and PC id are all set, which means that the empty answers depend on the page being
            // shown.
            QCOMPARE(m_host->slot_loadUserHYpwd(QString()), QString());
            QCOMPARE(m_host->slot_loadUserPCID(QString()), QString());
            QCOMPARE(m_host->slot_loadUser(QStringLiteral("nologin")), QString());
            // Even a bridge reference that outlived its page signs nobody in.
            emit m_host->bridge()->signal_loginUser(QStringLiteral("{\"a0\":\"mallory\",\"a\":\"x\"}"));
            // The signal above was emitted on the bridge object itself, as the page has no way to
            // it. The host still has to look at the page that is shown before it accepts a record,
            // so bob stays the member.
            QCOMPARE(GlobalVariables::systemSetting->currentuser_name, QStringLiteral("bob"));
        }

        // Going back to a page of the service brings back the bridge and the answers, so the block
        // is tied to the current page and does not last.
        QVERIFY(WebTest::loadAndWait(view, QUrl(m_service.baseUrl() + QStringLiteral("/other.htm"))));
        QCOMPARE(view->title(), QStringLiteral("object"));
        QCOMPARE(m_host->slot_loadUserHYpwd(QString()), QStringLiteral("secret"));
    }

    void pageCannotDeleteTheBridge()
    {
        // deleteLater() is a slot of QObject, and slots of an object exposed to the page can be
        // called from its script. The guarded pointer turns null if the bridge really is deleted.
        QPointer<DorevApi> bridge = m_host->bridge();
        WebTest::run(m_host->pageView(), QStringLiteral("api.deleteLater()"));
        // Deferred deletions are not carried out by processEvents() at this level, so they are
        // sent explicitly. Without this line the bridge would still be alive here even if the
        // page's call had worked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QVERIFY(!bridge.isNull());
        QSignalSpy relayed(m_host, &MainRightMiddleWidget::transferAddMusic);
        // Being alive is not enough: the bridge must also still be connected to the host, so one
        // more call has to come through as a signal.
        WebTest::run(m_host->pageView(), QStringLiteral("api.addMusic('{}')"));
        QCOMPARE(relayed.count(), 1);
    }

private:
    // Members are destroyed in reverse order, so the window goes first, then the service, and last
    // this directory, which removes itself from disk. Moving it below the others would delete the
    // files while they may still be in use.
    QTemporaryDir m_home;
    FakeService m_service;
    std::unique_ptr<WebTest::FakeMainWindow> m_window;
    MainRightMiddleWidget *m_host = nullptr;
};

// The macro creates the application object that widgets need and runs the class. The moc file has
// to be included below because a class with Q_OBJECT is defined in a source file here and not in a
// header.
QTEST_MAIN(tst_Bridge)
#include "tst_bridge.moc"
