/*
 * Reads one page of tracks together with the two counts that describe the whole list. startParser
 * resets the counts and fetches the body; readAnswer then walks it once, turning track records
 * into list entries and a "pages" block into the count members. setTrackField holds the mapping
 * from field name to track member and is static, so it can be used without a reader object.
 * readAnswer does not reset the counts itself.
 */
#include "service/parser_collect_music.h"

#include <QXmlStreamReader>

#include "playback/entity_music.h"
#include "service/answerwalker.h"
#include "service/servicerequest.h"

void parser_collect_music::setTrackField(Entity_Music *music, const QStringRef &name, const QString &text)
{
    if (name == QLatin1String("ID")) {
        // The key is the id's own decimal text, so "0042" and "42" are the
        // same track, and text that is not a number is track 0.
        music->musicid = AnswerWalker::number64(text);
        music->musickey = QString::number(music->musicid);
        music->MusicType = 0;
    } else if (name == QLatin1String("DJNAME")) {
        // One text fills both members, so name and djname are equal after reading.
        music->name = text;
        music->djname = text;
    } else if (name == QLatin1String("PLAYURL")) {
        music->upload_url = text;
    } else if (name == QLatin1String("TIME")) {
        music->playtime = text;
    } else if (name == QLatin1String("FILESIZE")) {
        music->filesize = text;
    } else if (name == QLatin1String("UPLOADHY")) {
        music->uploadhy = text;
    } else if (name == QLatin1String("tuiJian")) {
        music->TuiJian = text;
    } else if (name == QLatin1String("HYhomeID")) {
        music->HYhomeID = text;
    } else if (name == QLatin1String("Ding")) {
        music->ding = text;
    } else if (name == QLatin1String("Cai")) {
        music->cai = text;
    }
}

QList<Entity_Music *> *parser_collect_music::startParser(QString url)
{
    // Reset before the request, so that neither a failed request nor an answer without "pages"
    // leaves the counts of an earlier one.
    pagecount = 1;
    recordcount = 0;
    const ServiceAnswer answer = ServiceRequest::get(url);
    if (!answer.ok)
        return new QList<Entity_Music *>;
    return readAnswer(answer.body);
}

QList<Entity_Music *> *parser_collect_music::readAnswer(const QByteArray &body)
{
    auto *list = new QList<Entity_Music *>;
    QXmlStreamReader xml(body);
    const QString record = QStringLiteral("PLANT");
    AnswerWalker::forEachElement(xml, [&](const QStringRef &element) {
        if (element == record) {
            auto *music = new Entity_Music;
            // The record joins the list before its fields are read, so the list already owns it
            // however the reading ends.
            list->append(music);
            AnswerWalker::readRecord(xml, record, [music](const QStringRef &field, const QString &text) {
                setTrackField(music, field, text);
            });
        } else if (element == QLatin1String("pages")) {
            // The service writes this block as
            // <pages><pagecount>n</pagecount><recordcount>m</recordcount></pages>
            // and the counts are taken by position in exactly that layout; in
            // any other layout a count not found keeps its start value.
            xml.readNext();
            // Copied into a string because name() only refers to the reader's own data, which the
            // next readNext() replaces.
            const QString first = xml.name().toString();
            xml.readNext();
            if (first == QLatin1String("pagecount"))
                pagecount = AnswerWalker::number(xml.text().toString());
            // From the text of the first count, one step reaches </pagecount> and the next reaches
            // <recordcount>.
            xml.readNext();
            xml.readNext();
            const QString second = xml.name().toString();
            xml.readNext();
            if (second == QLatin1String("recordcount"))
                recordcount = AnswerWalker::number(xml.text().toString());
        }
    });
    return list;
}
