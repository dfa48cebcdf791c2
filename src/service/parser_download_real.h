#pragma once

#include <QByteArray>
#include <QString>

struct Entity_Download_Req;

// Reads the answer to a purchase: its outcome, the member's new balances
// and VIP state, and where to download each bought track.
//
// Threads: runs on a pool job of the download dialogs; one object per
// request.
class parser_download_real
{
public:
    // Always a new record, owned by the caller; after a failed request its
    // texts are empty and its address list is empty.
    Entity_Download_Req *startParser(QString url);

    static Entity_Download_Req *readAnswer(const QByteArray &body);
};
