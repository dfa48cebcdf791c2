// Equaliser and volume change what is played: the level of a tone is
// measured from the samples that reach the output, before and after the
// program's values are applied to the running track.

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
// Long enough that a busy machine measures both levels long before its end.
const double ToneSeconds = 30.0;
// Fresh blocks of output passed over after a change: the newest samples may
// still come from buffers the pipeline had processed before it.
const int SkippedBlocks = 5;
// Fresh blocks of 512 samples each level is measured over.
const int MeasuredBlocks = 16;
// The most a block may take to come, however busy the machine.
const int BlockTimeoutMs = 30000;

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
    // Root mean square of the output over MeasuredBlocks fresh blocks, once
    // SkippedBlocks have passed since the call; -1 when the output stopped.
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
    QVERIFY(ToneFiles::writeWav(m_home->filePath("tone.wav"), ToneSeconds, ToneHz, 0.1));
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
    m_core->play(m_home->filePath("tone.wav"), false, -1);
    return QTest::qWaitFor([this] { return m_core->state() == Qmmp::Playing; }, BlockTimeoutMs);
}

double tst_Equalizer::measureLevel()
{
    // Counted in blocks of samples that came out, not in time: a busy
    // machine renders as many samples, only later.
    QVector<float> block;
    m_probe->take(&block);
    double sum = 0.0;
    int count = 0;
    for (int i = 0; i < SkippedBlocks + MeasuredBlocks; ++i) {
        if (!QTest::qWaitFor([this, &block] { return m_probe->take(&block); }, BlockTimeoutMs))
            return -1.0;
        if (i < SkippedBlocks)
            continue;
        for (float sample : qAsConst(block)) {
            sum += double(sample) * double(sample);
            ++count;
        }
    }
    return qSqrt(sum / count);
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
