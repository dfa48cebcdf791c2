// Placing a dialog in the middle of the screen: one that fits is centred,
// one larger than the screen (the download dialog on a 600-pixel netbook
// screen) keeps its title band, and with it its close button and the
// place to drag it, on the screen.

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

QTEST_MAIN(tst_DialogPlacement)
#include "tst_dialogplacement.moc"
