#pragma once

#include <QColor>
#include <QStringList>

#include "player/playlistmodel.h"
#include "widgets/paintedlistview.h"

class Popup_MusicDetail_Widget;
class QLabel;
class QMenu;

// The painted track list of the my-music and downloads pages. It is not a
// Qt item view: it shows the rows of one PlayListModel that fit into its
// height, keeps the texts of those rows only (so a list of any length costs
// the same to paint), and repaints from them. A row holds its list number
// and title, the play time at the right edge and a quality mark; the row
// under the pointer shows three hover buttons instead of the time. The view
// never acts on tracks itself: it changes the model's selection, current
// row, highlights and order, and emits signals that the owning page turns
// into actions. Rows, scrolling and dragging follow PaintedListView; the
// scroll bar pairs by positionChanged(int, int) and scroll(int).
//
// The model must be set (setModel) before the view is shown. GUI thread
// only; setModel() runs no events of its own, so it may be called from
// inside the playlist manager's swap of its models.
class ListWidget : public PaintedListView<PlayListModel>
{
    Q_OBJECT
public:
    explicit ListWidget(QWidget *parent = nullptr);
    ~ListWidget() override;

    // While set, painting draws nothing: the pages set it around reloading
    // their model. The my-music page knows it as paintBlocked.
    bool noPaint;
    bool &paintBlocked = noPaint;
    // The cloud favourites folder the page shows (-1 none, 0 and -2 the
    // built-in ones); only the context menu reads it. The my-music page
    // knows it as cloudFolderId.
    qint64 collectFolderId;
    qint64 &cloudFolderId = collectFolderId;

    // Texts of the visible rows as the last refresh cached them.
    QStringList titles() const { return m_titles; }
    QStringList times() const { return m_times; }
    QStringList musicTypes() const { return m_musicTypes; }
    QString getExtraString(int row) const;
    QMenu *contextMenu() const { return m_menu; }
    QLabel *frameLabel() const { return m_frameLabel; }
    // The card of a track the pointer rests on; made on the first call.
    Popup_MusicDetail_Widget *detailCard();

public slots:
    void updateList() override;
    void setModel(PlayListModel *selected, PlayListModel *previous = nullptr);

signals:
    void selectionChanged(int musicID);
    void signal_ListCountChange();
    void signal_PC_Clicked(int row);
    void signal_Folder_Clicked(int row);
    void signal_Delete_Clicked(int row);
    void signal_DeleteCollect_Clicked(int row);
    void signal_Collect_Clicked(int row, int x, int y);
    void signal_Download_Clicked(int row);
    void signal_Move_Clicked(int row, int x, int y);
    void signal_ClickAuthor(QString homeID, QString uploadName);
    void signal_Act_CreateInternetList();
    void signal_Act_RenameInternetList();
    void signal_Act_AddInternetCollect(QString folderId);
    void signal_Act_DeleteInternetList();
    void signal_Act_DownloadInternetList();
    void signal_Act_CreateLocalList();
    void signal_Act_AddLocalCollect(QString folderId);
    void signal_Act_DeleteLocalList();
    void signal_Act_ClearLocalList();
    void signal_Act_DeleteMusicFile();
    void signal_Act_RedownloadMusic();
    void signal_Act_OpenFolder();
    void signal_Act_MusicInfo();
    // The cloud-favourites folder menu: delete or empty the shown folder,
    // show another one (the page's act_Collect_Delete(), act_Collect_Clear(),
    // GetCollectFolderMusicData(qint64)).
    void signal_Act_DeleteCollectFolder();
    void signal_Act_ClearCollectFolder();
    void signal_Act_ShowCollectFolder(qint64 folderId);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void loadColors() override;
    void readSettings();
    void hoverButtonClicked(int row, int x, int y);
    void hideFrame();
    void buildCollectMenu(QMenu *menu);
    void buildLocalMenu(QMenu *menu);

    QMenu *m_menu = nullptr;
    QStringList m_titles;
    QStringList m_times;
    QStringList m_musicTypes;
    QColor m_normal;
    QColor m_current;
    QColor m_normalBg;
    QColor m_selectedBg;
    QLabel *m_frameLabel;
    bool m_showProtocol = false;
    Popup_MusicDetail_Widget *m_popupWidget = nullptr;
};
