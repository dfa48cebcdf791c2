#include "window/miniwidget.h"

#include "widgets/dialogowner.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QSlider>

#include "database/databasemanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/servicequery.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/util.h"
#include "downloads/downloaddialog.h"
#include "widgets/globalwidgets.h"
#include "window/desktopwindows.h"
#include "account/signindialog.h"
#include "widgets/popupwidget.h"
#include "widgets/pushbutton.h"
#include "widgets/textscroller.h"
#include "service/collectfolders.h"
#include "window/dock.h"
#include "window/playmodemenu.h"
#include "utility/watchedjob.h"
#include "widgets/dialogplacement.h"
#include "widgets/screenareas.h"
#include "widgets/skinbackground.h"
#include "widgets/menutext.h"
#include "window/startedtrack.h"

namespace {

using GlobalVariables::toast;

// The transparency entries of the menu, in menu order.
const int kTransparencies[] = {80, 70, 60, 50, 40, 30, 20, 0};

// The lightest ground under the buttons: about that of the built-in dark
// pictures, on which their faint glyphs were drawn to be seen.
const double kButtonGround = 0.05;

PlayListModel *playingList()
{
    PlayListManager *lists = PlayListManager::instance();
    return lists ? lists->currentPlayList() : nullptr;
}

} // namespace

MiniWidget::MiniWidget(QWidget *parent)
    : DropShadowDialog(parent)
    , m_core(SoundCore::instance())
{
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        m_transparency = qBound(0, store->getSystemSettingField(QStringLiteral("opacity_mini")).toInt(), 100);

    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    Dock::instance()->setMainWidget(this);
    setAttribute(Qt::WA_MouseTracking);

    m_volumePopup = new QWidget(this);
    m_volumePopup->setStyleSheet(
        QStringLiteral("background-image:url(:/mini/minivolbg);background-repeat:no-repeat;"));
    m_volumePopup->setFixedSize(74, 20);
    m_volumePopup->move(310, 5);
    m_volumePopup->hide();
    m_volumeSlider = new QSlider(Qt::Horizontal);
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setFixedSize(40, 12);
    m_volumeSlider->setCursor(Qt::PointingHandCursor);
    m_volumeSlider->setStyleSheet(QStringLiteral(
        "QSlider{background:transparent;}"
        "QSlider::groove:horizontal{background:transparent;height:3px;margin:0px 3px;}"
        "QSlider::sub-page:horizontal{border-image:url(:/mini/mini_sub_page);height:3px;}"
        "QSlider::add-page:horizontal{border-image:url(:/mini/mini_add_page);height:3px;}"
        "QSlider::handle:horizontal{border-image:url(:/dialogui/slider_blockmini);width:12px;height:12px;"
        "margin:-5px -3px;}"));
    if (GlobalVariables::systemSetting)
        m_volumeSlider->setValue(GlobalVariables::systemSetting->voice_volumn);
    connect(m_volumeSlider, &QSlider::valueChanged, this, &MiniWidget::vol_ValueChanged);
    auto *volumeLayout = new QHBoxLayout(m_volumePopup);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    volumeLayout->setSpacing(0);
    volumeLayout->addWidget(m_volumeSlider, 0, Qt::AlignRight);
    volumeLayout->addSpacing(8);

    auto *logo = new QLabel;
    logo->setPixmap(QPixmap(QStringLiteral(":/mini/mini_logo")));
    logo->setFixedSize(29, 29);
    logo->setToolTip(QStringLiteral("移动窗口"));
    logo->setCursor(Qt::OpenHandCursor);

    m_titlePlate = new QLabel;
    m_titlePlate->setFixedSize(220, 25);
    m_titlePlate->setStyleSheet(
        QStringLiteral("font-weight:bold; margin:2px;background-color: rgba(255, 255,255, 50%);"));

    const auto button = [this](const QString &picture, const QString &tip) {
        auto *b = new PushButton;
        b->setPicName(picture);
        b->setToolTip(tip);
        return b;
    };
    m_previousButton = button(QStringLiteral(":/mini/miniprevious"), QStringLiteral("上一首"));
    m_playButton = button(QStringLiteral(":/mini/miniplay"), QStringLiteral("播放"));
    m_nextButton = button(QStringLiteral(":/mini/mininext"), QStringLiteral("下一首"));
    m_volumeButton = button(QStringLiteral(":/mini/minivol"), QStringLiteral("音量调节"));
    m_menuButton = button(QStringLiteral(":/mini/mini_menu"), QStringLiteral("菜单"));
    m_normalButton = button(QStringLiteral(":/mini/minimax"), QStringLiteral("正常模式"));
    m_closeButton = button(QStringLiteral(":/mini/miniclose"), QStringLiteral("关闭"));
    m_collectButton = button(QStringLiteral(":/mini/minicollect"), QStringLiteral("收藏"));
    m_downloadButton = button(QStringLiteral(":/mini/minidown"), QStringLiteral("下载"));
    connect(m_previousButton, &PushButton::clicked, this, &MiniWidget::previousWanted);
    connect(m_playButton, &PushButton::clicked, this, &MiniWidget::playWanted);
    connect(m_nextButton, &PushButton::clicked, this, &MiniWidget::nextWanted);
    connect(m_volumeButton, &PushButton::clicked, this, &MiniWidget::speak_button_Clicked);
    connect(m_menuButton, &PushButton::clicked, this, &MiniWidget::bntLogo_Clicked);
    connect(m_normalButton, &PushButton::clicked, this, &MiniWidget::expend);
    connect(m_closeButton, &PushButton::clicked, this, &MiniWidget::closeWin);
    connect(m_collectButton, &PushButton::clicked, this, &MiniWidget::mini_Collect_Click);
    connect(m_downloadButton, &PushButton::clicked, this, &MiniWidget::mini_Download_Click);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(logo, 0, Qt::AlignLeft);
    layout->addWidget(m_titlePlate, 0, Qt::AlignLeft);
    layout->addStretch();
    const Qt::Alignment buttonAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    for (PushButton *b : {m_previousButton, m_playButton, m_nextButton}) {
        layout->addWidget(b, 0, buttonAlignment);
        layout->addSpacing(10);
    }
    layout->addWidget(m_volumeButton, 0, buttonAlignment);
    layout->addSpacing(50);
    for (PushButton *b : {m_menuButton, m_normalButton, m_closeButton}) {
        layout->addWidget(b, 0, buttonAlignment);
        layout->addSpacing(10);
    }
    setLayout(layout);
    setFixedSize(450, 32);
    setCursor(Qt::OpenHandCursor);

    // Over the title plate, outside the layout.
    m_collectButton->setParent(this);
    m_collectButton->move(205, 6);
    m_collectButton->raise();
    m_downloadButton->setParent(this);
    m_downloadButton->move(225, 6);
    m_downloadButton->raise();
    m_timeLabel = new QLabel(QStringLiteral("00:00"), this);
    m_timeLabel->setFixedSize(35, 25);
    m_timeLabel->move(32, 3);
    m_title = new TextScroller(QStringLiteral("#000000"), this);
    m_title->setFixedSize(130, 25);
    m_title->move(72, 7);
    m_title->raise();
    m_title->setCursor(Qt::OpenHandCursor);

    if (m_core) {
        connect(m_core, &SoundCore::stateChanged, this, &MiniWidget::setState);
        connect(m_core, &SoundCore::elapsedChanged, this, &MiniWidget::setTime);
        connect(m_core, &SoundCore::seeked, this, &MiniWidget::setTime);
        m_title->updateText();
        setState(m_core->state());
        // A track already under way shows where it is: a paused one reports
        // no time until it resumes. A stopped one keeps "00:00".
        const Qmmp::State state = m_core->state();
        const qint64 elapsed = m_core->elapsed();
        if ((state == Qmmp::Playing || state == Qmmp::Paused || state == Qmmp::Buffering) && elapsed >= 1000)
            setTime(elapsed);
    }

    // At the top of the screen the main window stands on, in the middle:
    // centred on the whole desktop it would stand across two screens.
    const QRect screen = ScreenAreas::of(parent).geometry;
    move(screen.x() + (screen.width() - width()) / 2, screen.y());
    setWindowOpacity((100 - m_transparency) / 100.0);
}

MiniWidget::~MiniWidget() = default;

bool MiniWidget::closeJobs(int timeoutMs)
{
    return m_jobs.close(timeoutMs);
}

void MiniWidget::showWidget()
{
    showNormal();
    raise();
    activateWindow();
}

// --- state, time and painting ---------------------------------------------------

void MiniWidget::setState(Qmmp::State state)
{
    if (state == Qmmp::Playing)
        m_playButton->setPicName(QStringLiteral(":/mini/minipause"));
    else if (state == Qmmp::Paused || state == Qmmp::Stopped)
        m_playButton->setPicName(QStringLiteral(":/mini/miniplay"));
}

void MiniWidget::setTime(qlonglong ms)
{
    m_timeLabel->setText(Util::formatSecondTime(ms / 1000));
}

QString MiniWidget::skinPicture(bool *scaled) const
{
    const QString name = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString();
    if (scaled)
        *scaled = name.contains(QLatin1String("/skin/color"));
    return skinBackgroundPicture(name);
}

void MiniWidget::paintEvent(QPaintEvent *event)
{
    DropShadowDialog::paintEvent(event);

    // A colour skin's tiny picture, or the plain ground that stands in for
    // a picture that cannot be loaded, is stretched; a picture is cropped,
    // on that ground where it is smaller than the window.
    bool scaled = false;
    bool fallback = false;
    const QPixmap picture(loadSkinPicture(skinPicture(&scaled), &fallback));
    QPainter painter(this);
    const QRect target(0, 0, width(), height());
    painter.fillRect(target, skinPlainGround());
    if (scaled || fallback)
        painter.drawPixmap(target, picture);
    else
        painter.drawPixmap(target, picture, QRect(0, 0, width(), height()));
    // The buttons are faint light glyphs made for the program's dark
    // ground: over a lighter skin (a pale colour, a light picture) the
    // window is darkened until it is about as dark as that ground. A
    // cropped picture is judged by its own top rows, the ones shown.
    SkinShade::shadeBand(painter, picture, scaled || fallback ? target : QRect(QPoint(0, 0), picture.size()),
                         height(), kButtonGround);

    const qreal opacity = (100 - m_transparency) / 100.0;
    if (!qFuzzyCompare(windowOpacity(), opacity))
        setWindowOpacity(opacity);
}

// --- transparency ------------------------------------------------------------------

void MiniWidget::setOpacityMode(int percent)
{
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        store->updateSetting_Field(QStringLiteral("opacity_mini"), QString::number(percent));
    m_transparency = percent;
    setWindowOpacity((100 - m_transparency) / 100.0);
    update();
}

void MiniWidget::setOpacityMode_80() { setOpacityMode(80); }
void MiniWidget::setOpacityMode_70() { setOpacityMode(70); }
void MiniWidget::setOpacityMode_60() { setOpacityMode(60); }
void MiniWidget::setOpacityMode_50() { setOpacityMode(50); }
void MiniWidget::setOpacityMode_40() { setOpacityMode(40); }
void MiniWidget::setOpacityMode_30() { setOpacityMode(30); }
void MiniWidget::setOpacityMode_20() { setOpacityMode(20); }
void MiniWidget::setOpacityMode_0() { setOpacityMode(0); }

// --- volume --------------------------------------------------------------------------

void MiniWidget::speak_button_Clicked()
{
    m_volumePopup->setVisible(!m_volumePopup->isVisible());
}

void MiniWidget::vol_ValueChanged()
{
    const int volume = m_volumeSlider->value();
    if (m_core)
        m_core->setVolume(volume, volume);
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        store->updateSetting_Field(QStringLiteral("voice_volumn"), QString::number(volume));
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->voice_volumn = volume;
    emit volumeChanged(volume);
}

// --- menu ----------------------------------------------------------------------------

QMenu *MiniWidget::buildMenu()
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("返回主界面")), &QAction::triggered, this, &MiniWidget::act_Return);

    const int playmode = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->playmode : 0;
    addPlayModeMenu(menu, playmode, this, [this](int mode) { emit playModeWanted(mode); });

    QMenu *opacity = menu->addMenu(QStringLiteral("透明度"));
    void (MiniWidget::*const handlers[])() = {&MiniWidget::setOpacityMode_80, &MiniWidget::setOpacityMode_70,
                                              &MiniWidget::setOpacityMode_60, &MiniWidget::setOpacityMode_50,
                                              &MiniWidget::setOpacityMode_40, &MiniWidget::setOpacityMode_30,
                                              &MiniWidget::setOpacityMode_20, &MiniWidget::setOpacityMode_0};
    for (int i = 0; i < 8; ++i) {
        QAction *action = opacity->addAction(QStringLiteral("%0%").arg(kTransparencies[i]));
        action->setCheckable(true);
        action->setChecked(m_transparency == kTransparencies[i]);
        connect(action, &QAction::triggered, this, handlers[i]);
    }
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, &MiniWidget::act_Exit);
    return menu;
}

void MiniWidget::createMenu(int x, int y)
{
    const QPointer<QMenu> menu = buildMenu();
    menu->exec(mapToGlobal(QPoint(x, y)));
    // Gone already when an entry closed the mini window with it.
    if (menu)
        menu->deleteLater();
}

void MiniWidget::bntLogo_Clicked()
{
    createMenu(380, 30);
}

void MiniWidget::act_MinWindow()
{
}

// --- back, close, exit ------------------------------------------------------------------

void MiniWidget::expend()
{
    close();
    emit closeMini();
}

void MiniWidget::act_Return()
{
    expend();
}

void MiniWidget::closeWin()
{
    emit closeWanted();
}

void MiniWidget::act_Exit()
{
    emit closeWanted();
}

// The main window is hidden while this one stands in for it, and nothing
// but this window brings it back (a tray may be missing). A dialog's
// Escape would hide it and leave the member with no window at all: here it
// only puts away the volume popup, as a popup goes.
void MiniWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_volumePopup->hide();
        event->accept();
        return;
    }
    DropShadowDialog::keyPressEvent(event);
}

void MiniWidget::closeEvent(QCloseEvent *event)
{
    // The desktop's close (the window manager's close key or entry) is the
    // close button: accepted, it would only hide this window, and with the
    // main one hidden too the program would play on with nothing to show.
    // The program's own closes of the mini window are not spontaneous. The
    // close button's rule runs once this event is over: it may run the exit
    // sequence, which closes the windows. The session ending (a log-out)
    // asks every window to close, and one that refuses cancels the log-out.
    if (event->spontaneous() && !qApp->isSavingSession()) {
        event->ignore();
        QMetaObject::invokeMethod(this, &MiniWidget::closeWanted, Qt::QueuedConnection);
        return;
    }
    DropShadowDialog::closeEvent(event);
}

void MiniWidget::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        DesktopWindows::aboutToShow(this);
    DropShadowDialog::showEvent(event);
}

// --- moving ---------------------------------------------------------------------------

void MiniWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->localPos().toPoint();
        m_dragging = true;
        // Docked windows follow by the offsets they have now.
        Dock::instance()->calculateDistances();
    } else if (event->button() == Qt::RightButton) {
        createMenu(event->pos().x(), event->pos().y());
    }
    QWidget::mousePressEvent(event);
}

void MiniWidget::mouseMoveEvent(QMouseEvent *event)
{
    // The rightmost 30 px hold the close button: a press there never drags.
    if (m_dragging && m_pressPos.x() < width() - 30)
        Dock::instance()->move(this, event->globalPos() - m_pressPos);
}

void MiniWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    Dock::instance()->updateDock();
}

// --- sign-in and download ------------------------------------------------------------------

void MiniWidget::openSigninDialog()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Signin, this);
}

int MiniWidget::playingRow() const
{
    PlayListModel *list = playingList();
    const PlayListItem *item = list ? list->currentItem() : nullptr;
    const QString started = m_startedTrackId ? m_startedTrackId() : QString();
    return StartedTrack::isCurrentRow(item, started) ? list->currentIndex() : -1;
}

void MiniWidget::mini_Download_Click()
{
    if (GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        openSigninDialog();
        return;
    }
    PlayListModel *list = playingList();
    const int row = playingRow();
    Entity_Music *track = row >= 0 ? list->itemMusic(row) : nullptr;
    if (!track)
        return;
    std::unique_ptr<Entity_Music> record(track);
    if (m_dialogs)
        m_dialogs->open<DownloadDialog>(DialogOwner::Download, this, {},
                                        [&record](DownloadDialog *dialog) { dialog->reloadCenter(record.release()); });
}

// --- cloud favourites -------------------------------------------------------------------------

void MiniWidget::mini_Collect_Click()
{
    if (GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        openSigninDialog();
        return;
    }
    const int row = playingRow();
    const PlayListItem *item = row >= 0 ? playingList()->item(row) : nullptr;
    if (!item)
        return;
    const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList;
    if (folders && !folders->isEmpty()) {
        showFolderMenu(item->value(PlayListItem::MusicId));
        return;
    }
    toast(QStringLiteral("获取收藏列表失败，请稍后再试。"));
    startGetCollectFolderData();
}

void MiniWidget::showFolderMenu(const QString &musicId)
{
    // On the heap and guarded: the main window may let this window go while
    // the menu is open, and the menu goes with it.
    const QPointer<QMenu> menu = new QMenu(this);
    menu->addAction(QStringLiteral("添加云收藏"))->setEnabled(false);
    menu->addSeparator();
    for (const Entity_Folder *folder : *GlobalVariables::g_CollectFolderList) {
        const QString choice = QStringLiteral("%0_%1").arg(folder->id).arg(musicId);
        QAction *action = menu->addAction(menuText(folder->folder_name));
        connect(action, &QAction::triggered, this, [this, choice]() { slot_AddCollect(choice); });
    }
    menu->exec(mapToGlobal(m_collectButton->pos() + QPoint(0, 20)));
    if (menu)
        menu->deleteLater();
}

void MiniWidget::startGetCollectFolderData()
{
    const QString member = GlobalVariables::currentUserInfo->HYname;
    const bool started = startWatchedJob(m_jobs, this, [member]() { return CollectFolders::fetch(member); },
                                         [this, member](const std::optional<QList<Entity_Folder>> &folders) {
                                             --m_jobCount;
                                             // A failed request leaves the list as it was.
                                             if (!folders)
                                                 return;
                                             m_folderAnswer = *folders;
                                             m_folderMember = member;
                                             m_folderAnswerReady = true;
                                             handleGetCollectFolderData();
                                         });
    if (started)
        ++m_jobCount;
}

void MiniWidget::handleGetCollectFolderData()
{
    if (!m_folderAnswerReady)
        return;
    m_folderAnswerReady = false;
    const QList<Entity_Folder> folders = m_folderAnswer;
    m_folderAnswer.clear();
    // Installed here, on the GUI thread, and only while the member it was
    // fetched for is still signed in. The menu does not open by itself: the
    // next click finds the list.
    if (m_folderMember.isEmpty() || m_folderMember != GlobalVariables::currentUserInfo->HYname)
        return;
    CollectFolders::install(folders);
}

void MiniWidget::slot_AddCollect(QString folderAndMusic)
{
    if (folderAndMusic.isEmpty())
        return;
    if (GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        openSigninDialog();
        return;
    }
    const QStringList parts = folderAndMusic.split(QLatin1Char('_'));
    // Kept as text: a 64-bit id must not shrink to 0, and an id that is no
    // number gives no address, so nothing is sent.
    m_folderId = parts.value(0);
    m_musicId = parts.value(1);
    // The record of the track chosen, taken now: another may play by the
    // time the answer comes.
    std::shared_ptr<Entity_Music> track;
    const int row = playingRow();
    if (const PlayListItem *item = row >= 0 ? playingList()->item(row) : nullptr) {
        if (item->value(PlayListItem::MusicId) == m_musicId)
            track.reset(TrackConversion::musicFromItem(*item));
    }
    startAddCollectMusic(track);
}

void MiniWidget::startAddCollectMusic(std::shared_ptr<Entity_Music> track)
{
    const QString member = GlobalVariables::currentUserInfo->HYname;
    const QString folderId = m_folderId;
    const QString address = ServiceQuery::collectMusicAdd(member, folderId, m_musicId);
    const bool started = startWatchedJob(m_jobs, this,
                                         [address]() {
                                             parser_collect_action reader;
                                             return QSharedPointer<Entity_Result>(reader.startParser(address));
                                         },
                                         [this, member, folderId, track](QSharedPointer<Entity_Result> answer) {
                                             --m_jobCount;
                                             // The favourites shown in the main window take the track.
                                             if (track && answer && answer->backValue == QLatin1String("1"))
                                                 emit favouriteAdded(member, folderId, *track);
                                             m_collectAnswer = answer;
                                             m_collectAnswerReady = true;
                                             handleAddCollectMusic();
                                         });
    if (started)
        ++m_jobCount;
}

void MiniWidget::handleAddCollectMusic()
{
    if (!m_collectAnswerReady)
        return;
    m_collectAnswerReady = false;
    const QSharedPointer<Entity_Result> answer = m_collectAnswer;
    m_collectAnswer.reset();
    if (!answer)
        toast(QStringLiteral("音乐收藏失败."));
    else if (answer->backValue == QLatin1String("1"))
        toast(QStringLiteral("音乐已收藏."));
    else
        toast(answer->backInfo);
}

// --- accessors ---------------------------------------------------------------

SigninDialog *MiniWidget::signinDialog() const
{
    return m_dialogs ? m_dialogs->last<SigninDialog>(DialogOwner::Signin) : nullptr;
}

DownloadDialog *MiniWidget::downloadDialog() const
{
    return m_dialogs ? m_dialogs->last<DownloadDialog>(DialogOwner::Download) : nullptr;
}

void MiniWidget::setDialogOwner(DialogOwner *dialogs)
{
    m_dialogs = dialogs;
}
