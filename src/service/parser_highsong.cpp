#include "service/parser_highsong.h"

#include <QXmlStreamReader>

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
    auto *list = new QList<Entity_HighSong *>;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != record)
            continue;
        auto *song = new Entity_HighSong;
        list->append(song);
        AnswerWalker::readRecord(xml, record, [song](const QStringRef &name, const QString &text) {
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
    return list;
}
