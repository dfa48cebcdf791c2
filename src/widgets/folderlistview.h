#pragma once

#include <QColor>
#include <QPixmap>
#include <QStringList>

#include "playback/foldersmodel.h"
#include "widgets/paintedlistview.h"

class QMenu;

// The painted column of the member's local lists in the left column: one
// row per entry of the local-list model, the default list, the member's own
// lists and "最近播放". A press selects an entry, makes it current and
// emits selectionChanged(); dragging reorders the entries; the context menu
// is `menu`, which the left column fills. Rows, scrolling and dragging work
// as in the track list (PaintedListView); the scroll bar pairs by
// positionChanged(int, int) and scroll(int).
//
// The model must be set (setModel) before the view is shown. GUI thread
// only.
class FolderListView : public PaintedListView<FoldersModel>
{
    Q_OBJECT
public:
    explicit FolderListView(QWidget *parent = nullptr);
    ~FolderListView() override;

    // The context menu; the left column adds its actions.
    QMenu *menu;

    // Names of the visible rows as drawn (elided).
    QStringList titles() const { return m_titles; }

public slots:
    void updateList() override;
    void setModel(FoldersModel *selected, FoldersModel *previous = nullptr);

signals:
    void selectionChanged();

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void loadColors() override;

    QStringList m_titles;
    QPixmap m_currentIcon;
    QColor m_normal;
    QColor m_current;
    QColor m_band;
    QColor m_hovered;
};
