#include "widgets/analyzer.h"

#include <QPainter>
#include <QSettings>
#include <QtGlobal>

#include <cmath>

#include "qmmp.h"
#include "widgets/fft.h"
#include "widgets/skin.h"

namespace mainvisual {

namespace {

const int kCell = 5;

// Band boundaries over the 256 amplitudes: band i covers b[i] to b[i+1] - 1.
// Narrow bands for the low notes, wider ones further up, as the ear hears.
const int kDotsBounds[Analyzer::DotsBands + 1] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,
    19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,
    38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,
    57,  58,  61,  66,  71,  76,  81,  87,  93,  100, 107, 114, 122, 131, 140, 150, 161, 172, 184};
const int kLinesBounds[Analyzer::LinesBands + 1] = {0,  1,  2,  3,  4,  5,  6,  7,   8,   11,
                                                    15, 20, 27, 36, 47, 62, 82, 107, 141, 184};

// The one transform state, made on first use and kept for the process.
FftState *sharedState()
{
    static FftState *state = fft_init();
    return state;
}

} // namespace

Analyzer::Analyzer()
    : m_bars(DotsBands, 0.0)
    , m_peaks(DotsBands, 0.0)
    , m_skin(Skin::instance())
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    m_peaksFalloff = settings.value(QStringLiteral("vis_peaks_falloff"), 0.2).toDouble();
    m_analyzerFalloff = settings.value(QStringLiteral("vis_analyzer_falloff"), 2.2).toDouble();
    m_showPeaks = settings.value(QStringLiteral("vis_show_peaks"), true).toBool();
    m_dotsMode = settings.value(QStringLiteral("vis_analyzer_type"), 1).toInt() == 0;
    m_colorMode = settings.value(QStringLiteral("vis_analyzer_mode"), 0).toInt();
}

Analyzer::~Analyzer() = default;

void Analyzer::clear()
{
    m_bars.fill(0.0);
    m_peaks.fill(0.0);
}

bool Analyzer::process(float *buffer)
{
    short amp[256];
    FftState *state = sharedState();
    if (state) {
        float power[257];
        fft_perform(buffer, power, state);
        for (int i = 0; i < 256; ++i) {
            // Bits 8 to 23 of the root. The root of a full-scale block stays
            // below 2^24, so the cast cannot overflow for samples in -1..1.
            const double root = std::sqrt(double(power[i + 1]));
            amp[i] = short(qint64(qMin(root, 2147483647.0)) >> 8);
        }
    } else {
        // Without memory for the transform the display shows silence:
        // the bars fall and nothing else happens.
        std::fill(amp, amp + 256, short(0));
    }

    const int *bounds = m_dotsMode ? kDotsBounds : kLinesBounds;
    const int bands = bandCount();
    for (int i = 0; i < bands; ++i) {
        int m = 0;
        for (int k = bounds[i]; k < bounds[i + 1]; ++k)
            m = qMax(m, int(amp[k]));
        const int y = m >> 7;
        int level = 0;
        if (y)
            level = qBound(0, int(std::log(double(y)) * 3.60673760222), int(MaxLevel));

        // Falls below 0 stored by hand would make the columns grow without
        // end; they stop at the picture's top.
        m_bars[i] = qMin(qMax(double(level), m_bars[i] - m_analyzerFalloff), double(MaxLevel));
        if (m_showPeaks)
            m_peaks[i] = qMin(qMax(double(level), m_peaks[i] - m_peaksFalloff), double(MaxLevel));
    }
    return true;
}

void Analyzer::draw(QPainter *painter)
{
    const QList<QColor> &colors = m_skin->getVisualColors();
    auto color = [&colors](int index) { return colors.value(qBound(0, index, 23)); };
    const int bands = bandCount();
    for (int i = 0; i < bands; ++i) {
        const double bar = m_bars.at(i);
        if (bar >= 0) {
            const int whole = int(std::floor(bar));
            for (int k = 0; k <= bar; ++k) {
                int index;
                if (m_colorMode == 0)
                    index = 18 - k;
                else if (m_colorMode == 1)
                    index = 3 + whole - k;
                else
                    index = 18 - whole;
                painter->setPen(color(index));
                const int y = m_height - kCell * k;
                if (m_dotsMode)
                    painter->drawPoint(i * kCell, y);
                else
                    painter->drawLine(i * 20, y, i * 20 + 10, y);
            }
        }
        painter->setPen(color(23));
        if (m_showPeaks) {
            const int y = int(m_height - kCell * m_peaks.at(i));
            if (m_dotsMode)
                painter->drawPoint(i * kCell, y);
            else
                painter->drawLine(i * 20, y, i * 20 + 10, y);
        }
    }
}

QString Analyzer::kindName() const
{
    return QStringLiteral("Analyzer");
}

} // namespace mainvisual
