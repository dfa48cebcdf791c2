#pragma once

#include <QByteArray>
#include <QString>

struct Entity_Userinfo;

// Reads the answer to a sign-in or a registration into a member record.
// The caller builds the whole address; member name and password go
// through Util::encodeUrlString (ServiceQuery::login / registration).
//
// Threads: runs on the calling thread (the sign-in dialogs call it on the
// GUI thread, the automatic sign-in from a pool job); one object per
// request, nothing shared between requests.
class parser_login
{
public:
    // A new record from the answer's last "CATALOG", owned by the caller;
    // null when the request failed or the answer holds no "CATALOG".
    Entity_Userinfo *startParser(QString url);

    // The walk alone, on an answer already at hand.
    static Entity_Userinfo *readAnswer(const QByteArray &body);
};
