/*
 * Fetches the trial tracks and fills one Entity_HighSong per record, each holding both play
 * addresses of the same track.
 */
#include "service/parser_highsong.h"

#include "service/answerwalker.h"
#include "service/entity_highsong.h"
#include "service/servicerequest.h"

QList<Entity_HighSong *> *parser_highsong::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    return answer.ok ? readAnswer(answer.body) : new QList<Entity_HighSong *>;
}

QList<Entity_HighSong *> *parser_highsong::readAnswer(const QByteArray &body)
{
    return AnswerWalker::readRecordList<Entity_HighSong>(
        body, QStringLiteral("PLANT"), [](Entity_HighSong *song, const QStringRef &name, const QString &text) {
            // The two addresses are told apart by field name alone, so their order in the answer
            // does not matter. TIME is kept as the text received, without conversion to a number.
            if (name == QLatin1String("NAME"))
                song->NAME = text;
            else if (name == QLatin1String("PLAYURL64"))
                song->PLAYURL64 = text;
            else if (name == QLatin1String("PLAYURL320"))
                song->PLAYURL320 = text;
            else if (name == QLatin1String("TIME"))
                song->TIME = text;
        });
}
