/*
 * Turns the answer to a sign-in or registration into one member record. startParser fetches the
 * address and readAnswer walks the body, with setField filling each record and a second callback
 * deciding which record survives. Callers must check for null before they read the outcome fields.
 */
#include "service/parser_login.h"

#include "service/answerwalker.h"
#include "service/servicerequest.h"
#include "utility/entity_userinfo.h"

namespace {

// Handles one field per call, so the order of fields is free and a repeated field overwrites the
// earlier text. For homeImg, "a/.jpg" is stored as an empty string while "a/7.jpg" is kept as it
// is.
void setField(Entity_Userinfo *user, const QStringRef &name, const QString &text)
{
    if (name == QLatin1String("HYname"))
        user->HYname = text;
    else if (name == QLatin1String("HYpwd"))
        user->HYpwd = text;
    else if (name == QLatin1String("HYVIP"))
        user->HYVIP = text;
    else if (name == QLatin1String("VIPdate"))
        user->VIPdate = text;
    else if (name == QLatin1String("DJbi"))
        user->DJbi = text;
    else if (name == QLatin1String("JinBi"))
        user->JinBi = text;
    else if (name == QLatin1String("homeImg"))
        // The service writes "/.jpg" for a member without a picture; an
        // address without a file name would only fetch an error page.
        user->homeImg = text.contains(QLatin1String("/.jpg")) ? QString() : text;
    else if (name == QLatin1String("homeID"))
        user->homeID = text;
    else if (name == QLatin1String("HYzhuchedate"))
        user->HYzhuchedate = text;
    else if (name == QLatin1String("backValue"))
        user->backValue = text;
    else if (name == QLatin1String("backInfo"))
        user->backInfo = text;
    else if (name == QLatin1String("DBweixin"))
        user->DBweixin = text;
}

} // namespace

Entity_Userinfo *parser_login::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    return answer.ok ? readAnswer(answer.body) : nullptr;
}

Entity_Userinfo *parser_login::readAnswer(const QByteArray &body)
{
    Entity_Userinfo *last = nullptr;
    AnswerWalker::readRecords<Entity_Userinfo>(body, QStringLiteral("CATALOG"), setField,
                                               [&last](Entity_Userinfo *user) {
                                                   // Only the last record counts; an earlier one is dropped.
                                                   delete last;
                                                   // From here last is the one record still alive;
                                                   // after the walk it passes to the caller.
                                                   last = user;
                                               });
    return last;
}
