#pragma once

#include <QDate>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "database/entity_folder.h"
#include "utility/pooljobs.h"

class DialogOwner;
class MemberSession;
class Aboutus_Dialog;
class ChangeSkin_Dialog;
class EQ_Dialog;
class ImageView;
class MainRightMiddleWidget;
class News_Dialog;
class PushButton;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class Register_Dialog;
class SettingDialog;
class SigninDialog;
class Userinfo_Dialog;
class Vip_Dialog;
class WelcomeWidget;
struct Entity_Userinfo;

// The account bar at the top of the right column: the web view's
// navigation buttons, the member's picture, the sign-in and registration
// links or the member's name with the VIP mark, the red-packet icon and the
// window buttons. It signs the stored member in at start when the settings
// ask for it, opens the sign-in and registration dialogs, shows a signed-in
// member, fetches the member's cloud favourites folders and signs out
// (mainrighttopwidget.cpp); the main menu, the window buttons and the
// member popups are in mainrighttopwidget_menu.cpp.
//
// The right column is the bar's parent (its owner) and opens the pages the
// bar's signals ask for; what the bar asks of the main window it asks by
// signals the window connects (MainWidget::connectBars()); the web host is
// the MainRightMiddleWidget inside the right column.
//
// Threads: GUI thread. The automatic sign-in and the folder fetch run on the
// global thread pool, each with a watcher of its own; they work on copies
// and hand their answers back through their futures. An answer is applied
// only while the member is still the one it was asked for: every sign-in
// and sign-out shown by the bar starts a new member generation, and answers
// of an older generation are dropped.
class MainRightTopWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainRightTopWidget(QWidget *parent = nullptr);
    ~MainRightTopWidget() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);
    // The member session: a sign-in or sign-out the member made reaches
    // left_logined() and left_logOut(). The automatic sign-in is the bar's
    // own and shown by it alone.
    void setMemberSession(MemberSession *session);

    // The automatic sign-in's request, run on the pool: the answer, or null
    // when the request failed.
    static QSharedPointer<Entity_Userinfo> autoLogin(QString address);
    // The folder fetch for the signed-in member, on the pool.
    void startGetCollectFolderData();

    // Refuses new background jobs and waits for the running ones at most
    // timeoutMs (the exit sequence); true when none is left running.
    bool closeJobs(int timeoutMs);

    // Shown after a sign-in and a sign-out the member made (see
    // setMemberSession()).
    void left_logined(QString name);
    void left_logOut(QString name);

    // The main menu as setting() shows it, without running it; the caller
    // owns it.
    QMenu *createMenu();

    // --- state, for the window and its tests ---------------------------
    QString signinMessage() const { return m_signinMessage; }
    // The picture shown: a resource, or the file or address it came from.
    QString shownPicture() const { return m_shownPicture; }
    bool isShowingMember() const;
    bool autoLoginRunning() const { return m_autoLoginJobs > 0; }
    int folderFetchesRunning() const { return m_folderJobs; }
    bool pictureDownloadRunning() const;

    QPushButton *loginButton() const { return m_loginButton; }
    QPushButton *registerButton() const { return m_registerButton; }
    QLabel *separatorLabel() const { return m_separator; }
    QPushButton *userNameButton() const { return m_userNameButton; }
    QLabel *vipMark() const { return m_vipMark; }
    QLabel *redBagIcon() const { return m_redBag; }
    ImageView *memberPicture() const { return m_picture; }
    PushButton *backButton() const { return m_backButton; }
    PushButton *forwardButton() const { return m_forwardButton; }
    PushButton *refreshButton() const { return m_refreshButton; }
    PushButton *homeButton() const { return m_homeButton; }
    PushButton *listModeButton() const { return m_listModeButton; }
    PushButton *miniModeButton() const { return m_miniModeButton; }
    PushButton *skinButton() const { return m_skinButton; }
    PushButton *menuButton() const { return m_menuButton; }
    PushButton *minimiseButton() const { return m_minimiseButton; }
    PushButton *closeButton() const { return m_closeButton; }

    SigninDialog *signinDialog() const;
    Register_Dialog *registerDialog() const;
    SettingDialog *settingDialog() const;
    Aboutus_Dialog *aboutDialog() const;
    News_Dialog *newsDialog() const;
    ChangeSkin_Dialog *skinDialog() const;
    EQ_Dialog *eqDialog() const;
    Userinfo_Dialog *userinfoDialog() const;
    Vip_Dialog *vipDialog() const;
    WelcomeWidget *welcomeWidget() const { return m_welcome; }

signals:
    void minWidget();
    // Pages for the web view: the red packet, a welcome-panel address.
    void redBagWanted();
    void pageWanted(QString url);
    void browserLeft();
    void browserRight();
    void browserRefresh();
    void browserHome();
    void changeSkin(QString);
    void changeColorSkin(QString);
    void changeSkinOpacity(int);
    // Service pages of the menus and the member popups; the right column
    // opens them (slot_Special1() ... slot_ExtendVip()).
    void special1Requested();
    void special2Requested();
    void special3Requested();
    void special4Requested();
    void special5Requested();
    void helpCenterRequested();
    void commentRequested();
    void mobileSiteRequested();
    void chongJiRequested();
    void buyJinBiRequested();
    void userCenterRequested();
    void extendVipRequested();
    // For the main window: a sign-in made in the bar's dialogs, the bar's
    // sign-out (after the record is emptied), the member's account pages.
    void signal_logined(QString name);
    void signal_logOut(QString name);
    void signal_uploadUserIcon();
    void signal_updateUserInfo();
    // For the main window: its list and mini modes, its close, a play order
    // of the menu (a PlayMode).
    void listModeWanted();
    void miniModeWanted();
    void closeWanted();
    void playModeWanted(int mode);

public slots:
    void login_button_Click();
    void register_button_Click();
    void changeskin_button_Click();
    void Logined(QString name);
    void Logout(QString name);
    void handleAutoLogin();
    void bntUserName_Click();
    void bntVip_Click();
    void bntRedBag_Click();
    void setting(int x, int y);
    void setting();
    void closeWin();
    void clickMini();
    void act_action_Exit();
    void act_action_Setting();
    void act_action_Mini();
    void act_action_Skin();
    void act_action_EQ();
    void act_action_DailyRecommend();
    // Also the shortcut table's about, add-file and add-folder commands.
    void slot_AboutUs();
    void act_addFile();
    void act_addDir();
    void right_top_shink_button_Click();
    void slot_uploadUserIcon();
    void slot_updateUserInfo();
    void handleGetCollectFolderData();

private slots:
    void bntLevel2_1_Click(QString url);
    void bntLevel2_2_Click(QString url);
    void bntLevel2_3_Click(QString url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWidgets();
    // Day-of-use counter and request of the automatic sign-in, on the GUI
    // thread; starts the request when the stored name and password allow.
    void startAutoLogin();
    void showSignedIn(const QString &name);
    // Gives the member's name the room the bar has left beside everything
    // else it shows: whole when it fits, elided with the full name as the
    // tool-tip when not. The button never gets narrower than its text.
    void fitMemberName();
    // Shows the member's picture from its remote address; useCache first
    // looks for the copy in the images cache.
    void showMemberPicture(const QString &address, bool useCache);
    void showDefaultPicture();
    void pictureArrived(QNetworkReply *reply);
    void cancelPictureDownload();
    void openSigninDialog();

    QLabel *m_vipMark = nullptr;
    WelcomeWidget *m_welcome = nullptr;
    QFont m_textFont;
    QString m_signinMessage;
    PushButton *m_backButton = nullptr;
    PushButton *m_forwardButton = nullptr;
    PushButton *m_refreshButton = nullptr;
    PushButton *m_homeButton = nullptr;
    QPushButton *m_userNameButton = nullptr;
    QString m_memberName;   // the name shown, whole
    QLabel *m_redBag = nullptr;
    ImageView *m_picture = nullptr;
    QLabel *m_separator = nullptr;
    QPushButton *m_loginButton = nullptr;
    QPushButton *m_registerButton = nullptr;
    PushButton *m_listModeButton = nullptr;
    PushButton *m_miniModeButton = nullptr;
    PushButton *m_skinButton = nullptr;
    PushButton *m_menuButton = nullptr;
    PushButton *m_minimiseButton = nullptr;
    PushButton *m_closeButton = nullptr;
    QPointer<ChangeSkin_Dialog> m_skinDialog;
    QPointer<Userinfo_Dialog> m_userinfoDialog;
    QPointer<Vip_Dialog> m_vipDialog;

    // Background jobs and what they brought back.
    PoolJobs m_jobs;
    quint64 m_memberGeneration = 0;
    int m_autoLoginJobs = 0;
    int m_folderJobs = 0;
    std::optional<QSharedPointer<Entity_Userinfo>> m_autoLoginAnswer;
    quint64 m_autoLoginGeneration = 0;
    std::optional<QList<Entity_Folder>> m_folderAnswer;
    quint64 m_folderGeneration = 0;

    // The member's picture.
    QNetworkAccessManager *m_pictureNetwork = nullptr;
    QPointer<QNetworkReply> m_pictureReply;
    QString m_pictureAddress;
    QString m_shownPicture;
    QPointer<DialogOwner> m_dialogs;
};
