#pragma once

#include <QString>

#include "playback/playlistitem.h"

// Removing the playing row makes the next row current while the removed
// track plays on. What the window does for "the track that plays" (the
// buttons, the records, a resume) keeps to the track the player bar
// started: the current row stands for it only while its music id is the
// started one, or while nothing has been started yet.
namespace StartedTrack {

inline bool isCurrentRow(const PlayListItem *current, const QString &startedId)
{
    return current && (startedId.isEmpty() || current->value(PlayListItem::MusicId) == startedId);
}

} // namespace StartedTrack
