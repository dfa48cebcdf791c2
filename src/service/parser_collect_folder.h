#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct Entity_Folder;

// Reads the member's list of favourite folders on the service.
//
// Threads: runs on the calling thread (pool jobs of the pages); one object
// per request.
class parser_collect_folder
{
public:
    // A new list of new records (ZJID -> id, ZJNAME -> folder_name), one per
    // "PLANT" in answer order, owned by the caller; empty, never null, when
    // the request failed.
    QList<Entity_Folder *> *startParser(QString url);

    static QList<Entity_Folder *> *readAnswer(const QByteArray &body);
};
