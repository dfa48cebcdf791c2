/*
 * Fetches the station list, returns it to the caller and writes each station to the local database
 * on the way. startParser supplies the database step as a callback, so readAnswer itself needs no
 * database and can be run with any other store function.
 */
#include "service/parser_radio.h"

#include "database/databasemanager.h"
#include "database/entity_radio.h"
#include "service/answerwalker.h"
#include "service/servicerequest.h"
#include "utility/globalvariables.h"

QList<Entity_Radio *> *parser_radio::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    if (!answer.ok)
        return new QList<Entity_Radio *>;
    // May be null; the stations are then still returned, just not stored.
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    return readAnswer(answer.body, [store](Entity_Radio *radio) {
        // A station already stored keeps its row; the answer is not needed.
        if (store)
            store->insertRadioList(radio);
    });
}

QList<Entity_Radio *> *parser_radio::readAnswer(const QByteArray &body, const std::function<void(Entity_Radio *)> &store)
{
    auto *list = new QList<Entity_Radio *>;
    AnswerWalker::readRecords<Entity_Radio>(
        body, QStringLiteral("PLANT"),
        [](Entity_Radio *radio, const QStringRef &name, const QString &text) {
            if (name == QLatin1String("ID"))
                radio->RID = AnswerWalker::number(text);
            else if (name == QLatin1String("ZZname"))
                radio->ZZname = text;
            else if (name == QLatin1String("imgURL"))
                radio->imgURL = text;
            else if (name == QLatin1String("SCcount"))
                radio->SCcount = AnswerWalker::number(text);
        },
        [list, &store](Entity_Radio *radio) {
            // The list owns the record and store only borrows it for the call, so store must not
            // delete it: the same pointer goes back to the caller.
            list->append(radio);
            store(radio);
        });
    return list;
}
