// The player bar's sound controls: volume and mute kept in the settings,
// the play-order cycle with its toasts, the quality buttons by membership,
// the equaliser button and the pieces of a DJ mix.

#include <QLabel>
#include <QListWidget>
#include <QWheelEvent>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "deletewatch.h"
#include "player/playbackcontroller.h"
#include "playerbartestsupport.h"
#include "service/entity_chunshao.h"
#include "soundcore.h"
#include "account/signindialog.h"
#include "widgets/pushbutton.h"
#include "widgets/textscroller.h"
#include "account/alert_dialog.h"
#include "dialogs/chunshao_dialog.h"

using namespace PlayerBarTest;

namespace {

// Collects the current marks in list order. Comparing the whole row checks two things at once: the
// right piece is marked and its neighbours are cleared. With pieces at 0, 300 and 600 s and a
// position inside the second, the result is {0, 1, 0}.
QList<int> flags(const QList<Entity_ChunShao *> *list)
{
    QList<int> out;
    for (const Entity_ChunShao *piece : *list)
        out << piece->current;
    return out;
}

// Reads the column back from the database, not from the systemSetting struct in memory. That lets
// a test tell a change that was written out from one that only reached the struct.
QString stored(const char *column)
{
    return GlobalVariables::g_databaseManager->getSystemSettingField(QLatin1String(column));
}

} // namespace

// Qt Test runs the private slots itself: initTestCase once, init before each test function and
// again before each data row, and a slot ending in _data to supply rows for its namesake. The
// tests put the global settings and service routes in place, build a Window on the stack, then
// drive the bar through child widgets looked up by object name or by calling its slots. Results
// are read from the widgets, the settings, the database, the calls the window records and the
// player's signals.
class tst_PlayerBarControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so none of them runs without its
        // home directory and service.
        QVERIFY(startWorld(m_home, m_service));
    }

    void init()
    {
        // Tests rely on the defaults left by this step. For example,
        // volumeShowsItsValueWhileChanged expects the slider at 80 and highQualityAsksToSignIn
        // expects 64k, and neither sets the value itself. A test that wants something else has to
        // change it after this point.
        resetGlobals();
        m_service.clearRequests();
        m_service.setRoute(statisticsPath(), statistics(QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")));
        // The standard answer is a track without pieces. Tests that need pieces from the service
        // set this same path again, and the next init puts the empty answer back.
        m_service.setRoute(segmentsPath(), segments({}));
    }

    // --- volume and mute ----------------------------------------------------------

    void startFollowsTheStoredMute_data()
    {
        QTest::addColumn<int>("mute");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("property");
        // The mute flag reads the other way round from its name: 1 means the sound is on, 0 means
        // muted.
        QTest::newRow("sound on") << 1 << 80 << ":/sysButton/player_speaker" << "voice";
        QTest::newRow("muted") << 0 << 0 << ":/sysButton/player_unspeaker" << "mute";
    }
    void startFollowsTheStoredMute()
    {
        QFETCH(int, mute);
        QFETCH(int, volume);
        QFETCH(QString, picture);
        QFETCH(QString, property);
        // The database gets 11 while the setting in memory stays at the 80 the slider is checked
        // for below. The gap is deliberate: if construction stored the slider's value, the 11
        // would turn into 80 and the last check would catch it. Both settings must be in place
        // before the Window is built, because its constructor is what is being tested.
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("voice_volumn"), QStringLiteral("11"));
        GlobalVariables::systemSetting->mute = mute;
        Window w;
        QCOMPARE(SoundCore::instance()->leftVolume(), volume);
        auto *button = w.bar->findChild<PushButton *>(QStringLiteral("bntNoVolumn"));
        QCOMPARE(button->picName(), picture);
        QCOMPARE(button->property("volumn").toString(), property);
        // Holds for the muted row too: the core is at 0, yet the slider keeps the volume to return
        // to.
        QCOMPARE(w.bar->findChild<QSlider *>(QStringLiteral("prgbarVolumn"))->value(), 80);
        // Starting writes nothing back.
        QCOMPARE(stored("voice_volumn"), QStringLiteral("11"));
    }

    void volumeAndMuteAreStored()
    {
        Window w;
        SoundCore *core = SoundCore::instance();
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("prgbarVolumn"));
        auto *mute = w.bar->findChild<PushButton *>(QStringLiteral("bntNoVolumn"));

        // Moving the slider has to reach three places: the sound core, the setting in memory and
        // the database.
        slider->setValue(35);
        QCOMPARE(core->leftVolume(), 35);
        QCOMPARE(GlobalVariables::systemSetting->voice_volumn, 35);
        QCOMPARE(stored("voice_volumn"), QStringLiteral("35"));

        mute->click();
        QCOMPARE(core->leftVolume(), 0);
        QCOMPARE(GlobalVariables::systemSetting->mute, 0);
        QCOMPARE(stored("mute"), QStringLiteral("0"));
        QCOMPARE(mute->picName(), QStringLiteral(":/sysButton/player_unspeaker"));

        // The second click has to bring back 35, the volume from before muting, on both channels.
        // Muting therefore must not overwrite the remembered volume with 0.
        mute->click();
        QCOMPARE(core->leftVolume(), 35);
        QCOMPARE(core->rightVolume(), 35);
        QCOMPARE(GlobalVariables::systemSetting->mute, 1);
        QCOMPARE(stored("mute"), QStringLiteral("1"));
        QCOMPARE(mute->picName(), QStringLiteral(":/sysButton/player_speaker"));
        QCOMPARE(mute->property("volumn").toString(), QStringLiteral("voice"));
    }

    // The value shows beside the handle while the volume changes, by a press
    // on the bar, a drag or the wheel, and goes a moment after the last change.
    void volumeShowsItsValueWhileChanged()
    {
        Window w;
        w.window->resize(400, 300);
        w.window->show();
        // The window must really be on screen: isVisible() is false for a child of a hidden
        // window, and the press below depends on the slider's laid-out size.
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        auto *slider = w.bar->findChild<QSlider *>(QStringLiteral("prgbarVolumn"));
        QLabel *value = w.bar->volumeValueLabel();
        QVERIFY(value);
        // isHidden() looks at the label's own state, whereas !isVisible() would also hold if
        // merely a parent were hidden.
        QVERIFY(value->isHidden());
        QCOMPARE(slider->value(), 80);

        // A press on the bar below the handle: the volume steps down and
        // its value shows, level with the handle, for as long as the button
        // is held.
        const QPoint below(slider->width() / 2, slider->height() - 3);
        // Three pixels above the bottom edge lies on the groove, clear of a handle standing at 80.
        // The button stays down until the mouseRelease further on, so the checks in between do not
        // race against the label's disappearance.
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, below);
        QVERIFY(slider->value() < 80);
        QVERIFY(value->isVisible());
        // Only %1 is a placeholder; the last percent sign stays as text, so 42 gives "42%".
        QCOMPARE(value->text(), QStringLiteral("%1%").arg(slider->value()));
        QCOMPARE(GlobalVariables::systemSetting->voice_volumn, slider->value());
        // Both rectangles are mapped into the bar's coordinates, since positions relative to
        // different parents could not be compared.
        const QRect valueArea(value->mapTo(w.bar, QPoint()), value->size());
        const QRect sliderArea(slider->mapTo(w.bar, QPoint()), slider->size());
        QVERIFY(valueArea.left() >= sliderArea.right());
        // The label may stick out above or below the slider by at most its own height, which
        // leaves room for a handle near either end.
        QVERIFY(valueArea.top() >= sliderArea.top() - value->height() && valueArea.bottom() <= sliderArea.bottom() + value->height());
        QVERIFY(w.bar->rect().contains(valueArea));

        // The wheel: the value follows.
        QWheelEvent wheel(QPointF(slider->width() / 2, slider->height() / 2), slider->mapToGlobal(QPoint(5, 5)),
                          QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // An angle delta of 120 is one notch of an ordinary wheel. The test checks that the label
        // agrees with the slider afterwards, not how far the notch moved it.
        QApplication::sendEvent(slider, &wheel);
        QCOMPARE(value->text(), QStringLiteral("%1%").arg(slider->value()));
        QVERIFY(value->isVisible());

        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, below);
        // The ten extra seconds are slack for a slow machine; the macro returns as soon as the
        // label is hidden.
        QTRY_VERIFY_WITH_TIMEOUT(value->isHidden(), MainLeftTopWidget::VolumeValueShownMs + 10000);

        // A change from elsewhere (the stored value at the next start, a
        // test) shows it the same way.
        slider->setValue(42);
        QVERIFY(value->isVisible());
        QCOMPARE(value->text(), QStringLiteral("42%"));
        QTRY_VERIFY_WITH_TIMEOUT(value->isHidden(), MainLeftTopWidget::VolumeValueShownMs + 10000);
    }

    // --- play order ----------------------------------------------------------------

    void playOrderCycle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("next");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("toast");
        QTest::newRow("in order") << 1 << 2 << ":/sysButton/player_circle3" << "播放模式：随机播放";
        QTest::newRow("shuffle") << 2 << 3 << ":/sysButton/player_circle2" << "播放模式：单曲循环";
        QTest::newRow("repeat one") << 3 << 1 << ":/sysButton/player_circle" << "播放模式：顺序播放";
        // A next of 0 stands for "no change asked for": the click must emit nothing, show no toast
        // and leave the first picture in place.
        QTest::newRow("unknown mode") << 0 << 0 << ":/sysButton/player_circle" << "";
    }
    void playOrderCycle()
    {
        QFETCH(int, mode);
        QFETCH(int, next);
        QFETCH(QString, picture);
        QFETCH(QString, toast);
        GlobalVariables::systemSetting->playmode = mode;
        Window w;
        // The left column stores the mode and sets the tool tip.
        QList<int> asked;
        // Takes the left column's part, as the bar is tested without it: the mode is stored first,
        // then the bar is told to refresh. Without this connection the tool tip check at the end
        // would have nothing to rely on.
        connect(w.bar, &MainLeftTopWidget::changePlayMode, w.bar, [&asked, &w](int m) {
            asked << m;
            GlobalVariables::systemSetting->playmode = m;
            w.bar->setSequence();
        });
        auto *button = w.bar->findChild<PushButton *>(QStringLiteral("bntPlaySequence"));
        button->click();
        QCOMPARE(button->picName(), picture);
        // Comparing the whole list also catches a click that asks twice. For the unknown mode the
        // list must be empty.
        QCOMPARE(asked, next ? QList<int>{next} : QList<int>{});
        QCOMPARE(toastText(), toast);
        if (next)
            QCOMPARE(button->toolTip(), toast);
    }

    // --- quality ----------------------------------------------------------------------

    void lowQuality_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("already low") << "64k" << false;
        QTest::newRow("from high") << "320k" << true;
        QTest::newRow("from lossless") << "flac" << true;
    }
    void lowQuality()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, restarts);
        GlobalVariables::systemSetting->playing_music_type = chosen;
        Window w;
        PlaybackController controller(player());
        w.bar->setPlaybackController(&controller);
        // The spy is created after the controller is attached, so it counts just the starts that
        // come from the click.
        QSignalSpy starts(player(), &MediaPlayer::signal_playMusic);
        w.bar->findChild<PushButton *>(QStringLiteral("bntLowMusic"))->click();
        QCOMPARE(starts.size(), restarts ? 1 : 0);
        QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
        // When the quality was already low nothing starts again, so current_music_type and the
        // selected button are checked only for the rows that restart.
        if (restarts) {
            QCOMPARE(GlobalVariables::systemSetting->current_music_type, QStringLiteral("64k"));
            QVERIFY(w.bar->findChild<PushButton *>(QStringLiteral("bntLowMusic"))->isSelected());
            QVERIFY(!w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"))->isSelected());
        }
    }

    void highQualityAsksToSignIn()
    {
        Window w;
        QSignalSpy starts(player(), &MediaPlayer::signal_playMusic);
        // The closer has to exist before the click that brings up the modal dialog. While the
        // dialog is open, its two signals are emitted by hand to see that the bar passes them on
        // to the window, in the same order and with the user name intact.
        ModalCloser closer([](QWidget *modal) {
            if (auto *signin = qobject_cast<SigninDialog *>(modal)) {
                emit signin->signal_ForgetPwd();
                emit signin->signal_userLogined(QStringLiteral("bob"));
            }
            // Runs for a modal of any type, so an unexpected dialog does not hold up the test; it
            // then shows as a wrong name in closer.seen.
            modal->close();
        });
        w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("SigninDialog")}, 20000);
        QCOMPARE(toastText(), QStringLiteral("会员登录才能播放320K高音质音乐。"));
        QCOMPARE(w.window->calls,
                 (QStringList{QStringLiteral("slot_ForgetPassword()"), QStringLiteral("slot_logIned(bob)")}));
        // Even though a login was signalled from the dialog, this click must neither switch the
        // quality nor start playback.
        QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
        QCOMPARE(starts.size(), 0);
    }

    void highQualityOffersVipToMembers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("call");
        QTest::newRow("top up") << 1 << "slot_ChongJi()";
        QTest::newRow("compare qualities") << 2 << "slot_HighSongTest()";
    }
    void highQualityOffersVipToMembers()
    {
        QFETCH(int, button);
        QFETCH(QString, call);
        // The second argument decides the outcome: "0" leads to the VIP offer here, while "1" in
        // highQualityForVip leads straight to 320k.
        signIn(QStringLiteral("carol"), QStringLiteral("0"));
        Window w;
        QSignalSpy starts(player(), &MediaPlayer::signal_playMusic);
        QString text;
        ModalCloser closer([&](QWidget *modal) {
            if (auto *alert = qobject_cast<Alert_Dialog *>(modal)) {
                // The text is copied while the alert is still open, because it is checked only
                // after the dialog has been closed.
                text = alert->messageText();
                (button == 1 ? alert->firstButton() : alert->secondButton())->click();
            }
            modal->close();
        });
        w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList{QStringLiteral("Alert_Dialog")}, 20000);
        QVERIFY(text.startsWith(QStringLiteral("您还不是VIP会员无法在线听高音质DJ")));
        // One button must lead to exactly one window call, so a handler wired to both choices
        // would fail here.
        QCOMPARE(w.window->calls, QStringList{call});
        QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
        QCOMPARE(starts.size(), 0);
    }

    void highQualityForVip_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("from low") << "64k" << true;
        QTest::newRow("from lossless") << "flac" << true;
        QTest::newRow("already high") << "320k" << false;
    }
    void highQualityForVip()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, restarts);
        signIn(QStringLiteral("dave"), QStringLiteral("1"));
        GlobalVariables::systemSetting->playing_music_type = chosen;
        Window w;
        PlaybackController controller(player());
        w.bar->setPlaybackController(&controller);
        QSignalSpy starts(player(), &MediaPlayer::signal_playMusic);
        ModalCloser closer;
        w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"))->click();
        // The wait comes before the check for dialogs, because an empty list read too early would
        // prove nothing.
        QVERIFY(PoolWait::drained());
        QVERIFY(closer.seen.isEmpty());
        QCOMPARE(starts.size(), restarts ? 1 : 0);
        QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("320k"));
        if (restarts) {
            QCOMPARE(GlobalVariables::systemSetting->current_music_type, QStringLiteral("320k"));
            QVERIFY(w.bar->findChild<PushButton *>(QStringLiteral("bntHighMusic"))->isSelected());
            QVERIFY(!w.bar->findChild<PushButton *>(QStringLiteral("bntLowMusic"))->isSelected());
        }
    }

    void equaliserButtonOpensTheEqualiser()
    {
        Window w;
        ModalCloser closer;
        auto *button = w.bar->findChild<PushButton *>(QStringLiteral("bntEQ"));
        QCOMPARE(button->toolTip(), QStringLiteral("均衡器"));
        // The second opening comes once the first dialog has closed.
        button->click();
        // The first dialog has to be recorded before the next click, otherwise the two openings
        // could not be told apart.
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 1, 20000);
        button->click();
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, (QStringList{QStringLiteral("EQ_Dialog"), QStringLiteral("EQ_Dialog")}), 20000);
    }

    // --- mix pieces ---------------------------------------------------------------------

    void piecesFollowThePlayback()
    {
        Window w;
        auto *mix = w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"));
        // The window is shown first, since the button's isVisible() would be false inside a hidden
        // window whatever the pieces are.
        w.window->show();
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 300, 600}));
        QVERIFY(mix->isVisible());
        QCOMPARE(mix->text(), QStringLiteral("串曲3"));
        // Until a playback position arrives no piece is current, which the index reports as -1.
        QCOMPARE(w.bar->currentSegmentIndex(), -1);

        // Pieces start at seconds, positions come in milliseconds: 350500 is 350.5 s, past the
        // start at 300 and before the one at 600, so index 1 is current.
        tick(w.bar, 350500);
        QCOMPARE(w.bar->currentSegmentIndex(), 1);
        QCOMPARE(flags(w.bar->segmentList()), (QList<int>{0, 1, 0}));
        // The last piece has no successor to end it; 700 s lies past its start at 600, so it stays
        // current.
        tick(w.bar, 700000);
        QCOMPARE(flags(w.bar->segmentList()), (QList<int>{0, 0, 1}));
        // Jumping back to 10 s must move the mark backwards as well and clear the one on the last
        // piece.
        tick(w.bar, 10000);
        QCOMPARE(flags(w.bar->segmentList()), (QList<int>{1, 0, 0}));

        // A failed request brings an empty list: no button.
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({}));
        QVERIFY(!mix->isVisible());
        // A position arriving while there are no pieces has to be harmless; the step has no check
        // and passes by returning.
        tick(w.bar, 20000);
    }

    void piecesFromTheService()
    {
        // The route must be set before slot_playMusic, which sets off the request for the pieces.
        m_service.setRoute(segmentsPath(), segments({{QStringLiteral("0"), QStringLiteral("Intro")},
                                                      {QStringLiteral("240"), QStringLiteral("Drop")}}));
        Window w;
        w.window->show();
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w.bar->slot_playMusic(QString());
        auto *mix = w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"));
        // The answer arrives through the event loop. A visible button means the list has been
        // filled, so reading at(1) below is valid.
        QTRY_VERIFY_WITH_TIMEOUT(mix->isVisible(), 30000);
        QCOMPARE(mix->text(), QStringLiteral("串曲2"));
        QCOMPARE(w.bar->segmentList()->at(1)->QSmusicName, QStringLiteral("Drop"));
    }

    // Every track brings its own list of pieces. The lists of tracks gone by
    // are freed; only the list the piece popup shows is kept while it may
    // still be clicked.
    void pieceListsOfEarlierTracksAreFreed()
    {
        Window w;
        w.window->show();
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w.bar->setDuration(900000);
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 300, 600}));
        QList<Entity_ChunShao *> *shown = w.bar->segmentList();
        // Opening the popup ties it to the list in shown. From here on that list must outlive its
        // replacement on the bar.
        w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"))->click();
        auto *dialog = w.bar->findChild<ChunShao_Dialog *>();
        QVERIFY(dialog->isVisible());

        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 60}));
        QList<Entity_ChunShao *> *passed = w.bar->segmentList();
        // Addresses are noted while the list is still alive. Later they are only compared as plain
        // pointers and never followed, since the blocks should be gone by then.
        const QList<const void *> passedBlocks = {passed, passed->at(0), passed->at(1)};
        // Armed right before the replacements, so that deletions from the setup above are not
        // counted.
        DeleteWatch::arm();
        for (int k = 0; k < 3; ++k)
            w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 120}));
        bool passedFreed = true;
        for (const void *block : passedBlocks)
            passedFreed = passedFreed && DeleteWatch::wasDeleted(block);
        // The order of the && matters: shown->at(2) is read only once the list itself is known not
        // to have been deleted.
        const bool shownKept = !DeleteWatch::wasDeleted(shown) && !DeleteWatch::wasDeleted(shown->at(2));
        // Disarmed before the checks, because a failing QVERIFY returns from the function at once
        // and would leave the watch running. The results are kept in two bools for that reason.
        DeleteWatch::disarm();
        QVERIFY(passedFreed);
        QVERIFY(shownKept);

        // The popup still seeks by the list it shows.
        QSignalSpy seeks(dialog, &ChunShao_Dialog::sign_Seeking);
        // The bar's newest list has only two pieces, so a third row can only come from the older
        // list the popup holds. Its start of 600 s must be sent as 600000 ms.
        emit dialog->listWidget()->itemClicked(dialog->listWidget()->item(2));
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().at(0).toLongLong(), qint64(600000));
    }

    // A new track takes the pieces of the one before off the bar at once:
    // neither the button nor an open popup is left to seek the new track to
    // a second of the old mix while its own list is on the way.
    void piecesOfTheTrackBeforeGoWithIt()
    {
        Window w;
        w.window->show();
        PlayListModel *list =
            play({track(QStringLiteral("12345"), QStringLiteral("Mix")), track(QStringLiteral("23456"), QStringLiteral("Next"))});
        w.bar->slot_playMusic(QString());
        w.bar->setDuration(900000);
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 300, 600}));
        auto *mix = w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"));
        mix->click();
        auto *dialog = w.bar->findChild<ChunShao_Dialog *>();
        QVERIFY(dialog->isVisible());

        // The new answer must be in place before the track changes, because the slot called next
        // requests the pieces.
        m_service.setRoute(segmentsPath(), segments({{QStringLiteral("0"), QStringLiteral("Intro")},
                                                      {QStringLiteral("240"), QStringLiteral("Drop")}}));
        QVERIFY(list->setCurrent(1));
        w.bar->slot_playMusic(QString());
        // Checked straight after the call without any wait: the old pieces must be gone before the
        // new answer comes, not because of it.
        QVERIFY(!mix->isVisible());
        QVERIFY(!dialog->isVisible());

        // The new track's own pieces bring the button back; the popup waits
        // for a click.
        QTRY_VERIFY_WITH_TIMEOUT(mix->isVisible(), 30000);
        QCOMPARE(mix->text(), QStringLiteral("串曲2"));
        QVERIFY(!dialog->isVisible());
    }

    // Where the window stands when the member opens the piece list: the
    // list opens beside the button, and stays on the screen.
    void pieceListOpensOnTheScreen_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("free space on the right") << QStringLiteral("left");
        QTest::newRow("window at the right edge") << QStringLiteral("right");
        QTest::newRow("window at the bottom-right corner") << QStringLiteral("corner");
    }

    void pieceListOpensOnTheScreen()
    {
        QFETCH(QString, where);
        Window w;
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 300, 600}));
        auto *mix = w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"));
        // availableGeometry() leaves out taskbars and docks, so a list hidden behind one counts as
        // off the screen.
        const QRect area = w.window->screen()->availableGeometry();
        // The bar's right edge is the narrow window's: against the screen's
        // right edge, or with room on its right.
        const QRect bar(w.bar->mapTo(w.window.get(), QPoint(0, 0)), w.bar->size());
        // Window positions are worked out from the bar's place inside the window, so that the
        // bar's edge, not the window's, meets the screen's edge.
        QPoint target(area.left() - bar.left(), area.top());
        // QRect::right() is the last pixel inside, so +1 and -1 cancel out. With area.right() at
        // 1919 and bar.right() at 299 the window goes to x = 1620, and the bar's last column lands
        // on 1919.
        if (where != QLatin1String("left"))
            target.setX(area.right() + 1 - bar.right() - 1);
        // Works the same way downwards but stops 40 pixels short: with area.bottom() at 1079 and
        // bar.bottom() at 599 the window goes to y = 440, which puts the bar's last row at 1039.
        if (where == QLatin1String("corner"))
            target.setY(area.bottom() + 1 - bar.bottom() - 1 - 40);
        w.window->move(target);
        // The window system may carry out a move later, and the popup's place depends on where the
        // button really is, so the click has to wait.
        QTRY_COMPARE_WITH_TIMEOUT(w.window->pos(), target, 30000);

        mix->click();
        auto *dialog = w.bar->findChild<ChunShao_Dialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 30000);
        // Polled instead of checked once, as the popup's geometry may still settle after it is
        // shown. Both rectangles are in screen coordinates; on failure the message gives the
        // popup's place and size.
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(dialog->geometry()),
                                  qPrintable(QStringLiteral("%1,%2 %3x%4 outside %5x%6")
                                                 .arg(dialog->x())
                                                 .arg(dialog->y())
                                                 .arg(dialog->width())
                                                 .arg(dialog->height())
                                                 .arg(area.width())
                                                 .arg(area.height())),
                                  30000);
        // Only with free space is the exact place fixed: 80 pixels right of the button's left
        // edge, with the tops level. In the other rows the list has to give way, so being on the
        // screen is enough.
        if (where == QLatin1String("left"))
            QCOMPARE(dialog->pos(), mix->mapToGlobal(QPoint(80, 0)));
        dialog->hide();
    }

    void pieceListSeeks()
    {
        Window w;
        w.window->show();
        play({track(QStringLiteral("12345"), QStringLiteral("Mix"))});
        w.bar->setDuration(900000);
        w.bar->handleDownloadChunShaoInfo(PlaybackTest::mixPieces({0, 300, 600}));
        // 320 s falls into the second piece, so the popup must open with row 1 already marked,
        // although it did not exist when the position came in.
        tick(w.bar, 320000);
        auto *title = w.bar->findChild<TextScroller *>();

        // The popup is made when first wanted.
        QVERIFY(!w.bar->findChild<ChunShao_Dialog *>());
        w.bar->findChild<QPushButton *>(QStringLiteral("bntChunShao"))->click();
        auto *dialog = w.bar->findChild<ChunShao_Dialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->listWidget()->count(), 3);
        QCOMPARE(dialog->markedRow(), 1);

        // The marker shows whether the bar touched the title: an accepted seek empties the
        // explicit text, a refused one leaves it alone.
        title->setText(QStringLiteral("marker"));
        QSignalSpy seeks(dialog, &ChunShao_Dialog::sign_Seeking);
        emit dialog->listWidget()->itemClicked(dialog->listWidget()->item(2));
        QCOMPARE(seeks.size(), 1);
        QCOMPARE(seeks.first().at(0).toLongLong(), qint64(600000));
        QCOMPARE(dialog->markedRow(), 2);
        QCOMPARE(title->explicitText(), QString());

        // Beyond the received part of a stream: refused, the mark stays.
        QMetaObject::invokeMethod(w.bar, "slot_downloadedFileSize", Qt::DirectConnection, Q_ARG(int, 100000),
                                  Q_ARG(int, 900000));
        title->setText(QStringLiteral("marker"));
        emit dialog->listWidget()->itemClicked(dialog->listWidget()->item(1));
        // Row 2 is still marked from the accepted seek; a refused click must not move the mark to
        // row 1.
        QCOMPARE(dialog->markedRow(), 2);
        QCOMPARE(title->explicitText(), QStringLiteral("marker"));
    }

private:
    // Members are destroyed in reverse order, so the service goes first and the temporary
    // directory is removed after it.
    QTemporaryDir m_home;
    FakeService m_service;
};

// QTEST_MAIN creates the QApplication that widgets need. The .moc include has to follow the class,
// because a Q_OBJECT class defined in a .cpp gets its meta-object code that way.
QTEST_MAIN(tst_PlayerBarControls)
#include "tst_playerbar_controls.moc"
