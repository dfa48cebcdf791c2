/*
 * Moves piece lists through two pointers and flags the piece being played. Setting, clearing or
 * displaying a list first changes m_current or m_displayed and then calls release(), which frees
 * owned lists that neither pointer names. highlight() turns a second into an index and rewrites
 * the flags only when that index differs from m_index.
 */
#include "player/mixsegmenttracker.h"

#include "service/entity_chunshao.h"

MixSegmentTracker::~MixSegmentTracker()
{
    for (Segments *list : qAsConst(m_owned)) {
        qDeleteAll(*list);
        delete list;
    }
}

void MixSegmentTracker::clear()
{
    m_current = nullptr;
    m_index = -1;
    release();
}

void MixSegmentTracker::setSegments(Segments *segments)
{
    if (!segments)
        segments = new Segments;
    m_owned.append(segments);
    m_current = segments;
    release();
}

MixSegmentTracker::Segments *MixSegmentTracker::segmentsForDisplay()
{
    m_displayed = m_current;
    release();
    return m_displayed;
}

void MixSegmentTracker::release()
{
    // Runs backwards so that removeAt() shifts only entries already visited.
    for (int i = m_owned.size() - 1; i >= 0; --i) {
        Segments *list = m_owned.at(i);
        if (list == m_current || list == m_displayed)
            continue;
        m_owned.removeAt(i);
        qDeleteAll(*list);
        delete list;
    }
}

int MixSegmentTracker::indexForSecond(const Segments &segments, int second)
{
    if (segments.isEmpty())
        return -1;
    int i = 0;
    if (second >= segments.first()->CQsecond.toInt()) {
        // With starts 0, 60 and 120, second 75 stops at index 1 because 120 is still ahead.
        while (i + 1 < segments.size() && segments.at(i + 1)->CQsecond.toInt() <= second)
            ++i;
    }
    return i;
}

bool MixSegmentTracker::highlight(int second)
{
    if (!hasSegments())
        return false;
    const int i = indexForSecond(*m_current, second);
    if (i == m_index)
        return false;
    for (Entity_ChunShao *segment : qAsConst(*m_current))
        segment->current = 0;
    m_current->at(i)->current = 1;
    m_index = i;
    return true;
}
