#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class AddfolderDialog;
class DialogOwner;
class FolderListView;
class M_Download_Widget3;
class M_Music_Widget3;
class M_Radio_Widget3;
class M_Transfer_Widget;
class FolderManager;
class LazyPage;
class PlaybackController;
class PlayListSlider;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;

// The lower pane of the left column. A narrow column on its left holds the
// caption "  我的音乐", the local-list column with its scroll bar and four
// tab buttons (favourites, radio, downloads, phone transfer); the page stack
// on its right holds the my-music, radio, downloads and phone-transfer
// pages. Choosing a tab or a local list switches the page, marks the
// chosen button, records the page (ShownView::showPage: the strip owns which
// page is shown) and has the page load what it shows. Its local-list context menu offers the
// my-music page's local-list commands (mainleftmiddlewidget_lists.cpp).
//
// Each tab button carries the property "selected", set to "yes" the first
// time its tab is chosen and never cleared: "yes" means the button has
// been given a style sheet of its own, which it must lose again when
// another tab or a local list is chosen.
//
// GUI thread only.
class MainLeftMiddleWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MainLeftMiddleWidget(QWidget *parent = nullptr);
    ~MainLeftMiddleWidget() override;

    // The black (alpha) the pane lays over the window's skin behind it.
    static constexpr int kVeil = 102;
    // The dimmest text the pane writes straight on that ground: its
    // caption's grey.
    static QColor dimmestText();

    // Index 1 brings the my-music page forward in its local-list state;
    // every other index does nothing.
    void changeTab(int index);
    void createMenu_Live();

    // Hands the window's playback controller to the pages that start tracks.
    void setPlaybackController(PlaybackController *controller);
    // Hands the window's dialog owner to the pages.
    void setDialogOwner(DialogOwner *dialogs);

    M_Music_Widget3 *musicPage() const { return m_musicPage; }
    // The radio, downloads and phone-transfer pages are made the first
    // time their tab is shown or they are asked for.
    M_Radio_Widget3 *radioPage() const;
    M_Download_Widget3 *downloadPage() const;
    M_Transfer_Widget *transferPage() const;
    bool isRadioPageMade() const;
    bool isDownloadPageMade() const;
    // Makes the pages that work while they are hidden: the radio page asks
    // for the station catalogue, the downloads page runs the queue. The
    // window calls it once its first frame is up.
    void makeWorkingPages();
    QStackedWidget *pageStack() const { return m_stack; }
    FolderListView *listColumn() const { return m_listView; }
    PlayListSlider *listScrollBar() const { return m_slider; }
    QPushButton *collectButton() const { return m_collectButton; }
    QPushButton *radioButton() const { return m_radioButton; }
    QPushButton *downloadButton() const { return m_downloadButton; }
    QPushButton *transferButton() const { return m_transferButton; }
    AddfolderDialog *listNameDialog() const;
    QMenu *listMenu() const;

signals:
    // The phone-transfer page's request for a phone's app page, from the
    // page once it is made.
    void appPageWanted(QString key);
    // A lazily made page, just made (radioPage(), downloadPage()): its
    // relays are to be connected.
    void radioPageMade();
    void downloadPageMade();

public slots:
    void bnt_GridItemList_Clicked();
    void bnt_Radio_Clicked();
    void act_createlist();
    void act_addFile();
    void act_addDir();
    void action_Rename_Clicked();
    void action_ClearList_Clicked();
    void action_DeleteList_Clicked();
    void bnt_Download_Clicked();
    void bnt_Transfer_Clicked();

private slots:
    void bnt_Collect_Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Tab
    {
        QPushButton *button;
        const char *picture;
        int page;
        int mainPage;
    };
    QList<Tab> tabs() const;
    void chooseTab(QPushButton *button);
    void showLocalListState();
    void updatePositions();

    M_Music_Widget3 *m_musicPage = nullptr;
    LazyPage *m_radioPage = nullptr;
    LazyPage *m_downloadPage = nullptr;
    LazyPage *m_transferPage = nullptr;
    // Handed to the lazily made pages.
    QPointer<PlaybackController> m_controller;
    QPointer<DialogOwner> m_dialogs;
    QStackedWidget *m_stack = nullptr;
    FolderManager *m_folderManager = nullptr;
    FolderListView *m_listView = nullptr;
    PlayListSlider *m_slider = nullptr;
    QPushButton *m_collectButton = nullptr;
    QPushButton *m_radioButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_transferButton = nullptr;
    QLabel *m_caption = nullptr;
};
