#include "player/getpopmessagethread.h"

#include "utility/globalvariables.h"

GetPopMessageThread::GetPopMessageThread(const QString &musicId, QObject *parent)
    : QThread(parent)
    , m_musicId(musicId)
{
}

GetPopMessageThread::~GetPopMessageThread()
{
    wait();
    parser_music_comment::deleteComments(m_comments);
}

QString GetPopMessageThread::musicId() const
{
    return m_musicId;
}

parser_music_comment::CommentMap *GetPopMessageThread::takeComments()
{
    parser_music_comment::CommentMap *comments = m_comments;
    m_comments = nullptr;
    return comments;
}

void GetPopMessageThread::run()
{
    parser_music_comment reader;
    reader.startParser(QStringLiteral("%1%2").arg(GlobalVariables::dj_music_comment_url, m_musicId));
    m_comments = reader.takeComments();
    emit getPopMessageThreadSignal();
}
