#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class DialogOwner;
class MainLeftHeaderWidget;
class MainLeftMiddleWidget;
class MainLeftTopWidget;
class PlaybackController;
class popVipHighMusic;

// The left column of the main window: the left header, the player bar and
// the tab strip with the page stack, one above the other. It makes the
// window's playback controller and hands it to the player bar and the
// pages; its own play slots are the names the window's relays and menus
// call, and each passes straight on to the controller. It shows the VIP
// high-quality notice when the controller asks for it. At start-up it has
// the list that was playing at the last exit started when the settings ask
// for that.
//
// Threads: GUI thread.
class MainLeftWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainLeftWidget(QWidget *parent = nullptr);
    ~MainLeftWidget() override;

    MainLeftHeaderWidget *headerWidget() const { return m_header; }
    MainLeftTopWidget *topWidget() const { return m_playerBar; }
    MainLeftMiddleWidget *middleWidget() const { return m_tabStrip; }
    PlaybackController *playbackController() const { return m_controller; }
    popVipHighMusic *vipNotice() const;
    // Hands the window's dialog owner to the header, the player bar and the pages.
    void setDialogOwner(DialogOwner *dialogs);

    // The controller's cache trim (PlaybackController::trimCache).
    bool checkHDAndCache();
    bool isTrimming() const;
    QStringList lastTrimmed() const;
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
    void showVipNotice();

    PlaybackController *m_controller = nullptr;
    MainLeftHeaderWidget *m_header = nullptr;
    MainLeftTopWidget *m_playerBar = nullptr;
    MainLeftMiddleWidget *m_tabStrip = nullptr;
    QPointer<popVipHighMusic> m_vipNotice;
};
