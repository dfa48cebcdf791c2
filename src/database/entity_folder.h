#pragma once

#include <QString>
#include <QtGlobal>

// A local list (table "folder"), a download target folder (table
// "psyfolder": folder_name is the path, music_count stays 0) or one of the
// member's favourites folders on the service.
struct Entity_Folder
{
    // Service folder ids run past 32 bits.
    qint64 id = 0;
    QString folder_name;
    int music_count = 0;
};
