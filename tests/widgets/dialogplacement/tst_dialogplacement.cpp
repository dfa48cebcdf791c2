// Placing a dialog in the middle of the screen: one that fits is centred,
// one larger than the screen (the download dialog on a 600-pixel netbook
// screen) keeps its title band, and with it its close button and the
// place to drag it, on the screen. And bringing a window that sticks out
// of an area back inside it.

#include <QtTest>

#include <QDialog>
#include <QScreen>

#include "widgets/dialogplacement.h"

class tst_DialogPlacement : public QObject
{
    Q_OBJECT

private slots:
    void placesTheDialog_data();
    void placesTheDialog();
    void bringsAWindowInside_data();
    void bringsAWindowInside();
};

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

QTEST_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
