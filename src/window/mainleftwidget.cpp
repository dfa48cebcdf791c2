#include "window/mainleftwidget.h"

#include <QHBoxLayout>
#include <QSplitter>

#include "database/databasemanager.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/pushbutton.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "player/musiccachetrimmer.h"
#include "window/mainlefttopwidget.h"
#include "window/standin_popviphighmusic.h"

MainLeftWidget::MainLeftWidget(QWidget *parent)
    : QWidget(parent)
{
    m_mediaPlayer = MediaPlayer::instance();
    m_soundCore = SoundCore::instance();
    m_listManager = PlayListManager::instance();

    m_splitter = new QSplitter;
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setOrientation(Qt::Vertical);

    m_header = new MainLeftHeaderWidget;
    connect(m_header, SIGNAL(changeSkin(QString)), this, SIGNAL(changeSkin(QString)));
    connect(m_header, SIGNAL(changeColorSkin(QString)), this, SIGNAL(changeColorSkin(QString)));
    connect(m_header, SIGNAL(changeSkinOpacity(int)), this, SIGNAL(changeSkinOpacity(int)));

    m_playerBar = new MainLeftTopWidget(this);
    connect(m_playerBar, SIGNAL(changePlayMode(int)), this, SLOT(setPlayMode(int)));

    m_tabStrip = new MainLeftMiddleWidget(this);

    m_splitter->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(m_header);
    m_splitter->addWidget(m_playerBar);
    m_splitter->addWidget(m_tabStrip);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setStretchFactor(2, 1);
    m_splitter->setHandleWidth(0);
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setEnabled(false);

    resize(352, 633);
    // The column keeps its width whatever the window does; the right column
    // takes the rest.
    setFixedWidth(352);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    setLayout(layout);

    const Entity_Setting *setting = GlobalVariables::systemSetting;
    if (m_mediaPlayer)
        m_mediaPlayer->setRepeatable(setting && setting->playmode == 3);

    connect(&m_trimWatcher, &QFutureWatcher<QStringList>::finished, this, &MainLeftWidget::handleCheckFolder);

    if (setting && setting->auto_start && m_mediaPlayer && m_listManager) {
        m_mediaPlayer->stop();
        const QList<PlayListItem *> items = GlobalVariables::g_databaseManager
                                                ? GlobalVariables::g_databaseManager->getLastPlayMusicList()
                                                : QList<PlayListItem *>();
        m_listManager->readCurrentPlayLists(items, QString());
        play();
    }

    setCursor(Qt::ArrowCursor);
}

MainLeftWidget::~MainLeftWidget()
{
    m_trimWatcher.disconnect(this);
    m_jobs.close(0);
    delete m_vipNotice.data();
}

popVipHighMusic *MainLeftWidget::vipNotice() const
{
    return m_vipNotice.data();
}

QWidget *MainLeftWidget::highQualityButton() const
{
    // The player bar's high-quality button is the picture button of that
    // picture family.
    const auto buttons = m_playerBar->findChildren<PushButton *>();
    for (PushButton *button : buttons) {
        if (button->picName() == QLatin1String(":/sysButton/player_hq"))
            return button;
    }
    return nullptr;
}

void MainLeftWidget::applyQualityRule()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    const Entity_Userinfo *member = GlobalVariables::currentUserInfo;
    if (!setting || !member)
        return;
    if (GlobalVariables::shownVIP == 0 && member->HYVIP == QLatin1String("1")) {
        GlobalVariables::shownVIP = 1;
        m_vipNotice = new popVipHighMusic;
        const QWidget *button = highQualityButton();
        const QPoint corner = button ? button->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
        m_vipNotice->showMetaData(QStringLiteral("VIP会员自动播放高音质"), corner.x() + 20, corner.y() + 20);
        setting->playing_music_type = QStringLiteral("320k");
        setting->current_music_type = QStringLiteral("320k");
    } else if (member->HYVIP == QLatin1String("0")) {
        setting->playing_music_type = QStringLiteral("64k");
        setting->current_music_type = QStringLiteral("64k");
    }
}

void MainLeftWidget::play()
{
    applyQualityRule();
    const Qmmp::State state = m_soundCore ? m_soundCore->state() : Qmmp::Stopped;
    if (state == Qmmp::Buffering)
        return;
    if (state == Qmmp::Playing) {
        m_soundCore->pause();
        return;
    }
    checkHDAndCache();
    if (m_mediaPlayer)
        m_mediaPlayer->play(-1);
}

void MainLeftWidget::replay()
{
    if (!m_mediaPlayer || !m_listManager)
        return;
    m_mediaPlayer->stop();
    m_listManager->activatePlayList(m_listManager->selectedPlayList());
    play();
}

void MainLeftWidget::pause()
{
    if (m_soundCore)
        m_soundCore->pause();
}

void MainLeftWidget::stop()
{
    if (m_mediaPlayer)
        m_mediaPlayer->stop();
}

void MainLeftWidget::next()
{
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    if (setting && setting->playmode == 3) {
        replay();
        return;
    }
    if (m_mediaPlayer)
        m_mediaPlayer->next();
}

void MainLeftWidget::previous()
{
    if (m_mediaPlayer)
        m_mediaPlayer->previous();
}

void MainLeftWidget::storePlayMode(int mode)
{
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->playmode = mode;
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("playmode"), QString::number(mode));
}

void MainLeftWidget::setPlayMode_Sequence()
{
    // The list manager looks at the stored mode, so it is written first.
    storePlayMode(1);
    if (m_listManager)
        m_listManager->setRepeatableList(true);
    if (m_mediaPlayer)
        m_mediaPlayer->setRepeatable(false);
}

void MainLeftWidget::setPlayMode_Random()
{
    storePlayMode(2);
    if (m_listManager)
        m_listManager->setShuffle(true);
    if (m_mediaPlayer)
        m_mediaPlayer->setRepeatable(false);
}

void MainLeftWidget::setPlayMode_Single()
{
    storePlayMode(3);
    if (m_mediaPlayer)
        m_mediaPlayer->setRepeatable(true);
}

void MainLeftWidget::setPlayMode(int mode)
{
    if (mode == 3)
        setPlayMode_Single();
    else if (mode == 2)
        setPlayMode_Random();
    else if (mode == 1)
        setPlayMode_Sequence();
    m_playerBar->setSequence();
}

bool MainLeftWidget::checkHDAndCache()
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

void MainLeftWidget::handleCheckFolder()
{
    m_lastTrimmed = m_trimWatcher.result();
    emit cacheTrimmed(m_lastTrimmed);
}

bool MainLeftWidget::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}
