/*
 * Draws the download queue and turns mouse input into selection changes, reordering and button
 * signals. updateList() copies the texts of the shown rows from the model; paintEvent() draws
 * those copies and asks the model itself just for highlight and selection. baseline() and
 * rowLayout() give the positions used for painting, while buttonAt() tests presses and hovers
 * against fixed columns. The handlers share m_state: a press sets the held row, a drag updates it,
 * and autoscroll() moves rows from there. Its row numbers are model rows, so firstRow is
 * subtracted before a pixel position is computed.
 */
#include "downloads/downloadlistwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>

#include "playback/downloadstatus.h"
#include "widgets/selectionband.h"
#include "widgets/tooltiptext.h"

namespace {

// Pixels counted from the row's top for the button band, and from the view's left for the two
// buttons. The band stops before 58, while the columns include both ends, so column 230 belongs to
// neither button.
constexpr int kBandTop = 38;
constexpr int kBandBottom = 58;
constexpr int kStartLeft = 210;
constexpr int kStartRight = 229;
constexpr int kDeleteLeft = 231;
constexpr int kDeleteRight = 249;

// Any status other than the two tested falls through to the pending icon.
QString stateIcon(const QString &status)
{
    if (status == DownloadStatus::Stopped)
        return QStringLiteral(":/download/downloading_stop");
    if (status == DownloadStatus::Downloading)
        return QStringLiteral(":/download/downloading");
    return QStringLiteral(":/download/downloading_pending");
}

QString startStopPicture(const QString &status)
{
    return status == DownloadStatus::Downloading ? QStringLiteral(":/sysButton/down_stop")
                                                 : QStringLiteral(":/sysButton/down_start");
}

} // namespace

DownloadListWidget::DownloadListWidget(QWidget *parent)
    : PaintedListView<DownloadModel>(parent), m_frame(new QLabel(this)), m_menu(new QMenu(this))
{
    // The pitch tells the shared list state how tall a row is, gap included; it must agree with
    // the kRowPitch used for painting here.
    m_state.pitch = kRowPitch;
    // A download is bought through the purchase dialogs, never made from a
    // file: a drag of files is refused rather than taken and dropped on the
    // floor.
    setAcceptDrops(false);
    readFontSettings();
    loadColors();

    const QPixmap frame(QStringLiteral(":/dialogui/sq_frame20"));
    m_frame->setPixmap(frame);
    m_frame->resize(frame.size());
    // A child widget appears together with its parent unless it was hidden explicitly; the frame
    // has to stay away until hover() finds a button.
    m_frame->hide();

    connect(m_timer, &QTimer::timeout, this, &DownloadListWidget::autoscroll);
}

DownloadListWidget::~DownloadListWidget() = default;

void DownloadListWidget::loadColors()
{
    m_textColor = QColor(QStringLiteral("#aaaaaa"));
    // Alpha 0 paints nothing, so what lies behind the view stays visible. The highlight is black
    // at 104 of 255, about 41 per cent.
    m_normalBg = QColor(0, 0, 0, 0);
    m_highlightBg = QColor(0, 0, 0, 104);
}

void DownloadListWidget::setModel(DownloadModel *selected, DownloadModel *previous)
{
    // Both the model named by the caller and the one still attached are cut off, in case they
    // differ; otherwise a model left behind could go on calling this view.
    if (previous)
        previous->disconnect(this);
    if (m_model && m_model != previous)
        m_model->disconnect(this);
    // These are row numbers of the old model and mean nothing in the new one; -1 stands for no
    // row.
    m_state.hoverRow = -1;
    m_state.pressedRow = -1;
    m_state.anchorRow = -1;
    attachModel(selected);
}

void DownloadListWidget::updateList()
{
    // The three lists are fetched for the same range, so index i means the same shown row in each.
    // Without a position to announce they are emptied, which leaves paintEvent() no rows to draw.
    if (announcePosition()) {
        m_titles = m_model->getTitles(m_state.firstRow, m_state.rowCount);
        m_infos = m_model->getOtherInfos(m_state.firstRow, m_state.rowCount);
        m_status = m_model->getStatus(m_state.firstRow, m_state.rowCount);
    } else {
        m_state.firstRow = 0;
        emit positionChanged(0, 0);
        m_titles.clear();
        m_infos.clear();
        m_status.clear();
    }
    m_state.userScrolling = false;
    for (QString &title : m_titles)
        title = m_metrics->elidedText(title, Qt::ElideRight, width() - 20);
    update();
}

int DownloadListWidget::baseline(int shownRow) const
{
    // Counts up from the end of the row's pitch, so a deeper font lifts the whole row's text. With
    // a descent of 3, shown row 0 gets 62 - 3 - 2 = 57 and row 1 gets 119.
    return kRowPitch * (shownRow + 1) - m_metrics->descent() - 2;
}

QRect DownloadListWidget::progressBarRect(int shownRow, double fraction) const
{
    // Written as a negation so that a NaN fraction also gives the empty rectangle.
    if (!(fraction > 0))
        return QRect();
    const int b = baseline(shownRow);
    // Both corners are inclusive. At width 250 a fraction of 0.5 gives right = 5 + 114 = 119, a
    // bar of 114 pixels from 6 to 119. A fraction too small for one pixel gives right = 5, an
    // empty rectangle that the painter skips.
    const int right = 5 + int(fraction * double(width() - 22));
    return QRect(QPoint(6, b - 29), QPoint(right, b - 27));
}

DownloadListWidget::Button DownloadListWidget::buttonAt(int x, int y, int top)
{
    if (y < top + kBandTop || y >= top + kBandBottom)
        return Button::None;
    if (x >= kStartLeft && x <= kStartRight)
        return Button::StartStop;
    if (x >= kDeleteLeft && x <= kDeleteRight)
        return Button::Delete;
    return Button::None;
}

DownloadListWidget::RowLayout DownloadListWidget::rowLayout(int shownRow) const
{
    return rowLayout(shownRow, m_infos.value(shownRow).split(QLatin1Char('|')));
}

DownloadListWidget::RowLayout DownloadListWidget::rowLayout(int shownRow, const QStringList &fields) const
{
    // The fields come from DownloadModel::getOtherInfos() by position: 0 progress, 1 total size, 2
    // received, 3 speed, 4 format. value() yields an empty string for a missing field, so a short
    // list is no error.
    RowLayout layout;
    const int b = baseline(shownRow);
    const int textTop = b - 6 - m_metrics->ascent();
    const int textHeight = m_metrics->height();
    auto textRect = [&](int x, const QString &text) {
        return text.isEmpty() ? QRect() : QRect(x, textTop, m_metrics->horizontalAdvance(text), textHeight);
    };
    layout.startStop = QRect(kStartLeft, b - 19, kStartRight - kStartLeft + 1, 20);
    layout.remove = QRect(kDeleteLeft - 1, b - 19, kDeleteRight - kDeleteLeft + 2, 20);

    // Everything of the line ends a little before the start/stop button.
    const int limit = kStartLeft - 4;
    const bool marked = fields.value(4) == QLatin1String("320k");
    const QSize markSize(17, 11);
    const int gap = 4;

    const int sizesLeft = 30;
    // Room for the mark is set aside before the sizes are cut: 206 - 30 = 176 pixels without it,
    // 155 with it. Cutting first would let long sizes push the mark under the start/stop button.
    const int sizesRoom = limit - sizesLeft - (marked ? markSize.width() + gap : 0);
    layout.sizesText = m_metrics->elidedText(fields.value(2) + QLatin1Char('/') + fields.value(1), Qt::ElideRight,
                                             qMax(sizesRoom, 0));
    layout.sizes = textRect(sizesLeft, layout.sizesText);
    int x = sizesLeft + (layout.sizes.isEmpty() ? 0 : layout.sizes.width() + gap);
    if (marked) {
        // With sizes 80 pixels wide, x is 114 and the mark keeps its column at 130, ending at 146;
        // the speed may then start at 151. Wider sizes push the mark right instead.
        layout.mark = QRect(QPoint(qMax(130, x), b - 15), markSize);
        x = layout.mark.right() + 1 + gap;
    }
    // The speed keeps its column when it fits there, else follows on.
    const QString speed = fields.value(3);
    // In that example the speed starts at 155 and has 51 pixels. A longer text starts at 151 to
    // gain four more, and is elided if that is still too little.
    int speedLeft = qMax(155, x);
    if (m_metrics->horizontalAdvance(speed) > limit - speedLeft)
        speedLeft = x;
    layout.speedText = m_metrics->elidedText(speed, Qt::ElideRight, qMax(limit - speedLeft, 0));
    layout.speed = textRect(speedLeft, layout.speedText);
    return layout;
}

void DownloadListWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    const int w = width();
    painter.setBrush(m_normalBg);
    // The outline of this rectangle falls one pixel outside the widget on every side, so no border
    // is seen.
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(w - 1, height() - 1)));
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);

    for (int i = 0; i < m_titles.size(); ++i) {
        const int top = kRowPitch * i;
        const int b = baseline(i);
        const int row = m_state.firstRow + i;
        QBrush brush(m_normalBg);
        painter.setBrush(brush);
        painter.setPen(m_textColor);
        if (m_model && m_model->isHighlighted(row)) {
            brush = QBrush(m_highlightBg);
            painter.setBrush(brush);
            painter.setPen(m_highlightBg);
            painter.drawRect(QRect(QPoint(1, top), QPoint(w, top + kRowHeight)));
            painter.setPen(m_textColor);
        }
        // The rows a drag moves are the selected ones: they show which.
        if (m_model && m_model->isSelected(row))
            SelectionBand::paint(painter, QRect(QPoint(1, top), QPoint(w - 1, top + kRowHeight)));
        // The titles were cut to the width at the last updateList(); cutting again covers a view
        // that has become narrower since.
        painter.drawText(5, b - 40, m_metrics->elidedText(m_titles.at(i), Qt::ElideRight, w));

        const QStringList fields = m_infos.value(i).split(QLatin1Char('|'));
        const QString status = m_status.value(i);
        painter.setPen(m_textColor);
        painter.setBrush(brush);
        // The progress track, one pixel larger than the bar on the left and at the top, so that
        // its outline stays visible around the blue filling.
        painter.drawRect(QRect(QPoint(5, b - 30), QPoint(w - 16, b - 26)));

        const RowLayout line = rowLayout(i, fields);
        painter.drawPixmap(5, b - 19, QPixmap(stateIcon(status)));
        painter.drawPixmap(line.startStop.topLeft(), QPixmap(startStopPicture(status)));
        painter.drawText(line.sizes.left(), b - 6, line.sizesText);
        if (!line.mark.isEmpty())
            painter.drawPixmap(line.mark.topLeft(), QPixmap(QStringLiteral(":/sysButton/hq")));
        painter.drawText(line.speed.left(), b - 6, line.speedText);
        painter.drawPixmap(line.remove.topLeft(), QPixmap(QStringLiteral(":/sysButton/down_delete")));

        const QRect bar = progressBarRect(i, fields.value(0).toDouble());
        if (!bar.isEmpty()) {
            const QColor blue(6, 113, 169);
            painter.setPen(blue);
            painter.setBrush(blue);
            painter.fillRect(bar, blue);
        }
    }
}

void DownloadListWidget::mousePressEvent(QMouseEvent *event)
{
    m_state.userScrolling = true;
    const int y = event->pos().y();
    const int row = rowAt(y);
    if (row < 0 || !m_model) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Set before any selection change, because a later drag moves rows starting from this one.
    m_state.pressedRow = row;
    const int top = kRowPitch * (row - m_state.firstRow);
    const Button button = event->button() == Qt::LeftButton ? buttonAt(event->pos().x(), y, top) : Button::None;
    // The model may lose the row to the handler of a button: the signal
    // goes last.
    auto act = [this, button, row] {
        if (button == Button::StartStop)
            emit signal_startStopDownload(row);
        else if (button == Button::Delete)
            emit signal_deleteDownload(row);
    };

    // A right press on an unselected row selects it alone, so a menu opened there concerns that
    // row. On a selected row the selection is kept.
    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_state.anchorRow = row;
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    // A plain press on a selected row leaves the selection alone, since it may begin a drag of
    // several rows; selectOnRelease hands the decision to the release. The row buttons still act
    // at once.
    if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        m_state.selectOnRelease = true;
        act();
        QWidget::mousePressEvent(event);
        return;
    }
    // Shift wins when Ctrl is held too. Neither of these two branches calls act(), so a row button
    // does nothing while Shift or Ctrl is down.
    if (mods & Qt::ShiftModifier) {
        // With no row clicked before, the span starts at the top, as in
        // the track list.
        m_state.selectRange(m_model.data(), m_state.anchorRow, row);
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_state.anchorRow = row;
        update();
        act();
        QWidget::mousePressEvent(event);
        return;
    }
    // The clicked row becomes the start of the next Shift span: after a press on 2 and a Shift
    // press on 5, a Shift press on 8 spans from 5.
    m_state.anchorRow = row;
    update();
    QWidget::mousePressEvent(event);
}

// Left empty on purpose of behaviour: QWidget's version calls mousePressEvent(), so a quick second
// click on a row button would emit its signal again.
void DownloadListWidget::mouseDoubleClickEvent(QMouseEvent *)
{
}

void DownloadListWidget::hover(int x, int y, bool *handled)
{
    m_frame->hide();
    setCursor(Qt::ArrowCursor);
    const int row = rowAt(y);
    // The highlight is read before m_state.hover() below deals with the new row, so this is the
    // state left by earlier moves.
    if (row >= 0 && m_model && m_model->isHighlighted(row)) {
        const int top = kRowPitch * (row - m_state.firstRow);
        const Button button = buttonAt(x, y, top);
        if (button != Button::None) {
            m_frame->move(button == Button::StartStop ? 210 : 230, top + 39);
            m_frame->show();
            setCursor(Qt::PointingHandCursor);
        }
    }
    // Without a model there is nothing to highlight, and a plain comparison decides. handled is
    // set just for a change of row; event() then ends the move there.
    if (m_model ? m_state.hover(m_model.data(), row) : row != m_state.hoverRow) {
        m_state.hoverRow = row;
        *handled = true;
    }
}

bool DownloadListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        // A title cut with "…" is read whole in its tool tip, over its line.
        auto *help = static_cast<QHelpEvent *>(event);
        const int row = rowAt(help->pos().y());
        const int shownRow = row - m_state.firstRow;
        // The stored title may already be cut, so the full one is fetched again; a difference
        // between the two means that the reader is missing something.
        const QString title = row >= 0 && m_model ? m_model->getTitles(row, 1).value(0) : QString();
        if (shownRow >= 0 && shownRow < m_titles.size() && help->pos().y() < baseline(shownRow) - 30
            && m_titles.at(shownRow) != title) {
            // Over its title line only: a row that moves under a still
            // pointer (a download that finished) takes its tip with it.
            const QRect line(0, kRowPitch * shownRow, width(), baseline(shownRow) - 30 - kRowPitch * shownRow);
            QToolTip::showText(help->globalPos(), toolTipText(title), this, line);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        // Moves with a button held are drags and go on to mouseMoveEvent() through
        // QWidget::event().
        if (move->buttons() == Qt::NoButton) {
            bool handled = false;
            hover(move->pos().x(), move->pos().y(), &handled);
            if (handled)
                return true;
        }
    } else if (event->type() == QEvent::Leave) {
        leaveRows();
    }
    return QWidget::event(event);
}

void DownloadListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // A drag inside the view only moves the held row's mark; the rows
    // themselves move in the autoscroll, while the pointer is outside.
    ListViewState &state = m_state;
    state.userScrolling = true;
    const int y = event->pos().y();
    // previousDragY is updated only over a row inside the view, so outside it the direction is
    // measured from the last such point. Having left at 290 in a view 300 high, a pointer going
    // from 340 back to 320 still scrolls down.
    state.scrollDirection = y < state.previousDragY   ? ListViewState::Up
                            : y > state.previousDragY ? ListViewState::Down
                                                      : ListViewState::None;
    if (y >= 0 && y <= height()) {
        m_timer->stop();
        const int row = rowAt(y);
        if (row < 0)
            return;
        state.previousDragY = y;
        state.userScrolling = false;
        state.pressedRow = row;
        state.anchorRow = row;
        return;
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void DownloadListWidget::autoscroll()
{
    if (!m_model)
        return;
    ListViewState &state = m_state;
    // firstRow changes before moveItems(), so a handler of the listChanged() emitted there finds
    // the new position. The held row then becomes the top shown row, from which the next tick
    // continues.
    if (state.scrollDirection == ListViewState::Up && state.firstRow > 0) {
        --state.firstRow;
        m_model->moveItems(state.pressedRow, state.firstRow);
        state.pressedRow = state.firstRow;
    } else if (state.scrollDirection == ListViewState::Down) {
        // With firstRow 0, five shown rows and a queue of eight, n is 5: the view advances to rows
        // 1 to 5 and the held row goes to 5, the new bottom.
        const int n = state.firstRow + state.rowCount;
        if (n < m_model->count())
            ++state.firstRow;
        m_model->moveItems(state.pressedRow, n);
        state.pressedRow = n;
    }
}

void DownloadListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, unlike exec(), so no nested event loop runs inside this handler.
    // The entries come from whoever fills contextMenu().
    m_menu->popup(event->globalPos());
}
