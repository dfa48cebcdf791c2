#pragma once

#include <QString>

#include "qmmp.h"

// The notice a track gets when the engine gives up on it, by what failed:
// a local file that is not there, one that is there but does not play (a
// format the engine cannot decode, a damaged file, a start that never
// finished), a file that cannot be read, a stream of the service, or the
// sound output itself. The engine reports only the error state and the
// track's name, so the file is looked at here.
//
// Any thread; it reads the file system and nothing else.
class PlaybackErrorText
{
public:
    PlaybackErrorText() = delete;

    // state: the engine's error state (Qmmp::NormalError or FatalError);
    // address: what the engine was given to play (SoundCore::url()); name:
    // the track as the member knows it (SoundCore::mErrorName()). Empty for
    // any other state.
    static QString message(Qmmp::State state, const QString &address, const QString &name);
};
