#include "startup/startupsteps.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "utility/startupclock.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"

// Brings the process-wide state up, on the GUI thread, before the main
// window exists and before any worker thread is started.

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

void GlobalVariables::initVariables()
{
    const int dpi = logicalDpi();
    g_FontSize = fontSizeForDpi(dpi);
    g_WindowRatio = windowRatioForDpi(dpi);

    initServiceAddresses();
    initDatabase();
    g_databaseManager->getSystemSetting();
    g_databaseManager->getServerList();
    StartupClock::mark("store: settings and servers read");
    InsertServerPath();
    createFolders();
}

bool GlobalVariables::initDatabase()
{
    systemSetting = new Entity_Setting;
    currentUserInfo = new Entity_Userinfo;
    g_PopupWidget = new PopupWidget;
    msg_box = new MsgBox;
    g_databaseManager = new DatabaseManager;
    bool existed = false;
    if (!g_databaseManager->start(&existed))
        return false;
    StartupClock::mark("store: opened, schema checked and upgraded");
    // A send to the phone that was cut off by the last exit is sent again.
    g_databaseManager->resetStartedTransferMusic();
    return existed;
}
