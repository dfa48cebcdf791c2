/*
 * Stores equaliser values as they are given, without clamping them to the slider limits; only the
 * band count and band numbers are checked.
 */
#include "eqsettings.h"

#include <QtGlobal>

EqSettings::EqSettings(int bands)
{
    if (bands != 10 && bands != 15 && bands != 25 && bands != 31)
        bands = 10;
    // fill() also resizes the vector, and nothing resizes it later, so the band count is settled
    // here.
    m_gains.fill(0.0, bands);
}

bool EqSettings::isEnabled() const
{
    return m_enabled;
}

void EqSettings::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

double EqSettings::preamp() const
{
    return m_preamp;
}

void EqSettings::setPreamp(double preamp)
{
    m_preamp = preamp;
}

double EqSettings::gain(int band) const
{
    return band >= 0 && band < m_gains.size() ? m_gains.at(band) : 0.0;
}

void EqSettings::setGain(int band, double gain)
{
    if (band >= 0 && band < m_gains.size())
        m_gains[band] = gain;
}

int EqSettings::bands() const
{
    return m_gains.size();
}

bool EqSettings::operator==(const EqSettings &other) const
{
    // qFuzzyCompare's tolerance is relative and vanishes at zero, hence the shift by 1.0; gains
    // must match exactly.
    return m_enabled == other.m_enabled && qFuzzyCompare(m_preamp + 1.0, other.m_preamp + 1.0)
        && m_gains == other.m_gains;
}

bool EqSettings::operator!=(const EqSettings &other) const
{
    return !(*this == other);
}
