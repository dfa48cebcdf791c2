#pragma once

#include <QPointer>
#include <QString>

#include "widgets/pixmapwidget.h"

class LocalListCommands;
class PushButton;
class QLabel;
class QMenu;

// The header bar above the my-music page's track list: the count line
// (written by the page) and a menu button. The button opens the menu of
// what the page shows: the recent-plays menu for a range of the play
// history, the local-list menu (built by the page's LocalListCommands, the
// same commands the left column offers) for a local list, the favourites
// menu on the favourites tab, none on other pages. The favourites commands
// are the page's: the bar asks for them through its signals.
//
// GUI thread only. A menu lives only while it is open.
class PlayListTitleBar : public PixmapWidget
{
    Q_OBJECT
public:
    PlayListTitleBar(LocalListCommands *commands, QWidget *parent = nullptr);
    ~PlayListTitleBar() override;

    QLabel *titleLabel() const { return m_titleLabel; }
    PushButton *menuButton() const { return m_menuButton; }

    QLabel *m_titleLabel;
    PushButton *m_menuButton;
    // The favourites folder shown, which the favourites menu acts on: -1 the
    // latest favourites, -2 the folder "默认歌单", else the service's folder
    // id. The page sets it whenever it shows another folder.
    qint64 m_folderId = -1;
    QString m_folderName;

    // The name of a recent-plays range (-2 to -6) as the menu and the count
    // line give it; empty for any other id.
    static QString rangeTitle(int folderId);

    // The page shows folderId named name (-1 and "" the latest favourites).
    void setCollectFolder(qint64 folderId, const QString &name);

public slots:
    void act_createlist();
    void act_addFile();
    void act_addDir();
    void action_Rename_Clicked();
    void action_ClearList_Clicked();
    void action_DeleteList_Clicked();
    void act_RecentTodayList();
    void act_RecentYesterdayList();
    void act_RecentThisWeekList();
    void act_RecentThisMonthList();
    void act_RecentLongTimeList();
    void act_RecentClearList();
    void act_Collect_Create();
    void act_Collect_Rename();

signals:
    // A range of the recent plays was chosen: the page shows it.
    void recentRangeWanted(int folderId, const QString &title);
    // The favourites menu's entries, for the page.
    void collectCreateWanted();
    void collectRenameWanted();
    void collectDeleteWanted();
    void collectClearWanted();
    void collectLatestWanted();
    void collectFolderWanted(qint64 folderId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private slots:
    void createMenu();

private:
    void fillRecentMenu(QMenu *menu);
    void fillCollectMenu(QMenu *menu);

    LocalListCommands *m_commands;
};
