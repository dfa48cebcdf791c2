#include "widgets/folderlistview.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "widgets/selectionband.h"

namespace {
const QString kRecentPlays = QStringLiteral("最近播放");
}

FolderListView::FolderListView(QWidget *parent)
    : PaintedListView<FoldersModel>(parent)
{
    // Unlike the track list, a release selects the pressed entry alone.
    m_selectAloneOnRelease = true;
    // Files belong on a track list: a drag of them is refused here rather
    // than taken and dropped on the floor, which would tell the file
    // manager they had been used.
    setAcceptDrops(false);
    m_currentIcon = QPixmap(QStringLiteral(":/main/m_music")).copy(0, 0, 16, 16);
    loadColors();
    menu = new QMenu(this);
    readFontSettings();
}

FolderListView::~FolderListView() = default;

void FolderListView::loadColors()
{
    m_normal = QColor(QStringLiteral("#e9e5e5"));
    m_current = QColor(QStringLiteral("#ffb400"));
    m_band = QColor(0, 0, 0, 50);
    m_hovered = QColor(225, 2, 2);
}

void FolderListView::setModel(FoldersModel *selected, FoldersModel *previous)
{
    if (previous) {
        disconnect(previous, nullptr, this, nullptr);
        // Pending events of the old rows run before the switch. A first
        // model has none, and the window sets it while it is being built.
        // The view or the new model may go while they run.
        const QPointer<FolderListView> alive(this);
        const QPointer<FoldersModel> model(selected);
        QCoreApplication::processEvents();
        if (!alive || (selected && !model))
            return;
    }
    attachModel(selected);
}

void FolderListView::updateList()
{
    if (!announcePosition())
        return;
    const int count = m_model->count();
    m_titles = m_model->getTitles(m_state.firstRow, m_state.rowCount);
    m_state.userScrolling = false;
    m_numberWidth = ListViewState::numberWidth(*m_metrics, m_showNumbers, m_alignNumbers, count);
    const int numberSpace = m_numberWidth ? m_numberWidth + m_metrics->horizontalAdvance(QLatin1Char('9')) : 0;
    for (QString &title : m_titles)
        title = m_metrics->elidedText(title, Qt::ElideRight, (width() - 1) - numberSpace - 11);
    update();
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

        const bool current = m_model->currentIndex() == row;
        if (current) {
            painter.setPen(m_band);
            painter.setBrush(m_band);
            painter.drawRect(QRect(QPoint(1, top), QPoint(w, top + ListViewState::RowHeight)));
        }
        if (m_model->isSelected(row))
            SelectionBand::paint(painter, QRect(QPoint(0, top), QPoint(w - 1, top + ListViewState::RowHeight)));
        painter.setPen(current ? m_current : m_normal);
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

    if (event->button() == Qt::RightButton && (!m_model->isSelected(row) || m_model->currentIndex() != row)) {
        // Unlike the track list, the entry alone is selected. The menu's
        // commands act on the current entry, so the entry clicked becomes
        // current even when it was selected already (after a list was
        // deleted, or after a plain click on one of several selected):
        // otherwise "delete" would take another list than the one marked.
        m_model->clearSelection();
        m_model->setSelected(row, true);
    } else if (m_model->isSelected(row) && mods == Qt::NoModifier) {
        // Decided at the release, so that a selected block can be dragged.
        m_state.selectOnRelease = true;
        QWidget::mousePressEvent(event);
        return;
    } else if (mods & Qt::ShiftModifier) {
        m_state.selectRange(m_model.data(), m_state.anchorRow, m_state.pressedRow);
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

bool FolderListView::event(QEvent *event)
{
    if (!m_model)
        return QWidget::event(event);
    if (event->type() == QEvent::Leave) {
        leaveRows();
    } else if (event->type() == QEvent::MouseMove) {
        const int row = rowAt(static_cast<QMouseEvent *>(event)->pos().y());
        if (m_state.hover(m_model.data(), row))
            return true;
    }
    return QWidget::event(event);
}

void FolderListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_model || event->buttons() != Qt::LeftButton)
        return;
    dragSelection(event);
}

void FolderListView::contextMenuEvent(QContextMenuEvent *event)
{
    // The entries act on the model's selected or current entry, not on the
    // row under the pointer.
    if (menu)
        menu->exec(event->globalPos());
}

