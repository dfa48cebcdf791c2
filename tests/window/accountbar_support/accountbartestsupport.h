#pragma once

// Helpers shared by the tests of the account bar, the bottom bar and the
// mini window: a private home with every service address pointed at the
// fake service and start-up's global state brought up as main() does it;
// the settings and member as a fresh start leaves them; a main window and a
// right column that record what reaches their slots (the main window calls
// the account bar back on sign-in and sign-out, as the real one does); a
// closer for modal dialogs and a driver for popup menus. What the web
// tests have too comes from their support header.

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QPointer>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QtTest>

#include "../../web/webtestsupport.h"
#include "database/databasemanager.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "web/mainrightmiddlewidget.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "window/mainrightbottomwidget2.h"
#include "window/mainrighttopwidget.h"
#include "window/miniwidget.h"
#include "utility/playmode.h"
#include "window/shareddialogs.h"

namespace AccountBarTest {

using WebTest::actionAnswer;
using WebTest::folderAnswer;
using WebTest::toastText;

inline QString loginPath() { return QStringLiteral("/HY_logon.asp"); }
inline QString foldersPath() { return QStringLiteral("/qiv_load_folder.asp"); }
inline QString addPath() { return QStringLiteral("/qiv_add_dj.asp"); }
inline QString commentPath() { return QStringLiteral("/soft_PLadd.asp"); }
inline QString homePath() { return QStringLiteral("/txt/index.htm"); }

inline QByteArray page(const QString &title)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%0</title>"
                          "<style>body{margin:0;font-family:sans-serif;background:#101522;color:#dfe6f0}"
                          "h1{font-size:22px;margin:24px}</style></head><body><h1>%0</h1></body></html>")
        .arg(title)
        .toUtf8();
}

// The process's test world, made first thing in initTestCase(): the fake
// service also serves the home page.
class Environment : public WebTest::Environment
{
public:
    Environment()
        : WebTest::Environment([](FakeService &service) {
            service.setRoute(homePath(), page(QStringLiteral("今日推荐")), 200, "text/html; charset=utf-8");
        })
    {
    }
};

inline DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

inline void dropFolders()
{
    if (QList<Entity_Folder *> *list = GlobalVariables::g_CollectFolderList) {
        GlobalVariables::g_CollectFolderList = nullptr;
        qDeleteAll(*list);
        delete list;
    }
}

// Signed out, nothing stored for the automatic sign-in, the default skin,
// closing hides, sequential order, comments off, no folders, a hidden toast.
inline void resetState()
{
    WebTest::forgetStoredSignIn();
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->skin_name = QStringLiteral(":/skin/skin_3");
    s->close_exit = false;
    s->playmode = 1;
    s->voice_volumn = 80;
    DatabaseManager *db = store();
    db->updateSetting_Field(QStringLiteral("close_exit"), false);
    db->updateSetting_Field(QStringLiteral("opacity_mini"), 0);
    dropFolders();
    GlobalVariables::g_CommentList = nullptr;
    GlobalVariables::g_ispop_message = false;
    GlobalVariables::g_timeStopSelection = 0;
    GlobalVariables::g_timeStopValue = 0;
    GlobalVariables::g_CurrentFolderID = 1;
    GlobalVariables::g_PopupWidget->hide();
}

// Stores a member for the automatic sign-in, in the row and in memory.
inline void storeAccount(const QString &name, const QString &password, int autologin = 1)
{
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->currentuser_name = name;
    s->password = password;
    s->autologin = autologin;
    store()->updateSetting_Field(QStringLiteral("currentuser_name"), name);
    store()->updateSetting_Field(QStringLiteral("password"), password);
    store()->updateSetting_Field(QStringLiteral("autologin"), autologin);
}

// A member as a sign-in dialog leaves it in the member record.
inline void signIn(const QString &name, const QString &vip = QStringLiteral("0"),
                   const QString &picture = QString())
{
    Entity_Userinfo *u = GlobalVariables::currentUserInfo;
    u->HYname = name;
    u->HYpwd = QStringLiteral("pw-") + name;
    u->HYVIP = vip;
    u->homeImg = picture;
    u->homeID = QStringLiteral("5150");
    u->DJbi = QStringLiteral("12");
    u->JinBi = QStringLiteral("34");
}

// The answer of a sign-in.
inline QByteArray memberAnswer(const QString &backValue, const QString &backInfo, const QString &name = QString(),
                               const QString &vip = QStringLiteral("0"), const QString &picture = QString())
{
    return FakeAnswers::catalog({{QStringLiteral("backValue"), backValue},
                                 {QStringLiteral("backInfo"), backInfo},
                                 {QStringLiteral("HYname"), name},
                                 {QStringLiteral("HYpwd"), name.isEmpty() ? QString() : QStringLiteral("pw-") + name},
                                 {QStringLiteral("HYVIP"), vip},
                                 {QStringLiteral("VIPdate"), QStringLiteral("2027-01-01")},
                                 {QStringLiteral("DJbi"), QStringLiteral("120")},
                                 {QStringLiteral("JinBi"), QStringLiteral("45")},
                                 {QStringLiteral("homeImg"), picture},
                                 {QStringLiteral("homeID"), QStringLiteral("777")}});
}

// A small PNG picture.
inline QByteArray pictureBytes(const QColor &colour = QColor(0x3d, 0x9b, 0xff))
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The main window as the bars and the mini window reach it: every slot
// call is recorded as "slot(argument)"; sign-in and sign-out call the
// account bar back, as the real window does.
class FakeMainWindow : public WebTest::FakeMainWindow
{
    Q_OBJECT
public:
    QPointer<MainRightTopWidget> accountBar;
    // close_exit as commomClose() found it.
    QList<bool> closeExitSeen;

public slots:
    void slot_logIned(QString name) override
    {
        WebTest::FakeMainWindow::slot_logIned(name);
        if (accountBar)
            accountBar->left_logined(name);
    }
    void slot_logOut(QString name)
    {
        calls << QStringLiteral("slot_logOut(%1)").arg(name);
        dropFolders();
        if (accountBar)
            accountBar->left_logOut(name);
    }
    void slot_uploadUserIcon() override { calls << QStringLiteral("slot_uploadUserIcon()"); }
    void slot_updateUserInfo() override { calls << QStringLiteral("slot_updateUserInfo()"); }
    void slot_HasNewVersionUpdate() override { calls << QStringLiteral("slot_HasNewVersionUpdate()"); }
    void addMusic(QString json) override { calls << QStringLiteral("addMusic(%1)").arg(json); }
    void clickShink() { calls << QStringLiteral("clickShink()"); }
    void clickMini() { calls << QStringLiteral("clickMini()"); }
    void clickMiniExpend() { calls << QStringLiteral("clickMiniExpend()"); }
    void commomClose()
    {
        calls << QStringLiteral("commomClose()");
        closeExitSeen << GlobalVariables::systemSetting->close_exit;
    }
    void pre_Play() { calls << QStringLiteral("pre_Play()"); }
    void play_Play() { calls << QStringLiteral("play_Play()"); }
    void next_Play() { calls << QStringLiteral("next_Play()"); }
    void setPlayMode_Sequence() { calls << QStringLiteral("setPlayMode_Sequence()"); }
    void setPlayMode_Random() { calls << QStringLiteral("setPlayMode_Random()"); }
    void setPlayMode_Single() { calls << QStringLiteral("setPlayMode_Single()"); }
    void setPlayMode(int mode)
    {
        if (mode == PlayInOrder)
            setPlayMode_Sequence();
        else if (mode == PlayShuffled)
            setPlayMode_Random();
        else if (mode == PlayRepeatOne)
            setPlayMode_Single();
    }

public:
    // The requests of the account bar and the mini window, connected as the
    // main window connects them.
    void connectAccountBar(MainRightTopWidget *bar)
    {
        connect(bar, &MainRightTopWidget::signal_logined, this, [this](QString name) { slot_logIned(name); });
        connect(bar, &MainRightTopWidget::signal_logOut, this, &FakeMainWindow::slot_logOut);
        connect(bar, &MainRightTopWidget::signal_uploadUserIcon, this, &FakeMainWindow::slot_uploadUserIcon);
        connect(bar, &MainRightTopWidget::signal_updateUserInfo, this, &FakeMainWindow::slot_updateUserInfo);
        connect(bar, &MainRightTopWidget::listModeWanted, this, &FakeMainWindow::clickShink);
        connect(bar, &MainRightTopWidget::miniModeWanted, this, &FakeMainWindow::clickMini);
        connect(bar, &MainRightTopWidget::closeWanted, this, &FakeMainWindow::commomClose);
        connect(bar, &MainRightTopWidget::playModeWanted, this, &FakeMainWindow::setPlayMode);
    }
    void connectMini(MiniWidget *mini)
    {
        connect(mini, &MiniWidget::previousWanted, this, &FakeMainWindow::pre_Play);
        connect(mini, &MiniWidget::playWanted, this, &FakeMainWindow::play_Play);
        connect(mini, &MiniWidget::nextWanted, this, &FakeMainWindow::next_Play);
        connect(mini, &MiniWidget::playModeWanted, this, &FakeMainWindow::setPlayMode);
        connect(mini, &MiniWidget::closeWanted, this, &FakeMainWindow::commomClose);
    }
};

// The right column: the account bar on top, the real web host, the bottom
// bar at the foot; its page slots are recorded.
class FakeColumn : public QWidget
{
    Q_OBJECT
public:
    explicit FakeColumn(QWidget *parent = nullptr)
        : QWidget(parent)
    {
        // As the real column: the three parts made with the column as
        // parent, one above the other, the web area taking the height left.
        topBar = new MainRightTopWidget(this);
        webHost = new MainRightMiddleWidget(this);
        bottomBar = new MainRightBottomWidget2(this);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(topBar, 0);
        layout->addWidget(webHost, 1);
        layout->addWidget(bottomBar, 0);
        connect(topBar, &MainRightTopWidget::chongJiRequested, this, &FakeColumn::slot_ChongJi);
        connect(topBar, &MainRightTopWidget::buyJinBiRequested, this, &FakeColumn::slot_BuyJinBi);
        connect(topBar, &MainRightTopWidget::userCenterRequested, this, &FakeColumn::slot_UserCenter);
        connect(topBar, &MainRightTopWidget::extendVipRequested, this, &FakeColumn::slot_ExtendVip);
        connect(topBar, &MainRightTopWidget::special1Requested, this, &FakeColumn::slot_Special1);
        connect(topBar, &MainRightTopWidget::special2Requested, this, &FakeColumn::slot_Special2);
        connect(topBar, &MainRightTopWidget::special3Requested, this, &FakeColumn::slot_Special3);
        connect(topBar, &MainRightTopWidget::special4Requested, this, &FakeColumn::slot_Special4);
        connect(topBar, &MainRightTopWidget::special5Requested, this, &FakeColumn::slot_Special5);
        connect(topBar, &MainRightTopWidget::helpCenterRequested, this, &FakeColumn::slot_HelpCenter);
        connect(topBar, &MainRightTopWidget::commentRequested, this, &FakeColumn::slot_Comment);
        connect(topBar, &MainRightTopWidget::mobileSiteRequested, this, &FakeColumn::slot_Sonvi);
        // As the main window connects the bars to the web view.
        connect(topBar, &MainRightTopWidget::redBagWanted, webHost, &MainRightMiddleWidget::loadRedbag);
        connect(topBar, &MainRightTopWidget::pageWanted, webHost, qOverload<QString>(&MainRightMiddleWidget::loadURL));
        connect(bottomBar, &MainRightBottomWidget2::messageToShow, webHost, &MainRightMiddleWidget::sendMessage);
    }

    QStringList calls;
    MainRightTopWidget *topBar = nullptr;
    MainRightMiddleWidget *webHost = nullptr;
    MainRightBottomWidget2 *bottomBar = nullptr;

public slots:
    void slot_ChongJi() { calls << QStringLiteral("slot_ChongJi()"); }
    void slot_BuyJinBi() { calls << QStringLiteral("slot_BuyJinBi()"); }
    void slot_UserCenter() { calls << QStringLiteral("slot_UserCenter()"); }
    void slot_ExtendVip() { calls << QStringLiteral("slot_ExtendVip()"); }
    void slot_Special1() { calls << QStringLiteral("slot_Special1()"); }
    void slot_Special2() { calls << QStringLiteral("slot_Special2()"); }
    void slot_Special3() { calls << QStringLiteral("slot_Special3()"); }
    void slot_Special4() { calls << QStringLiteral("slot_Special4()"); }
    void slot_Special5() { calls << QStringLiteral("slot_Special5()"); }
    void slot_HelpCenter() { calls << QStringLiteral("slot_HelpCenter()"); }
    void slot_Comment() { calls << QStringLiteral("slot_Comment()"); }
    void slot_Sonvi() { calls << QStringLiteral("slot_Sonvi()"); }
};

// A main window holding a right column, wired as the program wires them.
struct Window
{
    Window()
    {
        main.resize(1010, 640);
        auto *layout = new QVBoxLayout(&main);
        layout->setContentsMargins(0, 0, 0, 0);
        column = new FakeColumn;
        layout->addWidget(column);
        main.accountBar = column->topBar;
        main.connectAccountBar(column->topBar);
        SharedDialogs::install(main.dialogs);
        column->topBar->setDialogOwner(&main.dialogs);
        column->webHost->setDialogOwner(&main.dialogs);
        column->bottomBar->setDialogOwner(&main.dialogs);
    }
    FakeMainWindow main;
    FakeColumn *column = nullptr;
    MainRightTopWidget *bar() const { return column->topBar; }
    MainRightBottomWidget2 *bottom() const { return column->bottomBar; }
};

// Watches for modal dialogs: records each one's class and position, lets
// the test look at it and act on it (the default closes it).
class ModalCloser : public WebTest::ModalCloser
{
public:
    explicit ModalCloser(Action act = {})
        : WebTest::ModalCloser(std::move(act), 0)
    {
    }
};

// The action of a menu at a path of entry texts ("播放模式/随机播放").
inline QAction *menuAction(QMenu *menu, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QMenu *current = menu;
    for (int i = 0; i < parts.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *action : current->actions()) {
            if (action->text() == parts.at(i)) {
                found = action;
                break;
            }
        }
        if (!found)
            return nullptr;
        if (i == parts.size() - 1)
            return found;
        current = found->menu();
        if (!current)
            return nullptr;
    }
    return nullptr;
}

// Watches for the next popup menu: records where it opened and its entries,
// then triggers the entry at path (or only closes it when path is empty).
class MenuDriver : public QObject
{
    Q_OBJECT
public:
    explicit MenuDriver(const QString &path = QString())
        : m_path(path)
    {
        connect(&m_timer, &QTimer::timeout, this, &MenuDriver::poll);
        m_timer.start(10);
    }
    bool opened = false;
    QPoint position;
    QStringList entries;
    QStringList shown;   // the entries as drawn (WebTest::menuShownText)
    QList<bool> enabled;
    bool triggered = false;

private slots:
    void poll()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || opened)
            return;
        opened = true;
        m_timer.stop();
        position = menu->pos();
        for (QAction *action : menu->actions()) {
            if (!action->isSeparator()) {
                entries << action->text();
                shown << WebTest::menuShownText(action->text());
                enabled << action->isEnabled();
            }
        }
        QAction *action = m_path.isEmpty() ? nullptr : menuAction(menu, m_path);
        menu->close();
        if (action) {
            triggered = true;
            action->trigger();
        }
    }

private:
    QString m_path;
    QTimer m_timer;
};

// The playing list holds the items (owned by it) with the first one current.
inline PlayListModel *playList(const QList<PlayListItem *> &items)
{
    PlayListManager *lists = PlayListManager::instance();
    lists->readCurrentPlayLists(items, QStringLiteral("test"));
    PlayListModel *model = lists->currentPlayList();
    model->setCurrent(0);
    return model;
}

inline PlayListItem *track(const QString &musicId, const QString &name)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, name);
    item->setValue(PlayListItem::MusicId, musicId);
    item->setValue(PlayListItem::MusicType, QStringLiteral("0"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/") + name + QStringLiteral(".mp3"));
    item->setValue(PlayListItem::PlayTime, QStringLiteral("3:25"));
    return item;
}

} // namespace AccountBarTest
