#pragma once

#include <QLabel>
#include <QPointer>

#include "widgets/standinpage.h"

class DownloadScheduler;
class PlayListItem;
class QTimer;

// STAND-IN until the downloads area supplies the downloads page: it loads
// the queue, runs the download scheduler on its one-second timer for the
// whole run, forwards the page's row and toolbar commands to it, shows the
// queue and finished counts, and plays the VIP reminder on the account
// bar's VIP mark when the scheduler asks.
class M_Download_Widget3 : public StandinPage
{
    Q_OBJECT
public:
    explicit M_Download_Widget3(QWidget *parent = nullptr);
    ~M_Download_Widget3() override;

    int loadCount() const { return m_loads; }
    int repaintCount() const { return m_repaints; }
    DownloadScheduler *scheduler() const { return m_scheduler; }
    QTimer *taskTimer() const { return m_timer; }
    QLabel *queueCountLabel() const { return m_queueCount; }
    QLabel *finishedCountLabel() const { return m_finishedCount; }
    // The account bar's VIP mark, handed over by the window that owns both.
    void setVipMark(QLabel *mark) { m_vipMark = mark; }

public slots:
    void loadDownloadList();
    void updateList();
    void addMustToPlay(QString);
    void updateTaskInfo();
    void slot_startStopDownload(int row);
    void slot_deleteDownload(int row);
    void bntStopAll_Click();
    void bntDeleteAll_Click();
    void slot_progressChanged(PlayListItem *item, qint64 total, qint64 received, qint64 transferred, qint64 elapsedMs);
    void slot_taskFinished(PlayListItem *item, bool error);
    void slot_taskStoped(PlayListItem *item);

private:
    void updateCounts();
    void showVipReminder();

    int m_loads = 0;
    int m_repaints = 0;
    DownloadScheduler *m_scheduler;
    QTimer *m_timer;
    QLabel *m_queueCount;
    QLabel *m_finishedCount;
    QPointer<QLabel> m_vipMark;
};
