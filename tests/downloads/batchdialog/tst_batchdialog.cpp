// Buying many tracks at 320 kbps against the fake service: what setList
// prices, the rows and totals of the price answer, the purchase id list,
// the VIP alert, skip and re-download, and queueing the answer in one
// transaction.

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QLabel>
#include <QListWidget>
#include <QSqlQuery>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "../../connectionguard.h"
#include "../../support/modalguard.h"
#include "../alertanswerer.h"
#include "../downloadtestsupport.h"
#include "../greenbuttons.h"
#include "account/alert_dialog.h"
#include "downloads/downloadbatchdialog.h"
#include "utility/membersession.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "fakedownloads.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/tooltiptext.h"
#include "poolwait.h"
#include "tabchain.h"

using namespace DownloadTest;
using Offer = FakeDownloads::Offer;

// Runs the batch purchase dialog against a local service and compares what it asks for, shows and
// queues. init builds the store, member, managers, host widget and alert answerer afresh for each
// data row, and cleanup takes them down. A test usually gets a priced dialog from open(), sets the
// purchase answer and arms the alert answers, then presses the download button by click() or by
// key. It then reads the recorded requests, the toast, the store and the manager's list. Purchase
// answers and alert buttons must be in place before the press, since the request and the alerts
// start from it.
Q_DECLARE_METATYPE(QList<FakeDownloads::Offer>)
Q_DECLARE_METATYPE(FakeDownloads::Mode)

namespace {

// The defaults give a track of 3 DJ币 that needs no VIP. The tests below expect code "10" to be
// priced in 金币 and codes "9" and "12" to be VIP tracks. The name is made from the id, so id 101 is
// called "曲101".
Offer row320(int id, const QString &code = QStringLiteral("1"), const QString &price = QStringLiteral("3"))
{
    return Offer{QStringLiteral("down320"), FakeDownloads::price(id, QStringLiteral("曲%1").arg(id), code, price)};
}

} // namespace

class tst_BatchDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        // Replies are given up after 1.5 s, which splits the late answers below in two: those held
        // for 400 ms still count, the one held for 2500 ms does not. It is set before the
        // environment starts.
        qputenv("SONVI_REPLY_TIMEOUT_MS", "1500");
        ModalGuard::install();
        QVERIFY(m_env.start());
        // One toast widget serves the whole run. toast() reads the text it was last given, so init
        // has to blank it between tests.
        GlobalVariables::g_PopupWidget = new PopupWidget;
    }
    void init()
    {
        // Tests leave rows and refusing triggers behind without removing them, and several compare
        // exact row counts, so each data row depends on starting from a fresh store.
        QVERIFY(m_env.freshStore());
        Entity_Setting *s = GlobalVariables::systemSetting;
        s->download_thread_count = 2;
        s->download_folder = QFileInfo(m_env.workFolder()).path() + QStringLiteral("/dl");
        s->pid = QStringLiteral("PC-2");
        // A VIP member with 5 DJ币 and 1 金币. The remainders expected below count from these
        // balances: two tracks at 3 leave 5 - 6 = -1 DJ币.
        Entity_Userinfo *u = GlobalVariables::currentUserInfo;
        u->HYname = QStringLiteral("member");
        u->HYpwd = QStringLiteral("pw#1");
        u->HYVIP = QStringLiteral("1");
        u->DJbi = QStringLiteral("5");
        u->JinBi = QStringLiteral("1");
        m_manager.reset(new DownloadManager);
        m_lists.reset(new PlayListManager);
        m_host.reset(new QWidget);
        m_answerer.reset(new AlertAnswerer(&m_alerts));
        // Blanks the toast of the previous test. The "cancel" row of skipAndReDownload expects an
        // empty toast and would otherwise read an old message.
        GlobalVariables::g_PopupWidget->showMetaData(QString());
        m_alerts.clear();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: polling for alerts stops first, then the host
        // goes with the dialogs opened on it, while the lists and the download manager they work
        // with still exist.
        m_answerer.reset();
        m_host.reset();
        m_lists.reset();
        m_manager.reset();
    }
    void cleanupTestCase()
    {
        delete GlobalVariables::g_PopupWidget;
        // The pointer is global and is tested for null elsewhere, so it must not keep pointing at
        // the deleted widget.
        GlobalVariables::g_PopupWidget = nullptr;
        m_env.stop();
    }

    void setList_data();
    void setList();
    void rowsAndTotals();
    void brokenPriceAnswer_data();
    void brokenPriceAnswer();
    void selectAll();
    void purchaseIdsReversed();
    void vipAlert_data();
    void vipAlert();
    void skipAndReDownload_data();
    void skipAndReDownload();
    void reDownloadKeepsTheRowsUntilBought_data();
    void reDownloadKeepsTheRowsUntilBought();
    void queueingInOneTransaction();
    void enterBuysOnce();
    void heldEnterBuysNothing();
    void enterPressesTheTabbedButton();
    void keysStayWithTheDownloadWhileBuying();
    void failedAnswerKeepsBalances();
    void bandFollowsTheMember();
    void nothingQueuedStaysOpen_data();
    void nothingQueuedStaysOpen();
    void tipsFitAboveTheBottomEdge();
    void greenButtonsReadable();
    void namesReadableInTheirRows_data();
    void namesReadableInTheirRows();

    void keyboardReachesEveryControl();

private:
    // Serves the given price answer, opens a dialog on the host and returns it once the price
    // request has ended. The offers are served whatever ids the text leads to, so a test may ask
    // for one set and be answered with another. The dialog is not shown; tests that need focus or
    // real sizes show it themselves.
    DownloadBatchDialog *open(const QList<Offer> &offers, const QString &text)
    {
        FakeDownloads::servePrices(m_env.service(), true, offers);
        auto *dialog = new DownloadBatchDialog(m_host.data());
        dialog->setList(text);
        // QTRY_VERIFY leaves by a plain return when it fails, which a function returning a pointer
        // cannot compile, hence the void lambda. After a failure open() still returns the dialog,
        // with the test already marked as failed.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000); }();
        return dialog;
    }
    // Gives the objects separated by commas, without enclosing brackets, which is the form setList
    // is handed here. The name "%E6%9B%B2" is 曲, percent-encoded.
    static QString json(const QList<int> &ids)
    {
        QStringList objects;
        // arg() replaces just the lowest numbered marker, here both places of %1. The %9 in "%9B"
        // and the %2 in "%2F" look like markers too and survive for that reason; a second arg()
        // would overwrite the %2 and break the path.
        for (int id : ids)
            objects << QStringLiteral(R"({"a":"%1","b":"%E6%9B%B2","c":"2016%2Fp%1.mp3","g":"1"})").arg(id);
        return objects.join(QLatin1Char(','));
    }
    // Answers the alerts to come, one button each, in order.
    void answerAlerts(const QList<int> &buttons) { m_answerer->answer(buttons); }
    void answerAlert(int button) { answerAlerts({button}); }
    // An alert the click raises opens over the dialog; it has been
    // answered when this returns.
    void click(DownloadBatchDialog *dialog)
    {
        QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
        // Waits for an alert that is already open, such as the VIP or the download-again question.
        // A refusal by the service may raise its alert after this has returned, so tests that
        // expect one wait on m_alerts or on the modal widget as well.
        QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget()), 20000);
    }
    QString toast() const { return GlobalVariables::g_PopupWidget->text(); }
    // Keys in the row order of the manager's list, read from the model and not from the store.
    // Tests that care about the stored rows query the store separately.
    QStringList queuedKeys() const
    {
        QStringList keys;
        for (const PlayListItem *row : m_manager->selectedPlayList()->items())
            keys << row->value(PlayListItem::MusicKey);
        return keys;
    }
    // The purchase requests the service has recorded so far in this test, oldest first. A count of
    // zero proves something only once background work has ended, which is why such checks follow
    // PoolWait::drained() or an alert that stops the purchase.
    QList<RecordedRequest> purchases() { return m_env.service().requestsFor(FakeDownloads::addressPath()); }
    // Records a track as already downloaded. Its key has the form a bought track is queued under,
    // "2_320k" for id 2, so the dialog can tell that the track is there.
    void finishedRow(int id)
    {
        Entity_Music m = m_env.music(QStringLiteral("done%1").arg(id));
        m.musicid = id;
        m.musickey = QStringLiteral("%1_320k").arg(id);
        [&] { QVERIFY(m_env.store()->insertMusicDownloaded(&m)); }();
    }

    Environment m_env;
    QScopedPointer<DownloadManager> m_manager;
    QScopedPointer<PlayListManager> m_lists;
    QScopedPointer<QWidget> m_host;
    // The running test function's own.
    QScopedPointer<AlertAnswerer> m_answerer;
    // The answerer writes into this list through a pointer. Members are destroyed in reverse order
    // of declaration, this one before the answerer, so it is cleanup's reset that ends the polling
    // while the list still exists.
    QStringList m_alerts;
};

// "part" takes the selected rows of the shown list, and other text is read as JSON objects. An
// empty ids column means that nothing can be priced; firstName is compared only where it is given.
void tst_BatchDialog::setList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("selectRows");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("firstName");
    QTest::newRow("part, selected rows") << "part" << true << "11,22" << "list 11";
    QTest::newRow("part, no selection") << "part" << false << "" << "";
    QTest::newRow("JSON") << json({31, 32}) << false << "31,32" << "曲";
    QTest::newRow("JSON number id") << R"({"a":33})" << false << "33" << "";
    QTest::newRow("bad JSON") << "{not json" << false << "" << "";
    // Of the four ids only "7" consists of decimal digits alone. The others are dropped one by
    // one, without failing the list.
    QTest::newRow("non-decimal ids skipped") << R"({"a":"1 OR 1=1"},{"a":"-5"},{"a":"7"},{"a":"8&x=1"})" << false
                                             << "7" << "";
    QTest::newRow("none decimal") << R"({"a":"x"},{"a":""})" << false << "" << "";
    QTest::newRow("all") << "all" << false << "" << "";
    QTest::newRow("empty list") << "" << false << "" << "";
}

void tst_BatchDialog::setList()
{
    QFETCH(QString, text);
    QFETCH(bool, selectRows);
    QFETCH(QString, ids);
    QFETCH(QString, firstName);
    // The shown list: ids 11, "x9" and 22.
    QList<Entity_Music *> records;
    // An entity's id is a number, so "x9" cannot be loaded this way. Row 1 is loaded as 9 and gets
    // its non-decimal id in the model afterwards; "part" must then skip it and yield "11,22" from
    // three selected rows.
    for (const QString &id : {QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("22")}) {
        auto *m = new Entity_Music;
        m->musicid = id.toLongLong();
        m->name = QStringLiteral("list %1").arg(id);
        records << m;
    }
    m_lists->readPlayLists(&records);
    qDeleteAll(records);
    PlayListModel *shown = m_lists->selectedPlayList();
    shown->item(1)->setValue(PlayListItem::MusicId, QStringLiteral("x9"));
    if (selectRows) {
        for (int row = 0; row < 3; ++row)
            shown->setSelected(row, true);
    }
    // The answer prices id 11 whatever was asked, since the test looks at the request and at the
    // dialog's own track list, not at priced rows.
    DownloadBatchDialog *dialog = open({row320(11)}, text);
    QCOMPARE(dialog->priceIds(), ids);
    const QList<RecordedRequest> asked = m_env.service().requestsFor(FakeDownloads::batchPricePath());
    // Without a usable id the dialog reports the failure, sends no price request and leaves the
    // member's panel empty.
    if (ids.isEmpty()) {
        QCOMPARE(toast(), QStringLiteral("加载下载数据失败."));
        QVERIFY(asked.isEmpty());
        QVERIFY(dialog->nameLabel()->text().isEmpty());
        return;
    }
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().queryValue(QStringLiteral("id")), ids);
    QCOMPARE(asked.first().queryValue(QStringLiteral("HYpwd")), QStringLiteral("pw#1"));
    // Counts the tracks asked for, not those priced: "11,22" holds one comma and so means 2,
    // although the answer has one record.
    QCOMPARE(dialog->trackCount(), ids.count(QLatin1Char(',')) + 1);
    // The track's id is 1 in each of these cases, whether the music id is 11, 31, 33 or 7, so it
    // must not be taken for the music id.
    QCOMPARE(dialog->track(0)->id, qint64(1));
    // Tracks from JSON carry "10" here, while tracks taken from the shown list leave the field
    // empty.
    QCOMPARE(dialog->track(0)->downdjbi, text == QLatin1String("part") ? QString() : QStringLiteral("10"));
    if (!firstName.isEmpty())
        QCOMPARE(dialog->track(0)->name, firstName);
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("member"));
    QCOMPARE(dialog->folderBox()->currentText(), GlobalVariables::systemSetting->download_folder);
}

void tst_BatchDialog::rowsAndTotals()
{
    // Four records for three ids: 101 comes twice and must stay two rows, each counted and bought.
    DownloadBatchDialog *dialog = open({row320(101, QStringLiteral("1"), QStringLiteral("3")),
                                        row320(102, QStringLiteral("10"), QStringLiteral("2.5")),
                                        row320(101, QStringLiteral("1"), QStringLiteral("3")),
                                        row320(103, QStringLiteral("12"), QStringLiteral("4"))},
                                       json({101, 102, 103}));
    QCOMPARE(dialog->trackList()->count(), 4);
    const QStringList ids{"101", "102", "101", "103"};
    // The row check carries what the purchase needs as properties. Codes "1", "10", "1" and "12"
    // become no VIP, no VIP, no VIP and VIP, and only "10" is paid in 金币.
    const QStringList vip{"0", "0", "0", "1"};
    const QStringList kind{"DJBI", "JINBI", "DJBI", "DJBI"};
    for (int i = 0; i < 4; ++i) {
        QCheckBox *check = dialog->rowCheck(i);
        QVERIFY(check->isChecked());
        QCOMPARE(check->property("MusicID").toString(), ids.at(i));
        QCOMPARE(check->property("vip").toString(), vip.at(i));
        QCOMPARE(check->property("BiType").toString(), kind.at(i));
    }
    QCOMPARE(dialog->countLabel()->text(), QStringLiteral("共选择 4 首"));
    // The duplicate counts twice: 3 + 3 + 4 = 10 DJ币, with 2.5 金币 kept apart. The remainders are 5
    // - 10 = -5 and 1 - 2.5 = -1.5, shown as negative numbers and not stopped at zero.
    QCOMPARE(dialog->costLabel()->text(), QStringLiteral("共需: 10 DJ币 和 2.5 金币"));
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: -5 DJ币 和 -1.5 金币"));

    // The totals block nothing: the duplicate goes to the service twice.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Refused, {});
    // The member is a VIP, so the VIP row 103 raises nothing before the purchase. The one alert to
    // answer is the service's refusal, which comes after the reply.
    answerAlert(2);
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 1, 30000);
    // The ids go out from the last row to the first: rows 101, 102, 101, 103 are sent as
    // "103,101,102,101".
    QCOMPARE(purchases().first().queryValue(QStringLiteral("id")), QStringLiteral("103,101,102,101"));
    QVERIFY(purchases().first().queryValue(QStringLiteral("yz")).isNull());
    QCOMPARE(purchases().first().queryValue(QStringLiteral("PCid")), QStringLiteral("PC-2"));
    QTRY_COMPARE_WITH_TIMEOUT(m_alerts, QStringList{QStringLiteral("DJ币不足，请充值。")}, 30000);
}

// An answer that breaks off inside a track's price record lists the tracks
// priced whole before the break, and neither rows nor totals of the one it
// broke off in, whose price may be missing or cut to its first digits.
void tst_BatchDialog::brokenPriceAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("cost");
    const QByteArray whole = FakeDownloads::priceAnswer({row320(101, QStringLiteral("1"), QStringLiteral("3")),
                                                         row320(102, QStringLiteral("1"), QStringLiteral("25"))});
    // Finds the price of the second track. The check keeps the cuts below meaningful: a missing
    // price would give -1, and left() with a negative length returns the whole answer.
    const int lastPrice = whole.indexOf("<downBi>25");
    QVERIFY(lastPrice > 0);
    // The text ends in "<downBi>2", the first digit of 25. Read as it stands it would price the
    // track at 2 and make the total 5; the expected 3 is the first track alone.
    QTest::newRow("cut inside the last price")
        << whole.left(lastPrice + int(qstrlen("<downBi>2"))) << QStringList{"101"} << "共需: 3 DJ币 和 0 金币";
    QTest::newRow("cut before the last price")
        << whole.left(lastPrice) << QStringList{"101"} << "共需: 3 DJ币 和 0 金币";
    QTest::newRow("cut inside the first record")
        << whole.left(whole.indexOf("<FILESIZE>")) << QStringList() << "共需: 0 DJ币 和 0 金币";
    QTest::newRow("whole") << whole << QStringList{"101", "102"} << "共需: 28 DJ币 和 0 金币";
}

void tst_BatchDialog::brokenPriceAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, ids);
    QFETCH(QString, cost);
    // Sets the raw answer itself because open() can only serve whole records. The request still
    // has to end normally, so the dialog must leave its busy state on a broken answer too.
    m_env.service().setRoute(FakeDownloads::batchPricePath(), answer);
    auto *dialog = new DownloadBatchDialog(m_host.data());
    dialog->setList(json({101, 102}));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QStringList listed;
    for (int i = 0; i < dialog->trackList()->count(); ++i)
        listed << dialog->rowCheck(i)->property("MusicID").toString();
    QCOMPARE(listed, ids);
    QCOMPARE(dialog->countLabel()->text(), QStringLiteral("共选择 %1 首").arg(ids.size()));
    QCOMPARE(dialog->costLabel()->text(), cost);
}

void tst_BatchDialog::selectAll()
{
    DownloadBatchDialog *dialog = open({row320(1), row320(2), row320(3)}, json({1, 2, 3}));
    QVERIFY(dialog->selectAll()->isChecked());
    // Unticking the box on top unticks every row, and the totals follow: nothing selected costs
    // nothing, so the full balances of 5 and 1 remain.
    dialog->selectAll()->setChecked(false);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!dialog->rowCheck(i)->isChecked());
    QCOMPARE(dialog->countLabel()->text(), QStringLiteral("共选择 0 首"));
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: 5 DJ币 和 1 金币"));
    dialog->rowCheck(1)->setChecked(true);
    QCOMPARE(dialog->countLabel()->text(), QStringLiteral("共选择 1 首"));
    QCOMPARE(dialog->costLabel()->text(), QStringLiteral("共需: 3 DJ币 和 0 金币"));
    // One ticked row of three must not tick the box on top again, which would select the other
    // two.
    QVERIFY(!dialog->selectAll()->isChecked());
}

void tst_BatchDialog::purchaseIdsReversed()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted, {});
    DownloadBatchDialog *dialog = open({row320(1), row320(2), row320(3), row320(4)}, json({1, 2, 3, 4}));
    // Row 2 counts from zero and is track 3. The rest is sent from the bottom up, "4,2,1".
    dialog->rowCheck(2)->setChecked(false);
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 1, 30000);
    QCOMPARE(dialog->purchaseIds(), QStringLiteral("4,2,1"));
    QCOMPARE(purchases().first().queryValue(QStringLiteral("id")), QStringLiteral("4,2,1"));
}

// The flag "0" alone raises the alert in these cases; an empty flag passes like "1". What counts
// is whether a VIP track is ticked, not whether one is listed.
void tst_BatchDialog::vipAlert_data()
{
    QTest::addColumn<QString>("hyvip");
    QTest::addColumn<bool>("vipRowChecked");
    QTest::addColumn<bool>("alert");
    QTest::newRow("not VIP, VIP row") << "0" << true << true;
    QTest::newRow("not VIP, VIP row unchecked") << "0" << false << false;
    QTest::newRow("empty flag") << "" << true << false;
    QTest::newRow("VIP") << "1" << true << false;
}

void tst_BatchDialog::vipAlert()
{
    QFETCH(QString, hyvip);
    QFETCH(bool, vipRowChecked);
    QFETCH(bool, alert);
    GlobalVariables::currentUserInfo->HYVIP = hyvip;
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted, {});
    // Code "9" makes the second track a VIP one; the first needs no VIP, so the purchase may go
    // ahead once the second is unticked.
    DownloadBatchDialog *dialog = open({row320(1), row320(2, QStringLiteral("9"))}, json({1, 2}));
    dialog->rowCheck(1)->setChecked(vipRowChecked);
    if (alert)
        answerAlert(2);
    click(dialog);
    if (alert) {
        QCOMPARE(m_alerts, QStringList{QStringLiteral(
                               "您还不是VIP会员，不能下载精品、原创、大赛的作品，请先升级VIP会员后再下载。")});
        // The alert comes before any request, so nothing has been bought when it is closed.
        QCOMPARE(purchases().size(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 1, 30000);
}

// The button column is the one pressed on the question: 0 downloads again, 1 skips the finished
// tracks, 2 cancels. With track 2 finished, skipping leaves "3,1"; with all three finished nothing
// is left, and a toast says so in place of a request.
void tst_BatchDialog::skipAndReDownload_data()
{
    QTest::addColumn<QList<int>>("finished");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("bought");   // empty: no request
    QTest::addColumn<QString>("toastText");
    QTest::newRow("skip some") << QList<int>{2} << 1 << "3,1" << "";
    QTest::newRow("skip all") << QList<int>{1, 2, 3} << 1 << "" << "没有歌曲需要下载。";
    QTest::newRow("download again") << QList<int>{1, 3} << 0 << "3,2,1" << "";
    QTest::newRow("cancel") << QList<int>{1} << 2 << "" << "";
}

void tst_BatchDialog::skipAndReDownload()
{
    QFETCH(QList<int>, finished);
    QFETCH(int, button);
    QFETCH(QString, bought);
    QFETCH(QString, toastText);
    for (int id : finished)
        finishedRow(id);
    // The purchase is refused in every row, so the finished rows must still be there at the end
    // whichever button was pressed.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Refused, {});
    DownloadBatchDialog *dialog = open({row320(1), row320(2), row320(3)}, json({1, 2, 3}));
    // The service's refusal follows a purchase.
    answerAlerts(bought.isEmpty() ? QList<int>{button} : QList<int>{button, 2});
    click(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!m_alerts.isEmpty(), 30000);
    QCOMPARE(m_alerts.first(), QStringLiteral("有%1首音乐已经在下载完成里，是否需要重新下载。").arg(finished.size()));
    if (bought.isEmpty()) {
        // Lets background work end first; a request still on its way would otherwise be missed by
        // the count of zero.
        QVERIFY(PoolWait::drained());
        QCOMPARE(purchases().size(), 0);
        QCOMPARE(toast(), toastText);
        QCOMPARE(m_env.store()->getMusicDownloadedCount(), finished.size());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 1, 30000);
    QCOMPARE(purchases().first().queryValue(QStringLiteral("id")), bought);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    // The service refused: the finished rows are all still there.
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), finished.size());
}

// Three ways for a purchase to fail. The late answer is held for 2500 ms, past the 1500 ms limit
// set in initTestCase, so the dialog gives up before it arrives.
void tst_BatchDialog::reDownloadKeepsTheRowsUntilBought_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::newRow("refused") << FakeDownloads::Refused;
    QTest::newRow("server error") << FakeDownloads::ServerError;
    QTest::newRow("no answer in time") << FakeDownloads::Late;
}

void tst_BatchDialog::reDownloadKeepsTheRowsUntilBought()
{
    // "确定重新下载" for 1 (finished) and 3 (queued), and the purchase
    // does not go through: both stay as they were until one does.
    QFETCH(FakeDownloads::Mode, mode);
    finishedRow(1);
    Entity_Music queued = m_env.music(QStringLiteral("three"));
    queued.musicid = 3;
    queued.musickey = QStringLiteral("3_320k");
    QVERIFY(m_env.store()->insertMusicDownloadLog(&queued));
    // The row for track 3 went straight into the store; reading the lists again brings it into the
    // model that queuedKeys() looks at.
    m_manager->readPlayLists();
    const QList<FakeDownloads::Bought> sold{FakeDownloads::bought(3, QStringLiteral("2016/n3.mp3")),
                                            FakeDownloads::bought(2, QStringLiteral("2016/n2.mp3")),
                                            FakeDownloads::bought(1, QStringLiteral("2016/n1.mp3"))};
    FakeDownloads::serveAddress(m_env.service(), mode, sold, 2500);
    DownloadBatchDialog *dialog = open({row320(1), row320(2), row320(3)}, json({1, 2, 3}));
    // Confirms the question; a refusal's alert is then closed.
    answerAlerts({0, 2});
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 1, 30000);
    QCOMPARE(purchases().first().queryValue(QStringLiteral("id")), QStringLiteral("3,2,1"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    // A refusal leaves an alert over the dialog. It has to be gone before the second click, which
    // a modal alert would block.
    QTRY_VERIFY_WITH_TIMEOUT(!qobject_cast<Alert_Dialog *>(QApplication::activeModalWidget()), 20000);
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 1);
    QVERIFY(m_env.store()->findMusicDownloadLog(QStringLiteral("3_320k")));
    QCOMPARE(queuedKeys(), QStringList{QStringLiteral("3_320k")});

    // Sold this time: the old rows give way to the new ones, without
    // asking again.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted, sold);
    // The same dialog buys again with the confirmation it already has. In the rows without a
    // refusal alert, the unused cancel answer would close a repeated question while the answerer
    // still polls, and the second purchase would not come.
    click(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 2, 30000);
    QCOMPARE(purchases().last().queryValue(QStringLiteral("id")), QStringLiteral("3,2,1"));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    // Only the completed purchase removes the finished row of track 1, which is now in the queue
    // like the other two.
    QCOMPARE(m_env.store()->getMusicDownloadedCount(), 0);
    QStringList keys = queuedKeys();
    // Sorted because the order of the new rows is not what this test is about.
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("1_320k"), QStringLiteral("2_320k"), QStringLiteral("3_320k")}));
}

// Enter is "立即下载" wherever the keyboard is, and a second Enter while
// the purchase runs asks for nothing more; it never leaves for the top-up
// page instead.
void tst_BatchDialog::enterBuysOnce()
{
    // The 400 ms delay keeps the dialog busy while the second Enter is sent, and stays under the
    // reply limit, so the purchase still succeeds.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Late,
                                {FakeDownloads::bought(4, QStringLiteral("2016/four.mp3"))}, 400);
    DownloadBatchDialog *dialog = open({row320(4)}, json({4}));
    QSignalSpy chong(dialog, &DownloadBatchDialog::signal_ChongJi);
    dialog->show();
    // Keys are sent to the focused widget, and there is none until the window is active; hence the
    // waits before the first key.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(QApplication::focusWidget());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(chong.size(), 0);
    QVERIFY(dialog->isBusy());
    // The focus may be empty while the purchase runs, and keyClick needs a widget.
    if (QApplication::focusWidget())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QCOMPARE(purchases().size(), 1);
    QCOMPARE(queuedKeys(), QStringList{QStringLiteral("4_320k")});
}

// The repeats of a held Enter are no purchase; a fresh press is.
void tst_BatchDialog::heldEnterBuysNothing()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(4, QStringLiteral("2016/four.mp3"))});
    DownloadBatchDialog *dialog = open({row320(4)}, json({4}));
    dialog->show();
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QTRY_VERIFY(QApplication::focusWidget());

    for (int i = 0; i < 3; ++i) {
        // The last argument marks the event as an auto-repeat, which QTest::keyClick does not do.
        // The event is therefore built by hand, and no release is sent between the repeats.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
    }
    QVERIFY(!dialog->isBusy());
    QCOMPARE(purchases().size(), 0);

    // keyClick sends an ordinary press, which shows that the repeats were ignored for being
    // repeats and not because Enter was out of action.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(queuedKeys(), QStringList{QStringLiteral("4_320k")}, 30000);
    QCOMPARE(purchases().size(), 1);
}

// Tab puts the ring on "更换用户": Enter presses that button, as Space
// does, and buys nothing.
void tst_BatchDialog::enterPressesTheTabbedButton()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Accepted,
                                {FakeDownloads::bought(4, QStringLiteral("2016/four.mp3"))});
    DownloadBatchDialog *dialog = open({row320(4)}, json({4}));
    QSignalSpy changeUser(dialog, &DownloadBatchDialog::signal_ChangeUser);
    QVERIFY(TabChain::openWithFocus(dialog));
    QVERIFY(TabChain::moveTo(dialog->changeUserButton()));

    QTest::keyClick(dialog->changeUserButton(), Qt::Key_Return);
    QCOMPARE(changeUser.size(), 1);
    QVERIFY(!dialog->isBusy());
    // Changing the user must not start a purchase in the background either, so the pool is emptied
    // before the requests are counted.
    QVERIFY(PoolWait::drained());
    QCOMPARE(purchases().size(), 0);
    QVERIFY(queuedKeys().isEmpty());
}

// The download button holds the keys as the dialog opens. It is disabled
// while the purchase runs, and the keys pressed meanwhile press nothing,
// least of all the first track's box next in the chain, whose Space would
// take that track out of what is bought. After a failed purchase Enter buys
// the same tracks again.
void tst_BatchDialog::keysStayWithTheDownloadWhileBuying()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::ServerError,
                                {FakeDownloads::bought(4, QStringLiteral("2016/four.mp3")),
                                 FakeDownloads::bought(5, QStringLiteral("2016/five.mp3"))});
    DownloadBatchDialog *dialog = open({row320(4), row320(5)}, json({4, 5}));
    QSignalSpy chong(dialog, &DownloadBatchDialog::signal_ChongJi);
    QVERIFY(TabChain::openWithFocus(dialog));
    QVERIFY(TabChain::moveTo(dialog->downloadButton()));
    // The box on top first, then the rows until rowCheck() returns null past the last one. Two
    // tracks therefore give the three values checked below.
    const auto ticks = [dialog] {
        QList<bool> ticked{dialog->selectAll()->isChecked()};
        for (int row = 0; dialog->rowCheck(row); ++row)
            ticked << dialog->rowCheck(row)->isChecked();
        return ticked;
    };
    const QList<bool> before = ticks();
    QCOMPARE(before.size(), 3);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(dialog->isBusy());
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        // The focus is looked up again for every key, since a key may move it and a disabled
        // button may leave none.
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, key);
    }
    QCOMPARE(ticks(), before);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QCOMPARE(purchases().size(), 1);

    // The focus must be back once the purchase has failed, without the test setting it. The next
    // Enter goes to whatever holds it and has to buy again.
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(purchases().size(), 2, 30000);
    // The whole request target is compared, so the ids and their order are the same as in the
    // first attempt.
    QCOMPARE(purchases().at(1).rawTarget, purchases().at(0).rawTarget);
    QCOMPARE(chong.size(), 0);
    QVERIFY(queuedKeys().isEmpty());
}

void tst_BatchDialog::queueingInOneTransaction()
{
    // 5 is queued while the request runs; 6 fails to insert; 999 was
    // never listed; 4 comes twice.
    Entity_Music queued = m_env.music(QStringLiteral("five"));
    queued.musicid = 5;
    queued.musickey = QStringLiteral("5_320k");
    // Refuses the insert of track 6 alone. One failing row must not take 4 and 7 with it, although
    // all are queued in one transaction.
    QSqlQuery trigger(m_env.store()->connection());
    QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse_six BEFORE INSERT ON musicdownlog WHEN NEW.musicid = 6 "
                                        "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    FakeDownloads::serveAddress(
        m_env.service(), FakeDownloads::Late,
        {FakeDownloads::bought(4, QStringLiteral("2016/four.mp3"), QStringLiteral("四")),
         FakeDownloads::bought(5, QStringLiteral("2016/five.mp3")), FakeDownloads::bought(6, QStringLiteral("2016/six.mp3")),
         FakeDownloads::bought(999, QStringLiteral("2016/x.mp3")), FakeDownloads::bought(4, QStringLiteral("2016/four.mp3")),
         FakeDownloads::bought(7, QStringLiteral("2016/a%2F..%2Fseven.mp3"))},
        400);
    // Late by 400 ms, so that click() returns with the purchase still running and track 5 can be
    // queued before the answer is handled.
    DownloadBatchDialog *dialog = open({row320(4), row320(5), row320(6), row320(7)}, json({4, 5, 6, 7}));
    QSignalSpy toTab(dialog, &DownloadBatchDialog::signal_ChangeToDownloadTab);
    click(dialog);
    QVERIFY(dialog->isBusy());
    // Added to both the store and the model, as a queued track is in both; the checks at the end
    // compare the two.
    QVERIFY(m_env.store()->insertMusicDownloadLog(&queued));
    m_manager->selectedPlayList()->add(&queued);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QCOMPARE(purchases().first().queryValue(QStringLiteral("id")), QStringLiteral("7,6,5,4"));
    QCOMPARE(toTab.size(), 1);
    QCOMPARE(toast(), QStringLiteral("扣币成功，已加入下载。"));
    // Track 5 comes first because it was queued during the request, then 4 and 7 in the order of
    // the answer. The second 4, the refused 6 and the unlisted 999 add nothing.
    QCOMPARE(queuedKeys(), QStringList({QStringLiteral("5_320k"), QStringLiteral("4_320k"), QStringLiteral("7_320k")}));
    QVERIFY(!m_env.store()->findMusicDownloadLog(QStringLiteral("6_320k")));
    QVERIFY(!m_env.store()->findMusicDownloadLog(QStringLiteral("999_320k")));
    const PlayListItem *four = m_manager->selectedPlayList()->item(1);
    // The name comes from the purchase answer: the price answer called this track "曲4".
    QCOMPARE(four->value(PlayListItem::Name), QStringLiteral("四"));
    QCOMPARE(four->value(PlayListItem::Format), QStringLiteral("320k"));
    QCOMPARE(four->value(PlayListItem::LocalUrl), GlobalVariables::folder_root_music_320k + QStringLiteral("/four.mp3"));
    // The last part of the path becomes the file name, with the encoded slashes counted as
    // separators: "a%2F..%2Fseven.mp3" gives "seven.mp3", directly in the 320k folder.
    QCOMPARE(m_manager->selectedPlayList()->item(2)->value(PlayListItem::LocalUrl),
             GlobalVariables::folder_root_music_320k + QStringLiteral("/seven.mp3"));
    // The stored rows are those of the model.
    const QList<PlayListItem *> stored = m_env.store()->getMusicDownloadLogList();
    QCOMPARE(stored.size(), 3);
    // The list hands over items that the caller has to delete.
    qDeleteAll(stored);
}

void tst_BatchDialog::failedAnswerKeepsBalances()
{
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::ServerError, {});
    DownloadBatchDialog *dialog = open({row320(1)}, json({1}));
    click(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isBusy(), 30000);
    QCOMPARE(toast(), QStringLiteral("添加下载失败，请稍后再试."));
    // An answer that fails carries no balances, so the member's 5 DJ币 must not be overwritten with
    // an empty or zero value.
    QCOMPARE(GlobalVariables::currentUserInfo->DJbi, QStringLiteral("5"));
    QCOMPARE(queuedKeys(), QStringList());
}

void tst_BatchDialog::bandFollowsTheMember()
{
    // The dialog stays open beside the window, where the member may sign
    // out or another member sign in: the band and the remainder show who
    // would buy now, not the member who opened it.
    DownloadBatchDialog *dialog = open({row320(1), row320(2)}, json({1, 2}));
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("member"));
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: -1 DJ币 和 1 金币"));
    MemberSession *session = MemberSession::instance();
    session->signOut();
    QCOMPARE(dialog->nameLabel()->text(), QString());
    QCOMPARE(dialog->djLabel()->text(), QStringLiteral("DJ币："));
    QVERIFY(!dialog->vipMark()->isVisibleTo(dialog));
    // Signed out, the balances count as zero: 0 - 6 = -6 for the two tracks at 3. The ticked rows
    // stay as they are, so only the remainder changes.
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: -6 DJ币 和 0 金币"));
    Entity_Userinfo other;
    other.HYname = QStringLiteral("other");
    other.HYVIP = QStringLiteral("1");
    other.DJbi = QStringLiteral("20");
    other.JinBi = QStringLiteral("2");
    session->signIn(other);
    QCOMPARE(dialog->nameLabel()->text(), QStringLiteral("other"));
    QCOMPARE(dialog->djLabel()->text(), QStringLiteral("DJ币：20"));
    QVERIFY(dialog->vipMark()->isVisibleTo(dialog));
    // 20 - 6 = 14 for the new member, and the 2 金币 are untouched because both tracks cost DJ币.
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: 14 DJ币 和 2 金币"));
    QCOMPARE(dialog->countLabel()->text(), QStringLiteral("共选择 2 首"));
}

// Different ways to end with an empty queue. An answer without any track gets the general failure
// toast, while tracks that could not be added get their own text; the refusal is told in an alert
// instead.
void tst_BatchDialog::nothingQueuedStaysOpen_data()
{
    QTest::addColumn<FakeDownloads::Mode>("mode");
    QTest::addColumn<bool>("refuseInsert");
    QTest::addColumn<QString>("told");       // the toast, or the alert's text
    QTest::addColumn<bool>("alert");
    const QString nothing = QStringLiteral("没有歌曲加入下载，请稍后再试。");
    QTest::newRow("no track in the answer") << FakeDownloads::NoPlant << false << "添加下载失败，请稍后再试." << false;
    QTest::newRow("only a track nobody asked for") << FakeDownloads::UnknownId << false << nothing << false;
    QTest::newRow("every track refused by the queue") << FakeDownloads::Accepted << true << nothing << false;
    QTest::newRow("refused by the service") << FakeDownloads::Refused << false << "DJ币不足，请充值。" << true;
}

void tst_BatchDialog::nothingQueuedStaysOpen()
{
    QFETCH(FakeDownloads::Mode, mode);
    QFETCH(bool, refuseInsert);
    QFETCH(QString, told);
    QFETCH(bool, alert);
    // Starts without VIP, so the mark is hidden at first and its appearance below proves that the
    // answer's member data was taken over. Both tracks have code "1", so the VIP alert stays out
    // of it.
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("0");
    if (refuseInsert) {
        QSqlQuery trigger(m_env.store()->connection());
        QVERIFY(trigger.exec(QStringLiteral("CREATE TRIGGER refuse_all BEFORE INSERT ON musicdownlog "
                                            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    }
    FakeDownloads::serveAddress(m_env.service(), mode,
                                {FakeDownloads::bought(1, QStringLiteral("2016/one.mp3")),
                                 FakeDownloads::bought(2, QStringLiteral("2016/two.mp3"))});
    DownloadBatchDialog *dialog = open({row320(1), row320(2)}, json({1, 2}));
    dialog->show();
    QVERIFY(!dialog->vipMark()->isVisibleTo(dialog));
    QSignalSpy toTab(dialog, &DownloadBatchDialog::signal_ChangeToDownloadTab);
    if (alert)
        answerAlert(2);
    click(dialog);
    QTRY_VERIFY(!dialog->isBusy());
    if (alert)
        QTRY_COMPARE(m_alerts, QStringList{told});
    else
        QCOMPARE(toast(), told);
    // Open, on no other page, with the balances the service answered.
    QVERIFY(dialog->isVisible());
    QCOMPARE(toTab.size(), 0);
    QCOMPARE(queuedKeys(), QStringList());
    QCOMPARE(dialog->djLabel()->text(), QStringLiteral("DJ币：88"));
    QCOMPARE(dialog->goldLabel()->text(), QStringLiteral("金币：6"));
    QVERIFY(dialog->vipMark()->isVisibleTo(dialog));
    // The tracks stay ticked and the remainder uses the new balances: 88 - 6 = 82.
    QCOMPARE(dialog->balanceLabel()->text(), QStringLiteral("还剩下: 82 DJ币 和 6 金币"));
}

// The two tips under the download button keep their full height and stay
// inside the dialog's white body, clear of its bottom edge.
void tst_BatchDialog::tipsFitAboveTheBottomEdge()
{
    // Under the program's style sheet, whose buttons and boxes are taller
    // than the bare style's.
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // The style sheet belongs to the whole application. The guard takes it off again even when a
    // check below returns early, so later tests measure with the bare style.
    auto plainAgain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    // As the member sees it: priced, with the member's panel filled.
    DownloadBatchDialog &dialog = *open({row320(101, QStringLiteral("1"), QStringLiteral("3")),
                                         row320(102, QStringLiteral("10"), QStringLiteral("2.5"))},
                                        json({101, 102}));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QList<QLabel *> tips;
    // The tips are found by how their texts begin. Changing those texts leaves fewer than two
    // matches and fails the count below.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().startsWith(QStringLiteral("温馨提示：")) || label->text().startsWith(QStringLiteral("2.同一首")))
            tips << label;
    }
    QCOMPARE(tips.size(), 2);
    const QRect button(dialog.downloadButton()->mapTo(&dialog, QPoint()), dialog.downloadButton()->size());
    for (QLabel *tip : tips) {
        // Button and tips are both mapped into dialog coordinates, so they can be compared
        // although their parents may differ. In a dialog 500 px high a tip's last line of pixels
        // must lie above 486.
        const QRect area(tip->mapTo(&dialog, QPoint()), tip->size());
        // The white body ends 10 px inside the window (its shadow).
        QVERIFY2(area.bottom() < dialog.height() - 10 - 4, qPrintable(QString::number(area.bottom())));
        // A label squeezed by the layout would still be inside the body but would cut its text, so
        // its height is checked against what it asks for.
        QVERIFY(tip->height() >= tip->sizeHint().height());
        QVERIFY(!area.intersects(button));
    }
}

// The member's panel and the folder row keep their buttons legible.
void tst_BatchDialog::greenButtonsReadable()
{
    // The returned guard has to stay in a named variable: as a temporary it would be gone before
    // the buttons are measured.
    auto plainAgain = Readability::programStyle();
    GreenButtons::verifyReadable(*open({row320(101, QStringLiteral("1"), QStringLiteral("3"))}, json({101})));
}


// A row keeps its fixed width whatever the service calls the track: a name
// that does not fit beside the check box is cut with "…" inside it, and the
// tool tip gives the whole name; one that fits shows as it is.
void tst_BatchDialog::namesReadableInTheirRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    // The phrase is 49 characters long, so three copies make 147, which are cut to 120.
    const QString words = QStringLiteral("Extended Club Mix of the Summer Dance Collection ").repeated(3).left(120);
    QCOMPARE(words.size(), 120);
    QTest::newRow("120 characters") << words << true;
    QTest::newRow("Chinese") << QStringLiteral("夜店舞曲串烧超长版本之夏日舞曲精选合集").repeated(4) << true;
    QTest::newRow("no spaces") << QStringLiteral("DJ_Remix_2024_ClubMix_").repeated(6) << true;
    QTest::newRow("short") << QStringLiteral("曲101") << false;
    // This row and the next hold characters a check box or a tool tip may treat as marks, a
    // shortcut "&" and HTML tags; the name has to appear as written.
    QTest::newRow("ampersands") << QStringLiteral("R&B & House") << false;
    QTest::newRow("markup") << QStringLiteral("<b>Guest</b> &lt;3") << false;
}

void tst_BatchDialog::namesReadableInTheirRows()
{
    QFETCH(QString, name);
    QFETCH(bool, cut);
    // The second track differs from the first only at the end, the part that is cut from a long
    // name, so the tool tip is what tells the two rows apart.
    const QString other = name + QStringLiteral(" (Remix)");
    DownloadBatchDialog *dialog
        = open({Offer{QStringLiteral("down320"), FakeDownloads::price(101, name)},
                Offer{QStringLiteral("down320"), FakeDownloads::price(102, other)}},
               json({101, 102}));
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QStringList names{name, other};
    for (int row = 0; row < names.size(); ++row) {
        QCheckBox *check = dialog->rowCheck(row);
        QVERIFY(check);
        QCOMPARE(check->size(), QSize(402, 30));
        // What the box draws: its text with the shortcut marks taken out.
        QString shown = check->text();
        // A check box draws "&&" as "&" and takes a single "&" as a shortcut mark. The pairs are
        // set aside first, so that any "&" left over is an unescaped one: "R&&B && House" passes
        // and reads "R&B & House".
        shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        QVERIFY2(!shown.contains(QLatin1Char('&')), qPrintable(check->text()));
        shown.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        QStyleOptionButton option;
        // initFrom copies the box's size and state into the option, from which the style works out
        // the area left for the text beside the tick.
        option.initFrom(check);
        const QRect room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
        QVERIFY2(room.right() < check->width() && check->fontMetrics().horizontalAdvance(shown) <= room.width(),
                 qPrintable(QStringLiteral("%1 px in %2").arg(check->fontMetrics().horizontalAdvance(shown)).arg(room.width())));
        if (cut) {
            // The character is "…". Without it the shown text must be the beginning of the real
            // name, so nothing but the end was cut.
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            QVERIFY(names.at(row).startsWith(shown.chopped(1)));
        } else {
            QCOMPARE(shown, names.at(row));
        }
        QCOMPARE(check->toolTip(), toolTipText(names.at(row)));
    }
}

void tst_BatchDialog::keyboardReachesEveryControl()
{
    // Tab and Shift+Tab reach every control a mouse can use, the row
    // checks and the download picture among them; the title bar's close
    // picture stays out (Escape closes).
    DownloadBatchDialog *dialog = open({row320(101), row320(102)}, json({101, 102}));
    QVERIFY(TabChain::openWithFocus(dialog));
    TabChain::checkNothingLeftOut(dialog, dialog->downloadButton(), dialog->closeButton());
    // A check that fails inside the helper returns from the helper alone, so the failure has to be
    // looked up here to stop this test too.
    if (QTest::currentTestFailed())
        return;
    dialog->close();
}

QTEST_MAIN(tst_BatchDialog)
#include "tst_batchdialog.moc"
