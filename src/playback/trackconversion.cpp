/*
 * Copies a track field by field between the store's record and a list item, with numbers crossing
 * as decimal text. Each direction allocates a new object that the caller must take over, and
 * leaves its source unchanged. The two field lists have to be kept in step: a field added to one
 * only is lost on a round trip.
 */
#include "playback/trackconversion.h"

#include <climits>

#include "playback/entity_music.h"
#include "playback/playlistitem.h"

PlayListItem *TrackConversion::itemFromMusic(const Entity_Music &music)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Id, QString::number(music.id));
    item->setValue(PlayListItem::MusicId, QString::number(music.musicid));
    item->setValue(PlayListItem::Name, music.name);
    item->setValue(PlayListItem::PlayTime, music.playtime);
    item->setValue(PlayListItem::FileSize, music.filesize);
    item->setValue(PlayListItem::UploadHy, music.uploadhy);
    item->setValue(PlayListItem::DownDjbi, music.downdjbi);
    item->setValue(PlayListItem::TuiJian, music.TuiJian);
    item->setValue(PlayListItem::Status, music.status);
    // The address goes under UploadUrl, which url() reads; the engine's own key Url is not set
    // here.
    item->setValue(PlayListItem::UploadUrl, music.upload_url);
    item->setValue(PlayListItem::LocalUrl, music.local_url);
    item->setValue(PlayListItem::LocalFolder, music.local_folder);
    item->setValue(PlayListItem::Format, music.format);
    // Album, like SortKey below, is set to empty text, not taken from the record. musicFromItem()
    // reads neither, so text put there later does not get back into a record.
    item->setValue(PlayListItem::Album, QString());
    item->setValue(PlayListItem::MusicKey, music.musickey);
    item->setValue(PlayListItem::Ding, music.ding);
    item->setValue(PlayListItem::Cai, music.cai);
    item->setValue(PlayListItem::MusicType, QString::number(music.MusicType));
    item->setValue(PlayListItem::HYhomeID, music.HYhomeID);
    item->setValue(PlayListItem::SortKey, QString());
    item->setValue(PlayListItem::FileLength, QString::number(music.filelength));
    return item;
}

Entity_Music *TrackConversion::musicFromItem(const PlayListItem &item)
{
    auto *music = new Entity_Music;
    // An item without this key yields empty text, which toNumber() turns into 0.
    music->id = toNumber(item.value(PlayListItem::Id));
    music->musicid = toNumber(item.value(PlayListItem::MusicId));
    music->name = item.value(PlayListItem::Name);
    music->playtime = item.value(PlayListItem::PlayTime);
    music->filesize = item.value(PlayListItem::FileSize);
    music->uploadhy = item.value(PlayListItem::UploadHy);
    music->downdjbi = item.value(PlayListItem::DownDjbi);
    music->TuiJian = item.value(PlayListItem::TuiJian);
    music->status = item.value(PlayListItem::Status);
    music->upload_url = item.value(PlayListItem::UploadUrl);
    music->local_url = item.value(PlayListItem::LocalUrl);
    music->local_folder = item.value(PlayListItem::LocalFolder);
    music->format = item.value(PlayListItem::Format);
    music->musickey = item.value(PlayListItem::MusicKey);
    music->ding = item.value(PlayListItem::Ding);
    music->cai = item.value(PlayListItem::Cai);
    music->HYhomeID = item.value(PlayListItem::HYhomeID);
    // The music type is 0 or 1; a number too large for int is no type.
    const qint64 type = toNumber(item.value(PlayListItem::MusicType));
    // The range is checked on the 64-bit value before narrowing: "1" gives 1, while "3000000000"
    // exceeds INT_MAX and gives 0 instead of a wrapped number.
    music->MusicType = (type >= INT_MIN && type <= INT_MAX) ? int(type) : 0;
    music->filelength = toNumber(item.value(PlayListItem::FileLength));
    return music;
}

// Returns 0 for text that is empty, not wholly a number or beyond 64 bits: "42" gives 42, "" and
// "12abc" give 0. A caller cannot tell such text from a real "0".
qint64 TrackConversion::toNumber(const QString &text)
{
    bool ok = false;
    // The fixed base 10 keeps leading zeros harmless: "010" is 10, not octal 8.
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}
