#pragma once

#include <QColor>
#include <QFont>
#include <QStringList>

#include "player/radiomodel.h"
#include "qmmp.h"
#include "widgets/paintedlistview.h"

class QLabel;
class QTimer;
class PlayListItem;
class RadioPictures;

// The painted list of radio stations on the radio page. Each row shows the
// station's picture, name, like count and two buttons (collect, delete);
// the model's current row, the station that plays, is drawn expanded to two
// bands with the uploader's picture, the playing radio track and its
// buttons (play/pause, next, dislike, share, collect, download). Clicks on
// the drawn buttons become signals for the page. Scrolling, the wheel and
// the release of a press come from the painted-list base; the view adds
// the expanded row, hover that also selects, and moving selected rows by
// dragging without passing the end marker.
//
// Rows stand 43 px apart (41 + 2). The end-marker row the manager puts last
// (every key "-1") takes its band but is inert: it is never drawn,
// selected, highlighted, pressed, double-clicked or moved, and no button
// answers on it.
//
// GUI thread only.
class RadioListWidget : public PaintedListView<RadioModel>
{
    Q_OBJECT
public:
    explicit RadioListWidget(QWidget *parent = nullptr);
    ~RadioListWidget() override;

    RadioPictures *pictures() const { return m_pictures; }
    int expandedRow() const { return m_expandedRow; }
    bool isExpandedShown() const { return m_expandedShown; }
    bool isRadioPlaying() const { return m_radioPlaying; }
    QString playingListName() const { return m_playingListName; }
    int trackId() const { return m_trackId; }
    QLabel *frameLabel() const { return m_frameLabel; }
    // The model row under a y coordinate of the view; -1 for none.
    int rowAt(int y) const;

    void updateList() override;

public slots:
    void recenterCurrent();
    void setModel(RadioModel *selected, RadioModel *previous = nullptr);
    void mouseDoubleClickEvent(int row);
    // The page removed row: the expanded row keeps pointing at its station.
    void updateClickRowAt(int row);

signals:
    void selectionChanged(int row, int x, int y);
    void signal_Play_Click(int trackId);
    void signal_Next_Click(int trackId);
    void signal_BreakHeart_Clicked(int row);
    void signal_Share_Clicked(int trackId);
    void signal_Collect_Clicked(int trackId);
    void signal_Download_Clicked(int trackId);
    void signal_AuthorImage_Click(int trackId);
    void signal_Heart_Click(int row);
    void signal_Delete_Click(int row);
    void signal_RadioImage_Click(int row);

protected:
    void loadColors() override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void autoscroll();
    void processState(Qmmp::State state);

private:
    // A live row that takes part in selection and buttons: in the model and
    // not the end marker.
    bool isLiveRow(int row) const;
    // The last row that is not the end marker.
    int lastLiveRow() const;
    // The playing radio track: the playing list's current item when that
    // list is "radio"; null otherwise.
    PlayListItem *playingRadioTrack() const;
    // Band top of row: 43 * (row - first), one band lower below the
    // expanded row when it is drawn.
    int bandTop(int row) const;
    // Emits the signal of the button under (x, y) on row; false for none.
    bool hitButton(int row, int x, int y);
    // The hover frame and cursor over row's buttons.
    void showHover(int row, int x, int y);
    // Moves the selected rows so that pressed goes to target, never onto
    // or past the end marker; returns where pressed went.
    int moveSelection(int pressed, int target);
    // The drag's stop rule: a block of several rows at the model's or the
    // window's edge in the drag's direction does not move.
    bool blockStops(int pressed) const;

    RadioPictures *m_pictures = nullptr;
    QStringList m_titles;
    QStringList m_likeTexts;
    QStringList m_pictureUrls;
    QFont m_bigFont;
    QColor m_textColor;
    QColor m_accentColor;
    QColor m_backgroundColor;
    QColor m_boxColor;
    int m_expandedRow = -1;
    bool m_expandedShown = false;
    bool m_radioPlaying = false;
    QString m_playingListName;
    int m_trackId = 0;
    QLabel *m_frameLabel = nullptr;
};
