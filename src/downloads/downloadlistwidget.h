#pragma once

#include <QColor>
#include <QRect>
#include <QStringList>

#include "downloads/engine/downloadmodel.h"
#include "widgets/paintedlistview.h"

class QLabel;
class QMenu;
class QTimer;

// The painted download queue of the downloads page. Each row is 60 pixels
// high on a 62-pixel pitch and shows the title, a progress track with its
// bar, a state icon, received/total sizes, a "320k" mark, the speed and two
// row buttons (start/stop, delete) at fixed x positions.
//
// The view never changes the queue itself: a press on a row button emits
// signal_startStopDownload(row) or signal_deleteDownload(row) with the
// model row, which the page's scheduler handles. Scrolling, hover
// highlight, the release of a press and the wheel come from the painted-list
// base; it fetches only the rows that fit and pairs with a PlayListSlider
// through positionChanged(int, int) and scroll(int).
//
// GUI thread only.
class DownloadListWidget : public PaintedListView<DownloadModel>
{
    Q_OBJECT
public:
    explicit DownloadListWidget(QWidget *parent = nullptr);
    ~DownloadListWidget() override;

    static constexpr int kRowHeight = 60;
    static constexpr int kRowPitch = 62;

    int hoveredRow() const { return m_state.hoverRow; }
    // Where shown row i draws its progress bar at this fraction (empty at 0).
    QRect progressBarRect(int shownRow, double fraction) const;
    // The baseline of shown row i.
    int baseline(int shownRow) const;

    // Where shown row i draws the parts of its lower line, and the texts as
    // drawn. The sizes, the mark and the speed keep their places while they
    // fit and move right or lose their ends (elided) where a wider font
    // needs it, so that none covers another or the row buttons.
    struct RowLayout
    {
        QRect sizes;
        QString sizesText;
        QRect mark;   // empty for rows without the "320k" mark
        QRect speed;
        QString speedText;
        QRect startStop;
        QRect remove;
    };
    RowLayout rowLayout(int shownRow) const;
    // The same for the row's fields, split once by the painter.
    RowLayout rowLayout(int shownRow, const QStringList &fields) const;
    QLabel *frameLabel() const { return m_frame; }
    QMenu *contextMenu() const { return m_menu; }
    QTimer *autoscrollTimer() const { return m_timer; }
    QStringList titles() const { return m_titles; }

    void updateList() override;

public slots:
    void setModel(DownloadModel *selected, DownloadModel *previous = nullptr);
    void autoscroll();

signals:
    void signal_startStopDownload(int row);
    void signal_deleteDownload(int row);

protected:
    void loadColors() override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    enum class Button { None, StartStop, Delete };
    // Which row button lies at (x, y) of the shown row whose top is top.
    static Button buttonAt(int x, int y, int top);
    void hover(int x, int y, bool *handled);

    QStringList m_titles;
    QStringList m_infos;
    QStringList m_status;
    QColor m_textColor;
    QColor m_normalBg;
    QColor m_highlightBg;
    QLabel *m_frame;
    QMenu *m_menu;
};
