#include "player/shuffleplaystate.h"

#include <QHash>
#include <QtGlobal>

#include "player/playlistmodel.h"

ShufflePlayState::ShufflePlayState(PlayListModel *model)
    : PlayState(model)
{
    ShufflePlayState::prepare();
}

void ShufflePlayState::resetState()
{
    m_permutation.clear();
    m_position = 0;
}

void ShufflePlayState::prepare()
{
    resetState();
    const int current = m_model->currentIndex();
    for (int row = 0; row < m_model->count(); ++row) {
        if (row != current)
            m_permutation.append(row);
    }
    const int n = m_permutation.count();
    for (int i = 0; i < n; ++i) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const int j = qrand() % n;
        QT_WARNING_POP
        m_permutation.swapItemsAt(i, j);
    }
    m_permutation.prepend(current);
}

// The member may have started another row of the list since the last step
// (a double click in the playing list). That row counts as heard where it was
// started: it leaves the rest of the round, so it does not come again in it,
// and a step back from it returns to the track heard before it. Before the
// first step of a round its first row may never have played (a list drawn
// when it was built): the round then starts at the chosen row.
void ShufflePlayState::followChosenRow()
{
    const int current = m_model->currentIndex();
    if (current < 0 || m_position >= m_permutation.count() || m_permutation.at(m_position) == current)
        return;
    if (m_position == 0) {
        prepare();
        return;
    }
    const int at = m_permutation.indexOf(current);
    if (at >= 0) {
        m_permutation.removeAt(at);
        if (at < m_position)
            --m_position;
    }
    ++m_position;
    m_permutation.insert(m_position, current);
}

void ShufflePlayState::rowsReordered(const QList<PlayListItem *> &before)
{
    if (m_permutation.isEmpty())
        return;
    QHash<const PlayListItem *, int> rowOf;
    rowOf.reserve(m_model->count());
    for (int row = 0; row < m_model->count(); ++row)
        rowOf.insert(m_model->item(row), row);
    for (int &entry : m_permutation) {
        if (entry >= 0 && entry < before.count())
            entry = rowOf.value(before.at(entry), entry);
    }
}

bool ShufflePlayState::next()
{
    if (m_model->count() == 0)
        return false;
    followChosenRow();
    if (m_position < m_permutation.count() - 1) {
        m_position = (m_position + 1) % m_permutation.count();
    } else {
        if (!m_model->isRepeatableList())
            return false;
        prepare();
        m_position = 1 % m_permutation.count();
    }
    return m_model->setCurrent(m_permutation.at(m_position));
}

bool ShufflePlayState::previous()
{
    if (m_model->count() == 0)
        return false;
    followChosenRow();
    if (m_position > 0) {
        if (m_model->count() > 1)
            --m_position;
    } else {
        if (!m_model->isRepeatableList())
            return false;
        prepare();
        m_position = m_permutation.count() - 1;
        if (m_model->count() > 1)
            --m_position;
    }
    m_model->setCurrent(m_permutation.at(m_position));
    return true;
}

int ShufflePlayState::nextIndex()
{
    if (m_model->count() == 0)
        return -1;
    followChosenRow();
    if (m_position < m_permutation.count() - 1)
        return m_permutation.at((m_position + 1) % m_permutation.count());
    if (!m_model->isRepeatableList())
        return -1;
    prepare();
    return m_permutation.at(1 % m_permutation.count());
}

QList<int> ShufflePlayState::permutation() const
{
    return m_permutation;
}

int ShufflePlayState::position() const
{
    return m_position;
}
