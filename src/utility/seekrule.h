#pragma once

#include <QtGlobal>

// Whether a seek to value of a position slider running to maximum lies in
// the part of a streamed file received so far (fileSize bytes in all,
// received of them). Nothing received yet (a local file, or no report) or
// no maximum: anywhere.
inline bool isWithinReceived(qint64 value, qint64 maximum, qint64 fileSize, qint64 received)
{
    if (received <= 0 || maximum == 0)
        return true;
    return value * fileSize / maximum <= received;
}
