#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "database/entity_folder.h"

// The member's cloud favourites folders as the account bar and the mini
// window fetch them: the request runs on a pool thread and returns plain
// copies; the program-wide list (GlobalVariables::g_CollectFolderList) is
// replaced only on the GUI thread, where every reader of it runs.
//
// A list that is replaced or dropped is freed with its records at once:
// every menu built from it copies the ids and names it needs before it
// runs, and nothing else keeps the list or a record.
class CollectFolders
{
public:
    CollectFolders() = delete;

    // The member's folders in the service's order; none when the request
    // failed, which leaves the list the menus offer as it was (an empty
    // list would tell the member he has no folder). Any thread.
    static std::optional<QList<Entity_Folder>> fetch(const QString &memberName);
    // Replaces the program-wide list by these folders. GUI thread.
    static void install(const QList<Entity_Folder> &folders);
    // Frees the program-wide list and its records. GUI thread.
    static void drop();
};
