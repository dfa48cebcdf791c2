#pragma once

#include <QtGlobal>

// Counts the seconds a track has been heard and says when the service must
// hear about it. The engine reports the position once per second of real
// playback, so one report is one second; pausing stops the reports without
// losing the count, a new buffering or a stop starts it again.
//
// - The listen record is due once per play: at the 90th second for a track
//   the engine knows to be shorter than 20 minutes, at the 320th for a track
//   of unknown length (0) or of 20 minutes and more (long DJ mixes).
// - The weekly listening row and the popularity record are due once per
//   play, at the first second from the 240th on.
//
// Plain value class; the player bar keeps one in the GUI thread.
class ListenCounter
{
public:
    static constexpr qint64 kListenTick = 90;
    static constexpr qint64 kLongTrackListenTick = 320;
    static constexpr qint64 kWeeklyTick = 240;
    static constexpr qint64 kLongTrackMs = 1200000;

    struct Due
    {
        bool weekly = false;
        bool listen = false;
    };

    // One second of playback; totalTimeMs is the engine's length of the
    // track at that moment.
    Due tick(qint64 totalTimeMs);
    void reset();

    qint64 count() const { return m_count; }
    bool weeklyDone() const { return m_weeklyDone; }

private:
    qint64 m_count = 0;
    bool m_weeklyDone = false;
};
