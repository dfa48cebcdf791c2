#include "downloads/downloaddialog.h"

#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"

DownloadDialog::DownloadDialog(QWidget *parent)
    : DropShadowDialog(parent)
{
    resize(480, 360);
}

DownloadDialog::~DownloadDialog() = default;

void DownloadDialog::reloadCenter(Entity_Music *music)
{
    m_music.reset(music);
}

void DownloadDialog::reloadCenter(PlayListItem *item)
{
    if (item)
        m_music.reset(TrackConversion::musicFromItem(*item));
}
