#pragma once

#include <QList>

class PlayListItem;
class PlayListModel;

// A play order: which row of a list comes next or before when the player
// moves on. Each list model owns exactly one and replaces it when the lists
// switch between sequential and shuffled playing. Orders work only through
// the model's count(), currentIndex(), setCurrent() and isRepeatableList().
//
// Threads: GUI thread only, inside the model's calls.
class PlayState
{
public:
    explicit PlayState(PlayListModel *model);
    virtual ~PlayState();

    // Makes the next row current; false when there is none.
    virtual bool next() = 0;
    // Makes the previous row current; false when there is none.
    virtual bool previous() = 0;
    // The row next() would make current, -1 for none.
    virtual int nextIndex() = 0;
    // Forgets the order's own state.
    virtual void resetState();
    // Builds the order's own state for the list as it now is.
    virtual void prepare();
    // The model has put its rows in another order (sorted or dragged);
    // before holds the items in their former order. Does nothing in the base.
    virtual void rowsReordered(const QList<PlayListItem *> &before);

protected:
    PlayListModel *m_model;
};
