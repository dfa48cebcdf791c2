// The tray icon of the main window: on this desktop the place the Dock icon
// has on the system the program was first made for. Its click is the
// relay's close event, the one a Dock click sends, so it shows a hidden
// window in its mode (and hides a shown one), but brings forward a window
// the member cannot see; its menu plays, pauses, moves on, shows the window
// and leaves the program. Where the desktop has no tray, nothing could bring
// a hidden window back: the close buttons minimise it instead (commomClose),
// and a window hidden before the tray went is minimised then.

#include "window/mainwidget.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QMenu>

#include "communite.h"
#include "player/playbackcontroller.h"
#include "soundcore.h"
#include "utility/globalvariables.h"
#include "window/desktoptray.h"
#include "window/desktopwindows.h"
#include "window/mainleftwidget.h"
#include "window/miniwidget.h"

void MainWidget::setUpTray()
{
    m_tray = DesktopTray::create(this);
    connect(m_tray, &DesktopTray::activated, this, &MainWidget::clickTray);
    connect(m_tray, &DesktopTray::availabilityChanged, this, &MainWidget::trayAvailabilityChanged);
    // The exit sequence announces hide-icon: the icon goes with the program.
    connect(m_communite, &Communite::clickHideIcon, m_tray, &DesktopTray::hide);

    PlaybackController *controller = m_leftWidget->playbackController();
    m_trayMenu = new QMenu(this);
    m_trayPlayAction = m_trayMenu->addAction(QStringLiteral("播放"));
    connect(m_trayPlayAction, &QAction::triggered, controller, &PlaybackController::play);
    connect(m_trayMenu->addAction(QStringLiteral("下一首")), &QAction::triggered, controller,
            &PlaybackController::next);
    m_trayMenu->addSeparator();
    connect(m_trayMenu->addAction(QStringLiteral("显示主界面")), &QAction::triggered, this,
            &MainWidget::showFromTray);
    connect(m_trayMenu->addAction(QStringLiteral("退出程序")), &QAction::triggered, m_communite,
            &Communite::Event_ClickExitApp);
    if (m_soundCore)
        connect(m_soundCore, &SoundCore::stateChanged, this, &MainWidget::updateTrayPlayAction);
    updateTrayPlayAction();

    m_tray->show(windowIcon(), windowTitle(), m_trayMenu);
}

void MainWidget::updateTrayPlayAction()
{
    // The entry is the player bar's play button: it pauses a track that
    // plays and starts or resumes anything else.
    const bool playing = m_soundCore && m_soundCore->state() == Qmmp::Playing;
    m_trayPlayAction->setText(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

bool MainWidget::canHideToTray() const
{
    return m_tray && m_tray->isAvailable();
}

void MainWidget::trayAvailabilityChanged()
{
    if (m_exitBegun || canHideToTray())
        return;
    // The member hid the window into the tray, and the tray went (its
    // panel ended or restarts): nothing would show the window again while
    // the program plays on unseen.
    if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini) {
        if (m_miniWidget && m_miniWidget->isHidden())
            m_miniWidget->showMinimized();
        return;
    }
    if (!isHidden())
        return;
    // In its mode, as a click on the icon would have shown it.
    if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Shrunk)
        clickShink();
    else
        clickExpend();
    showMinimized();
}

void MainWidget::bringModalDialogsForward(QWidget *window)
{
    // A window-modal dialog stays on the screen while its window is in the
    // tray. The window shown again is put on top by the window manager,
    // over the dialog it waits for: the member would see a window that
    // takes no click, its dialog behind it.
    if (!window)
        return;
    QList<QWidget *> dialogs;
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        if (top == window || !top->isVisible() || !top->isModal())
            continue;
        for (QWidget *owner = top->parentWidget(); owner; owner = owner->parentWidget()) {
            if (owner->window() == window) {
                dialogs.append(top);
                break;
            }
        }
    }
    // Outer dialogs first, so that the one waited for last ends on top.
    const auto depth = [](const QWidget *widget) {
        int steps = 0;
        for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget())
            steps += w->isWindow() ? 1 : 0;
        return steps;
    };
    std::stable_sort(dialogs.begin(), dialogs.end(),
                     [&depth](const QWidget *a, const QWidget *b) { return depth(a) < depth(b); });
    for (QWidget *dialog : dialogs)
        DesktopWindows::bringForward(dialog);
}

void MainWidget::clickTray()
{
    // A window the member cannot see, minimised or on another of the
    // desktop's desktops, is one the click would hide with nothing to show
    // for it: the member clicked to see it, so it comes forward.
    QWidget *modeWindow = this;
    if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini)
        modeWindow = m_miniWidget;
    if (modeWindow && DesktopWindows::isOutOfSight(modeWindow)) {
        showFromTray();
        return;
    }
    m_communite->Event_ClickClose();
}

void MainWidget::showFromTray()
{
    if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini) {
        if (!m_miniWidget || m_miniWidget->isHidden()) {
            clickMini();
            return;
        }
        DesktopWindows::bringForward(m_miniWidget);
        bringModalDialogsForward(m_miniWidget);
        return;
    }
    if (isHidden()) {
        // Shown in the mode it had, exactly as the relay's close event does.
        clickClose();
        return;
    }
    DesktopWindows::bringForward(this);
    bringModalDialogsForward(this);
}
