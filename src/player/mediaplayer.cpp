#include "player/mediaplayer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtDebug>

#include "database/databasemanager.h"
#include "database/storedfiles.h"
#include "playback/playlistitem.h"
#include "playback/sonviuisettings.h"
#include "player/getpopmessagethread.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "service/entity_comment.h"
#include "soundcore.h"
#include "transfer/phonelink/musicfilesenderserver.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

MediaPlayer *MediaPlayer::m_instance = nullptr;

namespace {

bool hasDrivePrefix(const QString &address)
{
    const QString upper = address.toUpper();
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (upper.contains(QLatin1Char(letter) + QLatin1String("://")))
            return true;
    }
    return false;
}

QString directPathQuality(const QString &address)
{
    if (address.contains(QLatin1String("/flac/")))
        return QStringLiteral("flac");
    if (address.contains(QLatin1String("/320k/")) || address.contains(QLatin1String("/device/")))
        return QStringLiteral("320k");
    return QStringLiteral("64k");
}

bool isInsideFolder(const QString &canonicalFile, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalFolder.isEmpty() && canonicalFile.startsWith(canonicalFolder + QLatin1Char('/'));
}

// A play address may be played as a local file only when it names a regular
// file that the program itself put there or recorded.
bool isTrustedLocalFile(const QString &address)
{
    const QFileInfo file(address);
    if (!file.isFile())
        return false;
    const QString canonical = file.canonicalFilePath();
    if (isInsideFolder(canonical, GlobalVariables::folder_root_music_flac)
        || isInsideFolder(canonical, GlobalVariables::folder_root_music_320k)
        || isInsideFolder(canonical, GlobalVariables::folder_root_music_64k))
        return true;
    return StoredFiles::isKnownLocalFile(GlobalVariables::g_databaseManager, address);
}

bool isDownloadedCopy(const QString &folder, const QString &fileName)
{
    return !folder.isEmpty() && !fileName.isEmpty()
        && QFileInfo(QStringLiteral("%1/%2").arg(folder, fileName)).isFile();
}

} // namespace

MediaPlayer::MediaPlayer(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("StateHandler: only one instance is allowed");
    m_instance = this;
    m_core = new SoundCore(this);
    m_sender = new MusicFileSenderServer(this);
    m_settings = new SonviUiSettings(this);
    m_pl_manager = new PlayListManager(this);
    connect(m_core, &SoundCore::signal_downloadProblems, this, &MediaPlayer::signal_problems);
    connect(m_core, &SoundCore::finished, this, &MediaPlayer::playNext, Qt::UniqueConnection);
    connect(m_core, &SoundCore::stateChanged, this, &MediaPlayer::processState);
}

MediaPlayer::~MediaPlayer()
{
    // The lists go first, and with them their file loaders, which are
    // stopped and joined there: a loader still walking a folder reads the
    // settings and the engine's tag readers from its own thread, and both
    // would otherwise be destroyed under it (children go in the order they
    // were made).
    disconnect(m_core, nullptr, this, nullptr);
    delete m_pl_manager;
    m_pl_manager = nullptr;
    if (m_instance == this)
        m_instance = nullptr;
}

MediaPlayer *MediaPlayer::instance() { return m_instance; }
bool MediaPlayer::playsOwnTrack() const
{
    return !m_core || m_startedUrl.isEmpty() || m_core->url().isEmpty() || m_core->url() == m_startedUrl;
}

bool MediaPlayer::isRepeatable() const { return m_repeat; }
bool MediaPlayer::isNoPlaylistAdvance() const { return m_noPlaylistAdvance; }
PlayListManager *MediaPlayer::playListManager() const { return m_pl_manager; }
SoundCore *MediaPlayer::soundCore() const { return m_core; }
int MediaPlayer::skipCount() const { return m_skips; }

PlayListModel *MediaPlayer::playingList() const
{
    return m_pl_manager ? m_pl_manager->currentPlayList() : nullptr;
}

MediaPlayer::Source MediaPlayer::chooseSource(const QString &playAddress, qint64 musicId, int musicType)
{
    Source source;
    if (musicType != 0 && !hasDrivePrefix(playAddress)) {
        source.address = playAddress;
        source.quality = directPathQuality(playAddress);
        return source;
    }

    const QString fileName = playAddress.section(QLatin1Char('/'), -1);
    const bool localFile = isTrustedLocalFile(playAddress);
    if (localFile)
        source.localSize = QFileInfo(playAddress).size();

    const struct {
        const QString &folder;
        const char *quality;
    } copies[] = {
        {GlobalVariables::folder_root_music_flac, "flac"},
        {GlobalVariables::folder_root_music_320k, "320k"},
        {GlobalVariables::folder_root_music_64k, "64k"},
    };
    for (const auto &copy : copies) {
        if (isDownloadedCopy(copy.folder, fileName)) {
            source.address = QStringLiteral("%1/%2").arg(copy.folder, fileName);
            source.quality = QLatin1String(copy.quality);
            return source;
        }
    }
    if (localFile) {
        source.address = playAddress;
        source.quality = QStringLiteral("320k");
        return source;
    }

    // The media server of the member's quality; the builder records the
    // quality of the track being played itself.
    source.address = GlobalVariables::getActualPlayUrl(playAddress, musicId);
    if (source.address.isEmpty())
        return source;
    source.plainAddress = GlobalVariables::getActualPlayUrl_NoEncry(playAddress, musicId);
    source.quality = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->current_music_type : QString();
    return source;
}

void MediaPlayer::play(qint64 offset)
{
    emit signal_playMusic(QString());
    PlayListModel *list = playingList();
    if (list)
        list->doCurrentVisibleRequest();
    if (m_core->state() == Qmmp::Paused) {
        m_core->pause();
        return;
    }
    if (!list || list->count() == 0)
        return;
    PlayListItem *item = list->currentItem();
    if (!item)
        return;
    list->currentStarted();

    // Building a media server's address runs the event loop, where the list
    // may be cleared or reloaded: the track is copied here and only the copy
    // is read from then on.
    PlayListItem track;
    const QMap<int, QString> fields = item->metaData();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        track.setValue(it.key(), it.value());
    item = nullptr;

    const QString playAddress = track.url();
    const qint64 musicId = track.value(PlayListItem::MusicId).toLongLong();
    const QString name = track.value(PlayListItem::Name);
    const QString playTime = track.value(PlayListItem::PlayTime);
    const int musicType = track.value(PlayListItem::MusicType).toInt();
    if (playAddress.isEmpty())
        return;

    m_plainUrl.clear();
    const QPointer<MediaPlayer> alive(this);
    const Source source = chooseSource(playAddress, musicId, musicType);
    if (!alive)
        return;
    if (source.address.isEmpty()) {
        emit signal_problems();
        return;
    }
    m_plainUrl = source.plainAddress;
    if (GlobalVariables::systemSetting && !source.quality.isEmpty())
        GlobalVariables::systemSetting->current_music_type = source.quality;

    // A file that is not there is never heard: a library on a drive taken
    // away would otherwise fill the recent plays with every track the player
    // skips through.
    const QFileInfo file(source.address);
    const bool missingFile = file.isAbsolute() && !file.exists();
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (store && !missingFile)
        store->insertMusicRecent(&track);
    Qmmp::setPlayingType(GlobalVariables::systemSetting ? GlobalVariables::systemSetting->current_music_type
                                                        : source.quality);
    m_core->setMetaData(name, playTime, musicType, m_plainUrl);
    m_core->m_localFileSize = source.localSize;

    // Whatever this track's comments are, those of the track before are
    // not: also with comments off, or switching them on during this track
    // would show the other track's comments at this track's seconds.
    const bool cleared = emptyCommentList();
    if (GlobalVariables::g_ispop_message) {
        // Only catalogue tracks have comments on the service; a local file's
        // key does not fit the id and would ask for track 0.
        if (musicType == 0 && musicId > 0)
            startCommentFetch(musicId);
        else
            m_commentTrack.clear();
    } else {
        // No fetch for this track: one still out for an earlier track must
        // not install that track's comments.
        m_commentTrack.clear();
    }
    if (cleared)
        emit commentsCleared();

    qDebug() << "playUrl " << source.address;
    m_startedUrl = source.address;
    m_core->play(source.address, false, offset);
}

void MediaPlayer::play()
{
    play(-1);
}

bool MediaPlayer::emptyCommentList()
{
    if (!GlobalVariables::g_CommentList) {
        GlobalVariables::g_CommentList = new parser_music_comment::CommentMap;
        return false;
    }
    if (GlobalVariables::g_CommentList->isEmpty())
        return false;
    parser_music_comment::CommentMap *old = new parser_music_comment::CommentMap;
    old->swap(*GlobalVariables::g_CommentList);
    parser_music_comment::deleteComments(old);
    return true;
}

void MediaPlayer::startCommentFetch(qint64 musicId)
{
    m_commentTrack = QString::number(musicId);
    auto *thread = new GetPopMessageThread(m_commentTrack);
    connect(thread, &GetPopMessageThread::getPopMessageThreadSignal, this, &MediaPlayer::installComments);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

void MediaPlayer::installComments()
{
    auto *thread = qobject_cast<GetPopMessageThread *>(sender());
    if (!thread)
        return;
    // A fetch for a track that has been replaced or stopped meanwhile, or
    // that arrives after the comments were switched off, is dropped.
    const QString playing = GlobalVariables::g_ispop_message ? m_commentTrack : QString();
    if (parser_music_comment::installComments(thread->takeComments(), thread->musicId(), playing))
        emit signal_downloadedPopMessage();
}

void MediaPlayer::stop()
{
    m_core->stop();
    m_skips = 0;
    m_plainUrl.clear();
    m_commentTrack.clear();
}

void MediaPlayer::next()
{
    const Qmmp::State before = m_core->state();
    m_core->stop();
    m_skips = 0;
    PlayListModel *list = playingList();
    if (list && list->next() && before != Qmmp::Stopped)
        play(-1);
}

void MediaPlayer::previous()
{
    const Qmmp::State before = m_core->state();
    m_core->stop();
    m_skips = 0;
    PlayListModel *list = playingList();
    if (list && list->previous() && before != Qmmp::Stopped)
        play(-1);
}

void MediaPlayer::setRepeatable(bool on)
{
    if (m_repeat == on)
        return;
    const auto replay = static_cast<void (MediaPlayer::*)()>(&MediaPlayer::play);
    if (on) {
        disconnect(m_core, &SoundCore::finished, this, &MediaPlayer::playNext);
        connect(m_core, &SoundCore::finished, this, replay, Qt::UniqueConnection);
    } else {
        disconnect(m_core, &SoundCore::finished, this, replay);
        connect(m_core, &SoundCore::finished, this, &MediaPlayer::playNext, Qt::UniqueConnection);
    }
    m_repeat = on;
}

void MediaPlayer::playNext()
{
    PlayListModel *list = playingList();
    if (list && list->next()) {
        play(-1);
        return;
    }
    m_core->stop();
    m_skips = 0;
}

void MediaPlayer::processState(Qmmp::State state)
{
    switch (state) {
    case Qmmp::Playing:
        m_skips = 0;
        break;
    case Qmmp::NormalError: {
        emit signal_trackFailed(state, m_core->url(), m_core->mErrorName());
        m_core->stop();
        PlayListModel *list = playingList();
        if (list && m_skips <= list->count()) {
            ++m_skips;
            playNext();
        }
        break;
    }
    case Qmmp::FatalError:
        emit signal_trackFailed(state, m_core->url(), m_core->mErrorName());
        m_core->stop();
        qDebug("Qmmp::FatalError");
        break;
    default:
        break;
    }
}
