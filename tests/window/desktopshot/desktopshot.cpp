// Shows the main window as a member meets it on a desktop and saves three
// pictures of the screen: the volume's value beside its handle while the
// volume changes, a notice above a modal dialog (the sign-in dialog), and
// the tray icon with its menu open.
//
//   sonvi_desktop_screenshot <output folder>
//
// Run under a real X server with a tray host (scripts/screenshot-desktop
// runs it under Xvfb beside trayer). Not a test.

#include <QApplication>
#include <QMenu>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>

#include "../../support/screenshotsupport.h"
#include "../windowpictures.h"
#include "account/signindialog.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "widgets/dialogplacement.h"
#include "widgets/globalwidgets.h"
#include "window/desktoptray.h"
#include "window/mainleftwidget.h"
#include "window/mainlefttopwidget.h"

namespace {

void wait(int ms)
{
    QTest::qWait(ms);
}

QRect globalRect(const QWidget *widget, int margin = 0)
{
    return QRect(widget->mapToGlobal(QPoint()), widget->size()).adjusted(-margin, -margin, margin, margin);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    WindowTest::PictureWorld world(&app, argc, argv);
    if (!world.isValid())
        return world.exitCode();
    const QString out = world.outputFolder();
    WindowTest::Environment &env = world.env();
    // The desktop's own tray, not the tests' stand-in.
    DesktopTray::setFactory({});
    if (!WindowTest::seedPictureTracks(env))
        return 1;

    Screenshot::Desktop desktop;
    desktop.setGeometry(QGuiApplication::primaryScreen()->geometry());
    desktop.show();
    // Below the tray host's panel, which is up already.
    desktop.lower();
    auto window = WindowTest::makePictureWindow();
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    shown->setCurrent(1);
    window->leftWidget()->replay();
    wait(2500);

    // 1. The volume, held on the bar a little below the handle.
    MainLeftTopWidget *bar = window->leftWidget()->topWidget();
    auto *volume = bar->findChild<QSlider *>(QStringLiteral("prgbarVolumn"));
    QTest::mousePress(volume, Qt::LeftButton, Qt::NoModifier, QPoint(volume->width() / 2, volume->height() - 20));
    wait(600);
    bool ok = Screenshot::save(out + QStringLiteral("/sonvi-volume.png"), globalRect(bar, 10));
    QTest::mouseRelease(volume, Qt::LeftButton, Qt::NoModifier, QPoint(volume->width() / 2, volume->height() - 20));

    // 2. A sign-in that fails: the notice shows above the modal dialog,
    // which takes the front again as it re-enables its button.
    auto *signin = new SigninDialog(window.get());
    centreOnDesktop(signin);
    QTimer::singleShot(800, signin, [&] {
        GlobalVariables::toast(QStringLiteral("用户名或密码错误，请重新输入。"));
        GlobalVariables::g_PopupWidget->hideTimer()->stop();
        signin->raise();
        signin->activateWindow();
        wait(800);
        ok = Screenshot::save(out + QStringLiteral("/sonvi-toast-over-dialog.png")) && ok;
        signin->close();
    });
    signin->exec();
    GlobalVariables::g_PopupWidget->hide();
    wait(300);

    // 3. The tray icon, once the tray host has taken it, with its menu open.
    auto *icon = window->findChild<QSystemTrayIcon *>();
    QElapsedTimer clock;
    clock.start();
    while ((!QSystemTrayIcon::isSystemTrayAvailable() || !icon || icon->geometry().isEmpty()) && clock.elapsed() < 15000)
        wait(100);
    if (!icon || icon->geometry().isEmpty()) {
        qWarning("screenshot: no tray host took the icon");
        return 1;
    }
    QMenu *menu = window->trayMenu();
    const QRect at = icon->geometry();
    menu->popup(QPoint(at.right() - menu->sizeHint().width(), at.top() - menu->sizeHint().height() - 2));
    wait(800);
    ok = Screenshot::save(out + QStringLiteral("/sonvi-tray.png")) && ok;
    menu->close();
    window.reset();
    return ok ? 0 : 1;
}
