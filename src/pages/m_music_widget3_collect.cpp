// The favourites side of the my-music page: cloud folders, their tracks and
// the commands on them. Until the favourites commands are built, the tab
// shows the not-signed-in block or an empty list (loadCollectList) and
// these slots leave everything as it is.

#include "pages/m_music_widget3.h"

void M_Music_Widget3::addCollectMusic(QString)
{
}

void M_Music_Widget3::GetCollectFolderMusicData(qint64)
{
}

void M_Music_Widget3::act_Collect_Create(QString, QString, QString)
{
}

void M_Music_Widget3::act_Collect_Delete()
{
}

void M_Music_Widget3::act_Collect_Clear()
{
}

void M_Music_Widget3::act_Collect_Share()
{
}

void M_Music_Widget3::slot_Act_CreateInternetList()
{
}

void M_Music_Widget3::slot_Act_RenameInternetList()
{
}

void M_Music_Widget3::slot_Act_AddInternetCollect(QString)
{
}

void M_Music_Widget3::slot_Act_DeleteInternetList()
{
}

void M_Music_Widget3::slot_Act_DownloadInternetList()
{
}

void M_Music_Widget3::slot_MoveCollect_Clicked(int, int, int)
{
}

void M_Music_Widget3::slot_Collect_Clicked(int, int, int)
{
}

void M_Music_Widget3::slot_Download_Clicked(int)
{
}

void M_Music_Widget3::slot_DeleteCollect_Clicked(int)
{
}

void M_Music_Widget3::handleGetCollectFolderData()
{
}

void M_Music_Widget3::handleGetCollectFolderMusicData()
{
}
