#pragma once

// Helpers shared by the player bar's tests: a private home, the fake
// service as every host, the program-wide records, store and player that
// start-up makes, a main window that records what reaches its slots, the
// bar inside it, tracks in the playing list, a fake engine that drives the
// bar's engine slots (320 ticks take no real time), and a closer for the
// modal dialogs the bar runs. What the web tests have too comes from their
// support header.

#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>

#include "../../web/webtestsupport.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "playback/playlistitem.h"
#include "qmmp.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "window/mainlefttopwidget.h"
#include "window/shareddialogs.h"

namespace PlayerBarTest {

using WebTest::actionAnswer;
using WebTest::folderAnswer;
using WebTest::openStore;
using WebTest::toastText;

// Service paths the bar talks to.
inline QString listenPath() { return QStringLiteral("/updateTing.asp"); }
inline QString popularityPath() { return QStringLiteral("/music_updateTing.asp"); }
inline QString statisticsPath() { return QStringLiteral("/load_play.asp"); }
inline QString segmentsPath() { return QStringLiteral("/play_QSmusicList.asp"); }
inline QString foldersPath() { return QStringLiteral("/qiv_load_folder.asp"); }
inline QString addPath() { return QStringLiteral("/qiv_add_dj.asp"); }
inline QString removePath() { return QStringLiteral("/qiv_del_dj.asp"); }

// Points HOME and the XDG folders at dir (before anything asks
// QStandardPaths), every host at the service, and the network probe at a
// loopback name.
inline void useHome(const QTemporaryDir &dir, const QString &serviceBase)
{
    WebTest::useHome(dir);
    WebTest::useSingleBase(serviceBase);
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Service/network_probe_host"), QStringLiteral("localhost"));
    settings.sync();
}

// The settings record as a stored row leaves it: in order, volume 80,
// sound on, low quality.
inline void resetSettings()
{
    delete GlobalVariables::systemSetting;
    auto *setting = new Entity_Setting;
    setting->playmode = 1;
    setting->voice_volumn = 80;
    setting->mute = 1;
    setting->playing_music_type = QStringLiteral("64k");
    setting->current_music_type = QStringLiteral("64k");
    setting->days = 3;
    GlobalVariables::systemSetting = setting;
}

// Signed out, no folders, no comments, a hidden toast.
inline void resetGlobals()
{
    resetSettings();
    delete GlobalVariables::currentUserInfo;
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
    if (!GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget = new PopupWidget;
    GlobalVariables::g_PopupWidget->hide();
    if (!GlobalVariables::msg_box)
        GlobalVariables::msg_box = new MsgBox;
    if (GlobalVariables::g_CollectFolderList) {
        qDeleteAll(*GlobalVariables::g_CollectFolderList);
        delete GlobalVariables::g_CollectFolderList;
        GlobalVariables::g_CollectFolderList = nullptr;
    }
    GlobalVariables::g_CommentList = nullptr;
    GlobalVariables::g_ispop_message = false;
    GlobalVariables::g_isconnect_internet = 1;
}

// The one player of the process (made once: a second one stops the
// program).
inline MediaPlayer *player()
{
    static MediaPlayer *made = new MediaPlayer;
    return made;
}

// What every player-bar test brings up once: the fake service, a private
// home whose hosts are the service, the store, the program-wide records and
// the player. False when any of them fails.
inline bool startWorld(const QTemporaryDir &home, FakeService &service)
{
    if (!home.isValid() || !service.start())
        return false;
    useHome(home, service.baseUrl());
    if (!openStore())
        return false;
    resetGlobals();
    return player() != nullptr;
}

inline void signIn(const QString &name, const QString &vip = QStringLiteral("0"))
{
    GlobalVariables::currentUserInfo->HYname = name;
    GlobalVariables::currentUserInfo->HYVIP = vip;
    GlobalVariables::currentUserInfo->homeID = QStringLiteral("5150");
    GlobalVariables::currentUserInfo->HYzhuchedate = QStringLiteral("2014-05-06");
}

// A catalogue track (type 0) or a file played from its path (type 1).
inline PlayListItem *track(const QString &musicId, const QString &name, int type = 0,
                           const QString &homeId = QStringLiteral("777"),
                           const QString &uploader = QStringLiteral("DJ Wave"))
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, name);
    item->setValue(PlayListItem::MusicId, musicId);
    item->setValue(PlayListItem::MusicType, QString::number(type));
    item->setValue(PlayListItem::HYhomeID, homeId);
    item->setValue(PlayListItem::UploadHy, uploader);
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/%1.mp3").arg(name));
    item->setValue(PlayListItem::Url, QStringLiteral("/music/%1.mp3").arg(name));
    item->setValue(PlayListItem::PlayTime, QStringLiteral("3:25"));
    return item;
}

// A local file: its music id is the loader's clock key, and it has no
// uploader.
inline PlayListItem *localTrack(const QString &name)
{
    return track(QStringLiteral("1734567890123"), name, 1, QString(), QString());
}

// Makes the items the playing list, its first row current.
inline PlayListModel *play(const QList<PlayListItem *> &items)
{
    PlayListManager *manager = player()->playListManager();
    manager->readCurrentPlayLists(items, QStringLiteral("测试"));
    PlayListModel *list = manager->currentPlayList();
    if (list)
        list->setCurrent(0);
    return list;
}

// The engine's reports, as the engine would send them.
inline void tick(MainLeftTopWidget *bar, qint64 ms)
{
    QMetaObject::invokeMethod(bar, "setTime", Qt::DirectConnection, Q_ARG(qint64, ms));
}

inline void ticks(MainLeftTopWidget *bar, int count)
{
    for (int i = 0; i < count; ++i)
        tick(bar, (bar->tickCount() + 1) * 1000);
}

inline void state(MainLeftTopWidget *bar, Qmmp::State s)
{
    QMetaObject::invokeMethod(bar, "setState", Qt::DirectConnection, Q_ARG(Qmmp::State, s));
}

inline void call(MainLeftTopWidget *bar, const char *slot)
{
    QMetaObject::invokeMethod(bar, slot, Qt::DirectConnection);
}

// The main window as the bar reaches it: every slot call is recorded as
// "slot(argument)".
class FakeMainWindow : public WebTest::FakeMainWindow
{
    Q_OBJECT
public slots:
    void addMusic(QString json) override { calls << QStringLiteral("addMusic(%1)").arg(json); }
};

// The left column as the bar reaches it.
class FakeColumn : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QStringList calls;

public slots:
    void previous() { calls << QStringLiteral("previous()"); }
    void play() { calls << QStringLiteral("play()"); }
    void next() { calls << QStringLiteral("next()"); }
};

// A main window holding a column holding the bar.
struct Window
{
    Window()
        : window(new FakeMainWindow)
        , column(new FakeColumn(window.get()))
        , bar(new MainLeftTopWidget(column))
    {
        SharedDialogs::install(window->dialogs);
        bar->setDialogOwner(&window->dialogs);
        // As the main window connects the bar.
        FakeMainWindow *main = window.get();
        QObject::connect(bar, &MainLeftTopWidget::signal_logined, main, [main](QString name) { main->slot_logIned(name); });
        QObject::connect(bar, &MainLeftTopWidget::chongJiWanted, main, [main] { main->slot_ChongJi(); });
        QObject::connect(bar, &MainLeftTopWidget::highSongTestWanted, main, [main] { main->slot_HighSongTest(); });
    }
    std::unique_ptr<FakeMainWindow> window;
    FakeColumn *column;
    MainLeftTopWidget *bar;
};

// Handles every modal dialog, menu popup or message box as it runs: records
// its class, lets the test look at it and act (the default closes it).
class ModalCloser : public WebTest::ModalCloser
{
public:
    explicit ModalCloser(Action act = {})
        : WebTest::ModalCloser(std::move(act), WatchPopups)
    {
    }
};

// Triggers the menu entry of that text.
inline bool chooseMenuEntry(QWidget *popup, const QString &text)
{
    auto *menu = qobject_cast<QMenu *>(popup);
    if (!menu)
        return false;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            menu->close();
            return true;
        }
    }
    menu->close();
    return false;
}

// Answers of the service.
inline QByteArray statistics(const QString &listeners, const QString &collected, const QString &comments,
                             const QStringList &homeIds = {})
{
    QByteArray body = FakeAnswers::element(QStringLiteral("TingCount"), listeners)
        + FakeAnswers::element(QStringLiteral("SCgequ"), collected)
        + FakeAnswers::element(QStringLiteral("PLcount"), comments)
        + FakeAnswers::element(QStringLiteral("CQcount"), QStringLiteral("0"));
    QList<FakeAnswers::Fields> plants;
    for (const QString &id : homeIds)
        plants << FakeAnswers::Fields{{QStringLiteral("homeID"), id}};
    body += FakeAnswers::plants(plants);
    return FakeAnswers::document(body);
}

inline QByteArray segments(const QList<QPair<QString, QString>> &startsAndNames)
{
    QList<FakeAnswers::Fields> records;
    for (const auto &segment : startsAndNames)
        records << FakeAnswers::Fields{{QStringLiteral("showTime"), segment.first},
                                       {QStringLiteral("CQsecond"), segment.first},
                                       {QStringLiteral("QSmusicName"), segment.second}};
    return FakeAnswers::list(records);
}

} // namespace PlayerBarTest
