/*
 * Sets up a three-column list and keeps one row tinted as the pointer moves. The table's
 * cellEntered and cellClicked signals lead to virtual slots, which is where a subclass adds its
 * behaviour. m_previousColorRow carries the tinted row from one entry to the next.
 */
#include "transfer/musicabstracttablewidget.h"

#include <QHeaderView>
#include <QKeyEvent>

MusicAbstractTableWidget::MusicAbstractTableWidget(QWidget *parent)
    : QTableWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFont(QFont(QStringLiteral("Helvetica")));
    setColumnCount(3);
    setRowCount(0);
    setShowGrid(false);
    QHeaderView *header = horizontalHeader();
    header->setVisible(false);
    header->resizeSection(0, 20);
    header->resizeSection(1, 247);
    header->resizeSection(2, 45);
    verticalHeader()->setVisible(false);
    // Without tracking, cellEntered would come only while a mouse button is held.
    setMouseTracking(true);
    QFont normal = font();
    normal.setWeight(QFont::Normal);
    setFont(normal);
    setFrameShape(QFrame::NoFrame);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::NoFocus);
    m_previousColorRow = -1;
    m_defaultBkColor = QColor(255, 255, 255, 0);
    connect(this, &QTableWidget::cellEntered, this, &MusicAbstractTableWidget::listCellEntered);
    connect(this, &QTableWidget::cellClicked, this, &MusicAbstractTableWidget::listCellClicked);
}

MusicAbstractTableWidget::~MusicAbstractTableWidget() = default;

// Hides QTableWidget::clear(), which is not virtual: a call through a QTableWidget pointer runs
// that one and keeps the rows.
void MusicAbstractTableWidget::clear()
{
    clearContents();
    setRowCount(0);
}

void MusicAbstractTableWidget::setRowColor(int row, const QColor &color) const
{
    for (int column = 0; column < columnCount(); ++column) {
        if (QTableWidgetItem *cell = item(row, column))
            cell->setData(Qt::BackgroundRole, color);
    }
}

void MusicAbstractTableWidget::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && current.isValid()) {
        // A held key acts once, but its repeats are still consumed.
        if (!event->isAutoRepeat())
            listCellClicked(current.row(), current.column());
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void MusicAbstractTableWidget::listCellEntered(int row, int column)
{
    // item() yields null for the initial -1 and for a row since removed, so nothing is reset then.
    if (item(m_previousColorRow, 0))
        setRowColor(m_previousColorRow, m_defaultBkColor);
    if (item(row, column))
        setRowColor(row, hoverTint());
    m_previousColorRow = row;
}
