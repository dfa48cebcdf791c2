#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QPointer>
#include <QString>

#include "qmmp.h"
#include "service/entity_highsong.h"
#include "widgets/dropshadowdialog.h"

class PlaybackController;
class PushButton;
class QLabel;
class QLightBoxWidget;
class QListWidget;
class QPushButton;
class QSlider;
class SoundCore;

// The low-versus-high quality comparison player ("体验高音质"): a list of
// sample tracks, each with a "低音质64K" and a "高音质320K" button, played
// on the program's one engine (replacing whatever plays), with progress,
// pause, seeking within the part already received, volume and mute, and the
// way to VIP. The list loads on the global pool behind an overlay. Samples
// start, pause and resume through the playback controller the window hands
// over; without one the buttons play nothing.
//
// Each sample starts with the stream sizes at 0, so seeking follows the
// sample that plays. Releasing the position slider gives the sound back only
// when the dialog is not muted.
//
// Every way the dialog goes (its close button, the upgrade button, Escape,
// the window closing it when it opens the next one) stops the sample it
// started, if that still sounds, cuts its connections to the engine and
// drops a sample list still on its way. A track the dialog did not start
// (the member's own, before any sample was chosen) plays on.
//
// GUI thread only; the list job works on a copy of the address and hands
// the samples back by value.
class High_SongTest_Dialog : public DropShadowDialog
{
    Q_OBJECT
public:
    explicit High_SongTest_Dialog(QWidget *parent = nullptr);
    ~High_SongTest_Dialog() override;

    // What starts, pauses and resumes the samples.
    void setPlaybackController(PlaybackController *controller);
    // The argument is not used; starts loading the samples.
    void setList(QString list);
    // One row per record in order, null records skipped.
    void fillRows(const QList<const Entity_HighSong *> &records);

    QListWidget *sampleList() const { return m_list; }
    QWidget *loadingOverlay() const;
    QSlider *positionSlider() const { return m_slider; }
    QSlider *volumeSlider() const { return m_sliderSound; }
    QPushButton *muteButton() const { return m_bntMute; }
    QPushButton *playButton() const { return m_bntPlay; }
    QPushButton *upgradeButton() const { return m_bntUpgrade; }
    QLabel *currentName() const { return m_lblCurrentName; }
    QLabel *timeLabel() const { return m_lblTime; }
    qint64 totalSize() const { return m_totalSize; }
    qint64 downloadedSize() const { return m_downloadedSize; }
    // The background picture for a skin name.
    static QString backgroundPicture(const QString &skinName);

public slots:
    int exec() override;
    void open() override;
    void done(int result) override;

signals:
    void vipUpgrade();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_bntClose2_clicked();
    void handleHighSong();
    void playURL();
    void updatePosition();
    void slot_SliderReleased();
    void slot_SliderPressed();
    void setTime(qint64 t);
    void setState(Qmmp::State state);
    void sliderSoundn_ValueChanged();
    void bntPlayPause_Click();
    void bntMute_Click();
    void bntUpgrade_Click();
    void slot_downloadedFileSize(int downloadSize, int fileSize);

private:
    // The background and close button of the current skin.
    void dressForSkin();
    bool isMuted() const;
    // What every way out does; harmless when run twice.
    void leave();

    SoundCore *m_core = nullptr;
    QPointer<PlaybackController> m_controller;
    QLightBoxWidget *m_lightBox = nullptr;
    QFutureWatcher<QList<Entity_HighSong>> m_watcher;
    qint64 m_totalSize = 0;
    qint64 m_downloadedSize = 0;
    // The address of the sample the dialog started last; empty before the
    // first one and after the dialog has gone.
    QString m_sampleUrl;

    QLabel *m_background = nullptr;
    QPushButton *m_bntUpgrade = nullptr;
    QPushButton *m_bntPlay = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_lblTime = nullptr;
    QPushButton *m_bntMute = nullptr;
    QSlider *m_sliderSound = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_lblCurrentName = nullptr;
    PushButton *m_bntClose2 = nullptr;
};
