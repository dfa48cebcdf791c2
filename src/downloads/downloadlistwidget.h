#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "downloads/engine/downloadmodel.h"

class QFontMetrics;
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
// model row, which the page's scheduler handles. It keeps selection, hover
// highlight and scrolling on the model, fetches only the rows that fit and
// pairs with a PlayListSlider through positionChanged(int, int) and
// scroll(int).
//
// GUI thread only.
class DownloadListWidget : public QWidget
{
    Q_OBJECT
public:
    explicit DownloadListWidget(QWidget *parent = nullptr);
    ~DownloadListWidget() override;

    static constexpr int kRowHeight = 60;
    static constexpr int kRowPitch = 62;

    DownloadModel *model() const { return m_model; }
    int firstRow() const { return m_first; }
    int rowCount() const { return m_rows; }
    int hoveredRow() const { return m_hovered; }
    // The model row under y, or -1.
    int rowAt(int y) const;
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

public slots:
    void setModel(DownloadModel *selected, DownloadModel *previous = nullptr);
    void updateList();
    void scroll(int first);
    void recenterCurrent();
    void updateSkin();
    void autoscroll();

signals:
    void positionChanged(int first, int maximum);
    void signal_startStopDownload(int row);
    void signal_deleteDownload(int row);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Button { None, StartStop, Delete };
    // Which row button lies at (x, y) of the shown row whose top is top.
    static Button buttonAt(int x, int y, int top);
    void readFont();
    void hover(int x, int y, bool *handled);

    QPointer<DownloadModel> m_model;
    int m_first = 0;
    int m_rows = 0;
    QStringList m_titles;
    QStringList m_infos;
    QStringList m_status;
    QFont m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
    QColor m_textColor;
    QColor m_normalBg;
    QColor m_highlightBg;
    QLabel *m_frame;
    int m_hovered = -1;
    int m_pressed = -1;
    int m_anchor = -1;
    bool m_selectOnRelease = false;
    bool m_scrolling = false;
    int m_scrollDirection = 0;
    int m_lastDragY = 0;
    QTimer *m_timer;
    QMenu *m_menu;
};
