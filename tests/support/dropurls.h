#pragma once

#include <QCoreApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QPoint>
#include <QTest>
#include <QUrl>
#include <QWidget>

// Drops urls on widget at a place as a file manager's drag does (a drag
// entering, then the drop, with the actions the source offers and the keys
// held), and checks that both were answered with action, Qt::IgnoreAction
// meaning refused. A failed check leaves a test failure behind
// (QTest::currentTestFailed()).
inline void dropUrls(QWidget *widget, const QPoint &at, const QList<QUrl> &urls, Qt::DropActions offered,
                     Qt::KeyboardModifiers keys, int action)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, offered, &data, Qt::LeftButton, keys);
    QCoreApplication::sendEvent(widget, &drop);

    const bool taken = action != Qt::IgnoreAction;
    QCOMPARE(enter.isAccepted(), taken);
    QCOMPARE(drop.isAccepted(), taken);
    if (taken) {
        QCOMPARE(int(enter.dropAction()), action);
        QCOMPARE(int(drop.dropAction()), action);
    }
}
