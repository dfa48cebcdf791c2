/*
 * Reads the answer to a purchase into one record that combines single values with a list of
 * download addresses. startParser fetches the body and readAnswer walks it, choosing by element
 * name: outcome and balance values go straight into the request record, while each track record
 * adds an entry to its urls list.
 */
#include "service/parser_download_real.h"

#include <QXmlStreamReader>

#include "service/answerwalker.h"
#include "service/entity_download_req.h"
#include "service/servicerequest.h"

Entity_Download_Req *parser_download_real::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    // A failed request gives a fresh record instead of null, so callers have to look at its
    // contents to learn the outcome.
    return answer.ok ? readAnswer(answer.body) : new Entity_Download_Req;
}

Entity_Download_Req *parser_download_real::readAnswer(const QByteArray &body)
{
    auto *req = new Entity_Download_Req;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    AnswerWalker::forEachElement(xml, [&](const QStringRef &name) {
        // Values outside the track records; a later one replaces an earlier.
        if (name == QLatin1String("backValue")) {
            req->backValue = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("backInfo")) {
            req->backInfo = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("JinBi")) {
            req->JinBi = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("DJbi")) {
            req->DJbi = AnswerWalker::readValue(xml);
        } else if (name == QLatin1String("HYVIP")) {
            req->HYVIP = AnswerWalker::readValue(xml);
        } else if (name == record) {
            auto *url = new Entity_Download_Url;
            // urls is used without a check, so a new Entity_Download_Req must come with its list
            // already made.
            req->urls->append(url);
            AnswerWalker::readRecord(xml, record, [url](const QStringRef &field, const QString &text) {
                // A field missing from the answer leaves its member as the new entry had it.
                if (field == QLatin1String("ID"))
                    url->ID = AnswerWalker::number(text);
                else if (field == QLatin1String("DJNAME"))
                    url->DJNAME = text;
                else if (field == QLatin1String("FILESIZE"))
                    url->FILESIZE = text;
                else if (field == QLatin1String("downloadURL"))
                    url->downloadURL = text;
            });
        }
    });
    return req;
}
