#pragma once

#include <QList>
#include <QPair>
#include <QtGlobal>

// The row bookkeeping the list models keep over their own list of owned
// items: the entry at a row, the current entry, the selected and highlighted
// rows, appending, moving the selected block and letting an entry go. The
// track list and the download queue (PlayListItem), the local-list column
// (FolderItem) and the radio list (RadioItem) use unrelated item classes
// with the same row flags, hence the templates; the models emit their own
// signals around these calls.
//
// Threads: whatever thread owns the list; the models use it on the GUI
// thread only.
namespace RowSelection {

// The entry at row, or null outside the list.
template <class Item>
Item *itemAt(const QList<Item *> &items, int row)
{
    return row >= 0 && row < items.count() ? items.at(row) : nullptr;
}

// Null when the list is empty or no row is current; the last entry when the
// current row lies beyond the last row.
template <class Item>
Item *currentEntry(const QList<Item *> &items, int currentRow)
{
    if (items.isEmpty() || currentRow < 0)
        return nullptr;
    return items.at(qMin(currentRow, items.count() - 1));
}

template <class Item>
bool isSelected(const QList<Item *> &items, int row)
{
    const Item *entry = itemAt(items, row);
    return entry && entry->isSelected();
}

template <class Item>
bool isHighlighted(const QList<Item *> &items, int row)
{
    const Item *entry = itemAt(items, row);
    return entry && entry->isHighlight();
}

// Every selected row, ascending.
template <class Item>
QList<int> selectedRows(const QList<Item *> &items)
{
    QList<int> rows;
    for (int row = 0; row < items.count(); ++row) {
        if (items.at(row)->isSelected())
            rows << row;
    }
    return rows;
}

template <class Item>
void clearSelected(const QList<Item *> &items)
{
    for (Item *entry : items)
        entry->setSelected(false);
}

template <class Item>
void clearHighlighted(const QList<Item *> &items)
{
    for (Item *entry : items)
        entry->setHighlight(false);
}

// The run of selected rows around row, row itself whatever its flag, as
// (top, bottom). A row outside the list stands alone: rows beyond the end
// or before the start adjoin nothing.
template <class Item>
QPair<int, int> selectedRunAround(const QList<Item *> &items, int row)
{
    int top = row;
    int bottom = row;
    if (row < 0 || row >= items.count())
        return qMakePair(top, bottom);
    while (top > 0 && items.at(top - 1)->isSelected())
        --top;
    while (bottom + 1 < items.count() && items.at(bottom + 1)->isSelected())
        ++bottom;
    return qMakePair(top, bottom);
}

// Selects the rows from one row to another, both included, in either
// direction; rows outside the list are passed over. False when no row of
// the span is in the list.
template <class Item>
bool selectSpan(const QList<Item *> &items, int from, int to)
{
    const int low = qMax(qMin(from, to), 0);
    const int high = qMin(qMax(from, to), items.count() - 1);
    for (int row = low; row <= high; ++row)
        items.at(row)->setSelected(true);
    return low <= high;
}

// False, and nothing changed, for a row outside the list.
template <class Item>
bool setSelectedAt(const QList<Item *> &items, int row, bool selected)
{
    Item *entry = itemAt(items, row);
    if (entry)
        entry->setSelected(selected);
    return entry != nullptr;
}

template <class Item>
bool setHighlightedAt(const QList<Item *> &items, int row, bool highlighted)
{
    Item *entry = itemAt(items, row);
    if (entry)
        entry->setHighlight(highlighted);
    return entry != nullptr;
}

// False for a row outside the list; otherwise row and entry become current.
template <class Item>
bool makeCurrent(const QList<Item *> &items, int row, int &currentRow, Item *&currentItem)
{
    if (row < 0 || row >= items.count())
        return false;
    currentRow = row;
    currentItem = items.at(row);
    return true;
}

// Appends entries, which the caller has checked to be non-null and at least
// one; the first entry of an empty list becomes the current entry, and the
// current row follows the current entry.
template <class Item>
void append(QList<Item *> &items, const QList<Item *> &added, int &currentRow, Item *&currentItem)
{
    if (items.isEmpty())
        currentItem = added.first();
    const int before = items.size();
    items.append(added);
    // Rows already there keep their numbers: the current row is looked for
    // only when it does not hold the current entry (a list that was empty,
    // or a row out of step), so appending one entry at a time to a long
    // list costs no walk over it.
    if (currentRow < 0 || currentRow >= before || items.at(currentRow) != currentItem)
        currentRow = items.indexOf(currentItem);
}

// Moves every selected entry by to - from rows, the block as a whole: the
// entries nearest the edge moved towards go first, and the move stops at the
// first entry that would leave the list. False, and nothing moved, when
// from equals to or from is -1 (no row pressed).
template <class Item>
bool moveSelected(QList<Item *> &items, int from, int to)
{
    if (from == to || from == -1)
        return false;
    const QList<int> selected = selectedRows(items);
    const int offset = to - from;
    if (offset < 0) {
        for (int row : selected) {
            if (row + offset < 0)
                break;
            items.move(row, row + offset);
        }
    } else {
        for (int k = selected.count() - 1; k >= 0; --k) {
            const int row = selected.at(k);
            if (row + offset >= items.count())
                break;
            items.move(row, row + offset);
        }
    }
    return true;
}

// An entry leaving its list: deleted when the list owns it, marked for its
// other holder to delete when that holder is editing it.
template <class Item>
void release(Item *entry)
{
    switch (entry->flag()) {
    case Item::FLAG_FREE:
        delete entry;
        break;
    case Item::FLAG_IN_EDIT:
        entry->setFlag(Item::FLAG_DELETE_PENDING);
        break;
    case Item::FLAG_DELETE_PENDING:
        break;
    }
}

} // namespace RowSelection
