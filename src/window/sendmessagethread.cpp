/*
 * Sends one comment from a thread of its own. The constructor builds the request address, run()
 * requests it and emits the answer with the message, and the object then deletes itself. Posts
 * stay listed from construction to destruction, so waitForAll() can find them.
 */
#include "window/sendmessagethread.h"

#include <QDeadlineTimer>
#include <QList>
#include <QScopedPointer>
#include <QUrl>

#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "utility/globalvariables.h"

namespace {

QString value(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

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
    // Destroying a QThread that still runs aborts the program, so this blocks until run() has
    // returned.
    wait();
}

bool SendMessageThread::waitForAll(int timeoutMs)
{
    // One deadline covers all posts: of 3000 ms, a first post taking 2000 leaves 1000 for the
    // rest. A negative timeout becomes 0, since -1 would mean waiting forever.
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
    // Encoding each value keeps its own separators out of the query: "a&b" travels as "a%26b".
    return GlobalVariables::dj_music_comment_url_add + value(musicId) + QLatin1String("&playTime=") + value(playSecond)
        + QLatin1String("&HYid=") + value(homeId) + QLatin1String("&HYname=") + value(memberName)
        + QLatin1String("&PLtxt=") + value(message);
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
