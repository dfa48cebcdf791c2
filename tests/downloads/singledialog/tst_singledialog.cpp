// Buying one track against the fake service: what the price answer shows,
// the keys and requests of each quality, the free 64 kbps quota, the VIP
// gate, the re-download question, every kind of download-address answer,
// one request at a time, the download folders and the names of the files.

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QPointer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkReply>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

#include "../../connectionguard.h"
#include "../../support/hugepicture.h"
#include "../../support/modalguard.h"
#include "../alertanswerer.h"
#include "../downloadtestsupport.h"
#include "../greenbuttons.h"
#include "account/accountclock.h"
#include "account/accountitem.h"
#include "account/alert_dialog.h"
#include "database/entity_folder.h"
#include "dialogs/autostart.h"
#include "dialogs/settingdialog.h"
#include "downloads/downloaddialog.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadpaths.h"
#include "downloads/engine/downloadscheduler.h"
#include "fakedownloads.h"
#include "utility/membersession.h"
#include "widgets/dialogowner.h"
#include "widgets/pushbutton.h"
#include "widgets/globalwidgets.h"
#include "widgets/imageview.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "comboboxkeys.h"
#include "poolwait.h"
#include "tabchain.h"

using namespace DownloadTest;
using Offer = FakeDownloads::Offer;

// Qt Test keeps column values in a QVariant, so a type outside Qt's own set must be declared here
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(FakeDownloads::Mode)
Q_DECLARE_METATYPE(QList<FakeDownloads::Offer>)
using GreenButtonOf = QPushButton *(PurchaseDialog::*)() const;
// A pointer to a const member function that returns a button. The green button tests take one as a
// column and apply it to whichever dialog the row opens; the alias gives the macro and addColumn a
// single name to work with.
Q_DECLARE_METATYPE(GreenButtonOf)

namespace {

// The expected keys ("12345_64k", "12345_320k", "12345_flac"), the fallback file names and the
// path of the spectrum picture spell this number out, so a change here has to be made in those
// literals too.
constexpr int kId = 12345;

// One quality as the price route offers it, under the title that openPriced() gives its track. The
// default code "1" is priced in DJ coins and shows no VIP mark, as workClass() checks, so a test
// that leaves the code out is not about the VIP gate.
Offer offer(const char *group, const QString &code = QStringLiteral("1"), int id = kId)
{
    return Offer{QLatin1String(group), FakeDownloads::price(id, QStringLiteral("夜店舞曲"), code)};
}

} // namespace

// Each test sets up the fake service's answers, opens a dialog through open() or openPriced(),
// queues the replies to coming alerts in the answerer, clicks or types, and then compares four
// places: the toast, the queue, the store and the requests the service recorded. The tests share
// the global setting and member records, which init() puts back to known values, so a test may
// change those fields freely but has to restore any other global itself.
class tst_SingleDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before any dialog exists. The guards and the reply limit are in place before the
    // environment starts, and the popup is created here because toast() reads it in nearly all
    // that follows.
    void initTestCase()
    {
        ConnectionGuard::install();
        // An answer later than 1500 ms counts as a failure. Rows that serve a late answer after
        // 2500 ms therefore test the time-out, while those at 400, 600 or 1000 ms are slow but
        // still arrive; a change to this limit must keep that split.
        qputenv("SONVI_REPLY_TIMEOUT_MS", "1500");
        ModalGuard::install();
        // cleanup() leaves an empty chooser behind after each test, so the program's own has to be
        // copied now for the one test that opens the real file dialog.
        m_programChooser = PurchaseDialog::directoryChooser;
        QVERIFY(m_env.start());
        GlobalVariables::g_PopupWidget = new PopupWidget;
        qRegisterMetaType<FakeDownloads::Mode>();
    }
    // Gives each test an empty store, a signed-in VIP member with 100 DJ coins and 10 gold coins,
    // and an unused free quota. The starting balances matter: an answer that carries new ones
    // turns them into 88 and 6, which is how the tests tell that it was taken in.
    void init()
    {
        QVERIFY(m_env.freshStore());
        Entity_Setting *s = GlobalVariables::systemSetting;
        s->download_thread_count = 2;
        s->download_folder = m_env.workFolder() + QStringLiteral("/../dl");
        // The folder is a sibling of the work folder. Cleaning the path removes the "/../", so
        // that it compares equal to the texts the dialog shows. It is set in memory only, so a
        // reload of the settings from the store replaces it and tests that reload put it back.
        s->download_folder = QDir::cleanPath(s->download_folder);
        s->pid = QStringLiteral("PC-1");
        s->downloadeddate.clear();
        s->downloaded64kcount = 0;
        Entity_Userinfo *u = GlobalVariables::currentUserInfo;
        u->HYname = QStringLiteral("member");
        // The password contains "&" and "=", which would split or cut the query if it were joined
        // in without encoding; the request tests expect it back whole.
        u->HYpwd = QStringLiteral("p&w=d");
        u->HYVIP = QStringLiteral("1");
        u->DJbi = QStringLiteral("100");
        u->JinBi = QStringLiteral("10");
        // The manager exists before any dialog is opened, and the host is the parent of all
        // dialogs opened through openPriced(), so resetting the host is enough to delete them.
        m_manager.reset(new DownloadManager);
        m_host.reset(new QWidget);
        m_answerer.reset(new AlertAnswerer(&m_alerts));
        // The popup lives for the whole run, so its text is emptied here; otherwise a toast left
        // by the previous test could satisfy this one.
        GlobalVariables::g_PopupWidget->showMetaData(QString());
        m_alerts.clear();
        // The free quota counts by calendar day. A clock that stands still at noon keeps "today"
        // equal to the day written in the freeQuota() rows, whenever the tests run and even if a
        // run crosses midnight.
        AccountClock::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(12, 0)); });
    }
    void cleanup()
    {
        // The order matters. The answerer goes first so that it no longer acts on alerts, then the
        // host with its dialogs, then the scheduler, and last the manager whose queue the others
        // work on.
        m_answerer.reset();
        m_host.reset();
        m_scheduler.reset();
        m_manager.reset();
        AccountClock::setClock({});
        // Drops whatever chooser the test installed. Several of those are lambdas that hold
        // references to the test's local variables and must not be called once it has returned.
        PurchaseDialog::directoryChooser = nullptr;
    }
    void cleanupTestCase()
    {
        delete GlobalVariables::g_PopupWidget;
        GlobalVariables::g_PopupWidget = nullptr;
        m_env.stop();
    }

    // Qt Test runs the private slots in the order declared and pairs a slot with the "_data" slot
    // of the same name, calling it first to fill the rows. init() and cleanup() run around each
    // row, not just around each function.
    void priceAnswers_data();
    void priceAnswers();
    void brokenPriceAnswer_data();
    void brokenPriceAnswer();
    void workClass_data();
    void workClass();
    void keysAndRequests_data();
    void keysAndRequests();
    void freeQuota_data();
    void freeQuota();
    void quotaSurvivesRestart();
    void newDayWhoseQueueFailsKeepsTheQuota();
    void vipGate_data();
    void vipGate();
    void reDownloadOnEveryPath_data();
    void reDownloadOnEveryPath();
    void reDownloadStopsTheQueuedTask();
    void reDownloadKeepsTheRowsUntilBought_data();
    void reDownloadKeepsTheRowsUntilBought();
    void answers_data();
    void answers();
    void lowThenHighDownloadsBoth();
    void twoClicksOneRequest();
    void enterBuys_data();
    void enterBuys();
    void heldEnterBuysNothing_data();
    void heldEnterBuysNothing();
    void heldEnterAtTheReDownloadQuestion_data();
    void heldEnterAtTheReDownloadQuestion();
    void closedQueuesDestroyedDrops();
    void letGoWhileBuying_data();
    void letGoWhileBuying();
    void exitSettlesThePurchase_data();
    void exitSettlesThePurchase();
    void answerAfterTheMemberChanged_data();
    void answerAfterTheMemberChanged();
    void folderRules_data();
    void folderRules();
    void folderRows();
    void folderRowsByKeyboard_data();
    void folderRowsByKeyboard();
    void folderSavedInTheOptions_data();
    void folderSavedInTheOptions();
    void changeFolderOpensAtTheFolderShown_data();
    void changeFolderOpensAtTheFolderShown();
    void dialogDeletedWhileChoosingTheFolder_data();
    void dialogDeletedWhileChoosingTheFolder();
    void fileNames_data();
    void fileNames();
    void spectrumPicture();
    void longTitleKeepsTheDialogInView_data();
    void longTitleKeepsTheDialogInView();
    void oversizedSpectrumPictureIsNotShown();
    void memberPictureOnlyFromTheWeb_data();
    void memberPictureOnlyFromTheWeb();
    void greenButtonsReadable();
    void keyboardReachesEveryControl();
    void bodyScrollStopShowsItsRing();
    void spaceDownloads();
    void pressLeavesNoFocusOnGreenButton_data();
    void pressLeavesNoFocusOnGreenButton();
    void enterPressesTheGreenButtonWithTheRing_data();
    void enterPressesTheGreenButtonWithTheRing();
    void enterBuysAgainAfterAFailedPurchase_data();
    void enterBuysAgainAfterAFailedPurchase();
    void heldEnterOnGreenButtonOpensOnRelease_data();
    void heldEnterOnGreenButtonOpensOnRelease();

private:
    // Opens a dialog with a 320k offer and moves the focus by Tab to its
    // green button.
    void tabToGreen(GreenButtonOf button, DownloadDialog **dialog, QPushButton **green)
    {
        *dialog = open({offer("down320")});
        // A failed QVERIFY only returns from this helper, not from the test that called it.
        // Callers therefore check QTest::currentTestFailed() straight afterwards, before they use
        // the two pointers, which may still be null.
        QVERIFY(TabChain::openWithFocus(*dialog));
        *green = ((*dialog)->*button)();
        QVERIFY(*green);
        // The focus arrives by Tab and not by setFocus(), because the tests are about a button
        // that the keyboard reached and that shows its ring.
        QVERIFY(TabChain::moveTo(*green));
        QTRY_VERIFY((*green)->hasFocus());
    }
    // Puts the offers on the price route and opens a dialog on them. It rewrites that route, so a
    // test with an answer of its own calls openPriced() instead. The id is that of the track in
    // the dialog; the offers keep whatever id they were built with.
    DownloadDialog *open(const QList<Offer> &offers, int id = kId)
    {
        FakeDownloads::servePrices(m_env.service(), false, offers);
        return openPriced(id);
    }
    // Opens a dialog on whatever the price route answers now.
    DownloadDialog *openPriced(int id = kId)
    {
        // Owned by the host, so a test may open several dialogs and forget them. A test that
        // deletes one itself is fine too, since a deleted child leaves its parent's list.
        auto *dialog = new DownloadDialog(m_host.data());
        auto *music = new Entity_Music;
        music->musicid = id;
        music->name = QStringLiteral("夜店舞曲");
        // The address the free 64 kbps download uses as it stands; keysAndRequests() expects it in
        // the queued row, with "play.mp3" as the file name. The paid qualities take their address
        // from the service's answer instead.
        music->upload_url = QStringLiteral("2016/play.mp3");
        dialog->reloadCenter(music);
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // pointer, hence the lambda called on the spot. After a failure the dialog is still
        // returned, with the test already marked as failed.
        [&] {
            // The dialog has not been shown, so isVisible() would be false for all its parts;
            // isVisibleTo() tells whether a part would show together with the dialog. The overlay
            // has to be up as soon as reloadCenter() returns and gone once the price answer is in.
            QVERIFY(dialog->overlay()->isVisibleTo(dialog));
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
            QVERIFY(!dialog->overlay()->isVisibleTo(dialog));
        }();
        return dialog;
    }
    // Answers the next alert, whenever it comes, with button 0, 1 or 2.
    void answerAlert(int button) { m_answerer->answer({button}); }
    // An alert the click raises opens over the dialog; it has been
    // answered when this returns.
    void click(DownloadDialog *dialog)
    {
        // The click itself waits for no answer: a purchase it starts may still be running when
        // this function returns. Tests about the outcome wait for isBusy() to turn false or for
        // the queue to fill.
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget()), 20000);
    }
    // Texts shown one after another replace each other, so this is the latest one since init()
    // emptied it.
    QString toast() const { return GlobalVariables::g_PopupWidget->text(); }
    DownloadModel *queue() const { return m_manager->selectedPlayList(); }
    // The keys in queue order, so a comparison with a list also checks that there are no further
    // rows and that the oldest comes first.
    QStringList queuedKeys() const
    {
        QStringList keys;
        for (const PlayListItem *row : queue()->items())
            keys << row->value(PlayListItem::MusicKey);
        return keys;
    }
    // How often the program asked the service to charge the member. A free download makes no such
    // request, so zero stands for "nothing was bought" throughout these tests.
    int addressRequests() { return m_env.service().requestsFor(FakeDownloads::addressPath()).size(); }
    // Records the track as already downloaded under the given key, in the store only. A dialog
    // that is then asked for the same key has to raise the re-download question.
    void finishedRow(const QString &key)
    {
        Entity_Music m = m_env.music(QStringLiteral("old"));
        m.musicid = kId;
        m.musickey = key;
        [&] { QVERIFY(m_env.store()->insertMusicDownloaded(&m)); }();
    }

    // Declared first and so destroyed last: the objects below it use the store and the service it
    // holds.
    Environment m_env;
    QScopedPointer<DownloadManager> m_manager;
    QScopedPointer<DownloadScheduler> m_scheduler;
    QScopedPointer<QWidget> m_host;
    // The running test function's own.
    QScopedPointer<AlertAnswerer> m_answerer;
    // The texts of the alerts met so far, filled by the answerer. Comparing the whole list shows
    // both the wording and that no second alert came up.
    QStringList m_alerts;
    // The chooser the program opens, before any test puts its own there.
    std::function<QString(QWidget *, const QString &)> m_programChooser;
};

// The rows vary the order of the offers as well as their number: "64k then 320k" still has 320k
// checked, so the preset choice follows the quality and not the position. Lossless on its own is
// shown but not preset, and the member has to pick it.
void tst_SingleDialog::priceAnswers_data()
{
    QTest::addColumn<QList<Offer>>("offers");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("shown");   // H, L, S for the options shown
    QTest::addColumn<QString>("checked");
    QTest::newRow("64k then 320k") << QList<Offer>{offer("down64"), offer("down320")} << false << "HL" << "H";
    QTest::newRow("64k only") << QList<Offer>{offer("down64")} << false << "L" << "L";
    QTest::newRow("all three") << QList<Offer>{offer("down320"), offer("downSQ"), offer("down64")} << false << "HSL"
                               << "H";
    QTest::newRow("lossless only") << QList<Offer>{offer("downSQ")} << false << "S" << "";
    QTest::newRow("empty") << QList<Offer>{} << false << "" << "";
    QTest::newRow("failed") << QList<Offer>{offer("down320")} << true << "" << "";
}

// Checks the three rows of options against the letters of the data row, then the request behind
// them. For "64k then 320k" the string "HL" makes the High and Low parts visible and the Lossless
// ones hidden, and "H" checks only the first.
void tst_SingleDialog::priceAnswers()
{
    QFETCH(QList<Offer>, offers);
    QFETCH(bool, fail);
    QFETCH(QString, shown);
    QFETCH(QString, checked);
    if (fail)
        m_env.service().setFailure(FakeDownloads::singlePricePath(), FakeService::Status, 500);
    DownloadDialog *dialog = open(offers);
    const QList<QPair<QChar, DownloadDialog::Quality>> options{
        {QLatin1Char('H'), DownloadDialog::High}, {QLatin1Char('S'), DownloadDialog::Lossless},
        {QLatin1Char('L'), DownloadDialog::Low}};
    // An empty string contains no letter, so the rows "empty" and "failed" demand that all three
    // options be hidden and unchecked.
    for (const auto &option : options) {
        QCOMPARE(dialog->checkButton(option.second)->isVisibleTo(dialog), shown.contains(option.first));
        QCOMPARE(dialog->sizeLabel(option.second)->isVisibleTo(dialog), shown.contains(option.first));
        QCOMPARE(dialog->checkButton(option.second)->isChecked(), checked.contains(option.first));
    }
    if (shown.contains(QLatin1Char('H')))
        QCOMPARE(dialog->sizeLabel(DownloadDialog::High)->text(), QStringLiteral("8.5MB/mp3"));
    if (shown.contains(QLatin1Char('S')))
        QCOMPARE(dialog->sizeLabel(DownloadDialog::Lossless)->text(), QStringLiteral("8.5MB/flac"));
    if (!shown.isEmpty())
        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("夜店舞曲"));
    // The request: the track id and the member, encoded whole.
    const QList<RecordedRequest> asked = m_env.service().requestsFor(FakeDownloads::singlePricePath());
    // Exactly one price request per opened dialog, even when the service answers it with an error.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryValue(QStringLiteral("id")), QString::number(kId));
    QCOMPARE(asked.first().queryValue(QStringLiteral("HYname")), QStringLiteral("member"));
    QCOMPARE(asked.first().queryValue(QStringLiteral("HYpwd")), QStringLiteral("p&w=d"));
    // Covers the lossless offer nobody has picked as well as the two rows without offers: the
    // click may only ask for a choice and must not reach the address route.
    if (checked.isEmpty()) {
        click(dialog);
        QCOMPARE(toast(), QStringLiteral("请选择下载的音乐类型."));
        QCOMPARE(addressRequests(), 0);
    }
}

// An answer that breaks off inside a price record (cut short, or malformed
// there) offers the qualities priced whole before the break and none of
// the one it broke off in, whose price may be missing or cut to its first
// digits: what the member buys is always at a price the service gave.
void tst_SingleDialog::brokenPriceAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("shown");   // H, L, S for the options shown
    // Two whole records, 320k at the default price of 2 and 64k at 12. The two-digit price is what
    // makes a cut dangerous: a cut after its first digit leaves "1", a number that reads perfectly
    // well and is wrong.
    const QByteArray whole = FakeDownloads::priceAnswer(
        {offer("down320", QStringLiteral("1")), Offer{QStringLiteral("down64"),
                                                      FakeDownloads::price(kId, QStringLiteral("夜店舞曲"),
                                                                           QStringLiteral("1"), QStringLiteral("12"))}});
    // The first record has a price element too, so the search starts at "down64" to land in the
    // second one.
    const int lowPrice = whole.indexOf("<downBi>12", whole.indexOf("down64"));
    // indexOf() gives -1 for text that is not there, and left(-1) returns the whole array. The
    // rows below would then quietly test an uncut answer.
    QVERIFY(lowPrice > 0);
    QTest::newRow("cut inside the 64 kbps price") << whole.left(lowPrice + int(qstrlen("<downBi>1"))) << "H";
    QTest::newRow("cut before the 64 kbps price") << whole.left(lowPrice) << "H";
    // The first "<FILESIZE>" lies in the 320k record, so the cut leaves no complete record at all
    // and nothing may be offered.
    QTest::newRow("cut inside the only record") << whole.left(whole.indexOf("<FILESIZE>")) << "";
    QByteArray malformed = whole;
    // A bare "&" is not well-formed XML. It goes into both records, but the reader meets the one
    // in the first record before anything has been priced whole.
    malformed.replace("<DJNAME>", "<DJNAME>&");
    QTest::newRow("malformed in the first record") << malformed << "";
    // Here the damage follows the last closing tag, so both records are complete and both stay on
    // offer.
    QTest::newRow("malformed after both records") << QByteArray(whole).replace("</down64>", "</down64><") << "HL";
}

// Goes through openPriced() because open() would replace the damaged answer on the route with a
// sound one. The price texts are compared as well as the visibility, so a cut price could not pass
// as an offer.
void tst_SingleDialog::brokenPriceAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, shown);
    m_env.service().setRoute(FakeDownloads::singlePricePath(), answer);
    DownloadDialog *dialog = openPriced();
    for (const auto &option : {qMakePair(QLatin1Char('H'), DownloadDialog::High),
                               qMakePair(QLatin1Char('S'), DownloadDialog::Lossless),
                               qMakePair(QLatin1Char('L'), DownloadDialog::Low)}) {
        QCOMPARE(dialog->checkButton(option.second)->isVisibleTo(dialog), shown.contains(option.first));
        QCOMPARE(dialog->priceLabel(option.second)->isVisibleTo(dialog), shown.contains(option.first));
    }
    if (shown.contains(QLatin1Char('H'))) {
        QVERIFY(dialog->checkButton(DownloadDialog::High)->isChecked());
        QCOMPARE(dialog->priceLabel(DownloadDialog::High)->text(), QStringLiteral("扣除 2 DJ 币"));
    }
    if (shown.contains(QLatin1Char('L')))
        QCOMPARE(dialog->priceLabel(DownloadDialog::Low)->text(), QStringLiteral("扣除 12 DJ 币"));
    if (shown.isEmpty()) {
        // Nothing to buy: the click asks for a quality and buys nothing.
        click(dialog);
        QCOMPARE(toast(), QStringLiteral("请选择下载的音乐类型."));
        QCOMPARE(addressRequests(), 0);
        QVERIFY(queuedKeys().isEmpty());
    }
}

// One work code per row, with what it decides: the currency, the badge and the VIP mark. Only code
// 10 is priced in gold coins and only code 12 sets the mark. The same code can show another badge
// at another quality: -1 has a picture of its own at 64k and "down0" at 320k. An empty vip column
// stands for 64k, which has no such mark.
void tst_SingleDialog::workClass_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("badge");
    QTest::newRow("10 gold") << "down320" << "10" << "0" << "扣除 2 金币" << ":/download/down10";
    QTest::newRow("12 VIP only") << "down320" << "12" << "1" << "扣除 2 DJ 币" << ":/download/down12";
    QTest::newRow("12 lossless") << "downSQ" << "12" << "1" << "扣除 2 DJ 币" << ":/download/down12";
    QTest::newRow("1 free for all") << "down320" << "1" << "0" << "扣除 2 DJ 币" << ":/download/down1";
    QTest::newRow("11") << "down320" << "11" << "0" << "扣除 2 DJ 币" << ":/download/down11";
    QTest::newRow("-1 at 64k") << "down64" << "-1" << "" << "扣除 2 DJ 币" << ":/download/down-1";
    QTest::newRow("-1 at 320k") << "down320" << "-1" << "0" << "扣除 2 DJ 币" << ":/download/down0";
    QTest::newRow("14") << "down64" << "14" << "" << "扣除 2 DJ 币" << ":/download/down0";
}

// Opens a dialog with a single offer, so the group in the row also names the quality whose labels
// are read.
void tst_SingleDialog::workClass()
{
    QFETCH(QString, group);
    QFETCH(QString, code);
    QFETCH(QString, vip);
    QFETCH(QString, price);
    QFETCH(QString, badge);
    DownloadDialog *dialog = open({Offer{group, FakeDownloads::price(kId, QStringLiteral("t"), code)}});
    const DownloadDialog::Quality q = group == QLatin1String("down320") ? DownloadDialog::High
        : group == QLatin1String("downSQ")                             ? DownloadDialog::Lossless
                                                                        : DownloadDialog::Low;
    QCOMPARE(dialog->priceLabel(q)->text(), price);
    QCOMPARE(dialog->badgePicture(), badge);
    // The path alone could name a picture that is not in the resources; a pixmap that is not null
    // proves that it was loaded.
    QVERIFY(!dialog->badgeLabel()->pixmap(Qt::ReturnByValue).isNull());
    if (q == DownloadDialog::Low) {
        // The 64k option has no VIP label at all, so the accessor gives null and must not be
        // followed for this quality.
        QVERIFY(!dialog->vipLabel(q));
    } else {
        QCOMPARE(dialog->vipLabel(q)->property("vip").toString(), vip);
        QCOMPARE(dialog->vipLabel(q)->isVisibleTo(dialog), vip == QLatin1String("1"));
    }
}

// The suffix in the key and the quality named in the request differ for lossless: "flac" in the
// key, "sq" in the request. An empty yz marks the free download, for which no request is made.
void tst_SingleDialog::keysAndRequests_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("yz");
    QTest::newRow("64k free") << int(DownloadDialog::Low) << "12345_64k" << "";
    QTest::newRow("320k") << int(DownloadDialog::High) << "12345_320k" << "320k";
    QTest::newRow("lossless") << int(DownloadDialog::Lossless) << "12345_flac" << "sq";
}

// Buys each quality once and follows it into the queue row, the store and the request. The three
// keys differ for one track, which is what lets its qualities be queued side by side.
void tst_SingleDialog::keysAndRequests()
{
    QFETCH(int, quality);
    QFETCH(QString, key);
    QFETCH(QString, yz);
    const auto q = DownloadDialog::Quality(quality);
    // The address route is served for the free row as well. If that row did ask for an address it
    // would succeed, and the request count of zero below would show it.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/bought.mp3"))});
    DownloadDialog *dialog = open({offer("down320"), offer("downSQ"), offer("down64")});
    QSignalSpy toTab(dialog, &DownloadDialog::signal_ChangeToDownloadTab);
    // 320k is preset whenever it is on offer, so the other two qualities have to be picked
    // explicitly.
    dialog->checkButton(q)->setChecked(true);
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(toTab.size(), 1, 30000);
    QCOMPARE(queuedKeys(), QStringList{key});
    QVERIFY(m_env.store()->findMusicDownloadLog(key));
    QVERIFY(!dialog->isVisible());
    const PlayListItem *row = queue()->item(0);
    // The format is the part of the key after the underscore: "12345_flac" gives "flac".
    QCOMPARE(row->value(PlayListItem::Format), key.section(QLatin1Char('_'), 1));
    // Despite its name this column holds the path of the work file, the key inside the cache
    // folder. The finished file goes to the path in LocalUrl.
    QCOMPARE(row->value(PlayListItem::LocalFolder),
             GlobalVariables::folder_root_music_download_cache + QLatin1Char('/') + key);
    QCOMPARE(row->value(PlayListItem::Status), QStringLiteral("waiting"));
    const QList<RecordedRequest> asked = m_env.service().requestsFor(FakeDownloads::addressPath());
    if (yz.isEmpty()) {
        QCOMPARE(asked.size(), 0);
        QCOMPARE(toast(), QStringLiteral("成功添加音乐下载."));
        QCOMPARE(row->value(PlayListItem::UploadUrl), QStringLiteral("2016/play.mp3"));
        QCOMPARE(row->value(PlayListItem::LocalUrl), GlobalVariables::folder_root_music_64k + QStringLiteral("/play.mp3"));
        return;
    }
    QCOMPARE(asked.size(), 1);
    const RecordedRequest &request = asked.first();
    QCOMPARE(request.queryValue(QStringLiteral("id")), QString::number(kId));
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("member"));
    QCOMPARE(request.queryValue(QStringLiteral("HYpwd")), QStringLiteral("p&w=d"));
    QCOMPARE(request.queryValue(QStringLiteral("PCid")), QStringLiteral("PC-1"));
    QCOMPARE(request.queryValue(QStringLiteral("yz")), yz);
    // Looks at the raw request text, because queryValue() says nothing about the position: yz has
    // to be the last parameter.
    QVERIFY(request.rawTarget.endsWith("&yz=" + yz.toUtf8()));
    QCOMPARE(toast(), QStringLiteral("扣币成功，已加入下载。"));
    QCOMPARE(row->value(PlayListItem::UploadUrl), QStringLiteral("2016/bought.mp3"));
    const QString folder = q == DownloadDialog::High ? GlobalVariables::folder_root_music_320k
                                                     : GlobalVariables::folder_root_music_flac;
    QCOMPARE(row->value(PlayListItem::LocalUrl), folder + QStringLiteral("/bought.mp3"));
}

// The boundary is the tenth download of a day. A stored count of 9 still passes and becomes 10; 10
// is refused and stays 10. With yesterday's date the same 10 is void, so the download passes and
// the count restarts at 1.
void tst_SingleDialog::freeQuota_data()
{
    QTest::addColumn<QString>("storedDate");
    QTest::addColumn<int>("storedCount");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("countAfter");
    for (int n = 0; n <= 9; ++n)
        QTest::addRow("today %d", n) << "2026-12-14" << n << true << n + 1;
    QTest::newRow("today 10") << "2026-12-14" << 10 << false << 10;
    QTest::newRow("next day after 10") << "2026-12-13" << 10 << true << 1;
    QTest::newRow("no date yet") << "" << 0 << true << 1;
}

// Sets the date and the count in memory and makes one free download. The date must be today's
// afterwards even in the refused row, and the store must agree with the memory wherever something
// was written.
void tst_SingleDialog::freeQuota()
{
    QFETCH(QString, storedDate);
    QFETCH(int, storedCount);
    QFETCH(bool, allowed);
    QFETCH(int, countAfter);
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->downloadeddate = storedDate;
    s->downloaded64kcount = storedCount;
    DownloadDialog *dialog = open({offer("down64")});
    click(dialog);
    QCOMPARE(queue()->count(), allowed ? 1 : 0);
    QCOMPARE(toast(), allowed ? QStringLiteral("成功添加音乐下载.") : QStringLiteral("每天只可以下载10首免费低音质歌曲."));
    QCOMPARE(s->downloaded64kcount, countAfter);
    QCOMPARE(s->downloadeddate, QStringLiteral("2026-12-14"));
    // The day is written when it changes, the count at every success.
    if (storedDate != QLatin1String("2026-12-14"))
        QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("downloadeddate")), QStringLiteral("2026-12-14"));
    if (allowed) {
        QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("downloaded64kcount")), QString::number(countAfter));
    } else {
        // A refusal must leave no row in the store either, or the track would turn up in the queue
        // at the next start.
        QVERIFY(!m_env.store()->findMusicDownloadLog(QStringLiteral("12345_64k")));
    }
}

// Uses up the quota with ten real downloads instead of a preset count, then loads the settings
// again. The stored date is yesterday's at first, so the first download also has to start the new
// day.
void tst_SingleDialog::quotaSurvivesRestart()
{
    GlobalVariables::systemSetting->downloadeddate = QStringLiteral("2026-12-13");
    // Ten different tracks, hence ten different keys. The same track again would raise the
    // re-download question instead of counting towards the quota.
    for (int id = 1; id <= 10; ++id) {
        DownloadDialog *dialog = open({offer("down64", QStringLiteral("1"), id)}, id);
        click(dialog);
        QCOMPARE(toast(), QStringLiteral("成功添加音乐下载."));
    }
    QCOMPARE(GlobalVariables::systemSetting->downloaded64kcount, 10);
    // A restart on the same day reads the count back.
    const QString folder = GlobalVariables::systemSetting->download_folder;
    // The memory is wiped before the reload, so a count of 10 afterwards can only have come from
    // the store.
    GlobalVariables::systemSetting->downloaded64kcount = 0;
    GlobalVariables::systemSetting->downloadeddate.clear();
    m_env.store()->getSystemSetting();
    // The test's download folder was not written to the table, so the reload has replaced it.
    // Without this line the eleventh dialog would work with another folder.
    GlobalVariables::systemSetting->download_folder = folder;
    QCOMPARE(GlobalVariables::systemSetting->downloaded64kcount, 10);
    DownloadDialog *dialog = open({offer("down64", QStringLiteral("1"), 11)}, 11);
    click(dialog);
    QCOMPARE(toast(), QStringLiteral("每天只可以下载10首免费低音质歌曲."));
    QCOMPARE(queue()->count(), 10);
}

void tst_SingleDialog::newDayWhoseQueueFailsKeepsTheQuota()
{
    // Yesterday's ten free downloads are used; today's first one fails to
    // be queued (the store refuses the row). After a restart, today still
    // has its ten.
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->downloadeddate = QStringLiteral("2026-12-13");
    s->downloaded64kcount = 10;
    // Puts yesterday's used-up quota in the table too, since the reload below reads from there and
    // not from memory.
    QVERIFY(m_env.store()->updateScript({{QStringLiteral("downloadeddate"), s->downloadeddate},
                                         {QStringLiteral("downloaded64kcount"), 10}}));
    // A TEMP trigger exists only for the connection that created it, so it has to be made on the
    // store's own. It aborts inserts into the queue table alone; the settings can still be
    // written, which is the situation the test needs.
    QSqlQuery refuse(m_env.store()->connection());
    QVERIFY2(refuse.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_queue BEFORE INSERT ON musicdownlog "
                                        "BEGIN SELECT RAISE(ABORT, 'disk full'); END")),
             qPrintable(refuse.lastError().text()));
    DownloadDialog *dialog = open({offer("down64")});
    click(dialog);
    QCOMPARE(toast(), QStringLiteral("添加音乐下载失败."));
    QCOMPARE(queue()->count(), 0);
    QVERIFY(refuse.exec(QStringLiteral("DROP TRIGGER refuse_queue")));

    const QString folder = s->download_folder;
    m_env.store()->getSystemSetting();
    // The pointer is fetched again, so the test does not depend on the reload keeping the same
    // object.
    s = GlobalVariables::systemSetting;
    s->download_folder = folder;
    // Date and count have to change together. Today's date saved beside yesterday's 10 would
    // refuse the member's first free download of the day after a restart.
    QCOMPARE(s->downloadeddate, QStringLiteral("2026-12-14"));
    QCOMPARE(s->downloaded64kcount, 0);
    dialog = open({offer("down64")});
    click(dialog);
    QCOMPARE(toast(), QStringLiteral("成功添加音乐下载."));
    QCOMPARE(queue()->count(), 1);
}

// Only the flag "0" together with a VIP-only code is refused. An empty flag is not read as "not a
// VIP" and goes through to the service, which has the last word.
void tst_SingleDialog::vipGate_data()
{
    QTest::addColumn<QString>("hyvip");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("refused");
    QTest::newRow("not VIP, VIP-only work") << "0" << "12" << true;
    QTest::newRow("empty flag passes") << "" << "12" << false;
    QTest::newRow("not VIP, free work") << "0" << "1" << false;
    QTest::newRow("VIP") << "1" << "5" << false;
}

// Rows that pass the gate are served a refusal by the service, so each row ends in an alert. What
// tells the two apart is the address request: none when the gate stops the purchase, one when it
// lets it through.
void tst_SingleDialog::vipGate()
{
    QFETCH(QString, hyvip);
    QFETCH(QString, code);
    QFETCH(bool, refused);
    GlobalVariables::currentUserInfo->HYVIP = hyvip;
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Refused, {});
    DownloadDialog *dialog = open({offer("down320", code)});
    QSignalSpy chong(dialog, &DownloadDialog::signal_ChongJi);
    // Button 0 of the gate's alert leads to the top-up page, while button 2 merely closes the
    // refusal that comes from the service.
    answerAlert(refused ? 0 : 2);
    click(dialog);
    if (refused) {
        QCOMPARE(m_alerts, QStringList{QStringLiteral(
                               "您还不是VIP会员，不能下载精品、原创、大赛的作品，请先升级VIP会员后再下载。")});
        QCOMPARE(addressRequests(), 0);
        // "充DJ币升VIP会员" leaves for the top-up page.
        QCOMPARE(chong.size(), 1);
        QVERIFY(!dialog->isVisible());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(addressRequests(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
}

// The question depends on the key and so has to be asked for each quality, the free one included.
// One row declines, to show that nothing is touched then.
void tst_SingleDialog::reDownloadOnEveryPath_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("confirm");
    QTest::newRow("64k confirmed") << int(DownloadDialog::Low) << "12345_64k" << true;
    QTest::newRow("320k confirmed") << int(DownloadDialog::High) << "12345_320k" << true;
    QTest::newRow("lossless confirmed") << int(DownloadDialog::Lossless) << "12345_flac" << true;
    QTest::newRow("320k skipped") << int(DownloadDialog::High) << "12345_320k" << false;
}

// Starts with a finished row of the same key and answers the question with 0 to confirm or 1 to
// skip. Skipping must leave the store as it was and ask the service for nothing.
void tst_SingleDialog::reDownloadOnEveryPath()
{
    QFETCH(int, quality);
    QFETCH(QString, key);
    QFETCH(bool, confirm);
    finishedRow(key);
    const QString oldFile = m_env.finalFolder() + QStringLiteral("/old.mp3");
    writeFile(oldFile, "old");
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/again.mp3"))});
    DownloadDialog *dialog = open({offer("down320"), offer("downSQ"), offer("down64")});
    dialog->checkButton(DownloadDialog::Quality(quality))->setChecked(true);
    answerAlert(confirm ? 0 : 1);
    click(dialog);
    QCOMPARE(m_alerts, QStringList{QStringLiteral("您当前要下载的这首已经在下载完成里，是否需要重新下载这首音乐.")});
    if (!confirm) {
        QCOMPARE(addressRequests(), 0);
        QVERIFY(m_env.store()->findMusicDownloadLog(key));
        QCOMPARE(queue()->count(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList{key}, 30000);
    // The finished row is gone, its file stays.
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 0);
    QVERIFY(QFileInfo::exists(oldFile));
    // A confirmed 64k download stays free and makes no address request; the paid qualities are
    // charged again, once.
    QCOMPARE(addressRequests(), quality == DownloadDialog::Low ? 0 : 1);
}

// The re-download question also covers a track that is being fetched at this moment. The running
// task has to be stopped and its files removed before the new row is queued, because both use the
// same key and the work file is named after the key.
void tst_SingleDialog::reDownloadStopsTheQueuedTask()
{
    // The 320k key is downloading, slowly.
    const QString key = QStringLiteral("12345_320k");
    Entity_Music queued = m_env.music(QStringLiteral("slow"));
    queued.musicid = kId;
    queued.musickey = key;
    QVERIFY(m_env.store()->insertMusicDownloadLog(&queued));
    m_env.service().setFile(QStringLiteral("/high/") + queued.upload_url, pattern(200000), "audio/mpeg", 20000);
    // The row was put straight into the store, so the manager has to read it into its queue before
    // the scheduler can make a task of it.
    m_manager->readPlayLists();
    m_scheduler.reset(new DownloadScheduler);
    m_scheduler->updateTaskInfo();
    QCOMPARE(m_scheduler->taskList().size(), 1);
    // Waits until the work file is on disk. Otherwise the check that it has been removed would
    // pass without anything having been removed.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(queued.local_folder), 30000);

    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/fresh.mp3"))});
    DownloadDialog *dialog = open({offer("down320")});
    answerAlert(0);
    click(dialog);
    QCOMPARE(m_alerts.size(), 1);
    // Task, work file, task data file and the old row gone once the
    // purchase has gone through (its answer may come after the click); the
    // new row queued.
    QTRY_VERIFY_WITH_TIMEOUT(m_scheduler->taskList().isEmpty(), 30000);
    QVERIFY(!QFileInfo::exists(queued.local_folder));
    QVERIFY(!QFileInfo::exists(queued.local_folder + QStringLiteral("_mata")));
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList{key}, 30000);
    // The key is the same before and after; the address tells the new row from the old one.
    QCOMPARE(queue()->item(0)->value(PlayListItem::UploadUrl), QStringLiteral("2016/fresh.mp3"));
}

// Three ways for a confirmed purchase to come to nothing. The refusal has no toast because it
// raises an alert instead; the late answer arrives after 2500 ms and so runs into the reply limit.
void tst_SingleDialog::reDownloadKeepsTheRowsUntilBought_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::addColumn<QString>("toastText");
    QTest::newRow("refused") << FakeDownloads::Refused << QString();
    QTest::newRow("server error") << FakeDownloads::ServerError << QStringLiteral("添加下载失败，请稍后再试.");
    QTest::newRow("no answer in time") << FakeDownloads::Late << QStringLiteral("添加下载失败，请稍后再试.");
}

void tst_SingleDialog::reDownloadKeepsTheRowsUntilBought()
{
    // "确定重新下载" on a download the member has, and the purchase does
    // not go through: what they had stays, queued and finished.
    QFETCH(FakeDownloads::Mode, mode);
    QFETCH(QString, toastText);
    const QString key = QStringLiteral("12345_320k");
    finishedRow(key);
    Entity_Music queued = m_env.music(QStringLiteral("waiting"));
    queued.musicid = kId;
    queued.musickey = key;
    QVERIFY(m_env.store()->insertMusicDownloadLog(&queued));
    // The track now has both kinds of row under one key, a finished one and a waiting one, and
    // both must outlast the failed purchase.
    m_manager->readPlayLists();
    QCOMPARE(queuedKeys(), QStringList{key});
    FakeDownloads::serveAddress(m_env.service(), mode, {FakeDownloads::bought(kId, QStringLiteral("2016/again.mp3"))},
                                2500);
    DownloadDialog *dialog = open({offer("down320"), offer("down64")});
    QVERIFY(dialog->checkButton(DownloadDialog::High)->isChecked());
    // Confirms the question; a refusal's alert is then closed.
    m_answerer->answer({0, 2});
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(addressRequests(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget()), 20000);
    if (!toastText.isEmpty())
        QCOMPARE(toast(), toastText);
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 1);
    QVERIFY(m_env.store()->findMusicDownloadLog(key));
    QCOMPARE(queuedKeys(), QStringList{key});

    // Asked again and served this time: the old rows give way to the new one.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/again.mp3"))});
    QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
    // The service counts from the start of the test, so 2 means the failed purchase and one more.
    QTRY_COMPARE_WITH_TIMEOUT(addressRequests(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 0);
    QCOMPARE(queuedKeys(), QStringList{key});
    QVERIFY(queue()->items().first()->value(PlayListItem::UploadUrl).endsWith(QStringLiteral("2016/again.mp3")));
}

// The balances come from the answer and not from the outcome. "Refused" and "accepted, no track"
// both bring 88 although nothing is queued, while a login error, a time-out and a broken
// connection leave the 100 that init() set.
void tst_SingleDialog::answers_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::addColumn<bool>("refuse");     // the connection is refused
    QTest::addColumn<QString>("toastText");
    QTest::addColumn<QString>("alertText");
    QTest::addColumn<QString>("djbi");
    QTest::addColumn<bool>("queued");
    const QString failed = QStringLiteral("添加下载失败，请稍后再试.");
    QTest::newRow("accepted") << FakeDownloads::Accepted << false << "扣币成功，已加入下载。" << "" << "88" << true;
    QTest::newRow("refused") << FakeDownloads::Refused << false << "" << "DJ币不足，请充值。" << "88" << false;
    QTest::newRow("login error") << FakeDownloads::LoginError << false << "" << "登录出错，请重新登录。" << "100"
                                 << false;
    QTest::newRow("connection refused") << FakeDownloads::Accepted << true << failed << "" << "100" << false;
    QTest::newRow("time-out") << FakeDownloads::Late << false << failed << "" << "100" << false;
    QTest::newRow("status 500") << FakeDownloads::ServerError << false << failed << "" << "100" << false;
    QTest::newRow("accepted, no track") << FakeDownloads::NoPlant << false << failed << "" << "88" << false;
}

// Runs one 320k purchase against each kind of answer and checks that toast or alert, balances,
// queue, store and the change to the download tab all tell the same story.
void tst_SingleDialog::answers()
{
    QFETCH(FakeDownloads::Mode, mode);
    QFETCH(bool, refuse);
    QFETCH(QString, toastText);
    QFETCH(QString, alertText);
    QFETCH(QString, djbi);
    QFETCH(bool, queued);
    FakeDownloads::serveAddress(m_env.service(), mode, {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))},
                                2500);
    // The failure is laid over the address route, so the connection is refused even though a good
    // answer is set up there.
    if (refuse)
        m_env.service().setFailure(FakeDownloads::addressPath(), FakeService::Refuse);
    DownloadDialog *dialog = open({offer("down320")});
    QSignalSpy toTab(dialog, &DownloadDialog::signal_ChangeToDownloadTab);
    if (!alertText.isEmpty())
        answerAlert(2);
    click(dialog);
    // The purchase must still be running when the click returns, or the wait on the next line
    // would end before anything had been tried.
    QVERIFY(dialog->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    if (!alertText.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_alerts, QStringList{alertText}, 30000);
    else
        QCOMPARE(toast(), toastText);
    QCOMPARE(GlobalVariables::currentUserInfo->DJbi, djbi);
    // Both balances travel in the same answer: with 88 DJ coins come 6 gold coins, without it the
    // member keeps 10.
    QCOMPARE(GlobalVariables::currentUserInfo->JinBi, djbi == QLatin1String("88") ? QStringLiteral("6")
                                                                                   : QStringLiteral("10"));
    QCOMPARE(queue()->count(), queued ? 1 : 0);
    QCOMPARE(m_env.store()->findMusicDownloadLog(QStringLiteral("12345_320k")), queued);
    QCOMPARE(toTab.size(), queued ? 1 : 0);
}

// Downloads one track in two qualities to the end. The contents differ in length and pattern, so a
// mix-up of work files or targets would show in the checksums.
void tst_SingleDialog::lowThenHighDownloadsBoth()
{
    const QByteArray low = pattern(5000, 1);
    const QByteArray high = pattern(9000, 2);
    FakeDownloads::serveMedia(m_env.service(), QStringLiteral("2016/play.mp3"), low, true);
    FakeDownloads::serveMedia(m_env.service(), QStringLiteral("2016/hq.mp3"), high, false);
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/hq.mp3"))});
    DownloadDialog *first = open({offer("down320"), offer("down64")});
    // 320k is preset when both are offered, so the first dialog has to be switched to 64k. The
    // second is left at its preset.
    first->checkButton(DownloadDialog::Low)->setChecked(true);
    click(first);
    DownloadDialog *second = open({offer("down320"), offer("down64")});
    click(second);
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList({QStringLiteral("12345_64k"), QStringLiteral("12345_320k")}), 30000);
    // Rows leave the queue when they finish, so the target paths are noted before the scheduler
    // starts.
    const QString lowPath = queue()->item(0)->value(PlayListItem::LocalUrl);
    const QString highPath = queue()->item(1)->value(PlayListItem::LocalUrl);
    m_scheduler.reset(new DownloadScheduler);
    // The comma expression calls updateTaskInfo() on each poll, so a row that could not start at
    // first gets another chance until the queue is empty.
    QTRY_VERIFY_WITH_TIMEOUT((m_scheduler->updateTaskInfo(), queue()->count() == 0), 30000);
    QCOMPARE(fileSha(lowPath), sha(low));
    QCOMPARE(fileSha(highPath), sha(high));
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 2);
}

// The answer takes 600 ms, long enough to click again while the first purchase is still running.
// One row and one request must come out of it.
void tst_SingleDialog::twoClicksOneRequest()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Late,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))}, 600);
    DownloadDialog *dialog = open({offer("down320")});
    click(dialog);
    QVERIFY(!dialog->downloadButton()->isEnabled());
    click(dialog);
    // Calls the slot directly, past the disabled button. The slot has to turn a second purchase
    // away on its own, since the button is not the only way to reach it.
    QMetaObject::invokeMethod(dialog, "bntDownload_Click");
    QTRY_COMPARE_WITH_TIMEOUT(queue()->count(), 1, 30000);
    QCOMPARE(addressRequests(), 1);
    QVERIFY(dialog->downloadButton()->isEnabled());
}

// Enter is "立即下载", the one thing the member opened the dialog for,
// wherever the keyboard is; it never leaves for the top-up page instead.
void tst_SingleDialog::enterBuys_data()
{
    QTest::addColumn<bool>("onQuality");
    QTest::addColumn<int>("key");

    QTest::newRow("as opened, Return") << false << int(Qt::Key_Return);
    QTest::newRow("as opened, keypad Enter") << false << int(Qt::Key_Enter);
    QTest::newRow("on the quality choice") << true << int(Qt::Key_Return);
}

// Sends the key to whatever has the focus, as the window system would, and expects a purchase from
// there. The top-up signal must stay silent, because that page would open if its button were the
// one Enter presses.
void tst_SingleDialog::enterBuys()
{
    QFETCH(bool, onQuality);
    QFETCH(int, key);

    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))});
    DownloadDialog *dialog = open({offer("down320")});
    QSignalSpy chong(dialog, &DownloadDialog::signal_ChongJi);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    if (onQuality)
        dialog->checkButton(DownloadDialog::High)->setFocus();
    // QTest::keyClick needs a widget to send to; right after the window becomes active the focus
    // may not have settled yet.
    QTRY_VERIFY(QApplication::focusWidget());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(chong.size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList{QStringLiteral("12345_320k")}, 30000);
    QCOMPARE(addressRequests(), 1);
}

// The repeats are tried from each place the keyboard may be in, including the download button
// itself, where a plain Enter is most certain to buy.
void tst_SingleDialog::heldEnterBuysNothing_data()
{
    QTest::addColumn<int>("focus");   // 0 as opened, 1 the quality choice, 2 the download button
    QTest::addColumn<int>("key");

    QTest::newRow("as opened, Return") << 0 << int(Qt::Key_Return);
    QTest::newRow("as opened, keypad Enter") << 0 << int(Qt::Key_Enter);
    QTest::newRow("on the quality choice") << 1 << int(Qt::Key_Return);
    QTest::newRow("on the download button") << 2 << int(Qt::Key_Return);
}

// A held Enter (the key that opened the dialog on a page's button, still
// down) repeats into the priced dialog: the repeats buy nothing, and the
// member's own next press still does.
void tst_SingleDialog::heldEnterBuysNothing()
{
    QFETCH(int, focus);
    QFETCH(int, key);

    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))});
    DownloadDialog *dialog = open({offer("down320")});
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    if (focus == 1)
        dialog->checkButton(DownloadDialog::High)->setFocus();
    else if (focus == 2)
        dialog->downloadButton()->setFocus();
    QTRY_VERIFY(QApplication::focusWidget());

    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat. QTest::keyClick sends plain presses
        // only, so the repeats are built by hand.
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
    // A count of zero proves something only after work that was started has had the time to reach
    // the service.
    QVERIFY(PoolWait::drained());
    QCOMPARE(addressRequests(), 0);
    QVERIFY(queuedKeys().isEmpty());
    QVERIFY(dialog->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList{QStringLiteral("12345_320k")}, 30000);
    QCOMPARE(addressRequests(), 1);
}

// The main Enter and the one on the keypad are separate key codes in Qt, and code that holds off
// one can miss the other.
void tst_SingleDialog::heldEnterAtTheReDownloadQuestion_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
}

// The Enter that buys a track the member already has raises the question
// at once, while the key is still down: its repeats land on the question
// and buy the track again unless they are held off there.
void tst_SingleDialog::heldEnterAtTheReDownloadQuestion()
{
    QFETCH(int, key);
    const QString finished = QStringLiteral("12345_320k");
    finishedRow(finished);
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/again.mp3"))});
    DownloadDialog *dialog = open({offer("down320")});
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(QApplication::focusWidget());

    const ModalGuard::Expected expected;
    QTest::keyPress(QApplication::focusWidget(), Qt::Key(key));
    // The question must already be there when keyPress() returns. The pointer is a guarded one,
    // because a repeat that got through would close the question and the checks below have to
    // notice that instead of reading a deleted object.
    QPointer<Alert_Dialog> question = dialog->alert();
    QVERIFY(question);
    QTRY_VERIFY(question->isActiveWindow());
    QVERIFY(question->isAncestorOf(QApplication::focusWidget()));
    // Where the key goes: the focus, or the dialog once a repeat has
    // closed the question.
    const auto keyTarget = [dialog] {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus : static_cast<QWidget *>(dialog);
    };
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(keyTarget(), &repeat);
    }
    // The key press is completed with its release, so the next Enter counts as a new one and not
    // as part of the held key.
    QTest::keyRelease(keyTarget(), Qt::Key(key));
    QVERIFY(PoolWait::drained());
    QCOMPARE(addressRequests(), 0);
    QVERIFY(question && question->isVisible());

    // The member's own next Enter answers "取消": still nothing bought, the
    // finished download kept.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(question->cancelButton()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!question || !question->isVisible());
    QVERIFY(PoolWait::drained());
    QCOMPARE(addressRequests(), 0);
    QVERIFY(queuedKeys().isEmpty());
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 1);
}

// Shows the difference between closing and deleting during a purchase. A closed dialog still takes
// in its answer and queues the track; a deleted one can no longer do so, and its answer must go by
// without effect.
void tst_SingleDialog::closedQueuesDestroyedDrops()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Late,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))}, 400);
    DownloadDialog *hidden = open({offer("down320")});
    click(hidden);
    hidden->close();
    QTRY_COMPARE_WITH_TIMEOUT(queue()->count(), 1, 30000);

    // Another track id gives another key, so this purchase raises no question about the one just
    // queued.
    DownloadDialog *gone = open({offer("down320")}, 777);
    click(gone);
    delete gone;
    // The second request does reach the service although its dialog is gone, so the unchanged
    // queue length shows an answer that was dropped and not a request that was never sent.
    QVERIFY(m_env.service().waitForRequests(2, 30000, FakeDownloads::addressPath()));
    QVERIFY(PoolWait::drained());
    QCOMPARE(queue()->count(), 1);
}

// An accepted purchase ends by itself; a refused one stays open until the member has closed its
// alert. The dialog has to last through both.
void tst_SingleDialog::letGoWhileBuying_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::addColumn<QString>("alertText");
    QTest::newRow("accepted") << FakeDownloads::Accepted << "";
    QTest::newRow("refused") << FakeDownloads::Refused << "DJ币不足，请充值。";
}

// Works through a guarded pointer, since the point is when exactly the dialog disappears: not
// before the answer, not while its alert is open, and without fail afterwards.
void tst_SingleDialog::letGoWhileBuying()
{
    // An opener replaces the dialog of a purchase that is still being
    // answered: the answer is handled all the same (the track queued, or
    // the refusal shown until answered), and the dialog goes after it.
    QFETCH(FakeDownloads::Mode, mode);
    QFETCH(QString, alertText);
    FakeDownloads::serveAddress(m_env.service(), mode, {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))},
                                600);
    QPointer<DownloadDialog> dialog = open({offer("down320")});
    click(dialog);
    QVERIFY(dialog->isBusy());
    DialogOwner::retire(dialog);
    // A deletion asked for with deleteLater() waits for the event loop. Sending those events now
    // brings any such deletion forward, so a dialog that was let go too early would be gone on the
    // next line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    // Both kinds of answer set the balance to 88, so this works as the sign that the answer has
    // been handled in either row.
    QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::currentUserInfo->DJbi, QStringLiteral("88"), 30000);
    if (alertText.isEmpty()) {
        QCOMPARE(queuedKeys(), QStringList{QStringLiteral("12345_320k")});
        QVERIFY(m_env.store()->findMusicDownloadLog(QStringLiteral("12345_320k")));
        QCOMPARE(toast(), QStringLiteral("扣币成功，已加入下载。"));
    } else {
        QPointer<Alert_Dialog> alert = qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget());
        QVERIFY(alert);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alert && dialog);
        QCOMPARE(alert->messageText(), alertText);
        QCOMPARE(queue()->count(), 0);
        answerAlert(2);
        QTRY_VERIFY_WITH_TIMEOUT(!alert || !alert->isVisible(), 30000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 30000);
}

// lateMs is how long the service takes and boundMs how long the exit is willing to wait. The
// queued column describes the moment settleCharges() returns, not the end of the test: in the last
// row the track is queued later.
void tst_SingleDialog::exitSettlesThePurchase_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<bool>("queued");
    QTest::newRow("accepted after a while") << FakeDownloads::Late << 600 << 30000 << true;
    QTest::newRow("refused") << FakeDownloads::Refused << 0 << 30000 << false;
    QTest::newRow("slower than the bound") << FakeDownloads::Late << 1000 << 200 << false;
}

// Takes the state directly after settleCharges(), before any event loop has run, so that what it
// finds was done by the call itself.
void tst_SingleDialog::exitSettlesThePurchase()
{
    // The member quits while the service is charging them: the exit waits
    // for the answer, without running the event loop, and queues what was
    // bought in the store, to download at the next start.
    QFETCH(FakeDownloads::Mode, mode);
    QFETCH(int, lateMs);
    QFETCH(int, boundMs);
    QFETCH(bool, queued);
    FakeDownloads::serveAddress(m_env.service(), mode, {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))},
                                lateMs);
    QPointer<DownloadDialog> dialog = open({offer("down320")});
    click(dialog);
    QVERIFY(dialog->isBusy());
    QElapsedTimer clock;
    clock.start();
    const bool settled = PurchaseDialog::settleCharges(boundMs);
    // The wait succeeds when the bound is longer than the delay: 30000 against 600 or 0 settles,
    // 200 against 1000 does not. A new row has to keep the two well apart, or the result depends
    // on the speed of the machine.
    QCOMPARE(settled, boundMs > lateMs);
    QVERIFY(dialog);
    QCOMPARE(dialog->isBusy(), !settled);
    // Store and queue are checked separately. The store is what counts for the next start, the
    // queue for a program that goes on running.
    QCOMPARE(bool(m_env.store()->findMusicDownloadLog(QStringLiteral("12345_320k"))), queued);
    QCOMPARE(queuedKeys(), queued ? QStringList{QStringLiteral("12345_320k")} : QStringList());
    if (settled) {
        QCOMPARE(GlobalVariables::currentUserInfo->DJbi, QStringLiteral("88"));
    } else {
        // Given up within its bound; the answer, when it comes, is handled
        // as ever while the program still runs.
        QVERIFY2(clock.elapsed() < lateMs, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
        QCOMPARE(queuedKeys(), QStringList{QStringLiteral("12345_320k")});
    }
    // With nothing running, nothing to wait for.
    QVERIFY(PurchaseDialog::settleCharges(0));
    // The refusal leaves an alert open that nobody answers in this test; left alone, it would
    // still be modal when the next one begins.
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
}

// "the same member again" signs in with 5 DJ coins and must end at 88, while another member keeps
// the 5. The row shows that the answer is matched by member name and not by the session in which
// it was asked for.
void tst_SingleDialog::answerAfterTheMemberChanged_data()
{
    QTest::addColumn<QString>("next");   // who is signed in when the answer comes
    QTest::addColumn<QString>("djbi");   // the record's DJ coins then
    QTest::newRow("signed out") << "" << "";
    QTest::newRow("another member") << "other" << "5";
    QTest::newRow("the same member again") << "member" << "88";
}

// Changes the member between the request and its answer. The track belongs to the queue and
// arrives in all three rows; only the member record depends on who is signed in.
void tst_SingleDialog::answerAfterTheMemberChanged()
{
    QFETCH(QString, next);
    QFETCH(QString, djbi);
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Late,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))}, 600);
    DownloadDialog *dialog = open({offer("down320")});
    click(dialog);
    QVERIFY(dialog->isBusy());
    MemberSession *session = MemberSession::instance();
    session->signOut();
    if (!next.isEmpty()) {
        Entity_Userinfo member;
        member.HYname = next;
        member.HYVIP = QStringLiteral("0");
        member.DJbi = QStringLiteral("5");
        member.JinBi = QStringLiteral("1");
        session->signIn(member);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    // What was bought is queued whoever is signed in now; the balances
    // are those of the member who bought, and reach nobody else's record.
    QCOMPARE(queuedKeys(), QStringList{QStringLiteral("12345_320k")});
    const Entity_Userinfo &now = session->member();
    QCOMPARE(now.HYname, next);
    QCOMPARE(now.DJbi, djbi);
    // The VIP flag follows the same rule as the coins. The new sign-in sets "0", and it becomes
    // "1" only where the answer belongs to the member now signed in.
    QCOMPARE(now.HYVIP, next.isEmpty() ? QString() : (djbi == QLatin1String("88") ? QStringLiteral("1")
                                                                                  : QStringLiteral("0")));
}

// Exactly one trailing slash is taken off, so a path ending in two keeps one of them. The start of
// each path is only a marker that the test replaces by its own temporary folder.
void tst_SingleDialog::folderRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "/tmp/sv/a" << "/tmp/sv/a";
    QTest::newRow("trailing slash") << "/tmp/sv/a/" << "/tmp/sv/a";
    QTest::newRow("two slashes") << "/tmp/sv/a//" << "/tmp/sv/a/";
}

// The typed folder passes through two ways in. The download click uses it for this run and creates
// the folders, while the folder button also saves it. Both strip the path in the same way.
void tst_SingleDialog::folderRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const QString base = QFileInfo(m_env.workFolder()).path();
    typed.replace(QStringLiteral("/tmp/sv"), base);
    stored.replace(QStringLiteral("/tmp/sv"), base);
    DownloadDialog *dialog = open({offer("down64")});
    // The download click: in memory only.
    dialog->folderBox()->setEditText(typed);
    click(dialog);
    QCOMPARE(GlobalVariables::systemSetting->download_folder, stored);
    QVERIFY(QFileInfo(GlobalVariables::folder_root_music_64k).isDir());
    QVERIFY(m_env.store()->getSystemSettingField(QStringLiteral("download_folder")) != stored);

    // "更改目录": in memory and in the table; remembered as chosen.
    DownloadDialog *second = open({offer("down64")}, 222);
    PurchaseDialog::directoryChooser = [typed](QWidget *, const QString &) { return typed; };
    QTest::mouseClick(second->changeFolderButton(), Qt::LeftButton);
    // The box keeps the text as it was chosen, slash included. Only the setting is trimmed, so the
    // two may differ by that character.
    QCOMPARE(second->folderBox()->currentText(), typed);
    QCOMPARE(GlobalVariables::systemSetting->download_folder, stored);
    QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("download_folder")), stored);
    QStringList remembered;
    // The list and the entries in it belong to the caller, which deletes both.
    QList<Entity_Folder *> *folders = m_env.store()->getPsyFolderList();
    for (const Entity_Folder *folder : *folders)
        remembered << folder->folder_name;
    qDeleteAll(*folders);
    delete folders;
    QVERIFY(remembered.contains(typed));
    // A cancelled chooser changes nothing.
    PurchaseDialog::directoryChooser = [](QWidget *, const QString &) { return QString(); };
    QTest::mouseClick(second->changeFolderButton(), Qt::LeftButton);
    QCOMPARE(second->folderBox()->currentText(), typed);

    // No folder at all.
    second->folderBox()->setEditText(QString());
    click(second);
    QCOMPARE(toast(), QStringLiteral("请选择下载目录."));
}

// The unsaved row matters as much as the saved one: text typed into the options and then abandoned
// must not reach the dialog underneath.
void tst_SingleDialog::folderSavedInTheOptions_data()
{
    QTest::addColumn<bool>("save");
    QTest::newRow("saved") << true;
    QTest::newRow("closed unsaved") << false;
}

// "下载设置" over the dialog: a folder saved there is the one the next
// download goes to, and the one the options show the next time.
void tst_SingleDialog::folderSavedInTheOptions()
{
    QFETCH(bool, save);
    const QString before = GlobalVariables::systemSetting->download_folder;
    const QString moved = QFileInfo(m_env.workFolder()).path() + QStringLiteral("/moved");
    DownloadDialog *dialog = open({offer("down64")});
    QCOMPARE(dialog->folderBox()->currentText(), before);

    // The dialog finds its options window through an owner object. This local one builds a real
    // SettingDialog on demand, and live() then gives the test the instance that the click has
    // opened.
    DialogOwner owner;
    owner.setMaker(DialogOwner::Setting, [](QWidget *parent, const QStringList &) {
        auto *settings = new SettingDialog(parent);
        settings->setAutostart(nullptr);
        return settings;
    });
    dialog->setDialogOwner(&owner);
    QTest::mouseClick(dialog->settingButton(), Qt::LeftButton);
    QPointer<SettingDialog> settings = owner.live<SettingDialog>(DialogOwner::Setting);
    QVERIFY(settings);
    settings->downloadFolderEdit()->setText(moved);
    if (save)
        QTest::mouseClick(settings->saveButton(), Qt::LeftButton);
    // Runs in both rows. After a save the window may already be on its way out, which is why the
    // wait below accepts a deleted window as well as a hidden one.
    QTest::mouseClick(settings->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!settings || !settings->isVisible());

    const QString expected = save ? moved : before;
    QCOMPARE(dialog->folderBox()->currentText(), expected);
    click(dialog);
    QCOMPARE(GlobalVariables::systemSetting->download_folder, expected);
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys().size(), 1, 20000);
    // The queued target is the proof that counts: the 64k subfolder has to lie under the folder
    // saved, not under the one that was set when the dialog opened.
    QCOMPARE(queue()->item(0)->value(PlayListItem::LocalUrl), expected + QStringLiteral("/music/64k/play.mp3"));
    // The owner is a local variable and the dialog lives on in the host until cleanup(), so the
    // dialog must let go of it before the function ends.
    dialog->setDialogOwner(nullptr);
}

// A folder that does not exist is treated like an empty field, and the chooser starts in the music
// folder for both.
void tst_SingleDialog::changeFolderOpensAtTheFolderShown_data()
{
    QTest::addColumn<QString>("shown");   // "work" stands for the test's folder
    QTest::addColumn<bool>("atShown");    // else the music folder
    QTest::newRow("folder in use") << "work" << true;
    QTest::newRow("folder missing") << "work/never made" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_SingleDialog::changeFolderOpensAtTheFolderShown()
{
    QFETCH(QString, shown);
    QFETCH(bool, atShown);
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Makes sure the fallback really exists, so that the last two rows do not depend on how the
    // machine is set up.
    QVERIFY(QDir().mkpath(music));
    const QString work = QFileInfo(m_env.workFolder()).path();
    QVERIFY(QFileInfo(work).isDir());
    shown.replace(QStringLiteral("work"), work);
    DownloadDialog *dialog = open({offer("down64")});
    dialog->folderBox()->setEditText(shown);
    QString opened;
    // Notes the start folder it is given and answers like a cancelled chooser. The text in the box
    // must therefore come out unchanged, even where it names a folder that is missing.
    PurchaseDialog::directoryChooser = [&opened](QWidget *, const QString &startFolder) {
        opened = startFolder;
        return QString();
    };
    QTest::mouseClick(dialog->changeFolderButton(), Qt::LeftButton);
    QCOMPARE(opened, atShown ? work : music);
    QCOMPARE(dialog->folderBox()->currentText(), shown);
}

// Two rows because the danger comes in two forms. With the program's own chooser the file dialog
// may go down together with its parent; with the other a folder is still returned after the dialog
// has gone, and the caller has to discard it.
void tst_SingleDialog::dialogDeletedWhileChoosingTheFolder_data()
{
    QTest::addColumn<bool>("programChooser");
    QTest::newRow("the program's chooser") << true;
    QTest::newRow("a chooser answering a folder") << false;
}

// The dialog goes while its folder chooser is open (a sign-out, the window
// closing): nothing reads it after the chooser, and the folder chosen goes
// with it.
void tst_SingleDialog::dialogDeletedWhileChoosingTheFolder()
{
    QFETCH(bool, programChooser);
    const QString before = GlobalVariables::systemSetting->download_folder;
    const QString stored = m_env.store()->getSystemSettingField(QStringLiteral("download_folder"));
    const QString chosen = QFileInfo(m_env.workFolder()).path();
    QPointer<DownloadDialog> dialog = open({offer("down64")});
    const ModalGuard::Expected expected;
    QTimer poll;
    if (programChooser) {
        PurchaseDialog::directoryChooser = m_programChooser;
        // The click below does not return while the chooser is open, so the deletion has to come
        // from a timer that the chooser's own event loop runs. It polls because the file dialog
        // takes an unknown time to appear.
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *chooser = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (chooser && chooser->isVisible() && dialog) {
                poll.stop();
                delete dialog.data();
            }
        });
        poll.start();
    } else {
        PurchaseDialog::directoryChooser = [&dialog, chosen](QWidget *, const QString &) {
            // Stands in for a modal chooser: the nested loop runs the deletion while the click
            // handler is still on the stack, and only then is a folder returned to it.
            QEventLoop loop;
            QTimer::singleShot(0, &loop, [&] {
                delete dialog.data();
                loop.quit();
            });
            loop.exec();
            return chosen;
        };
    }
    QTest::mouseClick(dialog->changeFolderButton(), Qt::LeftButton);
    QVERIFY(!dialog);
    QVERIFY(!qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
    QCOMPARE(GlobalVariables::systemSetting->download_folder, before);
    QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("download_folder")), stored);
}

// Follows the list of remembered folders through its life: the first entry made by the program, a
// second one added, one chosen, and one removed. Both the list and the table have to agree at the
// end.
void tst_SingleDialog::folderRows()
{
    // An empty table offers the application-data folder, and stores it.
    DownloadDialog *dialog = open({offer("down64")});
    QCOMPARE(dialog->folderList()->count(), 1);
    // The list items carry no text of their own. What the member reads is in the AccountItem
    // widget laid over each one, so that is where the test looks too.
    auto rowText = [](DownloadDialog *d, int i) {
        return qobject_cast<AccountItem *>(d->folderList()->itemWidget(d->folderList()->item(i)))->getAccountNumber();
    };
    QCOMPARE(rowText(dialog, 0), GlobalVariables::folder_root);
    Entity_Folder extra;
    extra.folder_name = QStringLiteral("/music/extra/");
    QVERIFY(m_env.store()->insertPsyFolder(&extra) > 0);
    dialog = open({offer("down64")});
    // Two rows although the test inserted one: the folder offered by the first dialog was stored
    // then. The newest comes first, so the inserted folder is row 0 and the program's own is row
    // 1.
    QCOMPARE(dialog->folderList()->count(), 2);
    QCOMPARE(rowText(dialog, 0), QStringLiteral("/music/extra/"));

    // Choosing a row stores its path unchanged.
    auto *row = qobject_cast<AccountItem *>(dialog->folderList()->itemWidget(dialog->folderList()->item(0)));
    // Emits the row's signal directly, as a choice in the list would. The trailing slash stays in
    // the setting here, unlike a folder taken through the folder button, which loses one slash.
    emit row->showAccount(QStringLiteral("/music/extra/"), QStringLiteral("2"));
    QCOMPARE(GlobalVariables::systemSetting->download_folder, QStringLiteral("/music/extra/"));
    QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("download_folder")), QStringLiteral("/music/extra/"));
    QCOMPARE(dialog->folderBox()->currentText(), QStringLiteral("/music/extra/"));

    // The current folder cannot go; another one goes from list and table.
    emit row->removeAccount(QStringLiteral("/music/extra/"));
    QCOMPARE(toast(), QStringLiteral("不能刪除当前目录."));
    QCOMPARE(dialog->folderList()->count(), 2);
    QTest::mouseClick(qobject_cast<AccountItem *>(dialog->folderList()->itemWidget(dialog->folderList()->item(1)))
                          ->deleteButton(),
                      Qt::LeftButton);
    QCOMPARE(dialog->folderList()->count(), 1);
    QList<Entity_Folder *> *folders = m_env.store()->getPsyFolderList();
    QCOMPARE(folders->size(), 1);
    qDeleteAll(*folders);
    delete folders;
}

// Return in the field must change nothing, while the arrow keys choose a row. Both the closed box
// and the open drop-down are covered, since QComboBox handles their keys in different places.
void tst_SingleDialog::folderRowsByKeyboard_data()
{
    QTest::addColumn<bool>("inDropDown");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("choosesTheRow");

    QTest::newRow("Return in the field") << false << QList<int>{Qt::Key_Return} << false;
    QTest::newRow("keypad Enter in the field") << false << QList<int>{Qt::Key_Enter} << false;
    QTest::newRow("Down on the closed box") << false << QList<int>{Qt::Key_Down} << true;
    QTest::newRow("Down and Return in the drop-down") << true << QList<int>{Qt::Key_Down, Qt::Key_Return} << true;
}

// The rows are widgets over rows without text: what the keyboard does in the
// box must neither add a row nor empty the field.
void tst_SingleDialog::folderRowsByKeyboard()
{
    QFETCH(bool, inDropDown);
    QFETCH(QList<int>, keys);
    QFETCH(bool, choosesTheRow);

    Entity_Folder extra;
    extra.folder_name = QStringLiteral("/music/extra");
    QVERIFY(m_env.store()->insertPsyFolder(&extra) > 0);
    const QString shown = GlobalVariables::systemSetting->download_folder;
    DownloadDialog *dialog = open({offer("down64")});
    QComboBox *box = dialog->folderBox();
    // Counted after the dialog has filled its list. By default an editable QComboBox adds the
    // typed text as a new row on Enter, and this number would show it.
    const int rows = dialog->folderList()->count();
    QCOMPARE(box->currentText(), shown);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    typeIntoComboBox(box, inDropDown, keys);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(dialog->folderList()->count(), rows);
    // The inserted folder is the newest and so the first row, which one Down reaches. In the rows
    // that choose nothing the field has to keep the folder it opened with.
    const QString wanted = choosesTheRow ? QStringLiteral("/music/extra") : shown;
    QCOMPARE(box->currentText(), wanted);
    QCOMPARE(GlobalVariables::systemSetting->download_folder, wanted);
    if (choosesTheRow)
        QCOMPARE(m_env.store()->getSystemSettingField(QStringLiteral("download_folder")), wanted);
}

// The last part of the decoded address becomes the file name. "a%2F..%2Fb.mp3" decodes to
// "a/../b.mp3" and gives "b.mp3"; the NUL in "x%00y.mp3" is dropped, giving "xy.mp3". Where
// nothing usable is left, as with an empty address, "." or "..", the key with ".mp3" takes its
// place.
void tst_SingleDialog::fileNames_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << "" << "12345_320k.mp3";
    QTest::newRow("dot") << "2016/." << "12345_320k.mp3";
    QTest::newRow("dot dot") << "2016/.." << "12345_320k.mp3";
    QTest::newRow("encoded climb") << "2016/a%2F..%2Fb.mp3" << "b.mp3";
    QTest::newRow("NUL") << "2016/x%00y.mp3" << "xy.mp3";
    QTest::newRow("another track's name") << "2017/play.mp3" << "play.mp3";
}

// The address is the service's text, so the whole path is compared and not just its end: a name
// that climbed out of the 320k folder would show as a different path.
void tst_SingleDialog::fileNames()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted, {FakeDownloads::bought(kId, address)});
    DownloadDialog *dialog = open({offer("down320")});
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(queue()->count(), 1, 30000);
    const QString path = queue()->item(0)->value(PlayListItem::LocalUrl);
    QCOMPARE(path, GlobalVariables::folder_root_music_320k + QLatin1Char('/') + name);
    QVERIFY(DownloadPaths::hasSafeFileName(path));
}

// The title is the service's; however long, the whole of it shows, and
// the dialog's own parts stay where the member can reach them.
void tst_SingleDialog::longTitleKeepsTheDialogInView_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("words") << QStringLiteral("Extended Club Mix of the Summer Dance Collection ").repeated(4).trimmed();
    QTest::newRow("Chinese") << QStringLiteral("夜店舞曲串烧超长版本之夏日舞曲精选合集").repeated(10);
    QTest::newRow("both") << QStringLiteral("DJ小宇 - 2024 夜店 Club Remix 车载串烧 ").repeated(6).trimmed();
    // This row and the two after it have no space to wrap at, which is where a label would widen
    // the dialog instead of growing in height.
    QTest::newRow("no spaces") << QStringLiteral("Remix_").repeated(20);
    QTest::newRow("digits and letters") << QStringLiteral("DJ2024ab").repeated(15);
    QTest::newRow("address") << QStringLiteral("http://dj.example.com/") + QStringLiteral("club-mix").repeated(12);
}

void tst_SingleDialog::longTitleKeepsTheDialogInView()
{
    QFETCH(QString, title);
    // Builds the offer by hand, because offer() puts in a fixed title.
    FakeDownloads::servePrices(m_env.service(), false, {Offer{QStringLiteral("down320"), FakeDownloads::price(kId, title, QStringLiteral("1"))}});
    DownloadDialog *dialog = openPriced();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QLabel *label = dialog->titleLabel();
    QCOMPARE(label->text(), title);

    // All of the title fits its label, within the dialog's width.
    QTRY_VERIFY2(label->width() >= label->minimumSizeHint().width(), qPrintable(QStringLiteral("%1 < %2").arg(label->width()).arg(label->minimumSizeHint().width())));
    // The height a wrapping label needs depends on the width it was given, so heightForWidth() is
    // asked; a label that does not wrap is measured by its size hint.
    QVERIFY(label->height() >= (label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height()));
    const QRect titleRect(label->mapTo(dialog, QPoint(0, 0)), label->size());
    // QRect::right() is the last pixel inside the rectangle, left + width - 1, so it has to be
    // less than the dialog's width and not merely equal to it.
    QVERIFY2(titleRect.left() >= 0 && titleRect.right() < dialog->width(),
             qPrintable(QStringLiteral("%1..%2 in %3").arg(titleRect.left()).arg(titleRect.right()).arg(dialog->width())));
    // The download button stays in sight.
    auto *button = dialog->downloadButton();
    const QRect buttonRect(button->mapTo(dialog, QPoint(0, 0)), button->size());
    QVERIFY2(dialog->rect().contains(buttonRect),
             qPrintable(QStringLiteral("%1,%2 in %3x%4").arg(buttonRect.x()).arg(buttonRect.y()).arg(dialog->width()).arg(dialog->height())));
}

// The picture is wider than its place: 120 by 30 pixels go in and the label must still measure 100
// by 30 afterwards, so the service's picture does not push the layout about.
void tst_SingleDialog::spectrumPicture()
{
    QImage picture(120, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    m_env.service().setFile(QStringLiteral("/high/tupu/12345.png"), png, "image/png");
    DownloadDialog *dialog = open({offer("down320")});
    // The picture has a request of its own, which may be answered after the dialog has stopped
    // being busy.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->spectrumLabel()->pixmap(Qt::ReturnByValue).isNull(), 30000);
    QCOMPARE(dialog->spectrumLabel()->size(), QSize(100, 30));
}

// The media server's picture is read like any picture from outside: one
// whose header claims a side longer than any the program reads is not
// decoded (a few kilobytes can claim gigabytes of pixels).
void tst_SingleDialog::oversizedSpectrumPictureIsNotShown()
{
    const QString path = QStringLiteral("/high/tupu/12345.png");
    // Only the width is out of range; a height of 30 is that of the ordinary picture in
    // spectrumPicture(). One side too long has to be enough for a refusal.
    m_env.service().setFile(path, HugePicture::monoPng(5000, 30), "image/png");
    DownloadDialog *dialog = open({offer("down320")});
    // Counts the replies for this picture that still hang below the dialog. Other requests of the
    // dialog are left out by comparing the path.
    const auto pictureReplies = [dialog, path] {
        int count = 0;
        for (QNetworkReply *reply : dialog->findChildren<QNetworkReply *>()) {
            if (reply->url().path() == path)
                ++count;
        }
        return count;
    };
    // Asked for, and its answer taken in: the reply goes once it is read.
    QTRY_VERIFY_WITH_TIMEOUT(!m_env.service().requestsFor(path).isEmpty(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(pictureReplies(), 0, 30000);
    QVERIFY(dialog->spectrumLabel()->pixmap(Qt::ReturnByValue).isNull());
}

// The member's band and the folder row keep their buttons legible.
void tst_SingleDialog::greenButtonsReadable()
{
    auto plainAgain = Readability::programStyle();
    DownloadDialog *dialog = open({offer("down320")});
    GreenButtons::verifyReadable(*dialog);
}

// LOCAL, WEB and CACHE are markers for paths known only at run time. In the second row the web
// address stands behind a "#" and so is only the fragment of a file address; a check that merely
// searched the text for "http" would be taken in by it.
void tst_SingleDialog::memberPictureOnlyFromTheWeb_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("shown");

    // The member record's picture address is the service's text (or a
    // page's): a local file it names is never opened, whatever it is
    // dressed as; a web picture is shown from its stored copy or fetched.
    QTest::newRow("local path") << QStringLiteral("LOCAL") << QStringLiteral(":/sysButton/user");
    QTest::newRow("file address with a web address inside")
        << QStringLiteral("file://LOCAL#http://pictures.example/face.png") << QStringLiteral(":/sysButton/user");
    QTest::newRow("web picture stored") << QStringLiteral("WEB/stored.png") << QStringLiteral("CACHE/stored.png");
    QTest::newRow("web picture not stored") << QStringLiteral("WEB/fresh.png") << QStringLiteral("WEB/fresh.png");
}

// The local file is a real, readable picture, so if the dialog did open it nothing else would stop
// it from being shown. The avatar's picture name then tells which source was taken.
void tst_SingleDialog::memberPictureOnlyFromTheWeb()
{
    QFETCH(QString, address);
    QFETCH(QString, shown);

    QTemporaryDir pictures;
    QVERIFY(pictures.isValid());
    QImage face(8, 8, QImage::Format_RGB32);
    face.fill(Qt::red);
    const QString local = pictures.filePath(QStringLiteral("private.png"));
    QVERIFY(face.save(local));
    const QString cache = pictures.filePath(QStringLiteral("cache"));
    QVERIFY(QDir().mkpath(cache));
    QVERIFY(face.save(cache + QStringLiteral("/stored.png")));
    const QString web = m_env.service().baseUrl() + QStringLiteral("/pictures");
    // Takes its text by value, since replace() changes the string it is called on and the row's
    // own text is needed as it was.
    const auto fill = [&](QString text) {
        return text.replace(QLatin1String("LOCAL"), local).replace(QLatin1String("CACHE"), cache).replace(QLatin1String("WEB"), web);
    };

    const QString savedCache = GlobalVariables::folder_root_images_cache;
    GlobalVariables::folder_root_images_cache = cache;
    GlobalVariables::currentUserInfo->homeImg = fill(address);
    DownloadDialog *dialog = open({offer("down320")});
    // The address is settled while the dialog opens, so both globals can be put back at once. This
    // comes before the comparison because a failing QCOMPARE returns, and init() does not reset
    // these two.
    GlobalVariables::folder_root_images_cache = savedCache;
    GlobalVariables::currentUserInfo->homeImg.clear();
    QCOMPARE(dialog->avatar()->picName(), fill(shown));
}


// All three qualities are offered so that each radio button takes part; a hidden one would be left
// out of the tab order and go unchecked.
void tst_SingleDialog::keyboardReachesEveryControl()
{
    // Tab and Shift+Tab reach every control a mouse can use; the title
    // bar's close picture stays out (Escape closes).
    DownloadDialog *dialog = open({offer("down320"), offer("downSQ"), offer("down64")});
    QVERIFY(TabChain::openWithFocus(dialog));
    TabChain::checkNothingLeftOut(dialog, dialog->downloadButton(), dialog->closeButton());
    if (QTest::currentTestFailed())
        return;
    dialog->close();
}

// The body scrolls inside its area, so Tab stops on the area for the arrow
// and page keys; the stop shows a ring like a button's, and a click on the
// body does not move the focus (and the ring) there.
void tst_SingleDialog::bodyScrollStopShowsItsRing()
{
    DownloadDialog *dialog = open({offer("down320")});
    QVERIFY(TabChain::openWithFocus(dialog));
    auto *area = dialog->findChild<QScrollArea *>();
    QVERIFY(area);
    QVERIFY(TabChain::reaches(TabChain::walk(Qt::Key_Tab), area));
    TabChain::checkRingShows(area);
    if (QTest::currentTestFailed())
        return;

    QVERIFY(TabChain::moveTo(area));
    QScrollBar *bar = area->verticalScrollBar();
    // If the body fitted its area there would be nothing to scroll, and the Page Down check below
    // could not tell a working key from a dead one.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(area, Qt::Key_PageDown);
    QTRY_VERIFY(bar->value() > 0);

    QVERIFY(TabChain::moveTo(dialog->downloadButton()));
    // A point 5 pixels in from the lower left corner of the visible part, converted to the body's
    // own coordinates, which differ from the viewport's by the distance scrolled. The next line
    // makes sure no control lies there to take the click.
    const QPoint blank = area->widget()->mapFrom(area->viewport(), QPoint(5, area->viewport()->height() - 5));
    QVERIFY(!area->widget()->childAt(blank));
    QTest::mouseClick(area->widget(), Qt::LeftButton, Qt::NoModifier, blank);
    QCOMPARE(QApplication::focusWidget(), TabChain::focusTarget(dialog->downloadButton()));
}

// The only offer is 64k, which is then preset, so Space alone is enough for a purchase and no
// address has to be served.
void tst_SingleDialog::spaceDownloads()
{
    // Space on the focused download picture buys as a click does.
    DownloadDialog *dialog = open({offer("down64")});
    QVERIFY(TabChain::openWithFocus(dialog));
    QVERIFY(TabChain::moveTo(dialog->downloadButton()));
    QSignalSpy clicked(dialog->downloadButton(), &QAbstractButton::clicked);
    QTest::keyClick(dialog->downloadButton(), Qt::Key_Space);
    QTRY_COMPARE(clicked.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(queue()->count(), 1, 20000);
    QCOMPARE(toast(), QStringLiteral("成功添加音乐下载."));
}

// The same five buttons appear in the other green button tests; a new one in the dialog has to be
// added to each table and to the list of spies in enterBuysAgainAfterAFailedPurchase().
void tst_SingleDialog::pressLeavesNoFocusOnGreenButton_data()
{
    QTest::addColumn<GreenButtonOf>("button");
    QTest::newRow("top-up") << &PurchaseDialog::chongButton;
    QTest::newRow("gold coins") << &PurchaseDialog::jinBiButton;
    QTest::newRow("change member") << &PurchaseDialog::changeUserButton;
    QTest::newRow("change folder") << &PurchaseDialog::changeFolderButton;
    QTest::newRow("download options") << &PurchaseDialog::settingButton;
}

// Enter belongs to the download picture whatever has the focus, so a green
// button must not keep the focus, and with it its ring, after the mouse
// has been on it: the ring would name it as what Enter presses while Enter
// buys. Pressed and slid off, the button opens nothing and the focus stays
// where it was; Tab still reaches it.
void tst_SingleDialog::pressLeavesNoFocusOnGreenButton()
{
    QFETCH(GreenButtonOf, button);
    DownloadDialog *dialog = open({offer("down320")});
    QVERIFY(TabChain::openWithFocus(dialog));
    // Noted before the mouse touches anything: the helper compares the focus after the press with
    // this widget, not with a fixed one.
    QWidget *before = QApplication::focusWidget();
    QVERIFY(before);
    TabChain::checkPressSlidOffKeepsFocus((dialog->*button)(), before);
}

// Each button is tried with at least one of the two Enter keys, and "change member" with both.
void tst_SingleDialog::enterPressesTheGreenButtonWithTheRing_data()
{
    QTest::addColumn<GreenButtonOf>("button");
    QTest::addColumn<int>("key");
    QTest::newRow("top-up, Return") << &PurchaseDialog::chongButton << int(Qt::Key_Return);
    QTest::newRow("gold coins, Return") << &PurchaseDialog::jinBiButton << int(Qt::Key_Return);
    QTest::newRow("change member, Return") << &PurchaseDialog::changeUserButton << int(Qt::Key_Return);
    QTest::newRow("change member, keypad Enter") << &PurchaseDialog::changeUserButton << int(Qt::Key_Enter);
    QTest::newRow("change folder, Return") << &PurchaseDialog::changeFolderButton << int(Qt::Key_Return);
    QTest::newRow("download options, keypad Enter") << &PurchaseDialog::settingButton << int(Qt::Key_Enter);
}

// Tab puts the ring on a green button: Enter then presses that button, as
// Space does, and buys nothing; held, it presses nothing at all.
void tst_SingleDialog::enterPressesTheGreenButtonWithTheRing()
{
    QFETCH(GreenButtonOf, button);
    QFETCH(int, key);
    // A purchase would succeed if one were started, so Enter reaching the download button by
    // mistake shows up both as a request and as a queued row.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))});
    DownloadDialog *dialog = nullptr;
    QPushButton *green = nullptr;
    tabToGreen(button, &dialog, &green);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy clicked(green, &QAbstractButton::clicked);
    // The repeats come before the real press on purpose: at this point the button has seen no
    // first press, as when the key was already down while the focus arrived.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(green, &repeat);
    }
    QCOMPARE(clicked.count(), 0);

    QTest::keyClick(green, Qt::Key(key));
    QCOMPARE(clicked.count(), 1);
    QVERIFY(PoolWait::drained());
    QCOMPARE(addressRequests(), 0);
    QVERIFY(queuedKeys().isEmpty());
}

// The two failures end differently. The toast leaves the dialog active all the time, while the
// alert takes the active window away and has to give it back.
void tst_SingleDialog::enterBuysAgainAfterAFailedPurchase_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::newRow("status 500, toast") << FakeDownloads::ServerError;
    QTest::newRow("refused, alert closed") << FakeDownloads::Refused;
}

// Tabbed to "立即下载", Enter buys and the purchase fails. The button is
// disabled while the request runs, yet the keys come back to it with the
// answer: Enter buys again, as the toast or the alert invites, and presses
// no other button.
void tst_SingleDialog::enterBuysAgainAfterAFailedPurchase()
{
    QFETCH(FakeDownloads::Mode, mode);
    const bool alert = mode == FakeDownloads::Refused;
    FakeDownloads::serveAddress(m_env.service(), mode, {FakeDownloads::bought(kId, QStringLiteral("2016/b.mp3"))});
    DownloadDialog *dialog = open({offer("down320")});
    QVERIFY(TabChain::openWithFocus(dialog));
    QVERIFY(TabChain::moveTo(dialog->downloadButton()));
    // QSignalSpy is a QObject and cannot be copied, so the vector holds pointers. The spies watch
    // over both purchases and are read once at the end.
    std::vector<std::unique_ptr<QSignalSpy>> greens;
    for (QPushButton *green : {dialog->chongButton(), dialog->jinBiButton(), dialog->changeUserButton(),
                               dialog->changeFolderButton(), dialog->settingButton()})
        greens.emplace_back(new QSignalSpy(green, &QAbstractButton::clicked));

    // Two rounds, because the first Enter has the focus from Tab while the second depends on the
    // focus having come back by itself. The request total must equal the number of the round.
    for (int purchase = 1; purchase <= 2; ++purchase) {
        if (alert)
            answerAlert(2);
        // Sent to whatever has the focus and not to the download button, so a focus that has
        // wandered to a green button would press that one and be caught by its spy.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(addressRequests(), purchase, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
        if (alert) {
            QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget()), 20000);
            // Makes the dialog the active window again after its alert has closed, since an
            // offscreen or bare display may have no window manager to do so. Which widget then has
            // the focus is left to the dialog.
            QApplication::setActiveWindow(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
        }
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(dialog->downloadButton()));
        // A default button that is disabled can lose its role to another one; it has to be the
        // default again once it is enabled.
        QVERIFY(dialog->downloadButton()->isDefault());
    }
    for (const auto &spy : greens)
        QCOMPARE(spy->count(), 0);
    QVERIFY(queuedKeys().isEmpty());
}

// The last row moves the focus away between press and release, which must cancel the action
// instead of postponing it.
void tst_SingleDialog::heldEnterOnGreenButtonOpensOnRelease_data()
{
    QTest::addColumn<GreenButtonOf>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusLeaves");
    QTest::newRow("top-up, Return") << &PurchaseDialog::chongButton << int(Qt::Key_Return) << false;
    QTest::newRow("gold coins, keypad Enter") << &PurchaseDialog::jinBiButton << int(Qt::Key_Enter) << false;
    QTest::newRow("change member, Return") << &PurchaseDialog::changeUserButton << int(Qt::Key_Return) << false;
    QTest::newRow("change folder, Return") << &PurchaseDialog::changeFolderButton << int(Qt::Key_Return) << false;
    QTest::newRow("download options, Return") << &PurchaseDialog::settingButton << int(Qt::Key_Return) << false;
    QTest::newRow("options, focus gone before release") << &PurchaseDialog::settingButton << int(Qt::Key_Return) << true;
}

// Each green button opens a window of its own (the folder chooser, the
// options, the sign-in, a page). Opened on the press of an Enter the member
// is still holding, that window took the key's repeats and pressed its own
// default button: the options saved, the chooser's folder taken unseen. The
// button goes down on the press and opens once, on the release; a release
// after the focus has left it opens nothing.
void tst_SingleDialog::heldEnterOnGreenButtonOpensOnRelease()
{
    QFETCH(GreenButtonOf, button);
    QFETCH(int, key);
    QFETCH(bool, focusLeaves);
    DownloadDialog *dialog = nullptr;
    QPushButton *green = nullptr;
    tabToGreen(button, &dialog, &green);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy clicked(green, &QAbstractButton::clicked);
    QTest::keyPress(green, Qt::Key(key));
    // After the press the button is down but has not clicked. The click belongs to the release,
    // when the key can no longer repeat into the window that opens.
    QCOMPARE(clicked.count(), 0);
    QVERIFY(green->isDown());
    // The held key: X sends each repeat as a release and a press.
    for (int i = 0; i < 3; ++i) {
        // These releases are marked as repeats as well. A button that took the first of them for
        // the real one would open its window while the key is still held.
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(green, &up);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(green, &down);
    }
    QCOMPARE(clicked.count(), 0);

    if (focusLeaves) {
        dialog->downloadButton()->setFocus();
        QTRY_VERIFY(!green->hasFocus());
    }
    // The release goes to the widget that has the focus by then, as it would from a real keyboard,
    // so in the last row the green button does not see it.
    QTest::keyRelease(focusLeaves ? static_cast<QWidget *>(dialog->downloadButton()) : green, Qt::Key(key));
    QCOMPARE(clicked.count(), focusLeaves ? 0 : 1);
    // The button must come up again in both cases; after the focus has left, no release will
    // arrive to do it.
    QVERIFY(!green->isDown());
    QVERIFY(PoolWait::drained());
    QCOMPARE(addressRequests(), 0);
    QVERIFY(queuedKeys().isEmpty());
}

// Creates a QApplication, which the widgets need, and runs the class. The include after it brings
// in the meta-object code, because a class with Q_OBJECT that is defined in a .cpp file has no
// header through which it could be built.
QTEST_MAIN(tst_SingleDialog)
#include "tst_singledialog.moc"
