#pragma once

#include <QPair>
#include <QVector>

#include "playback/playlistselection.h"

class QFontMetrics;

// The row geometry, scrolling and press state that the painted lists (the
// track list and the local-list column) share: a row is 24 pixels high with
// a pitch of 26, the view shows the rows that fit from a first row on, and a
// press, a drag and the autoscroll move the selected block of the model.
// The model operations are those both list models offer (count,
// currentIndex, setSelected, setHighlighted, clearAllHighlight,
// getSelection, moveItems), hence the templates; the ones taking a model
// pointer accept a view with no model yet.
//
// A plain value inside the view; GUI thread only.
struct ListViewState
{
    enum { RowHeight = 24, Pitch = RowHeight + 2 };
    enum Direction { None = 0, Up = 1, Down = 2 };
    enum class DragStep { Outside, Refused, Moved };

    int pitch = Pitch;       // a view with taller rows sets its own
    int rowCount = 0;        // whole rows that fit
    int firstRow = 0;        // model row shown at the top
    bool userScrolling = false;
    int pressedRow = -1;
    int anchorRow = -1;      // where a Shift-click extends from
    int hoverRow = -1;
    int scrollDirection = None;
    int previousDragY = 0;
    bool selectOnRelease = false;

    void setHeight(int height) { rowCount = height / pitch; }

    // The view was resized: the rows that fit change, and the refresh that
    // follows must not pull the current row back into view.
    void resize(int height)
    {
        setHeight(height);
        userScrolling = true;
    }

    // The button is up: no press, no drag, no autoscroll direction.
    void release()
    {
        pressedRow = -1;
        scrollDirection = None;
        userScrolling = false;
    }

    // The model row under y, or -1. Row k covers pitch * k < y <=
    // pitch * (k + 1), the first row also y = 0: a y on a boundary belongs
    // to the upper row.
    int rowAt(int y, int count) const;

    // Keeps the last page full and the first row inside the list; returns
    // the (first row, largest first row) pairs to announce, in order.
    QVector<QPair<int, int>> clampFirstRow(int count);

    // A wheel turn: three rows a notch. False when nothing moves.
    bool wheel(int delta, int count);

    // Brings the current row into view, centred, unless the member scrolls.
    void recenter(int current, int count);

    template <class Model>
    int modelRowAt(const Model *model, int y) const
    {
        return model ? rowAt(y, model->count()) : -1;
    }

    // A new model is shown from its top, then its current row is brought
    // into view.
    template <class Model>
    void showFromTop(const Model *model)
    {
        firstRow = 0;
        userScrolling = false;
        recenterOn(model);
    }

    template <class Model>
    void recenterOn(const Model *model)
    {
        if (model)
            recenter(model->currentIndex(), model->count());
    }

    // The scroll bar asks for a first row; false when the whole list fits
    // and nothing scrolls. The refresh that follows clamps the row.
    template <class Model>
    bool scrollTo(const Model *model, int first)
    {
        if (!model || model->count() <= rowCount)
            return false;
        firstRow = first;
        userScrolling = true;
        return true;
    }

    template <class Model>
    bool wheelOn(const Model *model, int delta)
    {
        return model && wheel(delta, model->count());
    }

    // The pointer moved onto row (-1: onto no row): only that row is
    // highlighted. False when it is still on the row it was on.
    template <class Model>
    bool hover(Model *model, int row)
    {
        if (row == hoverRow)
            return false;
        hoverRow = row;
        model->clearAllHighlight();
        model->setHighlighted(row, true);
        return true;
    }

    // The pointer left the view: no row is highlighted.
    template <class Model>
    void leave(Model *model)
    {
        hoverRow = -1;
        model->clearAllHighlight();
    }

    // Width kept for aligned list numbers: the widest number's digits.
    static int numberWidth(const QFontMetrics &metrics, bool showNumbers, bool alignNumbers, int count);

    // One refresh for the whole span: a refresh a row held the window for
    // seconds when a Shift-click spanned a list of thousands.
    template <class Model>
    void selectRange(Model *model, int from, int to) const
    {
        model->selectRows(from, to);
    }

    // One drag step with the left button held at y in a view of the given
    // height. Outside: the pointer left the view, the caller runs the
    // autoscroll. Refused: no row there, or the selected block already sits
    // at the edge it is dragged against.
    template <class Model>
    DragStep drag(Model *model, int y, int height)
    {
        userScrolling = true;
        scrollDirection = y < previousDragY ? Up : (y > previousDragY ? Down : None);
        if (y < 0 || y > height)
            return DragStep::Outside;
        const int row = rowAt(y, model->count());
        // A press outside the rows moves nothing.
        if (row < 0 || pressedRow < 0)
            return DragStep::Refused;
        const PlayListSelection *sel = model->getSelection(pressedRow);
        const int top = sel->top;
        const int bottom = sel->bottom;
        if (bottom - top + 1 > 1) {
            if (scrollDirection == Down && (bottom == model->count() - 1 || bottom == firstRow + rowCount))
                return DragStep::Refused;
            if (scrollDirection == Up && (top == 0 || top == firstRow))
                return DragStep::Refused;
        }
        model->moveItems(pressedRow, row);
        previousDragY = y;
        userScrolling = false;
        pressedRow = anchorRow = row;
        return DragStep::Moved;
    }

    // One autoscroll step while the pointer is held above or below the view:
    // the selected block and the view move one row.
    template <class Model>
    void autoscroll(Model *model)
    {
        if (pressedRow < 0)
            return;
        const PlayListSelection *sel = model->getSelection(pressedRow);
        const int top = sel->top;
        const int bottom = sel->bottom;
        const bool block = bottom - top + 1 > 1;
        if (block && top == 0 && scrollDirection == Up)
            return;
        if (block && bottom == model->count() - 1 && scrollDirection == Down)
            return;
        // The pressed row follows the grabbed track and only moves when the
        // whole block does: the release selects it and the next drag step
        // moves the block from it.
        if (scrollDirection == Up) {
            const bool scrolled = firstRow > 0;
            if (scrolled)
                --firstRow;
            // Above the first row, the block creeps one row a step to the
            // top of the list.
            const int to = scrolled ? firstRow : pressedRow - 1;
            if (top + (to - pressedRow) >= 0) {
                model->moveItems(pressedRow, to);
                pressedRow = to;
            }
        } else if (scrollDirection == Down) {
            const int count = model->count();
            const int target = firstRow + rowCount;
            if (target < count)
                ++firstRow;
            // Below the last row, the block creeps one row a step to the end
            // of the list.
            const int to = target < count ? target : pressedRow + 1;
            if (bottom + (to - pressedRow) < count) {
                model->moveItems(pressedRow, to);
                pressedRow = to;
            }
        }
    }
};
