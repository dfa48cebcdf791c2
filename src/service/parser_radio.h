#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

struct Entity_Radio;

// Reads the service's station list; each station is also stored.
//
// Threads: runs on a pool job of the radio page; stores through the
// store's connection of this thread (see parser_music).
class parser_radio
{
public:
    // A new list of new records (ID -> RID, ZZname, imgURL, SCcount), one
    // per "PLANT" in answer order, owned by the caller; empty, never null,
    // when the request failed (and then nothing is stored).
    QList<Entity_Radio *> *startParser(QString url);

    // The walk alone; store sees each record once it is complete and must
    // not keep it.
    static QList<Entity_Radio *> *readAnswer(const QByteArray &body, const std::function<void(Entity_Radio *)> &store);
};
