/*
 * Reads a price answer into one flat list in which every record carries the quality of the section
 * it was found in. The section elements yield no records themselves; they only switch a running
 * value that the records after them take over. startParser fetches the body, readAnswer walks it,
 * and setField fills one field of a record at a time.
 */
#include "service/parser_download.h"

#include <QXmlStreamReader>

#include "service/answerwalker.h"
#include "service/entity_download_info.h"
#include "service/servicerequest.h"

namespace {

// The service writes the fields of a price record in either spelling.
void setField(Entity_Download_Info *info, const QStringRef &name, const QString &text)
{
    if (name == QLatin1String("ID") || name == QLatin1String("id"))
        info->ID = AnswerWalker::number(text);
    else if (name == QLatin1String("DJNAME") || name == QLatin1String("djname"))
        info->DJNAME = text;
    else if (name == QLatin1String("FILESIZE") || name == QLatin1String("filesize"))
        info->FILESIZE = text;
    else if (name == QLatin1String("tuiJian") || name == QLatin1String("tuijian"))
        info->tuiJian = text;
    else if (name == QLatin1String("downBi") || name == QLatin1String("downbi"))
        info->downBi = text;
    else if (name == QLatin1String("downCount"))
        info->downCount = text;
    else if (name == QLatin1String("pingPuTu"))
        info->pingPuTu = text;
}

} // namespace

QList<Entity_Download_Info *> *parser_download::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    return answer.ok ? readAnswer(answer.body) : new QList<Entity_Download_Info *>;
}

QList<Entity_Download_Info *> *parser_download::readAnswer(const QByteArray &body)
{
    auto *list = new QList<Entity_Download_Info *>;
    // Starts at 0, so a record that comes before any section element counts as "down320".
    int quality = 0;
    QXmlStreamReader xml(body);
    AnswerWalker::forEachElement(xml, [&](const QStringRef &name) {
        // The value holds until the next section element: "down64" with two records followed by
        // "downSQ" with one gives the qualities 1, 1 and 2.
        if (name == QLatin1String("down320")) {
            quality = 0;
        } else if (name == QLatin1String("down64")) {
            quality = 1;
        } else if (name == QLatin1String("downSQ")) {
            quality = 2;
        } else if (name == QLatin1String("PLANT") || name == QLatin1String("plant")) {
            // The record ends at the end tag spelt like its own start tag.
            const QString record = name.toString();
            auto *info = new Entity_Download_Info;
            info->quality = quality;
            list->append(info);
            AnswerWalker::readRecord(xml, record, [info](const QStringRef &field, const QString &text) {
                setField(info, field, text);
            });
            // A record read to its end leaves the reader on its own end tag. Comparing the name as
            // well keeps the end tag of some inner element from passing for the end of the record.
            info->cutShort = !(xml.isEndElement() && xml.name() == record);
        }
    });
    return list;
}
