#pragma once

#include <QString>

// One price record of a track in one quality.
struct Entity_Download_Info
{
    int ID = 0;            // track id
    QString DJNAME;        // title
    QString FILESIZE;      // size in MB, as text
    QString tuiJian;       // class code; picks the badge and purchase rules
    QString downBi;        // price in coins
    QString downCount;     // downloads so far
    QString pingPuTu;      // picture name, not shown
    int quality = 0;       // 0 "down320", 1 "down64", 2 "downSQ"
    // The answer broke off (cut short or malformed) inside this record: its
    // fields are the ones read before the break, its price maybe missing or
    // only the first digits of it.
    bool cutShort = false;
};
