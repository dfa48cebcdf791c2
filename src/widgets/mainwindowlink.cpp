/*
 * Climbs from a widget's parent to the nearest ancestor that also implements the interface,
 * returning null past the top.
 */
#include "widgets/mainwindowlink.h"

QWidget *MainWindowLink::findWidget(const QWidget *from)
{
    for (QWidget *w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (dynamic_cast<MainWindowLink *>(w))
            return w;
    }
    return nullptr;
}

MainWindowLink *MainWindowLink::find(const QWidget *from)
{
    return dynamic_cast<MainWindowLink *>(findWidget(from));
}
