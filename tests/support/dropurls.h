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

// The rows of a table of drags that a place taking no files must refuse:
// columns "urls" (QList<QUrl>) and "offered" (int, Qt::DropActions).
inline void addRefusedDropRows()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<int>("offered");
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp3"));
    const QUrl folder = QUrl::fromLocalFile(QStringLiteral("/tmp"));
    const QUrl address(QStringLiteral("http://127.0.0.1/b.mp3"));
    QTest::newRow("a file, copy offered") << QList<QUrl>{file} << int(Qt::CopyAction | Qt::MoveAction);
    QTest::newRow("a file, link offered") << QList<QUrl>{file} << int(Qt::LinkAction);
    QTest::newRow("a folder") << QList<QUrl>{folder} << int(Qt::CopyAction);
    QTest::newRow("an address") << QList<QUrl>{address} << int(Qt::CopyAction);
    QTest::newRow("files and an address") << QList<QUrl>{file, folder, address} << int(Qt::CopyAction);
}
