#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct Entity_HighSong;

// Reads the trial tracks of the low-versus-high quality comparison.
//
// Threads: runs on a pool job of the comparison dialog; one object per
// request.
class parser_highsong
{
public:
    // A new list of new records, one per "PLANT" in answer order, owned by
    // the caller; empty, never null, when the request failed.
    QList<Entity_HighSong *> *startParser(QString url);

    static QList<Entity_HighSong *> *readAnswer(const QByteArray &body);
};
