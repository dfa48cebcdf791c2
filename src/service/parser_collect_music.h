#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringRef>

struct Entity_Music;

// Reads one page of a member's favourite folder, or a station's track list,
// into track records, with the folder's page and track counts.
//
// Threads: runs on the calling thread (pool jobs of the pages); one object
// per request. pagecount and recordcount belong to that request.
class parser_collect_music
{
public:
    // Number of pages of the folder and of tracks in it, for the request
    // last made; 1 and 0 when the answer does not give them.
    int pagecount = 1;
    int recordcount = 0;

    // A new list of new records, one per "PLANT" in answer order, owned by
    // the caller; empty (never null) when the request failed.
    QList<Entity_Music *> *startParser(QString url);

    QList<Entity_Music *> *readAnswer(const QByteArray &body);

    // The track fields of a "PLANT" record, shared with the default-list
    // reader: ID, DJNAME, PLAYURL, TIME, FILESIZE, UPLOADHY, tuiJian,
    // HYhomeID, Ding, Cai.
    static void setTrackField(Entity_Music *music, const QStringRef &name, const QString &text);
};
