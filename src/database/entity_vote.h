#pragma once

#include <QString>

// The cached vote counts of one track (table "music_dingcai"). Every field is
// text as the service's answers give it; the table stores the counters as
// numbers.
struct Entity_Vote
{
    QString musicid;
    QString tuiJian;       // the service's recommendation value; not stored
    QString ding;          // likes
    QString cai;           // dislikes
    QString renqi;         // listens
    QString download;      // downloads
    QString n1;            // "1" when the member voted on update_date
    QString n2;
    QString n3;
    QString update_date;   // "yyyy-MM-dd"
};
