/*
 * Fetches favourites folders as plain values and, separately, swaps such values into the
 * program-wide list as fresh heap copies.
 */
#include "service/collectfolders.h"

#include "service/parser_collect_folder.h"
#include "service/servicequery.h"
#include "service/servicerequest.h"
#include "utility/globalvariables.h"

std::optional<QList<Entity_Folder>> CollectFolders::fetch(const QString &memberName)
{
    const ServiceAnswer answer = ServiceRequest::get(ServiceQuery::collectFolders(memberName));
    // An ok but incomplete answer counts as failed too, so a shortened list is not returned as the
    // whole.
    if (!answer.ok || !answer.complete)
        return std::nullopt;
    QList<Entity_Folder> folders;
    QList<Entity_Folder *> *list = parser_collect_folder::readAnswer(answer.body);
    // A null list still yields an empty result, not nullopt.
    if (list) {
        for (const Entity_Folder *folder : *list)
            folders.append(*folder);
        qDeleteAll(*list);
        delete list;
    }
    return folders;
}

void CollectFolders::install(const QList<Entity_Folder> &folders)
{
    drop();
    auto *list = new QList<Entity_Folder *>;
    for (const Entity_Folder &folder : folders)
        list->append(new Entity_Folder(folder));
    GlobalVariables::g_CollectFolderList = list;
}

void CollectFolders::drop()
{
    QList<Entity_Folder *> *list = GlobalVariables::g_CollectFolderList;
    // Cleared before the records are freed, so the global never points at deleted ones.
    GlobalVariables::g_CollectFolderList = nullptr;
    if (list) {
        qDeleteAll(*list);
        delete list;
    }
}
