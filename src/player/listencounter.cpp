#include "player/listencounter.h"

ListenCounter::Due ListenCounter::tick(qint64 totalTimeMs)
{
    Due due;
    ++m_count;
    if (m_count >= kWeeklyTick && !m_weeklyDone) {
        m_weeklyDone = true;
        due.weekly = true;
    }
    const bool knownShort = totalTimeMs > 0 && totalTimeMs < kLongTrackMs;
    due.listen = knownShort ? m_count == kListenTick : m_count == kLongTrackListenTick;
    return due;
}

void ListenCounter::reset()
{
    m_count = 0;
    m_weeklyDone = false;
}
