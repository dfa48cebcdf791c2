#include "service/sendmessagethread.h"

#include <QDeadlineTimer>
#include <QList>
#include <QScopedPointer>

#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/servicequery.h"

namespace {

// The posts made and not yet destroyed; GUI thread only.
QList<SendMessageThread *> &posts()
{
    static QList<SendMessageThread *> made;
    return made;
}

} // namespace

SendMessageThread::SendMessageThread(const QString &message, const QString &musicId, const QString &playSecond,
                                     const QString &homeId, const QString &memberName, QObject *parent)
    : QThread(parent)
    , m_message(message)
    , m_address(requestAddress(musicId, playSecond, homeId, memberName, message))
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    posts().append(this);
}

SendMessageThread::~SendMessageThread()
{
    posts().removeOne(this);
    wait();
}

bool SendMessageThread::waitForAll(int timeoutMs)
{
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    bool allEnded = true;
    const QList<SendMessageThread *> running = posts();
    for (SendMessageThread *post : running)
        allEnded = post->wait(deadline) && allEnded;
    return allEnded;
}

QString SendMessageThread::requestAddress(const QString &musicId, const QString &playSecond, const QString &homeId,
                                          const QString &memberName, const QString &message)
{
    // Built where every other request is, so that the member name gets the
    // one escaping the service reads; an id or second that is not a decimal
    // number gives no address and so no post.
    return ServiceQuery::commentAdd(musicId, playSecond, homeId, memberName, message);
}

void SendMessageThread::run()
{
    parser_collect_action reader;
    QScopedPointer<Entity_Result> answer(reader.startParser(m_address));
    if (answer)
        emit sendMessageThreadSignal(answer->backValue, answer->backInfo, m_message);
    else
        emit sendMessageThreadSignal(QString(), QString(), m_message);
}
