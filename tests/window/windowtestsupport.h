#pragma once

// Helpers shared by the main-window tests: a private home with every
// service address pointed at the fake service (which serves the server
// list, the PC-id answer and the home page), start-up's global state, a
// window made the way main() makes it, generated tone tracks stored in a
// local list, and a closer for the modal dialogs that commands open. The
// test world and the toast come from the web tests' support header.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "../web/webtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_radio.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "playback/playlistitem.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "tonefiles.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "web/mainrightmiddlewidget.h"
#include "window/desktoptray.h"
#include "window/desktopwindows.h"
#include "window/mainwidget.h"

namespace WindowTest {

const char kServerListPath[] = "/webServer320-64Path-2015.xml";
const char kPcIdPath[] = "/updatePCid.asp";
const char kHomePath[] = "/txt/index.htm";

inline QByteArray homePage()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonvi</title>"
                             "<style>body{margin:0;font-family:sans-serif;background:#101522;color:#dfe6f0}"
                             "h1{font-size:22px;margin:24px}</style></head>"
                             "<body><h1>今日推荐</h1></body></html>");
}

// The desktop's tray as the window tests see it: there, unless a test
// says otherwise (available()), clicked with click(). The offscreen
// platform has none, and without one a close minimises instead of hiding.
class FakeTray : public DesktopTray
{
public:
    explicit FakeTray(QObject *parent)
        : DesktopTray(parent)
    {
        latest() = this;
    }
    ~FakeTray() override
    {
        if (latest() == this)
            latest() = nullptr;
    }

    // What every tray made from now on answers, and the one made last.
    static bool &available()
    {
        static bool value = true;
        return value;
    }
    static FakeTray *&latest()
    {
        static FakeTray *tray = nullptr;
        return tray;
    }

    bool isAvailable() const override { return available(); }
    void show(const QIcon &icon, const QString &toolTip, QMenu *menu) override
    {
        m_shown = true;
        m_iconShown = !icon.isNull();
        m_toolTip = toolTip;
        m_menu = menu;
    }
    void hide() override { m_shown = false; }
    bool isShown() const override { return m_shown; }

    bool hasIcon() const { return m_iconShown; }
    QString toolTip() const { return m_toolTip; }
    QMenu *menu() const { return m_menu; }
    // A click on the icon.
    void click() { emit activated(); }
    // The desktop's tray host starts or ends.
    void setHostRunning(bool running)
    {
        available() = running;
        emit availabilityChanged();
    }

private:
    bool m_shown = false;
    bool m_iconShown = false;
    QString m_toolTip;
    QPointer<QMenu> m_menu;
};

// The window manager's desktops as the window tests see them, in place
// while it lives: every window stands on the member's desktop unless a test
// puts it on another (putElsewhere()); a move brings it to the member's.
// It records what it was asked to move and to activate. The offscreen
// platform knows no desktops.
class FakeDesktops : public DesktopWindows
{
public:
    FakeDesktops() { DesktopWindows::setForTest(this); }
    ~FakeDesktops() override { DesktopWindows::setForTest(nullptr); }

    void putElsewhere(const QWidget *window) { m_elsewhere.insert(window); }
    // Takes a shown window out of the member's sight: minimised, on another
    // desktop, or both. False when the window did not minimise.
    bool putOutOfSight(QWidget *window, bool minimised, bool elsewhere)
    {
        if (minimised) {
            window->showMinimized();
            if (!QTest::qWaitFor([window] { return window->isMinimized(); }))
                return false;
        }
        if (elsewhere)
            putElsewhere(window);
        return true;
    }
    bool isElsewhere(const QWidget *window) const { return m_elsewhere.contains(window); }
    QList<const QWidget *> moved() const { return m_moved; }
    QList<const QWidget *> activated() const { return m_activated; }
    QList<const QWidget *> startedNormal() const { return m_startedNormal; }

    bool isOnOtherDesktop(QWidget *window) override { return m_elsewhere.contains(window); }
    void moveToCurrentDesktop(QWidget *window) override
    {
        m_moved.append(window);
        m_elsewhere.remove(window);
    }
    void activate(QWidget *window) override
    {
        m_activated.append(window);
        window->raise();
        window->activateWindow();
    }
    void startNormal(QWidget *window) override { m_startedNormal.append(window); }

private:
    QSet<const QWidget *> m_elsewhere;
    QList<const QWidget *> m_moved;
    QList<const QWidget *> m_activated;
    QList<const QWidget *> m_startedNormal;
};

// The process's test world, made first thing in initTestCase(): the fake
// service also serves the PC-id answer and the home page, and the windows
// get the fake tray.
class Environment : public WebTest::Environment
{
public:
    Environment()
        : WebTest::Environment([](FakeService &service) {
            service.setRoute(QString::fromLatin1(kPcIdPath),
                             FakeAnswers::catalog({{"backValue", "1"}, {"backInfo", "ok"}}));
            service.setRoute(QString::fromLatin1(kHomePath), homePage(), 200, "text/html; charset=utf-8");
        })
    {
        DesktopTray::setFactory([](QObject *parent) { return new FakeTray(parent); });
    }
    ~Environment() { DesktopTray::setFactory({}); }
};

inline DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

// The settings as a fresh start leaves them, in memory and in the row: no
// equaliser, the default skin, closing hides, a registered PC id (so that
// the registration stays out of tests that are not about it), the my-music
// page on the default list, sequential order, nobody signed in.
inline void resetSettings()
{
    Entity_Setting *s = GlobalVariables::systemSetting;
    s->eq_name.clear();
    s->skin_name = QStringLiteral(":/skin/skin_3");
    s->opacity = 0;
    s->close_exit = false;
    s->pid = QStringLiteral("registered");
    s->lasttab = 0;
    s->lasttab_id = 1;
    s->lasttab_musicid = 0;
    s->playmode = 1;
    s->auto_start = false;
    s->playing_music_type = QStringLiteral("64k");
    s->current_music_type = QStringLiteral("64k");
    s->auto_cache = false;
    s->auto_cache_size = 1000;
    DatabaseManager *db = store();
    db->updateSetting_Field(QStringLiteral("eq_name"), QString());
    db->updateSetting_Field(QStringLiteral("skin_name"), s->skin_name);
    db->updateSetting_Field(QStringLiteral("opacity"), QStringLiteral("0"));
    db->updateSetting_Field(QStringLiteral("close_exit"), false);
    db->updateSetting_Field(QStringLiteral("pid"), s->pid);
    db->updateSetting_Field(QStringLiteral("lasttab"), QStringLiteral("0"));
    db->updateSetting_Field(QStringLiteral("lasttab_id"), QStringLiteral("1"));
    db->updateSetting_Field(QStringLiteral("lasttab_musicid"), QStringLiteral("0"));
    db->updateSetting_Field(QStringLiteral("playmode"), QStringLiteral("1"));
    db->updateSetting_Field(QStringLiteral("auto_start"), false);
    // A saved station, so that the radio page starts from the store and
    // asks the service for no catalogue behind a test's back.
    if (!db->checkIsExistRadio(1)) {
        Entity_Radio radio{1, QStringLiteral("测试电台"), QStringLiteral("radio/1.png"), 0};
        db->insertRadioList(&radio);
    }
    delete GlobalVariables::currentUserInfo;
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
    GlobalVariables::shownVIP = 0;
    GlobalVariables::g_CurrentPage = 0;
    GlobalVariables::g_CurrentFolderID = 1;
    GlobalVariables::g_CurrentUIMode = 1;
    GlobalVariables::g_ispop_message = false;
}

// The window as main() makes it, shown.
inline std::unique_ptr<MainWidget> makeWindow(bool show = true)
{
    std::unique_ptr<MainWidget> window(new MainWidget);
    if (show) {
        // The web area makes its page view, and asks for the home page, once
        // the window has been painted: wait for that first page, so that its
        // request is over before a test looks at what was asked.
        auto *web = window->findChild<MainRightMiddleWidget *>();
        QSignalSpy firstPage(web, &MainRightMiddleWidget::pageLoadFinished);
        window->showWidget();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("makeWindow: the window was not exposed in time");
        if (web && !web->hasPageView())
            web->pageView();
        if (firstPage.isEmpty() && !firstPage.wait(60000))
            qWarning("makeWindow: the first page did not finish in time");
    }
    return window;
}

// Writes one WAV tone per name into folder and stores each as a local
// track of list folderId; returns the files in order.
inline QStringList seedTracks(const QString &folder, const QStringList &names, int folderId = 1,
                              double seconds = 3.0)
{
    QDir().mkpath(folder);
    QStringList files;
    int n = 0;
    for (const QString &name : names) {
        const QString path = QDir(folder).filePath(name + QStringLiteral(".wav"));
        if (!ToneFiles::writeWav(path, seconds, 330.0 + 110.0 * n))
            return {};
        PlayListItem item;
        item.setValue(PlayListItem::Name, name);
        item.setValue(PlayListItem::Url, path);
        item.setValue(PlayListItem::UploadUrl, path);
        item.setValue(PlayListItem::MusicId, QString::number(1000 + n));
        item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
        // Play times as the service writes them: minutes:seconds.
        item.setValue(PlayListItem::PlayTime, QStringLiteral("%1:%2")
                                                  .arg(int(seconds) / 60, 2, 10, QLatin1Char('0'))
                                                  .arg(int(seconds) % 60, 2, 10, QLatin1Char('0')));
        item.setValue(PlayListItem::Status, QStringLiteral("saved"));
        item.setValue(PlayListItem::UploadHy, QStringLiteral("System"));
        item.setValue(PlayListItem::MusicKey, QStringLiteral("tone-%1-%2").arg(folderId).arg(n));
        if (!store()->insertFolderMusicList(&item, folderId))
            return {};
        files << path;
        ++n;
    }
    return files;
}

// The watch whenModal() starts: null once it has acted or given up. A
// test that expects no dialog ends it with endWatch() once its command has
// run (the program's questions run in line, inside the command; see
// waitUntilAnswered() for its prompts), so that it never lingers into the
// next test.
using ModalWatch = QPointer<QTimer>;

inline void endWatch(const ModalWatch &watch)
{
    delete watch.data();
}

// A prompt opens over its window and the command returns at once: waits,
// at most timeoutMs, until no modal dialog is left open (the watch answers
// it from this loop), then ends the watch should no dialog have come.
// False when one is still open.
inline bool waitUntilAnswered(const ModalWatch &watch = {}, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    const auto open = [] {
        QWidget *dialog = QApplication::activeModalWidget();
        return dialog && dialog->isVisible();
    };
    while (open() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    endWatch(watch);
    return !open();
}

// Runs action on the next modal dialog (or active popup) once it shows;
// the dialog is passed in. Call it before the command that opens it; until
// it has run (or timed out, or been ended) a modal dialog is expected.
inline ModalWatch whenModal(std::function<void(QWidget *)> action, int timeoutMs = 20000)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(20);
    auto expected = std::make_shared<ModalGuard::Expected>();
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action, timeoutMs, expected] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            dialog = QApplication::activePopupWidget();
        if (dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(dialog);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
    return timer;
}

// Opens a menu with open() and triggers its entry text, as a member can:
// only an enabled entry counts, and a menu without one fails the test.
// answer (if any) handles the prompt or question the entry opens; a prompt
// opened over the window, with no loop of its own, is answered once the
// menu has gone.
inline void chooseInMenu(const std::function<void()> &open, const QString &text,
                         const std::function<void(QWidget *)> &answer = {})
{
    auto answering = std::make_shared<ModalWatch>();
    const ModalWatch choosing = whenModal([text, answer, answering](QWidget *popup) {
        auto *menu = qobject_cast<QMenu *>(popup);
        QVERIFY2(menu, "no menu");
        QAction *chosen = nullptr;
        const auto actions = menu->findChildren<QAction *>();
        for (QAction *action : actions) {
            if (action->text() == text && action->isEnabled())
                chosen = action;
        }
        menu->close();
        QVERIFY2(chosen, qPrintable(text));
        if (answer)
            *answering = whenModal(answer);
        chosen->trigger();
    });
    open();
    QTRY_VERIFY_WITH_TIMEOUT(!choosing, 30000);
    QVERIFY(waitUntilAnswered(*answering));
}

// The exit sequence ends with QCoreApplication::quit(), which, outside
// exec(), leaves the thread marked so that every later event loop (modal
// dialogs, signal waits) returns at once. A short exec() clears the mark.
inline void clearQuit()
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Waits until no list's loader reads files any more and what they read
// has reached the lists.
inline bool waitForLoaders(int timeoutMs = 30000)
{
    const auto reading = [] {
        const QList<PlayListModel *> lists = PlayListManager::instance()->playLists();
        return std::any_of(lists.begin(), lists.end(), [](PlayListModel *list) { return list->isLoaderRunning(); });
    };
    if (!QTest::qWaitFor([&reading] { return !reading(); }, timeoutMs))
        return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

using WebTest::toastText;

inline void hideToast()
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->hide();
}

} // namespace WindowTest
