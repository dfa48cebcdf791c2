#include "demotones.h"

#include <QVector>
#include <QtMath>

#include "fakeradio.h"

namespace DemoTones {

namespace {

// A small linear congruential generator: the same seed gives the same tune
// on every machine.
class Dice
{
public:
    explicit Dice(quint32 seed) : m_state(seed * 2654435761u + 1u) {}
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    double unit() { return double(next() % 65536) / 65536.0; }

private:
    quint32 m_state;
};

constexpr int kSteps = 16;   // eighth notes in the repeated phrase

} // namespace

QByteArray tune(int seed, double seconds, int rate)
{
    Dice dice{quint32(seed)};
    const double bpm = 112.0 + (seed % 5) * 6.0;
    const double beat = 60.0 / bpm;
    const double eighth = beat / 2.0;
    const double root = 220.0 * std::pow(2.0, (seed % 7) / 12.0);
    // A major pentatonic scale over two octaves; -1 is a rest.
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
    double melody[kSteps];
    for (double &note : melody) {
        const bool rest = dice.unit() < 0.25;
        note = rest ? -1.0 : root * std::pow(2.0, scale[dice.next() % 10] / 12.0);
    }

    Dice noise{quint32(seed) + 7u};
    QVector<qint16> samples(int(seconds * rate));
    for (int i = 0; i < samples.size(); ++i) {
        const double t = double(i) / rate;
        const int step = int(t / eighth);
        const double inStep = t - step * eighth;
        const double inBeat = std::fmod(t, beat);
        double value = 0.0;
        const double note = melody[step % kSteps];
        if (note > 0) {
            const double envelope = std::exp(-inStep * 7.0);
            value += 0.22 * envelope * (std::sin(2 * M_PI * note * t) + 0.3 * std::sin(4 * M_PI * note * t));
        }
        // The kick: a sine falling from 150 Hz to 50 Hz, its phase the
        // integral of that frequency.
        const double kickPhase = 2 * M_PI * (50.0 * inBeat + (100.0 / 30.0) * (1.0 - std::exp(-30.0 * inBeat)));
        value += 0.45 * std::exp(-inBeat * 14.0) * std::sin(kickPhase);
        // The hi-hat on the off-beat.
        const double offBeat = inBeat - beat / 2.0;
        if (offBeat >= 0)
            value += 0.05 * std::exp(-offBeat * 60.0) * (noise.unit() * 2.0 - 1.0);
        const double fade = qMin(1.0, qMin(t, seconds - t) / 0.5);
        value = qBound(-1.0, value * qMax(0.0, fade), 1.0);
        samples[i] = qint16(value * 32000);
    }
    return FakeRadio::wav(samples, quint32(rate));
}

} // namespace DemoTones
