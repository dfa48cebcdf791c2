#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "webview/servicehosts.h"

class DialogOwner;
class MemberSession;
class DorevApi;
class DownloadBatchDialog;
class DownloadDialog;
class QMenu;
class WebView;
class SigninDialog;
struct Entity_Result;
template <typename T> class QFutureWatcher;

// The middle of the main window's right column: the service's pages in one
// web view (the page view), the page loads that other parts ask for, the
// link policy, the Cut/Copy/Paste menu, the page bridge "api" with the
// slots that answer it, and the on-screen comment bubbles.
//
// The bridge is put only into pages of the service's hosts; the slots that
// hand out or store member data (password, PC id, member name, sign-in and
// member update) check the page's origin again when they are called.
// Requests of the pages for the main window (sign-in done, top-up pages,
// sound-quality test) reach it through MainWindowLink.
//
// Threads: GUI thread only, except the site track-list collect requests,
// which run on the global thread pool. Each of those works on copies of its
// address and hands its own answer back through its own future, so requests
// that overlap neither lose nor mix their answers; the host keeps the last
// answer that arrived.
class MainRightMiddleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainRightMiddleWidget(QWidget *parent = nullptr);
    ~MainRightMiddleWidget() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);
    // The member session: a sign-out the member made loads the service's
    // sign-out page (loadLogout()).
    void setMemberSession(MemberSession *session);

    // --- page loads (mainrightmiddlewidget.cpp) ----------------------------
    void loadHome();
    void loadLogout();
    void loadRadio();
    void loadChongJiJinbi();
    void loadChongJiDJBi();
    void loadUserCenter();
    void loadDownloadRecords();
    void loadExtendVip();
    // homeID must be digits (or empty); nothing loads otherwise.
    void loadAuthor(QString homeID, QString name);
    // id must be digits; nothing loads otherwise.
    void loadRadio(QString id);
    void loadRadioZuoZhe(QString id);
    void loadRedbag();
    void loadVIPSpecial1();
    void loadVIPSpecial2();
    void loadVIPSpecial3();
    void loadVIPSpecial4();
    void loadVIPSpecial5();
    void loadHelpCenter();
    void loadComment();
    void loadIphone();
    void load_Android();
    void loadForgetPassword();
    void loadURL(QString url);
    // target "blank": the system browser (web links only); else the view.
    void loadURL(QString url, QString target);

    // The page view, made (and the home page asked for) on first use. The
    // first paint of the window the host sits in asks for it on the next
    // turn of the event loop, so the window shows without waiting for the
    // web engine to start.
    WebView *pageView();
    bool hasPageView() const { return m_pageView != nullptr; }
    DorevApi *bridge() const { return m_bridge; }
    // The menu that ShowContextMenu() runs, made anew; the caller owns it.
    QMenu *createContextMenu();

    // Where a bubble goes in an area of width x height with the two random
    // draws: 50 px plus a draw below (size - 100) on each axis; an area of
    // 100 px or less on an axis puts the bubble at the middle of that axis.
    static QPoint barragePosition(int width, int height, quint32 r1, quint32 r2);

    // --- collect requests (mainrightmiddlewidget_bridge.cpp) ---------------
    // Answer of the last collect request that finished; null before any.
    const Entity_Result *collectAnswer() const { return m_collectAnswer.data(); }
    QString collectFolderId() const { return m_folderId; }
    int runningCollectJobs() const { return m_collectWatchers.size(); }

signals:
    // The page view's loadFinished, for those that must not make the view.
    void pageLoadFinished(bool ok);
    // A page the member asked for from outside the view (a button, a menu,
    // the left column): the window shows the view where it is hidden. The
    // sign-out page and the pages' own loads do not ask.
    void pageRequested();
    void transferAddMusic(QString);
    void transferAddMusicWithFolder(QString);
    void transferAppenMusic(QString);
    void transferAppenMusicWidhFolder(QString);
    void transferAddRadio(QString);
    void transferCollectMusic(QString);
    void transferCollectRadio(QString);
    void transferCollectZuoZhe(QString);

public slots:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void openLinkSlot(QUrl url);
    void ShowContextMenu(QPoint point);
    // Shows one comment bubble while comments are switched on; the second
    // argument is not read.
    void sendMessage(QString text, QString);
    void uploadUserIcon();
    void updateUserInfo();

    // --- bridge slots (mainrightmiddlewidget_bridge.cpp) -------------------
    void slot_addMusicWithFolder(QString music_json);
    void slot_addMusicToList(QString music_json);
    void slot_addMusicDownload(QString music_json);
    void slot_addMusicSingleDownload(QString music_json);
    void slot_appendMusicToListWidthFolder(QString music_json);
    void slot_appendMusicToList(QString music_json);
    void slot_addRadio(QString music_json);
    void slot_addCollectMusic(QString music_json);
    void slot_addCollectRadio(QString music_json);
    void slot_addGuangZhuAuthor(QString music_json);
    void slot_updateUser(QString music_json);
    // Also called directly by the main window with the record that a QQ or
    // WeChat sign-in page gave a sign-in dialog.
    void slot_loginUser(QString music_json);
    void slot_openHighTest(QString v);
    void slot_CollectMusicZJ(QString music_json);
    QString slot_loadUser(QString music_json);
    QString slot_loadUserHYpwd(QString music_json);
    QString slot_loadUserPCID(QString music_json);
    void Logined(QString userName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void attachWindowObject();
    void handleCollectMusicZJ();
    // The bridge's sign-in and member-update requests: passed on only from
    // a page of the service.
    void pageLoginUser(QString music_json);
    void pageUpdateUser(QString music_json);

private:
    void connectBridge();
    void createPageView(const QUrl &first);
    void loadAddress(const QUrl &address);
    static QUrl homeAddress();
    void load(ServiceHosts::Role role, const QString &pathAndQuery);
    void runSigninPrompt();
    static QSharedPointer<Entity_Result> startCollectMusicZJ(QString url);

    WebView *m_pageView = nullptr;
    bool m_pageViewAsked = false;   // the window's first paint has asked for the view
    DorevApi *m_bridge = nullptr;
    QPointer<DownloadBatchDialog> m_downloadBatchDialog;
    QSharedPointer<Entity_Result> m_collectAnswer;
    QString m_folderId;
    QList<QFutureWatcher<QSharedPointer<Entity_Result>> *> m_collectWatchers;
    QPointer<DialogOwner> m_dialogs;
};
