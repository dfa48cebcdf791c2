/*
 * Picks the action for a drop from those the source offers, trying copy before link, and ignores
 * the event when neither is there.
 */
#include "widgets/referencedrop.h"

#include <QDropEvent>

bool ReferenceDrop::accept(QDropEvent *event)
{
    const Qt::DropActions offered = event->possibleActions();
    const Qt::DropAction action = offered.testFlag(Qt::CopyAction)   ? Qt::CopyAction
                                  : offered.testFlag(Qt::LinkAction) ? Qt::LinkAction
                                                                     : Qt::IgnoreAction;
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return false;
    }
    // The action is set explicitly because the one proposed by the source may be a move.
    event->setDropAction(action);
    event->accept();
    return true;
}
