#include "service/parser_musicifo.h"

#include <QXmlStreamReader>

#include "service/answerwalker.h"
#include "service/entity_musicifo.h"
#include "service/servicerequest.h"

parser_musicifo::parser_musicifo(QObject *parent)
    : QObject(parent)
{
    // The record crosses to the GUI thread in a queued signal.
    qRegisterMetaType<Entity_MusicIfo *>("Entity_MusicIfo*");
}

void parser_musicifo::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    emit dataReady(answer.ok ? readAnswer(answer.body) : new Entity_MusicIfo);
}

Entity_MusicIfo *parser_musicifo::readAnswer(const QByteArray &body)
{
    auto *info = new Entity_MusicIfo;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    AnswerWalker::forEachElement(xml, [&](const QStringRef &name) {
        if (name == QLatin1String("TingCount")) {
            info->TingCount = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("SCgequ")) {
            info->SCgequ = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("PLcount")) {
            info->PLcount = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("CQcount")) {
            info->CQcount = AnswerWalker::readValue(xml);
        } else if (name == record) {
            // One listener per record, also when it carries no id, so the
            // count of ids is the count of listeners listed.
            QString homeId;
            AnswerWalker::readRecord(xml, record, [&homeId](const QStringRef &field, const QString &text) {
                if (field == QLatin1String("homeID"))
                    homeId = text;
            });
            info->homeID->append(homeId);
        }
    });
    return info;
}
