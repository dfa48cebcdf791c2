#include "service/parser_collect_folder.h"

#include <QXmlStreamReader>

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
    auto *list = new QList<Entity_Folder *>;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != record)
            continue;
        auto *folder = new Entity_Folder;
        list->append(folder);
        AnswerWalker::readRecord(xml, record, [folder](const QStringRef &name, const QString &text) {
            if (name == QLatin1String("ZJID"))
                folder->id = AnswerWalker::number(text);
            else if (name == QLatin1String("ZJNAME"))
                folder->folder_name = text;
        });
    }
    return list;
}
