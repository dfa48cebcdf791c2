// The account bar's main menu, window buttons, popups and icons.
#include "window/mainrighttopwidget.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/dialogowner.h"
#include "web/news_dialog.h"
#include "widgets/pushbutton.h"
#include "pages/localmusicadder.h"
#include "window/playmodemenu.h"
#include "window/skinchooser.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/eq_dialog.h"
#include "dialogs/settingdialog.h"
#include "account/userinfo_dialog.h"
#include "account/vip_dialog.h"
#include "widgets/dialogplacement.h"


// --- the main menu ---------------------------------------------------------------

QMenu *MainRightTopWidget::createMenu()
{
    // The settings record must be loaded before the menu is asked for: the day count and the play
    // mode are both read through this pointer.
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    // Built anew for each opening, so the day count and the play mode show the record as it stands
    // now. The caller frees the menu after use; until then it is a child of the bar.
    auto *menu = new QMenu(this);

    // A line of information: nothing is connected to it, so choosing it merely closes the menu.
    menu->addAction(QStringLiteral("已使用Sonvi%0天").arg(setting->days));
    menu->addSeparator();

    QMenu *vip = menu->addMenu(QIcon(QStringLiteral(":/dialogui/menu_vip")), QStringLiteral("VIP会员特权"));
    using Request = void (MainRightTopWidget::*)();
    // Each text is paired with a signal of the bar, held as a member pointer. The bar does not
    // open these pages itself: the third entry emits special3Requested, which MainRightWidget
    // connects to slot_Special3(), and that loads the page in the web host. Text and signal must
    // stay paired, or an entry opens another one's page.
    const QList<QPair<QString, Request>> vipItems = {
        {QStringLiteral("VIP会员与普通会员区别"), &MainRightTopWidget::special1Requested},
        {QStringLiteral("如何增加DJ币和金币"), &MainRightTopWidget::special2Requested},
        {QStringLiteral("下载高音质扣除币数"), &MainRightTopWidget::special3Requested},
        {QStringLiteral("DJ币和金币的区别"), &MainRightTopWidget::special4Requested},
        {QStringLiteral("低音质与高音质的区别"), &MainRightTopWidget::special5Requested}};
    for (const auto &item : vipItems) {
        QAction *action = vip->addAction(item.first);
        // Signal to signal, with no slot between. triggered carries a bool that the bar's signal
        // does not take, and Qt drops the surplus argument.
        connect(action, &QAction::triggered, this, item.second);
    }
    connect(menu->addAction(QStringLiteral("显示今日推荐")), &QAction::triggered, this,
            &MainRightTopWidget::act_action_DailyRecommend);
    menu->addSeparator();

    QMenu *add = menu->addMenu(QStringLiteral("添加歌曲"));
    connect(add->addAction(QStringLiteral("添加文件")), &QAction::triggered, this, &MainRightTopWidget::act_addFile);
    connect(add->addAction(QStringLiteral("添加目录")), &QAction::triggered, this, &MainRightTopWidget::act_addDir);

    // The stored mode goes in as the current one. A choice comes back through the callback as
    // playModeWanted, and nothing is written to the settings here.
    addPlayModeMenu(menu, setting->playmode, this, [this](int mode) { emit playModeWanted(mode); });

    connect(menu->addAction(QStringLiteral("均衡器")), &QAction::triggered, this, &MainRightTopWidget::act_action_EQ);
    connect(menu->addAction(QStringLiteral("皮肤")), &QAction::triggered, this, &MainRightTopWidget::act_action_Skin);
    connect(menu->addAction(QStringLiteral("迷你模式")), &QAction::triggered, this, &MainRightTopWidget::act_action_Mini);
    menu->addSeparator();

    // These leave the bar as signals too. MainRightWidget loads the help page in the web view but
    // sends the feedback and mobile pages to the system browser.
    const QList<QPair<QString, Request>> pageItems = {{QStringLiteral("帮助中心"), &MainRightTopWidget::helpCenterRequested},
                                                      {QStringLiteral("意见反馈"), &MainRightTopWidget::commentRequested},
                                                      {QStringLiteral("Sonvi手机版"), &MainRightTopWidget::mobileSiteRequested}};
    for (const auto &item : pageItems) {
        QAction *action = menu->addAction(item.first);
        connect(action, &QAction::triggered, this, item.second);
    }
    connect(menu->addAction(QStringLiteral("关于")), &QAction::triggered, this, &MainRightTopWidget::slot_AboutUs);
    connect(menu->addAction(QStringLiteral("设置")), &QAction::triggered, this, &MainRightTopWidget::act_action_Setting);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出程序")), &QAction::triggered, this, &MainRightTopWidget::act_action_Exit);
    return menu;
}

void MainRightTopWidget::setting()
{
    // The pair is both an offset and a mark: the overload knows by exactly these two numbers that
    // the menu button asked. Change them here and there together.
    setting(-120, 25);
}

void MainRightTopWidget::setting(int x, int y)
{
    // The menu button's own point when it asked; the bar's otherwise (a right
    // click, the left header).
    QWidget *origin = this;
    // sender() still names the button here, because setting() calls this overload directly while
    // its own slot is running. With no PushButton as sender, the bar stays the origin. A right
    // press inside the bar has an x of 0 or more, so it cannot be taken for this pair.
    if (x == -120 && y == 25) {
        if (auto *button = qobject_cast<PushButton *>(sender()))
            origin = button;
    }
    // exec() wants screen coordinates. With the menu button at (900, 10) on the screen, the menu
    // opens at (780, 35); a right press at (40, 12) opens it at that very point of the bar.
    const QPoint where = origin->mapToGlobal(QPoint(x, y));
    // The menu's entries may close the window or replace the bar.
    const QPointer<MainRightTopWidget> alive(this);
    // Guarded as well, because the menu is a child of the bar and is deleted along with it.
    const QPointer<QMenu> menu = createMenu();
    // Blocks in an event loop of its own until the menu closes. The slot of the chosen entry runs
    // inside this call, before the lines below.
    menu->exec(where);
    // Without this, every opening would leave one more menu behind as a child for as long as the
    // bar lives.
    if (menu)
        menu->deleteLater();
    if (alive)
        update();
}

void MainRightTopWidget::mousePressEvent(QMouseEvent *event)
{
    // The event's position is already relative to the bar, which is the origin the overload then
    // uses. It is fractional and is rounded to whole pixels.
    if (event->button() == Qt::RightButton)
        setting(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QWidget::mousePressEvent(event);
}

// --- window buttons -----------------------------------------------------------------

void MainRightTopWidget::right_top_shink_button_Click()
{
    emit listModeWanted();
}

void MainRightTopWidget::clickMini()
{
    emit miniModeWanted();
}

void MainRightTopWidget::act_action_Mini()
{
    // The same signal as clickMini(), so the menu entry and that slot lead to one and the same
    // switch.
    emit miniModeWanted();
}

void MainRightTopWidget::closeWin()
{
    emit closeWanted();
}

void MainRightTopWidget::act_action_Exit()
{
    // "退出程序" always leaves the program: the close path takes its exit
    // branch. Only the record in memory changes; the stored choice stays.
    GlobalVariables::systemSetting->close_exit = true;
    // Must come after the flag is set: a directly connected receiver runs inside this emit and
    // would otherwise still read the old choice.
    emit closeWanted();
}

// --- dialogs of the menu ------------------------------------------------------------

void MainRightTopWidget::act_action_Setting()
{
    // Until a dialog owner has been handed over, the entry does nothing. The owner opens the
    // dialog by its kind, with the bar passed along; the three slots below work the same way.
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Setting, this);
}

void MainRightTopWidget::act_action_EQ()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Equaliser, this);
}

void MainRightTopWidget::slot_AboutUs()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::About, this);
}

void MainRightTopWidget::act_action_DailyRecommend()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::News, this);
}

void MainRightTopWidget::changeskin_button_Click()
{
    // The bar's own chooser, under its button: a new one replaces the one
    // shown before.
    ChangeSkin_Dialog *dialog = SkinChooser::make(m_dialogs.data(), this, m_skinDialog);
    // No chooser was made, so there is nothing to place or show.
    if (!dialog)
        return;
    // Left of and below the button's corner: with the button at (900, 10) on the screen the
    // chooser stands at (622, 38). It is moved before it is shown, so that it does not appear
    // elsewhere first.
    dialog->move(m_skinButton->mapToGlobal(QPoint(-278, 28)));
    SkinChooser::show(dialog);
    dialog->setFocus(Qt::OtherFocusReason);
}

void MainRightTopWidget::act_action_Skin()
{
    // Chosen from the menu, the chooser still opens under the skin button, not where the menu was.
    changeskin_button_Click();
}

// --- member controls ------------------------------------------------------------------

void MainRightTopWidget::bntUserName_Click()
{
    // An empty name counts as not signed in: the click then leads to the sign-in dialog instead of
    // the member's popup.
    if (GlobalVariables::currentUserInfo->HYname.isEmpty()) {
        openSigninDialog();
        return;
    }
    // The connections below are made on each click, for the dialog this call returns. A request
    // takes two more steps from there: signal_BuyJinBi becomes the bar's buyJinBiRequested, which
    // MainRightWidget answers by loading the page.
    auto *dialog = DialogOwner::renew(m_userinfoDialog, this);
    connect(dialog, &Userinfo_Dialog::logOut, this, &MainRightTopWidget::Logout);
    connect(dialog, &Userinfo_Dialog::signal_ChongJi, this, &MainRightTopWidget::chongJiRequested);
    connect(dialog, &Userinfo_Dialog::signal_BuyJinBi, this, &MainRightTopWidget::buyJinBiRequested);
    connect(dialog, &Userinfo_Dialog::signal_UserCenter, this, &MainRightTopWidget::userCenterRequested);
    dialog->move(m_userNameButton->mapToGlobal(QPoint(-278, 28)));
    dialog->loadData();
    dialog->show();
    dialog->setFocus(Qt::OtherFocusReason);
    // Paints at once instead of waiting for the event loop to come round.
    dialog->repaint();
}

void MainRightTopWidget::bntVip_Click()
{
    auto *dialog = DialogOwner::renew(m_vipDialog, this);
    connect(dialog, &Vip_Dialog::signal_ExtendVip, this, &MainRightTopWidget::extendVipRequested);
    // Measured from the bar, not from the mark that was pressed: with the bar at (500, 0) on the
    // screen the popup stands at (600, 28).
    dialog->move(mapToGlobal(QPoint(100, 28)));
    dialog->show();
    dialog->setFocus(Qt::OtherFocusReason);
}

void MainRightTopWidget::bntRedBag_Click()
{
    emit redBagWanted();
}

bool MainRightTopWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button counts, and it acts on the press, not the release. Returning true ends the
    // event here, so a right press on the mark does not go on to the bar and open the main menu as
    // well.
    if (watched == m_vipMark && event->type() == QEvent::MouseButtonPress) {
        bntVip_Click();
        return true;
    }
    if (watched == m_redBag && event->type() == QEvent::MouseButtonPress) {
        bntRedBag_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// --- welcome panel -------------------------------------------------------------------

void MainRightTopWidget::bntLevel2_1_Click(QString url)
{
    emit pageWanted(url);
}

void MainRightTopWidget::bntLevel2_2_Click(QString url)
{
    // No address means no page to open, so no request goes out.
    if (url.isEmpty())
        return;
    emit pageWanted(url);
}

void MainRightTopWidget::bntLevel2_3_Click(QString url)
{
    if (url.isEmpty())
        return;
    emit pageWanted(url);
}

// --- adding files ---------------------------------------------------------------------

void MainRightTopWidget::act_addFile()
{
    // The bar supplies just the texts; choosing and adding are left to LocalMusicAdder, and no
    // result is used here.
    LocalMusicAdder::addFiles(QStringLiteral("音乐文件格式"), QStringLiteral("请选择一个音乐文件"));
}

void MainRightTopWidget::act_addDir()
{
    LocalMusicAdder::addFolder(QStringLiteral("请选择一个目录"));
}
