// The player bar's time and position: the length from the engine or from
// the play-time text, seeking only within the received part of a stream,
// muting while the position handle is held, the state display, the stream
// progress line and the network alert after a playback problem.

#include <algorithm>

#include <QHostAddress>
#include <QImage>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include "player/playbackcontroller.h"
#include "playerbartestsupport.h"
#include "tonefiles.h"
#include "soundcore.h"
#include "fileinfo.h"
#include "metadatamanager.h"
#include "utility/util.h"
#include "widgets/pushbutton.h"
#include "widgets/qprogressindicator.h"
#include "widgets/textscroller.h"
#include "widgets/timeindicator.h"
#include "window/mainrightbottomwidget2.h"
#include "window/miniwidget.h"
#include "utility/olderedition.h"
#include "account/alert_dialog.h"

using namespace PlayerBarTest;

namespace {

// The rows of w, in its parent's coordinates, in which w paints anything:
// its picture on a transparent ground, its background left out.
QPair<int, int> paintedRows(QWidget *w)
{
    QImage picture(w->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    w->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        if (std::any_of(row, row + picture.width(), [](QRgb p) { return qAlpha(p) > 0; })) {
            if (top < 0)
                top = y;
            bottom = y;
        }
    }
    if (top < 0)
        return {-1, -1};
    return {w->y() + top, w->y() + bottom};
}

} // namespace

Q_DECLARE_METATYPE(QHostInfo::HostInfoError)

class tst_PlayerBarTime : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(startWorld(m_home, m_service));
    }

    void init()
    {
        resetGlobals();
        SoundCore::instance()->setMetaData(QString(), QString(), 0, QString());
    }

    // --- length -----------------------------------------------------------------

    void musicTimeConvert_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds");
        QTest::newRow("seconds only") << "205" << 205;
        QTest::newRow("minutes") << "3:25" << 205;
        QTest::newRow("hours") << "1:02:03" << 3723;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("four parts") << "1:2:3:4" << 0;
        QTest::newRow("word for minutes") << "ab:10" << 10;
        QTest::newRow("empty seconds") << "3:" << 180;
        QTest::newRow("not a time") << "live" << 0;
    }
    void musicTimeConvert()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        QCOMPARE(MainLeftTopWidget::musicTimeConvert(text), seconds);
    }

    void duration_data()
    {
        QTest::addColumn<qint64>("engineLength");
        QTest::addColumn<QString>("playTime");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("digitsLength");
        QTest::newRow("engine knows") << qint64(215500) << "9:99" << 215500 << 215;
        QTest::newRow("from 3:25") << qint64(0) << "3:25" << 205000 << 0;
        QTest::newRow("from 1:02:03") << qint64(0) << "1:02:03" << 3723000 << 0;
        QTest::newRow("no text") << qint64(0) << "" << 0 << 0;
        QTest::newRow("malformed") << qint64(0) << "1:2:3:4" << 0 << 0;
    }
    void duration()
    {
        QFETCH(qint64, engineLength);
        QFETCH(QString, playTime);
        QFETCH(int, maximum);
        QFETCH(int, digitsLength);
        SoundCore::instance()->setMetaData(QStringLiteral("t"), playTime, 0, QString());
        Window w;
        w.bar->setDuration(engineLength);
        QCOMPARE(w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"))->maximum(), maximum);
        QCOMPARE(w.bar->duration(), qint64(maximum));
        QCOMPARE(w.bar->findChild<TimeIndicator *>()->songDuration(), digitsLength);
    }

    // A track whose length the engine learns only as it plays gets that
    // length on the bar, not the play-time text's nor the engine's first
    // guess: else the handle would sit at the end while the track goes on.
    void lengthLearntWhilePlaying()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("uneven.mp3"));
        QVERIFY(ToneFiles::writeUnevenMp3(path, 8.0));
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        SoundCore *core = SoundCore::instance();
        // The list's text, from the silent first frame: over a minute.
        core->setMetaData(QStringLiteral("uneven"), QStringLiteral("1:40"), 1, path);
        QVERIFY(core->play(path));
        QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 20000);
        QTRY_VERIFY2_WITH_TIMEOUT(slider->maximum() > 6000 && slider->maximum() < 11000,
                                  qPrintable(QString::number(slider->maximum())), 20000);
        QCOMPARE(w.bar->findChild<TimeIndicator *>()->songDuration(), slider->maximum() / 1000);
        core->stop();
    }

    // An MP3 of varying bitrate without a length header: the engine has no
    // length for it when it starts playing, so the bar takes the list's
    // play time, which the file reader gives; the bar shows the true length
    // from the start and keeps it while the engine learns its own.
    void lengthFromTheStartOfPlay()
    {
        QTemporaryDir files;
        const QString path = files.filePath(QStringLiteral("uneven.mp3"));
        QVERIFY(ToneFiles::writeUnevenMp3(path, 8.5)); // 8.52 s
        const QList<FileInfo *> read = MetaDataManager::instance()->createPlayList(path);
        QCOMPARE(read.size(), 1);
        const QString playTime = Util::formatSecondTime(double(read.first()->length()));
        qDeleteAll(read);
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        SoundCore *core = SoundCore::instance();
        QList<int> maxima;
        qint64 furthest = 0;
        // Queued, so that the bar has taken each report first.
        const QMetaObject::Connection started = QObject::connect(
            core, &SoundCore::stateChanged, w.bar,
            [&](Qmmp::State state) {
                if (state == Qmmp::Playing)
                    maxima << slider->maximum();
            },
            Qt::QueuedConnection);
        const QMetaObject::Connection ticks = QObject::connect(
            core, &SoundCore::elapsedChanged, w.bar,
            [&](qint64 ms) {
                furthest = qMax(furthest, ms);
                maxima << slider->maximum();
            },
            Qt::QueuedConnection);
        core->setMetaData(QStringLiteral("uneven"), playTime, 1, path);
        QVERIFY(core->play(path));
        QTRY_VERIFY_WITH_TIMEOUT(furthest >= 3000, 20000);
        QObject::disconnect(started);
        QObject::disconnect(ticks);
        core->stop();
        QVERIFY(!maxima.isEmpty());
        for (const int maximum : qAsConst(maxima))
            QVERIFY2(maximum >= 8000 && maximum < 9000, qPrintable(QString::number(maximum)));
    }

    // --- seeking ---------------------------------------------------------------------

    void receivedShare_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("maximum");
        QTest::addColumn<qint64>("received");
        QTest::addColumn<bool>("allowed");
        // A file of 1 000 000 bytes over a slider of 300 000 ms, a fifth in.
        QTest::newRow("exactly a fifth") << qint64(60000) << qint64(300000) << qint64(200000) << true;
        QTest::newRow("one step further") << qint64(60001) << qint64(300000) << qint64(200000) << false;
        QTest::newRow("back to the start") << qint64(0) << qint64(300000) << qint64(200000) << true;
        QTest::newRow("to the end") << qint64(300000) << qint64(300000) << qint64(200000) << false;
        QTest::newRow("nothing received") << qint64(299000) << qint64(300000) << qint64(0) << true;
        QTest::newRow("no maximum") << qint64(5000) << qint64(0) << qint64(10) << true;
        QTest::newRow("all received") << qint64(300000) << qint64(300000) << qint64(1000000) << true;
    }
    void receivedShare()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, maximum);
        QFETCH(qint64, received);
        QFETCH(bool, allowed);
        QCOMPARE(MainLeftTopWidget::isWithinReceived(value, maximum, 1000000, received), allowed);
    }

    void seekStopsAtTheReceivedPart()
    {
        Window w;
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        auto *title = w.bar->findChild<TextScroller *>();
        QMetaObject::invokeMethod(w.bar, "slot_getFileSize", Qt::DirectConnection, Q_ARG(int, 1000000));
        QMetaObject::invokeMethod(w.bar, "slot_downloadedFileSize", Qt::DirectConnection, Q_ARG(int, 200000),
                                  Q_ARG(int, 1000000));
        w.bar->setDuration(300000);

        // A seek clears the title's explicit text; a refused one leaves it.
        title->setText(QStringLiteral("marker"));
        slider->setValue(60001);
        QCOMPARE(title->explicitText(), QStringLiteral("marker"));
        QCOMPARE(slider->value(), 60001);
        slider->setValue(60000);
        QCOMPARE(title->explicitText(), QString());

        // The whole file in: every seek goes through.
        QMetaObject::invokeMethod(w.bar, "slot_downloadFinished", Qt::DirectConnection);
        QCOMPARE(w.bar->receivedBytes(), qint64(1000000));
        title->setText(QStringLiteral("marker"));
        slider->setValue(290000);
        QCOMPARE(title->explicitText(), QString());
    }

    // A click on the position bar moves the track there at once (the
    // handle also stays draggable: holdingTheHandleSilences).
    void clickOnTheBarSeeksThere()
    {
        QTemporaryDir files;
        Window w;
        w.window->resize(400, 300);
        QVERIFY(playTone(w, files, 60.0));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        SoundCore *core = SoundCore::instance();

        qint64 furthest = 0;
        const QMetaObject::Connection reports = QObject::connect(
            core, &SoundCore::elapsedChanged, w.bar, [&furthest](qint64 ms) { furthest = qMax(furthest, ms); });
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        // Three quarters in, give or take the handle's width.
        QVERIFY2(qAbs(slider->value() - 45000) < 3000, qPrintable(QString::number(slider->value())));
        // Reported from there: playing could not get that far in the time.
        QTRY_VERIFY_WITH_TIMEOUT(furthest >= 42000, 20000);
        QCOMPARE(core->state(), Qmmp::Playing);
        // The sound came back after the click.
        QCOMPARE(core->leftVolume(), GlobalVariables::systemSetting->voice_volumn);
        QObject::disconnect(reports);
        core->stop();
    }

    // The position bar counts milliseconds: a key on it moves the track by
    // seconds, not by a millisecond per press (a held key then only kept
    // restarting the sound where it was).
    void keysMoveTheTrackBySeconds_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("moveMs");
        QTest::newRow("right") << int(Qt::Key_Right) << 5000;
        QTest::newRow("left") << int(Qt::Key_Left) << -5000;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 30000;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << -30000;
    }
    void keysMoveTheTrackBySeconds()
    {
        QFETCH(int, key);
        QFETCH(int, moveMs);
        QTemporaryDir files;
        Window w;
        QVERIFY(playTone(w, files, 90.0));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        SoundCore *core = SoundCore::instance();
        slider->setValue(45000);
        const int before = slider->value();

        slider->setFocus();
        QTest::keyClick(slider, Qt::Key(key));
        QCOMPARE(slider->value(), before + moveMs);
        // The engine was sent there.
        QCOMPARE(core->elapsed(), qint64(before + moveMs));
        core->stop();
    }

    // A seek while paused shows the new place at once: the engine reports
    // the position only as sound plays. The segment list seeks without the
    // slider, so the handle follows too. The mini window's time and the place
    // a comment is sent at follow as well.
    void pausedSeekShowsTheNewPlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("slider") << "slider";
        QTest::newRow("key") << "key";
        QTest::newRow("segment list") << "segment";
    }
    void pausedSeekShowsTheNewPlace()
    {
        QFETCH(QString, how);
        QTemporaryDir files;
        Window w;
        MiniWidget mini;
        MainRightBottomWidget2 bottomBar;
        SoundCore *core = SoundCore::instance();
        QSignalSpy reports(core, &SoundCore::elapsedChanged);
        QVERIFY(playTone(w, files, 30.0));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        auto *digits = w.bar->findChild<TimeIndicator *>();
        QVERIFY(!reports.isEmpty() || reports.wait(20000));
        core->pause();
        QCOMPARE(core->state(), Qmmp::Paused);
        // The first report comes after a second of sound, or later on a busy
        // machine: the digits show a place near the start, far from the seek.
        QVERIFY2(digits->time() >= 1 && digits->time() < 10, qPrintable(QString::number(digits->time())));

        if (how == QLatin1String("slider")) {
            slider->setValue(22800);
        } else if (how == QLatin1String("key")) {
            slider->setValue(17800);
            slider->setFocus();
            QTest::keyClick(slider, Qt::Key_Right);
        } else {
            QVERIFY(QMetaObject::invokeMethod(w.bar, "slot_Seeking", Q_ARG(qint64, 22800), Q_ARG(int, 0)));
        }
        QCOMPARE(core->elapsed(), qint64(22800));
        QCOMPARE(digits->time(), 22);
        QCOMPARE(slider->value(), 22800);
        QCOMPARE(mini.timeLabel()->text(), QStringLiteral("00:22"));
        QCOMPARE(bottomBar.messageEdit()->placeholderText(), QStringLiteral("在 0分22秒 处发一弹"));
        QCOMPARE(core->state(), Qmmp::Paused);
        core->stop();
    }

    // The player announces a resume like a start, but the track goes on from
    // where it was paused: the digits keep to the place the handle shows,
    // through quick toggles too, and a quality button pressed while paused
    // resumes the track where it was rather than start it again.
    void resumeKeepsThePlace_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("play button") << "play";
        QTest::newRow("low quality") << "64k";
        QTest::newRow("high quality") << "320k";
    }
    void resumeKeepsThePlace()
    {
        QFETCH(QString, how);
        signIn(QStringLiteral("dave"), QStringLiteral("1"));
        // The first play's switch to high quality is not what is tried here.
        const int shownVIP = GlobalVariables::shownVIP;
        const auto restore = qScopeGuard([shownVIP] { GlobalVariables::shownVIP = shownVIP; });
        GlobalVariables::shownVIP = 1;
        QTemporaryDir files;
        Window w;
        PlaybackController controller(player());
        w.bar->setPlaybackController(&controller);
        SoundCore *core = SoundCore::instance();
        QVERIFY(playTone(w, files, 30.0));
        PlayListItem *item = localTrack(QStringLiteral("long"));
        item->setValue(PlayListItem::Url, core->url());
        QVERIFY(play({item}));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        auto *digits = w.bar->findChild<TimeIndicator *>();
        core->pause();
        slider->setValue(22800);
        QCOMPARE(digits->time(), 22);

        const auto resume = [&] {
            if (how == QLatin1String("play")) {
                controller.play();
                return;
            }
            // The other quality is set, so that the button acts.
            GlobalVariables::systemSetting->playing_music_type =
                how == QLatin1String("64k") ? QStringLiteral("320k") : QStringLiteral("64k");
            const char *button = how == QLatin1String("64k") ? "bntLowMusic" : "bntHighMusic";
            w.bar->findChild<PushButton *>(QLatin1String(button))->click();
        };
        for (int toggle = 0; toggle < 5; ++toggle) {
            QCOMPARE(core->state(), Qmmp::Paused);
            const int shown = digits->time();
            QCOMPARE(slider->value() / 1000, shown);
            resume();
            QCOMPARE(digits->time(), shown);
            QCOMPARE(slider->value() / 1000, shown);
            QTRY_COMPARE_WITH_TIMEOUT(core->state(), Qmmp::Playing, 20000);
            core->pause();
        }
        // Paused again before a whole second played: no report came since.
        QCOMPARE(digits->time(), slider->value() / 1000);
        QVERIFY2(core->elapsed() >= 22800, qPrintable(QString::number(core->elapsed())));
        QVERIFY2(digits->time() >= 22, qPrintable(QString::number(digits->time())));
        core->stop();
    }

    void holdingTheHandleSilences_data()
    {
        QTest::addColumn<int>("mute");
        QTest::addColumn<int>("afterRelease");
        QTest::newRow("sound on") << 1 << 80;
        QTest::newRow("muted") << 0 << 0;
    }
    void holdingTheHandleSilences()
    {
        QFETCH(int, mute);
        QFETCH(int, afterRelease);
        GlobalVariables::systemSetting->mute = mute;
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        SoundCore *core = SoundCore::instance();
        QCOMPARE(core->leftVolume(), mute ? 80 : 0);
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        w.bar->setDuration(300000);

        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
        QVERIFY(slider->isSliderDown());
        QCOMPARE(core->leftVolume(), 0);
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(7, 7));
        QCOMPARE(core->leftVolume(), afterRelease);
        QCOMPARE(core->rightVolume(), afterRelease);
        auto *muteButton = w.bar->findChild<PushButton *>(QStringLiteral("bntNoVolumn"));
        QCOMPARE(muteButton->property("volumn").toString(), mute ? QStringLiteral("voice") : QStringLiteral("mute"));
    }

    // --- state -----------------------------------------------------------------------------

    void playingShowsTheQuality_data()
    {
        // before: the quality of a track that played just before, if any.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("low");
        QTest::addColumn<bool>("high");
        QTest::addColumn<QString>("highPicture");
        QTest::newRow("64k") << "" << "64k" << true << false << ":/sysButton/player_hq";
        QTest::newRow("320k") << "" << "320k" << false << true << ":/sysButton/player_hq";
        QTest::newRow("flac") << "" << "flac" << false << true << ":/sysButton/player_flac";
        QTest::newRow("unknown") << "" << "" << true << false << ":/sysButton/player_hq";
        // The lossless mark does not stay on the high button when a low
        // stream follows: it would offer lossless where 320k is what it gives.
        QTest::newRow("64k after flac") << "flac" << "64k" << true << false << ":/sysButton/player_hq";
        QTest::newRow("unknown after flac") << "flac" << "" << true << false << ":/sysButton/player_hq";
        QTest::newRow("320k after flac") << "flac" << "320k" << false << true << ":/sysButton/player_hq";
    }
    void playingShowsTheQuality()
    {
        QFETCH(QString, before);
        QFETCH(QString, quality);
        QFETCH(bool, low);
        QFETCH(bool, high);
        QFETCH(QString, highPicture);
        Window w;
        if (!before.isEmpty()) {
            GlobalVariables::systemSetting->current_music_type = before;
            state(w.bar, Qmmp::Playing);
            state(w.bar, Qmmp::Stopped);
        }
        GlobalVariables::systemSetting->current_music_type = quality;
        state(w.bar, Qmmp::Playing);
        QCOMPARE(w.bar->findChild<PushButton *>(QStringLiteral("bntLowMusic"))->isSelected(), low);
        auto *highButton = w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"));
        QCOMPARE(highButton->isSelected(), high);
        QCOMPARE(highButton->picName(), highPicture);
        QCOMPARE(w.bar->findChild<PushButton *>(QStringLiteral("bntPlay"))->picName(),
                 QStringLiteral(":/sysButton/player_pause"));
        QVERIFY(w.bar->findChild<TimeIndicator *>()->needToShowTime());
    }

    void startSpinsUntilPlaying()
    {
        Window w;
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        auto *spinner = w.bar->findChild<QProgressIndicator *>();
        auto *digits = w.bar->findChild<TimeIndicator *>();
        digits->setTime(42);
        w.bar->slot_playMusic(QString());
        QVERIFY(spinner->isAnimated());
        QCOMPARE(digits->time(), 0);
        QCOMPARE(w.bar->findChild<TextScroller *>()->bufferingText(), QStringLiteral("音乐即将开始，请稍后..."));
        QCOMPARE(w.bar->currentTrackId(), QStringLiteral("12345"));
        QCOMPARE(w.bar->findChild<QWidget *>(QStringLiteral("authorPicture"))->property("homeid").toString(),
                 QStringLiteral("777"));
        state(w.bar, Qmmp::Playing);
        QVERIFY(!spinner->isAnimated());
        state(w.bar, Qmmp::Buffering);
        QVERIFY(spinner->isAnimated());
        state(w.bar, Qmmp::Paused);
        QVERIFY(!spinner->isAnimated());
        QCOMPARE(w.bar->findChild<PushButton *>(QStringLiteral("bntPlay"))->picName(),
                 QStringLiteral(":/sysButton/player_play"));
    }

    // Play with nothing to play (an empty list, or the start-up restore of an
    // empty last list): the player announces a start all the same, and the
    // bar must not promise music for the rest of the run.
    void startWithNothingToPlayDoesNotSpin_data()
    {
        QTest::addColumn<bool>("emptyList");
        QTest::newRow("empty list") << true;
        // As the favourites' next-page row, which play runs on to after the
        // last track of the pages fetched.
        QTest::newRow("row without an address") << false;
    }

    void startWithNothingToPlayDoesNotSpin()
    {
        QFETCH(bool, emptyList);
        Window w;
        w.window->show();
        if (emptyList) {
            play({});
        } else {
            PlayListItem *more = track(QStringLiteral("-1"), QStringLiteral("共40首 双击查看更多..."));
            more->setValue(PlayListItem::UploadUrl, QString());
            more->setValue(PlayListItem::Url, QString());
            more->setValue(PlayListItem::PlayTime, QStringLiteral("-99"));
            play({more});
        }
        auto *spinner = w.bar->findChild<QProgressIndicator *>();
        auto *strip = w.bar->findChild<TextScroller *>();
        player()->play();
        QVERIFY(!spinner->isAnimated());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(strip->shownText(), QStringLiteral("欢迎使用Sonvi。"));
    }

    void stopClearsThePosition()
    {
        Window w;
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        w.bar->setDuration(300000);
        tick(w.bar, 120000);
        QCOMPARE(slider->value(), 120000);
        QCOMPARE(w.bar->findChild<TimeIndicator *>()->time(), 120);
        state(w.bar, Qmmp::Stopped);
        QCOMPARE(slider->value(), 0);
        QCOMPARE(slider->maximum(), 0);
        QVERIFY(!w.bar->findChild<TimeIndicator *>()->needToShowTime());
    }

    void errorToast()
    {
        Window w;
        // The player's word, taken as the error came: the engine's state
        // alone no longer names the failed track once the next one starts.
        emit player()->signal_trackFailed(Qmmp::NormalError, QStringLiteral("/nowhere/gone.mp3"), QStringLiteral("Mix"));
        QCOMPARE(toastText(), QStringLiteral("本地文件不存在，无法播放：\r\n Mix"));
    }

    // The spectrum has a band of its own: the bars never run through the
    // title or the time digits, nor down into the position slider, and
    // they are still tall enough to be told apart.
    void titleDigitsAndSpectrumApart()
    {
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto *title = w.bar->findChild<TextScroller *>(QStringLiteral("textScroller"));
        auto *digits = w.bar->findChild<TimeIndicator *>(QStringLiteral("timeIndicator"));
        auto *spectrum = w.bar->findChild<QWidget *>(QStringLiteral("mainVisual"));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        QVERIFY(title && digits && spectrum && slider);
        title->setText(QStringLiteral("Ågy 晨光序曲 (演示混音) Qjp"));
        digits->setTime(3599);

        const QPair<int, int> text = paintedRows(title);
        const QPair<int, int> time = paintedRows(digits);
        QVERIFY(text.first >= 0 && time.first >= 0);
        const QRect bars = spectrum->geometry();
        const auto apart = [&bars](const QPair<int, int> &rows) {
            return rows.second < bars.top() || rows.first > bars.bottom();
        };
        QVERIFY2(apart(text), qPrintable(QStringLiteral("title rows %1-%2, spectrum rows %3-%4")
                                             .arg(text.first).arg(text.second).arg(bars.top()).arg(bars.bottom())));
        QVERIFY2(apart(time), qPrintable(QStringLiteral("digit rows %1-%2, spectrum rows %3-%4")
                                             .arg(time.first).arg(time.second).arg(bars.top()).arg(bars.bottom())));
        const QRect track = slider->geometry();
        QVERIFY2(bars.bottom() < track.top() + track.height() / 2 - 4,
                 qPrintable(QStringLiteral("spectrum ends at %1, slider at %2-%3")
                                .arg(bars.bottom()).arg(track.top()).arg(track.bottom())));
        QVERIFY2(bars.height() >= 12, qPrintable(QString::number(bars.height())));
        QVERIFY(w.bar->rect().contains(bars));

        // The line of a track still loading runs under the title, not
        // through the bars.
        auto *line = w.bar->findChild<QProgressBar *>(QStringLiteral("streamProgress"));
        QVERIFY(line);
        QMetaObject::invokeMethod(w.bar, "slot_getFileSize", Qt::DirectConnection, Q_ARG(int, 2048000));
        QVERIFY(line->isVisible());
        const QRect loading = line->geometry();
        QVERIFY2(!loading.intersects(bars) && (loading.top() > text.second || loading.bottom() < text.first),
                 qPrintable(QStringLiteral("line rows %1-%2, title rows %3-%4, spectrum rows %5-%6")
                                .arg(loading.top()).arg(loading.bottom()).arg(text.first).arg(text.second)
                                .arg(bars.top()).arg(bars.bottom())));
    }

    // The small marks of the control row stand clear of each other and of
    // the buttons around them, and the gift badge still hangs on the author
    // picture.
    void marksApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("touching");
        QTest::newRow("badge, comment count") << "giftBadge" << "lblCommentCount" << false;
        QTest::newRow("badge, previous") << "giftBadge" << "bntPrevious" << false;
        QTest::newRow("badge, listeners") << "giftBadge" << "lblTingCount" << false;
        QTest::newRow("comment count, author") << "lblCommentCount" << "authorPicture" << false;
        QTest::newRow("badge on the author") << "giftBadge" << "authorPicture" << true;
    }
    void marksApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, touching);
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto *a = w.bar->findChild<QWidget *>(first);
        auto *b = w.bar->findChild<QWidget *>(second);
        QVERIFY(a && b);
        QVERIFY(a->isVisible() && b->isVisible());
        QVERIFY(w.bar->rect().contains(a->geometry()));
        const QRect one = a->geometry();
        const QRect other = b->geometry();
        QVERIFY2(one.intersects(other) == touching,
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5; %6 at %7,%8 %9x%10")
                                .arg(first).arg(one.x()).arg(one.y()).arg(one.width()).arg(one.height())
                                .arg(second).arg(other.x()).arg(other.y()).arg(other.width())
                                .arg(other.height())));
    }

    void streamProgressLine()
    {
        Window w;
        w.window->show();
        auto *line = w.bar->findChild<QProgressBar *>(QStringLiteral("streamProgress"));
        QVERIFY(!line->isVisible());
        QMetaObject::invokeMethod(w.bar, "slot_getFileSize", Qt::DirectConnection, Q_ARG(int, 2048000));
        QVERIFY(line->isVisible());
        QCOMPARE(line->maximum(), 2000);
        QMetaObject::invokeMethod(w.bar, "slot_downloadedFileSize", Qt::DirectConnection, Q_ARG(int, 1024000),
                                  Q_ARG(int, 2048000));
        QCOMPARE(line->value(), 1000);
        QCOMPARE(w.bar->receivedBytes(), qint64(1024000));
        // A buffering restarts the received count, not the size.
        state(w.bar, Qmmp::Buffering);
        QCOMPARE(w.bar->receivedBytes(), qint64(0));
        QMetaObject::invokeMethod(w.bar, "slot_downloadFinished", Qt::DirectConnection);
        QVERIFY(!line->isVisible());
        QCOMPARE(w.bar->receivedBytes(), qint64(2048000));

        // A file played from its path has no line.
        QMetaObject::invokeMethod(w.bar, "slot_getFileSize", Qt::DirectConnection, Q_ARG(int, 4096));
        SoundCore::instance()->setMetaData(QStringLiteral("f"), QStringLiteral("1:00"), 1, QString());
        state(w.bar, Qmmp::Paused);
        QVERIFY(!line->isVisible());
    }

    // --- network alert ----------------------------------------------------------------------

    void newTrackWithin15sCancelsTheAlert()
    {
        Window w;
        w.bar->slot_problems();
        QTimer *timer = w.bar->networkAlertTimer();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 15000);
        QVERIFY(timer->isSingleShot());
        w.bar->slot_playMusic(QString());
        QVERIFY(!timer->isActive());
    }

    void lookupChoosesTheText_data()
    {
        QTest::addColumn<bool>("lookupFails");
        QTest::addColumn<QString>("text");
        QTest::newRow("no network") << true << "系统检测到您当前的网络有问题，请检查网络，然后再试。";
        QTest::newRow("service down") << false << OlderEdition::serviceDownText();
    }
    void lookupChoosesTheText()
    {
        QFETCH(bool, lookupFails);
        QFETCH(QString, text);
        Window w;
        QHostInfo info;
        if (lookupFails)
            info.setError(QHostInfo::HostNotFound);
        else
            info.setAddresses({QHostAddress(QHostAddress::LocalHost)});
        w.bar->lookedUp(info);
        QCOMPARE(GlobalVariables::g_isconnect_internet, lookupFails ? 0 : 1);

        QString shownTitle;
        QString shownText;
        bool firstShown = true;
        bool secondShown = true;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *alert = qobject_cast<Alert_Dialog *>(modal)) {
                shownTitle = alert->titleText();
                shownText = alert->messageText();
                firstShown = alert->firstButton()->isVisible();
                secondShown = alert->secondButton()->isVisible();
                QVERIFY(alert->cancelButton()->isVisible());
            }
            modal->close();
        });
        // The timer runs out without a new track.
        w.bar->networkAlertTimer()->setInterval(20);
        w.bar->networkAlertTimer()->start();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("Alert_Dialog")}, 30000);
        QCOMPARE(shownTitle, QStringLiteral("温馨提示"));
        QCOMPARE(shownText, text);
        QVERIFY(!firstShown);
        // No older edition ships on this platform.
        QVERIFY(!secondShown);
        QCOMPARE(GlobalVariables::g_isconnect_internet, 1);
        QVERIFY(!w.bar->networkAlertTimer()->isActive());
    }

    void problemLooksUpTheProbeHost()
    {
        QCOMPARE(MainLeftTopWidget::networkProbeHost(), QStringLiteral("localhost"));
        GlobalVariables::g_isconnect_internet = 7;
        Window w;
        w.bar->slot_problems();
        w.bar->networkAlertTimer()->stop();
        QTRY_COMPARE_WITH_TIMEOUT(GlobalVariables::g_isconnect_internet, 1, 30000);
    }

private:
    // Plays a tone of the given length in the window, shown, until the
    // sound has started and its whole length is on the position bar.
    static bool playTone(Window &w, const QTemporaryDir &files, double seconds)
    {
        const QString tone = files.filePath(QStringLiteral("long.wav"));
        if (!ToneFiles::writeWav(tone, seconds, 440.0, 0.5, 22050, 1))
            return false;
        w.window->show();
        SoundCore *core = SoundCore::instance();
        if (!QTest::qWaitForWindowExposed(w.window.get()) || !core->play(tone))
            return false;
        const auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("positionSlider"));
        return slider && QTest::qWaitFor([&] {
            return core->state() == Qmmp::Playing && slider->maximum() >= (seconds - 1) * 1000;
        }, 20000);
    }

    QTemporaryDir m_home;
    FakeService m_service;
};

QTEST_MAIN(tst_PlayerBarTime)
#include "tst_playerbar_time.moc"
