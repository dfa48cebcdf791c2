#pragma once

#include <QString>
#include <QThread>

#include "service/parser_music_comment.h"

// Fetches the on-screen comments of one track into a map of its own. The
// map is handed over by takeComments() on the GUI thread after
// getPopMessageThreadSignal() has arrived there; the thread never touches
// GlobalVariables::g_CommentList, which the GUI thread reads on every
// position tick.
//
// Threads: run() on the thread; the constructor, takeComments() and the
// destructor on the GUI thread (the player deletes it after its run).
class GetPopMessageThread : public QThread
{
    Q_OBJECT
public:
    explicit GetPopMessageThread(const QString &musicId, QObject *parent = nullptr);
    ~GetPopMessageThread() override;

    QString musicId() const;
    // The fetched comments, owned by the caller; null when the request
    // failed or they were taken already. Only after the run has ended.
    parser_music_comment::CommentMap *takeComments();

signals:
    void getPopMessageThreadSignal();

protected:
    void run() override;

private:
    const QString m_musicId;
    parser_music_comment::CommentMap *m_comments = nullptr;
};
