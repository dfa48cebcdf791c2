#pragma once

#include <QString>

// One trial track of the low-versus-high quality comparison.
struct Entity_HighSong
{
    QString NAME;
    QString PLAYURL64;     // address of the 64 kbps version
    QString PLAYURL320;    // address of the 320 kbps version
    QString TIME;          // play time as text
};
