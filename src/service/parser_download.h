#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct Entity_Download_Info;

// Reads the price answer of one or several tracks: a record per track and
// offered quality.
//
// Threads: runs on a pool job of the download dialogs; one object per
// request, with its own quality in force.
class parser_download
{
public:
    // A new list of new records in answer order, owned by the caller;
    // empty, never null, when the request failed. A record the answer
    // broke off in is kept with what it had, marked cutShort.
    QList<Entity_Download_Info *> *startParser(QString url);

    static QList<Entity_Download_Info *> *readAnswer(const QByteArray &body);
};
