#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "widgets/listviewstate.h"

class FoldersModel;
class QFontMetrics;
class QMenu;
class QTimer;
class Skin;

// The painted column of the member's local lists in the left column: one
// row per entry of the local-list model, the default list, the member's own
// lists and "最近播放". A press selects an entry, makes it current and
// emits selectionChanged(); dragging reorders the entries; the context menu
// is `menu`, which the left column fills. Rows, scrolling and dragging work
// as in the track list (ListViewState); the scroll bar pairs by
// positionChanged(int, int) and scroll(int).
//
// The model must be set (setModel) before the view is shown. GUI thread
// only.
class FolderListView : public QWidget
{
    Q_OBJECT
public:
    explicit FolderListView(QWidget *parent = nullptr);
    ~FolderListView() override;

    // The context menu; the left column adds its actions.
    QMenu *menu;

    FoldersModel *model() const { return m_model; }
    int firstRow() const { return m_state.firstRow; }
    int rowCount() const { return m_state.rowCount; }
    // Names of the visible rows as drawn (elided).
    QStringList titles() const { return m_titles; }
    int rowAt(int y) const;

public slots:
    void updateList();
    void scroll(int firstRow);
    void recenterCurrent();
    void setModel(FoldersModel *selected, FoldersModel *previous = nullptr);

signals:
    void selectionChanged();
    void positionChanged(int firstRow, int maximum);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private slots:
    void updateSkin();
    void autoscroll();

private:
    void readSettings();
    void loadColors();

    ListViewState m_state;
    FoldersModel *m_model = nullptr;
    QStringList m_titles;
    QPixmap m_currentIcon;
    QFont m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
    bool m_showNumbers = true;
    bool m_alignNumbers = false;
    int m_numberWidth = 0;
    QColor m_normal;
    QColor m_current;
    QColor m_band;
    QColor m_hovered;
    Skin *m_skin;
    QTimer *m_timer;
};
