/*
 * Turns the answer to a one-shot action into a single result record. startParser fetches the
 * address and passes the body to readAnswer, which collects records through a callback and keeps
 * the newest.
 */
#include "service/parser_collect_action.h"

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
    Entity_Result *last = nullptr;
    AnswerWalker::readRecords<Entity_Result>(
        body, QStringLiteral("CATALOG"),
        [](Entity_Result *result, const QStringRef &name, const QString &text) {
            if (name == QLatin1String("ZJID"))
                result->ZJID = text;
            else if (name == QLatin1String("ZJNAME"))
                result->ZJNAME = text;
            else if (name == QLatin1String("backValue"))
                result->backValue = text;
            else if (name == QLatin1String("backInfo"))
                result->backInfo = text;
        },
        [&last](Entity_Result *result) {
            // The callback owns what it is given, so the record kept before is freed first. With
            // three records, two are deleted and the third is returned; on the first call last is
            // null and delete does nothing.
            delete last;
            last = result;
        });
    return last;
}
