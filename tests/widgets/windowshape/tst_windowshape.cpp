#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

#include "widgets/dropshadowdialog.h"
#include "widgets/popupwidget.h"
#include "widgets/translucentwindowmask.h"

// Runs on a private X server (Xvfb) with no compositing manager, where a
// translucent window's transparent pixels show black unless the window is
// shaped to what it paints. The screen itself is read back, as a member
// would see it.
namespace {

const QColor kBelow(200, 40, 40);

// A plain window of one colour the windows under test stand on.
class Ground : public QWidget
{
public:
    Ground()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setGeometry(0, 0, 800, 600);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), kBelow); }
};

// A part of a window in one colour, at the given alpha.
class Patch : public QWidget
{
public:
    Patch(const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// Paints a translucent wash and nothing opaque.
class FaintWindow : public QWidget
{
public:
    FaintWindow()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 60)); }
};

QColor screenPixel(const QPoint &global)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixelColor(0, 0);
}

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

QByteArray describe(const QColor &c)
{
    return c.name().toLatin1();
}

} // namespace

class tst_WindowShape : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup() { TranslucentWindowMask::setShapesNeededForTest(-1); }
    void shadowMarginShowsTheDesktop();
    void roundedCornersShowTheDesktop();
    void resizedDialogIsShapedAgain();
    void windowPaintingNothingOpaqueKeepsItsArea();
    void compositorGivesTheLookBack();
    void openWindowFollowsTheCompositor_data();
    void openWindowFollowsTheCompositor();
    void shapeFollowsPartsShownAndHidden_data();
    void shapeFollowsPartsShownAndHidden();

private:
    Ground m_ground;
};

void tst_WindowShape::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Xvfb runs no compositing manager: the case this is about.
    QVERIFY(TranslucentWindowMask::shapesNeeded());
    qApp->installEventFilter(new TranslucentWindowMask(qApp));
    m_ground.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_ground));
    QTRY_VERIFY(near(screenPixel(QPoint(400, 300)), kBelow));
}

void tst_WindowShape::init()
{
    TranslucentWindowMask::setShapesNeededForTest(-1);
}

void tst_WindowShape::shadowMarginShowsTheDesktop()
{
    DropShadowDialog dialog(nullptr);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint origin = dialog.geometry().topLeft();
    // The body is white; the ten pixels around it are the shadow's, which
    // without a compositor would be black.
    QTRY_VERIFY2(near(screenPixel(origin + QPoint(150, 100)), Qt::white), describe(screenPixel(origin + QPoint(150, 100))));
    for (const QPoint &margin : {QPoint(2, 2), QPoint(150, 4), QPoint(296, 100), QPoint(150, 197)})
        QTRY_VERIFY2(near(screenPixel(origin + margin), kBelow), describe(screenPixel(origin + margin)));
    QCOMPARE(dialog.mask().boundingRect(), QRect(10, 10, 280, 180));
}

void tst_WindowShape::roundedCornersShowTheDesktop()
{
    PopupWidget toast;
    toast.setGeometry(100, 100, 287, 115);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    const QPoint origin = toast.geometry().topLeft();
    QTRY_VERIFY2(near(screenPixel(origin + QPoint(1, 1)), kBelow), describe(screenPixel(origin + QPoint(1, 1))));
    QTRY_VERIFY2(near(screenPixel(origin + QPoint(toast.width() - 2, toast.height() - 2)), kBelow),
                 describe(screenPixel(origin + QPoint(toast.width() - 2, toast.height() - 2))));
    // Its panel is there, in the toast's blue, edge to edge at mid height.
    const QColor middle = screenPixel(origin + QPoint(2, toast.height() / 2));
    QVERIFY2(middle.blue() > 150 && middle.red() < 100, describe(middle));
}

void tst_WindowShape::resizedDialogIsShapedAgain()
{
    DropShadowDialog dialog(nullptr);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.mask().boundingRect(), QRect(10, 10, 280, 180));
    dialog.resize(400, 260);
    QTRY_COMPARE(dialog.mask().boundingRect(), QRect(10, 10, 380, 240));
    const QPoint origin = dialog.geometry().topLeft();
    QTRY_VERIFY2(near(screenPixel(origin + QPoint(395, 200)), kBelow), describe(screenPixel(origin + QPoint(395, 200))));
    QTRY_VERIFY2(near(screenPixel(origin + QPoint(380, 200)), Qt::white), describe(screenPixel(origin + QPoint(380, 200))));
}

void tst_WindowShape::windowPaintingNothingOpaqueKeepsItsArea()
{
    FaintWindow faint;
    faint.setGeometry(100, 100, 200, 100);
    faint.show();
    QVERIFY(QTest::qWaitForWindowExposed(&faint));
    QVERIFY(faint.mask().isEmpty());
    // An opaque window is never touched.
    QWidget plain;
    plain.setGeometry(320, 100, 100, 100);
    plain.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plain));
    QVERIFY(plain.mask().isEmpty());
}

void tst_WindowShape::compositorGivesTheLookBack()
{
    DropShadowDialog dialog(nullptr);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(!dialog.mask().isEmpty());
    // A compositor started since: the next show leaves the shadow whole.
    TranslucentWindowMask::setShapesNeededForTest(0);
    dialog.hide();
    dialog.show();
    QVERIFY(dialog.mask().isEmpty());
    // One that was shaped only by the member's own code is left alone.
    QWidget own;
    own.setAttribute(Qt::WA_TranslucentBackground);
    own.setMask(QRegion(0, 0, 5, 5));
    own.show();
    QCOMPARE(own.mask(), QRegion(0, 0, 5, 5));
}

void tst_WindowShape::openWindowFollowsTheCompositor_data()
{
    QTest::addColumn<bool>("compositorBefore");
    QTest::newRow("compositor stops") << true;
    QTest::newRow("compositor starts") << false;
}

// A compositor started or stopped while a dialog is open: the dialog
// neither keeps a black frame nor stays cut to its body until shown again.
void tst_WindowShape::openWindowFollowsTheCompositor()
{
    QFETCH(bool, compositorBefore);
    TranslucentWindowMask::setShapesNeededForTest(compositorBefore ? 0 : 1);
    DropShadowDialog dialog(nullptr);
    dialog.setGeometry(100, 100, 300, 200);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.mask().isEmpty(), compositorBefore);

    TranslucentWindowMask::setShapesNeededForTest(compositorBefore ? 1 : 0);
    if (compositorBefore) {
        QTRY_COMPARE_WITH_TIMEOUT(dialog.mask().boundingRect(), QRect(10, 10, 280, 180), 10000);
        const QPoint margin = dialog.geometry().topLeft() + QPoint(2, 100);
        QTRY_VERIFY2(near(screenPixel(margin), kBelow), describe(screenPixel(margin)));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(dialog.mask().isEmpty(), 10000);
    }
    QVERIFY(dialog.isVisible());
}

void tst_WindowShape::shapeFollowsPartsShownAndHidden_data()
{
    QTest::addColumn<QRect>("part");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("shownAtFirst");
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<QColor>("expected");
    // A loading cover over the whole dialog, its shadow included, dark
    // enough to count as painted: once it goes, the shadow must not stay
    // black.
    QTest::newRow("cover over the shadow goes") << QRect(0, 0, 300, 200) << QColor(0, 0, 0, 220) << true
                                                << QPoint(3, 100) << kBelow;
    // A part beside the body, shown later, must not be cut away.
    QTest::newRow("part beside the body comes") << QRect(0, 0, 24, 24) << QColor(40, 200, 40) << false
                                                << QPoint(4, 4) << QColor(40, 200, 40);
}

void tst_WindowShape::shapeFollowsPartsShownAndHidden()
{
    QFETCH(QRect, part);
    QFETCH(QColor, colour);
    QFETCH(bool, shownAtFirst);
    QFETCH(QPoint, probe);
    QFETCH(QColor, expected);
    DropShadowDialog dialog(nullptr);
    dialog.setGeometry(100, 100, 300, 200);
    auto *patch = new Patch(colour, &dialog);
    patch->setGeometry(part);
    patch->setVisible(shownAtFirst);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!dialog.mask().isEmpty());

    patch->setVisible(!shownAtFirst);
    const QPoint global = dialog.geometry().topLeft() + probe;
    QTRY_VERIFY2(near(screenPixel(global), expected), describe(screenPixel(global)));
    // The body stays, whatever came or went.
    QTRY_VERIFY2(near(screenPixel(dialog.geometry().topLeft() + QPoint(150, 100)), Qt::white),
                 describe(screenPixel(dialog.geometry().topLeft() + QPoint(150, 100))));
}

// The tests need their own X server; they start one before the application
// connects.
int main(int argc, char **argv)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        qCritical("Xvfb is missing: scripts/install-deps --tests installs it");
        return 1;
    }
    QProcess server;
    server.setProcessChannelMode(QProcess::SeparateChannels);
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server.waitForStarted(30000)) {
        qCritical("Xvfb did not start");
        return 1;
    }
    QByteArray display;
    while (!server.canReadLine() && server.state() != QProcess::NotRunning)
        server.waitForReadyRead(1000);
    display = ":" + server.readLine().trimmed();
    if (display.size() < 2) {
        qCritical("Xvfb gave no display: %s", server.readAllStandardError().constData());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", display);
    qunsetenv("XAUTHORITY");
    int code = 0;
    {
        QApplication app(argc, argv);
        tst_WindowShape test;
        code = QTest::qExec(&test, argc, argv);
    }
    server.terminate();
    server.waitForFinished(10000);
    return code;
}

#include "tst_windowshape.moc"
