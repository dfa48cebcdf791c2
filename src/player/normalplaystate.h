#pragma once

#include "player/playstate.h"

// Rows in list order, wrapping from the last row to the first and back.
class NormalPlayState : public PlayState
{
public:
    explicit NormalPlayState(PlayListModel *model);

    bool next() override;
    bool previous() override;
    int nextIndex() override;
};
