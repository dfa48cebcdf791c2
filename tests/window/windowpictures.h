#pragma once

// What the programs that picture the main window share (not tests): eight
// generated tracks of mixed names in the default list, and the window at
// the pictures' place and size once its first page has loaded.

#include <QApplication>
#include <QElapsedTimer>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include "../support/screenshotsupport.h"
#include "windowtestsupport.h"
#include "window/mainrightwidget.h"

namespace WindowTest {

// What every picture program begins with: the output folder from its
// arguments, the program's look and translation on the application, the
// test world (fake service, store, settings) the pictures are made in, and
// the view settings as a new member has them.
class PictureWorld
{
public:
    PictureWorld(QApplication *app, int argc, char **argv)
        : m_out(Screenshot::outputFolder(argc, argv))
        , m_look(app)
    {
        if (isValid())
            resetSettings();
    }
    // False, with a word on the log, when there is no output folder or the
    // test world did not start; exitCode() is then what main() returns.
    bool isValid() const
    {
        if (m_out.isEmpty())
            return false;
        if (!m_env.isValid()) {
            qWarning("screenshot: the test world did not start");
            return false;
        }
        return true;
    }
    int exitCode() const { return m_out.isEmpty() ? 2 : 1; }
    QString outputFolder() const { return m_out; }
    Environment &env() { return m_env; }

private:
    // The look is set before the world starts, and its translator lives
    // as long as the world.
    struct Look
    {
        explicit Look(QApplication *app) { Screenshot::dressAsProgram(app, &translator); }
        QTranslator translator;
    };
    QString m_out;
    Look m_look;
    Environment m_env;
};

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
