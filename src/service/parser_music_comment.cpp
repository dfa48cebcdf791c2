#include "service/parser_music_comment.h"

#include "service/answerwalker.h"
#include "service/entity_comment.h"
#include "service/servicerequest.h"
#include "utility/globalvariables.h"

parser_music_comment::~parser_music_comment()
{
    deleteComments(m_comments);
}

void parser_music_comment::startParser(QString url)
{
    deleteComments(m_comments);
    m_comments = nullptr;
    const ServiceAnswer answer = ServiceRequest::get(url);
    if (answer.ok)
        m_comments = readAnswer(answer.body);
}

parser_music_comment::CommentMap *parser_music_comment::takeComments()
{
    CommentMap *comments = m_comments;
    m_comments = nullptr;
    return comments;
}

parser_music_comment::CommentMap *parser_music_comment::readAnswer(const QByteArray &body)
{
    auto *map = new CommentMap;
    AnswerWalker::readRecords<Entity_Comment>(
        body, QStringLiteral("PLANT"),
        [](Entity_Comment *comment, const QStringRef &name, const QString &text) {
            if (name == QLatin1String("HYID"))
                comment->HYID = text;
            else if (name == QLatin1String("PLTXT"))
                comment->PLTXT = text;
            else if (name == QLatin1String("playTime"))
                comment->playTime = text;
        },
        [map](Entity_Comment *comment) { fileComment(map, comment); });
    return map;
}

void parser_music_comment::fileComment(CommentMap *map, Entity_Comment *comment)
{
    // Comments of one second may be spread over the answer (5, 7, 5): each
    // joins the second's group, so none is lost behind a later run.
    QList<Entity_Comment *> *&group = (*map)[comment->playTime];
    if (!group)
        group = new QList<Entity_Comment *>;
    group->append(comment);
}

void parser_music_comment::deleteComments(CommentMap *map)
{
    if (!map)
        return;
    for (QList<Entity_Comment *> *group : qAsConst(*map)) {
        qDeleteAll(*group);
        delete group;
    }
    delete map;
}

bool parser_music_comment::installComments(CommentMap *comments, const QString &fetchedFor, const QString &playing)
{
    if (!comments)
        return false;
    if (fetchedFor.isEmpty() || fetchedFor != playing) {
        deleteComments(comments);
        return false;
    }
    if (!GlobalVariables::g_CommentList)
        GlobalVariables::g_CommentList = new CommentMap;
    // The map object itself stays: the player bar and the bottom bar reach
    // it through the global pointer. What it held goes with `comments`.
    GlobalVariables::g_CommentList->swap(*comments);
    deleteComments(comments);
    return true;
}
