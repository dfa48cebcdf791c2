/*
 * Counts milliseconds from the first call, which itself returns about 0.
 */
#include "downloads/engine/downloadclock.h"

#include <QElapsedTimer>

qint64 monotonicMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
