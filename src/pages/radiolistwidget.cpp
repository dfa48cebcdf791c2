/*
 * Paints the station list from a cached window of the model and turns pointer positions back into
 * rows and buttons. updateList copies the visible titles, like counts and picture urls, paintEvent
 * draws them and records in m_expandedShown whether the double-height row was drawn, and rowAt and
 * bandTop read that flag to convert between y and row. Mouse moves pass first through event, which
 * handles hover, and then reach the drag code, which moves the selected rows and hands over to
 * autoscroll while the pointer is outside the view. Sound core state changes arrive in
 * processState, which decides the play or pause picture and the track id that the button signals
 * carry. setModel must reset the row state before the first updateList, because the cache is read
 * from firstRow.
 */
#include "pages/radiolistwidget.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>

#include "pages/radiopictures.h"
#include "playback/playlistitem.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/radiomodel.h"
#include "soundcore.h"
#include "widgets/selectionband.h"

namespace {
constexpr int kBand = 43;
// Left edges of what the row texts must stop short of: the heart button
// of a row and the play button of the expanded row.
constexpr int kHeartLeft = 215;
constexpr int kPlayLeft = 200;
constexpr int kTextGap = 6;
const QString kRadioList = QStringLiteral("radio");

// Both ends count, so two neighbouring ranges that share an edge both accept it and the one tested
// first wins.
bool within(int v, int from, int to)
{
    return v >= from && v <= to;
}
} // namespace

RadioListWidget::RadioListWidget(QWidget *parent)
    : PaintedListView<RadioModel>(parent)
{
    m_state.pitch = kBand;
    m_selectAloneOnRelease = true;
    // A station comes from the service, never from a file: a drag of files
    // is refused rather than taken and dropped on the floor.
    setAcceptDrops(false);
    loadColors();
    m_pictures = new RadioPictures(this);
    // paintEvent asks for its pictures again on each paint, so a plain repaint is enough to show
    // one that has just arrived.
    connect(m_pictures, &RadioPictures::pictureArrived, this, QOverload<>::of(&QWidget::update));

    m_frameLabel = new QLabel(this);
    const QPixmap frame(QStringLiteral(":/dialogui/sq_frame20"));
    m_frameLabel->setPixmap(frame);
    // A missing resource gives a null pixmap of size 0 by 0; the label then still gets a 20 by 20
    // box.
    m_frameLabel->setFixedSize(frame.isNull() ? QSize(20, 20) : frame.size());
    // The frame sits on top of the button under the pointer. Without this attribute it would take
    // the moves and presses meant for the list.
    m_frameLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_frameLabel->hide();

    if (SoundCore *core = SoundCore::instance())
        connect(core, &SoundCore::stateChanged, this, &RadioListWidget::processState);

    readFontSettings();
    // Derived from m_font, so readFontSettings has to run first.
    m_bigFont = m_font;
    m_bigFont.setPointSize(m_font.pointSize() + 5);
    connect(m_timer, &QTimer::timeout, this, &RadioListWidget::autoscroll);
}

RadioListWidget::~RadioListWidget() = default;

void RadioListWidget::loadColors()
{
    m_textColor = QColor(QStringLiteral("#aaaaaa"));
    m_accentColor = QColor(QStringLiteral("#ffb400"));
    // Alpha 0: filling with it leaves whatever lies behind the widget visible.
    m_backgroundColor = QColor(0, 0, 0, 0);
    // Half-transparent black, so drawing the same box twice makes it darker; paintEvent uses this
    // to mark a highlighted current row.
    m_boxColor = QColor(0, 0, 0, 100);
}

bool RadioListWidget::isLiveRow(int row) const
{
    // This also serves as the null check for the model: once it has returned true, callers use
    // m_model without testing it again.
    const RadioItem *item = m_model ? m_model->item(row) : nullptr;
    return item && !item->isEndMarker();
}

int RadioListWidget::lastLiveRow() const
{
    if (!m_model)
        return -1;
    // Walks up from the end over marker rows; a list with nothing but the marker, or an empty one,
    // ends at -1.
    int row = m_model->count() - 1;
    while (row >= 0 && !isLiveRow(row))
        --row;
    return row;
}

PlayListItem *RadioListWidget::playingRadioTrack() const
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    // Two conditions must hold: the current list is the radio one now, and it already was at the
    // last state change seen by processState. Until then the expanded row shows the station's own
    // picture and text instead of a track's.
    if (!playing || playing->name() != kRadioList || m_playingListName != kRadioList)
        return nullptr;
    return playing->currentItem();
}

int RadioListWidget::rowAt(int y) const
{
    if (!m_model)
        return -1;
    // The number of bands that can answer, not of live rows. The end marker's band is counted,
    // which makes room for the extra band of an expanded row: with live rows 0 to 4, the marker at
    // 5 and row 2 expanded, n is 6 and band 5 still leads to row 4.
    const int n = qMin(m_state.rowCount, m_model->count() - m_state.firstRow);
    if (n <= 0)
        return -1;
    int band = -1;
    if (within(y, 0, kBand)) {
        band = 0;
    } else {
        // The shared edge goes to the upper band: y 43 is taken by band 0 above, y 86 by band 1
        // here.
        for (int k = 1; k < n; ++k) {
            if (within(y, kBand * k, kBand * (k + 1))) {
                band = k;
                break;
            }
        }
    }
    if (band < 0)
        return -1;
    int row = m_state.firstRow + band;
    // The expanded row covers two bands, so bands below it are one ahead of their rows. With
    // firstRow 0 and row 2 expanded, y 150 is band 3 and gives row 2 again, while y 200 is band 4
    // and gives row 3.
    if (m_expandedShown) {
        if (row > m_expandedRow + 1)
            --row;
        else if (row == m_expandedRow + 1)
            row = m_expandedRow;
    }
    return row;
}

int RadioListWidget::bandTop(int row) const
{
    int r = row;
    // With firstRow 0 and row 2 expanded, row 2 starts at 86 and row 3 at 172 instead of 129.
    if (m_expandedShown && m_expandedRow != -1 && row > m_expandedRow)
        ++r;
    return kBand * (r - m_state.firstRow);
}

void RadioListWidget::updateList()
{
    if (!m_model) {
        m_titles.clear();
        m_likeTexts.clear();
        m_pictureUrls.clear();
        update();
        return;
    }
    announcePosition();
    m_titles = m_model->getTitles(m_state.firstRow, m_state.rowCount);
    m_likeTexts = m_model->getLikeCounts(m_state.firstRow, m_state.rowCount);
    m_pictureUrls = m_model->getImgUrls(m_state.firstRow, m_state.rowCount);
    m_state.userScrolling = false;
    const QFontMetrics metrics(m_font);
    for (int i = 0; i < m_titles.count(); ++i) {
        // The three lists are fetched separately, so a title without a matching like count is
        // measured as having none.
        const int like = i < m_likeTexts.count() ? metrics.horizontalAdvance(m_likeTexts.at(i)) : 0;
        // The cached title is shortened to what the like count leaves: in a 300 px wide view with
        // a 40 px count, 163 px remain. paintEvent shortens it again to the exact column it draws
        // in.
        m_titles[i] = metrics.elidedText(m_titles.at(i), Qt::ElideRight, width() - 97 - like);
    }
    // The rows may have changed under a still pointer, so the hover frame and hand cursor are
    // dropped until the next move sets them again.
    m_frameLabel->hide();
    setCursor(Qt::ArrowCursor);
    update();
}

void RadioListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.fillRect(rect(), m_backgroundColor);
    // Cleared on each paint and set again only if the current row is really drawn. If that row is
    // scrolled out of the window, rowAt and bandTop must count single bands.
    m_expandedShown = false;
    if (!m_model)
        return;
    const QFontMetrics metrics(m_font);
    const int d = metrics.descent();
    PlayListItem *track = playingRadioTrack();
    bool expandedDrawn = false;

    for (int i = 0; i < m_titles.count(); ++i) {
        const int row = m_state.firstRow + i;
        // A skipped row still uses up its index i, so the rows after it keep their places.
        if (m_titles.at(i) == QLatin1String("-1") || !isLiveRow(row))
            continue;
        // Rows after the expanded one are pushed down by its second 41 px: the fourth drawn row
        // starts at 43 * 3 + 41 = 170.
        const int T = kBand * i + (expandedDrawn ? 41 : 0);
        // The reference for everything in the row: the bottom of the first 41 px less the font's
        // descent. With a descent of 4 it is T + 37, which puts the pictures at T - 1.
        const int B = T + 41 - d;
        const QString picturePath = i < m_pictureUrls.count() ? m_pictureUrls.at(i) : QString();

        // The model's current row decides what is drawn expanded, while m_expandedRow serves the
        // hit tests; hitButton and showHover therefore require both to name the same row.
        if (m_model->currentIndex() == row) {
            const QRect box(1, T, width() - 2, 82);
            painter.setPen(m_boxColor);
            painter.setBrush(m_boxColor);
            painter.drawRect(box);
            if (m_model->isHighlighted(row))
                painter.drawRect(box);
            if (m_model->isSelected(row))
                SelectionBand::paint(painter, box);
            const QPixmap big = track
                                    ? m_pictures->authorPicture(track->value(PlayListItem::HYhomeID),
                                                                QStringLiteral(":/sysButton/user"))
                                    : m_pictures->channelPicture(picturePath, QStringLiteral(":/sysButton/user"));
            painter.drawPixmap(QRect(2, B - 38, 80, 80), big);

            painter.setFont(m_bigFont);
            painter.setPen(Qt::white);
            // The big name ends before the play button instead of running
            // under it.
            painter.drawText(QPoint(91, B - 15),
                             QFontMetrics(m_bigFont).elidedText(m_titles.at(i), Qt::ElideRight,
                                                                kPlayLeft - kTextGap - 91));
            painter.setFont(m_font);

            // m_radioPlaying keeps its last value when another list takes over, so it only means
            // something together with the list name.
            const bool pauseShown = m_radioPlaying && m_playingListName == kRadioList;
            painter.drawPixmap(200, B - 33, QPixmap(pauseShown ? QStringLiteral(":/sysButton/radiopause_button")
                                                                : QStringLiteral(":/sysButton/radioplay_button")));
            painter.drawPixmap(230, B - 33, QPixmap(QStringLiteral(":/sysButton/radionext_button")));
            painter.drawPixmap(86, B + 22, QPixmap(QStringLiteral(":/sysButton/radionotlike_button")));
            painter.drawPixmap(111, B + 22, QPixmap(QStringLiteral(":/sysButton/small_share")));
            painter.drawPixmap(136, B + 22, QPixmap(QStringLiteral(":/sysButton/radioadd_button")));
            painter.drawPixmap(161, B + 22, QPixmap(QStringLiteral(":/sysButton/small_download")));

            painter.setPen(m_accentColor);
            const QString second = track ? metrics.elidedText(track->value(PlayListItem::Name), Qt::ElideRight,
                                                              width() - 102)
                                         : metrics.elidedText(m_model->item(row)->text(), Qt::ElideRight,
                                                              width() - 92);
            painter.drawText(QPoint(91, B + 10), second);
            painter.setPen(m_textColor);
            painter.drawText(QPoint(220, B + 35),
                             track ? track->value(PlayListItem::PlayTime) : QStringLiteral("00:00"));
            expandedDrawn = true;
            m_expandedShown = true;
            continue;
        }

        if (m_model->isHighlighted(row)) {
            painter.setPen(m_boxColor);
            painter.setBrush(m_boxColor);
            painter.drawRect(QRect(1, T, width() - 2, 41));
        }
        // The rows a drag moves are the selected ones: they show which.
        if (m_model->isSelected(row))
            SelectionBand::paint(painter, QRect(1, T, width() - 2, 41));
        painter.drawPixmap(QRect(2, B - 38, 39, 39),
                           m_pictures->channelPicture(picturePath, QStringLiteral(":/sysButton/dj")));
        painter.setPen(m_textColor);
        // The like count keeps its column while it fits before the heart and
        // otherwise ends just before it; the name ends before the count.
        const QString like = i < m_likeTexts.count() ? m_likeTexts.at(i) : QString();
        // Counts start at x 150 while they fit. One 40 px wide stays there, since 215 - 6 - 40 is
        // 169; one 80 px wide moves left to 129, and the name's room shrinks from 94 to 73 px.
        const int likeLeft = qMin(150, kHeartLeft - kTextGap - metrics.horizontalAdvance(like));
        painter.drawText(QPoint(50, B - 15), metrics.elidedText(m_titles.at(i), Qt::ElideRight,
                                                                likeLeft - kTextGap - 50));
        if (!like.isEmpty())
            painter.drawText(QPoint(likeLeft, B - 15), like);
        painter.drawPixmap(215, B - 28, QPixmap(QStringLiteral(":/sysButton/small_collect")));
        painter.drawPixmap(235, B - 28, QPixmap(QStringLiteral(":/sysButton/down_delete")));
    }
}

void RadioListWidget::processState(Qmmp::State state)
{
    PlayListManager *lists = PlayListManager::instance();
    PlayListModel *playing = lists ? lists->currentPlayList() : nullptr;
    if (!playing)
        return;
    // Stored before the radio check, so that a change to another list is recorded too and
    // playingRadioTrack stops returning a track.
    m_playingListName = playing->name();
    if (m_playingListName != kRadioList)
        return;
    switch (state) {
    case Qmmp::Paused:
    case Qmmp::Stopped:
        // m_trackId is kept, so the buttons of a paused or stopped track still send its id.
        m_radioPlaying = false;
        break;
    case Qmmp::Playing:
        m_radioPlaying = true;
        // 0 stands for no current item, and toInt also gives 0 when the id is not a number.
        m_trackId = playing->currentItem() ? playing->currentItem()->value(PlayListItem::MusicId).toInt() : 0;
        break;
    default:
        break;
    }
    update();
}

// The rectangles are fixed numbers that have to match the places where paintEvent draws the
// buttons and where showHover reacts; move one and the other two must follow. In x both ends
// count, in y the lower end does not.
bool RadioListWidget::hitButton(int row, int x, int y)
{
    const int T = bandTop(row);
    if (row == m_expandedRow && m_model->currentIndex() == row) {
        // With firstRow 0 and row 2 expanded, top is 86, so the play button answers for x 196 to
        // 225 and y 89 to 118.
        const int top = kBand * (row - m_state.firstRow);
        const struct
        {
            int x0, x1, y0, y1;
            void (RadioListWidget::*signal)(int);
            bool withRow;
        } buttons[] = {
            {196, 225, top + 3, top + 33, &RadioListWidget::signal_Play_Click, false},
            {226, 255, top + 3, top + 33, &RadioListWidget::signal_Next_Click, false},
            {86, 105, top + 56, top + 81, &RadioListWidget::signal_BreakHeart_Clicked, true},
            {112, 131, top + 56, top + 81, &RadioListWidget::signal_Share_Clicked, false},
            {138, 157, top + 56, top + 81, &RadioListWidget::signal_Collect_Clicked, false},
            {164, 183, top + 56, top + 81, &RadioListWidget::signal_Download_Clicked, false},
            {0, 79, top, top + 80, &RadioListWidget::signal_AuthorImage_Click, false},
        };
        for (const auto &b : buttons) {
            if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y < b.y1) {
                // Only the dislike button sends the row; the others send the id of the playing
                // track. The slot runs inside this emit and may change the list, so nothing of the
                // model is read afterwards.
                emit(this->*b.signal)(b.withRow ? row : m_trackId);
                return true;
            }
        }
        return false;
    }
    const struct
    {
        int x0, x1, y0, y1;
        void (RadioListWidget::*signal)(int);
    } buttons[] = {
        {215, 234, T + 6, T + 31, &RadioListWidget::signal_Heart_Click},
        {235, 254, T + 6, T + 31, &RadioListWidget::signal_Delete_Click},
        {0, 39, T, T + 40, &RadioListWidget::signal_RadioImage_Click},
    };
    // In a single-height row the buttons concern the station, so each signal carries the row.
    for (const auto &b : buttons) {
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y < b.y1) {
            emit(this->*b.signal)(row);
            return true;
        }
    }
    return false;
}

void RadioListWidget::mousePressEvent(QMouseEvent *event)
{
    m_frameLabel->hide();
    setCursor(Qt::ArrowCursor);
    m_state.userScrolling = true;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const int row = rowAt(y);
    // rowAt gives -1 without a model, so below this test both the model and the row exist.
    if (row == -1 || !isLiveRow(row)) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_state.pressedRow = row;
    const bool left = event->button() == Qt::LeftButton;
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A right press outside the selection selects just that row, so the selection is the row under
    // the pointer; on a row already selected without modifiers, the selection stays whole.
    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_state.anchorRow = row;
        QWidget::mousePressEvent(event);
        return;
    }
    // Hover selects rows, so a plain click can easily arrive here, which is why the buttons must
    // work in this branch too. The selection is left as it is at the press, so that a drag can
    // carry all of it, and the release handler gets the flag.
    if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        m_state.selectOnRelease = true;
        if (left)
            hitButton(row, x, y);
        QWidget::mousePressEvent(event);
        return;
    }
    QPointer<RadioModel> model(m_model);
    if (mods & Qt::ShiftModifier) {
        // With no row clicked before, the span starts at the top, as in
        // the track list.
        const int anchor = qMax(m_state.anchorRow, 0);
        // The span works in both directions, anchor 5 and row 2 giving rows 2 to 5, and adds to
        // the selection without clearing it first.
        for (int r = qMin(anchor, row); r <= qMax(anchor, row); ++r) {
            if (isLiveRow(r))
                m_model->setSelected(r, true);
        }
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        if (left)
            hitButton(row, x, y);
    }
    // A button's slot may run a dialog; the model may be gone afterwards.
    if (!model)
        return;
    // Taken from the state and not from the local row: if a button's slot called setModel,
    // pressedRow is -1 by now and the anchor must not keep a row of the former model.
    m_state.anchorRow = m_state.pressedRow;
    update();
    QWidget::mousePressEvent(event);
}

void RadioListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A button's handler may have taken the pressed row away.
    if (!isLiveRow(m_state.pressedRow))
        m_state.selectOnRelease = false;
    PaintedListView<RadioModel>::mouseReleaseEvent(event);
}

void RadioListWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = rowAt(event->pos().y());
    if (row == -1 || !isLiveRow(row))
        return;
    // Set before setCurrent and the signal, so that slots reached through them already read the
    // new row from expandedRow().
    m_expandedRow = row;
    m_model->setCurrent(row);
    emit selectionChanged(row, event->pos().x(), event->pos().y());
    update();
}

// An ordinary slot despite its name: it opens a row from code. With no pointer position to pass
// on, it sends the fixed point 150, 300.
void RadioListWidget::mouseDoubleClickEvent(int row)
{
    if (row == -1 || !isLiveRow(row))
        return;
    m_expandedRow = row;
    m_model->setCurrent(row);
    emit selectionChanged(row, 150, 300);
    update();
}

// Only switches the frame and hand cursor on; event has to switch both off before each call, or
// they would stay behind after the pointer leaves a button.
void RadioListWidget::showHover(int row, int x, int y)
{
    const int T = bandTop(row);
    auto frameAt = [this](int fx, int fy) {
        m_frameLabel->move(fx, fy);
        m_frameLabel->show();
        setCursor(Qt::PointingHandCursor);
    };
    if (row == m_expandedRow && m_model->currentIndex() == row) {
        const int top = kBand * (row - m_state.firstRow);
        // The play and next buttons and the large picture get the hand cursor alone; the frame is
        // for the small buttons.
        if ((within(x, 196, 255) && y >= top + 3 && y < top + 33) || (within(x, 0, 79) && y >= top && y < top + 80))
            setCursor(Qt::PointingHandCursor);
        if (y >= top + 56 && y < top + 81) {
            if (within(x, 86, 105))
                frameAt(86, top + 61);
            else if (within(x, 112, 131))
                frameAt(109, top + 61);
            else if (within(x, 138, 157))
                frameAt(136, top + 61);
            else if (within(x, 164, 183))
                frameAt(161, top + 61);
        }
        return;
    }
    if (y >= T + 6 && y < T + 31) {
        if (within(x, 215, 234)) {
            frameAt(215, T + 11);
            return;
        }
        if (within(x, 235, 254)) {
            frameAt(235, T + 11);
            return;
        }
    }
    if (within(x, 0, 39) && y >= T && y < T + 40)
        setCursor(Qt::PointingHandCursor);
}

bool RadioListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        m_frameLabel->hide();
        setCursor(Qt::ArrowCursor);
        leaveRows();
        return QWidget::event(event);
    }
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        m_frameLabel->hide();
        setCursor(Qt::ArrowCursor);
        const int n = rowAt(move->pos().y());
        if (n == -1 || !isLiveRow(n))
            return QWidget::event(event);
        // Tested before the row is selected below, so on a row not yet selected the button hints
        // start with the second move over it.
        if (m_model->isSelected(n))
            showHover(n, move->pos().x(), move->pos().y());
        if (n != m_state.hoverRow) {
            m_state.hoverRow = n;
            m_model->clearAllHighlight();
            m_model->setHighlighted(n, true);
            m_model->setSelected(n, true);
            // The move that enters a new row ends here and does not reach mouseMoveEvent; a drag
            // goes on with the next move inside that row.
            return true;
        }
        return QWidget::event(event);
    }
    return QWidget::event(event);
}


int RadioListWidget::moveSelection(int pressed, int target)
{
    int offset = target - pressed;
    const QList<int> selected = m_model->selectedIndexes();
    if (offset > 0 && !selected.isEmpty())
        offset = qMin(offset, lastLiveRow() - selected.last());
    if (offset == 0)
        return pressed;
    m_model->moveItems(pressed, pressed + offset);
    return pressed + offset;
}

bool RadioListWidget::blockStops(int pressed) const
{
    const RadioSelection &block = m_model->getSelection(pressed);
    // A single row is not held back here; moveSelection alone limits it.
    if (block.bottom - block.top < 1)
        return false;
    const int count = m_model->count();
    if (m_state.scrollDirection == ListViewState::Down
        && (block.bottom == count - 1 || block.bottom == m_state.firstRow + m_state.rowCount))
        return true;
    return m_state.scrollDirection == ListViewState::Up && (block.top == 0 || block.top == m_state.firstRow);
}

void RadioListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton || !m_model)
        return;
    const int y = event->pos().y();
    m_state.userScrolling = true;
    // Compared with the y of the last step that passed the checks below, not of the last event, so
    // small moves in between add up to one direction.
    m_state.scrollDirection = y < m_state.previousDragY   ? ListViewState::Up
                              : y > m_state.previousDragY ? ListViewState::Down
                                                          : ListViewState::None;
    // Outside the view the timer takes over and scrolls in the direction just stored.
    // previousDragY stays as it was, so further moves out there keep that direction.
    if (y < 0 || y > height()) {
        if (!m_timer->isActive())
            m_timer->start();
        return;
    }
    m_timer->stop();
    const int r = rowAt(y);
    if (r == -1 || !isLiveRow(r) || !isLiveRow(m_state.pressedRow))
        return;
    if (blockStops(m_state.pressedRow))
        return;
    const int moved = moveSelection(m_state.pressedRow, r);
    m_state.previousDragY = y;
    m_state.userScrolling = false;
    // The pressed row follows its station, so the next step is measured from where the block now
    // stands; the anchor follows for a later Shift click.
    m_state.pressedRow = moved;
    m_state.anchorRow = moved;
}

void RadioListWidget::autoscroll()
{
    if (!m_model || !isLiveRow(m_state.pressedRow))
        return;
    const int count = m_model->count();
    const RadioSelection &block = m_model->getSelection(m_state.pressedRow);
    // Stops only at the ends of the model, unlike blockStops, which also stops at the window's
    // edge: passing that edge is what this method is for.
    if (block.bottom - block.top >= 1
        && ((block.top == 0 && m_state.scrollDirection == ListViewState::Up)
            || (block.bottom == count - 1 && m_state.scrollDirection == ListViewState::Down)))
        return;
    if (m_state.scrollDirection == ListViewState::Up) {
        if (m_state.firstRow > 0)
            --m_state.firstRow;
        m_state.pressedRow = moveSelection(m_state.pressedRow, m_state.firstRow);
    } else if (m_state.scrollDirection == ListViewState::Down) {
        // The first row below the window, which becomes its last row after the shift: with
        // firstRow 10 and rowCount 8 the target is 18 and the window then shows 11 to 18. Near the
        // end the window stays and the target is cut to the last live row.
        const int target = m_state.firstRow + m_state.rowCount;
        if (target < count)
            ++m_state.firstRow;
        m_state.pressedRow = moveSelection(m_state.pressedRow, qMin(target, lastLiveRow()));
    }
}

void RadioListWidget::recenterCurrent()
{
    // No current station leaves the view where it is.
    if (m_model && m_model->currentIndex() >= 0)
        m_state.recenterOn(m_model.data());
}

void RadioListWidget::setModel(RadioModel *selected, RadioModel *previous)
{
    // previous is used here, so it must still be alive when passed; the model held until now is
    // disconnected separately, as the two may differ.
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    if (m_model)
        disconnect(m_model.data(), nullptr, this, nullptr);
    m_model = selected;
    m_expandedRow = -1;
    m_expandedShown = false;
    m_state.hoverRow = -1;
    m_state.pressedRow = -1;
    m_state.anchorRow = -1;
    m_state.firstRow = 0;
    m_state.userScrolling = false;
    // After the reset, because recentring works on the same state, and before updateList, which
    // reads the window it leaves.
    recenterCurrent();
    updateList();
    if (m_model) {
        connect(m_model.data(), &RadioModel::currentChanged, this, &RadioListWidget::recenterCurrent);
        connect(m_model.data(), &RadioModel::listChanged, this, &RadioListWidget::updateList);
    }
}

void RadioListWidget::updateClickRowAt(int row)
{
    // Removing row 2 while row 4 is expanded makes it 3; a removal further down changes nothing.
    // Row 0 is not lowered, since -1 means that no row is expanded.
    if (m_expandedShown && m_expandedRow >= row && m_expandedRow != 0)
        --m_expandedRow;
}
