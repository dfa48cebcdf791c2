#pragma once

#include <QWidget>

class DialogOwner;
class MainRightBottomWidget2;
class MainRightMiddleWidget;
class MainRightTopWidget;

// The right column of the main window: the account bar on top, the host of
// the service's web pages in the middle (the only part that grows with the
// window) and the bottom bar at the foot. It passes the account bar's and
// the pages' signals on to the main window, turns the account bar's
// navigation buttons into web view actions and opens fixed service pages
// for the account bar's menus and popups, in the web view or, for the
// feedback and mobile-site pages, in the system browser.
//
// GUI thread only.
class MainRightWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainRightWidget(QWidget *parent = nullptr);
    ~MainRightWidget() override;

    MainRightTopWidget *topWidget() const { return m_topWidget; }
    MainRightMiddleWidget *webHost() const { return m_middleWidget; }
    MainRightBottomWidget2 *bottomWidget() const { return m_bottomWidget; }
    bool firstPageLoaded() const { return m_firstPageLoaded; }
    // Hands the window's dialog owner to the bars and the web host.
    void setDialogOwner(DialogOwner *dialogs);

    // The full addresses that slot_Comment() and slot_Sonvi() hand to the
    // system browser.
    static QString feedbackAddress();
    static QString mobileSiteAddress();

signals:
    void closeWidget();
    void minWidget();
    void transferAddMusic(QString);
    void transferAddRadio(QString);
    void transferAddMusicWithFolder(QString);
    void transferAppenMusic(QString);
    void transferAppenMusicWidhFolder(QString);
    void transferCollectMusic(QString);
    void transferCollectZuoZhe(QString);
    void transferCollectRadio(QString);
    void changeSkin(QString);
    void changeColorSkin(QString);
    void changeSkinOpacity(int);
    void sendMessage(QString);
    // The web view finished loading its first page (start-up measurement).
    void firstPageFinished(bool ok);

public slots:
    void addMusic(QString musicList);
    void left_button_WebBrowser_Click();
    void right_button_WebBrowser_Click();
    void refresh_button_WebBrowser_Click();
    void home_button_WebBrowser_Click();
    void slot_ChongJi();
    void slot_BuyJinBi();
    void slot_UserCenter();
    void slot_ExtendVip();
    void slot_Special1();
    void slot_Special2();
    void slot_Special3();
    void slot_Special4();
    void slot_Special5();
    void slot_HelpCenter();
    void slot_Comment();
    void slot_Sonvi();
    void slot_Comment_Button();
    void slot_Newguide_Button();
    void slot_Iphone_Button();
    void slot_Android_Button();

private slots:
    void pageLoadFinished(bool ok);

private:
    MainRightTopWidget *m_topWidget = nullptr;
    MainRightMiddleWidget *m_middleWidget = nullptr;
    MainRightBottomWidget2 *m_bottomWidget = nullptr;
    bool m_firstPageLoaded = false;
};
