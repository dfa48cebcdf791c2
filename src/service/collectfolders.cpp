#include "service/collectfolders.h"

#include "service/parser_collect_folder.h"
#include "service/servicequery.h"
#include "utility/globalvariables.h"

QList<Entity_Folder> CollectFolders::fetch(const QString &memberName)
{
    QList<Entity_Folder> folders;
    parser_collect_folder reader;
    QList<Entity_Folder *> *list = reader.startParser(ServiceQuery::collectFolders(memberName));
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
    GlobalVariables::g_CollectFolderList = nullptr;
    if (list) {
        qDeleteAll(*list);
        delete list;
    }
}
