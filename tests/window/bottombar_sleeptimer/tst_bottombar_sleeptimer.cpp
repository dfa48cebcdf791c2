// The bottom bar's sleep timer: the choices and their labels, the count-down
// stopping the real engine (playing a generated tone into the fake sink),
// cancelling, a count that keeps to the clock when ticks are lost, repeated
// choices, and the popup that makes the choice.

#include <QtTest>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

#include <climits>
#include <memory>

#include "accountbartestsupport.h"
#include "player/mediaplayer.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "utility/util.h"
#include "widgets/pushbutton.h"
#include "dialogs/timecountdown_dialog.h"

using namespace AccountBarTest;

// Checks the sleep timer by making choices through the bar's slot and mostly running its ticks by
// hand, so that a ten-minute count takes no real time. The environment, the sound core and one
// tone file are shared by the whole run, while each test gets a new window and so a bar with no
// earlier choice. Tests that look at the engine must have it playing before they make a choice.
// The last tests go through the popup instead, which hands its choice to the bar when it loses
// activation.
class tst_BottomBarSleepTimer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsIdle();
    void choicesAndLabels_data();
    void choicesAndLabels();
    void countdownStopsTheEngine();
    void emptyCustomMinutesStopAfterOneSecond();
    void cancelKeepsPlaying();
    void countdownKeepsToTheClock();
    void repeatedChoices();
    void sameChoiceAfterRunningOutStartsNothing();
    void popupMakesTheChoice();
    void reopeningLeavesACustomCountAlone_data();
    void reopeningLeavesACustomCountAlone();

private:
    MainRightBottomWidget2 *bar() const { return m_window->bottom(); }
    // The tag is the number of minutes as text, "0" cancels, and "999" takes the count from the
    // minutes argument, which the fixed choices ignore.
    void choose(const QString &tag, const QString &minutes = QString())
    {
        bar()->slotTimeCount(tag, minutes);
    }
    // Calls the bar's tick slot by name. Bar and test share a thread, so each call is finished
    // when it returns, and the label and the count can be compared at once.
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            QMetaObject::invokeMethod(bar(), "updateTimeCount");
    }
    bool startPlaying();

    std::unique_ptr<Environment> m_env;
    // Declared after the environment and therefore destroyed before it.
    std::unique_ptr<Window> m_window;
    SoundCore *m_core = nullptr;
    QString m_tone;
};

void tst_BottomBarSleepTimer::initTestCase()
{
    m_env = std::make_unique<Environment>();
    QVERIFY(m_env->isValid());
    m_core = (new MediaPlayer(qApp))->soundCore();
    QVERIFY(m_core);
    // Written once into the environment's directory and played by each test that needs the engine.
    m_tone = m_env->path() + QStringLiteral("/tone.wav");
    QVERIFY(ToneFiles::writeWav(m_tone, 30.0, 440.0, 0.2, 8000, 1));
}

void tst_BottomBarSleepTimer::init()
{
    resetState();
    m_window = std::make_unique<Window>();
}

// The window goes first, so the stop below no longer reaches a bar. The core outlives the test and
// would otherwise carry its sound into the next one.
void tst_BottomBarSleepTimer::cleanup()
{
    m_window.reset();
    m_core->stop();
}

// Returns true only once the engine reports Playing. play() may accept the file before the sound
// has started, so the state is waited for, up to 30 seconds.
bool tst_BottomBarSleepTimer::startPlaying()
{
    QSignalSpy state(m_core, &SoundCore::stateChanged);
    if (!m_core->play(m_tone))
        return false;
    return QTest::qWaitFor([this] { return m_core->state() == Qmmp::Playing; }, 30000);
}

void tst_BottomBarSleepTimer::startsIdle()
{
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("定时停止"));
    QVERIFY(!bar()->sleepTimer()->isActive());
    QCOMPARE(bar()->timeButton()->size(), QSize(25, 25));
}

void tst_BottomBarSleepTimer::choicesAndLabels_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("counting");

    QTest::newRow("10 minutes") << "10" << "" << "10:00" << 600 << true;
    QTest::newRow("15 minutes") << "15" << "" << "15:00" << 900 << true;
    QTest::newRow("30 minutes") << "30" << "" << "30:00" << 1800 << true;
    // The minutes "5" are passed along with a fixed choice and must have no effect: 60 * 60 gives
    // 3600 seconds.
    QTest::newRow("60 minutes") << "60" << "5" << "60:00" << 3600 << true;
    QTest::newRow("custom 1") << "999" << "1" << "01:00" << 60 << true;
    // 120 * 60 gives 7200 seconds, and the label keeps counting in minutes, "120:00", without an
    // hour field.
    QTest::newRow("custom 120, minutes not capped") << "999" << "120" << "120:00" << 7200 << true;
    // Empty and zero minutes both start a count of 0 seconds: the label is blank but the timer
    // runs, and its first tick ends the count.
    QTest::newRow("custom empty") << "999" << "" << "" << 0 << true;
    QTest::newRow("custom zero") << "999" << "0" << "" << 0 << true;
    // Twenty digits are beyond any int, so the count is held at INT_MAX. The label is worked out
    // with the same formatter instead of being written out here.
    QTest::newRow("custom beyond the count-down") << "999" << "99999999999999999999"
                                                  << Util::formatSecondTime(INT_MAX) << INT_MAX << true;
    QTest::newRow("cancel") << "0" << "" << "定时停止" << 0 << false;
    // An empty tag acts like "0": no count is started and the idle label stays.
    QTest::newRow("no tag") << "" << "" << "定时停止" << 0 << false;
}

void tst_BottomBarSleepTimer::choicesAndLabels()
{
    QFETCH(QString, tag);
    QFETCH(QString, minutes);
    QFETCH(QString, label);
    QFETCH(int, seconds);
    QFETCH(bool, counting);
    choose(tag, minutes);
    QCOMPARE(bar()->timeLabel()->text(), label);
    QCOMPARE(bar()->secondsLeft(), seconds);
    QCOMPARE(bar()->sleepTimer()->isActive(), counting);
    // The interval is checked only for running counts; one tick stands for one second.
    if (counting)
        QCOMPARE(bar()->sleepTimer()->interval(), 1000);
    // The bar never writes the popup's remembered choice.
    QCOMPARE(GlobalVariables::g_timeStopSelection, 0);
    QCOMPARE(GlobalVariables::g_timeStopValue, 0);
}

void tst_BottomBarSleepTimer::countdownStopsTheEngine()
{
    QVERIFY(startPlaying());
    // Made after playing has begun, so it holds only the changes that follow the choice.
    QSignalSpy state(m_core, &SoundCore::stateChanged);
    choose(QStringLiteral("10"));
    tick();
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("09:59"));
    // With the tick before, 599 of the 600 seconds are gone, so 1 is left and the engine must
    // still be playing.
    tick(598);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("00:01"));
    QCOMPARE(m_core->state(), Qmmp::Playing);
    QVERIFY(bar()->sleepTimer()->isActive());

    // The 600th tick, 600 seconds after the choice.
    tick();
    // Compared without a wait: the engine must have stopped by the time the last tick returns.
    QCOMPARE(m_core->state(), Qmmp::Stopped);
    QCOMPARE(state.last().first().value<Qmmp::State>(), Qmmp::Stopped);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("定时停止"));
    QVERIFY(!bar()->sleepTimer()->isActive());
}

// A count of 0 does not stop the sound at the moment of the choice. The timer has to fire once
// first, about a second later.
void tst_BottomBarSleepTimer::emptyCustomMinutesStopAfterOneSecond()
{
    QVERIFY(startPlaying());
    choose(QStringLiteral("999"), QString());
    QCOMPARE(bar()->timeLabel()->text(), QString());
    // Run by the timer itself this time.
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Stopped, 30000);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("定时停止"));
    QVERIFY(!bar()->sleepTimer()->isActive());
}

void tst_BottomBarSleepTimer::cancelKeepsPlaying()
{
    QVERIFY(startPlaying());
    choose(QStringLiteral("30"));
    tick(3);
    choose(QStringLiteral("0"));
    QVERIFY(!bar()->sleepTimer()->isActive());
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("定时停止"));
    // 1800 seconds less three ticks. Cancelling stops the timer but leaves the remaining count as
    // it was, so only the timer's state tells whether a count is running.
    QCOMPARE(bar()->secondsLeft(), 1797);
    // Past the second the cancelled count would have ended at, in played time.
    const qint64 cancelledAt = m_core->elapsed();
    // 1200 ms of played time is longer than one 1000 ms interval, so a timer left running would
    // have fired. A change of state also ends the wait, so a failure shows at once and not after
    // 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_core->elapsed() >= cancelledAt + 1200 || m_core->state() != Qmmp::Playing, 30000);
    QCOMPARE(m_core->state(), Qmmp::Playing);
}

void tst_BottomBarSleepTimer::countdownKeepsToTheClock()
{
    // An event loop held up for a few seconds drops the ticks it missed and
    // delivers one: the count must show what the clock leaves, or the sound
    // stops that much later than the member asked.
    QElapsedTimer held;
    // Started before the choice and read before the tick, so the held time is measured around the
    // sleep. The sleep's extra 600 ms keep the small offset between the two clocks from mattering.
    held.start();
    choose(QStringLiteral("999"), QStringLiteral("1"));
    QThread::msleep(2600); // the held-up event loop, not a wait for a result
    const int heldSeconds = int(held.elapsed() / 1000);
    QVERIFY(heldSeconds >= 2);
    tick();
    // With 2 whole seconds held, at most 58 may be left, where counting ticks alone would give 59.
    // It is an upper limit because a slow machine can lose more.
    QVERIFY2(bar()->secondsLeft() <= 60 - heldSeconds,
             qPrintable(QStringLiteral("%1 s left after %2 s").arg(bar()->secondsLeft()).arg(heldSeconds)));
    QCOMPARE(bar()->timeLabel()->text(), Util::formatSecondTime(bar()->secondsLeft()));
    QVERIFY(bar()->sleepTimer()->isActive());

    // Ticks in time go on one second at a time from there.
    const int before = bar()->secondsLeft();
    // This tick follows at once, with hardly any time gone, and still takes one second off. The
    // tests that run hundreds of ticks in a row depend on that.
    tick();
    QCOMPARE(bar()->secondsLeft(), before - 1);
}

// A choice equal to the last one, in tag and minutes, must not restart the count; a different one
// starts it from the top.
void tst_BottomBarSleepTimer::repeatedChoices()
{
    choose(QStringLiteral("30"));
    tick(5);
    // 1800 less 5 ticks, which reads 29:55. A restart would bring back 1800, so the difference is
    // visible.
    QCOMPARE(bar()->secondsLeft(), 1795);
    // Closing the popup untouched repeats the choice: nothing changes.
    choose(QStringLiteral("30"));
    QCOMPARE(bar()->secondsLeft(), 1795);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("29:55"));
    QVERIFY(bar()->sleepTimer()->isActive());

    choose(QStringLiteral("999"), QStringLiteral("5"));
    QCOMPARE(bar()->secondsLeft(), 300);
    tick();
    choose(QStringLiteral("999"), QStringLiteral("5"));
    QCOMPARE(bar()->secondsLeft(), 299);
    // The tag is the same but the minutes differ, which makes it a new choice: 6 * 60 gives 360.
    choose(QStringLiteral("999"), QStringLiteral("6"));
    QCOMPARE(bar()->secondsLeft(), 360);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("06:00"));
}

void tst_BottomBarSleepTimer::sameChoiceAfterRunningOutStartsNothing()
{
    choose(QStringLiteral("10"));
    tick(600);
    QVERIFY(!bar()->sleepTimer()->isActive());
    // The bar still remembers "10" after the count has run out, so the same choice starts nothing.
    // Another tag, as below, is needed to start again.
    choose(QStringLiteral("10"));
    QVERIFY(!bar()->sleepTimer()->isActive());
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("定时停止"));
    choose(QStringLiteral("15"));
    QVERIFY(bar()->sleepTimer()->isActive());
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("15:00"));
}

void tst_BottomBarSleepTimer::popupMakesTheChoice()
{
    m_window->main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->main));
    // Set before the click because the popup reads the remembered choice when it opens.
    GlobalVariables::g_timeStopSelection = 15;

    QTest::mouseClick(bar()->timeButton(), Qt::LeftButton);
    timeCountDown_dialog *popup = bar()->sleepPopup();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    // The offset is taken from the bar's top left corner; the negative y puts the popup's top 250
    // pixels above the bar.
    QCOMPARE(popup->pos(), bar()->mapToGlobal(QPoint(400, -250)));
    QCOMPARE(popup->size(), QSize(214, 253));
    QCOMPARE(popup->currentTag(), QStringLiteral("15"));

    // "自定义" with no stored minutes offers one minute.
    popup->choose(QStringLiteral("999"));
    QCOMPARE(popup->minutesEdit()->text(), QStringLiteral("1"));
    popup->minutesEdit()->setText(QStringLiteral("2"));

    // Leaving the popup applies the choice and remembers it.
    QApplication::setActiveWindow(popup);
    QTRY_VERIFY_WITH_TIMEOUT(popup->isActiveWindow(), 30000);
    QApplication::setActiveWindow(&m_window->main);
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), 30000);
    QCOMPARE(bar()->timeLabel()->text(), QStringLiteral("02:00"));
    // Both globals are written on the popup's way out, since the bar itself leaves them alone. The
    // typed text "2" is stored as a number.
    QCOMPARE(GlobalVariables::g_timeStopSelection, 999);
    QCOMPARE(GlobalVariables::g_timeStopValue, 2);

    // The button again: a new popup, preselected from the remembered choice.
    QTest::mouseClick(bar()->timeButton(), Qt::LeftButton);
    // The button makes another popup each time, so a pointer from an earlier click must not be
    // used for the new one.
    QVERIFY(bar()->sleepPopup() != popup);
    QCOMPARE(bar()->sleepPopup()->currentTag(), QStringLiteral("999"));
    QCOMPARE(bar()->sleepPopup()->minutesEdit()->text(), QStringLiteral("2"));
}

void tst_BottomBarSleepTimer::reopeningLeavesACustomCountAlone_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("escape");
    QTest::newRow("5, left untouched") << QStringLiteral("5") << 300 << false;
    // "05" is stored as the number 5 and comes back as "5". The two texts differ but mean the same
    // 300 seconds, so the count must go on.
    QTest::newRow("05, left untouched") << QStringLiteral("05") << 300 << false;
    QTest::newRow("05, Escape") << QStringLiteral("05") << 300 << true;
    QTest::newRow("0010, Escape") << QStringLiteral("0010") << 600 << true;
}

void tst_BottomBarSleepTimer::reopeningLeavesACustomCountAlone()
{
    // The popup reopens on the number the member typed, not on the text:
    // closing it again, untouched or by Escape, is no new choice.
    QFETCH(QString, typed);
    QFETCH(int, seconds);
    QFETCH(bool, escape);
    // Sends the event straight to the popup, which handles it before the call returns. The window
    // therefore need not be shown or really activated.
    const auto deactivate = [](QWidget *popup) {
        QEvent event(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(popup, &event);
    };

    QTest::mouseClick(bar()->timeButton(), Qt::LeftButton);
    timeCountDown_dialog *popup = bar()->sleepPopup();
    QVERIFY(popup);
    popup->choose(QStringLiteral("999"));
    popup->minutesEdit()->setText(typed);
    deactivate(popup);
    QCOMPARE(bar()->secondsLeft(), seconds);
    // Moves the count away from its start, for example from 300 to 297, so that a restart by the
    // second popup would show.
    tick(3);
    QCOMPARE(bar()->secondsLeft(), seconds - 3);

    QTest::mouseClick(bar()->timeButton(), Qt::LeftButton);
    popup = bar()->sleepPopup();
    QVERIFY(popup);
    // With Escape the popup is closed and then also told that it lost activation; neither may
    // count as a new choice.
    if (escape)
        QTest::keyClick(popup, Qt::Key_Escape);
    // Closing deactivates the popup.
    deactivate(popup);
    QCOMPARE(bar()->secondsLeft(), seconds - 3);
    QVERIFY(bar()->sleepTimer()->isActive());
    QCOMPARE(bar()->timeLabel()->text(), Util::formatSecondTime(seconds - 3));
}

QTEST_MAIN(tst_BottomBarSleepTimer)
#include "tst_bottombar_sleeptimer.moc"
