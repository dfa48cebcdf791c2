#include "player/playbackcontroller.h"

#include "database/databasemanager.h"
#include "player/mediaplayer.h"
#include "player/musiccachetrimmer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/playmode.h"

PlaybackController::PlaybackController(MediaPlayer *player, QObject *parent)
    : QObject(parent)
    , m_player(player)
    , m_lists(player ? player->playListManager() : nullptr)
    , m_core(player ? player->soundCore() : nullptr)
{
    if (m_player)
        m_player->setRepeatable(playMode() == PlayRepeatOne);
    connect(&m_trimWatcher, &QFutureWatcher<QStringList>::finished, this, &PlaybackController::trimFinished);
    // The engine asks for the current track when resume finds nothing to
    // resume (the track ended or failed meanwhile).
    if (m_core)
        connect(m_core, &SoundCore::signal_paused_replay, this, &PlaybackController::play);
    // Next, previous and a track's end start tracks without the rule: the
    // quality must already fit whoever is signed in when they do.
    connect(MemberSession::instance(), &MemberSession::changed, this, &PlaybackController::retakeQualityRights);
}

PlaybackController::~PlaybackController()
{
    m_trimWatcher.disconnect(this);
    m_jobs.close(0);
}

int PlaybackController::playMode() const
{
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    return setting ? setting->playmode : PlayInOrder;
}

void PlaybackController::playLastList()
{
    if (!m_player || !m_lists)
        return;
    m_player->stop();
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    m_lists->readCurrentPlayLists(store ? store->getLastPlayMusicList() : QList<PlayListItem *>(), QString());
    play();
}

void PlaybackController::applyQualityRule()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    if (!setting || !member)
        return;
    if (GlobalVariables::shownVIP == 0 && member->HYVIP == QLatin1String("1")) {
        GlobalVariables::shownVIP = 1;
        emit vipNoticeWanted();
        setting->playing_music_type = QStringLiteral("320k");
        setting->current_music_type = QStringLiteral("320k");
    } else if (member->HYVIP == QLatin1String("0")) {
        setting->playing_music_type = QStringLiteral("64k");
        setting->current_music_type = QStringLiteral("64k");
    }
}

void PlaybackController::retakeQualityRights()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    if (!setting || MemberSession::instance()->member().HYVIP == QLatin1String("1"))
        return;
    // The media servers ask nobody who listens: high quality left set after
    // a VIP signed out would stream to whoever comes next.
    setting->playing_music_type = QStringLiteral("64k");
    // The track that sounds goes on as it was started, and the bar keeps
    // showing its quality; the next start records its own.
    const Qmmp::State state = m_core ? m_core->state() : Qmmp::Stopped;
    if (state != Qmmp::Playing && state != Qmmp::Paused && state != Qmmp::Buffering)
        setting->current_music_type = QStringLiteral("64k");
}

void PlaybackController::play()
{
    applyQualityRule();
    const Qmmp::State state = m_core ? m_core->state() : Qmmp::Stopped;
    if (state == Qmmp::Buffering)
        return;
    if (state == Qmmp::Playing) {
        m_core->pause();
        return;
    }
    if (m_player)
        m_player->play(-1);
    // Only now are the files the engine uses those of the track starting.
    trimCache();
}

void PlaybackController::replay()
{
    if (!m_player || !m_lists)
        return;
    m_player->stop();
    m_lists->activatePlayList(m_lists->selectedPlayList());
    play();
}

void PlaybackController::playShownList()
{
    emit shownListStarting();
    replay();
}

bool PlaybackController::playShownRow(int row)
{
    PlayListModel *shown = m_lists ? m_lists->selectedPlayList() : nullptr;
    if (row < 0 || !shown || !shown->setCurrent(row))
        return false;
    playShownList();
    return true;
}

void PlaybackController::pause()
{
    if (m_core)
        m_core->pause();
}

void PlaybackController::stop()
{
    if (m_player)
        m_player->stop();
}

void PlaybackController::next()
{
    if (playMode() == PlayRepeatOne) {
        replay();
        return;
    }
    if (m_player)
        m_player->next();
}

void PlaybackController::previous()
{
    if (m_player)
        m_player->previous();
}

void PlaybackController::nextInPlayingList()
{
    if (m_player)
        m_player->next();
}

void PlaybackController::restartCurrent()
{
    if (!m_player)
        return;
    m_player->play(-1);
    trimCache();
}

void PlaybackController::playSample(const QString &address, const QString &length)
{
    if (!m_core || address.isEmpty())
        return;
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    Qmmp::setPlayingType(setting ? setting->current_music_type : QStringLiteral("64k"));
    // Music type 1: a stream of the service, with no local copy to size.
    m_core->setMetaData(QString(), length, 1, address);
    m_core->m_localFileSize = 0;
    m_core->play(address, false, 0);
    trimCache();
}

void PlaybackController::pauseOrResume()
{
    if (!m_core)
        return;
    if (m_core->state() == Qmmp::Playing)
        m_core->pause();
    else
        m_core->paused_replay();
}

void PlaybackController::storePlayMode(int mode)
{
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->playmode = mode;
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("playmode"), QString::number(mode));
}

void PlaybackController::setPlayMode(int mode)
{
    if (mode < PlayInOrder || mode > PlayRepeatOne)
        return;
    // The list manager looks at the stored mode, so it is written first.
    storePlayMode(mode);
    if (m_lists) {
        if (mode == PlayInOrder)
            m_lists->setRepeatableList(true);
        else if (mode == PlayShuffled)
            m_lists->setShuffle(true);
    }
    if (m_player)
        m_player->setRepeatable(mode == PlayRepeatOne);
    emit playModeChanged(mode);
}

bool PlaybackController::trimCache()
{
    if (m_trimWatcher.isRunning())
        return false;
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    const QString folder = GlobalVariables::folder_root_music_cache;
    if (folder.isEmpty())
        return false;
    // Read here, on the GUI thread, where the settings and the engine live.
    const qint64 limit = MusicCacheTrimmer::limitBytes(setting && setting->auto_cache,
                                                       setting ? setting->auto_cache_size : 0);
    const QSet<QString> inUse = MusicCacheTrimmer::engineFiles(folder);
    return m_jobs.start(&m_trimWatcher, [folder, limit, inUse] { return MusicCacheTrimmer::trim(folder, limit, inUse); });
}

void PlaybackController::trimFinished()
{
    m_lastTrimmed = m_trimWatcher.result();
    emit cacheTrimmed(m_lastTrimmed);
}

bool PlaybackController::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}
