#include "downloads/m_download_widget3.h"

#include <QLabel>
#include <QMovie>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

#include "database/databasemanager.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"

M_Download_Widget3::M_Download_Widget3(QWidget *parent)
    : StandinPage(QStringLiteral("我的下载"), QStringLiteral("下载列表为空"), parent),
      m_scheduler(new DownloadScheduler(this)), m_timer(new QTimer(this)), m_queueCount(new QLabel(this)),
      m_finishedCount(new QLabel(this))
{
    m_queueCount->setObjectName(QStringLiteral("queueCount"));
    m_finishedCount->setObjectName(QStringLiteral("finishedCount"));
    m_queueCount->setStyleSheet(QStringLiteral("color:#b0b4c0;background-color:transparent;"));
    m_finishedCount->setStyleSheet(QStringLiteral("color:#b0b4c0;background-color:transparent;"));
    body()->addWidget(m_queueCount);
    body()->addWidget(m_finishedCount);

    // The queue as stored now (the manager's first load ran at start-up).
    if (DownloadManager *manager = DownloadManager::instance())
        manager->readPlayLists();

    connect(m_scheduler, &DownloadScheduler::rowsChanged, this, &M_Download_Widget3::updateList);
    connect(m_scheduler, &DownloadScheduler::queueCountChanged, this, &M_Download_Widget3::updateCounts);
    connect(m_scheduler, &DownloadScheduler::vipReminderDue, this, &M_Download_Widget3::showVipReminder);

    // Runs for the whole run, shown or not.
    connect(m_timer, &QTimer::timeout, this, &M_Download_Widget3::updateTaskInfo);
    m_timer->start(1000);
    updateCounts();
}

M_Download_Widget3::~M_Download_Widget3() = default;

void M_Download_Widget3::loadDownloadList()
{
    ++m_loads;
    updateCounts();
}

void M_Download_Widget3::updateList()
{
    ++m_repaints;
    update();
}

void M_Download_Widget3::addMustToPlay(QString)
{
}

void M_Download_Widget3::updateTaskInfo()
{
    m_scheduler->updateTaskInfo();
}

void M_Download_Widget3::slot_startStopDownload(int row)
{
    m_scheduler->slot_startStopDownload(row);
}

void M_Download_Widget3::slot_deleteDownload(int row)
{
    m_scheduler->slot_deleteDownload(row);
}

void M_Download_Widget3::bntStopAll_Click()
{
    m_scheduler->stopAll();
}

void M_Download_Widget3::bntDeleteAll_Click()
{
    MsgBox *box = GlobalVariables::msg_box;
    if (!box)
        return;
    box->setInfo(QStringLiteral("问题"), QStringLiteral("你真的要删除所有下载?"), QPixmap(QStringLiteral(":/sysButton/attention")),
                 false);
    // The question runs its own event loop: the page may be gone after it.
    const QPointer<M_Download_Widget3> self(this);
    const int answer = box->exec();
    if (!self)
        return;
    if (answer == 1)
        m_scheduler->deleteAll();
    updateCounts();
}

void M_Download_Widget3::slot_progressChanged(PlayListItem *item, qint64 total, qint64 received, qint64 transferred,
                                              qint64 elapsedMs)
{
    m_scheduler->slot_progressChanged(item, total, received, transferred, elapsedMs);
}

void M_Download_Widget3::slot_taskFinished(PlayListItem *item, bool error)
{
    m_scheduler->slot_taskFinished(item, error);
}

void M_Download_Widget3::slot_taskStoped(PlayListItem *item)
{
    m_scheduler->slot_taskStoped(item);
}

void M_Download_Widget3::updateCounts()
{
    DownloadManager *manager = DownloadManager::instance();
    const DownloadModel *queue = manager ? manager->selectedPlayList() : nullptr;
    const int queued = queue ? queue->count() : 0;
    const int finished = GlobalVariables::g_databaseManager ? GlobalVariables::g_databaseManager->getMusicDownloadedCount() : 0;
    m_queueCount->setText(QStringLiteral("(%1)").arg(queued));
    m_finishedCount->setText(QStringLiteral("(%1)").arg(finished));
    hintLabel()->setVisible(queued == 0);
}

void M_Download_Widget3::showVipReminder()
{
    if (!m_vipMark)
        return;
    auto *movie = new QMovie(QStringLiteral(":/dialogui/vip_no"), QByteArray(), m_vipMark);
    m_vipMark->setMovie(movie);
    movie->start();
}
