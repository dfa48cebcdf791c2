#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include "service/entity_chunshao.h"

// Reads the segments of a mix track and hands them over by dataReady.
//
// Threads: as parser_musicifo (made and run on a pool job of the player
// bar, emits there, receivers get the signal queued). One object per
// request.
class parser_chunshao : public QObject
{
    Q_OBJECT
public:
    explicit parser_chunshao(QObject *parent = nullptr);

    // Emits dataReady exactly once, also after a failed request (with an
    // empty list, never null).
    void startParser(QString url);

    static QList<Entity_ChunShao *> *readAnswer(const QByteArray &body);

signals:
    // The receiver owns the list and the records in it.
    void dataReady(QList<Entity_ChunShao *> *segments);
};

Q_DECLARE_METATYPE(QList<Entity_ChunShao *> *)
