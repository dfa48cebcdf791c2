#pragma once

#include <QList>
#include <QString>

#include "database/entity_folder.h"

// The member's cloud favourites folders as the account bar and the mini
// window fetch them: the request runs on a pool thread and returns plain
// copies; the program-wide list (GlobalVariables::g_CollectFolderList) is
// replaced only on the GUI thread, where every reader of it runs.
//
// A list that is replaced or dropped is forgotten, not freed: a menu of a
// page or bar may still hold it or its records while it runs, as the main
// window's sign-out assumes too.
class CollectFolders
{
public:
    CollectFolders() = delete;

    // The member's folders in the service's order; an empty list when the
    // request failed. Any thread.
    static QList<Entity_Folder> fetch(const QString &memberName);
    // Replaces the program-wide list by these folders. GUI thread.
    static void install(const QList<Entity_Folder> &folders);
    // Forgets the program-wide list. GUI thread.
    static void drop();
};
