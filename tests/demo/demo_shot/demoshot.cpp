// Shows the main window the way `make demo` does once the demo account has
// signed in and a demo track plays, and saves a picture of the screen.
//
//   sonvi_demo_screenshot <output folder>
//
// Run under a real X server (scripts/screenshot-demo runs it under Xvfb).
// Writes sonvi-demo.png and sonvi-demo-radio.png (the demo's radio page).
// Not a test.

#include <QApplication>
#include <QTranslator>

#include "../../support/screenshotsupport.h"
#include "../demoworld.h"
#include "player/mediaplayer.h"
#include "soundcore.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = Screenshot::outputFolder(argc, argv);
    if (out.isEmpty())
        return 2;
    QTranslator translator;
    Screenshot::dressAsProgram(&app, &translator);

    DemoWorld demo;
    if (!demo.start()) {
        std::fprintf(stderr, "the demo did not start: %s\n", qPrintable(demo.error()));
        return 1;
    }
    if (!demo.signIn()) {
        std::fprintf(stderr, "the demo account did not sign in\n");
        return 1;
    }
    demo.window()->move(40, 30);
    demo.run(QStringLiteral("document.querySelector('tr[data-track=\"90003\"] button').click()"));
    SoundCore *core = MediaPlayer::instance()->soundCore();
    if (!QTest::qWaitFor([core] { return core->state() == Qmmp::Playing && core->elapsed() >= 2000; }, 30000)) {
        std::fprintf(stderr, "the demo track did not play\n");
        return 1;
    }
    // The page's member strip follows the sign-in within its two seconds.
    const bool greeted = QTest::qWaitFor([&demo] {
        return demo.run(QStringLiteral("document.getElementById('member').textContent")).toString()
            == QStringLiteral("你好，demo");
    }, 10000);
    if (!greeted)
        std::fprintf(stderr, "the page did not greet the member\n");
    bool saved = Screenshot::save(out + QStringLiteral("/sonvi-demo.png"));

    // The radio page of the demo, browsed to from the home page's link.
    demo.run(QStringLiteral("document.querySelector('a[href=\"/txt/dianTai/index.htm\"]').click()"));
    const bool browsed = QTest::qWaitFor([&demo] {
        return demo.run(QStringLiteral("document.querySelectorAll('.station img').length")).toInt() == 3
            && demo.run(QStringLiteral("Array.prototype.every.call(document.querySelectorAll('.station img'),"
                                       " function (i) { return i.complete; })")).toBool();
    }, 20000);
    if (!browsed)
        std::fprintf(stderr, "the radio page did not show\n");
    // Painted and on the X screen before the picture is taken.
    demo.window()->repaint();
    QTest::qWait(300);
    saved = Screenshot::save(out + QStringLiteral("/sonvi-demo-radio.png")) && browsed && saved;
    core->stop();
    return saved ? 0 : 1;
}
