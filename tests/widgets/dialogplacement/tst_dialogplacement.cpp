// Placing a dialog in the middle of the screen: one that fits is centred,
// one larger than the screen (the download dialog on a 600-pixel netbook
// screen) keeps its title band, and with it its close button and the
// place to drag it, on the screen. And bringing a window that sticks out
// of an area back inside it. With two screens: the screen a window is on,
// a dialog centred on the screen of the window it was opened from, and a
// window brought back onto the screens left when one went away.

#include <QtTest>

#include <QDialog>
#include <QScreen>

#include "widgets/dialogplacement.h"
#include "widgets/screenareas.h"

namespace {
// The test platform's one screen, with a second, larger one to its right
// whose usable area leaves a panel at the bottom.
ScreenAreas::Area realScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return {screen->geometry(), screen->availableGeometry()};
}

ScreenAreas::Area secondScreen()
{
    const QRect first = QGuiApplication::primaryScreen()->geometry();
    const QRect whole(first.right() + 1, first.top(), 1024, 768);
    return {whole, whole.adjusted(0, 0, 0, -28)};
}
} // namespace

class tst_DialogPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placesTheDialog_data();
    void placesTheDialog();
    void bringsAWindowInside_data();
    void bringsAWindowInside();
    void findsTheScreenOfAWindow_data();
    void findsTheScreenOfAWindow();
    void keepsAWindowOnTheScreens_data();
    void keepsAWindowOnTheScreens();
    void centresOnTheOpenersScreen_data();
    void centresOnTheOpenersScreen();
    void cleanup();
};

void tst_DialogPlacement::cleanup()
{
    ScreenAreas::setForTest({});
}

void tst_DialogPlacement::placesTheDialog_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fits");

    QTest::newRow("small") << QSize(300, 200) << true;
    QTest::newRow("as wide as the screen") << QSize(-1, 200) << true;
    QTest::newRow("taller than the screen") << QSize(640, 633) << false;
    QTest::newRow("wider than the screen") << QSize(900, 200) << false;
    QTest::newRow("larger both ways") << QSize(1200, 900) << false;
}

void tst_DialogPlacement::placesTheDialog()
{
    QFETCH(QSize, size);
    QFETCH(bool, fits);

    const QScreen *screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const QRect desktop = screen->geometry();
    const QRect usable = screen->availableGeometry();
    if (size.width() < 0)
        size.setWidth(desktop.width());
    // The table's sizes are chosen against the usual 800 x 600 screen of
    // the test platform; they must still mean what their rows say.
    QCOMPARE(size.width() <= desktop.width() && size.height() <= desktop.height(), fits);

    QDialog dialog;
    dialog.setFixedSize(size);
    centreOnDesktop(&dialog);
    const QPoint at = dialog.pos();

    QVERIFY2(usable.contains(at), qPrintable(QStringLiteral("placed at %1,%2 outside %3,%4 %5x%6")
                                                 .arg(at.x()).arg(at.y()).arg(usable.x()).arg(usable.y())
                                                 .arg(usable.width()).arg(usable.height())));
    if (fits) {
        QCOMPARE(at, QPoint(desktop.x() + (desktop.width() - size.width()) / 2,
                            desktop.y() + (desktop.height() - size.height()) / 2));
    } else {
        // The dimension that fits is still centred; the other starts at the
        // screen's edge.
        if (size.width() <= desktop.width())
            QCOMPARE(at.x(), desktop.x() + (desktop.width() - size.width()) / 2);
        else
            QCOMPARE(at.x(), usable.x());
        if (size.height() <= desktop.height())
            QCOMPARE(at.y(), desktop.y() + (desktop.height() - size.height()) / 2);
        else
            QCOMPARE(at.y(), usable.y());
    }
}

void tst_DialogPlacement::bringsAWindowInside_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");

    // An area that does not start at the origin, as a second screen or a
    // screen under a top panel.
    const QRect area(100, 30, 1366, 738);
    QTest::newRow("inside stays") << QRect(300, 100, 1010, 600) << area << QPoint(300, 100);
    QTest::newRow("touching every edge stays") << QRect(100, 30, 1366, 738) << area << QPoint(100, 30);
    QTest::newRow("out at the right") << QRect(1110, 100, 1010, 600) << area << QPoint(456, 100);
    QTest::newRow("out at the bottom") << QRect(300, 500, 1010, 600) << area << QPoint(300, 168);
    QTest::newRow("out at the left and top") << QRect(-500, -40, 1010, 600) << area << QPoint(100, 30);
    QTest::newRow("out at the right and bottom") << QRect(1400, 700, 356, 600) << area << QPoint(1110, 168);
    QTest::newRow("wider than the area") << QRect(900, 100, 1500, 600) << area << QPoint(100, 100);
    QTest::newRow("larger both ways") << QRect(900, 400, 1500, 900) << area << QPoint(100, 30);
    QTest::newRow("no area leaves it") << QRect(1400, 700, 356, 600) << QRect() << QPoint(1400, 700);
}

void tst_DialogPlacement::bringsAWindowInside()
{
    QFETCH(QRect, window);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);

    QCOMPARE(keptInside(window, area), expected);
}

void tst_DialogPlacement::findsTheScreenOfAWindow_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<bool>("onSecond");

    const QRect first = realScreen().geometry;
    const QRect second = secondScreen().geometry;
    QTest::newRow("inside the first") << QRect(first.x() + 10, first.y() + 10, 300, 200) << false;
    QTest::newRow("inside the second") << QRect(second.x() + 10, second.y() + 10, 300, 200) << true;
    QTest::newRow("across, mostly on the first") << QRect(second.x() - 250, 10, 300, 200) << false;
    QTest::newRow("across, mostly on the second") << QRect(second.x() - 50, 10, 300, 200) << true;
    QTest::newRow("beyond the second") << QRect(second.right() + 400, 10, 300, 200) << true;
    QTest::newRow("left of the first") << QRect(first.x() - 900, 10, 300, 200) << false;
    QTest::newRow("below the second") << QRect(second.x() + 10, second.bottom() + 300, 300, 200) << true;
    QTest::newRow("no rectangle: the primary") << QRect() << false;
}

void tst_DialogPlacement::findsTheScreenOfAWindow()
{
    QFETCH(QRect, window);
    QFETCH(bool, onSecond);

    ScreenAreas::setForTest({realScreen(), secondScreen()});
    const ScreenAreas::Area expected = onSecond ? secondScreen() : realScreen();
    QCOMPARE(ScreenAreas::holding(window).geometry, expected.geometry);
    QCOMPARE(ScreenAreas::holding(window).available, expected.available);
}

void tst_DialogPlacement::keepsAWindowOnTheScreens_data()
{
    QTest::addColumn<bool>("secondThere");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QPoint>("expected");

    const QRect first = realScreen().available;
    const QRect second = secondScreen().geometry;
    const QRect onSecond(second.x() + 300, 200, 450, 32);
    QTest::newRow("on the second, both there") << true << onSecond << onSecond.topLeft();
    QTest::newRow("across both, both there") << true << QRect(second.x() - 200, 100, 450, 32)
                                             << QPoint(second.x() - 200, 100);
    QTest::newRow("on the second, second gone") << false << onSecond
                                                << QPoint(first.right() + 1 - 450, 200);
    QTest::newRow("at the second's bottom, second gone")
        << false << QRect(second.right() - 400, second.bottom() - 40, 450, 32)
        << QPoint(first.right() + 1 - 450, first.bottom() + 1 - 32);
    QTest::newRow("across, second gone") << false << QRect(second.x() - 200, 100, 450, 32)
                                         << QPoint(first.right() + 1 - 450, 100);
    QTest::newRow("on the first, second gone") << false << QRect(100, 100, 450, 32) << QPoint(100, 100);
}

void tst_DialogPlacement::keepsAWindowOnTheScreens()
{
    QFETCH(bool, secondThere);
    QFETCH(QRect, window);
    QFETCH(QPoint, expected);

    if (secondThere)
        ScreenAreas::setForTest({realScreen(), secondScreen()});
    else
        ScreenAreas::setForTest({realScreen()});
    QCOMPARE(ScreenAreas::keptOnScreens(window), expected);
}

void tst_DialogPlacement::centresOnTheOpenersScreen_data()
{
    QTest::addColumn<QRect>("opener");
    QTest::addColumn<bool>("onSecond");

    const QRect second = secondScreen().geometry;
    QTest::newRow("opener on the first screen") << QRect(50, 40, 500, 400) << false;
    QTest::newRow("opener on the second screen") << QRect(second.x() + 200, 100, 500, 400) << true;
    QTest::newRow("opener mostly on the second") << QRect(second.x() - 100, 100, 500, 400) << true;
    QTest::newRow("no opener") << QRect() << false;
}

void tst_DialogPlacement::centresOnTheOpenersScreen()
{
    QFETCH(QRect, opener);
    QFETCH(bool, onSecond);

    ScreenAreas::setForTest({realScreen(), secondScreen()});
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    if (opener.isValid()) {
        window.setGeometry(opener);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(window.geometry(), opener);
    }
    QDialog dialog(opener.isValid() ? &window : nullptr);
    dialog.setFixedSize(300, 200);
    centreOnDesktop(&dialog);

    const QRect screen = (onSecond ? secondScreen() : realScreen()).geometry;
    QCOMPARE(dialog.pos(), QPoint(screen.x() + (screen.width() - 300) / 2, screen.y() + (screen.height() - 200) / 2));
}

QTEST_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
