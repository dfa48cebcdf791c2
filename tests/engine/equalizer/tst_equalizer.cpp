// Equaliser and volume change what is played: the level of a tone is
// measured from the samples that reach the output, before and after the
// program's values are applied to the running track.

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtMath>
#include <QtTest>

#include "eqsettings.h"
#include "probevisual.h"
#include "soundcore.h"
#include "tonefiles.h"

namespace {

// Centre of band 5 of the ten-band equaliser.
const double ToneHz = 947.0;
const int ToneBand = 5;

EqSettings flat(bool enabled = true)
{
    EqSettings settings(10);
    settings.setEnabled(enabled);
    return settings;
}

} // namespace

class tst_Equalizer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void changesTheLevelOfTheRunningTrack_data();
    void changesTheLevelOfTheRunningTrack();
    void settingsAreKeptForTheNextTrack();

private:
    // Root mean square of the newest blocks over about 200 ms.
    double measureLevel();
    bool startTone();

    std::unique_ptr<EngineTestHome> m_home;
    SoundCore *m_core = nullptr;
    ProbeVisual *m_probe = nullptr;
};

void tst_Equalizer::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    QVERIFY(ToneFiles::writeWav(m_home->filePath("tone.wav"), 3.0, ToneHz, 0.1));
    m_core = new SoundCore(this);
    m_probe = new ProbeVisual;
    Visual::add(m_probe);
}

void tst_Equalizer::cleanup()
{
    m_core->stop();
    m_core->setEqSettings(flat(false));
    m_core->setVolume(100, 100);
}

bool tst_Equalizer::startTone()
{
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    for (int i = 0; i < 50 && m_core->state() != Qmmp::Playing; ++i)
        states.wait(100);
    return m_core->state() == Qmmp::Playing;
}

double tst_Equalizer::measureLevel()
{
    // Let what was processed before the change drain, and the filter settle.
    QTest::qWait(150);
    QVector<float> block;
    m_probe->take(&block);
    double sum = 0.0;
    int count = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200) {
        QTest::qWait(15);
        if (!m_probe->take(&block))
            continue;
        for (float sample : qAsConst(block)) {
            sum += double(sample) * double(sample);
            ++count;
        }
    }
    return count ? qSqrt(sum / count) : -1.0;
}

void tst_Equalizer::changesTheLevelOfTheRunningTrack_data()
{
    QTest::addColumn<EqSettings>("settings");
    QTest::addColumn<int>("volume");
    QTest::addColumn<double>("minRatio");
    QTest::addColumn<double>("maxRatio");

    // The program's band range -20..20 spans -12..12 dB: a factor of about 4.
    EqSettings boost = flat();
    boost.setGain(ToneBand, 20);
    QTest::newRow("tone's band at +20") << boost << 100 << 3.2 << 4.6;
    EqSettings cut = flat();
    cut.setGain(ToneBand, -20);
    QTest::newRow("tone's band at -20") << cut << 100 << 0.15 << 0.32;
    EqSettings elsewhere = flat();
    elsewhere.setGain(0, 20);
    elsewhere.setGain(9, -20);
    QTest::newRow("other bands moved") << elsewhere << 100 << 0.85 << 1.15;
    EqSettings loud = flat();
    loud.setPreamp(12);
    QTest::newRow("preamp at +12") << loud << 100 << 3.6 << 4.4;
    EqSettings quiet = flat();
    quiet.setPreamp(-12);
    QTest::newRow("preamp at -12") << quiet << 100 << 0.22 << 0.28;
    EqSettings off = boost;
    off.setPreamp(12);
    off.setEnabled(false);
    QTest::newRow("switched off") << off << 100 << 0.9 << 1.1;
    EqSettings beyond = flat();
    beyond.setGain(ToneBand, 90);
    beyond.setPreamp(-40);
    QTest::newRow("out of range is clamped") << beyond << 100 << 0.8 << 1.25;
    QTest::newRow("volume 0") << flat() << 0 << 0.0 << 0.001;
    QTest::newRow("volume 50") << flat() << 50 << 0.05 << 0.6;
}

void tst_Equalizer::changesTheLevelOfTheRunningTrack()
{
    QFETCH(EqSettings, settings);
    QFETCH(int, volume);
    QFETCH(double, minRatio);
    QFETCH(double, maxRatio);

    m_core->setEqSettings(flat());
    QVERIFY(startTone());
    const double reference = measureLevel();
    // A 0.1 sine: its RMS is 0.0707.
    QVERIFY2(qAbs(reference - 0.0707) < 0.01, qPrintable(QString::number(reference)));

    m_core->setEqSettings(settings);
    m_core->setVolume(volume, volume);
    const double level = measureLevel();
    QVERIFY(level >= 0.0);
    const double ratio = level / reference;
    QVERIFY2(ratio >= minRatio && ratio <= maxRatio, qPrintable(QString::number(ratio)));
}

void tst_Equalizer::settingsAreKeptForTheNextTrack()
{
    EqSettings boost = flat();
    boost.setGain(ToneBand, 20);
    m_core->setEqSettings(boost);
    m_core->setVolume(100, 100);
    QVERIFY(startTone());
    const double boosted = measureLevel();
    QCOMPARE(m_core->eqSettings(), boost);

    m_core->setEqSettings(flat());
    QVERIFY(startTone());
    const double plain = measureLevel();
    QVERIFY2(boosted / plain > 3.2, qPrintable(QString::number(boosted / plain)));
}

QTEST_MAIN(tst_Equalizer)
#include "tst_equalizer.moc"
