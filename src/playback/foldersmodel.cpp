/*
 * Keeps the entries of a list with the current one held twice, as a row and as a pointer.
 * RowSelection does most of the work on rows, and the methods here emit the signals once the list
 * has changed. A move keeps the pointer and looks up the row again, while a removal corrects the
 * row and reads the pointer from it. Changes of the current entry through setCurrent() and
 * removeSelected() are also passed on to ShownView.
 */
#include "playback/foldersmodel.h"

#include <QDateTime>

#include "playback/folderitem.h"
#include "playback/rowselection.h"
#include "utility/globalvariables.h"
#include "utility/shownview.h"

FoldersModel::FoldersModel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    // Every list model restarts the process-wide sequence the shuffled play
    // orders draw from.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    QT_WARNING_POP
}

FoldersModel::~FoldersModel()
{
    // clear() emits signals; blocked, they do not reach a view while the model is being destroyed.
    blockSignals(true);
    clear();
}

QString FoldersModel::name() const { return m_name; }
int FoldersModel::count() const { return m_items.count(); }
const QList<FolderItem *> &FoldersModel::items() const { return m_items; }
int FoldersModel::currentIndex() const { return m_current; }

FolderItem *FoldersModel::item(int row) const { return RowSelection::itemAt(m_items, row); }
FolderItem *FoldersModel::currentItem() const { return RowSelection::currentEntry(m_items, m_current); }
bool FoldersModel::isSelected(int row) const { return RowSelection::isSelected(m_items, row); }
bool FoldersModel::isHighlighted(int row) const { return RowSelection::isHighlighted(m_items, row); }

QStringList FoldersModel::getTitles(int first, int n) const
{
    QStringList titles;
    // A negative first is raised to 0 but the end stays at first + n: getTitles(-2, 5) returns
    // rows 0 to 2.
    for (int row = qMax(first, 0); row < first + n && row < m_items.count(); ++row)
        titles << m_items.at(row)->FolderName();
    return titles;
}

QList<int> FoldersModel::selectedIndexes() const
{
    return RowSelection::selectedRows(m_items);
}

PlayListSelection *FoldersModel::getSelection(int row)
{
    const QPair<int, int> run = RowSelection::selectedRunAround(m_items, row);
    m_selection.top = run.first;
    m_selection.bottom = run.second;
    m_selection.row = row;
    m_selection.selectedRows = selectedIndexes();
    // The result points into the model and the next call overwrites it, so a caller copies what it
    // wants to keep.
    return &m_selection;
}

void FoldersModel::publishCurrent()
{
    // Without a current entry the shown list stays as it was.
    if (m_currentItem)
        ShownView::instance()->showList(m_currentItem->FolderID().toInt());
}

bool FoldersModel::setCurrent(int row)
{
    if (!RowSelection::makeCurrent(m_items, row, m_current, m_currentItem))
        return false;
    // The shown list is set before the signals go out, so their slots already work with the new
    // one.
    publishCurrent();
    emit currentChanged();
    emit listChanged();
    return true;
}

bool FoldersModel::setCurrent(FolderItem *entry)
{
    // An entry of another model, or null, gives -1 and changes nothing.
    const int row = m_items.indexOf(entry);
    return row >= 0 && setCurrent(row);
}

void FoldersModel::setSelected(int row, bool selected)
{
    if (RowSelection::setSelectedAt(m_items, row, selected))
        emit listChanged();
}

void FoldersModel::selectRows(int from, int to)
{
    if (RowSelection::selectSpan(m_items, from, to))
        emit listChanged();
}

void FoldersModel::setHighlighted(int row, bool highlighted)
{
    if (RowSelection::setHighlightedAt(m_items, row, highlighted))
        emit listChanged();
}

void FoldersModel::clearAllHighlight()
{
    RowSelection::clearHighlighted(m_items);
    emit listChanged();
}

void FoldersModel::clearSelection()
{
    RowSelection::clearSelected(m_items);
    emit listChanged();
}

void FoldersModel::clearSelectionAndCurrent()
{
    // Row -1 marks that no row is current, and removeSelected() tests for it. ShownView is not
    // told, so the list shown last remains.
    m_current = -1;
    m_currentItem = nullptr;
    RowSelection::clearSelected(m_items);
    emit listChanged();
}

void FoldersModel::add(FolderItem *entry)
{
    if (!entry)
        return;
    RowSelection::append(m_items, {entry}, m_current, m_currentItem);
    emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void FoldersModel::addList(int folderId, const QString &name)
{
    auto *entry = new FolderItem;
    entry->m_metaData.insert(0, QString::number(folderId));
    entry->m_metaData.insert(1, name);
    entry->m_metaData.insert(2, QStringLiteral("0"));
    add(entry);
    // The new entry came in last. With rows A, -1 and a new B, row 1 moves to row 2, which leaves
    // A, B, -1.
    const int last = count() - 1;
    if (last >= 1 && item(last - 1)->FolderID() == QLatin1String("-1"))
        moveItems_noselection(last - 1, last);
}

void FoldersModel::add(QList<FolderItem *> entries)
{
    // Nulls go first, so no slot of itemAdded() receives one; a list of nothing but nulls emits no
    // signal.
    entries.removeAll(nullptr);
    if (entries.isEmpty())
        return;
    RowSelection::append(m_items, entries, m_current, m_currentItem);
    for (FolderItem *entry : qAsConst(entries))
        emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void FoldersModel::dropEntry(FolderItem *entry)
{
    // Callers take the entry out of m_items beforehand and must not touch it afterwards.
    RowSelection::release(entry);
}

void FoldersModel::removeSelected()
{
    int lastRemoved = -1;
    int i = 0;
    // The index advances only past a row that stays, since removeAt() brings the next entry to the
    // same place.
    while (i < m_items.count()) {
        FolderItem *entry = m_items.at(i);
        if (!entry->isSelected()) {
            ++i;
            continue;
        }
        m_items.removeAt(i);
        // The pointer is compared and cleared before the entry is released, so it never refers to
        // a released entry.
        if (entry == m_currentItem)
            m_currentItem = nullptr;
        dropEntry(entry);
        // A removal at or above the current row pulls it up by one, though not below 0. Of five
        // rows with row 3 current, removing 1 and 3 takes m_current from 3 to 2 and then to 1,
        // which is the former row 2.
        if (m_current >= i && m_current != 0)
            --m_current;
        lastRemoved = i;
    }

    // With no row current (after a tab switch) there is no entry to re-read:
    // the model then keeps none rather than reading outside the list.
    if (m_items.isEmpty() || m_current < 0) {
        m_currentItem = nullptr;
    } else {
        m_current = qMin(m_current, m_items.count() - 1);
        m_currentItem = m_items.at(m_current);
    }
    // Selects the entry that moved into the last gap, or the last row if the gap was at the end.
    // In the example above lastRemoved is 2, so the former row 4 is selected.
    if (lastRemoved >= 0 && !m_items.isEmpty())
        m_items.at(qMin(lastRemoved, m_items.count() - 1))->setSelected(true);
    publishCurrent();
    emit listChanged();
    emit countChanged();
}

void FoldersModel::moveItems(int from, int to)
{
    if (!RowSelection::moveSelected(m_items, from, to))
        return;
    // The move leaves the pointer valid, so the row is found from it; without a current entry this
    // gives -1.
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void FoldersModel::moveItems_noselection(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_items.count() || to >= m_items.count())
        return;
    // QList::move() requires both rows to be in the list, which the test above ensures.
    m_items.move(from, to);
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void FoldersModel::nameChanged()
{
    // Emits listChanged() and not the signal of the same name, which takes a text.
    emit listChanged();
}

void FoldersModel::clear()
{
    m_current = 0;
    m_currentItem = nullptr;
    // Each entry leaves the list before it is released, so the list never holds a released
    // pointer.
    while (!m_items.isEmpty())
        dropEntry(m_items.takeFirst());
    emit listChanged();
    emit countChanged();
}
