#pragma once

#include <QString>

// One segment of a mix track.
struct Entity_ChunShao
{
    QString showTime;      // start as shown in the segment list
    QString CQsecond;      // start in whole seconds from the start of the mix
    QString QSmusicName;   // title of the segment
    // Non-zero on the segment being played; only the player bar sets it.
    int current = 0;
};
