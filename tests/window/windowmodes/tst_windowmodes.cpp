#include <QtTest>

#include "../windowtestsupport.h"
#include "accountbartestsupport.h"
#include <QScreen>
#include <QSlider>
#include <QX11Info>

#include <xcb/xcb.h>

#include "communite.h"
#include "widgets/pushbutton.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "widgets/dialogplacement.h"
#include "widgets/screenareas.h"
#include "window/dock.h"
#include "window/mainleftheaderwidget.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"
#include "window/mainrighttopwidget.h"
#include "window/mainrightwidget.h"
#include "window/miniwidget.h"
#include "pages/m_music_widget3.h"
#include "pages/m_radio_widget3.h"
#include "web/mainrightmiddlewidget.h"
#include "window/mainlefttopwidget.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"

// The window's modes with their sizes, the close buttons by the setting,
// the mini window, the relay's close event, a second start, the frameless
// move and resize, and the exit sequence with what it stores.
namespace {
// Whether the X server holds the window at the size Qt gave it. Qt takes a
// size as the window's at once; a window manager applies it a moment later.
// A window unmapped before that is released by the manager at the size the
// manager still knows, and the asked-for size is lost. Other platforms apply
// the size at once.
bool windowSystemHolds(QWidget *window, const QSize &size)
{
    if (!QX11Info::isPlatformX11())
        return window->size() == size;
    xcb_connection_t *connection = QX11Info::connection();
    const xcb_get_geometry_cookie_t cookie = xcb_get_geometry(connection, static_cast<xcb_drawable_t>(window->winId()));
    xcb_get_geometry_reply_t *reply = xcb_get_geometry_reply(connection, cookie, nullptr);
    if (!reply)
        return false;
    const QSize held(reply->width, reply->height);
    free(reply);
    const qreal ratio = window->devicePixelRatioF();
    return held == QSize(qRound(size.width() * ratio), qRound(size.height() * ratio));
}

// The test platform's one screen and, to its right, a larger second one
// with a panel at its bottom: the windows are placed on these.
ScreenAreas::Area firstScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {screen->geometry(), screen->availableGeometry()};
}

ScreenAreas::Area secondScreen()
{
    const QRect first = QGuiApplication::primaryScreen()->geometry();
    const QRect whole(first.right() + 1, first.top(), 1920, 1400);
    return {whole, whole.adjusted(0, 0, 0, -40)};
}

// Tells the window that the screens changed, as the desktop does when one
// is plugged in or taken away (the test platform has its one screen), and
// lets the window's queued look at the screens run.
void announceScreenChange()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    emit screen->availableGeometryChanged(screen->availableGeometry());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}
} // namespace

class tst_WindowModes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shrinkAndExpand();
    void expandingAtTheScreenEdgeStaysOnScreen();
    void miniWindowAndBack();
    void fullWindowKeepsItsSizeThroughOtherModes_data();
    void fullWindowKeepsItsSizeThroughOtherModes();
    void maximisedWindowComesBackAtItsNormalSize_data();
    void maximisedWindowComesBackAtItsNormalSize();
    void accountMenuInTheShrunkWindow_data();
    void accountMenuInTheShrunkWindow();
    void pagesAskedForOutOfTheFullWindow_data();
    void pagesAskedForOutOfTheFullWindow();
    void volumeOfTheMiniWindowShownBack();
    void closeHidesOrExits_data();
    void closeHidesOrExits();
    void relayCloseTogglesVisibility();
    void secondStartBringsWindowBack_data();
    void secondStartBringsWindowBack();
    void secondStartBringsShownWindowForward_data();
    void secondStartBringsShownWindowForward();
    void dragMovesAndResizes_data();
    void dragMovesAndResizes();
    void pressInCentreOrRightButtonStartsNoDrag();
    void doubleClickMaximises();
    void doubleClickMaximisesOnTheWindowsScreen();
    void miniWindowOpensOnTheMainWindowsScreen();
    void windowsComeBackWhenTheirScreenGoes_data();
    void windowsComeBackWhenTheirScreenGoes();
    void windowPartlyOffTheScreenStays_data();
    void windowPartlyOffTheScreenStays();
    void windowsComeBackWhereTheyWereLeft_data();
    void windowsComeBackWhereTheyWereLeft();
    void exitStoresLastPage_data();
    void exitStoresLastPage();
    void exitStoresPlayingList();
    void exitHidesFirstAndWaitsOnce();

private:
    // Leaves the full window for the modes route names ("shrunk", "mini",
    // "shrunk then mini") and comes back to it as the member does.
    void leaveAndComeBack(const QString &route);

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_WindowModes::leaveAndComeBack(const QString &route)
{
    if (route.startsWith(QLatin1String("shrunk"))) {
        m_window->clickShink();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    }
    if (route.endsWith(QLatin1String("mini"))) {
        m_window->clickMini();
        QPointer<MiniWidget> mini = m_window->miniWidget();
        QVERIFY(mini);
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isHidden() && mini->isVisible(), 30000);
        mini->expend();
    } else {
        QTest::mouseClick(m_window->leftWidget()->headerWidget()->shrinkBackButton(), Qt::LeftButton);
    }
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 30000);
}

void tst_WindowModes::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
}

void tst_WindowModes::init()
{
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
}

void tst_WindowModes::cleanup()
{
    ScreenAreas::setForTest({});
    m_window.reset();
    WindowTest::hideToast();
}

void tst_WindowModes::shrinkAndExpand()
{
    MainLeftHeaderWidget *header = m_window->leftWidget()->headerWidget();
    QVERIFY(header->shrinkBackButton()->isHidden());

    m_window->clickShink();
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 2);
    QVERIFY(m_window->rightWidget()->isHidden());
    QVERIFY(header->shrinkBackButton()->isVisible());
    QVERIFY(header->closeButton()->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    QCOMPARE(m_window->minimumSize(), QSize(356, 600));
    QCOMPARE(m_window->maximumSize(), QSize(356, 600));

    // The header's back button hides its buttons and expands the window.
    QTest::mouseClick(header->shrinkBackButton(), Qt::LeftButton);
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QVERIFY(m_window->rightWidget()->isVisible());
    QVERIFY(header->shrinkBackButton()->isHidden());
    QCOMPARE(m_window->minimumSize(), QSize(1010, 600));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_window->maximumSize(), area.size());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= 1010, 30000);
}

void tst_WindowModes::expandingAtTheScreenEdgeStaysOnScreen()
{
    // The narrow list window is put against the screen's bottom-right
    // corner, then expanded: it grows to the right and down, so without
    // care the right column with the window's own buttons is off the
    // screen.
    m_window->clickShink();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    const QRect area = m_window->screen()->availableGeometry();
    const QPoint corner(area.right() + 1 - 356, area.bottom() + 1 - 600);
    m_window->move(corner);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), corner, 30000);

    m_window->clickExpend();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= 1010, 30000);
    const QRect expanded = m_window->geometry();
    // As much of it as the screen can hold is on it: its right edge is not
    // past the screen's unless it is wider, and then it starts at the
    // screen's left edge; the same downwards.
    if (expanded.width() <= area.width())
        QVERIFY2(expanded.right() <= area.right(), qPrintable(QString::number(expanded.right())));
    else
        QCOMPARE(expanded.left(), area.left());
    if (expanded.height() <= area.height())
        QVERIFY2(expanded.bottom() <= area.bottom(), qPrintable(QString::number(expanded.bottom())));
    else
        QCOMPARE(expanded.top(), area.top());
    QVERIFY(area.contains(expanded.topLeft()));

    // Shrunk and expanded again where it now is, it does not move.
    m_window->clickShink();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    m_window->clickExpend();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= 1010, 30000);
    QCOMPARE(m_window->pos(), expanded.topLeft());
}

void tst_WindowModes::miniWindowAndBack()
{
    m_window->clickShink();
    m_window->clickMini();
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 3);
    QVERIFY(m_window->isHidden());
    QPointer<MiniWidget> first = m_window->miniWidget();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->parentWidget(), m_window.get());

    const int docked = Dock::instance()->windows().size();
    QVERIFY(Dock::instance()->windows().contains(first.data()));

    // A new mini mode replaces the mini window; the old one is closed and
    // goes, out of the docking and away from the engine, so that a long
    // session does not collect them.
    m_window->clickMini();
    QPointer<MiniWidget> second = m_window->miniWidget();
    QVERIFY(second && second != first);
    QVERIFY(!first || first->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!first, 30000);
    QCOMPARE(Dock::instance()->windows().size(), docked);
    QVERIFY(Dock::instance()->windows().contains(second.data()));
    QCOMPARE(Dock::instance()->windows().first(), second.data());

    // Back from the mini window: always the expanded mode; the mini window
    // goes too.
    second->expend();
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QVERIFY(m_window->isVisible());
    QVERIFY(m_window->rightWidget()->isVisible());
    QCOMPARE(m_window->minimumSize(), QSize(1010, 600));
    QTRY_VERIFY_WITH_TIMEOUT(!second, 30000);
    QCOMPARE(Dock::instance()->windows().size(), docked - 1);
    QVERIFY(!m_window->miniWidget());
}

void tst_WindowModes::fullWindowKeepsItsSizeThroughOtherModes_data()
{
    // How the member leaves the full window and comes back to it, and by
    // how much the bottom-right corner was dragged before (none: the size
    // the window took when it was first shown).
    QTest::addColumn<QString>("route");
    QTest::addColumn<QPoint>("drag");
    QTest::addColumn<int>("rounds");
    const QStringList routes{QStringLiteral("shrunk"), QStringLiteral("shrunk then mini"), QStringLiteral("mini")};
    for (const QString &route : routes) {
        QTest::newRow(qPrintable(route + QStringLiteral(", first size"))) << route << QPoint() << 3;
        QTest::newRow(qPrintable(route + QStringLiteral(", resized by hand"))) << route << QPoint(90, 70) << 3;
    }
}

void tst_WindowModes::fullWindowKeepsItsSizeThroughOtherModes()
{
    QFETCH(QString, route);
    QFETCH(QPoint, drag);
    QFETCH(int, rounds);

    if (!drag.isNull()) {
        const QPoint press(m_window->width() - 3, m_window->height() - 3);
        const QSize dragged = m_window->size() + QSize(drag.x(), drag.y());
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, press);
        const QPoint global = m_window->mapToGlobal(press);
        QMouseEvent move(QEvent::MouseMove, press + drag, global + drag, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &move);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, press + drag);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), dragged, 30000);
    }
    const QRect before = m_window->geometry();

    for (int round = 0; round < rounds; ++round) {
        leaveAndComeBack(route);
        if (QTest::currentTestFailed())
            return;
        // Neither smaller, nor larger, nor elsewhere, however often.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), before, 30000);
    }

    // Hidden to the tray and shown again in the full mode, it keeps a size
    // the member gave it in between.
    m_window->resize(before.size() + QSize(40, 30));
    QTRY_VERIFY_WITH_TIMEOUT(windowSystemHolds(m_window.get(), before.size() + QSize(40, 30)), 30000);
    m_window->clickClose();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isHidden(), 30000);
    m_window->clickClose();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 30000);
    // A window manager may place the shown window a moment after it maps.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), before.size() + QSize(40, 30), 30000);
}

void tst_WindowModes::maximisedWindowComesBackAtItsNormalSize_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("shrunk") << QStringLiteral("shrunk");
    QTest::newRow("shrunk then mini") << QStringLiteral("shrunk then mini");
    QTest::newRow("mini") << QStringLiteral("mini");
}

void tst_WindowModes::maximisedWindowComesBackAtItsNormalSize()
{
    // The desktop maximised the full window (its own maximise, not the
    // double click); the member then leaves for a smaller mode and comes
    // back. The window must not come back as a plain window the size of
    // the screen, which no restore of the desktop could make smaller.
    QFETCH(QString, route);
    const QRect normal(100, 80, 1100, 700);
    m_window->setGeometry(normal);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), normal, 30000);
    m_window->showMaximized();
    const QSize screen = m_window->screen()->availableGeometry().size();
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isMaximized(), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), screen, 30000);

    leaveAndComeBack(route);
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), normal.size(), 30000);
    QVERIFY(m_window->screen()->availableGeometry().contains(m_window->geometry()));
}

void tst_WindowModes::accountMenuInTheShrunkWindow_data()
{
    // An entry of the account menu, which a right click on the left header
    // opens in the shrunk window too, and the help page it asks of the web
    // view (none for the mini window).
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("page");
    QTest::newRow("mini window and back") << QStringLiteral("迷你模式") << QString();
    QTest::newRow("help centre") << QStringLiteral("帮助中心") << QStringLiteral("/help2014/");
    QTest::newRow("VIP help") << QStringLiteral("VIP会员特权/DJ币和金币的区别") << QStringLiteral("/help2014/4.htm");
}

void tst_WindowModes::accountMenuInTheShrunkWindow()
{
    QFETCH(QString, entry);
    QFETCH(QString, page);
    MainLeftHeaderWidget *header = m_window->leftWidget()->headerWidget();
    m_window->show();
    m_window->clickShink();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    m_env->service().clearRequests();

    // Chooses the entry in the menu the right click opens.
    AccountBarTest::MenuDriver driver(entry);
    QTest::mouseClick(header, Qt::RightButton, Qt::NoModifier, QPoint(40, 10));
    QTRY_VERIFY_WITH_TIMEOUT(driver.triggered, 30000);

    if (page.isEmpty()) {
        QPointer<MiniWidget> mini = m_window->miniWidget();
        QVERIFY(mini);
        mini->expend();
    } else {
        // The page is shown: the window leaves the shrunk mode for it.
        QVERIFY(m_env->service().waitForRequests(1, 30000, page));
    }
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 1);
    QVERIFY(m_window->rightWidget()->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(m_window->width() >= 1010, 30000);
    // The account bar has the window's buttons; the header shows none.
    QVERIFY(header->shrinkBackButton()->isHidden());
    QVERIFY(header->menuButton()->isHidden());
    QVERIFY(header->closeButton()->isHidden());
}

// A page asked for from what the shrunk window shows (the player bar's
// author picture, the left column's pages, the account popup), or from a
// dialog over the mini window (a purchase dialog's top-up), loads where the
// member sees it; the sign-out page the program loads by itself leaves the
// window as it is.
void tst_WindowModes::pagesAskedForOutOfTheFullWindow_data()
{
    QTest::addColumn<bool>("mini");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("expands");
    QTest::newRow("author picture") << false << "author" << "/txt/zhouZhe/index.asp" << true;
    QTest::newRow("radio index") << false << "radio" << "/txt/dianTai/index.htm" << true;
    QTest::newRow("top-up") << false << "topup" << "/pay.asp" << true;
    QTest::newRow("sign-out page") << false << "logout" << "/HY_exitLogon.asp" << false;
    QTest::newRow("top-up, mini window") << true << "topup" << "/pay.asp" << true;
    QTest::newRow("sign-out page, mini window") << true << "logout" << "/HY_exitLogon.asp" << false;
}

void tst_WindowModes::pagesAskedForOutOfTheFullWindow()
{
    QFETCH(bool, mini);
    QFETCH(QString, how);
    QFETCH(QString, page);
    QFETCH(bool, expands);
    m_window->show();
    m_window->clickShink();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    const int mode = mini ? 3 : 2;
    if (mini)
        m_window->clickMini();
    QPointer<MiniWidget> miniWindow = m_window->miniWidget();
    m_env->service().clearRequests();

    MainRightMiddleWidget *web = m_window->rightWidget()->webHost();
    if (how == QLatin1String("author"))
        emit m_window->leftWidget()->topWidget()->authorWanted(QStringLiteral("777"), QStringLiteral("DJ"));
    else if (how == QLatin1String("radio"))
        emit m_window->leftWidget()->middleWidget()->radioPage()->radioIndexWanted();
    else if (how == QLatin1String("topup"))
        m_window->slot_ChongJi();
    else
        web->loadLogout();
    QVERIFY(m_env->service().waitForRequests(1, 30000, page));
    QCOMPARE(GlobalVariables::g_CurrentUIMode, expands ? 1 : mode);
    if (expands) {
        QTRY_VERIFY_WITH_TIMEOUT(web->isVisible(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!miniWindow, 30000);
    } else {
        QCOMPARE(m_window->isVisible(), !mini);
        QCOMPARE(miniWindow && miniWindow->isVisible(), mini);
    }
}

// The volume the member sets in the mini window is what the player bar's
// slider shows back in the main window: a slider left at the old volume
// would show one level while another sounds, and its next small move would
// jump the sound back there.
void tst_WindowModes::volumeOfTheMiniWindowShownBack()
{
    auto *barSlider = m_window->findChild<QSlider *>(QStringLiteral("prgbarVolumn"));
    QVERIFY(barSlider);
    const int before = barSlider->value();
    const int chosen = before > 50 ? 20 : 80;
    m_window->clickMini();
    QPointer<MiniWidget> mini = m_window->miniWidget();
    QVERIFY(mini);
    mini->volumeSlider()->setValue(chosen);
    QCOMPARE(GlobalVariables::systemSetting->voice_volumn, chosen);
    mini->expend();
    QVERIFY(m_window->isVisible());
    QCOMPARE(barSlider->value(), chosen);
    QCOMPARE(GlobalVariables::systemSetting->voice_volumn, chosen);
}

void tst_WindowModes::closeHidesOrExits_data()
{
    QTest::addColumn<bool>("closeExits");
    QTest::addColumn<bool>("fromMini");
    QTest::newRow("hide") << false << false;
    QTest::newRow("exit") << true << false;
    QTest::newRow("hide from mini") << false << true;
    QTest::newRow("exit from mini") << true << true;
}

void tst_WindowModes::closeHidesOrExits()
{
    QFETCH(bool, closeExits);
    QFETCH(bool, fromMini);
    GlobalVariables::systemSetting->close_exit = closeExits;
    if (fromMini)
        m_window->clickMini();
    QPointer<MiniWidget> mini = m_window->miniWidget();
    QSignalSpy hideIcon(m_window->communite(), SIGNAL(clickHideIcon()));

    m_window->commomClose();
    WindowTest::clearQuit();
    QVERIFY(m_window->isHidden());
    if (mini)
        QVERIFY(mini->isHidden());
    // Only the exit sequence announces hide-icon.
    QCOMPARE(hideIcon.count(), closeExits ? 1 : 0);
}

void tst_WindowModes::relayCloseTogglesVisibility()
{
    Communite *relay = Communite::instance();
    QVERIFY(relay);
    m_window->clickShink();
    relay->Event_ClickClose();
    QVERIFY(m_window->isHidden());
    relay->Event_ClickClose();
    QVERIFY(m_window->isVisible());
    // Shown again in the mode it had.
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 2);
    QVERIFY(m_window->rightWidget()->isHidden());
    QCOMPARE(m_window->maximumSize(), QSize(356, 600));

    // In the mini mode the relay hides the mini window, then builds a new one.
    m_window->clickMini();
    QPointer<MiniWidget> mini = m_window->miniWidget();
    relay->Event_ClickClose();
    QVERIFY(mini->isHidden());
    relay->Event_ClickClose();
    QVERIFY(m_window->miniWidget() != mini.data());
    QVERIFY(m_window->miniWidget()->isVisible());
    QVERIFY(m_window->isHidden());
}

void tst_WindowModes::secondStartBringsWindowBack_data()
{
    // The mode the window was left in (1 expanded, 2 shrunk, 3 mini), all
    // its windows hidden by a close to the tray.
    QTest::addColumn<int>("mode");
    QTest::newRow("expanded") << 1;
    QTest::newRow("shrunk") << 2;
    QTest::newRow("mini from the expanded window") << 3;
    QTest::newRow("mini from the shrunk window") << 4;
}

void tst_WindowModes::secondStartBringsWindowBack()
{
    QFETCH(int, mode);
    m_window->show();
    if (mode == 2 || mode == 4)
        m_window->clickShink();
    if (mode >= 3)
        m_window->clickMini();
    const QPointer<MiniWidget> mini = m_window->miniWidget();
    m_window->hide();
    if (mini)
        mini->hide();

    m_window->handleMessage(QStringLiteral("BZXBB_hjtppj_dzcw"));
    QVERIFY(m_window->isHidden());
    QVERIFY(!mini || mini->isHidden());
    m_window->handleMessage(QStringLiteral("bzxbb_hjtppj_dzcw"));
    // The mode is left as it was, and its window is the one that comes
    // back: in the mini mode the mini window, not the main window in the
    // mini mode's state beside it.
    QCOMPARE(GlobalVariables::g_CurrentUIMode, qMin(mode, 3));
    if (mode >= 3) {
        QVERIFY(m_window->miniWidget());
        QVERIFY(m_window->miniWidget()->isVisible());
        QVERIFY(m_window->isHidden());
    } else {
        QVERIFY(m_window->isVisible());
    }
}

void tst_WindowModes::secondStartBringsShownWindowForward_data()
{
    // The window of the mode is shown, but where the member, who starts
    // the program again from the desktop's menu, does not see it.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("expanded, on another desktop") << 1 << true << false;
    QTest::newRow("expanded, minimised on another desktop") << 1 << true << true;
    QTest::newRow("expanded, minimised here") << 1 << false << true;
    QTest::newRow("expanded, here") << 1 << false << false;
    QTest::newRow("shrunk, on another desktop") << 2 << true << false;
    QTest::newRow("shrunk, minimised here") << 2 << false << true;
    QTest::newRow("mini, on another desktop") << 3 << true << false;
    QTest::newRow("mini, minimised on another desktop") << 3 << true << true;
    QTest::newRow("mini, here") << 3 << false << false;
}

void tst_WindowModes::secondStartBringsShownWindowForward()
{
    QFETCH(int, mode);
    QFETCH(bool, elsewhere);
    QFETCH(bool, minimised);
    WindowTest::FakeDesktops desktops;
    if (mode == 2)
        m_window->clickShink();
    if (mode == 3)
        m_window->clickMini();
    QWidget *shown = mode == 3 ? static_cast<QWidget *>(m_window->miniWidget()) : m_window.get();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(desktops.putOutOfSight(shown, minimised, elsewhere));

    m_window->handleMessage(QStringLiteral("bzxbb_hjtppj_dzcw"));
    // The window comes to the member's desktop, out of minimised, and is
    // activated; one already there stays where it is. The mode stays.
    QCOMPARE(desktops.moved(), elsewhere ? QList<const QWidget *>{shown} : QList<const QWidget *>{});
    QVERIFY(!desktops.isElsewhere(shown));
    QCOMPARE(desktops.activated(), QList<const QWidget *>{shown});
    QVERIFY(shown->isVisible());
    QTRY_VERIFY(!shown->isMinimized());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, mode);
    if (mode == 3)
        QVERIFY(m_window->isHidden());
    if (mode == 2)
        QCOMPARE(m_window->size(), QSize(356, 600));
}

void tst_WindowModes::dragMovesAndResizes_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QRect>("expectedChange");   // added to x, y, right, bottom

    // Window of 1100 x 700: zones by the press point.
    QTest::newRow("top band moves") << QPoint(500, 20) << QPoint(-30, 40) << QRect(-30, 40, -30, 40);
    QTest::newRow("right edge") << QPoint(1095, 300) << QPoint(50, 10) << QRect(0, 0, 50, 0);
    QTest::newRow("bottom edge") << QPoint(500, 695) << QPoint(10, 40) << QRect(0, 0, 0, 40);
    QTest::newRow("bottom-right corner") << QPoint(1095, 695) << QPoint(20, 30) << QRect(0, 0, 20, 30);
    QTest::newRow("left edge inwards at minimum width moves") << QPoint(3, 300) << QPoint(100, 0)
                                                              << QRect(100, 0, 0, 0);
}

void tst_WindowModes::dragMovesAndResizes()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QRect, expectedChange);

    if (QTest::currentDataTag() == QByteArray("left edge inwards at minimum width moves"))
        m_window->setGeometry(100, 80, 1010, 700);
    else
        m_window->setGeometry(100, 80, 1100, 700);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), QPoint(100, 80), 30000);
    const QRect before = m_window->geometry();
    QCOMPARE(m_window->cursorZone(press) == 22, false);

    QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, press);
    const QPoint global = m_window->mapToGlobal(press);
    QMouseEvent move(QEvent::MouseMove, press + delta, global + delta, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &move);
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, press + delta);

    QRect expected = before;
    if (QTest::currentDataTag() == QByteArray("left edge inwards at minimum width moves")) {
        // The left edge follows, but the minimum width keeps the size: the
        // window slides.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), 1010, 30000);
        QCOMPARE(m_window->x(), before.x() + 100);
        return;
    }
    expected.setLeft(before.left() + expectedChange.x());
    expected.setTop(before.top() + expectedChange.y());
    expected.setRight(before.right() + expectedChange.width());
    expected.setBottom(before.bottom() + expectedChange.height());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), expected, 30000);
}

void tst_WindowModes::pressInCentreOrRightButtonStartsNoDrag()
{
    m_window->setGeometry(100, 80, 1100, 700);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), QPoint(100, 80), 30000);
    const QRect before = m_window->geometry();
    for (const auto &press : {qMakePair(QPoint(500, 300), Qt::LeftButton), qMakePair(QPoint(500, 20), Qt::RightButton)}) {
        QCOMPARE(m_window->cursorZone(QPoint(500, 300)), 22);
        QTest::mousePress(m_window.get(), press.second, Qt::NoModifier, press.first);
        QMouseEvent move(QEvent::MouseMove, press.first + QPoint(40, 40), m_window->mapToGlobal(press.first) + QPoint(40, 40),
                         Qt::NoButton, press.second, Qt::NoModifier);
        QApplication::sendEvent(m_window.get(), &move);
        QTest::mouseRelease(m_window.get(), press.second, Qt::NoModifier, press.first);
        QCOMPARE(m_window->geometry(), before);
    }
    // The cursor follows the zone under the mouse.
    QMouseEvent hover(QEvent::MouseMove, QPoint(1095, 695), m_window->mapToGlobal(QPoint(1095, 695)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &hover);
    QCOMPARE(m_window->cursor().shape(), Qt::SizeFDiagCursor);
}

void tst_WindowModes::doubleClickMaximises()
{
    m_window->setGeometry(100, 80, 1100, 700);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), QRect(100, 80, 1100, 700), 30000);
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 20));
    QVERIFY(m_window->isDoubleClickMaximized());
    // The available area, within the window's own minimum size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), QRect(area.topLeft(), area.size().expandedTo(m_window->minimumSize())), 30000);
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 20));
    QVERIFY(!m_window->isDoubleClickMaximized());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), QRect(100, 80, 1100, 700), 30000);

    // In the shrunk window the flag flips but nothing moves.
    m_window->clickShink();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    const QRect shrunk = m_window->geometry();
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 20));
    QVERIFY(m_window->isDoubleClickMaximized());
    QCOMPARE(m_window->geometry(), shrunk);
    QTest::mouseDClick(m_window.get(), Qt::RightButton, Qt::NoModifier, QPoint(100, 20));
    QVERIFY(m_window->isDoubleClickMaximized());
}

void tst_WindowModes::doubleClickMaximisesOnTheWindowsScreen()
{
    // The member has moved the window to the second, larger screen: it
    // fills that screen's usable area, not the primary one's.
    ScreenAreas::setForTest({firstScreen(), secondScreen()});
    announceScreenChange();
    const QRect second = secondScreen().available;
    const QRect normal(second.x() + 100, 80, 1100, 700);
    m_window->setGeometry(normal);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), normal, 30000);
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 20));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), second, 30000);

    // The second screen is unplugged while the window fills it: the window
    // comes onto the first one, and the double click that gives it its
    // size back leaves it there, not where the second screen was.
    ScreenAreas::setForTest({firstScreen()});
    announceScreenChange();
    const QRect first = firstScreen().available;
    QTRY_VERIFY_WITH_TIMEOUT(first.contains(m_window->geometry().topLeft()), 30000);
    QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(500, 20));
    QVERIFY(!m_window->isDoubleClickMaximized());
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), QRect(keptInside(normal, first), normal.size()), 30000);
}

void tst_WindowModes::miniWindowOpensOnTheMainWindowsScreen()
{
    // At the top of the main window's screen, in its middle: in the middle
    // of the whole desktop it would stand across both screens.
    ScreenAreas::setForTest({firstScreen(), secondScreen()});
    const QRect second = secondScreen().geometry;
    m_window->move(second.x() + 300, 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), QPoint(second.x() + 300, 200), 30000);
    m_window->clickMini();
    const QPointer<MiniWidget> mini = m_window->miniWidget();
    QVERIFY(mini);
    QTRY_COMPARE_WITH_TIMEOUT(mini->pos(), QPoint(second.x() + (second.width() - mini->width()) / 2, second.y()), 30000);
}

void tst_WindowModes::windowsComeBackWhenTheirScreenGoes_data()
{
    QTest::addColumn<QString>("mode");

    QTest::newRow("full window") << QStringLiteral("full");
    QTest::newRow("shrunk window") << QStringLiteral("shrunk");
    QTest::newRow("mini window") << QStringLiteral("mini");
}

void tst_WindowModes::windowsComeBackWhenTheirScreenGoes()
{
    QFETCH(QString, mode);

    // A window at the bottom-right of the second screen, which is then
    // unplugged: the window must not stay where nobody can reach it.
    ScreenAreas::setForTest({firstScreen(), secondScreen()});
    announceScreenChange();
    if (mode == QLatin1String("shrunk")) {
        m_window->clickShink();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    }
    QWidget *window = m_window.get();
    if (mode == QLatin1String("mini")) {
        const QPoint onSecond(secondScreen().geometry.x() + 300, 200);
        m_window->move(onSecond);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), onSecond, 30000);
        m_window->clickMini();
        window = m_window->miniWidget();
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 30000);
    }
    const QRect second = secondScreen().available;
    const QPoint corner(second.right() - window->width() + 1, second.bottom() - window->height() + 1);
    window->move(corner);
    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), corner, 30000);

    ScreenAreas::setForTest({firstScreen()});
    announceScreenChange();
    const QRect first = firstScreen().available;
    const QPoint inside(first.right() + 1 - window->width(), first.bottom() + 1 - window->height());
    QTRY_COMPARE_WITH_TIMEOUT(window->pos(), inside, 30000);
    // The main window, hidden behind the mini window, comes back there too.
    if (mode == QLatin1String("mini"))
        QVERIFY(first.contains(m_window->geometry().topLeft()));
}

void tst_WindowModes::windowPartlyOffTheScreenStays_data()
{
    QTest::addColumn<bool>("maximiseBetween");
    // The desktop's panel changes while the window stands where the member
    // left it, or while it fills the screen from a double click.
    QTest::newRow("panel changes") << false;
    QTest::newRow("panel changes while maximised") << true;
}

void tst_WindowModes::windowPartlyOffTheScreenStays()
{
    QFETCH(bool, maximiseBetween);

    // One screen, and the window the member pushed mostly off its right
    // edge: nothing of it is lost by a change of the usable area, and it
    // stays, or comes back from a double click, where the member put it.
    const QRect screen = firstScreen().geometry;
    const QRect parked(screen.right() - 300, screen.top() + 40, 1100, 700);
    m_window->setGeometry(parked);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), parked, 30000);
    if (maximiseBetween) {
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QVERIFY(m_window->isDoubleClickMaximized());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), firstScreen().available.topLeft(), 30000);
    }
    announceScreenChange();
    if (maximiseBetween) {
        QTest::mouseDClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(150, 20));
        QVERIFY(!m_window->isDoubleClickMaximized());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_window->geometry(), parked, 30000);
    // A look at the screens later still leaves it there.
    announceScreenChange();
    QCOMPARE(m_window->geometry(), parked);
}

void tst_WindowModes::windowsComeBackWhereTheyWereLeft_data()
{
    // The window of a mode, left by the member on the second screen (the
    // full window at the size it took when first shown), hidden into the
    // tray and shown again by the tray's icon or a second start, time and
    // again. Where the second screen goes while the window is hidden, the
    // window comes back inside the first one.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("fromTheTray");
    QTest::addColumn<bool>("screenGoes");
    const QStringList modes{QStringLiteral("full"), QStringLiteral("shrunk"), QStringLiteral("mini")};
    for (const QString &mode : modes) {
        QTest::newRow(qPrintable(mode + QStringLiteral(", tray icon"))) << mode << true << false;
        QTest::newRow(qPrintable(mode + QStringLiteral(", second start"))) << mode << false << false;
        QTest::newRow(qPrintable(mode + QStringLiteral(", its screen goes while hidden"))) << mode << true << true;
    }
}

void tst_WindowModes::windowsComeBackWhereTheyWereLeft()
{
    QFETCH(QString, mode);
    QFETCH(bool, fromTheTray);
    QFETCH(bool, screenGoes);

    ScreenAreas::setForTest({firstScreen(), secondScreen()});
    announceScreenChange();
    const QRect second = secondScreen().available;
    if (mode == QLatin1String("shrunk")) {
        m_window->clickShink();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(356, 600), 30000);
    }
    const QPoint mainPlace(second.x() + 140, second.y() + 90);
    m_window->move(mainPlace);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), mainPlace, 30000);
    if (mode == QLatin1String("mini")) {
        m_window->clickMini();
        QVERIFY(m_window->miniWidget());
        QTRY_VERIFY_WITH_TIMEOUT(m_window->miniWidget()->isVisible(), 30000);
    }
    const auto shownWindow = [this, &mode]() -> QWidget * {
        if (mode == QLatin1String("mini"))
            return m_window->miniWidget();
        return m_window.get();
    };
    // The member drags the mini window away from the top of the screen,
    // near the bottom-right corner.
    const QPoint miniPlace(second.right() - 600, second.bottom() - 120);
    if (mode == QLatin1String("mini")) {
        shownWindow()->move(miniPlace);
        QTRY_COMPARE_WITH_TIMEOUT(shownWindow()->pos(), miniPlace, 30000);
    }
    QRect left = shownWindow()->geometry();
    const QWidget *hiddenWindow = nullptr;

    for (int round = 0; round < 3; ++round) {
        m_window->commomClose();
        QTRY_VERIFY_WITH_TIMEOUT(shownWindow()->isHidden() && m_window->isHidden(), 30000);
        hiddenWindow = shownWindow();
        if (screenGoes && round == 0) {
            ScreenAreas::setForTest({firstScreen()});
            announceScreenChange();
            left.moveTopLeft(keptInside(left, firstScreen().available));
        }
        if (fromTheTray) {
            QVERIFY(WindowTest::FakeTray::latest());
            WindowTest::FakeTray::latest()->click();
        } else {
            m_window->handleMessage(QStringLiteral("bzxbb_hjtppj_dzcw"));
        }
        QVERIFY(shownWindow());
        QTRY_VERIFY_WITH_TIMEOUT(shownWindow()->isVisible(), 30000);
        // The mini window shown again is a new one, in the old one's place.
        QCOMPARE(shownWindow() != hiddenWindow, mode == QLatin1String("mini"));
        QTRY_COMPARE_WITH_TIMEOUT(shownWindow()->geometry(), left, 30000);
        QCOMPARE(GlobalVariables::g_CurrentUIMode, mode == QLatin1String("full") ? 1 : mode == QLatin1String("shrunk") ? 2 : 3);
    }
}

void tst_WindowModes::exitStoresLastPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("expectedId");     // -100: left as it was
    QTest::newRow("local list") << 0 << 1;
    // No favourites folder opened yet: the latest favourites.
    QTest::newRow("cloud favourites") << 1 << -1;
    QTest::newRow("radio") << 2 << 3;
    QTest::newRow("downloads keeps the id") << 3 << -100;
    QTest::newRow("transfer keeps the id") << 4 << -100;
}

void tst_WindowModes::exitStoresLastPage()
{
    QFETCH(int, page);
    QFETCH(int, expectedId);
    DatabaseManager *db = WindowTest::store();
    db->updateSetting_Field(QStringLiteral("lasttab_id"), QStringLiteral("77"));
    MainLeftMiddleWidget *strip = m_window->leftWidget()->middleWidget();
    RadioModel *radios = RadioManager::instance()->selectedPlayList();
    while (radios->count() < 5)
        radios->add(new RadioItem);
    QVERIFY(radios->setCurrent(3));
    switch (page) {
    case 1: QTest::mouseClick(strip->collectButton(), Qt::LeftButton); break;
    case 2: QTest::mouseClick(strip->radioButton(), Qt::LeftButton); break;
    case 3: QTest::mouseClick(strip->downloadButton(), Qt::LeftButton); break;
    case 4: QTest::mouseClick(strip->transferButton(), Qt::LeftButton); break;
    default: break;
    }
    QCOMPARE(GlobalVariables::g_CurrentPage, page);
    const QString backup = DatabaseManager::backupFilePath();
    QFile::remove(backup);

    QSignalSpy hideIcon(m_window->communite(), SIGNAL(clickHideIcon()));
    // The relay's exit event runs the exit sequence.
    m_window->communite()->Event_ClickExitApp();
    WindowTest::clearQuit();
    QCOMPARE(hideIcon.count(), 1);
    QVERIFY(QFile::exists(backup));
    QCOMPARE(db->getSystemSettingField(QStringLiteral("lasttab")), QString::number(page));
    QCOMPARE(db->getSystemSettingField(QStringLiteral("lasttab_id")),
             expectedId == -100 ? QStringLiteral("77") : QString::number(expectedId));
    QVERIFY(m_window->isHidden());
}

void tst_WindowModes::exitStoresPlayingList()
{
    const QStringList files = WindowTest::seedTracks(m_env->path() + QStringLiteral("/exit"),
                                                     {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
    QVERIFY(!files.isEmpty());
    PlayListManager::instance()->readPlayLists();
    PlayListModel *shown = PlayListManager::instance()->selectedPlayList();
    QVERIFY(shown->count() >= 3);
    PlayListManager::instance()->activatePlayList(shown);
    const int row = shown->count() - 2;
    QVERIFY(shown->setCurrent(row));

    m_window->clickExitApp();
    WindowTest::clearQuit();
    DatabaseManager *db = WindowTest::store();
    QCOMPARE(db->getSystemSettingField(QStringLiteral("lasttab_musicid")), QString::number(row));
    const QList<PlayListItem *> stored = db->getLastPlayMusicList();
    QCOMPARE(stored.size(), shown->count());
    QCOMPARE(stored.at(row)->value(PlayListItem::Name), shown->item(row)->value(PlayListItem::Name));
    qDeleteAll(stored);
}

// With a service that does not answer, requests of the window, the account
// bar and the mini window are all still out at exit: the windows leave the
// screen at once, and the exit waits for them once, within one bound.
void tst_WindowModes::exitHidesFirstAndWaitsOnce()
{
    FakeService &service = m_env->service();
    const QString folders = QStringLiteral("/qiv_load_folder.asp");
    m_window.reset();
    service.setFailure(QString::fromLatin1(WindowTest::kServerListPath), FakeService::Delay, 8000);
    service.setFailure(folders, FakeService::Delay, 8000);
    m_window = WindowTest::makeWindow();
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("alice");
    m_window->rightWidget()->topWidget()->left_logined(QStringLiteral("alice"));
    m_window->clickMini();
    MiniWidget *mini = m_window->miniWidget();
    QVERIFY(mini && mini->isVisible());
    mini->startGetCollectFolderData();
    QVERIFY(service.waitForRequests(2, 30000, folders));
    // Both windows on the screen.
    m_window->showWidget();
    QVERIFY(m_window->isVisible() && mini->isVisible());

    QElapsedTimer clock;
    QHash<QObject *, qint64> hiddenAt;
    struct HideWatch : QObject
    {
        QElapsedTimer *clock;
        QHash<QObject *, qint64> *hiddenAt;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Hide && !hiddenAt->contains(watched))
                hiddenAt->insert(watched, clock->elapsed());
            return false;
        }
    } watch;
    watch.clock = &clock;
    watch.hiddenAt = &hiddenAt;
    m_window->installEventFilter(&watch);
    mini->installEventFilter(&watch);
    QWidget *window = m_window.get();

    clock.start();
    m_window->clickExitApp();
    m_window.reset();
    const qint64 total = clock.elapsed();
    WindowTest::clearQuit();
    service.clearFailures();

    QVERIFY(hiddenAt.contains(window));
    QVERIFY2(hiddenAt.value(window) < 1000, qPrintable(QString::number(hiddenAt.value(window))));
    QVERIFY(hiddenAt.contains(mini));
    QVERIFY2(hiddenAt.value(mini) < 1000, qPrintable(QString::number(hiddenAt.value(mini))));
    // One bound, with room to spare; each part waiting on its own takes a
    // multiple of it.
    QVERIFY2(total < MainWidget::JobWaitMs + 2500, qPrintable(QString::number(total)));
}

int main(int argc, char **argv)
{
    // The offscreen screen is 800x600, narrower than the full window may
    // be, so every size of it would come out at its least size and a size
    // lost between modes would go unseen: at half scale the screen holds
    // 1600x1200.
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "0.5");
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_WindowModes test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowmodes.moc"
