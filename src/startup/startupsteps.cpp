#include "startup/startupsteps.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QtMath>

#include "database/databasemanager.h"
#include "database/storefull.h"
#include "utility/configfile.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/membersession.h"
#include "utility/shownview.h"
#include "utility/startupclock.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/picturepreload.h"
#include "widgets/popupwidget.h"

// Brings the process-wide state up, on the GUI thread, before the main
// window exists and before any worker thread that reads that state is started.

namespace {

int logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? qRound(screen->logicalDotsPerInchX()) : 96;
    return dpi > 0 ? dpi : 96;
}

} // namespace

int GlobalVariables::fontSizeForDpi(int dpi)
{
    return int(std::floor(9.0 / (dpi * 0.01) + 0.5));
}

float GlobalVariables::windowRatioForDpi(int dpi)
{
    return 96.0f / float(dpi);
}

bool GlobalVariables::applyStyleSheet()
{
    QFile styleSheet(QStringLiteral(":/qss/sonvi"));
    if (!styleSheet.open(QIODevice::ReadOnly))
        return false;
    qApp->setStyleSheet(QString::fromUtf8(styleSheet.readAll()));
    return true;
}

void GlobalVariables::initVariables(PicturePreload *pictures)
{
    const int dpi = logicalDpi();
    g_FontSize = fontSizeForDpi(dpi);
    g_WindowRatio = windowRatioForDpi(dpi);

    if (!ConfigFile::makePrivate())
        qWarning("the settings file cannot be made private: %s", qPrintable(ConfigFile::path()));
    initServiceAddresses();
    initDatabase(pictures);
    const DatabaseManager::LastTab last = g_databaseManager->getSystemSetting();
    if (last.known)
        ShownView::instance()->showMusicList(last.folderId);
    g_databaseManager->getServerList();
    StartupClock::mark("store: settings and servers read");
    InsertServerPath();
    createFolders();
}

bool GlobalVariables::initDatabase(PicturePreload *pictures)
{
    systemSetting = new Entity_Setting;
    // Makes the member record, empty until somebody signs in.
    MemberSession::instance();
    g_databaseManager = new DatabaseManager;
    bool existed = false;
    const bool started = g_databaseManager->start(&existed);
    StartupClock::mark("store: opened, schema checked and upgraded");
    // The store gave the pool time to decode; the notices are the first
    // widgets to show a picture.
    if (pictures) {
        pictures->handOver();
        StartupClock::mark("pictures handed over");
    }
    g_PopupWidget = new PopupWidget;
    msg_box = new MsgBox;
    if (!started)
        return false;
    // A send to the phone that was cut off by the last exit is sent again.
    g_databaseManager->resetStartedTransferMusic();
    return existed;
}

namespace {

void showStoreNotice(const QString &text, QWidget *window)
{
    // A box of its own: the notice is longer than a question, and the shared
    // box keeps the size its questions were laid out for. It stays above the
    // window it speaks about, which a click would otherwise raise over it
    // while the notice still waits to be read; without a window yet it shows
    // on its own.
    auto *box = new MsgBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInfo(QStringLiteral("温馨提示"), text, QPixmap(QStringLiteral(":/sysButton/alert_error")), true);
    // The wrapped text decides the height. The folder's name breaks at its
    // separators, and a part longer than the line where it must, so that no
    // part of the name is cut and the box stays on the screen.
    box->ensurePolished();
    int width = qMax(380, box->minimumSizeHint().width());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        width = qMin(width, screen->availableGeometry().width());
    box->setFixedSize(width, qMax(box->height(), box->layout()->totalHeightForWidth(width)));
    // Over the window once it is on the screen. At the start it has not been
    // placed yet (its position is still the one before the window manager
    // puts it), so the box takes the middle of the screen, as the window does.
    const QScreen *screen = window ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect room = screen->availableGeometry();
        const QWindow *placed = window ? window->windowHandle() : nullptr;
        const QRect over = placed && window->isVisible() && placed->isExposed() ? window->frameGeometry() : room;
        QPoint at = over.center() - box->rect().center();
        // A window half off the screen leaves the box on it all the same.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() + 1 - box->width())));
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() + 1 - box->height())));
        box->move(at);
    }
    // Not open(): with a parent that would block the window, and nothing here
    // waits for an answer.
    box->show();
}

} // namespace

bool GlobalVariables::showStoreProblem(QWidget *window)
{
    const QString text = g_databaseManager ? g_databaseManager->storeProblemText() : QString();
    if (text.isEmpty())
        return false;
    showStoreNotice(text, window);
    return true;
}

namespace {
// A notice about the store's writes that names its folder (%1 in text),
// told unless the run is ending by then: the exit's own writes may be the
// ones turned away, and its windows are gone.
std::function<void()> storeWriteNotice(std::function<bool()> ending, const QString &text, QWidget *window)
{
    // The notice is told later, from the event loop: the window may be gone.
    const bool hasWindow = window;
    return [ending, text, hasWindow, guard = QPointer<QWidget>(window)] {
        if ((hasWindow && !guard) || (ending && ending()))
            return;
        showStoreNotice(text.arg(QDir::toNativeSeparators(DatabaseManager::dataFolder())), guard);
    };
}
} // namespace

void GlobalVariables::watchStoreLock(std::function<bool()> ending, QWidget *window)
{
    if (!g_databaseManager)
        return;
    g_databaseManager->setLockedNotice(storeWriteNotice(
        ending,
        QStringLiteral("音乐库数据正被其他程序占用，刚才的更改没有保存。请关闭正在使用文件夹“%1”中"
                       "音乐库文件的程序；在此之前，列表和设置的更改都不会保存。"),
        window));
}

void GlobalVariables::watchStoreRoom(std::function<bool()> ending, QWidget *window)
{
    StoreFull::setNotice(storeWriteNotice(ending,
                                          QStringLiteral("磁盘空间已满，刚才的更改没有保存。请在文件夹“%1”所在的磁盘上"
                                                         "腾出空间；在此之前，列表和设置的更改都不会保存。"),
                                          window));
}

void GlobalVariables::closeDatabase()
{
    if (g_databaseManager && !g_databaseManager->closeCleanly())
        qDebug("store closed; the next start checks the whole file");
}
