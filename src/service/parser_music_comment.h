#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

struct Entity_Comment;

// Reads the on-screen comments of a track and files them by the play second
// at which they show.
//
// The comments are filed into a map of the reader's own, never straight
// into GlobalVariables::g_CommentList: the GUI thread reads that map on every
// position tick and the player empties it at each track, so the comment
// thread hands its map over (takeComments, then a queued signal) and the GUI
// thread installs it with installComments, only if the track it was fetched
// for is still the one playing. A late answer for an earlier track is
// dropped instead of showing that track's comments.
//
// Threads: startParser runs on the comment thread; installComments only on
// the GUI thread. One object per request.
class parser_music_comment
{
public:
    // Play second as decimal text -> the comments of that second in answer
    // order. The map owns its lists and the records in them.
    using CommentMap = QMap<QString, QList<Entity_Comment *> *>;

    parser_music_comment() = default;
    ~parser_music_comment();
    parser_music_comment(const parser_music_comment &) = delete;
    parser_music_comment &operator=(const parser_music_comment &) = delete;

    // Fetches and files the comments. After a failed request there is no
    // map to hand over.
    void startParser(QString url);

    // The filed comments of the last request, ownership to the caller; null
    // when the request failed or the map was taken already.
    CommentMap *takeComments();

    // The walk alone: a new map (possibly empty), owned by the caller.
    static CommentMap *readAnswer(const QByteArray &body);

    // Adds comment to the group of its second, after the comments filed
    // there before, starting the group when the second has none yet.
    static void fileComment(CommentMap *map, Entity_Comment *comment);

    // Deletes a map with its lists and records.
    static void deleteComments(CommentMap *map);

    // GUI thread: when fetchedFor names the track still playing, the
    // comments replace those of GlobalVariables::g_CommentList (which is
    // made when missing) and true is returned; otherwise they are deleted.
    // Takes ownership of comments in both cases.
    static bool installComments(CommentMap *comments, const QString &fetchedFor, const QString &playing);

private:
    CommentMap *m_comments = nullptr;
};
