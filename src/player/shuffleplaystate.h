#pragma once

#include <QList>

#include "player/playstate.h"

// A random permutation of the rows that starts with the row current when it
// was drawn; a new one is drawn when it runs out. It holds row numbers, so
// the model has it drawn anew when rows are removed and when its file loader
// ends; added, sorted or moved rows do not redraw it, and sorted or moved
// rows keep their place in it under their new numbers.
//
// Random numbers come from the process-wide generator (qrand), which every
// list model reseeds when it is made; the order itself never seeds it.
class ShufflePlayState : public PlayState
{
public:
    // Draws the first permutation at once.
    explicit ShufflePlayState(PlayListModel *model);

    bool next() override;
    bool previous() override;
    int nextIndex() override;
    void resetState() override;
    void prepare() override;
    void rowsReordered(const QList<PlayListItem *> &before) override;

    // For tests: the permutation and the position in it.
    QList<int> permutation() const;
    int position() const;

private:
    void followChosenRow();

    int m_position = 0;
    QList<int> m_permutation;
};
