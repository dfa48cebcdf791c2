// The mini window: state and time from the engine, the volume popup, the
// transparency entries and their stored value, the buttons and the menu
// reaching the main window, favourites and download against the fake
// service, and dragging with docking to the main window.

#include <QtTest>

#include <QDesktopWidget>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QSlider>

#include <memory>

#include "accountbartestsupport.h"
#include "readability.h"
#include "player/mediaplayer.h"
#include "playback/entity_music.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "downloads/downloaddialog.h"
#include "widgets/pushbutton.h"
#include "widgets/textscroller.h"
#include "window/dock.h"
#include "window/miniwidget.h"
#include "window/shareddialogs.h"

using namespace AccountBarTest;

// The data tables carry the engine state in QVariant columns, and Qt takes only an enum declared
// this way there; without it addColumn and QFETCH for Qmmp::State do not compile.
Q_DECLARE_METATYPE(Qmmp::State)

class tst_MiniWindowControls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row, not just each function, so each row
    // starts with a mini window of its own.
    void init();
    void cleanup();

    void builtInItsPlace();
    void stateFollowsTheEngine_data();
    void stateFollowsTheEngine();
    void timeFollowsTheEngine_data();
    void timeFollowsTheEngine();
    void trackAlreadyPlaying_data();
    void trackAlreadyPlaying();
    void volumePopupSetsAndStores();
    void escapeHidesTheVolumePopup_data();
    void escapeHidesTheVolumePopup();
    void transparencyEntries_data();
    void transparencyEntries();
    void unreadableTransparencyStartsOpaque();
    void skinPicture_data();
    void skinPicture();
    void controlsStandOutWithoutTheirPicture_data();
    void controlsStandOutWithoutTheirPicture();
    void controlsStandOutOnLightSkins_data();
    void controlsStandOutOnLightSkins();
    void buttonsReachTheMainWindow();
    void staysUpWhenADialogWouldClose_data();
    void staysUpWhenADialogWouldClose();
    void menuEntries();
    void menuOpensAtItsPoint();
    void favouritesAskForSignin();
    void favouritesMenuAfterTheFolderFetch();
    void ampersandInAFolderName();
    void favouriteAnswers_data();
    void favouriteAnswers();
    void favouriteTrackIds_data();
    void favouriteTrackIds();
    void closedWhileItsFolderMenuIsOpen();
    void downloadOpensItsDialog();
    void playingTrackRemovedFromItsList_data();
    void playingTrackRemovedFromItsList();
    void dragDocksToTheMainWindow();

private:
    // The window's ground in a shot of it, beside the next button, between
    // it and the volume button.
    QColor groundBesideNext(const QImage &shot) const
    {
        // mapTo() gives the button's place in the window even if it sits in a nested widget.
        // right() is the last column inside the button, so a button at x 100, 20 wide, is sampled
        // at 119 + 4 = 123. Widget coordinates serve as image coordinates here, so one widget
        // pixel has to be one image pixel.
        const QRect next(m_mini->nextButton()->mapTo(m_mini.get(), QPoint()), m_mini->nextButton()->size());
        return shot.pixelColor(next.right() + 4, next.center().y());
    }
    FakeService &service() { return m_env->service(); }
    // Wires a new window to the fake main window before showing it, so that its first click
    // already finds a dialog owner and connected slots. The caller owns the result; m_main is only
    // borrowed and must outlive it.
    std::unique_ptr<MiniWidget> makeMini()
    {
        auto mini = std::make_unique<MiniWidget>(&m_main);
        mini->setDialogOwner(&m_main.dialogs);
        m_main.connectMini(mini.get());
        mini->showWidget();
        return mini;
    }
    // Delivers the event synchronously and takes the global point from where the window is now.
    // `button` is the one that changed, `buttons` those still held, so a release passes
    // Qt::NoButton for the latter.
    void send(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, local, w->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    // For drags: the global point is given apart from the local one, since the window moves under
    // the pointer and mapToGlobal() would then answer from its new place.
    void sendAtGlobal(QWidget *w, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButton button,
                      Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }

    // Members are destroyed in reverse order: the mini window goes before the main window it was
    // built on, and the environment goes last. Keep m_mini at the end.
    std::unique_ptr<Environment> m_env;
    // One main window serves all tests, so init() has to empty what it recorded. As a widget it
    // needs a running QApplication, which QTEST_MAIN creates before this object.
    FakeMainWindow m_main;
    // Borrowed from the MediaPlayer made in initTestCase(), never deleted here.
    SoundCore *m_core = nullptr;
    std::unique_ptr<MiniWidget> m_mini;
};

void tst_MiniWindowControls::initTestCase()
{
    m_env = std::make_unique<Environment>();
    QVERIFY(m_env->isValid());
    // The player belongs to qApp and so outlives every mini window of this test. It listens to the
    // same engine as the mini window, which is why some tests empty the play list first.
    m_core = (new MediaPlayer(qApp))->soundCore();
    Dock::instance()->setMainWidget(&m_main);
    // A fixed area keeps the docking test independent of the real screen. The main window at (300,
    // 300) leaves room in it for the mini window above and for the later move by (100, 50).
    Dock::instance()->setAvailableArea(QRect(0, 0, 1600, 1200));
    m_main.setGeometry(300, 300, 400, 200);
    SharedDialogs::install(m_main.dialogs);
}

void tst_MiniWindowControls::init()
{
    // The state is reset first and the window made last, because a mini window takes its stored
    // values, such as the transparency, when it is built.
    resetState();
    service().clearFailures();
    service().clearRequests();
    // Folder ids 11 and 12 and track id 12345 are the numbers the favourites tests later look for
    // in the requests.
    service().setRoute(foldersPath(), folderAnswer({{QStringLiteral("11"), QStringLiteral("默认歌单")},
                                                    {QStringLiteral("12"), QStringLiteral("夜店")}}));
    service().setRoute(addPath(), actionAnswer(QStringLiteral("1"), QStringLiteral("ok")));
    playList({track(QStringLiteral("12345"), QStringLiteral("song"))});
    // The tests compare the whole list of recorded calls, so one left from an earlier test would
    // fail the next.
    m_main.calls.clear();
    m_main.closeExitSeen.clear();
    m_mini = makeMini();
}

void tst_MiniWindowControls::cleanup()
{
    // Does nothing after closedWhileItsFolderMenuIsOpen(), which has released the window from this
    // pointer. The main window is hidden again because the drag test shows it.
    m_mini.reset();
    m_main.hide();
}

void tst_MiniWindowControls::builtInItsPlace()
{
    QCOMPARE(m_mini->size(), QSize(450, 32));
    QVERIFY(m_mini->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(m_mini->windowFlags() & Qt::FramelessWindowHint);
    const QRect desktop = QApplication::desktop()->geometry();
    // Centred at the top edge: on a desktop 1920 wide the left edge is (1920 - 450) / 2 = 735.
    QCOMPARE(m_mini->pos(), QPoint((desktop.width() - 450) / 2, 0));
    QCOMPARE(m_mini->collectButton()->pos(), QPoint(205, 6));
    QCOMPARE(m_mini->downloadButton()->pos(), QPoint(225, 6));
    QCOMPARE(m_mini->timeLabel()->text(), QStringLiteral("00:00"));
    QCOMPARE(m_mini->timeLabel()->geometry(), QRect(32, 3, 35, 25));
    QCOMPARE(m_mini->title()->geometry(), QRect(72, 7, 130, 25));
    QVERIFY(!m_mini->volumePopup()->isVisible());
    // The popup has its place in the row even while hidden; a click only changes whether it is
    // visible.
    QCOMPARE(m_mini->volumePopup()->geometry(), QRect(310, 5, 74, 20));
    // Every button fits the row: none is pushed outside the window.
    for (PushButton *b : m_mini->findChildren<PushButton *>())
        QVERIFY2(m_mini->rect().contains(b->geometry()), qPrintable(b->toolTip()));
    // The newest mini window leads the docking.
    QCOMPARE(Dock::instance()->windows().first(), m_mini.get());
    // The main window stays in the list behind the mini window, so its index is not fixed; the
    // drag test looks it up with indexOf().
    QVERIFY(Dock::instance()->windows().contains(&m_main));
}

void tst_MiniWindowControls::stateFollowsTheEngine_data()
{
    QTest::addColumn<Qmmp::State>("state");
    QTest::addColumn<QString>("picture");
    // The picture shows what a click would do, not the state: while a track plays the button
    // offers the pause.
    QTest::newRow("playing") << Qmmp::Playing << ":/mini/minipause";
    QTest::newRow("paused") << Qmmp::Paused << ":/mini/miniplay";
    QTest::newRow("stopped") << Qmmp::Stopped << ":/mini/miniplay";
    // The pause picture is expected because the test reports Playing first; these two states must
    // leave that picture alone.
    QTest::newRow("buffering leaves it") << Qmmp::Buffering << ":/mini/minipause";
    QTest::newRow("an error leaves it") << Qmmp::NormalError << ":/mini/minipause";
}

void tst_MiniWindowControls::stateFollowsTheEngine()
{
    QFETCH(Qmmp::State, state);
    QFETCH(QString, picture);
    // The player hears these reports as well: give it nothing to play.
    playList({});
    // Playing comes first to give every row the same known picture. The signals are emitted by
    // hand, so the engine itself plays nothing, and the label can be checked at once.
    emit m_core->stateChanged(Qmmp::Playing);
    emit m_core->stateChanged(state);
    QCOMPARE(m_mini->playButton()->picName(), picture);
}

void tst_MiniWindowControls::timeFollowsTheEngine_data()
{
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    // Below one full second the label is empty, not "00:00"; only a window that has had no time
    // report yet shows the zeros.
    QTest::newRow("start of a track") << qint64(0) << "";
    QTest::newRow("before the first second") << qint64(999) << "";
    QTest::newRow("one second") << qint64(1000) << "00:01";
    // 61500 ms are 61 whole seconds, the half is dropped: 1 minute and 1 second.
    QTest::newRow("61 s") << qint64(61500) << "01:01";
    // Minutes do not roll over into hours: 7260 s / 60 = 121 minutes, 0 seconds.
    QTest::newRow("two hours") << qint64(7260000) << "121:00";
}

void tst_MiniWindowControls::timeFollowsTheEngine()
{
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    emit m_core->elapsedChanged(ms);
    QCOMPARE(m_mini->timeLabel()->text(), text);
}

void tst_MiniWindowControls::trackAlreadyPlaying_data()
{
    QTest::addColumn<Qmmp::State>("state");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("time");
    // A playing track runs on after the seek to 22.8 s, so any second from 20 to 29 is accepted.
    // The paused row stands still and must show 22 exactly.
    QTest::newRow("playing") << Qmmp::Playing << true << "00:2\\d";
    QTest::newRow("paused") << Qmmp::Paused << true << "00:22";
    QTest::newRow("stopped") << Qmmp::Stopped << false << "00:00";
}

// A mini window opened while a track plays (or waits paused) names it at
// once, and shows where it is: the engine told both before the window
// existed, and a paused track reports no time until it resumes. After a
// stop it greets, as the player bar does.
void tst_MiniWindowControls::trackAlreadyPlaying()
{
    QFETCH(Qmmp::State, state);
    QFETCH(bool, titled);
    QFETCH(QString, time);
    const QString tone = m_env->path() + QStringLiteral("/mini.wav");
    // The tone has to be longer than the 22.8 s the test seeks to, and with enough left that it
    // does not end before the window is read.
    QVERIFY(ToneFiles::writeWav(tone, 30.0, 440.0, 0.2, 8000, 1));
    const QString name = QStringLiteral("夜色舞曲 - DJ 小明");
    // The player hears the engine as well: give it nothing to play.
    playList({});
    // No mini window exists while the engine starts, so what the new one shows can only come from
    // asking the engine, not from signals heard earlier.
    m_mini.reset();
    m_core->setMetaData(name, QStringLiteral("00:30"), 1, tone);
    QVERIFY(m_core->play(tone));
    // The engine starts in its own time; seeking or pausing is left until it reports that it
    // plays.
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    m_core->seek(22800);
    if (state == Qmmp::Paused)
        m_core->pause();
    else if (state == Qmmp::Stopped)
        m_core->stop();
    // The state must have settled before the window is built. A change arriving afterwards would
    // reach the window as a signal and hide a missing query at its start.
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), state, 30000);

    m_mini = makeMini();
    // Both texts are copied before the engine stops, since the stop would change them. The checks
    // come after the stop because a failed QCOMPARE leaves the function at once, and the engine
    // would otherwise play on into the next test.
    const QString shown = m_mini->title()->shownText();
    const QString shownTime = m_mini->timeLabel()->text();
    m_core->stop();
    QCOMPARE(shown, titled ? name : QStringLiteral("欢迎使用Sonvi。"));
    // The anchored pattern must match the whole text, so "100:22" would not pass for "00:22".
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(time)).match(shownTime).hasMatch(),
             qPrintable(shownTime));
}

void tst_MiniWindowControls::volumePopupSetsAndStores()
{
    // The starting volume comes from the state reset in init(); the test needs it to differ from
    // the 33 set below.
    QCOMPARE(m_mini->volumeSlider()->value(), 80);
    QTest::mouseClick(m_mini->volumeButton(), Qt::LeftButton);
    QVERIFY(m_mini->volumePopup()->isVisible());
    // One slider change must reach both engine channels, the settings in memory and the stored
    // field, all before setValue() returns: nothing here waits.
    m_mini->volumeSlider()->setValue(33);
    QCOMPARE(m_core->leftVolume(), 33);
    QCOMPARE(m_core->rightVolume(), 33);
    QCOMPARE(GlobalVariables::systemSetting->voice_volumn, 33);
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("voice_volumn")), QStringLiteral("33"));
    QTest::mouseClick(m_mini->volumeButton(), Qt::LeftButton);
    QVERIFY(!m_mini->volumePopup()->isVisible());
}

void tst_MiniWindowControls::transparencyEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("opacity");
    // The entry names the transparency, the window takes the opacity, which is 1 - percent / 100:
    // entry 80% gives 0.2, entry 0% gives 1.0. There is no 10% entry.
    const QList<QPair<int, double>> table = {{80, 0.2}, {70, 0.3}, {60, 0.4}, {50, 0.5},
                                             {40, 0.6}, {30, 0.7}, {20, 0.8}, {0, 1.0}};
    for (const auto &row : table) {
        // Only %0 is a place marker; the last percent sign stays, so 80 becomes "80%", the exact
        // text of the menu entry.
        const QString entry = QStringLiteral("%0%").arg(row.first);
        QTest::newRow(qPrintable(entry)) << entry << row.first << row.second;
    }
}

void tst_MiniWindowControls::transparencyEntries()
{
    QFETCH(QString, entry);
    QFETCH(int, percent);
    QFETCH(double, opacity);
    // Start from another value, so that every entry changes something.
    m_mini->setOpacityMode(percent == 50 ? 20 : 50);

    // The caller owns the menu that buildMenu() returns, hence the unique_ptr. Triggering an
    // action needs no open menu, so nothing blocks here.
    std::unique_ptr<QMenu> menu(m_mini->buildMenu());
    menuAction(menu.get(), QStringLiteral("透明度/") + entry)->trigger();
    QCOMPARE(m_mini->transparency(), percent);
    // Qt keeps the opacity in steps of 1/255, so 0.3 comes back as 76/255, about 0.298. An exact
    // comparison would fail.
    QVERIFY(qAbs(m_mini->windowOpacity() - opacity) < 0.01);
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("opacity_mini")), QString::number(percent));

    // The next mini window starts with it, and ticks only that entry.
    menu.reset();
    // The new window is built before the assignment destroys the old one, so for a moment both
    // exist. It must take its value from the store, not from its predecessor.
    m_mini = makeMini();
    QCOMPARE(m_mini->transparency(), percent);
    QVERIFY(qAbs(m_mini->windowOpacity() - opacity) < 0.01);
    std::unique_ptr<QMenu> next(m_mini->buildMenu());
    // Collecting all ticked entries, not just asking the expected one, also catches a second tick
    // left on another entry.
    QStringList ticked;
    for (QAction *action : menuAction(next.get(), QStringLiteral("透明度"))->menu()->actions()) {
        if (action->isChecked())
            ticked << action->text();
    }
    QCOMPARE(ticked, QStringList(entry));
}

void tst_MiniWindowControls::unreadableTransparencyStartsOpaque()
{
    // A stored text that is no number falls back to 0 percent, a fully opaque window, and the menu
    // ticks the 0% entry to match.
    store()->updateSetting_Field(QStringLiteral("opacity_mini"), QStringLiteral("clear"));
    m_mini = makeMini();
    QCOMPARE(m_mini->transparency(), 0);
    QVERIFY(qAbs(m_mini->windowOpacity() - 1.0) < 0.01);
    std::unique_ptr<QMenu> menu(m_mini->buildMenu());
    QVERIFY(menuAction(menu.get(), QStringLiteral("透明度/0%"))->isChecked());
}

void tst_MiniWindowControls::skinPicture_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("scaled");
    // A built-in skin name leads to its large picture by the suffix "_big". Only the colour skins
    // are reported as scaled.
    QTest::newRow("built-in picture") << ":/skin/skin_3" << ":/skin/skin_3_big" << false;
    QTest::newRow("colour") << ":/skin/color12" << ":/skin/color12_big" << true;
    // The full picture stored with the thumbnail.
    QTest::newRow("own picture") << "/home/u/pics/thumbnail_beach.jpg" << "/home/u/pics/beach.jpg" << false;
}

void tst_MiniWindowControls::skinPicture()
{
    QFETCH(QString, skin);
    QFETCH(QString, picture);
    QFETCH(bool, scaled);
    GlobalVariables::systemSetting->skin_name = skin;
    // A skin name that is no resource path is the path of a thumbnail. Its full picture is found
    // through the database, so the row must exist before skinPicture() is asked.
    if (!skin.startsWith(QLatin1String(":/")))
        GlobalVariables::g_databaseManager->insertSkin(QStringLiteral("local_beach"), skin, picture);
    // Starts as the opposite of the expected value, so a call that never writes the flag fails.
    bool drawnScaled = !scaled;
    QCOMPARE(m_mini->skinPicture(&drawnScaled), picture);
    QCOMPARE(drawnScaled, scaled);
    // Painting takes it without complaint.
    QVERIFY(!m_mini->grab().isNull());
}

void tst_MiniWindowControls::controlsStandOutWithoutTheirPicture_data()
{
    QTest::addColumn<QSize>("size");
    // A default QSize is invalid, and the test then writes no picture file at all.
    QTest::newRow("picture moved away") << QSize();
    QTest::newRow("picture smaller than the window") << QSize(4, 4);
}

// The member's own picture is gone or covers only a corner: the light
// buttons stand on the window's dark ground, not on the white shadow body.
void tst_MiniWindowControls::controlsStandOutWithoutTheirPicture()
{
    QFETCH(QSize, size);
    // The names hold a space and Chinese characters, so the lookup and the loading are tried with
    // such paths too.
    const QString thumbnail = m_env->path() + QStringLiteral("/thumbnail_own skin 图片.png");
    const QString picture = m_env->path() + QStringLiteral("/own skin 图片.png");
    // Both rows use the same path in one environment; a file left from another row would spoil the
    // "moved away" case.
    QFile::remove(picture);
    if (size.isValid()) {
        QImage image(size, QImage::Format_RGB32);
        // The small picture is dark blue, different from white, but it covers only the 4 x 4
        // pixels in a corner; the ground beside the next button lies outside it.
        image.fill(QColor(0x20, 0x30, 0x60));
        QVERIFY(image.save(picture));
    }
    GlobalVariables::g_databaseManager->insertSkin(QStringLiteral("local_own"), thumbnail, picture);
    GlobalVariables::systemSetting->skin_name = thumbnail;

    m_mini->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mini.get()));
    const QImage shot = m_mini->grab().toImage();
    const QColor ground = groundBesideNext(shot);
    // White is compared with the ground first: a pale ground fails here, before the glyphs are
    // measured against it. The ground sampled beside the next button serves for both buttons.
    QVERIFY2(Readability::contrast(Qt::white, ground) >= 4.5, qPrintable(ground.name()));
    for (QWidget *button : {m_mini->nextButton(), m_mini->closeButton()}) {
        const QRect area(button->mapTo(m_mini.get(), QPoint()), button->size());
        QVERIFY2(Readability::strongestContrast(shot, ground, area) >= 3.0, qPrintable(button->objectName()));
    }
}

void tst_MiniWindowControls::controlsStandOutOnLightSkins_data()
{
    QTest::addColumn<QString>("skin");
    QTest::newRow("pale yellow colour") << ":/skin/color4";
    QTest::newRow("light colour of the hue circle") << ":/skin/color70";
    QTest::newRow("middle grey colour") << ":/skin/color8";
    QTest::newRow("dark colour of the hue circle") << ":/skin/color11";
    QTest::newRow("another built-in picture") << ":/skin/skin_6";
}

// The buttons are faint light glyphs: on a pale colour skin they were lost
// in the window's ground. On every skin they stand out about as well as on
// the program's own dark picture.
void tst_MiniWindowControls::controlsStandOutOnLightSkins()
{
    QFETCH(QString, skin);
    // Draws the window with the named skin and returns the contrast of whichever button stands out
    // less: with 3.1 and 2.4 the answer is 2.4. The skin stays set afterwards.
    const auto weakest = [this](const QString &name) {
        GlobalVariables::systemSetting->skin_name = name;
        m_mini->update();
        const QImage shot = m_mini->grab().toImage();
        // The ground is sampled anew for each skin, since both the ground and the glyphs' contrast
        // with it change.
        const QColor ground = groundBesideNext(shot);
        double least = 100.0;
        for (QWidget *button : {m_mini->nextButton(), m_mini->closeButton()}) {
            const QRect area(button->mapTo(m_mini.get(), QPoint()), button->size());
            least = qMin(least, Readability::strongestContrast(shot, ground, area));
        }
        return least;
    };
    m_mini->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_mini.get()));
    // The seeded skin.
    const double reference = weakest(QStringLiteral(":/skin/skin_3"));
    const double shown = weakest(skin);
    // The floor keeps the comparison below meaningful: were the buttons lost on the reference skin
    // as well, any skin would reach nine tenths of it.
    QVERIFY2(reference >= 2.0, qPrintable(QString::number(reference)));
    // A reference of 3.0 asks for at least 2.7 on the other skin, so a slightly weaker contrast is
    // accepted.
    QVERIFY2(shown >= 0.9 * reference, qPrintable(QStringLiteral("%1 against %2").arg(shown).arg(reference)));
}

void tst_MiniWindowControls::buttonsReachTheMainWindow()
{
    QTest::mouseClick(m_mini->previousButton(), Qt::LeftButton);
    QTest::mouseClick(m_mini->playButton(), Qt::LeftButton);
    QTest::mouseClick(m_mini->nextButton(), Qt::LeftButton);
    QTest::mouseClick(m_mini->closeButton(), Qt::LeftButton);
    // The strings are the main window's slot names as they are spelled in the code. The close
    // button only tells the main window, which decides; the mini window does not close itself and
    // can be clicked again below.
    QCOMPARE(m_main.calls, QStringList({"pre_Play()", "play_Play()", "next_Play()", "commomClose()"}));

    QSignalSpy closed(m_mini.get(), SIGNAL(closeMini()));
    // Going back to the normal window is the mini window's own close: it announces closeMini()
    // once and hides.
    QTest::mouseClick(m_mini->normalButton(), Qt::LeftButton);
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_mini->isVisible());
}

void tst_MiniWindowControls::escapeHidesTheVolumePopup_data()
{
    QTest::addColumn<bool>("onTheSlider");
    QTest::newRow("Escape on the window") << false;
    QTest::newRow("Escape on the slider") << true;
}

// The volume popup goes as a popup does; the window itself stays, and so
// does the volume.
void tst_MiniWindowControls::escapeHidesTheVolumePopup()
{
    QFETCH(bool, onTheSlider);
    QTRY_VERIFY_WITH_TIMEOUT(m_mini->windowHandle() && m_mini->isVisible(), 30000);
    QSignalSpy closed(m_mini.get(), SIGNAL(closeMini()));
    QTest::mouseClick(m_mini->volumeButton(), Qt::LeftButton);
    QVERIFY(m_mini->volumePopup()->isVisible());
    const int volume = m_mini->volumeSlider()->value();

    // The cast gives both branches one type; a slider pointer and a mini window pointer have no
    // common type without it.
    QWidget *target = onTheSlider ? static_cast<QWidget *>(m_mini->volumeSlider()) : m_mini.get();
    QTest::keyClick(target, Qt::Key_Escape);
    QVERIFY(!m_mini->volumePopup()->isVisible());
    // With the popup already gone, a second Escape finds nothing to hide and must not close the
    // window instead.
    QTest::keyClick(m_mini.get(), Qt::Key_Escape);
    QVERIFY(m_mini->isVisible());
    // Escape only hides the popup: it does not take back or change the volume.
    QCOMPARE(m_mini->volumeSlider()->value(), volume);
    QCOMPARE(closed.count(), 0);
    QVERIFY(m_main.calls.isEmpty());
}

void tst_MiniWindowControls::staysUpWhenADialogWouldClose_data()
{
    // How a dialog is dismissed, and what the main window then hears: the
    // main window is hidden, so a mini window that simply went away would
    // leave the member with nothing on the screen.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("mainHears");
    QTest::newRow("Escape") << QStringLiteral("escape") << QStringList();
    // The window system's close takes the same way as the close button: the main window is told,
    // and the mini window stays until that decides.
    QTest::newRow("window system's close") << QStringLiteral("system close") << QStringList({"commomClose()"});
}

void tst_MiniWindowControls::staysUpWhenADialogWouldClose()
{
    QFETCH(QString, how);
    QFETCH(QStringList, mainHears);
    // The native window must exist before the system close below, which goes through
    // windowHandle().
    QTRY_VERIFY_WITH_TIMEOUT(m_mini->windowHandle() && m_mini->isVisible(), 30000);
    QSignalSpy closed(m_mini.get(), SIGNAL(closeMini()));

    if (how == QLatin1String("escape")) {
        QTest::keyClick(m_mini.get(), Qt::Key_Escape);
    } else {
        // As the window manager's close reaches the window: a spontaneous
        // close event.
        m_mini->windowHandle()->close();
    }

    QVERIFY(m_mini->isVisible());
    // The close button's rule runs once the close event is over.
    QTRY_COMPARE_WITH_TIMEOUT(m_main.calls, mainHears, 30000);
    QCOMPARE(closed.count(), 0);

    // The program's own close still closes it.
    QVERIFY(m_mini->close());
    QVERIFY(!m_mini->isVisible());
}

void tst_MiniWindowControls::menuEntries()
{
    // Play mode 3 is the one whose entry "单曲循环" must be ticked. It is set before buildMenu(),
    // which places the ticks.
    GlobalVariables::systemSetting->playmode = 3;
    std::unique_ptr<QMenu> menu(m_mini->buildMenu());
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, QStringList({"返回主界面", "播放模式", "透明度", "-", "退出"}));
    QStringList ticked;
    for (QAction *action : menuAction(menu.get(), QStringLiteral("播放模式"))->menu()->actions()) {
        if (action->isChecked())
            ticked << action->text();
    }
    QCOMPARE(ticked, QStringList({"单曲循环"}));

    for (const QString &entry : {QStringLiteral("播放模式/顺序播放"), QStringLiteral("播放模式/随机播放"),
                                 QStringLiteral("播放模式/单曲循环"), QStringLiteral("退出")})
        menuAction(menu.get(), entry)->trigger();
    QCOMPARE(m_main.calls, QStringList({"setPlayMode_Sequence()", "setPlayMode_Random()", "setPlayMode_Single()",
                                        "commomClose()"}));
    // "退出" leaves the close choice to the main window.
    QCOMPARE(m_main.closeExitSeen, QList<bool>({false}));

    // Tried last, because this entry closes the window; the entries above leave it open.
    QSignalSpy closed(m_mini.get(), SIGNAL(closeMini()));
    menuAction(menu.get(), QStringLiteral("返回主界面"))->trigger();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!m_mini->isVisible());
}

void tst_MiniWindowControls::menuOpensAtItsPoint()
{
    {
        // The driver must exist before the click: the open menu runs its own event loop, and the
        // click returns only when the menu is gone. The block ends this driver before the next one
        // starts.
        MenuDriver driver;
        QTest::mouseClick(m_mini->menuButton(), Qt::LeftButton);
        QVERIFY(driver.opened);
        // The button's menu opens at a fixed point of the window, while a right press below opens
        // it at the pointer.
        QCOMPARE(driver.position, m_mini->mapToGlobal(QPoint(380, 30)));
    }
    {
        MenuDriver driver(QStringLiteral("透明度/40%"));
        // The driver picks the 40% entry while the menu is open, so the new transparency can be
        // checked as soon as the press returns.
        send(m_mini.get(), QEvent::MouseButtonPress, QPoint(60, 12), Qt::RightButton, Qt::RightButton);
        QVERIFY(driver.opened);
        QCOMPARE(driver.position, m_mini->mapToGlobal(QPoint(60, 12)));
        QCOMPARE(m_mini->transparency(), 40);
        // Ends the press sent above, so that the window is not left with a button held.
        send(m_mini.get(), QEvent::MouseButtonRelease, QPoint(60, 12), Qt::RightButton, Qt::NoButton);
    }
}

void tst_MiniWindowControls::favouritesAskForSignin()
{
    for (PushButton *button : {m_mini->collectButton(), m_mini->downloadButton()}) {
        ModalCloser closer([](QWidget *dialog) {
            // The dialog arrives as a plain QWidget, so its signal is raised by name. This plays a
            // successful sign-in without asking the service, which is why no request may appear
            // below.
            QMetaObject::invokeMethod(dialog, "signal_userLogined", Q_ARG(QString, QStringLiteral("ivy")));
            dialog->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList({"SigninDialog"}), 20000);
    }
    // The dialog's sign-in goes to the main window, from either button.
    QCOMPARE(m_main.calls, QStringList({"slot_logIned(ivy)", "slot_logIned(ivy)"}));
    QVERIFY(service().requests().isEmpty());
}

void tst_MiniWindowControls::favouritesMenuAfterTheFolderFetch()
{
    signIn(QStringLiteral("bob"));
    {
        // The first click finds no folder list: it shows the failure toast and starts the fetch.
        // The driver is there to notice a menu that opens anyway.
        MenuDriver driver;
        QTest::mouseClick(m_mini->collectButton(), Qt::LeftButton);
        QCOMPARE(toastText(), QStringLiteral("获取收藏列表失败，请稍后再试。"));
        QVERIFY(service().waitForRequests(1, 30000, foldersPath()));
        // The request reaching the service is not the end of the job; the pool has to finish
        // before the list and the job count can be checked.
        QVERIFY(PoolWait::drained());
        QCOMPARE(m_mini->runningJobs(), 0);
        // The list arrived; the menu does not open by itself.
        QVERIFY(!driver.opened);
    }
    QVERIFY(GlobalVariables::g_CollectFolderList);
    QCOMPARE(GlobalVariables::g_CollectFolderList->size(), 2);

    // The second click works from the list the fetch left in the global, so the menu opens at
    // once.
    MenuDriver driver(QStringLiteral("夜店"));
    QTest::mouseClick(m_mini->collectButton(), Qt::LeftButton);
    QVERIFY(driver.opened);
    QCOMPARE(driver.entries, QStringList({"添加云收藏", "默认歌单", "夜店"}));
    // The first entry is a heading and cannot be chosen; the folders follow in the order of the
    // service's answer.
    QCOMPARE(driver.enabled, QList<bool>({false, true, true}));
    // The menu opens 20 px below the button's top left corner: the button at (205, 6) puts it at
    // (205, 26) in the window.
    QCOMPARE(driver.position, m_mini->mapToGlobal(m_mini->collectButton()->pos() + QPoint(0, 20)));

    QVERIFY(service().waitForRequests(1, 30000, addPath()));
    const RecordedRequest request = service().requestsFor(addPath()).first();
    QCOMPARE(request.queryValue(QStringLiteral("HYname")), QStringLiteral("bob"));
    QCOMPARE(request.queryValue(QStringLiteral("folderID")), QStringLiteral("12"));
    QCOMPARE(request.queryValue(QStringLiteral("music_ID")), QStringLiteral("12345"));
    // The service sees the request before the window has handled the answer, so the toast is read
    // only once no job is running.
    QTRY_COMPARE_WITH_TIMEOUT(m_mini->runningJobs(), 0, 30000);
    QCOMPARE(toastText(), QStringLiteral("音乐已收藏."));
}

// A folder's name shows as it is: "&" in it marks no shortcut, and the
// entry still files the track into that folder.
void tst_MiniWindowControls::ampersandInAFolderName()
{
    signIn(QStringLiteral("bob"));
    // Filling the list by hand takes the place of the fetch, so the first click already opens the
    // menu.
    GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>(
        {new Entity_Folder{11, QStringLiteral("默认歌单")}, new Entity_Folder{12, QStringLiteral("夜店&车载")}});
    // Qt reads "&" in an action's text as a shortcut mark and "&&" as a plain "&". The driver
    // therefore looks for the doubled text, while the list of shown texts has the single one.
    MenuDriver driver(QStringLiteral("夜店&&车载"));
    QTest::mouseClick(m_mini->collectButton(), Qt::LeftButton);
    QVERIFY(driver.opened);
    QCOMPARE(driver.shown, QStringList({"添加云收藏", "默认歌单", "夜店&车载"}));
    QVERIFY(driver.triggered);
    QVERIFY(service().waitForRequests(1, 5000, addPath()));
    QCOMPARE(service().requestsFor(addPath()).first().queryValue(QStringLiteral("folderID")), QStringLiteral("12"));
    QTRY_COMPARE(m_mini->runningJobs(), 0);
}

void tst_MiniWindowControls::favouriteAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("toast");
    // The service sends the same message text with answers 1 and 0. Only a refusal shows it;
    // success has the window's own wording.
    QTest::newRow("added") << 1 << "音乐已收藏.";
    QTest::newRow("refused") << 0 << "已经收藏过了";
    // -1 is never sent as an answer: it marks the row in which the service fails with HTTP status
    // 500.
    QTest::newRow("service down") << -1 << "音乐收藏失败.";
}

void tst_MiniWindowControls::favouriteAnswers()
{
    QFETCH(int, answer);
    QFETCH(QString, toast);
    if (answer < 0)
        service().setFailure(addPath(), FakeService::Status, 500);
    else
        service().setRoute(addPath(), actionAnswer(QString::number(answer), QStringLiteral("已经收藏过了")));
    signIn(QStringLiteral("bob"));
    GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>({new Entity_Folder{11, QStringLiteral("默认歌单")}});
    MenuDriver driver(QStringLiteral("默认歌单"));
    QTest::mouseClick(m_mini->collectButton(), Qt::LeftButton);
    QVERIFY(driver.triggered);
    QVERIFY(service().waitForRequests(1, 30000, addPath()));
    QTRY_COMPARE_WITH_TIMEOUT(m_mini->runningJobs(), 0, 30000);
    QCOMPARE(toastText(), toast);
}

void tst_MiniWindowControls::favouriteTrackIds_data()
{
    QTest::addColumn<QString>("musicId");
    QTest::addColumn<bool>("sent");
    // 2^31, one more than a signed 32-bit number can hold; the next row is 2^63 - 1, the largest
    // signed 64-bit number.
    QTest::newRow("beyond 32 bits") << "2147483648" << true;
    QTest::newRow("largest 64-bit id") << "9223372036854775807" << true;
    QTest::newRow("empty (a local file)") << "" << false;
    QTest::newRow("not a number") << "12a" << false;
    // Put into the address as it stands, this id would add a second music_ID parameter, so it has
    // to be refused as no number.
    QTest::newRow("query in the id") << "5&music_ID=6" << false;
}

// The playing track's id goes out whole; an id that is no number sends
// nothing (and is never reported as collected).
void tst_MiniWindowControls::favouriteTrackIds()
{
    QFETCH(QString, musicId);
    QFETCH(bool, sent);
    playList({track(musicId, QStringLiteral("mix"))});
    signIn(QStringLiteral("bob"));
    GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>({new Entity_Folder{11, QStringLiteral("默认歌单")}});
    MenuDriver driver(QStringLiteral("默认歌单"));
    QTest::mouseClick(m_mini->collectButton(), Qt::LeftButton);
    QVERIFY(driver.triggered);
    QTRY_COMPARE_WITH_TIMEOUT(m_mini->runningJobs(), 0, 30000);
    if (sent) {
        QVERIFY(service().waitForRequests(1, 30000, addPath()));
        const RecordedRequest request = service().requestsFor(addPath()).first();
        // Compared as text: a shortened or rounded id would differ.
        QCOMPARE(request.queryValue(QStringLiteral("music_ID")), musicId);
        QCOMPARE(request.queryValue(QStringLiteral("folderID")), QStringLiteral("11"));
        QCOMPARE(toastText(), QStringLiteral("音乐已收藏."));
    } else {
        // A request may still be on its way from a worker; only a drained pool makes its absence
        // below mean something.
        QVERIFY(PoolWait::drained());
        QVERIFY(service().requestsFor(addPath()).isEmpty());
        QCOMPARE(toastText(), QStringLiteral("音乐收藏失败."));
    }
}

// The main window lets a closed mini window go later, and that may happen
// while its favourites menu is open (the tray icon still works then): the
// window and its menu go in the menu's own event loop, and nothing of
// them is touched after it.
void tst_MiniWindowControls::closedWhileItsFolderMenuIsOpen()
{
    signIn(QStringLiteral("bob"));
    GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>({new Entity_Folder{11, QStringLiteral("默认歌单")}});
    // The unique_ptr gives the window up because deleteLater() will destroy it; otherwise
    // cleanup() would delete it again. The QPointers turn null when their objects die and so show
    // whether they did.
    const QPointer<MiniWidget> mini = m_mini.release();
    QPointer<QMenu> openMenu;
    QTimer poll;
    // The click below blocks in the menu's event loop, but timers still run there. The poll waits
    // for the menu, then closes the window and asks for its deletion from inside that loop.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || openMenu)
            return;
        openMenu = menu;
        poll.stop();
        mini->close();
        mini->deleteLater();
    });
    poll.start(10);
    // Returns only after the menu's loop has ended. Both pointers must be null by then, before
    // control is back in the test's own event loop.
    QTest::mouseClick(mini->collectButton(), Qt::LeftButton);
    QVERIFY(openMenu.isNull());
    QVERIFY(mini.isNull());
    QVERIFY(PoolWait::drained());
    QVERIFY(service().requestsFor(addPath()).isEmpty());
}

void tst_MiniWindowControls::downloadOpensItsDialog()
{
    signIn(QStringLiteral("bob"));
    // Three outcomes can be told apart: 0 if no download dialog came, -1 if it came without a
    // track, otherwise the id of its track.
    qint64 musicId = 0;
    ModalCloser closer([&musicId](QWidget *dialog) {
        if (auto *download = qobject_cast<DownloadDialog *>(dialog)) {
            musicId = download->music() ? download->music()->musicid : -1;
            // Raised by hand, with no download started, to check that the dialog's signal is
            // passed on to the main window.
            emit download->signal_ChangeToDownloadTab();
        }
        dialog->close();
    });
    QTest::mouseClick(m_mini->downloadButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList({"DownloadDialog"}), 20000);
    QCOMPARE(musicId, qint64(12345));
    QCOMPARE(m_main.calls, QStringList({"slot_ChangeToDownloadTab()"}));

    // Nothing plays: nothing opens.
    playList({});
    QTest::mouseClick(m_mini->downloadButton(), Qt::LeftButton);
    // Still the one dialog from the first click: the second click added none.
    QCOMPARE(closer.seen.size(), 1);
}

// The playing row deleted, the next row is current while the deleted
// track plays on: the favourites and download buttons act on no other
// track than the one that plays.
void tst_MiniWindowControls::playingTrackRemovedFromItsList_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("favourites") << false;
    QTest::newRow("download") << true;
}

void tst_MiniWindowControls::playingTrackRemovedFromItsList()
{
    QFETCH(bool, download);
    signIn(QStringLiteral("bob"));
    GlobalVariables::g_CollectFolderList = new QList<Entity_Folder *>({new Entity_Folder{11, QStringLiteral("默认歌单")}});
    PlayListModel *list = playList({track(QStringLiteral("12345"), QStringLiteral("Mix")),
                                    track(QStringLiteral("67890"), QStringLiteral("Next"))});
    // The window asks this function which track really plays. Its answer, 12345, no longer matches
    // the current row once the first row is removed.
    m_mini->setStartedTrack([] { return QStringLiteral("12345"); });
    list->removeAt(0);
    QCOMPARE(list->currentItem()->value(PlayListItem::MusicId), QStringLiteral("67890"));

    // Both helpers watch in both rows, so a wrongly opened menu or dialog is recorded and
    // dismissed instead of blocking the test.
    MenuDriver driver(QStringLiteral("默认歌单"));
    ModalCloser closer;
    QTest::mouseClick(download ? m_mini->downloadButton() : m_mini->collectButton(), Qt::LeftButton);
    QVERIFY(PoolWait::drained());
    QVERIFY(!driver.opened);
    QCOMPARE(closer.seen, QStringList());
    QCOMPARE(service().requestsFor(addPath()).size(), 0);

    // The track that plays still has its buttons.
    m_mini->setStartedTrack([] { return QStringLiteral("67890"); });
    QTest::mouseClick(download ? m_mini->downloadButton() : m_mini->collectButton(), Qt::LeftButton);
    if (download)
        QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList({"DownloadDialog"}), 20000);
    else
        QVERIFY(driver.opened);
}

void tst_MiniWindowControls::dragDocksToTheMainWindow()
{
    m_main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    QVERIFY(QTest::qWaitForWindowExposed(m_mini.get()));
    MiniWidget *mini = m_mini.get();
    // The point inside the mini window that the pointer holds; the events go straight to the
    // window, whatever child lies there.
    const QPoint grip(50, 10);

    // A drag that ends 5 px above the main window, 3 px to the right of its
    // left edge, snaps onto its top edge, aligned.
    send(mini, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(mini->isDraggingWindow());
    // With the main window at (300, 300) and a mini window 32 high, the drag asks for (303, 263)
    // and must land on (300, 268).
    const QPoint target(m_main.x() + 3, m_main.y() - mini->height() - 5);
    // The pointer holds the window at the grip, so the global point is the wanted top left corner
    // plus the grip.
    sendAtGlobal(mini, QEvent::MouseMove, grip, target + grip, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(mini->pos(), QPoint(m_main.x(), m_main.y() - mini->height()));
    sendAtGlobal(mini, QEvent::MouseButtonRelease, grip, target + grip, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!mini->isDraggingWindow());
    // The dock answers by position in its window list, and the main window is not the first in it.
    const int mainIndex = Dock::instance()->windows().indexOf(&m_main);
    QVERIFY(Dock::instance()->isDockedAt(mainIndex));

    // Docked, the main window follows the next drag.
    const QPoint mainBefore = m_main.pos();
    // The next move is relative to the place after snapping, not to the target asked for before.
    const QPoint miniBefore = mini->pos();
    send(mini, QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    sendAtGlobal(mini, QEvent::MouseMove, grip, miniBefore + QPoint(100, 50) + grip, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(mini->pos(), miniBefore + QPoint(100, 50));
    QCOMPARE(m_main.pos(), mainBefore + QPoint(100, 50));
    sendAtGlobal(mini, QEvent::MouseButtonRelease, grip, miniBefore + QPoint(100, 50) + grip, Qt::LeftButton,
                 Qt::NoButton);

    // A press in the rightmost 30 px never drags.
    const QPoint corner(mini->width() - 20, 10);
    const QPoint still = mini->pos();
    send(mini, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    sendAtGlobal(mini, QEvent::MouseMove, corner, still + QPoint(200, 200) + corner, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(mini->pos(), still);
    send(mini, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
    // The main window is shared by all tests and the drag has moved it, so it goes back to where
    // initTestCase() put it.
    m_main.move(300, 300);
}

QTEST_MAIN(tst_MiniWindowControls)
#include "tst_miniwindow_controls.moc"
