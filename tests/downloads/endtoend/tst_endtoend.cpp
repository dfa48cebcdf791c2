// The whole road of a purchase against the fake service: a member signs
// in, buys one track in the single-track dialog and three in the batch
// dialog; the downloads page's scheduler fetches them, they reach the
// finished tab, and a double click there plays one into the fake sink.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

#include "../../connectionguard.h"
#include "../downloadtestsupport.h"
#include "account/signindialog.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "downloads/downloadlistwidget.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/m_download_widget3.h"
#include "fakeanswers.h"
#include "fakedownloads.h"
#include "player/mediaplayer.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "widgets/globalwidgets.h"
#include "widgets/listwidget.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"

using namespace DownloadTest;

// Drives a purchase through the dialogs and the page, with m_env supplying the store, the settings
// and the fake service. The one test slot is an ordered sequence: sign-in fills the shared user
// record, both dialogs add rows to the manager's list, the page's timer empties that list into the
// finished tab, and a double click there reaches the PlaybackController through signal_replay. The
// network work goes on in the event loop, so the stages poll for their results with QTRY macros,
// and a later stage relies on what the earlier ones left.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        // start() has to come before the settings below, because it creates systemSetting when
        // there is none. The 3000 ms replaces its default idle time-out of 1500 ms.
        QVERIFY(m_env.start(3000));
        GlobalVariables::g_PopupWidget = new PopupWidget;
        Entity_Setting *s = GlobalVariables::systemSetting;
        // workFolder() is a child of the temporary folder, so path() gives that folder and the
        // downloads land in its "dl" subfolder. They go away with it when stop() resets the
        // folder.
        s->download_folder = QFileInfo(m_env.workFolder()).path() + QStringLiteral("/dl");
        s->download_thread_count = 2;
        s->pid = QStringLiteral("PC-E2E");
    }
    void cleanupTestCase()
    {
        delete GlobalVariables::g_PopupWidget;
        // The pointer is global, so it is cleared at once; stop() and whatever runs after it then
        // meets null and not a deleted widget.
        GlobalVariables::g_PopupWidget = nullptr;
        m_env.stop();
    }

    void buyDownloadAndPlay();

private:
    Environment m_env;
};

void tst_EndToEnd::buyDownloadAndPlay()
{
    // The player belongs to qApp and outlives this function. The locals go in reverse order: the
    // host with its page first, then the manager, then the controller, so the page is gone before
    // the objects it works with.
    auto *player = new MediaPlayer(qApp);
    PlaybackController controller(player);
    DownloadManager manager;
    QWidget host;
    host.resize(272, 470);
    auto *page = new M_Download_Widget3(&host);
    page->resize(272, 470);
    connect(page, &M_Download_Widget3::signal_replay, &controller, &PlaybackController::replay);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Sign in on the fake.
    FakeService &service = m_env.service();
    service.setRoute(QStringLiteral("/HY_logon.asp"),
                     FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("1")},
                                           {QStringLiteral("backInfo"), QStringLiteral("登录成功")},
                                           {QStringLiteral("HYname"), QStringLiteral("bob")},
                                           {QStringLiteral("HYpwd"), QStringLiteral("pw-bob")},
                                           {QStringLiteral("HYVIP"), QStringLiteral("1")},
                                           {QStringLiteral("VIPdate"), QStringLiteral("2030-01-01")},
                                           {QStringLiteral("DJbi"), QStringLiteral("120")},
                                           {QStringLiteral("JinBi"), QStringLiteral("45")}}));
    {
        SigninDialog signin;
        signin.show();
        signin.nameBox()->setEditText(QStringLiteral("bob"));
        signin.passwordField()->setText(QStringLiteral("pw-bob"));
        QTest::mouseClick(signin.signinButton(), Qt::LeftButton);
        // The answer arrives through the event loop, so the name is polled. The dialog stays alive
        // until it is there, and the closing brace then destroys it before the purchases begin.
        QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::currentUserInfo->HYname, QStringLiteral("bob"), 30000);
    }

    // Four tracks of two seconds of tone each.
    const QList<int> ids{601, 602, 603, 604};
    for (int id : ids) {
        // The second argument runs from 901 to 904, which gives each track its own tone; files
        // stored under each other's names would fail the hash check below. That check repeats
        // these arguments, so change both together.
        const QByteArray tone = ToneFiles::wavBytes(2.0, 300.0 + id, 0.3, 8000, 1);
        FakeDownloads::serveMedia(service, QStringLiteral("2016/e2e%1.mp3").arg(id), tone, false);
    }
    // Builds the purchase records for the given ids. The path must match the one given to
    // serveMedia() above, or the download would ask for a file that is not served.
    auto boughtList = [](const QList<int> &which) {
        QList<FakeDownloads::Bought> list;
        for (int id : which)
            list << FakeDownloads::bought(id, QStringLiteral("2016/e2e%1.mp3").arg(id), QStringLiteral("曲%1").arg(id));
        return list;
    };

    // One in the single-track dialog.
    FakeDownloads::servePrices(service, false,
                               {{QStringLiteral("down320"), FakeDownloads::price(601, QStringLiteral("曲601"))}});
    FakeDownloads::serveAddress(service, FakeDownloads::Accepted, boughtList({601}));
    auto *single = new DownloadDialog(page);
    // The window turns to the downloads tab, which refreshes the page.
    connect(single, &DownloadDialog::signal_ChangeToDownloadTab, page, &M_Download_Widget3::loadDownloadList);
    // The first download waits for its file until all four are queued: the
    // queue runs on its own, and a busy machine could finish it meanwhile.
    service.holdNext(QStringLiteral("/high/2016/e2e601.mp3"));
    auto *music = new Entity_Music;
    music->musicid = 601;
    single->reloadCenter(music);
    // reloadCenter() starts a load that ends later; the button is pressed only once the dialog is
    // no longer busy.
    QTRY_VERIFY_WITH_TIMEOUT(!single->isBusy(), 30000);
    QTest::mouseClick(single->downloadButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(manager.selectedPlayList()->count(), 1, 30000);

    // Three in the batch dialog.
    FakeDownloads::servePrices(service, true,
                               {{QStringLiteral("down320"), FakeDownloads::price(602, QStringLiteral("曲602"))},
                                {QStringLiteral("down320"), FakeDownloads::price(603, QStringLiteral("曲603"), "10")},
                                {QStringLiteral("down320"), FakeDownloads::price(604, QStringLiteral("曲604"))}});
    // Replaces the answer that named only track 601, so it must come after the first purchase has
    // reached the queue.
    FakeDownloads::serveAddress(service, FakeDownloads::Accepted, boughtList({602, 603, 604}));
    auto *batch = new DownloadBatchDialog(page);
    connect(batch, &DownloadBatchDialog::signal_ChangeToDownloadTab, page, &M_Download_Widget3::loadDownloadList);
    // The ids come as bare objects joined by commas, with no enclosing brackets, and each id is a
    // string.
    batch->setList(QStringLiteral(R"({"a":"602"},{"a":"603"},{"a":"604"})"));
    QTRY_VERIFY_WITH_TIMEOUT(!batch->isBusy(), 30000);
    QCOMPARE(batch->trackList()->count(), 3);
    QTest::mouseClick(batch->downloadButton(), Qt::LeftButton);
    // Four is the held first track plus the three new ones.
    QTRY_COMPARE_WITH_TIMEOUT(manager.selectedPlayList()->count(), 4, 30000);
    QCOMPARE(page->queueCountLabel()->text(), QStringLiteral("(4)"));
    // Sign-in served 120, so 88 shows that the purchases changed the member's record.
    QCOMPARE(GlobalVariables::currentUserInfo->DJbi, QStringLiteral("88"));
    // Released only after the count checks: once track 601 can finish, the queue may drop below
    // four at any moment.
    service.releaseHeld();

    // The page's own timer runs the queue.
    QTRY_VERIFY_WITH_TIMEOUT(manager.selectedPlayList()->count() == 0, 30000);
    QCOMPARE(page->finishedCountLabel()->text(), QStringLiteral("(4)"));
    for (int id : ids) {
        // The stored name is the last part of the served path, "2016/e2e601.mp3" giving
        // "e2e601.mp3". fileSha() answers "missing" for a file it can't open, so an absent file
        // fails the comparison too.
        const QString file = GlobalVariables::folder_root_music_320k + QStringLiteral("/e2e%1.mp3").arg(id);
        QCOMPARE(fileSha(file), sha(ToneFiles::wavBytes(2.0, 300.0 + id, 0.3, 8000, 1)));
    }

    // The finished tab, and a double click plays.
    QTest::mouseClick(page->finishedTabButton(), Qt::LeftButton);
    ListWidget *finished = page->finishedList();
    QCOMPARE(finished->model()->count(), 4);
    SoundCore *core = player->soundCore();
    QTest::mouseDClick(finished, Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
    QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 30000);
    // "e2e60" is common to all four names, so the check does not depend on which track finished
    // first and tops the list.
    QVERIFY(core->url().contains(QStringLiteral("e2e60")));
    // Ends playback while the controller still exists, since the player lives on after this
    // function.
    core->stop();
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
