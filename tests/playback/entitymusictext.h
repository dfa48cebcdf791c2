#pragma once

#include <QStringList>

#include "playback/entity_music.h"

// Every field of a record in one line, so that a round trip compares whole
// records and a failure shows which field moved.
inline QString describeMusic(const Entity_Music &m)
{
    return QStringList{QString::number(m.id), QString::number(m.musicid), m.name, m.upload_url, m.local_url,
                       m.local_folder, m.playtime, m.filesize, m.uploadhy, m.downdjbi, m.TuiJian, m.HYhomeID, m.ding,
                       m.cai, m.djname, QString::number(m.MusicType), m.status, QString::number(m.thread_count),
                       QString::number(m.filelength), m.musickey, m.format}
        .join(QLatin1Char('|'));
}
