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
    m_drawnRows.clear();
    m_drawnPeaks.clear();
}

namespace {
// The rows draw() lights in a column of height bar, and the top row of a
// peak: what the picture shows of the two.
int litRows(double bar)
{
    return bar >= 0 ? int(std::floor(bar)) + 1 : 0;
}
} // namespace

bool Analyzer::sameAsDrawn() const
{
    const int bands = bandCount();
    if (int(m_drawnRows.size()) != bands || int(m_drawnPeaks.size()) != (m_showPeaks ? bands : 0))
        return false;
    for (int i = 0; i < bands; ++i) {
        if (m_drawnRows[size_t(i)] != litRows(m_bars.at(i)))
            return false;
        if (m_showPeaks && m_drawnPeaks[size_t(i)] != int(m_height - kCell * m_peaks.at(i)))
            return false;
    }
    return true;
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
    // Silence after the bars have fallen, or a held note: nothing to draw.
    return !sameAsDrawn();
}

void Analyzer::draw(QPainter *painter)
{
    const QList<QColor> &colors = m_skin->getVisualColors();
    const int bands = bandCount();
    // Every row and peak is a strip one pixel high (a point or a line of 11
    // pixels), and one draw call per strip costs far more than its pixels,
    // forty times a second. So the strips are gathered by colour and each
    // colour filled in one call. Strips of different bands never overlap,
    // nor do the rows of one band; a peak may lie on its band's top row and
    // has to cover it, so the peaks are filled last.
    for (std::vector<QRect> &strips : m_rowStrips)
        strips.clear();
    const int stripWidth = m_dotsMode ? 1 : 11;
    auto strip = [this, stripWidth](int band, int y) {
        return QRect(m_dotsMode ? band * kCell : band * 20, y, stripWidth, 1);
    };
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
                m_rowStrips[qBound(0, index, 23)].push_back(strip(i, m_height - kCell * k));
            }
        }
    }
    m_peakStrips.clear();
    if (m_showPeaks) {
        for (int i = 0; i < bands; ++i)
            m_peakStrips.push_back(strip(i, int(m_height - kCell * m_peaks.at(i))));
    }
    m_drawnRows.resize(size_t(bands));
    m_drawnPeaks.resize(size_t(m_showPeaks ? bands : 0));
    for (int i = 0; i < bands; ++i) {
        m_drawnRows[size_t(i)] = litRows(m_bars.at(i));
        if (m_showPeaks)
            m_drawnPeaks[size_t(i)] = int(m_height - kCell * m_peaks.at(i));
    }

    painter->save();
    painter->setPen(Qt::NoPen);
    for (int index = 0; index < 24; ++index) {
        const std::vector<QRect> &strips = m_rowStrips[index];
        if (strips.empty())
            continue;
        painter->setBrush(colors.value(index));
        painter->drawRects(strips.data(), int(strips.size()));
    }
    if (!m_peakStrips.empty()) {
        painter->setBrush(colors.value(23));
        painter->drawRects(m_peakStrips.data(), int(m_peakStrips.size()));
    }
    painter->restore();
}

QString Analyzer::kindName() const
{
    return QStringLiteral("Analyzer");
}

} // namespace mainvisual
