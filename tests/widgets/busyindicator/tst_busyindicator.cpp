/*
 * Checks a turning spinner and a dark box that covers its parent while something loads. The
 * spinner is judged by its angle, which advances while the event loop runs, and by the pixels it
 * paints. The box is judged by its size, parent and place among the page's children while the page
 * is resized or gains widgets. Painting is checked on images made without a background, so a blank
 * widget leaves no pixels.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "../../connectionguard.h"
#include "widgets/qlightboxwidget.h"
#include "widgets/qprogressindicator.h"

namespace {

// Passing empty render flags leaves out the window background and the children, both of which
// render() draws by default. What remains on the transparent image is the widget's own painting.
QImage renderBare(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Counts even the faintest pixel, so a result of 0 means that nothing at all was painted.
int paintedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

} // namespace

class tst_BusyIndicator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void spinnerTurns();
    void spinnerPaintsOnlyWhileTurning();
    void spinnerProperties();
    void lightBoxCoversItsParent();
    void lightBoxStaysOnTop();
    void lightBoxOnTheTopLevel();
};

void tst_BusyIndicator::spinnerTurns()
{
    QProgressIndicator spinner;
    QCOMPARE(spinner.sizeHint(), QSize(20, 20));
    QCOMPARE(spinner.heightForWidth(33), 33);
    QCOMPARE(spinner.focusPolicy(), Qt::NoFocus);
    QVERIFY(!spinner.isAnimated());

    spinner.startAnimation();
    QVERIFY(spinner.isAnimated());
    // No events are processed between the start and this line, so the first step cannot have
    // happened yet.
    QCOMPARE(spinner.angle(), 0);
    // 30 degrees every 40 ms.
    QTRY_VERIFY_WITH_TIMEOUT(spinner.angle() >= 90, 30000);
    // The angle moves in whole steps, so whichever moment the wait above ends at, it is a multiple
    // of 30.
    QVERIFY(spinner.angle() % 30 == 0);

    // Starting again only resets the angle; stopping stops the turning.
    spinner.startAnimation();
    // The angle had reached at least 90 before the restart, so a smaller value shows that it was
    // reset.
    QVERIFY(spinner.angle() < 90);
    spinner.stopAnimation();
    QVERIFY(!spinner.isAnimated());
    const int stoppedAt = spinner.angle();
    // At 40 ms a step, this wait would leave room for three more steps if the timer were still
    // running.
    QTest::qWait(150);
    QCOMPARE(spinner.angle(), stoppedAt);
}

void tst_BusyIndicator::spinnerPaintsOnlyWhileTurning()
{
    QProgressIndicator spinner;
    spinner.resize(40, 40);
    QCOMPARE(paintedPixels(renderBare(spinner)), 0); // stopped: blank though visible

    spinner.startAnimation();
    const QImage turning = renderBare(spinner);
    QVERIFY(paintedPixels(turning) > 40);
    // The leading capsule points up, opaque amber; the one behind it
    // (30 degrees back, counter-clockwise) is fainter.
    const QColor lead = turning.pixelColor(19, 4);
    QCOMPARE(lead.alpha(), 255);
    // A QColor made from an rgb value ignores its alpha, so this compares red, green and blue
    // only; the opacity is checked above.
    QCOMPARE(QColor(lead.rgb()), QColor(241, 181, 36));
    const int behind = turning.pixelColor(12, 7).alpha();
    QVERIFY2(behind > 150 && behind < 255, qPrintable(QString::number(behind)));

    spinner.stopAnimation();
    QCOMPARE(paintedPixels(renderBare(spinner)), 0);
    // With this set, a spinner that has stopped paints its capsules instead of staying blank.
    spinner.setDisplayedWhenStopped(true);
    QVERIFY(paintedPixels(renderBare(spinner)) > 40);
}

void tst_BusyIndicator::spinnerProperties()
{
    QProgressIndicator spinner;
    QCOMPARE(spinner.property("delay").toInt(), 40);
    // setProperty() returns true only for a property declared in the class, so this also proves
    // that "delay" is one and that it reaches animationDelay().
    QVERIFY(spinner.setProperty("delay", 80));
    QCOMPARE(spinner.animationDelay(), 80);
    spinner.startAnimation();
    // Changing the delay of a turning spinner must not stop it.
    spinner.setAnimationDelay(20);
    QVERIFY(spinner.isAnimated());

    // The colour is kept but the capsules stay amber.
    spinner.resize(40, 40);
    spinner.setColor(Qt::blue);
    QCOMPARE(spinner.color(), QColor(Qt::blue));
    const QColor lead = renderBare(spinner).pixelColor(19, 4);
    QCOMPARE(QColor(lead.rgb()), QColor(241, 181, 36));
}

void tst_BusyIndicator::lightBoxCoversItsParent()
{
    QWidget page;
    page.resize(300, 200);
    auto *box = new QLightBoxWidget(&page);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Showing a parent normally shows its children too; the box has to stay hidden until it is
    // asked for.
    QVERIFY(box->isHidden());

    box->show();
    QCOMPARE(box->geometry(), QRect(0, 0, 300, 200));
    const QImage image = renderBare(*box);
    // The box paints black at alpha 220 of 255, so the page shines through faintly.
    QCOMPARE(image.pixelColor(150, 100), QColor(0, 0, 0, 220));

    // A visible box follows its parent's size at once.
    page.resize(400, 250);
    QCOMPARE(box->size(), QSize(400, 250));
    // A hidden one only when it is shown next.
    box->hide();
    page.resize(350, 220);
    QCOMPARE(box->size(), QSize(400, 250));
    box->show();
    // The box missed the resize from 400x250 to 350x220 while hidden, so show() itself has to
    // fetch the parent's size.
    QCOMPARE(box->size(), QSize(350, 220));
}

void tst_BusyIndicator::lightBoxStaysOnTop()
{
    QWidget page;
    page.resize(300, 200);
    auto *box = new QLightBoxWidget(&page);
    auto *label = new QLabel(QStringLiteral("loading"), box);
    Q_UNUSED(label);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    box->show();
    QVERIFY(box->isVisible());

    // A widget added to the page later goes below the box, and the box is
    // hidden until shown again.
    auto *late = new QLabel(QStringLiteral("late"), &page);
    Q_UNUSED(late);
    // Children are stacked in list order with the last one on top, so the box has to move behind
    // the newcomer in the list to stay above it.
    QCOMPARE(page.children().last(), box);
    QVERIFY(box->isHidden());
    QCOMPARE(box->parentWidget(), &page);
    box->show();
    QCOMPARE(page.childAt(150, 100) == late, false);
}

// With true as the second argument the box climbs from inner past middle and attaches to the
// window, so it covers all of it.
void tst_BusyIndicator::lightBoxOnTheTopLevel()
{
    QWidget window;
    auto *middle = new QWidget(&window);
    auto *inner = new QWidget(middle);
    window.resize(500, 300);
    // Declared after the window, the box is destroyed first and leaves its parent's child list, so
    // the window does not delete it a second time.
    QLightBoxWidget box(inner, true);
    QCOMPARE(box.parentWidget(), &window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box.show();
    QCOMPARE(box.size(), QSize(500, 300));
}

QTEST_MAIN(tst_BusyIndicator)
#include "tst_busyindicator.moc"
