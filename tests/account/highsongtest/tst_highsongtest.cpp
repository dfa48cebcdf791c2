/*
 * Drives the quality comparison dialog through its own buttons, sliders and slots, and checks what
 * reaches the sound core, the settings, the store and the rows. The environment, player and
 * controller are built once in initTestCase and shared; init gives each test a new dialog, and
 * cleanup destroys it before it stops the core. Rows come in two ways: setList asks the service,
 * so the test has to wait for them, while fillRows takes records straight from the test, which can
 * then choose its own tone file. List, bytes and playback state arrive asynchronously, hence the
 * waits with long limits.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QThreadPool>
#include <QtTest>

#include "../../web/webtestsupport.h"
#include "readability.h"
#include "tabchain.h"
#include "account/high_songtest_dialog.h"
#include "fakeradio.h"
#include "player/mediaplayer.h"
#include "player/playbackcontroller.h"
#include "soundcore.h"
#include "utility/seekrule.h"

// The quality comparison player against the fake service's sample list and
// tone files, on the real engine into a fake sink, started through the
// program's playback controller.
class tst_HighSongTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void samplesLoadIntoNumberedRows();
    void nullRecordsGetNoRow();
    void seekRule_data();
    void seekRule();
    void sampleResetsSizesAndPlays();
    void seekOnThrottledSample();
    void keysMoveTheSampleBySeconds();
    void muteTurns();
    void sliderHoldSilences();
    void upgradeEmitsThenCloses();
    void focusMarks_data();
    void focusMarks();
    void lateListAfterCloseIsDropped();
    void everyWayOut_data();
    void everyWayOut();
    void backgroundPicture_data();
    void backgroundPicture();

private:
    // Members are destroyed in reverse order: the dialog first, then the controller, then the
    // player the controller was built on, and the service last. Keep this order when adding a
    // member.
    std::unique_ptr<WebTest::Environment> m_env;
    std::unique_ptr<MediaPlayer> m_player;
    std::unique_ptr<PlaybackController> m_controller;
    // Not owned here: initTestCase takes it from the player, so it must not be used without
    // m_player.
    SoundCore *m_core = nullptr;
    // Replaced by init for each test. lateListAfterCloseIsDropped leaves it null, and cleanup
    // copes with that.
    std::unique_ptr<High_SongTest_Dialog> m_dialog;
};

void tst_HighSongTest::initTestCase()
{
    ModalGuard::install();
    m_env.reset(new WebTest::Environment);
    // A failure here ends initTestCase, and Qt Test then runs none of the test functions.
    QVERIFY(m_env->isValid());
    m_player.reset(new MediaPlayer);
    m_controller.reset(new PlaybackController(m_player.get()));
    m_core = m_player->soundCore();
    // Both tones last 20 seconds, as the "00:20" of the list says. They have different addresses,
    // so a test can tell from the core's url which quality was started.
    FakeRadio::serveTone(m_env->service(), QStringLiteral("/sample/low.wav"), 20.0, 440.0);
    FakeRadio::serveTone(m_env->service(), QStringLiteral("/sample/high.wav"), 20.0, 660.0);
    const QString base = m_env->service().baseUrl();
    // Both records share one pair of addresses, so only the name and the row number tell them
    // apart.
    m_env->service().setRoute(FakeRadio::samplesPath(),
                              FakeRadio::samples({{QStringLiteral("样曲一"), base + "/sample/low.wav",
                                                   base + "/sample/high.wav", QStringLiteral("00:20")},
                                                  {QStringLiteral("样曲二"), base + "/sample/low.wav",
                                                   base + "/sample/high.wav", QStringLiteral("00:20")}}));
}

// Globals and service failures outlive a dialog, so they are put back before each test. Without
// clearFailures the delay that everyWayOut sets could reach a later test.
void tst_HighSongTest::init()
{
    WebTest::resetGlobals();
    // Set before the dialog is built. muteTurns and sliderHoldSilences expect this 60 when the
    // sound comes back.
    GlobalVariables::systemSetting->voice_volumn = 60;
    GlobalVariables::systemSetting->current_music_type = QStringLiteral("64k");
    m_env->service().clearFailures();
    m_dialog.reset(new High_SongTest_Dialog);
    m_dialog->setPlaybackController(m_controller.get());
}

// The stop is needed even without a dialog: everyWayOut leaves the member's track playing in half
// of its rows, and it would run on into the next test.
void tst_HighSongTest::cleanup()
{
    m_dialog.reset();
    m_core->stop();
}

void tst_HighSongTest::samplesLoadIntoNumberedRows()
{
    m_dialog->setList(QString());
    // isVisibleTo, not isVisible: the dialog is never shown in this test, and a child of a hidden
    // window always counts as invisible. This asks whether the overlay would show if the dialog
    // did.
    QVERIFY(m_dialog->loadingOverlay()->isVisibleTo(m_dialog.get()));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->sampleList()->count(), 2, 30000);
    QVERIFY(!m_dialog->loadingOverlay()->isVisibleTo(m_dialog.get()));
    // The second row is read, because it shows that the number is the index plus one: index 1
    // reads "2.".
    QWidget *row = m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(1));
    const QList<QLabel *> labels = row->findChildren<QLabel *>();
    QCOMPARE(labels.first()->text(), QStringLiteral("2."));
    QCOMPARE(labels.at(1)->text(), QStringLiteral("样曲二"));
    // The indexes rest on the order in which a row adds its children: number before name, low
    // quality before high. Other tests click buttons by the same indexes.
    const QList<QPushButton *> buttons = row->findChildren<QPushButton *>();
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("低音质64K"));
    QCOMPARE(buttons.at(1)->property("type").toString(), QStringLiteral("high"));
}

// The null in the middle must neither make a row nor use up a number: three entries give two rows,
// and B is number 2, not 3.
void tst_HighSongTest::nullRecordsGetNoRow()
{
    Entity_HighSong a{QStringLiteral("A"), "l", "h", "1:00"};
    Entity_HighSong b{QStringLiteral("B"), "l", "h", "2:00"};
    m_dialog->fillRows({&a, nullptr, &b});
    QCOMPARE(m_dialog->sampleList()->count(), 2);
    QWidget *row = m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(1));
    QCOMPARE(row->findChildren<QLabel *>().first()->text(), QStringLiteral("2."));
    // Without flags the list item itself can be neither selected nor enabled; the buttons of the
    // row widget take the clicks.
    QCOMPARE(m_dialog->sampleList()->item(0)->flags(), Qt::NoItemFlags);
}

// seekRule fixes the length at 200000 and the file at 4 << 20 = 4194304 bytes. 40000 is a fifth of
// the length and needs about 838861 bytes, less than the 1048576 received. 60000 needs about
// 1258291, which is more, so that seek is refused.
void tst_HighSongTest::seekRule_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<bool>("seeks");
    QTest::newRow("0.8 MB of 1 MB received") << qint64(40000) << qint64(1 << 20) << true;
    QTest::newRow("1.2 MB of 1 MB received") << qint64(60000) << qint64(1 << 20) << false;
    // With 0 received there is nothing to judge by, and the seek is allowed even close to the end.
    QTest::newRow("nothing reported") << qint64(190000) << qint64(0) << true;
}

void tst_HighSongTest::seekRule()
{
    QFETCH(qint64, value);
    QFETCH(qint64, received);
    QFETCH(bool, seeks);
    QCOMPARE(isWithinReceived(value, 200000, 4 << 20, received), seeks);
}

void tst_HighSongTest::sampleResetsSizesAndPlays()
{
    m_dialog->setList(QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->sampleList()->count(), 2, 30000);
    // Called by name, so invokeMethod returns false if the slot is renamed or its argument types
    // change. Dialog and test share a thread, so the call is direct and the sizes can be read at
    // once.
    QVERIFY(QMetaObject::invokeMethod(m_dialog.get(), "slot_downloadedFileSize", Q_ARG(int, 100), Q_ARG(int, 4000)));
    QVERIFY(QMetaObject::invokeMethod(m_dialog.get(), "slot_downloadedFileSize", Q_ARG(int, 300), Q_ARG(int, 9000)));
    QCOMPARE(m_dialog->totalSize(), qint64(4000));   // the first total holds
    // Unlike the total, the received size follows the newest report: 100, then 300.
    QCOMPARE(m_dialog->downloadedSize(), qint64(300));

    QWidget *row = m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(0));
    row->findChildren<QPushButton *>().at(1)->click();
    // Sizes left over from an earlier file would describe the wrong download, so starting a sample
    // has to clear both.
    QCOMPARE(m_dialog->totalSize(), qint64(0));
    QCOMPARE(m_dialog->downloadedSize(), qint64(0));
    QCOMPARE(m_dialog->currentName()->text(), QStringLiteral("正在播放320Kbps高音质 -- 样曲一"));
    QVERIFY(m_core->url().endsWith(QStringLiteral("/sample/high.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(m_core->mtype(), 1);
    // The tone lasts 20 s, so a maximum above 15000 shows that the slider has its length and
    // counts in milliseconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->positionSlider()->maximum() > 15000, 30000);
    m_dialog->playButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Paused, 30000);
    m_dialog->playButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    m_dialog->close();
    // Read without a wait: the sample must have stopped by the time close returns.
    QCOMPARE(m_core->state(), Qmmp::Stopped);
}

void tst_HighSongTest::seekOnThrottledSample()
{
    // 60 s of sound (44100 bytes a second) arriving at 150000 bytes a second.
    FakeRadio::serveTone(m_env->service(), QStringLiteral("/sample/slow.wav"), 60.0, 550.0, 150000);
    // The file holds about 60 * 44100 = 2646000 bytes and needs some 17.6 s to arrive, which
    // leaves time to seek both beyond and within the received part.
    const QString address = m_env->service().baseUrl() + QStringLiteral("/sample/slow.wav");
    // Both qualities point at the slow file, so either button would start it.
    Entity_HighSong slow{QStringLiteral("慢"), address, address, QStringLiteral("01:00")};
    m_dialog->fillRows({&slow});
    m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(0))->findChildren<QPushButton *>().at(0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->positionSlider()->maximum() > 50000, 30000);
    // 600000 bytes hold about 13.6 s of sound, enough for a target inside them that still lies
    // ahead of the playing position.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->downloadedSize() > 600000 && m_dialog->totalSize() > 2000000, 30000);
    const qint64 max = m_dialog->positionSlider()->maximum();

    // Far past what has arrived: the sound goes on where it was.
    const int far = int(max * 95 / 100);
    QSignalSpy ticks(m_core, &SoundCore::elapsedChanged);
    m_dialog->positionSlider()->setValue(far);
    // Two reports of the position later, the sound is still where it was.
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 2, 30000);
    // A seek that was carried out would put the position near far, about 57000 of 60000. Half of
    // that allows for the playing time and still tells the two outcomes apart.
    QVERIFY2(m_core->elapsed() < far / 2, qPrintable(QString::number(m_core->elapsed())));

    // Inside what has arrived: it jumps there.
    const int near = int(m_dialog->downloadedSize() * max / m_dialog->totalSize() * 8 / 10);
    // near is 8/10 of the received share in slider units: with 600000 of 2646000 bytes and a
    // maximum of 60000, the share is 13605 and near is 10884. It must lie more than 3 s ahead, so
    // that the target is not simply where the sound already is.
    QVERIFY(near > m_core->elapsed() + 3000);
    m_dialog->positionSlider()->setValue(near);
    // The 1000 leaves room for landing up to a second short of the target.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() >= near - 1000, 30000);
}

void tst_HighSongTest::keysMoveTheSampleBySeconds()
{
    FakeRadio::serveTone(m_env->service(), QStringLiteral("/sample/long.wav"), 60.0, 550.0);
    const QString address = m_env->service().baseUrl() + QStringLiteral("/sample/long.wav");
    Entity_HighSong sample{QStringLiteral("长"), address, address, QStringLiteral("01:00")};
    m_dialog->fillRows({&sample});
    m_dialog->show();
    m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(0))->findChildren<QPushButton *>().at(0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QSlider *slider = m_dialog->positionSlider();
    QTRY_VERIFY_WITH_TIMEOUT(slider->maximum() > 50000, 30000);
    // All of it in, so that no seek waits for bytes.
    QTRY_VERIFY_WITH_TIMEOUT(m_dialog->totalSize() > 0 && m_dialog->downloadedSize() == m_dialog->totalSize(), 30000);
    slider->setValue(20000);

    // In milliseconds, as the slider counts: seconds per key, not one step.
    const QList<QPair<Qt::Key, int>> presses{{Qt::Key_Right, 25000}, {Qt::Key_Left, 20000}, {Qt::Key_PageUp, 50000}};
    // The rows build on each other from 20000: Right adds 5 s, Left takes them back, Page Up adds
    // 30 s. Reordering them changes the expected values.
    for (const auto &press : presses) {
        QTest::keyClick(slider, press.first);
        QCOMPARE(slider->value(), press.second);
        // No wait here either: the core has to report the new place as soon as the key has been
        // handled.
        QCOMPARE(m_core->elapsed(), qint64(press.second));
    }

    // Paused, the time shows where a key went at once: the engine reports
    // the position only as sound plays.
    m_dialog->playButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Paused, 30000);
    QTest::keyClick(slider, Qt::Key_Right);
    // One more Right step from 50000, which the time label shows as 00:55.
    QCOMPARE(m_core->elapsed(), qint64(55000));
    QCOMPARE(m_dialog->timeLabel()->text(), QStringLiteral("00:55"));
}

// The stored value runs against the setting's name: 1 goes with volume 60, 0 with silence. From
// the reset state, three clicks give 1, 0, 1.
void tst_HighSongTest::muteTurns()
{
    const QList<int> stored{1, 0, 1};
    const QList<int> volumes{60, 0, 60};
    for (int i = 0; i < 3; ++i) {
        m_dialog->muteButton()->click();
        QCOMPARE(GlobalVariables::systemSetting->mute, stored.at(i));
        // Memory and store are both read, since a turn that changed only one of them would be lost
        // or come back at the next start.
        QCOMPARE(GlobalVariables::g_databaseManager->getSystemSettingField(QStringLiteral("mute")),
                 QString::number(stored.at(i)));
        QCOMPARE(m_core->leftVolume(), volumes.at(i));
    }
    m_dialog->volumeSlider()->setValue(35);
    QCOMPARE(GlobalVariables::systemSetting->voice_volumn, 35);
    QCOMPARE(GlobalVariables::g_databaseManager->getSystemSettingField(QStringLiteral("voice_volumn")),
             QStringLiteral("35"));
}

void tst_HighSongTest::sliderHoldSilences()
{
    m_core->setVolume(60, 60);
    // Emitting the slider's signals by hand runs the connected slots without working out where the
    // handle is.
    emit m_dialog->positionSlider()->sliderPressed();
    QCOMPARE(m_core->leftVolume(), 0);
    emit m_dialog->positionSlider()->sliderReleased();
    QCOMPARE(m_core->leftVolume(), 60);

    m_dialog->muteButton()->click();   // sound on
    m_dialog->muteButton()->click();   // muted
    emit m_dialog->positionSlider()->sliderPressed();
    emit m_dialog->positionSlider()->sliderReleased();
    // Letting go of the slider must not undo the mute.
    QCOMPARE(m_core->leftVolume(), 0);
}

void tst_HighSongTest::upgradeEmitsThenCloses()
{
    m_dialog->show();
    bool visibleAtSignal = false;
    // A spy only counts, so this handler notes whether the dialog was still open when the signal
    // came: the signal must go out before the dialog closes.
    connect(m_dialog.get(), &High_SongTest_Dialog::vipUpgrade, this,
            [this, &visibleAtSignal] { visibleAtSignal = m_dialog->isVisible(); });
    QSignalSpy upgrade(m_dialog.get(), &High_SongTest_Dialog::vipUpgrade);
    m_dialog->upgradeButton()->click();
    QCOMPARE(upgrade.count(), 1);
    QVERIFY(visibleAtSignal);
    QVERIFY(!m_dialog->isVisible());
}

// A button reached by Tab shows a plain ring along its edge, on the grey
// bar, the blue button and the grey sample buttons alike; Tab on, it goes.
void tst_HighSongTest::focusMarks_data()
{
    QTest::addColumn<QString>("button");   // object name; "sample": a row's first button
    QTest::newRow("play") << "bntPlay";
    QTest::newRow("mute") << "bntMute";
    QTest::newRow("upgrade") << "bntUpgrade";
    QTest::newRow("sample") << "sample";
}

void tst_HighSongTest::focusMarks()
{
    QFETCH(QString, button);
    const auto style = Readability::programStyle();
    m_dialog->setList(QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->sampleList()->count(), 2, 30000);
    QWidget *target = button == QLatin1String("sample")
                          ? m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(0))
                                ->findChildren<QPushButton *>().value(0)
                          : m_dialog->findChild<QPushButton *>(button);
    // value(0) and findChild both give null when there is no such button, so a wrong name or an
    // empty row fails here and is not used as a widget below.
    QVERIFY(target);
    QVERIFY(TabChain::openWithFocus(m_dialog.get()));
    TabChain::checkRingShows(target);
}

// In the first half the dialog still exists when the answer comes, and its list must stay empty.
// In the second half it is already destroyed, so there is nothing left to compare: delivering the
// answer must simply do no harm.
void tst_HighSongTest::lateListAfterCloseIsDropped()
{
    // Each answer is held until the dialog is closed (and gone).
    m_env->service().holdNext(FakeRadio::samplesPath());
    m_dialog->show();
    m_dialog->setList(QString());
    m_dialog->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_env->service().heldCount(), 1, 30000);
    m_env->service().releaseHeld();
    // The empty list means something only after the work has drained; before that the answer might
    // just not have come yet.
    QVERIFY(PoolWait::drained());
    QCOMPARE(m_dialog->sampleList()->count(), 0);
    // Closed and gone while the answer is still on its way.
    m_env->service().holdNext(FakeRadio::samplesPath());
    m_dialog->setList(QString());
    m_dialog->close();
    m_dialog.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_env->service().heldCount(), 1, 30000);
    m_env->service().releaseHeld();
    QVERIFY(PoolWait::drained());
}

void tst_HighSongTest::everyWayOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("samplePlayed");
    // "close" is also what the window does to the previous dialog when the
    // member opens the comparison player again.
    for (const char *way : {"close", "close button", "Escape", "reject", "upgrade"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, sample played").arg(QLatin1String(way)))) << way << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, member's track").arg(QLatin1String(way)))) << way << false;
    }
}

// However the dialog goes, its own sample stops, the engine no longer
// reaches it and a list still on its way fills nothing; a track it did not
// start plays on.
void tst_HighSongTest::everyWayOut()
{
    QFETCH(QString, way);
    QFETCH(bool, samplePlayed);
    const QString base = m_env->service().baseUrl();
    if (!samplePlayed) {
        // Started on the core directly and not through the dialog, so the dialog must leave it
        // alone.
        m_core->play(base + QStringLiteral("/sample/low.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 15000);
    }
    m_dialog->show();
    if (samplePlayed) {
        Entity_HighSong sample{QStringLiteral("样曲"), base + "/sample/low.wav", base + "/sample/high.wav",
                               QStringLiteral("00:20")};
        m_dialog->fillRows({&sample});
        m_dialog->sampleList()->itemWidget(m_dialog->sampleList()->item(0))->findChildren<QPushButton *>().at(1)->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 15000);
    }
    // One row if the sample was played, none otherwise. The late list must not change that.
    const int rowsBefore = m_dialog->sampleList()->count();
    // Delays the list's answer, so that the dialog is left while the request is still running.
    m_env->service().setFailure(FakeRadio::samplesPath(), FakeService::Delay, 800);
    m_dialog->setList(QString());

    if (way == QLatin1String("close"))
        m_dialog->close();
    else if (way == QLatin1String("close button"))
        m_dialog->findChild<QPushButton *>(QStringLiteral("bntClose2"))->click();
    else if (way == QLatin1String("Escape"))
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    else if (way == QLatin1String("reject"))
        m_dialog->reject();
    else
        m_dialog->upgradeButton()->click();
    QVERIFY(!m_dialog->isVisible());

    QCOMPARE(m_core->state(), samplePlayed ? Qmmp::Stopped : Qmmp::Playing);
    // disconnect returns true only if it found something to cut, so true would mean that some
    // signal of the core was still connected to the dialog.
    QVERIFY2(!QObject::disconnect(m_core, nullptr, m_dialog.get(), nullptr), "still hears the engine");
    // The list's job ends; its answer, delivered now, must find nobody.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    // A finished job may have queued its result for this thread. Without sending posted events,
    // the next check would pass merely because nothing had been delivered.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_dialog->sampleList()->count(), rowsBefore);
    QVERIFY(!m_dialog->loadingOverlay()->isVisibleTo(m_dialog.get()));
}

void tst_HighSongTest::backgroundPicture_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("picture");
    QTest::newRow("built-in") << ":/skin/skin_3" << ":/skin/skin_3_big";
    // The full picture stored with the thumbnail.
    QTest::newRow("skin file") << "/home/a/skins/thumbnail_sea.jpg" << "/home/a/skins/sea.jpg";
}

// A path under ":/" is a Qt resource and gets its big picture by the suffix _big. For a skin file
// the pair of thumbnail and picture is put into the store first.
void tst_HighSongTest::backgroundPicture()
{
    QFETCH(QString, skin);
    QFETCH(QString, picture);
    if (!skin.startsWith(QLatin1String(":/")))
        GlobalVariables::g_databaseManager->insertSkin(QStringLiteral("local_sea"), skin, picture);
    QCOMPARE(High_SongTest_Dialog::backgroundPicture(skin), picture);
}

QTEST_MAIN(tst_HighSongTest)
#include "tst_highsongtest.moc"
