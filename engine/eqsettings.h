#pragma once

#include <QMetaType>
#include <QVector>

// The equaliser as the program describes it: a preamp and one gain per band,
// in the units of the program's sliders (preamp -12..12, band gains -20..20),
// and an on/off switch. A plain value: copy it freely and hand it to
// SoundCore::setEqSettings(), which maps the values onto the pipeline.
class EqSettings
{
public:
    enum Limits {
        MaxBandGain = 20,
        MaxPreamp = 12
    };

    // bands: 10 for the program's dialog; 15, 25 and 31 are accepted too.
    // Any other count falls back to 10.
    explicit EqSettings(int bands = 10);

    bool isEnabled() const;
    void setEnabled(bool enabled);

    double preamp() const;
    void setPreamp(double preamp);

    // Out-of-range band numbers are ignored (setter) or read as 0 (getter).
    double gain(int band) const;
    void setGain(int band, double gain);

    int bands() const;

    bool operator==(const EqSettings &other) const;
    bool operator!=(const EqSettings &other) const;

private:
    QVector<double> m_gains;
    double m_preamp = 0.0;
    bool m_enabled = false;
};

Q_DECLARE_METATYPE(EqSettings)
