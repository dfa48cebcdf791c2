#pragma once

#include <QList>

// The block of selected rows around one row, as a list view needs it to drag
// a block and to scroll while dragging. A list model keeps one record and
// refreshes it on every getSelection(row); callers copy what they need at
// once, because the next call overwrites it.
struct PlayListSelection
{
    int bottom = -1;             // last row of the selected run below the row
    int top = -1;                // first row of the selected run above the row
    int row = -1;                // the row asked for
    QList<int> selectedRows;     // every selected row, ascending
};
