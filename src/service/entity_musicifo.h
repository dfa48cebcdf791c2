#pragma once

#include <QList>
#include <QString>

// Statistics of one track as the player bar shows them. The record owns its
// list of listener ids; it is not copied, which would leave two owners.
struct Entity_MusicIfo
{
    Entity_MusicIfo() = default;
    ~Entity_MusicIfo() { delete homeID; }
    Entity_MusicIfo(const Entity_MusicIfo &) = delete;
    Entity_MusicIfo &operator=(const Entity_MusicIfo &) = delete;

    QString TingCount;     // listeners, shown as "%1人"
    QString SCgequ;        // "1" when the member has collected the track
    QString PLcount;       // comments
    QString CQcount;       // mix segments
    // Home ids of the listeners in answer order (empty text for a record
    // without one); never null.
    QList<QString> *homeID = new QList<QString>;
};
