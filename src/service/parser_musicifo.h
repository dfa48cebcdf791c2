#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "service/entity_musicifo.h"

// Reads the statistics of one track (listeners, comments, collected or not,
// the listeners' home ids) and hands them over by dataReady.
//
// Threads: made without parent on the thread that calls startParser (a pool
// job of the player bar) and emits there; receivers on the GUI thread get
// the signal queued. One object per request.
class parser_musicifo : public QObject
{
    Q_OBJECT
public:
    explicit parser_musicifo(QObject *parent = nullptr);

    // Emits dataReady exactly once, also after a failed request (with an
    // empty record).
    void startParser(QString url);

    // The walk alone; a new record owned by the caller.
    static Entity_MusicIfo *readAnswer(const QByteArray &body);

signals:
    // The receiver owns the record.
    void dataReady(Entity_MusicIfo *info);
};

Q_DECLARE_METATYPE(Entity_MusicIfo *)
