#include "window/mainwidget.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "communite.h"
#include "database/databasemanager.h"
#include "database/entity_eq.h"
#include "eqsettings.h"
#include "player/mediaplayer.h"
#include "transfer/phonelink/musicfilesenderserver.h"
#include "playback/general.h"
#include "service/entity_result.h"
#include "service/parser_collect_action.h"
#include "service/parser_server.h"
#include "soundcore.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/startupclock.h"
#include "utility/util.h"
#include "widgets/actionmanager.h"
#include "widgets/dialogowner.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/skin.h"
#include "window/desktopwindows.h"
#include "window/dock.h"
#include "window/shareddialogs.h"
#include "utility/machineid.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "pages/m_music_widget3.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"
#include "window/miniwidget.h"
#include "window/tabbedbuttonspace.h"
#include "transfer/qrpicture.h"
#include "downloads/engine/downloadmanager.h"
#include "web/mainrightmiddlewidget.h"
#include "window/mainleftmiddlewidget.h"
#include "service/sendmessagethread.h"
#include "startup/afterfirstpaint.h"

QStringList MainWidget::picturesShownAtStart()
{
    // In the order the start first uses them. The window test that checks
    // this list names what is missing from it or no longer used.
    return {
        // The store's notice and message box.
        QStringLiteral(":/notifier_icon.png"), QStringLiteral(":/sysButton/logo_header"),
        QStringLiteral(":/sysButton/close"),
        // The window's icon.
        QStringLiteral(":/default/logo"),
        // The skin's digits and list colours.
        QStringLiteral(":/default/numbers"), QStringLiteral(":/main/pledit"),
        // The left column: header and player bar.
        QStringLiteral(":/sysButton/shink2_button"), QStringLiteral(":/sysButton/menu_button"),
        QStringLiteral(":/sysButton/minimun_button"), QStringLiteral(":/sysButton/close_button"),
        QStringLiteral(":/sysButton/player_comment"), QStringLiteral(":/sysButton/player_share"),
        QStringLiteral(":/sysButton/player_low"), QStringLiteral(":/sysButton/player_hq"),
        QStringLiteral(":/sysButton/player_collect"), QStringLiteral(":/sysButton/player_download"),
        QStringLiteral(":/sysButton/player_previous"), QStringLiteral(":/sysButton/player_play"),
        QStringLiteral(":/sysButton/player_next"), QStringLiteral(":/sysButton/player_eq"),
        QStringLiteral(":/sysButton/player_circle"), QStringLiteral(":/sysButton/player_speaker"),
        QStringLiteral(":/sysButton/user"), QStringLiteral(":/sysButton/timecomer"),
        QStringLiteral(":/sysButton/left_widget_top1"), QStringLiteral(":/sysButton/chunqu_frame"),
        QStringLiteral(":/sysButton/count1"), QStringLiteral(":/sysButton/volumnslider"),
        QStringLiteral(":/sysButton/volumnslider_block"), QStringLiteral(":/sysButton/posbar2"),
        QStringLiteral(":/sysButton/posbar2_add"),
        // The left column's pages and tabs.
        QStringLiteral(":/dialogui/sq_frame20"), QStringLiteral(":/sysButton/header_menu"),
        QStringLiteral(":/sysButton/bnt_addLocalMusic"), QStringLiteral(":/sysButton/bnt_addLocalFolderMusic"),
        QStringLiteral(":/sysButton/point"),
        QStringLiteral(":/sysButton/radiosequance"), QStringLiteral(":/sysButton/radioadd_buttonbig"),
        QStringLiteral(":/download/downloadstop"), QStringLiteral(":/download/downloaddelete"),
        QStringLiteral(":/download/downloadsetting"), QStringLiteral(":/dialogui/cry"),
        QStringLiteral(":/main/m_music"), QStringLiteral(":/main/m_recent"),
        // The right column: account bar and bottom bar.
        QStringLiteral(":/sysButton/left_button"), QStringLiteral(":/sysButton/right_button"),
        QStringLiteral(":/sysButton/refresh_button"), QStringLiteral(":/mini/home_button"),
        QStringLiteral(":/sysButton/vip_button"), QStringLiteral(":/dialogui/redbag"),
        QStringLiteral(":/sysButton/shink_button"), QStringLiteral(":/sysButton/expend_button"),
        QStringLiteral(":/sysButton/changeskin_button"), QStringLiteral(":/sysButton/grey_block"),
        QStringLiteral(":/sysButton/popicon"), QStringLiteral(":/dialogui/player_dan2"),
        QStringLiteral(":/dialogui/time_close2"), QStringLiteral(":/sysButton/bottom_middle"),
        // At show: the tab buttons, through the program's style sheet.
        QStringLiteral(":/main/m_collect"), QStringLiteral(":/main/m_radio"), QStringLiteral(":/main/m_download"),
        QStringLiteral(":/main/m_transfer"),
    };
}

MainWidget::MainWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MainWidget"));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(QStringLiteral("Sonvi"));
    // The program ends only through the exit sequence: the close buttons may
    // just hide the window, and a mini window is closed and replaced while
    // the main one is hidden, neither of which is the end of the program.
    QApplication::setQuitOnLastWindowClosed(false);

    GlobalVariables::mac_address = MachineId::networkCardAddress(MachineId::systemCards(), GlobalVariables::mac_address);

    // The server list is fetched while the rest of the window is built.
    getServers();

    setMinimumSize(1010, 600);
    watchScreens();
    // From the picture itself: a QIcon made from a file name without a
    // suffix first reads the MIME database and lists the icon-engine
    // plug-ins to learn what the file is.
    setWindowIcon(QIcon(QPixmap(QStringLiteral(":/default/logo"))));

    StartupClock::mark("window: machine id read, server list asked");
    auto *shortcutTable = new ActionManager(this);
    m_mediaPlayer = new MediaPlayer(this);
    StartupClock::mark("window: player made");
    m_downloadManager = new DownloadManager(this);
    StartupClock::mark("window: downloads made");
    auto *dock = new Dock(this);
    dock->setMainWidget(this);
    m_skin = new Skin(this);
    m_soundCore = SoundCore::instance();

    m_communite = new Communite(this, m_mediaPlayer);
    connect(m_communite, &Communite::clickClose, this, &MainWidget::clickClose);
    connect(m_communite, &Communite::clickExitApp, this, &MainWidget::clickExitApp);

    General::create(parent);
    StartupClock::mark("window: docking, skin, engine, relay made");

    applyStoredEqualizer();

    if (MusicFileSenderServer *phoneLink = MusicFileSenderServer::instance()) {
        connect(phoneLink, &MusicFileSenderServer::signal_toast, this, [](const QString &text) {
            if (GlobalVariables::g_PopupWidget)
                GlobalVariables::g_PopupWidget->showMetaData(text);
        });
        GlobalVariables::ip_address = phoneLink->advertisedAddress();
    } else {
        GlobalVariables::ip_address = Util::getLocalHostIP();
    }
    writeQrPicture();
    StartupClock::mark("window: equaliser set, transfer picture written");

    // The window's own style sheet is set before its parts exist, and every
    // container gets its parent when it is made: with a style sheet in force
    // each later change of parent or sheet polishes the whole subtree again.
    setStyleSheet(QStringLiteral("font-size:12px;"));
    // The stored skin, first: its picture decodes while the columns are
    // built. The choice is stored already.
    showSkin(GlobalVariables::systemSetting ? GlobalVariables::systemSetting->skin_name : QString());
    // The two columns side by side; the left one keeps its width.
    m_dialogs = new DialogOwner(this);
    SharedDialogs::install(*m_dialogs);
    connectDialogs(m_dialogs);
    m_leftWidget = new MainLeftWidget(this);
    m_leftWidget->setDialogOwner(m_dialogs);
    connect(m_leftWidget, &MainLeftWidget::changeSkin, this, &MainWidget::changeSkin);
    connect(m_leftWidget, &MainLeftWidget::changeColorSkin, this, &MainWidget::changeColorSkin);
    connect(m_leftWidget, &MainLeftWidget::changeSkinOpacity, this, &MainWidget::changeSkinOpacity);
    MainLeftMiddleWidget *strip = m_leftWidget->middleWidget();
    connectMusicPage(strip->musicPage());
    connect(strip, &MainLeftMiddleWidget::radioPageMade, this, [this, strip] { connectRadioPage(strip->radioPage()); });
    if (strip->isRadioPageMade())
        connectRadioPage(strip->radioPage());

    StartupClock::mark("window: left column made");
    m_rightWidget = new MainRightWidget(this);
    m_rightWidget->setDialogOwner(m_dialogs);
    connectBars();
    // The views that follow the member's own sign-in and sign-out, in the
    // order they act on them: the account bar first (it fetches the
    // favourites folders anew), then the my-music page, then the web view.
    m_session = MemberSession::instance();
    m_rightWidget->topWidget()->setMemberSession(m_session);
    m_leftWidget->middleWidget()->musicPage()->setMemberSession(m_session);
    m_rightWidget->webHost()->setMemberSession(m_session);
    StartupClock::mark("window: right column made");
    connect(m_rightWidget, &MainRightWidget::minWidget, this, &MainWidget::showMinimized);
    connect(m_rightWidget, &MainRightWidget::transferAddMusic, this, &MainWidget::addMusic);
    connect(m_rightWidget, &MainRightWidget::transferAddRadio, this, &MainWidget::addRadio);
    connect(m_rightWidget, &MainRightWidget::transferAddMusicWithFolder, this, &MainWidget::addMusicWithFolder);
    connect(m_rightWidget, &MainRightWidget::transferAppenMusic, this, &MainWidget::appendMusic);
    connect(m_rightWidget, &MainRightWidget::transferAppenMusicWidhFolder, this, &MainWidget::appendMusicWithFolder);
    connect(m_rightWidget, &MainRightWidget::transferCollectMusic, this, &MainWidget::slot_CollectMusic);
    connect(m_rightWidget, &MainRightWidget::transferCollectZuoZhe, this, &MainWidget::slot_CollectZuoZhe);
    connect(m_rightWidget, &MainRightWidget::transferCollectRadio, this, &MainWidget::slot_CollectRadio);
    connect(m_rightWidget, &MainRightWidget::changeSkin, this, &MainWidget::changeSkin);
    connect(m_rightWidget, &MainRightWidget::changeColorSkin, this, &MainWidget::changeColorSkin);
    connect(m_rightWidget, &MainRightWidget::changeSkinOpacity, this, &MainWidget::changeSkinOpacity);
    connect(strip, &MainLeftMiddleWidget::downloadPageMade, this,
            [this, strip] { connectDownloadPage(strip->downloadPage()); });
    if (strip->isDownloadPageMade())
        connectDownloadPage(strip->downloadPage());

    auto *layout = new QHBoxLayout;
    layout->addWidget(m_leftWidget, 0);
    layout->addWidget(m_rightWidget, 1);
    layout->setSpacing(0);
    layout->setContentsMargins(1, 1, 1, 1);
    setLayout(layout);

    connectShortcuts(shortcutTable);
    qApp->installEventFilter(new TabbedButtonSpace(this));
    setUpTray();

    const Entity_Setting *setting = GlobalVariables::systemSetting;

    if (setting && setting->pid.isEmpty())
        startPcIdRegistration();
}

MainWidget::~MainWidget()
{
    closeJobs();
    // The handlers would run on a half-destroyed window.
    m_serverWatcher.disconnect(this);
    m_pcidWatcher.disconnect(this);
    // The columns and the mini window go first: their parts still talk to
    // the player, the engine and the docking, which were made before them
    // and would otherwise be destroyed before them.
    qDeleteAll(findChildren<MiniWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_leftWidget;
    m_leftWidget = nullptr;
    delete m_rightWidget;
    m_rightWidget = nullptr;
}

QString MainWidget::headerTitle() const
{
    return m_leftWidget ? m_leftWidget->headerWidget()->title() : QString();
}

void MainWidget::showWidget()
{
    showNormal();
    raise();
    activateWindow();
}

void MainWidget::showEvent(QShowEvent *event)
{
    // A window never shown before cannot have been minimised: no need to
    // ask the X server on the way to the first paint.
    if (!event->spontaneous() && m_shownOnce)
        DesktopWindows::aboutToShow(this);
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        StartupClock::mark("window shown");
        qDebug("MainWidget: shown");
        // Dragged to another screen, the full window may grow to that one.
        if (QWindow *handle = windowHandle())
            connect(handle, &QWindow::screenChanged, this, &MainWidget::fitMaximumToScreen);
        QTimer::singleShot(StartBackupDelayMs, this, &MainWidget::startStoreBackup);
        // The hidden pages that work come right after the first frame;
        // should no frame be painted, they come all the same.
        AfterFirstPaint::run(this, 0, [this] { makeWorkingPages(); });
        QTimer::singleShot(WorkingPagesDelayMs, this, &MainWidget::makeWorkingPages);
    }
}

void MainWidget::hideEvent(QHideEvent *event)
{
    // Shown again, a window the program never sized takes the size its
    // contents ask for at that moment, which differs after a sign-in or a
    // page change: the window the member saw is the one that comes back.
    if (!event->spontaneous())
        setAttribute(Qt::WA_Resized);
    QWidget::hideEvent(event);
}

// --- start-up tasks ------------------------------------------------------------

void MainWidget::makeWorkingPages()
{
    if (m_leftWidget)
        m_leftWidget->middleWidget()->makeWorkingPages();
}

void MainWidget::applyStoredEqualizer()
{
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!setting || !store || setting->eq_name.isEmpty() || !m_soundCore)
        return;
    QScopedPointer<Entity_EQ> preset(store->getOneEQ(setting->eq_name));
    if (!preset)
        return;
    EqSettings eq(10);
    eq.setPreamp(preset->volumn);
    const int gains[10] = {preset->eq1, preset->eq2, preset->eq3, preset->eq4, preset->eq5,
                           preset->eq6, preset->eq7, preset->eq8, preset->eq9, preset->eq10};
    for (int band = 0; band < 10; ++band)
        eq.setGain(band, gains[band]);
    eq.setEnabled(true);
    m_soundCore->setEqSettings(eq);
}

void MainWidget::startStoreBackup()
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store || !store->startBackupDue())
        return;
    // The exit sequence's own backup waits for this one (the store runs
    // backups one at a time), so the newer snapshot is the one that stays.
    m_jobs.start(&m_backupWatcher, [store] { return store->writeStartBackup(); });
}

void MainWidget::writeQrPicture()
{
    saveImage(QrPicture::path(), 150);
}

bool MainWidget::saveImage(QString path, int size)
{
    return QrPicture::write(GlobalVariables::ip_address, path, size);
}

void MainWidget::getServers()
{
    connect(&m_serverWatcher, &QFutureWatcher<void>::finished, this, &MainWidget::handleInitData);
    if (!m_jobs.start(&m_serverWatcher, [] { startInitData(); }))
        m_serverWatcher.disconnect(this);
}

void MainWidget::startInitData()
{
    parser_server parser;
    parser.startParser(QStringLiteral("%0").arg(GlobalVariables::dj_servers));
}

void MainWidget::handleInitData()
{
    m_serverWatcher.disconnect(this);
}

void MainWidget::startPcIdRegistration()
{
    const QString id = MachineId::pcId(MachineId::systemCards(), QDateTime::currentDateTime());
    if (id.isEmpty())
        return;
    m_pcid = id;
    connect(&m_pcidWatcher, &QFutureWatcher<QSharedPointer<Entity_Result>>::finished, this,
            &MainWidget::handleUploadPCMAC);
    if (!m_jobs.start(&m_pcidWatcher, [id] { return startUploadPCMAC(id); }))
        m_pcidWatcher.disconnect(this);
}

QSharedPointer<Entity_Result> MainWidget::startUploadPCMAC(QString pcid)
{
    // The id is a value in the query: encoded whole, so that a time text
    // (blanks, colons) or any other character arrives as sent.
    const QString url = QStringLiteral("%0?pcid=%1")
                            .arg(GlobalVariables::dj_pcid_url,
                                 QString::fromLatin1(QUrl::toPercentEncoding(pcid)));
    parser_collect_action parser;
    return QSharedPointer<Entity_Result>(parser.startParser(url));
}

void MainWidget::handleUploadPCMAC()
{
    m_pcidWatcher.disconnect(this);
    m_pcidResult = m_pcidWatcher.result();
    if (!m_pcidResult || m_pcidResult->backValue != QLatin1String("1"))
        return;
    if (GlobalVariables::g_databaseManager)
        GlobalVariables::g_databaseManager->updateSetting_Field(QStringLiteral("pid"), m_pcid);
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->pid = m_pcid;
}

void MainWidget::closeJobs()
{
    // Once: the exit sequence closes, and the destructor then has nothing
    // left to wait for.
    if (m_jobs.isClosed())
        return;
    const QDeadlineTimer deadline(JobWaitMs);
    const auto timeLeft = [&deadline] { return int(qMax<qint64>(0, deadline.remainingTime())); };
    m_jobs.close(timeLeft());
    if (m_leftWidget)
        m_leftWidget->closeJobs(timeLeft());
    if (m_rightWidget && m_rightWidget->topWidget())
        m_rightWidget->topWidget()->closeJobs(timeLeft());
    const QList<MiniWidget *> minis = findChildren<MiniWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (MiniWidget *mini : minis)
        mini->closeJobs(timeLeft());
    SendMessageThread::waitForAll(timeLeft());
}
