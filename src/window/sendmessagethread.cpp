#include "window/sendmessagethread.h"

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

} // namespace

SendMessageThread::SendMessageThread(const QString &message, const QString &musicId, const QString &playSecond,
                                     const QString &homeId, const QString &memberName, QObject *parent)
    : QThread(parent)
    , m_message(message)
    , m_musicId(musicId)
    , m_playSecond(playSecond)
    , m_homeId(homeId)
    , m_memberName(memberName)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

SendMessageThread::~SendMessageThread()
{
    wait();
}

QString SendMessageThread::requestAddress(const QString &musicId, const QString &playSecond, const QString &homeId,
                                          const QString &memberName, const QString &message)
{
    return GlobalVariables::dj_music_comment_url_add + value(musicId) + QLatin1String("&playTime=") + value(playSecond)
        + QLatin1String("&HYid=") + value(homeId) + QLatin1String("&HYname=") + value(memberName)
        + QLatin1String("&PLtxt=") + value(message);
}

void SendMessageThread::run()
{
    parser_collect_action reader;
    QScopedPointer<Entity_Result> answer(
        reader.startParser(requestAddress(m_musicId, m_playSecond, m_homeId, m_memberName, m_message)));
    if (answer)
        emit sendMessageThreadSignal(answer->backValue, answer->backInfo, m_message);
    else
        emit sendMessageThreadSignal(QString(), QString(), m_message);
}
