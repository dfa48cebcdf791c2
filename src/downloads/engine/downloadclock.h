#pragma once

#include <QtGlobal>

#include <functional>

// Milliseconds on a clock that only moves forward. Download tasks read it
// for their once-a-second progress and speed; tests hand in a clock of
// their own so that progress is checked without waiting for real time.
using DownloadClock = std::function<qint64()>;

// The process's monotonic clock.
qint64 monotonicMs();
