#include "widgets/folderlistview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QWheelEvent>

#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "qmmp.h"
#include "utility/globalvariables.h"
#include "widgets/skin.h"

namespace {
const QString kRecentPlays = QStringLiteral("最近播放");
}

FolderListView::FolderListView(QWidget *parent)
    : QWidget(parent)
    , m_skin(Skin::instance())
{
    m_currentIcon = QPixmap(QStringLiteral(":/main/m_music")).copy(0, 0, 16, 16);
    loadColors();
    menu = new QMenu(this);
    readSettings();
    connect(m_skin, &Skin::skinChanged, this, &FolderListView::updateSkin);
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking, true);
    m_timer = new QTimer(this);
    m_timer->setInterval(50);
    connect(m_timer, &QTimer::timeout, this, &FolderListView::autoscroll);
}

FolderListView::~FolderListView() = default;

void FolderListView::readSettings()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Skinned"));
    m_font.fromString(settings.value(QStringLiteral("pl_font"), QApplication::font().toString()).toString());
    m_font.setPointSize(GlobalVariables::g_FontSize);
    m_showNumbers = settings.value(QStringLiteral("pl_show_numbers"), true).toBool();
    m_alignNumbers = settings.value(QStringLiteral("pl_align_numbers"), false).toBool();
    m_metrics = std::make_unique<QFontMetrics>(m_font);
}

void FolderListView::loadColors()
{
    m_normal = QColor(QStringLiteral("#e9e5e5"));
    m_current = QColor(QStringLiteral("#ffb400"));
    m_band = QColor(0, 0, 0, 50);
    m_hovered = QColor(225, 2, 2);
}

int FolderListView::rowAt(int y) const
{
    return m_state.modelRowAt(m_model, y);
}

void FolderListView::setModel(FoldersModel *selected, FoldersModel *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    // Pending events of the old rows run before the switch.
    QCoreApplication::processEvents();
    m_model = selected;
    m_state.showFromTop(m_model);
    updateList();
    if (m_model) {
        connect(m_model, &FoldersModel::currentChanged, this, &FolderListView::recenterCurrent, Qt::UniqueConnection);
        connect(m_model, &FoldersModel::listChanged, this, &FolderListView::updateList, Qt::UniqueConnection);
    }
}

void FolderListView::updateList()
{
    if (!m_model)
        return;
    const int count = m_model->count();
    const auto announced = m_state.clampFirstRow(count);
    for (const auto &position : announced)
        emit positionChanged(position.first, position.second);

    m_titles = m_model->getTitles(m_state.firstRow, m_state.rowCount);
    m_state.userScrolling = false;
    m_numberWidth = ListViewState::numberWidth(*m_metrics, m_showNumbers, m_alignNumbers, count);
    const int reserved = m_numberWidth ? m_numberWidth + m_metrics->horizontalAdvance(QLatin1Char('9')) : 0;
    for (QString &title : m_titles)
        title = m_metrics->elidedText(title, Qt::ElideRight, (width() - 1) - reserved - 11);
    update();
}

void FolderListView::scroll(int firstRow)
{
    if (m_state.scrollTo(m_model, firstRow))
        updateList();
}

void FolderListView::recenterCurrent()
{
    m_state.recenterOn(m_model);
}

void FolderListView::updateSkin()
{
    loadColors();
    update();
}

void FolderListView::resizeEvent(QResizeEvent *event)
{
    m_state.resize(height());
    updateList();
    QWidget::resizeEvent(event);
}

void FolderListView::wheelEvent(QWheelEvent *event)
{
    if (m_state.wheelOn(m_model, event->angleDelta().y()))
        updateList();
}

void FolderListView::paintEvent(QPaintEvent *)
{
    if (!m_model)
        return;
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);
    const int w = width();
    const int descent = m_metrics->descent();
    FolderItem *currentItem = m_model->currentItem();
    for (int i = 0; i < m_titles.size(); ++i) {
        const int row = m_state.firstRow + i;
        const int top = i * ListViewState::Pitch;
        const int baseline = (i + 1) * ListViewState::Pitch - descent - 4;
        const QString &title = m_titles.at(i);

        if (m_model->isSelected(row)) {
            painter.setPen(m_band);
            painter.setBrush(m_band);
            painter.drawRect(QRect(QPoint(0, top), QPoint(w - 1, top + ListViewState::RowHeight)));
        }
        if (m_model->currentIndex() == row) {
            painter.setPen(m_band);
            painter.setBrush(m_band);
            painter.drawRect(QRect(QPoint(1, top), QPoint(w, top + ListViewState::RowHeight)));
            painter.setPen(m_current);
        } else {
            painter.setPen(m_normal);
        }
        const int x = layoutDirection() == Qt::RightToLeft
                          ? (w - 1) - m_metrics->horizontalAdvance(title) - 9
                          : 10;
        if (m_model->isHighlighted(row))
            painter.setPen(m_hovered);
        painter.drawText(x + 10, baseline - 5, title);

        if (currentItem && title == currentItem->FolderName())
            painter.drawPixmap(0, baseline - 15, m_currentIcon);
        if (title == kRecentPlays)
            painter.drawPixmap(1, baseline - 16, QPixmap(QStringLiteral(":/main/m_recent")));
    }
}

void FolderListView::mousePressEvent(QMouseEvent *event)
{
    m_state.userScrolling = true;
    const int row = rowAt(event->pos().y());
    if (row < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_state.pressedRow = row;
    const Qt::KeyboardModifiers mods = event->modifiers();

    if (event->button() == Qt::RightButton && !m_model->isSelected(row)) {
        // Unlike the track list, the entry alone is selected.
        m_model->clearSelection();
        m_model->setSelected(row, true);
    } else if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        // Decided at the release, so that a selected block can be dragged.
        m_state.selectOnRelease = true;
        QWidget::mousePressEvent(event);
        return;
    } else if (mods & Qt::ShiftModifier) {
        m_state.selectRange(m_model, m_state.anchorRow, m_state.pressedRow);
    } else if (mods & Qt::ControlModifier) {
        m_model->setSelected(row, !m_model->isSelected(row));
    } else {
        m_model->clearSelection();
        m_model->setSelected(row, true);
    }
    m_state.anchorRow = m_state.pressedRow;
    m_model->setCurrent(row);
    emit selectionChanged();
    update();
    QWidget::mousePressEvent(event);
}

void FolderListView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_state.selectOnRelease && m_model) {
        m_model->clearSelection();
        m_model->setSelected(m_state.pressedRow, true);
        m_state.anchorRow = m_state.pressedRow;
        m_state.selectOnRelease = false;
    }
    m_state.release();
    m_timer->stop();
    QWidget::mouseReleaseEvent(event);
}

bool FolderListView::event(QEvent *event)
{
    if (!m_model)
        return QWidget::event(event);
    if (event->type() == QEvent::Leave) {
        m_state.leave(m_model);
        update();
    } else if (event->type() == QEvent::MouseMove) {
        const int row = rowAt(static_cast<QMouseEvent *>(event)->pos().y());
        if (m_state.hover(m_model, row))
            return true;
    }
    return QWidget::event(event);
}

void FolderListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_model || event->buttons() != Qt::LeftButton)
        return;
    if (m_state.drag(m_model, event->pos().y(), height()) == ListViewState::DragStep::Outside) {
        if (!m_timer->isActive())
            m_timer->start();
        return;
    }
    m_timer->stop();
}

void FolderListView::autoscroll()
{
    if (m_model)
        m_state.autoscroll(m_model);
}

void FolderListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The entries act on the model's selected or current entry, not on the
    // row under the pointer.
    if (menu)
        menu->exec(event->globalPos());
}

void FolderListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QStringLiteral("text/uri-list")))
        event->acceptProposedAction();
}

void FolderListView::dropEvent(QDropEvent *)
{
    // Files dropped on the column are taken and ignored: they belong on a
    // track list.
}
