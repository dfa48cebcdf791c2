#pragma once

#include <QList>
#include <QMutex>
#include <QString>

class FakeService;

// The listeners' on-screen comments of the demo tracks, their comment
// pages, the share page and the pieces of the demo's mix: a few comments
// come with the demo, and the ones a member posts join them for as long as
// the demo service runs, so that a post shows again when the track is
// played the next time.
//
// Installed on the main thread; the service thread answers (under the
// lock) from then on.
class DemoComments
{
public:
    explicit DemoComments(FakeService &service);
    DemoComments(const DemoComments &) = delete;
    DemoComments &operator=(const DemoComments &) = delete;

    void install();

    // The longest comment the demo takes, in characters; longer ones are
    // refused with a message, as the online service does.
    static int maxLength();

    // The comments a track has now.
    int countOf(const QString &musicId) const;

private:
    struct Comment
    {
        QString musicId;
        QString second;
        QString homeId;
        QString member;
        QString text;
    };

    QList<Comment> commentsOf(const QString &musicId) const;

    FakeService &m_service;
    mutable QMutex m_lock;
    QList<Comment> m_comments;
};
