#pragma once

// What the programs that picture the main window share (not tests): eight
// generated tracks of mixed names in the default list, and the window at
// the pictures' place and size once its first page has loaded.

#include <QElapsedTimer>
#include <QtTest>

#include <memory>

#include "windowtestsupport.h"
#include "window/mainrightwidget.h"

namespace WindowTest {

inline bool seedPictureTracks(const Environment &env)
{
    const QStringList names{QStringLiteral("Animals (Martin Garrix Remix)"), QStringLiteral("最美的期待 DJ 版"),
                            QStringLiteral("Faded (Club Mix)"),           QStringLiteral("野狼 Disco 加长版"),
                            QStringLiteral("Tremor 2024 Bootleg"),         QStringLiteral("午夜慢摇 Deep House"),
                            QStringLiteral("Levels (Avicii Edit)"),        QStringLiteral("夜店热播 Electro 串烧")};
    if (seedTracks(env.path() + QStringLiteral("/music"), names, 1, 180.0).size() != names.size()) {
        qWarning("screenshot: could not make the tracks");
        return false;
    }
    return true;
}

inline std::unique_ptr<MainWidget> makePictureWindow()
{
    auto window = makeWindow();
    window->move(30, 30);
    window->resize(1120, 700);
    QElapsedTimer clock;
    clock.start();
    while (!window->rightWidget()->firstPageLoaded() && clock.elapsed() < 15000)
        QTest::qWait(50);
    return window;
}

} // namespace WindowTest
