/*
 * Steps through the model's rows in list order, reading the row count and current index afresh on
 * each call. next() and previous() move the current row, while nextIndex() only reports a row.
 * Wrapping at either end depends on the model's isRepeatableList().
 */
#include "player/normalplaystate.h"

#include "player/playlistmodel.h"

NormalPlayState::NormalPlayState(PlayListModel *model)
    : PlayState(model)
{
}

bool NormalPlayState::next()
{
    const int count = m_model->count();
    if (count == 0)
        return false;
    const int current = m_model->currentIndex();
    if (current != count - 1)
        return m_model->setCurrent(current + 1);
    return m_model->isRepeatableList() ? m_model->setCurrent(0) : false;
}

bool NormalPlayState::previous()
{
    const int count = m_model->count();
    if (count == 0)
        return false;
    const int current = m_model->currentIndex();
    if (current <= 0 && !m_model->isRepeatableList())
        return false;
    // A refused step back falls through to the wrap, which goes to the last row.
    if (m_model->setCurrent(current - 1))
        return true;
    return m_model->isRepeatableList() ? m_model->setCurrent(count - 1) : false;
}

int NormalPlayState::nextIndex()
{
    const int count = m_model->count();
    if (count == 0)
        return -1;
    const int current = m_model->currentIndex();
    // Of 5 rows, current row 4 gives 0 when the list repeats and -1 when it does not.
    if (current == count - 1)
        return m_model->isRepeatableList() ? 0 : -1;
    return current + 1;
}
