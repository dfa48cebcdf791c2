#pragma once

#include <QString>

// One on-screen comment of the playing track. The answer fills HYID, PLTXT
// and playTime; the other texts are carried empty.
struct Entity_Comment
{
    QString PLID;
    QString HYID;          // poster's member id
    QString HYname;
    QString PLTXT;         // the comment text
    QString PLdate;
    QString musicID;
    QString homeImg;
    QString playTime;      // play second at which it shows, decimal text
};
