#pragma once

#include <QPointer>
#include <QWidget>

class DialogOwner;
class Aboutus_Dialog;
class ChangeSkin_Dialog;
class EQ_Dialog;
class News_Dialog;
class PushButton;
class QLabel;
class QMenu;
class QPushButton;
class SettingDialog;

// The top strip of the left column (352 x 30): the logo, the title with the
// version, and four picture buttons (back to the expanded window, menu,
// minimise, close) that show only while the window is shrunk to the left
// column, where the account bar with the same controls is hidden. The menu
// button opens the header's main menu; a right click on the strip opens the
// account bar's menu. The skin chooser's three signals are relayed to the
// left column.
//
// What the header asks of the main window it asks by signals the window
// connects (MainWidget::connectBars()).
//
// GUI thread only.
class MainLeftHeaderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainLeftHeaderWidget(QWidget *parent = nullptr);
    ~MainLeftHeaderWidget() override;
    // The window's owner of the shared dialogs; the part asks it for them.
    void setDialogOwner(DialogOwner *dialogs);

    // Shows or hides the four buttons.
    void expendedWidget(bool visible);

    // The translated title (without the version).
    QString title() const { return m_title; }
    QLabel *titleLabel() const { return m_titleLabel; }
    PushButton *shrinkBackButton() const { return m_shinkButton; }
    PushButton *menuButton() const { return m_menuButton; }
    PushButton *minimiseButton() const { return m_minButton; }
    PushButton *closeButton() const { return m_closeButton; }
    ChangeSkin_Dialog *skinDialog() const;
    // The menu that setting() builds, without running it; the caller owns it.
    QMenu *createMenu();

signals:
    void changeSkin(QString);
    void changeColorSkin(QString);
    void changeSkinOpacity(int);
    // For the main window: back to the whole window, minimised, closed, the
    // mini mode, a play order of the menu (a PlayMode), and the account
    // bar's menu at a point of that bar (a right click on the strip).
    void expandWanted();
    void minimiseWanted();
    void closeWanted();
    void miniModeWanted();
    void playModeWanted(int mode);
    void accountMenuWanted(int x, int y);

private slots:
    void shink();
    void setting();
    void closeWin();
    void minWidget();
    void act_action_Setting();
    void slot_AboutUs();
    void act_action_Mini();
    void act_action_Skin();
    void act_action_EQ();
    void act_addFile();
    void act_addDir();
    void act_action_DailyRecommend();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_title;
    QPushButton *m_logo = nullptr;
    QLabel *m_titleLabel = nullptr;
    PushButton *m_shinkButton = nullptr;
    PushButton *m_menuButton = nullptr;
    PushButton *m_minButton = nullptr;
    PushButton *m_closeButton = nullptr;
    QPointer<ChangeSkin_Dialog> m_skinDialog;
    QPointer<DialogOwner> m_dialogs;
};
