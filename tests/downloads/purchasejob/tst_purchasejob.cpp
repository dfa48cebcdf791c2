// The purchase dialogs' requests run on the pool while the GUI thread goes
// on changing the member record and the settings (a sign-out, a top-up, a
// new folder): the jobs work on copies only. Run under ThreadSanitizer by
// make tsan.

#include <QElapsedTimer>
#include <QListWidget>
#include <QtTest>

#include "../../racechecktestmain.h"
#include "../../connectionguard.h"
#include "../downloadtestsupport.h"
#include "downloads/downloadbatchdialog.h"
#include "downloads/downloaddialog.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "fakedownloads.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"

using namespace DownloadTest;

class tst_PurchaseJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_env.start());
        GlobalVariables::g_PopupWidget = new PopupWidget;
        GlobalVariables::systemSetting->download_folder = QFileInfo(m_env.workFolder()).path() + QStringLiteral("/dl");
        GlobalVariables::systemSetting->download_thread_count = 2;
    }
    void cleanupTestCase()
    {
        delete GlobalVariables::g_PopupWidget;
        GlobalVariables::g_PopupWidget = nullptr;
        m_env.stop();
    }

    void jobsWhileTheMemberChanges();

private:
    // Rewrites the member and settings fields the jobs' addresses are made
    // of until done() holds.
    template <typename Done>
    void churn(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        int n = 0;
        while (!done() && clock.elapsed() < 8000) {
            Entity_Userinfo *user = GlobalVariables::currentUserInfo;
            user->HYname = QStringLiteral("member%1").arg(n % 7);
            user->HYpwd = QStringLiteral("secret%1").arg(n);
            user->DJbi = QString::number(n);
            GlobalVariables::systemSetting->pid = QStringLiteral("PC-%1").arg(n);
            ++n;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }

    Environment m_env;
};

void tst_PurchaseJob::jobsWhileTheMemberChanges()
{
    DownloadManager manager;
    QWidget host;
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("member");
    GlobalVariables::currentUserInfo->HYpwd = QStringLiteral("pw");
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    FakeDownloads::servePrices(m_env.service(), false, {{QStringLiteral("down320"), FakeDownloads::price(41, "a")}});
    FakeDownloads::servePrices(m_env.service(), true,
                               {{QStringLiteral("down320"), FakeDownloads::price(42, "b")},
                                {QStringLiteral("down320"), FakeDownloads::price(43, "c")}});
    m_env.service().setFailure(FakeDownloads::singlePricePath(), FakeService::Delay, 200);
    m_env.service().setFailure(FakeDownloads::batchPricePath(), FakeService::Delay, 200);

    // One job at a time: what is checked is each job against the GUI
    // thread, not two requests against each other.
    auto *single = new DownloadDialog(&host);
    auto *music = new Entity_Music;
    music->musicid = 41;
    single->reloadCenter(music);
    churn([&] { return !single->isBusy(); });
    QVERIFY(!single->isBusy());
    auto *batch = new DownloadBatchDialog(&host);
    batch->setList(QStringLiteral(R"({"a":"42"},{"a":"43"})"));
    churn([&] { return !batch->isBusy(); });
    QVERIFY(!batch->isBusy());
    QCOMPARE(batch->trackList()->count(), 2);

    // The purchases themselves, answered late, while the member changes.
    FakeDownloads::serveAddress(m_env.service(), FakeDownloads::Late,
                                {FakeDownloads::bought(41, QStringLiteral("2016/a.mp3")),
                                 FakeDownloads::bought(42, QStringLiteral("2016/b.mp3")),
                                 FakeDownloads::bought(43, QStringLiteral("2016/c.mp3"))},
                                300);
    QMetaObject::invokeMethod(single, "bntDownload_Click");
    QVERIFY(single->isBusy());
    churn([&] { return !single->isBusy(); });
    QMetaObject::invokeMethod(batch, "bntDownload_Click");
    QVERIFY(batch->isBusy());
    churn([&] { return !batch->isBusy(); });
    QVERIFY(!single->isBusy() && !batch->isBusy());
    QCOMPARE(manager.selectedPlayList()->count(), 3);
    // Each job sent the member as it was at the click.
    const QList<RecordedRequest> asked = m_env.service().requestsFor(FakeDownloads::addressPath());
    QCOMPARE(asked.size(), 2);
    for (const RecordedRequest &request : asked)
        QVERIFY(request.queryValue(QStringLiteral("HYname")).startsWith(QLatin1String("member")));
}

SONVI_RACE_CHECKED_TEST_MAIN(tst_PurchaseJob)
#include "tst_purchasejob.moc"
