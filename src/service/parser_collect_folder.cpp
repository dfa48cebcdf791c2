/*
 * Fetches the folder list and turns each record into an Entity_Folder with its id and name; a
 * failed request and an answer without records look the same to the caller.
 */
#include "service/parser_collect_folder.h"

#include "database/entity_folder.h"
#include "service/answerwalker.h"
#include "service/servicerequest.h"

QList<Entity_Folder *> *parser_collect_folder::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    return answer.ok ? readAnswer(answer.body) : new QList<Entity_Folder *>;
}

QList<Entity_Folder *> *parser_collect_folder::readAnswer(const QByteArray &body)
{
    return AnswerWalker::readRecordList<Entity_Folder>(
        body, QStringLiteral("PLANT"), [](Entity_Folder *folder, const QStringRef &name, const QString &text) {
            // Names must match in exact case, and a field not listed here is ignored.
            if (name == QLatin1String("ZJID"))
                folder->id = AnswerWalker::number64(text);
            else if (name == QLatin1String("ZJNAME"))
                folder->folder_name = text;
        });
}
