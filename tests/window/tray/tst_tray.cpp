#include <QtTest>

#include <QDialog>

#include "../windowtestsupport.h"
#include "communite.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "soundcore.h"
#include "window/miniwidget.h"

using WindowTest::FakeTray;

namespace {

// As the window manager's close reaches a window: through Qt's window-system
// layer, which marks the close event as coming from outside the program.
void closeFromTheDesktop(QWidget *window)
{
    QVERIFY(window->windowHandle());
    window->windowHandle()->close();
}

} // namespace

// The tray icon in place of the Dock icon: a close hides the window only
// where a tray can bring it back, and minimises it elsewhere; the icon's
// click is the relay's close event; its menu plays and pauses, moves on,
// shows the window and leaves the program, on real tones in a fake sink.
class tst_Tray : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void iconShownAtStart();
    void closeHidesOnlyWithATray_data();
    void closeHidesOnlyWithATray();
    void clickTogglesTheWindow();
    void clickBringsForwardAWindowOutOfSight_data();
    void clickBringsForwardAWindowOutOfSight();
    void menuPlaysPausesAndMovesOn();
    void menuShowsTheWindow_data();
    void menuShowsTheWindow();
    void menuExits();
    void trayEndingBringsBackAHiddenWindow_data();
    void trayEndingBringsBackAHiddenWindow();
    void shownFromTheTrayStartsNormal_data();
    void shownFromTheTrayStartsNormal();
    void modalDialogComesBackInFront_data();
    void modalDialogComesBackInFront();

private:
    FakeTray *tray() const { return FakeTray::latest(); }
    QAction *entry(const QString &text) const;
    static SoundCore *engine() { return SoundCore::instance(); }

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
    QStringList m_files;
};

void tst_Tray::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    m_files = WindowTest::seedTracks(m_env->path() + QStringLiteral("/tones"),
                                     {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")}, 1, 20.0);
    QCOMPARE(m_files.size(), 3);
}

void tst_Tray::init()
{
    FakeTray::available() = true;
    WindowTest::resetSettings();
    m_window = WindowTest::makeWindow();
    QVERIFY(tray());
    QCOMPARE(m_window->tray(), tray());
}

void tst_Tray::cleanup()
{
    if (engine())
        engine()->stop();
    m_window.reset();
    WindowTest::hideToast();
    FakeTray::available() = true;
}

QAction *tst_Tray::entry(const QString &text) const
{
    QMenu *menu = tray()->menu();
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

void tst_Tray::iconShownAtStart()
{
    QVERIFY(tray()->isShown());
    QVERIFY(tray()->hasIcon());
    QCOMPARE(tray()->toolTip(), m_window->windowTitle());
    QCOMPARE(tray()->menu(), m_window->trayMenu());
    QStringList texts;
    for (QAction *action : tray()->menu()->actions())
        texts << action->text();
    QCOMPARE(texts, QStringList({QStringLiteral("播放"), QStringLiteral("下一首"), QString(),
                                 QStringLiteral("显示主界面"), QStringLiteral("退出程序")}));
}

void tst_Tray::closeHidesOnlyWithATray_data()
{
    // The close button, or the window manager's close (Alt+F4, the task
    // bar's entry), which must do what the close button does: not just hide
    // the window where nothing brings it back, nor end the program without
    // its exit sequence.
    QTest::addColumn<bool>("byDesktop");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("closeExits");
    QTest::addColumn<bool>("fromMini");
    QTest::newRow("tray") << false << true << false << false;
    QTest::newRow("tray, mini window") << false << true << false << true;
    QTest::newRow("no tray") << false << false << false << false;
    QTest::newRow("no tray, mini window") << false << false << false << true;
    QTest::newRow("desktop, tray") << true << true << false << false;
    QTest::newRow("desktop, no tray") << true << false << false << false;
    QTest::newRow("desktop, tray, close exits") << true << true << true << false;
    QTest::newRow("desktop, no tray, close exits") << true << false << true << false;
    QTest::newRow("desktop, tray, mini window") << true << true << false << true;
    QTest::newRow("desktop, no tray, mini window") << true << false << false << true;
    QTest::newRow("desktop, no tray, mini window, close exits") << true << false << true << true;
}

void tst_Tray::closeHidesOnlyWithATray()
{
    QFETCH(bool, byDesktop);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, closeExits);
    QFETCH(bool, fromMini);
    if (fromMini)
        m_window->clickMini();
    QWidget *shown = fromMini ? static_cast<QWidget *>(m_window->miniWidget()) : m_window.get();
    QVERIFY(shown && shown->isVisible());
    // The desktop's answer counts when the close comes, not at start.
    FakeTray::available() = trayAvailable;
    GlobalVariables::systemSetting->close_exit = closeExits;
    QSignalSpy hideIcon(m_window->communite(), SIGNAL(clickHideIcon()));

    if (byDesktop)
        closeFromTheDesktop(shown);
    else
        m_window->commomClose();
    if (closeExits) {
        QTRY_COMPARE(hideIcon.count(), 1);
        WindowTest::clearQuit();
        QVERIFY(shown->isHidden());
        QVERIFY(m_window->isHidden());
        QVERIFY(!WindowTest::store()->getSystemSettingField(QStringLiteral("lasttab")).isEmpty());
        return;
    }
    if (trayAvailable) {
        QTRY_VERIFY(shown->isHidden());
        QVERIFY(m_window->isHidden());
    } else {
        // Still there to be found: in the task bar, not gone.
        QTRY_VERIFY(shown->isMinimized());
        QVERIFY(shown->isVisible());
    }
    // Closing never ends the program here.
    QCOMPARE(hideIcon.count(), 0);
    QCOMPARE(GlobalVariables::g_CurrentUIMode, fromMini ? 3 : 1);
}

void tst_Tray::clickTogglesTheWindow()
{
    m_window->clickShink();
    m_window->commomClose();
    QVERIFY(m_window->isHidden());

    // The icon's click is the relay's close event: back in the mode it had.
    QSignalSpy relayClose(m_window->communite(), SIGNAL(clickClose()));
    tray()->click();
    QCOMPARE(relayClose.count(), 1);
    QVERIFY(m_window->isVisible());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, 2);
    QCOMPARE(m_window->maximumSize(), QSize(356, 600));

    tray()->click();
    QVERIFY(m_window->isHidden());

    // In the mini mode it is the mini window that comes and goes.
    m_window->clickMini();
    QPointer<MiniWidget> mini = m_window->miniWidget();
    m_window->commomClose();
    QVERIFY(mini->isHidden());
    tray()->click();
    QVERIFY(m_window->miniWidget() && m_window->miniWidget()->isVisible());
    QVERIFY(m_window->isHidden());
}

void tst_Tray::clickBringsForwardAWindowOutOfSight_data()
{
    // The window of the mode is shown but the member cannot see it: hidden
    // by the click, it would go with nothing to show for it.
    QTest::addColumn<bool>("mini");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("window on another desktop") << false << true << false;
    QTest::newRow("window minimised") << false << false << true;
    QTest::newRow("window minimised on another desktop") << false << true << true;
    QTest::newRow("mini window on another desktop") << true << true << false;
    QTest::newRow("mini window minimised") << true << false << true;
}

void tst_Tray::clickBringsForwardAWindowOutOfSight()
{
    QFETCH(bool, mini);
    QFETCH(bool, elsewhere);
    QFETCH(bool, minimised);
    WindowTest::FakeDesktops desktops;
    if (mini)
        m_window->clickMini();
    const QPointer<QWidget> shown = mini ? static_cast<QWidget *>(m_window->miniWidget()) : m_window.get();
    QVERIFY(shown && shown->isVisible());
    QVERIFY(desktops.putOutOfSight(shown, minimised, elsewhere));
    QSignalSpy relayClose(m_window->communite(), SIGNAL(clickClose()));

    tray()->click();
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QTRY_VERIFY(!shown->isMinimized());
    QVERIFY(!desktops.isElsewhere(shown));
    QCOMPARE(desktops.activated(), QList<const QWidget *>{shown.data()});
    QCOMPARE(relayClose.count(), 0);
    QCOMPARE(GlobalVariables::g_CurrentUIMode, mini ? 3 : 1);

    // In sight now: the next click hides it, as ever.
    tray()->click();
    QCOMPARE(relayClose.count(), 1);
    QVERIFY(shown->isHidden());
}

void tst_Tray::menuPlaysPausesAndMovesOn()
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *shown = lists->selectedPlayList();
    QCOMPARE(shown->count(), 3);
    lists->activatePlayList(shown);
    QVERIFY(shown->setCurrent(0));

    QAction *play = entry(QStringLiteral("播放"));
    QVERIFY(play);
    play->trigger();
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    QCOMPARE(engine()->url(), m_files.at(0));
    // The entry says what it does next.
    QCOMPARE(play->text(), QStringLiteral("暂停"));

    entry(QStringLiteral("下一首"))->trigger();
    QTRY_COMPARE(engine()->url(), m_files.at(1));
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);

    play->trigger();
    QCOMPARE(engine()->state(), Qmmp::Paused);
    QCOMPARE(play->text(), QStringLiteral("播放"));
    play->trigger();
    QTRY_COMPARE(engine()->state(), Qmmp::Playing);
    QCOMPARE(engine()->url(), m_files.at(1));
}

void tst_Tray::menuShowsTheWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("hidden") << "hidden";
    QTest::newRow("minimised") << "minimised";
    QTest::newRow("shown") << "shown";
    QTest::newRow("mini window hidden") << "mini";
    QTest::newRow("on another desktop") << "elsewhere";
    QTest::newRow("mini window on another desktop") << "mini elsewhere";
}

void tst_Tray::menuShowsTheWindow()
{
    QFETCH(QString, how);
    WindowTest::FakeDesktops desktops;
    if (how == QLatin1String("hidden")) {
        m_window->commomClose();
    } else if (how == QLatin1String("minimised")) {
        FakeTray::available() = false;
        m_window->commomClose();
        QVERIFY(m_window->isMinimized());
    } else if (how == QLatin1String("mini")) {
        m_window->clickMini();
        m_window->commomClose();
        QVERIFY(m_window->miniWidget()->isHidden());
    } else if (how == QLatin1String("elsewhere")) {
        desktops.putElsewhere(m_window.get());
    } else if (how == QLatin1String("mini elsewhere")) {
        m_window->clickMini();
        desktops.putElsewhere(m_window->miniWidget());
    }

    // Unlike the icon's click, the entry never hides.
    QAction *show = entry(QStringLiteral("显示主界面"));
    QVERIFY(show);
    show->trigger();
    show->trigger();
    // A window shown on another desktop comes to the member's, once.
    QCOMPARE(desktops.moved().size(), how.endsWith(QLatin1String("elsewhere")) ? 1 : 0);
    if (how == QLatin1String("mini") || how == QLatin1String("mini elsewhere")) {
        QVERIFY(m_window->miniWidget() && m_window->miniWidget()->isVisible());
        QVERIFY(!desktops.isElsewhere(m_window->miniWidget()));
        QVERIFY(m_window->isHidden());
        return;
    }
    QVERIFY(m_window->isVisible());
    QVERIFY(!m_window->isMinimized());
    QVERIFY(!desktops.isElsewhere(m_window.get()));
}

void tst_Tray::menuExits()
{
    QSignalSpy hideIcon(m_window->communite(), SIGNAL(clickHideIcon()));
    entry(QStringLiteral("退出程序"))->trigger();
    WindowTest::clearQuit();
    // The window's own exit sequence: it stores, announces hide-icon, and
    // the icon goes with it.
    QCOMPARE(hideIcon.count(), 1);
    QVERIFY(!tray()->isShown());
    QVERIFY(m_window->isHidden());
    QVERIFY(!WindowTest::store()->getSystemSettingField(QStringLiteral("lasttab")).isEmpty());
}

void tst_Tray::trayEndingBringsBackAHiddenWindow_data()
{
    // The member put the window into the tray, then the tray's host ended
    // (a panel crashing or restarting): the window must not stay hidden
    // with nothing left to show it. It goes where a close without a tray
    // puts it, the task bar, in its mode.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("hostEnds");
    QTest::newRow("full window in the tray") << 1 << true << true;
    QTest::newRow("shrunk window in the tray") << 2 << true << true;
    QTest::newRow("mini window in the tray") << 3 << true << true;
    QTest::newRow("full window shown") << 1 << false << true;
    QTest::newRow("mini window shown") << 3 << false << true;
    QTest::newRow("a host starts") << 1 << true << false;
}

void tst_Tray::trayEndingBringsBackAHiddenWindow()
{
    QFETCH(int, mode);
    QFETCH(bool, hidden);
    QFETCH(bool, hostEnds);
    if (mode == 2)
        m_window->clickShink();
    else if (mode == 3)
        m_window->clickMini();
    const QPointer<QWidget> shown = mode == 3 ? static_cast<QWidget *>(m_window->miniWidget()) : m_window.get();
    QVERIFY(shown && shown->isVisible());
    if (hidden) {
        m_window->commomClose();
        QVERIFY(shown->isHidden());
    }
    // A host starting while a tray is there: it is still there.
    tray()->setHostRunning(!hostEnds);
    QVERIFY(shown);
    if (hidden && hostEnds) {
        QVERIFY(shown->isVisible());
        QTRY_VERIFY(shown->isMinimized());
    } else {
        QCOMPARE(shown->isHidden(), hidden);
        QVERIFY(!shown->isMinimized());
    }
    if (mode == 3)
        QVERIFY(m_window->isHidden());
    QCOMPARE(GlobalVariables::g_CurrentUIMode, mode);
    if (mode == 2)
        QCOMPARE(m_window->maximumSize(), QSize(356, 600));

    if (!(hidden && hostEnds))
        return;
    // The host back, the icon's click finds the window in the task bar and
    // brings it forward.
    WindowTest::FakeDesktops desktops;
    tray()->setHostRunning(true);
    tray()->click();
    QVERIFY(shown && shown->isVisible());
    QTRY_VERIFY(!shown->isMinimized());
}

void tst_Tray::shownFromTheTrayStartsNormal_data()
{
    // A window the program once minimised (its minimise button, a tray host
    // that went) and the member restored from the task bar keeps the
    // minimised start state the window manager maps it in: shown from the
    // tray it must start normal, or the click only puts it in the task bar.
    // A window the program shows minimised keeps that start.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("hostEnds");
    QTest::newRow("full window, icon click") << 1 << false;
    QTest::newRow("shrunk window, icon click") << 2 << false;
    QTest::newRow("mini window, icon click") << 3 << false;
    QTest::newRow("full window, the host ends") << 1 << true;
    QTest::newRow("mini window, the host ends") << 3 << true;
}

void tst_Tray::shownFromTheTrayStartsNormal()
{
    QFETCH(int, mode);
    QFETCH(bool, hostEnds);
    WindowTest::FakeDesktops desktops;
    if (mode == 2)
        m_window->clickShink();
    else if (mode == 3)
        m_window->clickMini();
    const auto modeWindow = [this, mode]() -> QWidget * {
        return mode == 3 ? static_cast<QWidget *>(m_window->miniWidget()) : m_window.get();
    };
    QVERIFY(modeWindow() && modeWindow()->isVisible());
    m_window->commomClose();
    QVERIFY(modeWindow()->isHidden());
    const int before = desktops.startedNormal().count();

    if (hostEnds)
        tray()->setHostRunning(false);
    else
        tray()->click();
    // The mini window comes back as a new one.
    QWidget *shown = modeWindow();
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(desktops.startedNormal().count(), before + (hostEnds ? 0 : 1));
    if (!hostEnds)
        QCOMPARE(desktops.startedNormal().last(), shown);
    QCOMPARE(shown->isMinimized(), hostEnds);
}

void tst_Tray::modalDialogComesBackInFront_data()
{
    // A dialog the window waits for (sign-in, options, equaliser) stays
    // up while the window is in the tray or minimised. Shown again, the
    // window must not cover it: it would take no click, with its dialog
    // out of sight behind it.
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("nested");
    QTest::newRow("icon click, window in the tray") << "click hidden" << false;
    QTest::newRow("menu, window in the tray") << "menu hidden" << false;
    QTest::newRow("menu, window minimised") << "menu minimised" << false;
    QTest::newRow("icon click, window minimised") << "click minimised" << false;
    QTest::newRow("another start, window in the tray") << "message hidden" << false;
    QTest::newRow("icon click, a box over the dialog") << "click hidden" << true;
}

void tst_Tray::modalDialogComesBackInFront()
{
    QFETCH(QString, how);
    QFETCH(bool, nested);
    WindowTest::FakeDesktops desktops;
    auto *dialog = new QDialog(m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QPointer<QDialog> inner;
    if (nested) {
        inner = new QDialog(dialog);
        inner->setAttribute(Qt::WA_DeleteOnClose);
        inner->open();
    }
    QTRY_VERIFY(dialog->isVisible());
    if (how.endsWith(QLatin1String("hidden"))) {
        m_window->commomClose();
        QVERIFY(m_window->isHidden());
    } else {
        QVERIFY(desktops.putOutOfSight(m_window.get(), true, false));
    }
    // Nothing else closed the dialog meanwhile.
    QVERIFY(dialog->isVisible());

    if (how.startsWith(QLatin1String("click")))
        tray()->click();
    else if (how.startsWith(QLatin1String("menu")))
        entry(QStringLiteral("显示主界面"))->trigger();
    else
        m_window->handleMessage(QStringLiteral("bzxbb_hjtppj_dzcw"));

    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(dialog->isVisible());
    // The window, if it came forward through the desktop, came first; its
    // dialogs after it, the innermost last.
    QList<const QWidget *> order = desktops.activated();
    order.removeAll(m_window.get());
    QList<const QWidget *> expected{dialog};
    if (nested)
        expected << inner.data();
    QCOMPARE(order, expected);
    QCOMPARE(desktops.activated().last(), expected.last());
    delete dialog;
}

QTEST_MAIN(tst_Tray)
#include "tst_tray.moc"
