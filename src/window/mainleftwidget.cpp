#include "window/mainleftwidget.h"

#include <QDeadlineTimer>
#include <QVBoxLayout>

#include "player/mediaplayer.h"
#include "player/playbackcontroller.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/playmode.h"
#include "utility/startupclock.h"
#include "widgets/pushbutton.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "pages/m_music_widget3.h"
#include "pages/m_radio_widget3.h"
#include "window/mainlefttopwidget.h"
#include "account/popviphighmusic.h"

void MainLeftWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_header->setDialogOwner(dialogs);
    m_playerBar->setDialogOwner(dialogs);
    m_tabStrip->setDialogOwner(dialogs);
}

MainLeftWidget::MainLeftWidget(QWidget *parent)
    : QWidget(parent)
{
    m_controller = new PlaybackController(MediaPlayer::instance(), this);
    connect(m_controller, &PlaybackController::vipNoticeWanted, this, &MainLeftWidget::showVipNotice);
    connect(m_controller, &PlaybackController::cacheTrimmed, this, &MainLeftWidget::cacheTrimmed);

    // The parts are made with their parent (see MainWidget::MainWidget) and
    // laid out once all are built: a box and not a splitter, whose every
    // added child would size all the parts made before it.
    m_header = new MainLeftHeaderWidget(this);
    connect(m_header, &MainLeftHeaderWidget::changeSkin, this, &MainLeftWidget::changeSkin);
    connect(m_header, &MainLeftHeaderWidget::changeColorSkin, this, &MainLeftWidget::changeColorSkin);
    connect(m_header, &MainLeftHeaderWidget::changeSkinOpacity, this, &MainLeftWidget::changeSkinOpacity);

    StartupClock::mark("left column: header made");
    m_playerBar = new MainLeftTopWidget(this);
    m_playerBar->setPlaybackController(m_controller);
    connect(m_playerBar, &MainLeftTopWidget::changePlayMode, this, &MainLeftWidget::setPlayMode);
    // The menus of the window, the account bar and the mini window change
    // the order past the bar: its button follows every change.
    connect(m_controller, &PlaybackController::playModeChanged, m_playerBar, &MainLeftTopWidget::setSequence);

    StartupClock::mark("left column: player bar made");
    m_tabStrip = new MainLeftMiddleWidget(this);
    StartupClock::mark("left column: pages made");
    m_tabStrip->setPlaybackController(m_controller);

    resize(352, 633);
    // The column keeps its width whatever the window does; the right column
    // takes the rest.
    setFixedWidth(352);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A bar is never lower than it was made (its picture's height) nor than
    // it asks to be; the pages take the rest.
    m_playerBar->setMinimumHeight(m_playerBar->height());
    layout->addWidget(m_header, 0);
    layout->addWidget(m_playerBar, 0);
    layout->addWidget(m_tabStrip, 1);
    setLayout(layout);

    const Entity_Setting *setting = GlobalVariables::systemSetting;
    if (setting && setting->auto_start)
        m_controller->playLastList();

    setCursor(Qt::ArrowCursor);
}

MainLeftWidget::~MainLeftWidget()
{
    delete m_vipNotice.data();
}

popVipHighMusic *MainLeftWidget::vipNotice() const
{
    return m_vipNotice.data();
}

QWidget *MainLeftWidget::highQualityButton() const
{
    // Found by name: its picture is the lossless one while a lossless copy
    // plays.
    return m_playerBar->findChild<PushButton *>(QStringLiteral("bntHighMusic"));
}

void MainLeftWidget::showVipNotice()
{
    // Made once a run (the controller asks once); it stays, without parent,
    // until the column goes.
    m_vipNotice = new popVipHighMusic;
    const QWidget *button = highQualityButton();
    const QPoint corner = button ? button->mapToGlobal(QPoint(0, 0)) : mapToGlobal(QPoint(0, 0));
    m_vipNotice->showMetaData(QStringLiteral("VIP会员自动播放高音质"), corner.x() + 20, corner.y() + 20);
}

void MainLeftWidget::play()
{
    m_controller->play();
}

void MainLeftWidget::replay()
{
    m_controller->replay();
}

void MainLeftWidget::pause()
{
    m_controller->pause();
}

void MainLeftWidget::stop()
{
    m_controller->stop();
}

void MainLeftWidget::next()
{
    m_controller->next();
}

void MainLeftWidget::previous()
{
    m_controller->previous();
}

void MainLeftWidget::setPlayMode_Sequence()
{
    m_controller->setPlayMode(PlayInOrder);
}

void MainLeftWidget::setPlayMode_Random()
{
    m_controller->setPlayMode(PlayShuffled);
}

void MainLeftWidget::setPlayMode_Single()
{
    m_controller->setPlayMode(PlayRepeatOne);
}

void MainLeftWidget::setPlayMode(int mode)
{
    m_controller->setPlayMode(mode);
    // Also for a mode that changes nothing: the button shows the stored one.
    m_playerBar->setSequence();
}

bool MainLeftWidget::checkHDAndCache()
{
    return m_controller->trimCache();
}

bool MainLeftWidget::isTrimming() const
{
    return m_controller->isTrimming();
}

QStringList MainLeftWidget::lastTrimmed() const
{
    return m_controller->lastTrimmed();
}

void MainLeftWidget::handleCheckFolder()
{
    // The controller takes the trim's result; nothing is left to do here.
}

bool MainLeftWidget::closeJobs(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const bool trims = m_controller->closeJobs(timeoutMs);
    const bool pageJobs = m_tabStrip->musicPage()->closeJobs(int(qMax<qint64>(0, deadline.remainingTime())));
    const bool radioJobs = !m_tabStrip->isRadioPageMade()
        || m_tabStrip->radioPage()->closeJobs(int(qMax<qint64>(0, deadline.remainingTime())));
    return trims && pageJobs && radioJobs;
}
