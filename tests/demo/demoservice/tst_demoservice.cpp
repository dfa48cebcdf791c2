// The demo as a newcomer meets it (make demo): the demo service program
// runs, every service address points at it, the demo account signs in
// through the account bar's sign-in dialog, a track started from the demo's
// home page plays, and a track bought there is downloaded.

#include <QPointer>
#include <QtTest>

#include "../demoworld.h"
#include "account/userinfo_dialog.h"
#include "downloads/downloaddialog.h"
#include "fakedownloads.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "soundcore.h"
#include "webview/pagenotice.h"
#include "webview/webview.h"
#include "utility/globalvariables.h"
#include "web/mainrightmiddlewidget.h"
#include "window/mainlefttopwidget.h"
#include "window/mainrightwidget.h"

namespace {

// While dialog is open, closes any other modal window that shows over it
// (the alert of a refused purchase), and dialog with it, noting so in
// *alerted: the page's call returns, and the test fails on what it
// checks rather than waiting for its time-out.
void closeAlertsOver(QPointer<QDialog> dialog, bool *alerted)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, dialog, alerted] {
        if (!dialog || !dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != dialog && modal->isVisible()) {
            *alerted = true;
            modal->close();
            dialog->close();
        }
    });
    timer->start();
}

} // namespace

class tst_DemoService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_demo.start(), qPrintable(m_demo.error()));
        QCOMPARE(m_demo.run(QStringLiteral("document.title")).toString(), QStringLiteral("Sonvi 演示曲库"));
    }
    void cleanupTestCase() { m_demo.stop(); }

    void signedInMemberPlaysADemoTrack();
    void playingDemoTrackCanBeCollected();
    void boughtTrackIsDownloaded();
    void batchPricesListEachTrackOnce();
    void signingOutLeadsHome();
    void memberPageFollowsSignIn();
    void menuPagesAreServed_data();
    void menuPagesAreServed();
    void favouritesNameEachTracksDj();
    void deletedFolderKeepsTracksOfOtherFolders();
    void stationsStreamTheirTracks_data();
    void stationsStreamTheirTracks();
    void playStatisticsKnowTheFavourites_data();
    void playStatisticsKnowTheFavourites();
    void membersWhoAreNotVipsBuyWhatTheyMay_data();
    void membersWhoAreNotVipsBuyWhatTheyMay();
    void passwordChangedOnTheService_data();
    void passwordChangedOnTheService();
    void chartTracksLandOnceInPageOrder_data();
    void chartTracksLandOnceInPageOrder();
    void longFavouritesPageThroughEveryTrackOnce_data();
    void longFavouritesPageThroughEveryTrackOnce();

private:
    DemoWorld m_demo;
};

void tst_DemoService::signedInMemberPlaysADemoTrack()
{
    QVERIFY(m_demo.signIn());
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    QCOMPARE(member->HYVIP, QStringLiteral("1"));
    QCOMPARE(member->DJbi, QStringLiteral("100"));
    // The page sees the member too.
    QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("document.getElementById('member').textContent")).toString(),
                              QStringLiteral("你好，demo"), 20000);

    // The home page's play button of the first track.
    SoundCore *core = MediaPlayer::instance()->soundCore();
    m_demo.run(QStringLiteral("document.querySelector('tr[data-track=\"90001\"] button').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
    QVERIFY2(core->url().endsWith(QStringLiteral("/demo/90001.wav")), qPrintable(core->url()));
    QTRY_VERIFY_WITH_TIMEOUT(core->elapsed() > 500, 30000);
    core->stop();
}

void tst_DemoService::playingDemoTrackCanBeCollected()
{
    // The player bar's favourites button takes only tracks of the service
    // (a music id of 5 to 10 characters); the demo's tracks must be such.
    // A track not yet among the member's favourites offers the folders.
    QVERIFY(m_demo.signIn());
    SoundCore *core = MediaPlayer::instance()->soundCore();
    m_demo.run(QStringLiteral("document.querySelector('tr[data-track=\"90004\"] button').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
    auto *bar = m_demo.window()->findChild<MainLeftTopWidget *>();
    QVERIFY(bar);
    QTRY_VERIFY_WITH_TIMEOUT(bar->statisticsRecord(), 30000);
    auto *collect = bar->findChild<QAbstractButton *>(QStringLiteral("bntCollect"));
    QVERIFY(collect);

    QStringList entries;
    WindowTest::whenModal([&entries](QWidget *shown) {
        if (auto *menu = qobject_cast<QMenu *>(shown)) {
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    entries << action->text();
            }
        }
        shown->close();
    });
    collect->click();
    QTRY_VERIFY_WITH_TIMEOUT(!entries.isEmpty(), 20000);
    QCOMPARE(entries, (QStringList{QStringLiteral("添加云收藏"), QStringLiteral("我喜欢的舞曲"),
                                   QStringLiteral("车载串烧"), QStringLiteral("通宵大合集")}));
    core->stop();
}

void tst_DemoService::boughtTrackIsDownloaded()
{
    QVERIFY(m_demo.signIn());
    const QString file = GlobalVariables::folder_root_music_320k + QStringLiteral("/sonvi-demo-90002.wav");
    QVERIFY(!QFile::exists(file));

    // The page's download button opens the single-track dialog, modal; its
    // prices arrive after it shows.
    QPointer<DownloadDialog> dialog;
    bool alerted = false;
    WindowTest::whenModal([&dialog, &alerted](QWidget *shown) {
        dialog = qobject_cast<DownloadDialog *>(shown);
        if (!dialog)
            return;
        DemoWorld::whenReady([&dialog] { return !dialog || !dialog->isBusy(); },
                  [&dialog, &alerted] {
                      if (!dialog)
                          return;
                      closeAlertsOver(dialog.data(), &alerted);
                      QTest::mouseClick(dialog->downloadButton(), Qt::LeftButton);
                  });
    });
    m_demo.run(QStringLiteral("document.querySelector('tr[data-track=\"90002\"] button:last-child').click()"));
    QVERIFY(dialog.isNull() || !dialog->isVisible());
    QVERIFY2(!alerted, "the purchase was refused");

    // Two DJ coins for the 320K file, which the downloads page fetches
    // whole: the bytes the service serves.
    QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::currentUserInfo->DJbi, QStringLiteral("98"), 20000);
    const QByteArray served = m_demo.fetch(QStringLiteral("/demo/320k/sonvi-demo-90002.wav"));
    QVERIFY(served.startsWith("RIFF"));
    QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(file).size(), qint64(served.size()), 30000);
    QFile downloaded(file);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QVERIFY(downloaded.readAll() == served);
}

void tst_DemoService::batchPricesListEachTrackOnce()
{
    // The batch dialog buys 320K only and makes a row of every price
    // record: one record a track, or every track is listed (and bought)
    // twice.
    const QByteArray answer = m_demo.fetch(FakeDownloads::batchPricePath()
                                           + QStringLiteral("?id=90001,90002,90003&HYname=demo&HYpwd=demo"));
    QCOMPARE(answer.count("<PLANT>"), 3);
    QVERIFY2(answer.contains("<down320>") && !answer.contains("<down64>"), answer.constData());

    // The single-track dialog still offers both grades.
    const QByteArray single =
        m_demo.fetch(FakeDownloads::singlePricePath() + QStringLiteral("?id=90001&HYname=demo&HYpwd=demo"));
    QCOMPARE(single.count("<PLANT>"), 2);
}

void tst_DemoService::signingOutLeadsHome()
{
    QVERIFY(m_demo.signIn());
    auto *bar = m_demo.window()->findChild<MainRightTopWidget *>();
    QVERIFY(bar);
    QTest::mouseClick(bar->userNameButton(), Qt::LeftButton);
    QVERIFY(bar->userinfoDialog());
    QTest::mouseClick(bar->userinfoDialog()->logoutButton(), Qt::LeftButton);
    QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());

    // The service's sign-out page shows, not the notice of a page that
    // could not be opened.
    QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("location.pathname")).toString(),
                              QStringLiteral("/HY_exitLogon.asp"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("document.title")).toString(), QStringLiteral("Sonvi 演示曲库"),
                              20000);
    auto *host = m_demo.window()->findChild<MainRightMiddleWidget *>();
    QVERIFY(host && host->hasPageView());
    QVERIFY(!host->pageView()->failureNotice() || !host->pageView()->failureNotice()->isVisible());
}

void tst_DemoService::memberPageFollowsSignIn()
{
    auto *bar = m_demo.window()->findChild<MainRightTopWidget *>();
    QVERIFY(bar);
    if (!GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        QTest::mouseClick(bar->userNameButton(), Qt::LeftButton);
        QVERIFY(bar->userinfoDialog());
        QTest::mouseClick(bar->userinfoDialog()->logoutButton(), Qt::LeftButton);
        QVERIFY(GlobalVariables::currentUserInfo->HYname.isEmpty());
    }
    auto *column = m_demo.window()->findChild<MainRightWidget *>();
    QVERIFY(column);
    QVERIFY(QMetaObject::invokeMethod(column, "slot_UserCenter"));
    const QString card = QStringLiteral("document.getElementById('card') ? document.getElementById('card').textContent : ''");
    QTRY_VERIFY_WITH_TIMEOUT(m_demo.run(card).toString().startsWith(QStringLiteral("还没有登录")), 20000);

    // Signed in from the account bar, the page is not reloaded: the card
    // greets the member all the same, as the strip above it does.
    QVERIFY(m_demo.signIn());
    QTRY_VERIFY_WITH_TIMEOUT(m_demo.run(card).toString().startsWith(QStringLiteral("demo，欢迎回来")), 20000);
    QCOMPARE(m_demo.run(QStringLiteral("location.pathname")).toString(), QStringLiteral("/userHome.asp"));
}

void tst_DemoService::menuPagesAreServed_data()
{
    // The right column's slot behind an entry of the main menus, and the
    // page it shows; the news window's page is asked for by its own view.
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("path");
    QTest::newRow("help centre") << "slot_HelpCenter" << "/help2014/";
    QTest::newRow("VIP and ordinary members") << "slot_Special1" << "/help2014/1.htm";
    QTest::newRow("low and high quality") << "slot_Special5" << "/help2014/6.htm";
    QTest::newRow("daily news") << QString() << QUrl(GlobalVariables::dj_dj_news_url).path();
}

void tst_DemoService::menuPagesAreServed()
{
    QFETCH(QString, slot);
    QFETCH(QString, path);
    if (slot.isEmpty()) {
        QVERIFY(!m_demo.fetch(path).isEmpty());
        return;
    }
    auto *column = m_demo.window()->findChild<MainRightWidget *>();
    QVERIFY(column);
    QVERIFY(QMetaObject::invokeMethod(column, slot.toLatin1().constData()));
    QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("location.pathname")).toString(), path, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("document.title")).toString(), QStringLiteral("Sonvi 演示帮助"),
                              20000);
    auto *host = m_demo.window()->findChild<MainRightMiddleWidget *>();
    QVERIFY(host && host->hasPageView());
    QVERIFY(!host->pageView()->failureNotice() || !host->pageView()->failureNotice()->isVisible());
}

void tst_DemoService::favouritesNameEachTracksDj()
{
    // The player bar shows the DJ's name and picture of a favourite it
    // plays, as of a track started from the home page or a station.
    const QByteArray page = m_demo.fetch(QStringLiteral("/qiv_load_DJ.asp?HYname=demo&folderID=1&page=1"));
    const int first = page.indexOf("<ID>90001</ID>");
    QVERIFY2(first >= 0, page.constData());
    const QByteArray record = page.mid(first, page.indexOf("</PLANT>", first) - first);
    QVERIFY2(record.contains("<UPLOADHY>DJ 小宇</UPLOADHY>"), record.constData());
    QVERIFY2(record.contains("<HYhomeID>301</HYhomeID>"), record.constData());
}

void tst_DemoService::deletedFolderKeepsTracksOfOtherFolders()
{
    // A track in two folders stays among the member's latest favourites
    // when one of the folders goes; a track only in that folder leaves.
    const QString member = QStringLiteral("?HYname=demo");
    const auto ok = [](const QByteArray &answer) { return answer.contains("<backValue>1</backValue>"); };
    QVERIFY(ok(m_demo.fetch(QStringLiteral("/qiv_add_dj.asp") + member + QStringLiteral("&folderID=2&music_ID=90001"))));
    QVERIFY(ok(m_demo.fetch(QStringLiteral("/qiv_del_folder.asp") + member + QStringLiteral("&folderID=2"))));

    const QByteArray latest = m_demo.fetch(QStringLiteral("/qiv_load_DJ.asp") + member + QStringLiteral("&page=1"));
    QVERIFY2(latest.contains("<ID>90001</ID>"), latest.constData());
    QVERIFY2(latest.contains("<ID>90003</ID>"), latest.constData());
    QVERIFY2(!latest.contains("<ID>90002</ID>"), latest.constData());
    QVERIFY2(!latest.contains("<ID>90007</ID>"), latest.constData());
    const QByteArray kept = m_demo.fetch(QStringLiteral("/qiv_load_DJ.asp") + member + QStringLiteral("&folderID=1&page=1"));
    QVERIFY2(kept.contains("<ID>90001</ID>"), kept.constData());
}

void tst_DemoService::membersWhoAreNotVipsBuyWhatTheyMay_data()
{
    // In order: each row spends from the balance the rows before it left.
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("djCoins");
    QTest::addColumn<QString>("file");

    const QString guest = QStringLiteral("&HYname=guest&HYpwd=guest&PCid=1");
    QTest::newRow("lossless") << QStringLiteral("?id=90005") + guest + QStringLiteral("&yz=sq") << true
                              << QStringLiteral("26") << QStringLiteral("demo/flac/sonvi-demo-90005.wav");
    QTest::newRow("320k") << QStringLiteral("?id=90002") + guest + QStringLiteral("&yz=320k") << true
                          << QStringLiteral("24") << QStringLiteral("demo/320k/sonvi-demo-90002.wav");
    QTest::newRow("VIP only") << QStringLiteral("?id=90003") + guest + QStringLiteral("&yz=sq") << false
                              << QStringLiteral("24") << QString();
    QTest::newRow("VIP only in a batch") << QStringLiteral("?id=90001,90007") + guest << false << QStringLiteral("24")
                                         << QString();
    QTest::newRow("no lossless file") << QStringLiteral("?id=90002") + guest + QStringLiteral("&yz=sq") << false
                                      << QStringLiteral("24") << QString();
    // The purchase dialogs promise that the same track in the same grade
    // costs nothing again; another grade of it is a new purchase.
    QTest::newRow("320k bought before") << QStringLiteral("?id=90002") + guest + QStringLiteral("&yz=320k") << true
                                        << QStringLiteral("24") << QStringLiteral("demo/320k/sonvi-demo-90002.wav");
    QTest::newRow("lossless bought before") << QStringLiteral("?id=90005") + guest + QStringLiteral("&yz=sq") << true
                                            << QStringLiteral("24") << QStringLiteral("demo/flac/sonvi-demo-90005.wav");
    QTest::newRow("320k of a track bought lossless") << QStringLiteral("?id=90005") + guest + QStringLiteral("&yz=320k")
                                                     << true << QStringLiteral("22")
                                                     << QStringLiteral("demo/320k/sonvi-demo-90005.wav");
    QTest::newRow("too few coins") << QStringLiteral("?id=90002&HYname=broke&HYpwd=broke&PCid=1&yz=320k") << false
                                   << QStringLiteral("1") << QString();
}

void tst_DemoService::membersWhoAreNotVipsBuyWhatTheyMay()
{
    QFETCH(QString, query);
    QFETCH(bool, accepted);
    QFETCH(QString, djCoins);
    QFETCH(QString, file);

    const QByteArray answer = m_demo.fetch(FakeDownloads::addressPath() + query);
    QVERIFY2(answer.contains(accepted ? "<backValue>1</backValue>" : "<backValue>0</backValue>"), answer.constData());
    QVERIFY2(answer.contains("<HYVIP>0</HYVIP>"), answer.constData());
    QVERIFY2(answer.contains("<DJbi>" + djCoins.toUtf8() + "</DJbi>"), answer.constData());
    QCOMPARE(answer.count("<PLANT>"), accepted ? 1 : 0);
    if (accepted) {
        QVERIFY2(answer.contains(file.toUtf8()), answer.constData());
        QVERIFY(m_demo.fetch(QLatin1Char('/') + file).startsWith("RIFF"));
    }
}

void tst_DemoService::stationsStreamTheirTracks_data()
{
    QTest::addColumn<int>("station");
    QTest::addColumn<bool>("streams");
    QTest::newRow("on air") << 71 << true;
    // The one whose stream fails, for trying the radio page's failure.
    QTest::newRow("off air") << 74 << false;
}

void tst_DemoService::stationsStreamTheirTracks()
{
    QFETCH(int, station);
    QFETCH(bool, streams);
    const QByteArray catalogue = m_demo.fetch(QStringLiteral("/xml/morenDianTai.xml"));
    QVERIFY2(catalogue.contains(QStringLiteral("<ID>%1</ID>").arg(station).toUtf8()), catalogue.constData());
    const QByteArray tracks = m_demo.fetch(QStringLiteral("/xml/diantai%1.xml").arg(station));
    QRegularExpressionMatchIterator paths = QRegularExpression(QStringLiteral("<PLAYURL>([^<]+)</PLAYURL>"))
                                                .globalMatch(QString::fromUtf8(tracks));
    QVERIFY2(paths.hasNext(), tracks.constData());
    while (paths.hasNext()) {
        const QString path = paths.next().captured(1);
        QCOMPARE(!m_demo.fetch(QLatin1Char('/') + path).isEmpty(), streams);
    }
}

void tst_DemoService::playStatisticsKnowTheFavourites_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("track");
    QTest::addColumn<bool>("collected");
    QTest::newRow("a favourite") << QStringLiteral("demo") << 90005 << true;
    QTest::newRow("not a favourite") << QStringLiteral("demo") << 90008 << false;
    QTest::newRow("another member's favourite") << QStringLiteral("guest") << 90005 << false;
}

void tst_DemoService::playStatisticsKnowTheFavourites()
{
    QFETCH(QString, member);
    QFETCH(int, track);
    QFETCH(bool, collected);
    // The player bar's heart asks before it takes a favourite out.
    const QByteArray answer =
        m_demo.fetch(QStringLiteral("/load_play.asp?HYname=%1&musicID=%2").arg(member).arg(track));
    QVERIFY2(answer.contains(collected ? "<SCgequ>1</SCgequ>" : "<SCgequ>0</SCgequ>"), answer.constData());
}

void tst_DemoService::passwordChangedOnTheService_data()
{
    // In order: each row meets the password the rows before it left.
    QTest::addColumn<QString>("change");    // the change's query; empty: none
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("password");  // a sign-in with it...
    QTest::addColumn<bool>("accepted");     // ...is accepted

    QTest::newRow("as the demo starts") << QString() << false << "broke" << true;
    QTest::newRow("a wrong current password changes nothing")
        << "HYname=broke&HYpwd=nope&newPwd=n3w" << false << "broke" << true;
    QTest::newRow("changed: the old one is refused") << "HYname=broke&HYpwd=broke&newPwd=n3w" << true << "broke"
                                                     << false;
    QTest::newRow("changed: the new one is taken") << QString() << false << "n3w" << true;
    QTest::newRow("an empty new password changes nothing") << "HYname=broke&HYpwd=n3w&newPwd=" << false << "n3w"
                                                           << true;
    QTest::newRow("changed back") << "HYname=broke&HYpwd=n3w&newPwd=broke" << true << "broke" << true;
}

void tst_DemoService::passwordChangedOnTheService()
{
    QFETCH(QString, change);
    QFETCH(bool, changed);
    QFETCH(QString, password);
    QFETCH(bool, accepted);

    if (!change.isEmpty()) {
        const QByteArray answer = m_demo.fetch(QStringLiteral("/demo_changePwd.asp?") + change);
        QVERIFY2(answer.contains(changed ? "<backValue>1</backValue>" : "<backValue>0</backValue>"),
                 answer.constData());
    }
    const QByteArray answer =
        m_demo.fetch(QStringLiteral("/HY_logon.asp?HYname=broke&HYpwd=%1&PCid=1&dayLogon=1").arg(password));
    QVERIFY2(answer.contains(accepted ? "<backValue>1</backValue>" : "<backValue>0</backValue>"), answer.constData());
    // The answer hands back the password in force, which the program keeps.
    if (accepted)
        QVERIFY2(answer.contains("<HYpwd>" + password.toUtf8() + "</HYpwd>"), answer.constData());
}

void tst_DemoService::chartTracksLandOnceInPageOrder_data()
{
    // In order, on the chart page: each row clicks one of its buttons and
    // names the track that plays afterwards.
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("playing");

    const auto row = [](int id, const char *button) {
        return QStringLiteral("tr[data-track=\"%1\"] button:nth-child(%2)").arg(id).arg(QLatin1String(button));
    };
    QTest::newRow("play all") << QStringLiteral("#playAll") << 90101;
    QTest::newRow("play all again") << QStringLiteral("#playAll") << 90101;
    QTest::newRow("play a track far down") << row(90177, "1") << 90177;
    QTest::newRow("add a listed track") << row(90150, "2") << 90177;
}

void tst_DemoService::chartTracksLandOnceInPageOrder()
{
    QFETCH(QString, click);
    QFETCH(int, playing);

    auto *host = m_demo.window()->findChild<MainRightMiddleWidget *>();
    QVERIFY(host);
    if (m_demo.run(QStringLiteral("location.pathname")).toString() != QLatin1String("/txt/bang.htm")) {
        host->loadURL(m_demo.base() + QStringLiteral("/txt/bang.htm"));
        QTRY_COMPARE_WITH_TIMEOUT(m_demo.run(QStringLiteral("document.querySelectorAll('tr[data-track]').length")).toInt(),
                                  120, 20000);
    }
    SoundCore *core = MediaPlayer::instance()->soundCore();
    m_demo.run(QStringLiteral("document.querySelector('%1').click()").arg(click));

    const QString address = QStringLiteral("/demo/%1.wav").arg(playing);
    QTRY_VERIFY_WITH_TIMEOUT(core->state() == Qmmp::Playing && core->url().endsWith(address), 30000);
    // Every chart track once, in the page's order, in the list played.
    PlayListModel *list = PlayListManager::instance()->currentPlayList();
    QVERIFY(list);
    QList<int> chart;
    for (int i = 0; i < list->count(); ++i) {
        const int id = list->item(i)->value(PlayListItem::MusicId).toInt();
        if (id > 90100)
            chart << id;
    }
    QList<int> expected;
    for (int id = 90101; id <= 90220; ++id)
        expected << id;
    QCOMPARE(chart, expected);
    QCOMPARE(list->currentItem()->value(PlayListItem::MusicId).toInt(), playing);
}

void tst_DemoService::longFavouritesPageThroughEveryTrackOnce_data()
{
    // The demo member's long folder, and the latest favourites it fills,
    // for trying the cloud view's next-page row over many pages.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("firstTrack");
    QTest::newRow("the long folder") << QStringLiteral("&folderID=3") << 90301;
    // Newest first: the home page's favourites open the list.
    QTest::newRow("latest favourites") << QString() << 0;
}

void tst_DemoService::longFavouritesPageThroughEveryTrackOnce()
{
    QFETCH(QString, folder);
    QFETCH(int, firstTrack);
    const QRegularExpression idOf(QStringLiteral("<ID>(\\d+)</ID>"));
    const QRegularExpression pagesOf(QStringLiteral("<pagecount>(\\d+)</pagecount><recordcount>(\\d+)</recordcount>"));
    const QRegularExpression playOf(QStringLiteral("<PLAYURL>([^<]+)</PLAYURL>"));
    QList<int> seen;
    QStringList plays;
    int pages = 1;
    int records = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString answer = QString::fromUtf8(m_demo.fetch(QStringLiteral("/qiv_load_DJ.asp?HYname=demo") + folder
                                                              + QStringLiteral("&page=%1").arg(page)));
        const QRegularExpressionMatch numbers = pagesOf.match(answer);
        QVERIFY2(numbers.hasMatch(), qPrintable(answer));
        pages = numbers.captured(1).toInt();
        records = numbers.captured(2).toInt();
        QRegularExpressionMatchIterator ids = idOf.globalMatch(answer);
        QVERIFY2(ids.hasNext(), qPrintable(answer));
        while (ids.hasNext())
            seen << ids.next().captured(1).toInt();
        QRegularExpressionMatchIterator paths = playOf.globalMatch(answer);
        while (paths.hasNext())
            plays << paths.next().captured(1);
    }
    QVERIFY2(pages >= 10, qPrintable(QString::number(pages)));
    QCOMPARE(seen.size(), records);
    QCOMPARE(QSet<int>(seen.cbegin(), seen.cend()).size(), seen.size());
    QVERIFY(records >= 300);
    if (firstTrack)
        QCOMPARE(seen.first(), firstTrack);
    else
        QVERIFY2(seen.first() < 90100, qPrintable(QString::number(seen.first())));
    // They play, the last page's too.
    QCOMPARE(plays.size(), seen.size());
    for (const QString &path : {plays.first(), plays.at(plays.size() / 2), plays.last()})
        QVERIFY2(!m_demo.fetch(QLatin1Char('/') + path).isEmpty(), qPrintable(path));
}

QTEST_MAIN(tst_DemoService)
#include "tst_demoservice.moc"
