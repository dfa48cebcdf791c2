#pragma once

#include <QSlider>

// Keys and the wheel on a slider that holds a track's position in
// milliseconds. Qt's own steps (1 and 10) would move such a slider by a few
// milliseconds per press, and each move is a seek that restarts the sound
// there: a held arrow key stalled the track instead of moving it on.
namespace SeekSteps {

// An arrow key; a wheel notch is three of them.
constexpr int ArrowMs = 5000;
// Page Up and Page Down.
constexpr int PageMs = 30000;

inline void apply(QSlider *slider)
{
    slider->setSingleStep(ArrowMs);
    slider->setPageStep(PageMs);
}

} // namespace SeekSteps
