/*
 * Keeps a script's deleteLater() from taking effect by swallowing the deferred delete; a plain
 * delete still works.
 */
#include "webview/dorevapi.h"

#include <QEvent>

DorevApi::DorevApi(QObject *parent)
    : QObject(parent)
{
}

DorevApi::~DorevApi() = default;

void DorevApi::os_foo(QString msg)
{
    Q_UNUSED(msg)
}

bool DorevApi::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        return true;
    return QObject::event(event);
}
