/*
 * Reaches the main window without its header: the parent chain is walked for a widget with a known
 * slot, and that widget is then called by slot name. Nothing is cached, so every call searches
 * again.
 */
#include "web/mainwindowlink.h"

#include <QMetaObject>
#include <QWidget>

QObject *MainWindowLink::find(const QWidget *from)
{
    // The walk starts at the parent, so the widget passed in is never its own answer, and a null
    // one finds nothing.
    for (QWidget *w = from ? from->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (w->metaObject()->indexOfSlot("slot_logIned(QString)") >= 0)
            return w;
    }
    return nullptr;
}

bool MainWindowLink::call(const QWidget *from, const char *slot)
{
    QObject *window = find(from);
    return window && QMetaObject::invokeMethod(window, slot, Qt::DirectConnection);
}

bool MainWindowLink::call(const QWidget *from, const char *slot, const QString &argument)
{
    QObject *window = find(from);
    return window && QMetaObject::invokeMethod(window, slot, Qt::DirectConnection, Q_ARG(QString, argument));
}

bool MainWindowLink::connectTo(const QWidget *from, const QObject *sender, const char *signal, const char *slot)
{
    QObject *window = find(from);
    return window && QObject::connect(sender, signal, window, slot);
}
