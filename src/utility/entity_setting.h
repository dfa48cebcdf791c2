#pragma once

#include <QString>

// The one settings row in memory. Every field but current_music_type mirrors
// the column of the same name in table "setting". A new record holds 0, false
// and empty text everywhere; the no-row values are applied by the reader.
struct Entity_Setting
{
    int version = 0;
    QString currentuser_name;
    QString password;                 // plain here, enciphered in the table
    int autologin = 0;
    QString skin_name;
    QString eq_name;
    int opacity = 0;
    QString playing_music_type;
    QString current_music_type;       // no column: quality of the playing track
    bool login_start = false;
    bool close_exit = false;
    int news_showing = 0;
    bool auto_start = false;
    bool default_player = false;
    bool voice_option = false;
    int option_in = 0;
    int option_out = 0;
    QString download_folder;
    QString cache_folder;
    bool auto_cache = false;
    int auto_cache_size = 0;
    int download_thread_count = 0;
    int voice_volumn = 0;
    int mute = 0;
    int days = 0;
    int playmode = 0;                 // a PlayMode once read
    QString pid;
    QString key_set_ver;
    QString lastlogindate;
    bool vipexpirealert = false;
    QString lastvipmentiondate;
    int downloaded64kcount = 0;
    QString downloadeddate;
    int lasttab = 0;
    qint64 lasttab_id = 0;
    int lasttab_musicid = 0;
};
