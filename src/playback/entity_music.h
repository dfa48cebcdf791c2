#pragma once

#include <QString>

// One track as the service and the store describe it. A new record has every
// text empty and every number 0.
//
// The ids and the length are 64-bit: a local file's track key is a clock
// reading of thirteen or more digits that also serves as its id and musicid,
// and downloads may exceed 2 GiB.
struct Entity_Music
{
    qint64 id = 0;             // row id, or the position in a list read
    qint64 musicid = 0;        // service track id; a local file's track key
    QString name;
    QString upload_url;        // play address
    QString local_url;         // path of the downloaded file
    QString local_folder;      // folder (for a queued download: work file) of the download
    QString playtime;
    QString filesize;
    QString uploadhy;          // uploader's member name
    QString downdjbi;          // download price in coins
    QString TuiJian;           // recommendation class code
    QString HYhomeID;          // uploader's home id
    QString ding;              // likes
    QString cai;               // dislikes
    QString djname;            // the service's second copy of the name; never stored
    int MusicType = 0;         // 0 catalogue track, 1 path played directly
    QString status;
    int thread_count = 0;      // download threads, set by the download dialogs
    qint64 filelength = 0;     // bytes
    QString musickey;          // the track's local unique key
    QString format;            // quality word: "64k", "320k", "flac"
};
