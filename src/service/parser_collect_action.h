#pragma once

#include <QByteArray>
#include <QString>

struct Entity_Result;

// Reads the answer to a one-shot action (favourites and folders, station
// and uploader collection, votes, popularity and listen counts, the
// computer's id, a posted comment) into a result record.
//
// Threads: runs on the calling thread (pool jobs, the comment-post thread);
// several may run at once, each with its own record.
class parser_collect_action
{
public:
    // A new record from the answer's last "CATALOG", owned by the caller;
    // null when the request failed or the answer holds no "CATALOG".
    Entity_Result *startParser(QString url);

    static Entity_Result *readAnswer(const QByteArray &body);
};
