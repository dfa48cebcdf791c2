#pragma once

#include <QMetaType>

// What one load of the member's files and folders came to: the tracks that
// reached the list and the files that did not, so that the member is told
// instead of finding tracks silently missing.
struct LoadReport
{
    // Tracks read, stored and appended to the list.
    int added = 0;
    // Files of a type the engine plays (or named one by one) that it could
    // not read: broken, empty, not what their name says, or unreadable.
    int unreadable = 0;
    // Files of a walked folder whose type the engine does not play; a file
    // named one by one counts here too when its type is not one of them.
    int unsupported = 0;
    // Folders of a walk that could not be listed: no permission, gone since
    // the member chose them, or reached through a link whose folder is gone
    // (a drive not mounted) or that loops. Their tracks were never looked
    // at. A folder the walk leaves alone on purpose (hidden, or already
    // walked through another link) is not counted.
    int unreadableFolders = 0;
    // Files the list held already, so they were not added again.
    int alreadyListed = 0;
    // The load was cut short by a stop (the list was cleared or freed).
    bool stopped = false;

    bool isEmpty() const
    {
        return added == 0 && unreadable == 0 && unsupported == 0 && unreadableFolders == 0 && alreadyListed == 0;
    }
    // Two loads told as one: the counts summed, stopped when either was.
    LoadReport &operator+=(const LoadReport &other)
    {
        added += other.added;
        unreadable += other.unreadable;
        unsupported += other.unsupported;
        unreadableFolders += other.unreadableFolders;
        alreadyListed += other.alreadyListed;
        stopped = stopped || other.stopped;
        return *this;
    }
};

Q_DECLARE_METATYPE(LoadReport)
