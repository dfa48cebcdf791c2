#pragma once

#include <QList>

struct Entity_ChunShao;

// The pieces of the DJ mix that plays, and which of them the play position
// is in. The service sends the pieces with their start seconds; the player
// bar hands each second of playback to highlight(), which keeps exactly one
// piece flagged as current for the segment list to mark.
//
// The tracker owns the lists it is given. It keeps the current one and the
// one last handed to the segment list popup, which may still show it after a
// newer track has replaced it; any other list is freed as soon as it is
// neither, so a long session holds at most two.
//
// GUI thread only (the bar receives the lists by a queued signal).
class MixSegmentTracker
{
public:
    using Segments = QList<Entity_ChunShao *>;

    MixSegmentTracker() = default;
    ~MixSegmentTracker();
    MixSegmentTracker(const MixSegmentTracker &) = delete;
    MixSegmentTracker &operator=(const MixSegmentTracker &) = delete;

    // A new track: no list, no current piece.
    void clear();
    // Takes ownership; null is taken as an empty list.
    void setSegments(Segments *segments);

    // Null after clear() until the next list arrives.
    Segments *segments() const { return m_current; }
    // The current list, for the popup: kept until another list is handed
    // out this way, even when a newer track replaces it.
    Segments *segmentsForDisplay();
    // The lists held: the current one and the one on display.
    int heldLists() const { return m_owned.size(); }
    bool hasSegments() const { return m_current && !m_current->isEmpty(); }
    int currentIndex() const { return m_index; }

    // Flags the piece that second lies in. True when the flagged piece
    // changed.
    bool highlight(int second);

    // The last piece of the leading run of pieces that have started by
    // second; 0 also when the first piece has not started yet. A piece that
    // starts later than the one after it ends the run.
    static int indexForSecond(const Segments &segments, int second);

private:
    // Frees every list that is neither current nor on display.
    void release();

    Segments *m_current = nullptr;
    Segments *m_displayed = nullptr;
    QList<Segments *> m_owned;
    int m_index = -1;
};
