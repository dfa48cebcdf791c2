#pragma once

#include <QString>

// One bought track of a purchase answer and where to fetch it.
struct Entity_Download_Url
{
    int ID = 0;
    QString DJNAME;
    QString FILESIZE;
    QString downloadURL;
};
