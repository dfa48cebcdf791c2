/*
 * Supplies do-nothing hooks, so a play order without its own state overrides only the stepping
 * methods.
 */
#include "player/playstate.h"

PlayState::PlayState(PlayListModel *model)
    : m_model(model)
{
}

PlayState::~PlayState() = default;

void PlayState::resetState()
{
}

void PlayState::prepare()
{
}

void PlayState::rowsReordered(const QList<PlayListItem *> &)
{
}
