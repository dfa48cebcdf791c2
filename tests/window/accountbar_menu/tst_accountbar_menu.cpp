// The account bar's main menu, window buttons, member popups and icons:
// every entry and button reaches its target in the right column, the main
// window or a dialog of its own.

#include <QtTest>

#include <QDesktopWidget>
#include <QFileDialog>
#include <QSignalSpy>
#include <QWebView>

#include <memory>

#include "accountbartestsupport.h"
#include "player/mediaplayer.h"
#include "utility/configfile.h"
#include "web/news_dialog.h"
#include "account/signindialog.h"
#include "widgets/imageview.h"
#include "widgets/pushbutton.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/settingdialog.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "account/welcomewidget.h"

using namespace AccountBarTest;

// Drives the account bar inside a window built anew for each test, then checks what the other side
// noticed. Menu actions are triggered, buttons clicked, and slots and signals without a widget of
// their own called by name. The right column and the main window note the calls they get in their
// "calls" lists, in order, and the tests compare whole lists, so a surplus call fails as a missing
// one does. Page loads are checked by the requests the test service received. ModalCloser and
// MenuDriver are created before the action that opens a dialog or menu. One environment serves the
// whole run, while settings and requests are reset before each window is made.
class tst_AccountBarMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void menuEntries();
    void entriesReachTheirTargets_data();
    void entriesReachTheirTargets();
    void entriesOpenTheirDialogs_data();
    void entriesOpenTheirDialogs();
    void playModeMarksFollowTheSetting_data();
    void playModeMarksFollowTheSetting();
    void exitLeavesEvenWhenClosingHides();
    void menuOpensAtItsPoint();
    void windowButtons_data();
    void windowButtons();
    void navigationButtons();
    void userNameSignedOutOpensSignin();
    void userNameSignedInOpensAccountPopup();
    void skinChooserOnceAndSilent();
    void vipMarkOpensReminder();
    void popupsCloseOnEscape_data();
    void popupsCloseOnEscape();
    void redPacketLoadsItsPage();
    void welcomeLevelButtons();
    void addFilesAsksForMusic();

private:
    // Valid only once initTestCase() has made m_env; it dereferences the pointer unchecked.
    FakeService &service() { return m_env->service(); }

    // Declared before m_window so that it is destroyed after it: a window still alive at the end
    // never outlives the environment it works in.
    std::unique_ptr<Environment> m_env;
    std::unique_ptr<Window> m_window;
};

void tst_AccountBarMenu::initTestCase()
{
    m_env = std::make_unique<Environment>();
    QVERIFY(m_env->isValid());
    // Owned by the application, so no test deletes it and the same player serves the whole run.
    new MediaPlayer(qApp);
    // The pages that redPacketLoadsItsPage() and welcomeLevelButtons() wait for by path. Their
    // titles may hold Chinese text, so the charset is given in the content type.
    service().setRoute(QStringLiteral("/hongbao.asp"), page(QStringLiteral("红包")), 200, "text/html; charset=utf-8");
    service().setRoute(QStringLiteral("/pay-1.asp"), page(QStringLiteral("VIP")), 200, "text/html; charset=utf-8");
}

void tst_AccountBarMenu::init()
{
    resetState();
    // Cleared before the window exists, not after: welcomeLevelButtons() waits for the home page
    // request, and clearing later could drop it and leave that wait to time out.
    service().clearRequests();
    m_window = std::make_unique<Window>();
    m_window->main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window->main));
}

void tst_AccountBarMenu::cleanup()
{
    // QtTest runs this after a failed test as well, so a test that returns early from a QVERIFY
    // still leaves no window to the next one.
    m_window.reset();
}

void tst_AccountBarMenu::menuEntries()
{
    // Set before createMenu(), because the menu is read here without ever being opened. The 17
    // must turn up in the first entry's text.
    GlobalVariables::systemSetting->days = 17;
    // The caller owns the menu createMenu() returns, hence the unique_ptr here and in the other
    // tests.
    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    QStringList texts;
    // A separator is written as "-", so the comparison fixes the grouping too: 18 items, four of
    // them separators. A line that moves fails the test just like a renamed entry.
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(texts, QStringList({"已使用Sonvi17天", "-", "VIP会员特权", "显示今日推荐", "-", "添加歌曲", "播放模式", "均衡器",
                                 "皮肤", "迷你模式", "-", "帮助中心", "意见反馈", "Sonvi手机版", "关于", "设置", "-",
                                 "退出程序"}));
    QVERIFY(!menuAction(menu.get(), QStringLiteral("VIP会员特权"))->icon().isNull());
    QStringList vip;
    for (QAction *action : menuAction(menu.get(), QStringLiteral("VIP会员特权"))->menu()->actions())
        vip << action->text();
    QCOMPARE(vip, QStringList({"VIP会员与普通会员区别", "如何增加DJ币和金币", "下载高音质扣除币数", "DJ币和金币的区别",
                               "低音质与高音质的区别"}));
}

void tst_AccountBarMenu::entriesReachTheirTargets_data()
{
    // A path of entry texts as menuAction() takes it, with "/" between a submenu and its entry.
    // Each row fills one of the two call columns; the empty one says that the other receiver must
    // not be called at all.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("columnCall");
    QTest::addColumn<QString>("windowCall");

    QTest::newRow("VIP 1") << "VIP会员特权/VIP会员与普通会员区别" << "slot_Special1()" << "";
    QTest::newRow("VIP 2") << "VIP会员特权/如何增加DJ币和金币" << "slot_Special2()" << "";
    QTest::newRow("VIP 3") << "VIP会员特权/下载高音质扣除币数" << "slot_Special3()" << "";
    QTest::newRow("VIP 4") << "VIP会员特权/DJ币和金币的区别" << "slot_Special4()" << "";
    QTest::newRow("VIP 5") << "VIP会员特权/低音质与高音质的区别" << "slot_Special5()" << "";
    QTest::newRow("help") << "帮助中心" << "slot_HelpCenter()" << "";
    QTest::newRow("feedback") << "意见反馈" << "slot_Comment()" << "";
    QTest::newRow("mobile") << "Sonvi手机版" << "slot_Sonvi()" << "";
    QTest::newRow("in order") << "播放模式/顺序播放" << "" << "setPlayMode_Sequence()";
    QTest::newRow("shuffle") << "播放模式/随机播放" << "" << "setPlayMode_Random()";
    QTest::newRow("repeat one") << "播放模式/单曲循环" << "" << "setPlayMode_Single()";
    QTest::newRow("mini mode") << "迷你模式" << "" << "clickMini()";
    QTest::newRow("exit") << "退出程序" << "" << "commomClose()";
}

void tst_AccountBarMenu::entriesReachTheirTargets()
{
    QFETCH(QString, entry);
    QFETCH(QString, columnCall);
    QFETCH(QString, windowCall);
    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    QAction *action = menuAction(menu.get(), entry);
    QVERIFY(action);
    // The lists are compared straight after this, with no event loop in between, so an entry has
    // to reach its receiver by a direct call, not a queued one.
    action->trigger();
    // An empty expectation has to become an empty list: QStringList(QString()) would hold one
    // empty string and differ from a receiver that was never called.
    QCOMPARE(m_window->column->calls, columnCall.isEmpty() ? QStringList() : QStringList(columnCall));
    QCOMPARE(m_window->main.calls, windowCall.isEmpty() ? QStringList() : QStringList(windowCall));
}

void tst_AccountBarMenu::entriesOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("entry");
    // The class name of the dialog, as ModalCloser lists it in "seen".
    QTest::addColumn<QString>("dialog");

    QTest::newRow("equaliser") << "均衡器" << "EQ_Dialog";
    QTest::newRow("about") << "关于" << "Aboutus_Dialog";
    QTest::newRow("settings") << "设置" << "SettingDialog";
}

void tst_AccountBarMenu::entriesOpenTheirDialogs()
{
    QFETCH(QString, entry);
    QFETCH(QString, dialog);
    // Must be there before trigger(): a modal dialog may run its own event loop inside that call,
    // and then nothing after it in this test would run until the dialog closes.
    ModalCloser closer;
    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    menuAction(menu.get(), entry)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList(dialog), 20000);
    // Centred on the desktop, and a child of the bar's window.
    QWidget *opened = m_window->main.findChild<QDialog *>(QString(), Qt::FindDirectChildrenOnly);
    // The dialog was closed but has to exist still, for its size is needed for the expected
    // position and its signal is used below.
    QVERIFY(opened);
    const QRect desktop = QApplication::desktop()->geometry();
    // Integer halves of the room left over: on a 1024x768 desktop a 400x300 dialog belongs at
    // (312, 234).
    QCOMPARE(closer.positions.first(),
             QPoint((desktop.width() - opened->width()) / 2, (desktop.height() - opened->height()) / 2));

    // The settings dialog's news of a newer version reaches the main window.
    if (dialog == QLatin1String("SettingDialog")) {
        // Emits the signal by name, as if the dialog had found the version itself. The list then
        // holds this one call, which also shows that opening the dialog called nothing on the main
        // window.
        QMetaObject::invokeMethod(m_window->bar()->settingDialog(), "signal_HasNewVersionUpdate");
        QCOMPARE(m_window->main.calls, QStringList({"slot_HasNewVersionUpdate()"}));
    }

    // A second opening replaces the first dialog.
    menuAction(menu.get(), entry)->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 2, 20000);
    // Deletions asked for with deleteLater() wait in the event queue, and ordinary event
    // processing may leave them there. Delivering them here makes the count below see only dialogs
    // that are meant to stay.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_window->main.findChildren<QDialog *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
}

void tst_AccountBarMenu::playModeMarksFollowTheSetting_data()
{
    // The value of the playmode setting: with 2 stored, the shuffle entry and no other carries the
    // mark.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("marked");
    QTest::newRow("in order") << 1 << "顺序播放";
    QTest::newRow("shuffle") << 2 << "随机播放";
    QTest::newRow("repeat one") << 3 << "单曲循环";
}

void tst_AccountBarMenu::playModeMarksFollowTheSetting()
{
    QFETCH(int, mode);
    QFETCH(QString, marked);
    GlobalVariables::systemSetting->playmode = mode;
    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    // Gathers all marked entries instead of looking at the expected one, so two marks at once fail
    // as well as none.
    QStringList checked;
    for (QAction *action : menuAction(menu.get(), QStringLiteral("播放模式"))->menu()->actions()) {
        // A check mark set on an action that is not checkable has no effect, so this is a
        // condition for the marks to show.
        QVERIFY(action->isCheckable());
        if (action->isChecked())
            checked << action->text();
    }
    QCOMPARE(checked, QStringList(marked));
}

void tst_AccountBarMenu::exitLeavesEvenWhenClosingHides()
{
    // The test rests on this start value: with close_exit already true, the close button and the
    // exit entry could not be told apart.
    QVERIFY(!GlobalVariables::systemSetting->close_exit);
    // The close button keeps the stored choice...
    QTest::mouseClick(m_window->bar()->closeButton(), Qt::LeftButton);
    // ...while "退出程序" takes the exit path.
    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    menuAction(menu.get(), QStringLiteral("退出程序"))->trigger();
    QCOMPARE(m_window->main.calls, QStringList({"commomClose()", "commomClose()"}));
    // Both ways make the same call, so the names above cannot separate them. This list holds the
    // value of close_exit the window saw at each call: false from the button, true from the menu
    // entry.
    QCOMPARE(m_window->main.closeExitSeen, QList<bool>({false, true}));
    // Only in memory: the stored choice is unchanged.
    QCOMPARE(store()->getSystemSettingField(QStringLiteral("close_exit")), QStringLiteral("0"));
}

void tst_AccountBarMenu::menuOpensAtItsPoint()
{
    // Narrow enough that no menu has to be moved back onto the screen.
    m_window->main.setGeometry(0, 0, 640, 560);
    // Lets the new geometry reach the bar's layout before positions are taken from its buttons.
    QCoreApplication::processEvents();
    MainRightTopWidget *bar = m_window->bar();
    {
        // Each block has its own driver, created before the menu opens and gone before the next
        // one, so "opened" and "position" always belong to the click in the same block.
        MenuDriver driver;
        QTest::mouseClick(bar->menuButton(), Qt::LeftButton);
        QVERIFY(driver.opened);
        // The offset is in the button's coordinates: the menu's corner lies 120 pixels left of the
        // button's left edge and 25 below its top. A button at global (500, 10) gives (380, 35).
        QCOMPARE(driver.position, bar->menuButton()->mapToGlobal(QPoint(-120, 25)));
        QCOMPARE(driver.entries.first(), QStringLiteral("已使用Sonvi0天"));
    }
    {
        MenuDriver driver;
        QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, QPoint(10, 5));
        QVERIFY(driver.opened);
        QCOMPARE(driver.position, bar->mapToGlobal(QPoint(10, 5)));
    }
    {
        // The left header asks with its own point, taken on the bar.
        m_window->main.move(150, 0);
        QCoreApplication::processEvents();
        MenuDriver driver(QStringLiteral("迷你模式"));
        // The same numbers as for the button, but counted from the bar's own corner. With the
        // window moved to x 150, the menu starts no further left than 150 - 120 = 30 and need not
        // be pushed back onto the screen.
        bar->setting(-120, 25);
        QVERIFY(driver.opened);
        QCOMPARE(driver.position, bar->mapToGlobal(QPoint(-120, 25)));
        // Shows that the entry named to the driver was really chosen in the open menu, so a menu
        // opened this way works like the others.
        QCOMPARE(m_window->main.calls, QStringList({"clickMini()"}));
    }
}

void tst_AccountBarMenu::windowButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("windowCall");
    QTest::newRow("list mode") << "列表模式" << "clickShink()";
    QTest::newRow("mini mode") << "迷你模式" << "clickMini()";
    QTest::newRow("close") << "关闭" << "commomClose()";
}

void tst_AccountBarMenu::windowButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, windowCall);
    PushButton *found = nullptr;
    // The buttons are told apart by their tooltips alone. If two shared one, the last found would
    // be clicked.
    for (PushButton *b : m_window->bar()->findChildren<PushButton *>()) {
        if (b->toolTip() == button)
            found = b;
    }
    QVERIFY(found);
    QTest::mouseClick(found, Qt::LeftButton);
    QCOMPARE(m_window->main.calls, QStringList(windowCall));
}

void tst_AccountBarMenu::navigationButtons()
{
    MainRightTopWidget *bar = m_window->bar();
    // These buttons are observed by the bar's own signals, not by the call lists. The signatures
    // are strings: a misspelt or renamed signal compiles, but its spy stays at 0 and the count
    // fails.
    QSignalSpy back(bar, SIGNAL(browserLeft()));
    QSignalSpy forward(bar, SIGNAL(browserRight()));
    QSignalSpy refresh(bar, SIGNAL(browserRefresh()));
    QSignalSpy home(bar, SIGNAL(browserHome()));
    QSignalSpy minimise(bar, SIGNAL(minWidget()));
    QTest::mouseClick(bar->backButton(), Qt::LeftButton);
    QTest::mouseClick(bar->forwardButton(), Qt::LeftButton);
    QTest::mouseClick(bar->refreshButton(), Qt::LeftButton);
    QTest::mouseClick(bar->homeButton(), Qt::LeftButton);
    QTest::mouseClick(bar->minimiseButton(), Qt::LeftButton);
    QCOMPARE(back.count(), 1);
    QCOMPARE(forward.count(), 1);
    QCOMPARE(refresh.count(), 1);
    QCOMPARE(home.count(), 1);
    QCOMPARE(minimise.count(), 1);
    QCOMPARE(bar->homeButton()->size(), QSize(24, 24));
}

void tst_AccountBarMenu::userNameSignedOutOpensSignin()
{
    MainRightTopWidget *bar = m_window->bar();
    // Runs for each dialog that opens while the closer lives, so both openings below emit the two
    // signals. The function closes the dialog itself, as its last step.
    ModalCloser closer([](QWidget *dialog) {
        // The dialog's other requests go to the main window.
        QMetaObject::invokeMethod(dialog, "signal_ForgetPwd");
        QMetaObject::invokeMethod(dialog, "signal_userQQLogin", Q_ARG(QString, QStringLiteral("{}")));
        dialog->close();
    });
    QTest::mouseClick(bar->memberPicture(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen, QStringList({"SigninDialog"}), 20000);
    // Signed out, the picture leads to the sign-in dialog and must not create the account card.
    QVERIFY(!bar->userinfoDialog());
    QCOMPARE(m_window->main.calls, QStringList({"slot_ForgetPassword()", "slot_userQQLogin({})"}));

    // A second opening cuts the first dialog off.
    QTest::mouseClick(bar->loginButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(closer.seen.size(), 2, 20000);
    // Two calls for each opening, 2 + 2 = 4. A dialog reused and connected a second time would
    // deliver its signals twice and give 6.
    QCOMPARE(m_window->main.calls.size(), 4);

    // A sign-in the dialog reports reaches the main window, which shows it.
    signIn(QStringLiteral("frank"));
    // The second dialog is closed by now, but the bar still holds it with its connections, so its
    // signal can be emitted from here.
    QMetaObject::invokeMethod(bar->signinDialog(), "signal_userLogined", Q_ARG(QString, QStringLiteral("frank")));
    QCOMPARE(m_window->main.calls.last(), QStringLiteral("slot_logIned(frank)"));
    QCOMPARE(bar->userNameButton()->text(), QStringLiteral("frank"));
    // Signing in can start folder fetches. Waiting until none is left keeps them from running on
    // while cleanup() destroys the bar; the other tests that sign in end the same way.
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

void tst_AccountBarMenu::userNameSignedInOpensAccountPopup()
{
    MainRightTopWidget *bar = m_window->bar();
    signIn(QStringLiteral("grace"), QStringLiteral("1"));
    m_window->main.slot_logIned(QStringLiteral("grace"));
    QTest::mouseClick(bar->userNameButton(), Qt::LeftButton);
    Userinfo_Dialog *popup = bar->userinfoDialog();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QVERIFY(popup->shownText().contains(QStringLiteral("grace")));
    // The offset is taken from the name button: at global (600, 10) the card's corner is at (322,
    // 38).
    QCOMPARE(popup->pos(), bar->userNameButton()->mapToGlobal(QPoint(-278, 28)));

    // The picture opens it as well, replacing the first one.
    QTest::mouseClick(bar->memberPicture(), Qt::LeftButton);
    QVERIFY(bar->userinfoDialog() != popup);
    QVERIFY(!popup->isVisible());

    // Signal name and the call it must cause. The signals are emitted in this order, and the
    // column's list is compared in the same order.
    const QList<QPair<const char *, QString>> signalsToCalls = {{"signal_ChongJi", QStringLiteral("slot_ChongJi()")},
                                                                {"signal_BuyJinBi", QStringLiteral("slot_BuyJinBi()")},
                                                                {"signal_UserCenter", QStringLiteral("slot_UserCenter()")}};
    for (const auto &entry : signalsToCalls)
        QMetaObject::invokeMethod(bar->userinfoDialog(), entry.first);
    QCOMPARE(m_window->column->calls, QStringList({"slot_ChongJi()", "slot_BuyJinBi()", "slot_UserCenter()"}));
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

void tst_AccountBarMenu::skinChooserOnceAndSilent()
{
    MainRightTopWidget *bar = m_window->bar();
    QSignalSpy skin(bar, SIGNAL(changeSkin(QString)));
    QSignalSpy colour(bar, SIGNAL(changeColorSkin(QString)));
    QSignalSpy opacity(bar, SIGNAL(changeSkinOpacity(int)));

    QTest::mouseClick(bar->skinButton(), Qt::LeftButton);
    // A QPointer becomes null when its object is deleted, so the check after the second opening
    // accepts a first chooser that is either gone or merely hidden.
    QPointer<ChangeSkin_Dialog> first = bar->skinDialog();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->pos(), bar->skinButton()->mapToGlobal(QPoint(-278, 28)));
    QVERIFY(!first->ignoreSelection);

    std::unique_ptr<QMenu> menu(bar->createMenu());
    menuAction(menu.get(), QStringLiteral("皮肤"))->trigger();
    QVERIFY(bar->skinDialog() != first);
    QVERIFY(!first || !first->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(bar->findChildren<ChangeSkin_Dialog *>().size(), 1);
    // Showing applied nothing.
    QCOMPARE(skin.count() + colour.count() + opacity.count(), 0);

    // The chooser's choices leave as the bar's signals.
    emit bar->skinDialog()->skinClicked(QStringLiteral(":/skin/skin_5"));
    emit bar->skinDialog()->skinColorClicked(QStringLiteral(":/skin/color7"));
    emit bar->skinDialog()->skinOpacity(30);
    // value(0) gives an empty result when nothing was emitted, so a missing signal ends in a
    // failed comparison and not in an access past the end of the list.
    QCOMPARE(skin.value(0).value(0).toString(), QStringLiteral(":/skin/skin_5"));
    QCOMPARE(colour.value(0).value(0).toString(), QStringLiteral(":/skin/color7"));
    QCOMPARE(opacity.value(0).value(0).toInt(), 30);
}

void tst_AccountBarMenu::vipMarkOpensReminder()
{
    MainRightTopWidget *bar = m_window->bar();
    signIn(QStringLiteral("henry"), QStringLiteral("1"));
    m_window->main.slot_logIned(QStringLiteral("henry"));
    QVERIFY(bar->vipMark()->isVisible());

    // Only a press: the reminder must be up before the button is released. The release that
    // follows must neither replace it nor open a second one.
    QTest::mousePress(bar->vipMark(), Qt::LeftButton);
    Vip_Dialog *reminder = bar->vipDialog();
    QVERIFY(reminder);
    QVERIFY(reminder->isVisible());
    QCOMPARE(reminder->pos(), bar->mapToGlobal(QPoint(100, 28)));
    QTest::mouseRelease(bar->vipMark(), Qt::LeftButton);
    QCOMPARE(bar->vipDialog(), reminder);
    QCOMPARE(bar->findChildren<Vip_Dialog *>().size(), 1);

    QTest::mouseClick(reminder->extendButton(), Qt::LeftButton);
    QVERIFY(!reminder->isVisible());
    QCOMPARE(m_window->column->calls, QStringList({"slot_ExtendVip()"}));
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

// The bar's popups close when they lose activation; Escape, pressed where
// the bar put the focus, closes them as well.
void tst_AccountBarMenu::popupsCloseOnEscape_data()
{
    QTest::addColumn<QString>("popup");
    // The word picks the branch in popupsCloseOnEscape() that opens the popup; one that is neither
    // "account" nor "vip" falls through to the skin chooser.
    QTest::newRow("account card") << QStringLiteral("account");
    QTest::newRow("VIP reminder") << QStringLiteral("vip");
    QTest::newRow("skin chooser") << QStringLiteral("skin");
}

void tst_AccountBarMenu::popupsCloseOnEscape()
{
    QFETCH(QString, popup);
    MainRightTopWidget *bar = m_window->bar();
    // Needed for two of the rows: signed out, the name button would open the sign-in dialog, and
    // the VIP mark is there to click only for a member with "1".
    signIn(QStringLiteral("iris"), QStringLiteral("1"));
    m_window->main.slot_logIned(QStringLiteral("iris"));

    QWidget *shown = nullptr;
    if (popup == QLatin1String("account")) {
        QTest::mouseClick(bar->userNameButton(), Qt::LeftButton);
        shown = bar->userinfoDialog();
    } else if (popup == QLatin1String("vip")) {
        QTest::mouseClick(bar->vipMark(), Qt::LeftButton);
        shown = bar->vipDialog();
    } else {
        QTest::mouseClick(bar->skinButton(), Qt::LeftButton);
        shown = bar->skinDialog();
    }
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    shown->activateWindow();
    // Without an active window the application has no focus widget, and the key press below would
    // have no receiver. Focus must then lie on the popup or inside it.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    QTRY_VERIFY(QApplication::focusWidget()
                && (QApplication::focusWidget() == shown || shown->isAncestorOf(QApplication::focusWidget())));

    // Sent to the widget that has the focus, not to the popup, so the key takes the way it takes
    // for a user and a child that swallowed Escape would be noticed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!shown->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(bar->folderFetchesRunning(), 0, 30000);
}

void tst_AccountBarMenu::redPacketLoadsItsPage()
{
    service().clearRequests();
    // A press without a release is enough for the icon. Here the page is really requested, so the
    // check is on the service and not on a call list.
    QTest::mousePress(m_window->bar()->redBagIcon(), Qt::LeftButton);
    QVERIFY(service().waitForRequests(1, 30000, QStringLiteral("/hongbao.asp")));
}

void tst_AccountBarMenu::welcomeLevelButtons()
{
    MainRightTopWidget *bar = m_window->bar();
    QWebView *view = WebTest::engineView(m_window->column->webHost->pageView());
    // The home page has to be asked for first. A request still on its way would arrive after the
    // clearing and count as a load caused by the empty addresses.
    QTRY_VERIFY_WITH_TIMEOUT(service().requestsFor(homePath()).size() >= 1, 30000);
    service().clearRequests();

    // A button without a "type" sends an empty address: the view stays.
    QMetaObject::invokeMethod(bar, "bntLevel2_2_Click", Q_ARG(QString, QString()));
    QMetaObject::invokeMethod(bar, "bntLevel2_3_Click", Q_ARG(QString, QString()));
    // Nothing can signal that no request will come, so the test waits 300 ms and expects the wait
    // to fail.
    QVERIFY(!service().waitForRequests(1, 300));

    const QString address = service().baseUrl() + QStringLiteral("/pay-1.asp");
    QMetaObject::invokeMethod(bar, "bntLevel2_3_Click", Q_ARG(QString, address));
    QVERIFY(service().waitForRequests(1, 30000, QStringLiteral("/pay-1.asp")));
    // The request reaching the service does not mean that the view has changed yet; its address
    // follows later, hence a second wait.
    QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/pay-1.asp"), 30000);

    // The welcome panel's signals are wired to them.
    WelcomeWidget panel;
    connect(&panel, SIGNAL(sign_bntLevel2_2_Click(QString)), bar, SLOT(bntLevel2_2_Click(QString)));
    panel.showMetaData(QString());
    QTest::mouseClick(panel.levelButton2(), Qt::LeftButton);
    QVERIFY(!panel.isVisible());
}

void tst_AccountBarMenu::addFilesAsksForMusic()
{
    // Both dialogs open where the member last added music from, as the
    // list menu's do.
    const QString stored = m_env->path() + QStringLiteral("/earlier");
    QVERIFY(QDir().mkpath(stored));
    // The temporary QSettings object writes its value out when it is destroyed at the end of this
    // statement, so the folder is in the file before the menu entries look for it.
    QSettings(ConfigFile::path(), QSettings::IniFormat).setValue(QStringLiteral("PlayList/last_add_dir"), stored);

    std::unique_ptr<QMenu> menu(m_window->bar()->createMenu());
    QStringList titles;
    QStringList openedIn;
    ModalCloser closer([&](QWidget *dialog) {
        titles << dialog->windowTitle();
        auto *files = qobject_cast<QFileDialog *>(dialog);
        // Only the file chooser has this mode. It adds a second item, the part of its first name
        // filter before the first space, which is why two dialogs give three titles below.
        if (files && files->fileMode() == QFileDialog::ExistingFiles)
            titles << files->nameFilters().value(0).section(QLatin1Char(' '), 0, 0);
        if (files)
            openedIn << files->directory().absolutePath();
        dialog->close();
    });
    // A list that takes files must be current, or the entries would end in the message checked at
    // the end instead of opening their dialogs.
    GlobalVariables::g_CurrentFolderID = 1;
    menuAction(menu.get(), QStringLiteral("添加歌曲/添加文件"))->trigger();
    menuAction(menu.get(), QStringLiteral("添加歌曲/添加目录"))->trigger();
    QCOMPARE(titles, QStringList({"请选择一个音乐文件", "音乐文件格式", "请选择一个目录"}));
    QCOMPARE(openedIn, QStringList({stored, stored}));

    // Recent plays take no files.
    GlobalVariables::g_CurrentFolderID = -1;
    menuAction(menu.get(), QStringLiteral("添加歌曲/添加文件"))->trigger();
    // Still the two dialogs from before: with the recent plays current, the entry shows its
    // message and opens no chooser.
    QCOMPARE(closer.seen.size(), 2);
    QCOMPARE(toastText(), QStringLiteral("最近播放列表不能添加歌曲."));
}

QTEST_MAIN(tst_AccountBarMenu)
#include "tst_accountbar_menu.moc"
