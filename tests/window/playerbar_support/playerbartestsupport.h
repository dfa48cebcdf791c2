#pragma once

// Helpers shared by the player bar's tests: a private home, the fake
// service as every host, the program-wide records, store and player that
// start-up makes, a main window that records what reaches its slots, the
// bar inside it, tracks in the playing list, a fake engine that drives the
// bar's engine slots (320 ticks take no real time), and a closer for the
// modal dialogs the bar runs.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "database/databasemanager.h"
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
#include "widgets/msgbox.h"
#include "widgets/popupwidget.h"
#include "window/mainlefttopwidget.h"

namespace PlayerBarTest {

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
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + QStringLiteral("/config")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path() + QStringLiteral("/cache")));
    QDir().mkpath(dir.path() + QStringLiteral("/config"));
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    qputenv("SONVI_SERVICE_BASE", serviceBase.toUtf8());
    GlobalVariables::initServiceAddresses();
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

inline bool openStore()
{
    if (GlobalVariables::g_databaseManager)
        return true;
    auto *manager = new DatabaseManager;
    if (!manager->openDB())
        return false;
    manager->createSonviTables();
    manager->updateDatabase();
    GlobalVariables::g_databaseManager = manager;
    return true;
}

// The one player of the process (made once: a second one stops the
// program).
inline MediaPlayer *player()
{
    static MediaPlayer *made = new MediaPlayer;
    return made;
}

inline void signIn(const QString &name, const QString &vip = QStringLiteral("0"))
{
    GlobalVariables::currentUserInfo->HYname = name;
    GlobalVariables::currentUserInfo->HYVIP = vip;
    GlobalVariables::currentUserInfo->homeID = QStringLiteral("5150");
    GlobalVariables::currentUserInfo->HYzhuchedate = QStringLiteral("2014-05-06");
}

inline QString toastText()
{
    return GlobalVariables::g_PopupWidget->isVisible() ? GlobalVariables::g_PopupWidget->text() : QString();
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
class FakeMainWindow : public QWidget
{
    Q_OBJECT
public:
    QStringList calls;

public slots:
    void slot_logIned(QString name) { calls << QStringLiteral("slot_logIned(%1)").arg(name); }
    void slot_ForgetPassword() { calls << QStringLiteral("slot_ForgetPassword()"); }
    void slot_userQQLogin(QString json) { calls << QStringLiteral("slot_userQQLogin(%1)").arg(json); }
    void slot_HighSongTest() { calls << QStringLiteral("slot_HighSongTest()"); }
    void slot_ChongJi() { calls << QStringLiteral("slot_ChongJi()"); }
    void slot_BuyJinBi() { calls << QStringLiteral("slot_BuyJinBi()"); }
    void slot_ChangeUser() { calls << QStringLiteral("slot_ChangeUser()"); }
    void slot_ChangeToDownloadTab() { calls << QStringLiteral("slot_ChangeToDownloadTab()"); }
    void addMusic(QString json) { calls << QStringLiteral("addMusic(%1)").arg(json); }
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
    }
    std::unique_ptr<FakeMainWindow> window;
    FakeColumn *column;
    MainLeftTopWidget *bar;
};

// Handles every modal dialog, menu popup or message box as it runs: records
// its class, lets the test look at it and act (the default closes it).
class ModalCloser : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(QWidget *)>;
    explicit ModalCloser(Action act = {})
        : m_act(std::move(act))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalCloser::poll);
        m_timer.start(10);
    }
    QStringList seen;

private slots:
    void poll()
    {
        QWidget *modal = QApplication::activePopupWidget();
        if (!modal)
            modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        seen << QString::fromLatin1(modal->metaObject()->className());
        if (m_act)
            m_act(modal);
        else
            modal->close();
    }

private:
    QTimer m_timer;
    QPointer<QWidget> m_last;
    Action m_act;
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

inline QByteArray action(const QString &backValue, const QString &backInfo)
{
    return FakeAnswers::catalog({{QStringLiteral("backValue"), backValue}, {QStringLiteral("backInfo"), backInfo}});
}

inline QByteArray folders(const QList<QPair<QString, QString>> &idsAndNames)
{
    QList<FakeAnswers::Fields> records;
    for (const auto &folder : idsAndNames)
        records << FakeAnswers::Fields{{QStringLiteral("ZJID"), folder.first}, {QStringLiteral("ZJNAME"), folder.second}};
    return FakeAnswers::list(records);
}

} // namespace PlayerBarTest
