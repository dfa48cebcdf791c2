// The spectrum hand-over: the engine starts and stops the registered
// displays with the sound, and takeData() gives the newest samples of what
// plays, once per new block.

#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include "../../connectionguard.h"
#include "probevisual.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

int zeroCrossings(const QVector<float> &samples)
{
    int crossings = 0;
    for (int i = 1; i < samples.size(); ++i) {
        if ((samples.at(i - 1) < 0.0f) != (samples.at(i) < 0.0f))
            ++crossings;
    }
    return crossings;
}

// takeData() hands each block out once, so the waiting must not ask twice.
bool waitForSamples(ProbeVisual &display, QVector<float> *left, QVector<float> *right = nullptr)
{
    for (int i = 0; i < 100; ++i) {
        if (display.take(left, right))
            return true;
        QTest::qWait(20);
    }
    return false;
}

float peak(const QVector<float> &samples)
{
    float result = 0.0f;
    for (float sample : samples)
        result = qMax(result, qAbs(sample));
    return result;
}

} // namespace

class tst_Visual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void followsTheSoundAndGivesItsSamples();
    void pauseBringsNoNewSamples();
    void displayAddedWhilePlayingStartsAtOnce();
    void removedDisplayIsLeftAlone();

private:
    bool waitForPlaying();

    std::unique_ptr<EngineTestHome> m_home;
    SoundCore *m_core = nullptr;
    QWidget m_bar;
};

void tst_Visual::initTestCase()
{
    ConnectionGuard::install();
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(ToneFiles::writeWav(m_home->filePath("tone.wav"), 2.0, 440.0, 0.5));
    m_core = new SoundCore(this);
    // As the player bar does it.
    Visual::initialize(&m_bar, nullptr, "1updateActions()");
}

void tst_Visual::cleanup()
{
    m_core->stop();
}

bool tst_Visual::waitForPlaying()
{
    return QTest::qWaitFor([this] { return m_core->state() == Qmmp::Playing; }, 30000);
}

void tst_Visual::followsTheSoundAndGivesItsSamples()
{
    ProbeVisual display(&m_bar);
    Visual::add(&display);
    Visual::add(&display); // registering twice changes nothing
    QVector<float> left, right;
    QVERIFY(!display.take(&left));

    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    QVERIFY(waitForPlaying());
    QCOMPARE(display.starts, 1);
    QCOMPARE(display.stops, 0);

    QVERIFY(waitForSamples(display, &left, &right));
    // 512 samples of a 440 Hz tone at 44.1 kHz hold about five periods,
    // so about ten sign changes; the tone was written at half scale.
    const int crossings = zeroCrossings(left);
    QVERIFY2(crossings >= 9 && crossings <= 12, qPrintable(QString::number(crossings)));
    QVERIFY2(qAbs(peak(left) - 0.5f) < 0.05f, qPrintable(QString::number(peak(left))));
    QCOMPARE(right, left); // the file holds the same tone on both sides
    // (Whether a second call right away finds new samples depends on the
    // output's pace while the tone plays; the paused and finished cases
    // check that nothing new is reported when no sound flows.)

    QVERIFY(finished.wait(30000));
    QCOMPARE(display.starts, 1);
    QCOMPARE(display.stops, 1);
    // The samples went with the sound: nothing new to show.
    QVERIFY(!display.take(&left));
    Visual::remove(&display);
}

void tst_Visual::pauseBringsNoNewSamples()
{
    ProbeVisual display(&m_bar);
    Visual::add(&display);
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    QVERIFY(waitForPlaying());
    QVector<float> left;
    QVERIFY(waitForSamples(display, &left));

    // Pausing right as sound starts is the hard case for the output.
    m_core->pause();
    QTest::qWait(500);
    display.take(&left); // whatever was on its way
    QTest::qWait(300);
    QVERIFY(!display.take(&left));

    m_core->pause();
    QVERIFY(waitForSamples(display, &left));
    // Pausing keeps the display running; stopping ends it.
    QCOMPARE(display.starts, 1);
    QCOMPARE(display.stops, 0);
    m_core->stop();
    QCOMPARE(display.stops, 1);
    Visual::remove(&display);
}

void tst_Visual::displayAddedWhilePlayingStartsAtOnce()
{
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    QVERIFY(waitForPlaying());
    ProbeVisual display(&m_bar);
    Visual::add(&display);
    QCOMPARE(display.starts, 1);
    m_core->stop();
    QCOMPARE(display.stops, 1);
    Visual::remove(&display);
}

void tst_Visual::removedDisplayIsLeftAlone()
{
    auto *gone = new ProbeVisual(&m_bar);
    Visual::add(gone);
    delete gone; // a display that dies unregisters itself
    ProbeVisual removed(&m_bar);
    Visual::add(&removed);
    Visual::remove(&removed);
    QVERIFY(!Visual::visuals().contains(&removed));

    QSignalSpy finished(m_core, &SoundCore::finished);
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    QVERIFY(waitForPlaying());
    QVERIFY(finished.wait(30000));
    QCOMPARE(removed.starts, 0);
    QCOMPARE(removed.stops, 0);

    // A display made after the sound ended has nothing to show either.
    ProbeVisual late(&m_bar);
    QVector<float> left;
    QVERIFY(!late.take(&left));
}

QTEST_MAIN(tst_Visual)
#include "tst_visual.moc"
