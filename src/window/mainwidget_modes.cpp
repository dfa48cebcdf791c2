// Window modes (expanded, shrunk, mini), frameless move and resize, the
// close buttons and the exit sequence of the main window.

#include "window/mainwidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "communite.h"
#include "database/databasebackup.h"
#include "database/databasemanager.h"
#include "downloads/purchasedialog.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"
#include "service/qreplytimeout.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/dialogplacement.h"
#include "widgets/screenareas.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrightwidget.h"
#include "window/mainrighttopwidget.h"
#include "pages/m_music_widget3.h"
#include "window/miniwidget.h"

namespace {
// The message a second start sends to bring this window forward.
const char kRaiseMessage[] = "bzxbb_hjtppj_dzcw";

// Smallest window a resize drag may make.
const int kMinDragWidth = 200;
const int kMinDragHeight = 300;

// The usable area of the screen the window stands on: with two screens
// the member maximises it there, not on the primary one.
QRect screenAreaOf(const QWidget *window)
{
    const QRect area = ScreenAreas::of(window).available;
    return area.isEmpty() ? QRect(0, 0, 1920, 1080) : area;
}

bool storeSetting(const QString &column, qint64 value)
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    return store && store->updateSetting_Field(column, QString::number(value));
}
} // namespace

void MainWidget::handleMessage(const QString &text)
{
    if (text != QLatin1String(kRaiseMessage))
        return;
    qDebug("MainWidget: brought forward by another start");
    // The window of the mode comes forward and the mode stays, as from the
    // tray: in the mini mode that is the mini window. The main window shown
    // there would stand beside it in the mini mode's state (from the shrunk
    // window, without its header's buttons).
    showFromTray();
}

MiniWidget *MainWidget::miniWidget() const
{
    return m_miniWidget.data();
}

void MainWidget::keepExpandedSize()
{
    // Before its first show the window has no size of its own yet: it
    // takes the one its contents ask for when it is shown.
    if (GlobalVariables::g_CurrentUIMode != GlobalVariables::Mode_Expanded || !m_shownOnce)
        return;
    // A window the desktop maximised gives way with the size it had before:
    // the screen's size kept here would come back as a plain window filling
    // the screen, and the desktop's restore would then have nothing smaller
    // to go back to.
    const bool filling = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QSize normal = normalGeometry().size();
    m_expandedSize = filling && normal.isValid() ? normal : size();
}

void MainWidget::clickShink()
{
    keepExpandedSize();
    GlobalVariables::g_CurrentUIMode = GlobalVariables::Mode_Shrunk;
    m_rightWidget->hide();
    m_leftWidget->headerWidget()->expendedWidget(true);
    setFixedSize(356, 600);
}

void MainWidget::clickExpend()
{
    const bool fromOtherMode = GlobalVariables::g_CurrentUIMode != GlobalVariables::Mode_Expanded;
    GlobalVariables::g_CurrentUIMode = GlobalVariables::Mode_Expanded;
    m_rightWidget->show();
    // The account bar carries the window's buttons again. The header's own
    // entries hide its copies before they leave the shrunk window, but the
    // account menu (a right click on the header) goes to the mini window
    // without them.
    m_leftWidget->headerWidget()->expendedWidget(false);
    setMinimumSize(1010, 600);
    fitMaximumToScreen();
    // The full window comes back at the size the member left it at. The
    // shrunk window's fixed size would otherwise leave it at its minimum,
    // and a window shown again that was never sized by hand takes the
    // size its contents ask for at that moment, which differs after a
    // sign-in or a page change. Shown again from the tray in this mode it
    // keeps the size it has: it may have been resized since.
    if (fromOtherMode && m_expandedSize.isValid())
        resize(m_expandedSize.expandedTo(minimumSize()).boundedTo(maximumSize()));
    // The window grows to the right and keeps its place: a shrunk window
    // standing at the screen's right edge would put the right column, with
    // the window's own buttons, off the screen. It comes back inside.
    const QRect area = ScreenAreas::of(this).available;
    if (!area.isEmpty()) {
        const QPoint inside = keptInside(geometry(), area);
        if (inside != pos())
            move(inside);
    }
}

void MainWidget::fitMaximumToScreen()
{
    if (GlobalVariables::g_CurrentUIMode != GlobalVariables::Mode_Expanded)
        return;
    // The full window is never larger than the screen it stands on; moved
    // to a larger screen it may grow to that one's size.
    const QRect area = screenAreaOf(this);
    setMaximumSize(area.width(), area.height());
}

void MainWidget::watchScreens()
{
    // Queued: the screens' own bookkeeping and the window manager's settle
    // first.
    const auto check = [this] {
        QMetaObject::invokeMethod(this, &MainWidget::keepWindowsOnScreens, Qt::QueuedConnection);
    };
    const auto watch = [this, check](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, check);
        connect(screen, &QScreen::availableGeometryChanged, this, check);
    };
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        watch(screen);
    m_screensSeen = ScreenAreas::covered();
    // An added screen moves no window, but what it shows counts when it
    // goes again.
    connect(qApp, &QGuiApplication::screenAdded, this, [watch, check](QScreen *screen) {
        watch(screen);
        check();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, check);
}

void MainWidget::keepWindowsOnScreens()
{
    // A screen went away or shrank (a laptop taken from its second screen):
    // a window that stood on it would stay out of reach, and a hidden one
    // would come back there. Each is moved inside the screen nearest to it;
    // a window the screens still cover stays where it is. So does one that
    // lost nothing by the change: the member may have left a window partly
    // off the screen's edge, and it stays there when only a panel or a
    // screen elsewhere changes.
    const QRegion before = m_screensSeen;
    const QRegion now = ScreenAreas::covered();
    m_screensSeen = now;
    const auto lostSight = [&before, &now](const QRect &rect) {
        const QRegion shown = QRegion(rect) & now;
        return shown.isEmpty() || !((QRegion(rect) & before) - shown).isEmpty();
    };
    QList<QWidget *> windows{this};
    if (m_miniWidget)
        windows.append(m_miniWidget);
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        const bool transient = top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip;
        if (top->isVisible() && !transient && !windows.contains(top))
            windows.append(top);
    }
    for (QWidget *window : windows) {
        const QRect frame = window->frameGeometry();
        if (!lostSight(frame))
            continue;
        const QPoint inside = ScreenAreas::keptOnScreens(frame);
        if (inside != frame.topLeft())
            window->move(window->pos() + (inside - frame.topLeft()));
    }
    // The size a double click gives back comes back on a screen the member
    // sees.
    if (m_isMaximized && m_normalGeometry.isValid() && lostSight(m_normalGeometry))
        m_normalGeometry.moveTopLeft(ScreenAreas::keptOnScreens(m_normalGeometry));
    fitMaximumToScreen();
}

void MainWidget::clickMini()
{
    keepExpandedSize();
    hide();
    // A mini window hidden into the tray is replaced by a new one when it
    // is shown again: the new one stands where the member left the old one
    // (kept on the screens by keepWindowsOnScreens() meanwhile), not at
    // the top of the screen where a mini window starts.
    bool keepPlace = false;
    QPoint miniPlace;
    if (m_miniWidget) {
        keepPlace = true;
        miniPlace = m_miniWidget->pos();
    }
    dropMiniWidget();
    GlobalVariables::g_CurrentUIMode = GlobalVariables::Mode_Mini;
    m_miniWidget = new MiniWidget(this);
    if (keepPlace)
        m_miniWidget->move(miniPlace);
    m_miniWidget->setDialogOwner(m_dialogs);
    connectMiniWidget(m_miniWidget);
    attachShortcuts(m_miniWidget);
    m_miniWidget->showWidget();
}

void MainWidget::clickMiniExpend()
{
    // The mini window has closed itself.
    dropMiniWidget();
    clickExpend();
    showNormal();
    raise();
    activateWindow();
}

void MainWidget::dropMiniWidget()
{
    MiniWidget *mini = m_miniWidget;
    if (!mini)
        return;
    m_miniWidget = nullptr;
    // Only what reaches this window: the docking still has to hear that the
    // mini window is destroyed.
    mini->disconnect(this);
    mini->close();
    // A closed mini window is never shown again: it goes, and with it its
    // place in the docking and its connections to the engine. Later, as
    // this may run inside one of its own slots; its favourites requests are
    // not waited for (their answers have nobody to reach).
    mini->closeJobs(0);
    mini->deleteLater();
}

void MainWidget::commomClose()
{
    const bool exitProgram = GlobalVariables::systemSetting && GlobalVariables::systemSetting->close_exit;
    if (exitProgram) {
        clickExitApp();
        if (m_miniWidget)
            m_miniWidget->close();
        return;
    }
    if (!canHideToTray()) {
        // Without a tray nothing would bring a hidden window back: it goes
        // to the task bar instead, where the member finds it again.
        if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini && m_miniWidget)
            m_miniWidget->showMinimized();
        else
            showMinimized();
        return;
    }
    hide();
    if (m_miniWidget)
        m_miniWidget->hide();
}

void MainWidget::clickClose()
{
    if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Mini) {
        if (!m_miniWidget)
            return;
        if (m_miniWidget->isHidden())
            clickMini();
        else
            m_miniWidget->hide();
        return;
    }
    if (isHidden()) {
        if (GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Shrunk)
            clickShink();
        else
            clickExpend();
        show();
        raise();
        activateWindow();
        // The window may be closing for good while the events run.
        const QPointer<MainWidget> alive(this);
        QCoreApplication::processEvents();
        if (!alive)
            return;
        setFocus(Qt::OtherFocusReason);
        if (isMinimized()) {
            if (isMaximized())
                showMaximized();
            else
                showNormal();
        }
        bringModalDialogsForward(this);
    } else {
        hide();
    }
    QCoreApplication::processEvents();
}

void MainWidget::closeEvent(QCloseEvent *event)
{
    // The session ending (a log-out) asks every window to close, and one
    // that refuses cancels the log-out.
    if (m_exitBegun || qApp->isSavingSession()) {
        QWidget::closeEvent(event);
        return;
    }
    // The desktop's close (the window manager's close key or entry, the task
    // bar's) is the member's close button: accepted, it would only hide the
    // window, and without a tray nothing would bring it back while the
    // program plays on unseen. The close button's rule runs once this event
    // is over, since it may run the exit sequence, which closes the windows.
    event->ignore();
    QMetaObject::invokeMethod(this, &MainWidget::commomClose, Qt::QueuedConnection);
}

void MainWidget::clickExitApp()
{
    m_exitBegun = true;
    emit exitBegun();
    // The windows leave the screen first: the wait below may take its whole
    // bound with an unanswering service, and a window still drawn then
    // looks frozen.
    const auto hideWindows = [] {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->hide();
    };
    hideWindows();

    // A purchase still running may be charging the member: its answer is
    // waited for (as long as one request may take) and what it bought is
    // queued in the store, to download at the next start, instead of the
    // coins going for nothing. An alert its answer opened leaves the
    // screen with the rest.
    PurchaseDialog::settleCharges(QReplyTimeout::timeoutMs() + PurchaseMarginMs);
    hideWindows();

    // No new request starts from here on, and none still running may
    // outlive the window that started it.
    closeJobs();

    storeLastState();

    m_communite->Event_ClickHideIcon();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

void MainWidget::storeLastState()
{
    GlobalVariables::backupDatabase();

    const int page = GlobalVariables::g_CurrentPage;
    storeSetting(QStringLiteral("lasttab"), page);
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->lasttab = page;

    qint64 lastId = 0;
    bool writeId = true;
    switch (page) {
    case GlobalVariables::Page_Radio: {
        RadioManager *radios = RadioManager::instance();
        lastId = radios && radios->selectedPlayList() ? radios->selectedPlayList()->currentIndex() : 0;
        break;
    }
    case GlobalVariables::Page_Collect:
        lastId = m_leftWidget->middleWidget()->musicPage()->currentCollectFolderID();
        break;
    case GlobalVariables::Page_Music:
        lastId = GlobalVariables::g_CurrentFolderID;
        break;
    default:
        writeId = false;
        break;
    }
    if (writeId) {
        storeSetting(QStringLiteral("lasttab_id"), lastId);
        if (GlobalVariables::systemSetting)
            GlobalVariables::systemSetting->lasttab_id = lastId;
    }

    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    if (playing) {
        QList<PlayListItem *> items;
        for (int row = 0; row < playing->count(); ++row)
            items.append(playing->item(row));
        if (GlobalVariables::g_databaseManager)
            GlobalVariables::g_databaseManager->insertLastPlayMusicList(items);
        storeSetting(QStringLiteral("lasttab_musicid"), playing->currentIndex());
        if (GlobalVariables::systemSetting)
            GlobalVariables::systemSetting->lasttab_musicid = playing->currentIndex();
    }
}

void MainWidget::slot_HasNewVersionUpdate()
{
}

void MainWidget::resuneNormalSize()
{
}

void MainWidget::showAccountMenu(int x, int y)
{
    if (m_rightWidget)
        m_rightWidget->topWidget()->setting(x, y);
}

// --- frameless move and resize ----------------------------------------------------

int MainWidget::cursorZone(const QPoint &pos) const
{
    const int w = width();
    const int h = height();
    int column = 2;
    if (pos.x() < 10)
        column = 1;
    else if (pos.x() >= w - 9)
        column = 3;
    int row = 20;
    if (pos.y() < 35)
        row = 10;
    else if (pos.y() >= h - 9)
        row = 30;
    return row + column;
}

void MainWidget::setCursorShape(int zone)
{
    switch (zone) {
    case 11:
    case 33:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case 13:
    case 31:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case 21:
    case 23:
        setCursor(Qt::SizeHorCursor);
        break;
    case 32:
        setCursor(Qt::SizeVerCursor);
        break;
    default:
        setCursor(Qt::ArrowCursor);
        break;
    }
}

bool MainWidget::startSystemDrag(int zone)
{
    // X11 and the offscreen platform move frameless windows as asked; a
    // Wayland compositor ignores programmatic moves, so there the window
    // system takes the drag.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    QWindow *window = windowHandle();
    if (!window)
        return false;
    if (zone == 12)
        return window->startSystemMove();
    Qt::Edges edges;
    if (zone / 10 == 1)
        edges |= Qt::TopEdge;
    if (zone / 10 == 3)
        edges |= Qt::BottomEdge;
    if (zone % 10 == 1)
        edges |= Qt::LeftEdge;
    if (zone % 10 == 3)
        edges |= Qt::RightEdge;
    return window->startSystemResize(edges);
}

void MainWidget::mousePressEvent(QMouseEvent *event)
{
    m_pressZone = cursorZone(event->pos());
    if (m_pressZone != 22 && event->button() == Qt::LeftButton) {
        if (startSystemDrag(m_pressZone))
            return;
        m_leftPressed = true;
    }
    m_pressGeometry = geometry();
    m_pressGlobalPos = event->globalPos();
    m_dragOffset = m_pressGlobalPos - pos();
}

void MainWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (windowState() != Qt::WindowMaximized)
        setCursorShape(cursorZone(event->pos()));
    if (!m_leftPressed)
        return;
    if (m_pressZone == 12) {
        move(event->globalPos() - m_dragOffset);
        return;
    }
    const QPoint delta = event->globalPos() - m_pressGlobalPos;
    QRect r = m_pressGeometry;
    const int row = m_pressZone / 10;
    const int column = m_pressZone % 10;
    if (column == 1)
        r.setLeft(r.left() + delta.x());
    else if (column == 3)
        r.setRight(r.right() + delta.x());
    if (row == 1)
        r.setTop(r.top() + delta.y());
    else if (row == 3)
        r.setBottom(r.bottom() + delta.y());
    if (r.width() >= kMinDragWidth && r.height() >= kMinDragHeight)
        setGeometry(r);
}

void MainWidget::mouseReleaseEvent(QMouseEvent *)
{
    m_leftPressed = false;
    QGuiApplication::restoreOverrideCursor();
    setCursor(Qt::ArrowCursor);
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool expanded = GlobalVariables::g_CurrentUIMode == GlobalVariables::Mode_Expanded;
    if (m_isMaximized) {
        // Where it was, or where keepWindowsOnScreens() put it when its
        // screen went meanwhile.
        if (expanded)
            setGeometry(m_normalGeometry);
    } else if (expanded) {
        m_normalGeometry = geometry();
        const QRect area = screenAreaOf(this);
        setMaximumSize(area.width(), area.height());
        setGeometry(area);
    }
    m_isMaximized = !m_isMaximized;
}

void MainWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void MainWidget::changeEvent(QEvent *)
{
    // The base class's reaction to state changes is left out on purpose: the
    // window keeps its own notion of maximised (double click).
}
