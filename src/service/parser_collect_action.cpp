#include "service/parser_collect_action.h"

#include <QXmlStreamReader>

#include "service/answerwalker.h"
#include "service/entity_result.h"
#include "service/servicerequest.h"

Entity_Result *parser_collect_action::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    return answer.ok ? readAnswer(answer.body) : nullptr;
}

Entity_Result *parser_collect_action::readAnswer(const QByteArray &body)
{
    Entity_Result *result = nullptr;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("CATALOG");
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != record)
            continue;
        delete result;
        result = new Entity_Result;
        AnswerWalker::readRecord(xml, record, [result](const QStringRef &name, const QString &text) {
            if (name == QLatin1String("ZJID"))
                result->ZJID = text;
            else if (name == QLatin1String("ZJNAME"))
                result->ZJNAME = text;
            else if (name == QLatin1String("backValue"))
                result->backValue = text;
            else if (name == QLatin1String("backInfo"))
                result->backInfo = text;
        });
    }
    return result;
}
