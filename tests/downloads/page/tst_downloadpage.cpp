// The downloads page as the scheduler's host: it loads the queue, runs the
// one-second timer, forwards its row and toolbar commands, asks before
// deleting everything, keeps its counts and plays the VIP reminder on the
// mark it was given.

#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "../../connectionguard.h"
#include "../downloadtestsupport.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "downloads/m_download_widget3.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"

using namespace DownloadTest;

class tst_DownloadPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_env.start());
        GlobalVariables::msg_box = new MsgBox;
    }
    void init()
    {
        QVERIFY(m_env.freshStore());
        GlobalVariables::systemSetting->download_thread_count = 2;
    }
    void cleanup()
    {
        m_page.reset();
        m_manager.reset();
    }
    void cleanupTestCase()
    {
        delete GlobalVariables::msg_box;
        GlobalVariables::msg_box = nullptr;
        m_env.stop();
    }

    void constructionLoadsAndStartsTheTimer();
    void timerRunsTheQueue();
    void commandsReachTheScheduler();
    void deleteAllAsksFirst_data();
    void deleteAllAsksFirst();
    void vipReminderPlaysOnTheMark();

private:
    QByteArray queueServed(const QString &tag)
    {
        QScopedPointer<PlayListItem> row(m_env.queue(tag));
        const QByteArray data = pattern(3000, quint32(tag.size()));
        m_env.service().setFile(Environment::servedPath(row.data()), data, "application/octet-stream", 1000);
        return data;
    }
    void makePage()
    {
        m_manager.reset(new DownloadManager);
        m_page.reset(new M_Download_Widget3);
    }
    DownloadModel *model() const { return m_manager->selectedPlayList(); }

    Environment m_env;
    QScopedPointer<DownloadManager> m_manager;
    QScopedPointer<M_Download_Widget3> m_page;
};

void tst_DownloadPage::constructionLoadsAndStartsTheTimer()
{
    queueServed(QStringLiteral("a"));
    m_manager.reset(new DownloadManager);
    DownloadModel *first = m_manager->selectedPlayList();
    m_page.reset(new M_Download_Widget3);
    // Its own load of the queue, beside the manager's first.
    QCOMPARE(m_manager->playLists().size(), 2);
    QVERIFY(m_manager->selectedPlayList() != first);
    QCOMPARE(model()->count(), 1);
    QVERIFY(m_page->taskTimer()->isActive());
    QCOMPARE(m_page->taskTimer()->interval(), 1000);
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(1)"));
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(0)"));
}

void tst_DownloadPage::timerRunsTheQueue()
{
    const QByteArray data = queueServed(QStringLiteral("b"));
    makePage();
    QVERIFY(QTest::qWaitFor([&] { return model()->count() == 0; }, 20000));
    QCOMPARE(fileSha(m_env.music(QStringLiteral("b")).local_url), sha(data));
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(0)"));
    QCOMPARE(m_page->finishedCountLabel()->text(), QStringLiteral("(1)"));
    QVERIFY(m_page->repaintCount() > 0);
    QVERIFY(m_page->hintLabel()->isVisibleTo(m_page.data()));
}

void tst_DownloadPage::commandsReachTheScheduler()
{
    queueServed(QStringLiteral("c"));
    queueServed(QStringLiteral("dd"));
    makePage();
    m_page->taskTimer()->stop();
    m_page->updateTaskInfo();
    QCOMPARE(m_page->scheduler()->taskList().size(), 2);
    m_page->slot_startStopDownload(0);
    QCOMPARE(model()->item(0)->value(PlayListItem::Status), QStringLiteral("stop"));
    m_page->bntStopAll_Click();
    QCOMPARE(model()->item(1)->value(PlayListItem::Status), QStringLiteral("stop"));
    QVERIFY(m_page->scheduler()->taskList().isEmpty());
    m_page->slot_deleteDownload(1);
    QCOMPARE(model()->count(), 1);
    QCOMPARE(m_page->queueCountLabel()->text(), QStringLiteral("(1)"));
}

void tst_DownloadPage::deleteAllAsksFirst_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void tst_DownloadPage::deleteAllAsksFirst()
{
    QFETCH(bool, confirm);
    queueServed(QStringLiteral("e"));
    queueServed(QStringLiteral("ff"));
    makePage();
    m_page->taskTimer()->stop();
    QString asked;
    QTimer::singleShot(0, this, [&] {
        MsgBox *box = GlobalVariables::msg_box;
        asked = box->messageText();
        QTest::mouseClick(confirm ? box->okButton() : box->cancelButton(), Qt::LeftButton);
    });
    m_page->bntDeleteAll_Click();
    QCOMPARE(asked, QStringLiteral("你真的要删除所有下载?"));
    QCOMPARE(model()->count(), confirm ? 0 : 2);
    QCOMPARE(m_page->queueCountLabel()->text(), confirm ? QStringLiteral("(0)") : QStringLiteral("(2)"));
}

void tst_DownloadPage::vipReminderPlaysOnTheMark()
{
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    GlobalVariables::currentUserInfo->VIPdate = QDate::currentDate().addDays(5).toString(QStringLiteral("yyyy-MM-dd"));
    makePage();
    m_page->taskTimer()->stop();
    QLabel mark;
    m_page->setVipMark(&mark);
    for (int tick = 1; tick <= 310; ++tick)
        m_page->updateTaskInfo();
    QVERIFY(!mark.movie());
    m_page->updateTaskInfo();
    QVERIFY(mark.movie());
    QCOMPARE(mark.movie()->fileName(), QStringLiteral(":/dialogui/vip_no"));
    QVERIFY(mark.movie()->isValid());
}

QTEST_MAIN(tst_DownloadPage)
#include "tst_downloadpage.moc"
