#include "service/parser_chunshao.h"

#include "service/answerwalker.h"
#include "service/entity_chunshao.h"
#include "service/servicerequest.h"

parser_chunshao::parser_chunshao(QObject *parent)
    : QObject(parent)
{
    // The list crosses to the GUI thread in a queued signal; the name is the
    // one the signal's signature normalises to.
    qRegisterMetaType<QList<Entity_ChunShao *> *>("QList<Entity_ChunShao*>*");
}

void parser_chunshao::startParser(QString url)
{
    const ServiceAnswer answer = ServiceRequest::get(url);
    emit dataReady(answer.ok ? readAnswer(answer.body) : new QList<Entity_ChunShao *>);
}

QList<Entity_ChunShao *> *parser_chunshao::readAnswer(const QByteArray &body)
{
    return AnswerWalker::readRecordList<Entity_ChunShao>(
        body, QStringLiteral("PLANT"), [](Entity_ChunShao *segment, const QStringRef &name, const QString &text) {
            if (name == QLatin1String("showTime"))
                segment->showTime = text;
            else if (name == QLatin1String("CQsecond"))
                segment->CQsecond = text;
            else if (name == QLatin1String("QSmusicName"))
                segment->QSmusicName = text;
        });
}
