#pragma once

#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "utility/pooljobs.h"

class MainLeftHeaderWidget;
class MainLeftMiddleWidget;
class MainLeftTopWidget;
class MediaPlayer;
class PlayListManager;
class QSplitter;
class SoundCore;
class popVipHighMusic;

// The left column of the main window: the left header, the player bar and
// the tab strip with the page stack, one above the other. It turns the
// window's play, next and previous requests into calls on the player: every
// play request first sets the playing quality by the member's VIP state,
// and every start or resume first trims the music cache on the thread pool.
// At start-up it restores the list that was playing at the last exit and
// starts it when the settings ask for that. It owns the three play-order
// setters that store the setting "playmode".
//
// Threads: GUI thread. The cache trim runs on the global pool, one at a
// time; it touches only the cache folder and hands its list of deleted
// files back through its future.
class MainLeftWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainLeftWidget(QWidget *parent = nullptr);
    ~MainLeftWidget() override;

    MainLeftHeaderWidget *headerWidget() const { return m_header; }
    MainLeftTopWidget *topWidget() const { return m_playerBar; }
    MainLeftMiddleWidget *middleWidget() const { return m_tabStrip; }
    popVipHighMusic *vipNotice() const;

    // Starts the cache trim; false when one is still running (the running
    // one measures the folder anyway) or the column has closed its jobs.
    bool checkHDAndCache();
    bool isTrimming() const { return m_trimWatcher.isRunning(); }
    // Files the last finished trim deleted.
    QStringList lastTrimmed() const { return m_lastTrimmed; }
    // Stops new trims and waits for a running one at most timeoutMs.
    bool closeJobs(int timeoutMs);

signals:
    void changeSkin(QString);
    void changeColorSkin(QString);
    void changeSkinOpacity(int);
    // A cache trim finished (tests and diagnostics).
    void cacheTrimmed(QStringList deleted);

public slots:
    void play();
    void replay();
    void pause();
    void stop();
    void next();
    void previous();
    void setPlayMode_Sequence();
    void setPlayMode_Random();
    void setPlayMode_Single();
    void setPlayMode(int mode);
    void handleCheckFolder();

private:
    QWidget *highQualityButton() const;
    void applyQualityRule();
    void storePlayMode(int mode);

    MainLeftHeaderWidget *m_header = nullptr;
    MainLeftTopWidget *m_playerBar = nullptr;
    MainLeftMiddleWidget *m_tabStrip = nullptr;
    SoundCore *m_soundCore = nullptr;
    MediaPlayer *m_mediaPlayer = nullptr;
    PlayListManager *m_listManager = nullptr;
    QFutureWatcher<QStringList> m_trimWatcher;
    QSplitter *m_splitter = nullptr;
    QPointer<popVipHighMusic> m_vipNotice;
    QStringList m_lastTrimmed;
    PoolJobs m_jobs;
};
