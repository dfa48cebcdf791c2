/*
 * Builds the strip's widgets once and turns clicks and menu entries into requests to others.
 * Window actions leave as signals, shared dialogs are opened through the owner given to
 * setDialogOwner(), and songs are added through LocalMusicAdder. The four buttons start hidden and
 * are switched together by expendedWidget(); the slots for the whole window and for the mini mode
 * hide them before they emit. setting() has createMenu() build the menu anew, so it shows the
 * settings of that moment.
 */
#include "window/mainleftheaderwidget.h"

#include "widgets/dialogowner.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "web/news_dialog.h"
#include "widgets/pushbutton.h"
#include "pages/localmusicadder.h"
#include "window/playmodemenu.h"
#include "window/skinchooser.h"
#include "dialogs/aboutus_dialog.h"
#include "dialogs/changeskin_dialog.h"
#include "dialogs/eq_dialog.h"
#include "dialogs/settingdialog.h"
#include "widgets/dialogplacement.h"

namespace {
// Width of the left column; the account bar starts right of it.
const int kLeftColumnWidth = 352;
} // namespace

MainLeftHeaderWidget::MainLeftHeaderWidget(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);

    // The key ends with U+0092: the translation file was made that way.
    m_title = QCoreApplication::translate("MainLeftHeaderWidget", "logo_title\xc2\x92");
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("MainTitle"));
    // The version goes into the label's text only; m_title stays the bare translated title that
    // title() returns.
    m_titleLabel->setText(m_title + QStringLiteral(" %0%1").arg(GlobalVariables::g_global_version, QString()));
    m_titleLabel->setStyleSheet(QStringLiteral("color:#dfdfdf;font-size:12px;font-weight:bold;"));

    m_logo = new QPushButton(this);
    m_logo->setStyleSheet(QStringLiteral("border:none;background-image:url(:/sysButton/logo_header);"));
    m_logo->setFixedSize(16, 16);

    // The buttons are made without a parent; setLayout() at the end of the constructor makes them
    // children of the header, which then deletes them.
    m_shinkButton = new PushButton;
    m_menuButton = new PushButton;
    m_minButton = new PushButton;
    m_closeButton = new PushButton;
    // An explicit hide() holds when the parent is shown later. Without it the buttons would appear
    // together with the strip, before expendedWidget(true) asks for them.
    m_shinkButton->hide();
    m_menuButton->hide();
    m_minButton->hide();
    m_closeButton->hide();
    m_shinkButton->setPicName(QStringLiteral(":/sysButton/shink2_button"));
    m_menuButton->setPicName(QStringLiteral(":/sysButton/menu_button"));
    m_minButton->setPicName(QStringLiteral(":/sysButton/minimun_button"));
    m_closeButton->setPicName(QStringLiteral(":/sysButton/close_button"));
    connect(m_shinkButton, &PushButton::clicked, this, &MainLeftHeaderWidget::shink);
    connect(m_menuButton, &PushButton::clicked, this, &MainLeftHeaderWidget::setting);
    connect(m_minButton, &PushButton::clicked, this, &MainLeftHeaderWidget::minWidget);
    connect(m_closeButton, &PushButton::clicked, this, &MainLeftHeaderWidget::closeWin);

    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5);
    layout->addWidget(m_logo, 0, Qt::AlignLeft);
    layout->addSpacing(5);
    layout->addWidget(m_titleLabel, 0, Qt::AlignLeft);
    // The stretch takes up the free width and so pushes the buttons to the right end, away from
    // the logo and title.
    layout->addStretch();
    layout->addWidget(m_shinkButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(15);
    layout->addWidget(m_menuButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(15);
    layout->addWidget(m_minButton, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addSpacing(15);
    layout->addWidget(m_closeButton, 0, Qt::AlignLeft | Qt::AlignTop);

    resize(352, 30);
    // Only the height is fixed; the width set by resize() is a starting value that a parent or
    // layout may change.
    setFixedHeight(30);
    setLayout(layout);
}

MainLeftHeaderWidget::~MainLeftHeaderWidget() = default;

// Null before a chooser has been made and again once it has been destroyed, since the QPointer
// clears itself. Callers have to check.
ChangeSkin_Dialog *MainLeftHeaderWidget::skinDialog() const
{
    return m_skinDialog.data();
}

void MainLeftHeaderWidget::expendedWidget(bool visible)
{
    m_shinkButton->setVisible(visible);
    m_menuButton->setVisible(visible);
    m_minButton->setVisible(visible);
    m_closeButton->setVisible(visible);
}

// The buttons go first, so they are already hidden when the slots connected to expandWanted() run.
void MainLeftHeaderWidget::shink()
{
    expendedWidget(false);
    emit expandWanted();
}

void MainLeftHeaderWidget::minWidget()
{
    emit minimiseWanted();
}

// Serves both the close button and the last menu entry. Nothing is closed here; what happens is up
// to whoever is connected to closeWanted().
void MainLeftHeaderWidget::closeWin()
{
    emit closeWanted();
}

QMenu *MainLeftHeaderWidget::createMenu()
{
    // The header is the parent, so a menu that is still there when the header is destroyed goes
    // with it.
    auto *menu = new QMenu(this);
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    // Without settings the menu is still built, with 0 days and play mode 0.
    const int days = setting ? setting->days : 0;
    const int mode = setting ? setting->playmode : 0;

    menu->addAction(QStringLiteral("已使用Sonvi%0天").arg(days));
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("显示今日推荐")), &QAction::triggered, this,
            &MainLeftHeaderWidget::act_action_DailyRecommend);
    menu->addSeparator();

    QMenu *add = menu->addMenu(QStringLiteral("添加歌曲"));
    connect(add->addAction(QStringLiteral("添加文件")), &QAction::triggered, this, &MainLeftHeaderWidget::act_addFile);
    connect(add->addAction(QStringLiteral("添加目录")), &QAction::triggered, this, &MainLeftHeaderWidget::act_addDir);

    // The chosen mode is only passed on by the signal. The settings are not written here, so a
    // later menu shows the new mode only if a receiver has stored it.
    addPlayModeMenu(menu, mode, this, [this](int chosen) { emit playModeWanted(chosen); });

    connect(menu->addAction(QStringLiteral("均衡器")), &QAction::triggered, this, &MainLeftHeaderWidget::act_action_EQ);
    connect(menu->addAction(QStringLiteral("皮肤")), &QAction::triggered, this, &MainLeftHeaderWidget::act_action_Skin);
    connect(menu->addAction(QStringLiteral("迷你模式")), &QAction::triggered, this, &MainLeftHeaderWidget::act_action_Mini);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("关于")), &QAction::triggered, this, &MainLeftHeaderWidget::slot_AboutUs);
    connect(menu->addAction(QStringLiteral("设置")), &QAction::triggered, this, &MainLeftHeaderWidget::act_action_Setting);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("退出")), &QAction::triggered, this, &MainLeftHeaderWidget::closeWin);
    return menu;
}

void MainLeftHeaderWidget::setting()
{
    // sender() is null when the slot is called directly rather than by a signal; the menu is then
    // placed by the menu button.
    auto *button = qobject_cast<QWidget *>(sender());
    if (!button)
        button = m_menuButton;
    // The point is relative to the button's top left corner: 120 px to the left and 25 px down. A
    // button at (900, 40) on the screen opens the menu at (780, 65).
    const QPoint where = button->mapToGlobal(QPoint(-120, 25));
    // A new menu each time: it goes once it has been answered (unless it
    // went with the header while it was open).
    const QPointer<QMenu> menu = createMenu();
    // Blocks in an event loop of its own, in which the slots of the entries run and the header
    // itself may be destroyed.
    menu->exec(where);
    // From here on only the local pointer is used, no member, because the header may no longer
    // exist.
    if (menu)
        menu->deleteLater();
}

void MainLeftHeaderWidget::act_action_Setting()
{
    // The owner is null before setDialogOwner() and after the owner has been destroyed; the entry
    // then does nothing. The same holds for the other dialog slots.
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Setting, this);
}

void MainLeftHeaderWidget::slot_AboutUs()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::About, this);
}

void MainLeftHeaderWidget::act_action_EQ()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::Equaliser, this);
}

void MainLeftHeaderWidget::act_action_Mini()
{
    expendedWidget(false);
    emit miniModeWanted();
}

void MainLeftHeaderWidget::act_action_Skin()
{
    // A new chooser replaces the one shown before.
    ChangeSkin_Dialog *dialog = SkinChooser::make(m_dialogs.data(), this, m_skinDialog);
    if (!dialog)
        return;
    // Shown before it is activated and given the focus, because a window that is still hidden
    // cannot become the active one.
    SkinChooser::show(dialog);
    dialog->activateWindow();
    dialog->setFocus();
}

// Needs no dialog owner, unlike the entries that open a shared dialog, so it works before
// setDialogOwner() as well.
void MainLeftHeaderWidget::act_addFile()
{
    LocalMusicAdder::addFiles();
}

void MainLeftHeaderWidget::act_addDir()
{
    LocalMusicAdder::addFolder();
}

void MainLeftHeaderWidget::act_action_DailyRecommend()
{
    if (m_dialogs)
        m_dialogs->open(DialogOwner::News, this);
}

void MainLeftHeaderWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // Converts x from the strip to the account bar, which starts 352 px further right. A click
        // at x = 100 gives -252, so receivers must accept negative values; y is passed unchanged.
        emit accountMenuWanted(event->pos().x() - kLeftColumnWidth, event->pos().y());
    }
    // The base class ignores the press, which lets it travel on to the parent widget, right clicks
    // included.
    QWidget::mousePressEvent(event);
}

void MainLeftHeaderWidget::setDialogOwner(DialogOwner *dialogs)
{
    // Kept as a QPointer and not owned.
    m_dialogs = dialogs;
}
