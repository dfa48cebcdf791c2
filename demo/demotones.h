#pragma once

#include <QByteArray>

// The demo's music: short dance loops made in code, so that the demo
// service carries no recording. Each seed gives a tune of its own (tempo,
// key and a melody over a kick and an off-beat hi-hat).
namespace DemoTones {

// A WAV file (16-bit mono) of the tune of seed, seconds long, at rate
// samples a second; it fades in and out.
QByteArray tune(int seed, double seconds, int rate = 22050);

} // namespace DemoTones
