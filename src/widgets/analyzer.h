#pragma once

#include <QRect>
#include <QVector>

#include <vector>

#include "widgets/visualbase.h"

class Skin;

namespace mainvisual {

// The spectrum analyser: a 512-point transform per block, grouped into 75
// narrow bands drawn as dots or 19 wide bands drawn as lines, each a column
// of up to 15 rows of 5 pixels with a falling peak mark above it. Its falls,
// peaks, look and colour mode come from the "Skinned" group of the INI file,
// read once when it is made. GUI thread only.
class Analyzer : public VisualBase
{
public:
    enum { MaxLevel = 15, DotsBands = 75, LinesBands = 19 };

    Analyzer();
    ~Analyzer() override;

    void clear() override;
    bool process(float *buffer) override;
    void draw(QPainter *painter) override;
    QString kindName() const override;

    bool isDotsMode() const { return m_dotsMode; }
    int bandCount() const { return m_dotsMode ? int(DotsBands) : int(LinesBands); }
    // Heights in rows (0..15) of the bands in use.
    QVector<double> bars() const { return m_bars.mid(0, bandCount()); }
    QVector<double> peaks() const { return m_peaks.mid(0, bandCount()); }

private:
    // The bars and peaks show now as draw() drew them last.
    bool sameAsDrawn() const;

    int m_height = 80;
    QVector<double> m_bars;
    QVector<double> m_peaks;
    double m_peaksFalloff;
    double m_analyzerFalloff;
    bool m_showPeaks;
    bool m_dotsMode;
    int m_colorMode;
    Skin *m_skin;
    // The strips of the frame being drawn: the rows by colour index, and
    // the peaks. Kept between frames so that drawing allocates nothing.
    std::vector<QRect> m_rowStrips[24];
    std::vector<QRect> m_peakStrips;
    // What the last draw() drew, band by band: the rows of its column and
    // the row of its peak; empty before the first.
    std::vector<int> m_drawnRows;
    std::vector<int> m_drawnPeaks;
};

} // namespace mainvisual
