#include "downloads/downloadlistwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "playback/downloadstatus.h"
#include "qmmp.h"
#include "utility/globalvariables.h"
#include "widgets/skin.h"

namespace {

constexpr int kBandTop = 38;
constexpr int kBandBottom = 58;
constexpr int kStartLeft = 210;
constexpr int kStartRight = 229;
constexpr int kDeleteLeft = 231;
constexpr int kDeleteRight = 249;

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
    : QWidget(parent), m_frame(new QLabel(this)), m_timer(new QTimer(this)), m_menu(new QMenu(this))
{
    readFont();
    updateSkin();
    if (Skin *skin = Skin::instance())
        connect(skin, &Skin::skinChanged, this, &DownloadListWidget::updateSkin);
    setAcceptDrops(true);
    setMouseTracking(true);

    const QPixmap frame(QStringLiteral(":/dialogui/sq_frame20"));
    m_frame->setPixmap(frame);
    m_frame->resize(frame.size());
    m_frame->hide();

    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &DownloadListWidget::autoscroll);
}

DownloadListWidget::~DownloadListWidget() = default;

void DownloadListWidget::readFont()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    m_font.fromString(
        settings.value(QStringLiteral("Skinned/pl_font"), QApplication::font().toString()).toString());
    if (GlobalVariables::g_FontSize > 0)
        m_font.setPointSize(GlobalVariables::g_FontSize);
    m_metrics = std::make_unique<QFontMetrics>(m_font);
}

void DownloadListWidget::updateSkin()
{
    m_textColor = QColor(QStringLiteral("#aaaaaa"));
    m_normalBg = QColor(0, 0, 0, 0);
    m_highlightBg = QColor(0, 0, 0, 104);
    update();
}

void DownloadListWidget::setModel(DownloadModel *selected, DownloadModel *previous)
{
    if (previous)
        previous->disconnect(this);
    if (m_model && m_model != previous)
        m_model->disconnect(this);
    m_model = selected;
    m_first = 0;
    m_scrolling = false;
    m_hovered = -1;
    m_pressed = -1;
    m_anchor = -1;
    recenterCurrent();
    updateList();
    if (m_model) {
        connect(m_model.data(), &DownloadModel::currentChanged, this, &DownloadListWidget::recenterCurrent);
        connect(m_model.data(), &DownloadModel::listChanged, this, &DownloadListWidget::updateList);
    }
}

void DownloadListWidget::updateList()
{
    const int count = m_model ? m_model->count() : 0;
    if (m_first + m_rows > count && m_rows < count)
        m_first = count - m_rows;
    if (m_rows < count) {
        emit positionChanged(m_first, count - m_rows);
    } else {
        m_first = 0;
        emit positionChanged(0, 0);
    }
    if (m_first >= count && m_first != 0) {
        m_first = 0;
        emit positionChanged(0, qMax(count - m_rows, 0));
    }
    if (m_model) {
        m_titles = m_model->getTitles(m_first, m_rows);
        m_infos = m_model->getOtherInfos(m_first, m_rows);
        m_status = m_model->getStatus(m_first, m_rows);
    } else {
        m_titles.clear();
        m_infos.clear();
        m_status.clear();
    }
    m_scrolling = false;
    for (QString &title : m_titles)
        title = m_metrics->elidedText(title, Qt::ElideRight, width() - 20);
    update();
}

void DownloadListWidget::scroll(int first)
{
    if (!m_model || m_rows >= m_model->count())
        return;
    m_first = first;
    m_scrolling = true;
    updateList();
}

void DownloadListWidget::recenterCurrent()
{
    if (m_scrolling || m_rows == 0 || !m_model)
        return;
    const int current = m_model->currentIndex();
    const int count = m_model->count();
    if (current >= m_first + m_rows)
        m_first = qMin(current - m_rows / 2, count - m_rows);
    else if (current < m_first)
        m_first = qMax(current - m_rows / 2, 0);
}

int DownloadListWidget::baseline(int shownRow) const
{
    return kRowPitch * (shownRow + 1) - m_metrics->descent() - 2;
}

QRect DownloadListWidget::progressBarRect(int shownRow, double fraction) const
{
    if (!(fraction > 0))
        return QRect();
    const int b = baseline(shownRow);
    const int right = 5 + int(fraction * double(width() - 22));
    return QRect(QPoint(6, b - 29), QPoint(right, b - 27));
}

int DownloadListWidget::rowAt(int y) const
{
    const int shown = m_titles.size();
    if (shown == 0 || y < 0)
        return -1;
    // Row 0 takes 0 ... 62, row k (k >= 1) the rest up to 62 (k + 1): a
    // shared edge belongs to the upper row.
    const int k = y <= kRowPitch ? 0 : (y - 1) / kRowPitch;
    if (k >= shown)
        return -1;
    return m_first + k;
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
    const int sizesRoom = limit - sizesLeft - (marked ? markSize.width() + gap : 0);
    layout.sizesText = m_metrics->elidedText(fields.value(2) + QLatin1Char('/') + fields.value(1), Qt::ElideRight,
                                             qMax(sizesRoom, 0));
    layout.sizes = textRect(sizesLeft, layout.sizesText);
    int x = sizesLeft + (layout.sizes.isEmpty() ? 0 : layout.sizes.width() + gap);
    if (marked) {
        layout.mark = QRect(QPoint(qMax(130, x), b - 15), markSize);
        x = layout.mark.right() + 1 + gap;
    }
    // The speed keeps its column when it fits there, else follows on.
    const QString speed = fields.value(3);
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
    painter.drawRect(QRect(QPoint(-1, -1), QPoint(w - 1, height() - 1)));
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);

    for (int i = 0; i < m_titles.size(); ++i) {
        const int top = kRowPitch * i;
        const int b = baseline(i);
        const int row = m_first + i;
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
        painter.drawText(5, b - 40, m_metrics->elidedText(m_titles.at(i), Qt::ElideRight, w));

        const QStringList fields = m_infos.value(i).split(QLatin1Char('|'));
        const QString status = m_status.value(i);
        painter.setPen(m_textColor);
        painter.setBrush(brush);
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

void DownloadListWidget::resizeEvent(QResizeEvent *event)
{
    m_rows = height() / kRowPitch;
    m_scrolling = true;
    updateList();
    QWidget::resizeEvent(event);
}

void DownloadListWidget::mousePressEvent(QMouseEvent *event)
{
    m_scrolling = true;
    const int y = event->pos().y();
    const int row = rowAt(y);
    if (row < 0 || !m_model) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = row;
    const int top = kRowPitch * (row - m_first);
    const Button button = event->button() == Qt::LeftButton ? buttonAt(event->pos().x(), y, top) : Button::None;
    // The model may lose the row to the handler of a button: the signal
    // goes last.
    auto act = [this, button, row] {
        if (button == Button::StartStop)
            emit signal_startStopDownload(row);
        else if (button == Button::Delete)
            emit signal_deleteDownload(row);
    };

    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_anchor = row;
        QWidget::mousePressEvent(event);
        return;
    }
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        m_selectOnRelease = true;
        act();
        QWidget::mousePressEvent(event);
        return;
    }
    if (mods & Qt::ShiftModifier) {
        const int from = qMin(m_anchor < 0 ? row : m_anchor, row);
        const int to = qMax(m_anchor < 0 ? row : m_anchor, row);
        for (int i = from; i <= to; ++i)
            m_model->setSelected(i, true);
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
        m_anchor = row;
        update();
        act();
        QWidget::mousePressEvent(event);
        return;
    }
    m_anchor = row;
    update();
    QWidget::mousePressEvent(event);
}

void DownloadListWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selectOnRelease && m_model) {
        m_model->clearSelection();
        m_model->setSelected(m_pressed, true);
        m_anchor = m_pressed;
        m_selectOnRelease = false;
    }
    m_pressed = -1;
    m_scrollDirection = 0;
    m_timer->stop();
    m_scrolling = false;
    QWidget::mouseReleaseEvent(event);
}

void DownloadListWidget::mouseDoubleClickEvent(QMouseEvent *)
{
}

void DownloadListWidget::hover(int x, int y, bool *handled)
{
    m_frame->hide();
    setCursor(Qt::ArrowCursor);
    const int row = rowAt(y);
    if (row >= 0 && m_model && m_model->isHighlighted(row)) {
        const int top = kRowPitch * (row - m_first);
        const Button button = buttonAt(x, y, top);
        if (button != Button::None) {
            m_frame->move(button == Button::StartStop ? 210 : 230, top + 39);
            m_frame->show();
            setCursor(Qt::PointingHandCursor);
        }
    }
    if (row != m_hovered) {
        m_hovered = row;
        if (m_model) {
            m_model->clearAllHighlight();
            if (row >= 0)
                m_model->setHighlighted(row, true);
        }
        *handled = true;
    }
}

bool DownloadListWidget::event(QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        if (move->buttons() == Qt::NoButton) {
            bool handled = false;
            hover(move->pos().x(), move->pos().y(), &handled);
            if (handled)
                return true;
        }
    } else if (event->type() == QEvent::Leave) {
        m_hovered = -1;
        if (m_model)
            m_model->clearAllHighlight();
        update();
    }
    return QWidget::event(event);
}

void DownloadListWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    m_scrolling = true;
    const int y = event->pos().y();
    m_scrollDirection = y < m_lastDragY ? 1 : (y > m_lastDragY ? 2 : 0);
    if (y >= 0 && y <= height()) {
        m_timer->stop();
        const int row = rowAt(y);
        if (row < 0)
            return;
        m_lastDragY = y;
        m_scrolling = false;
        m_pressed = row;
        m_anchor = row;
        return;
    }
    if (!m_timer->isActive())
        m_timer->start();
}

void DownloadListWidget::autoscroll()
{
    if (!m_model)
        return;
    if (m_scrollDirection == 1 && m_first > 0) {
        --m_first;
        m_model->moveItems(m_pressed, m_first);
        m_pressed = m_first;
    } else if (m_scrollDirection == 2) {
        const int n = m_first + m_rows;
        if (n < m_model->count())
            ++m_first;
        m_model->moveItems(m_pressed, n);
        m_pressed = n;
    }
}

void DownloadListWidget::wheelEvent(QWheelEvent *event)
{
    const int count = m_model ? m_model->count() : 0;
    const int delta = event->angleDelta().y();
    if (m_rows >= count || (m_first == 0 && delta > 0) || (m_first == count - m_rows && delta < 0))
        return;
    m_first = qBound(0, m_first - delta / 40, count - m_rows);
    m_scrolling = false;
    updateList();
}

void DownloadListWidget::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu->popup(event->globalPos());
}

void DownloadListWidget::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DownloadListWidget::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    QApplication::restoreOverrideCursor();
    for (const QUrl &url : event->mimeData()->urls()) {
        if (m_model)
            m_model->add(url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : url.toString());
    }
}
