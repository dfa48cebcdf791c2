#include <QSignalSpy>
#include <QtTest>

#include "../widgettestenv.h"
#include "widgets/playlistslider.h"
#include "widgets/skin.h"

// A slider 118 pixels high has a track of 100, so pixels and values match
// one to one for a maximum of 100.
class tst_PlayListSlider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void knobPlacementAndPicture_data();
    void knobPlacementAndPicture();
    void dragKeepsGrabOffset();
    void dragPastAnEndStopsAtIt_data();
    void dragPastAnEndStopsAtIt();
    void jumpsCentreTheKnob_data();
    void jumpsCentreTheKnob();
    void listCorrectionIsRemembered();
    void fittingListAndTinySlider();

private:
    static void paint(PlayListSlider &s) { s.grab(); }
    // A move with the left button held, straight to the slider (it is not
    // shown, so the window system would not route it).
    static void drag(PlayListSlider &s, int y)
    {
        QMouseEvent event(QEvent::MouseMove, QPointF(4, y), QPointF(s.mapToGlobal(QPoint(4, y))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&s, &event);
    }
    static QImage render(PlayListSlider &s)
    {
        QImage image(s.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        s.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    std::unique_ptr<WidgetTestEnv> m_env;
    Skin *m_skin = nullptr;
};

void tst_PlayListSlider::initTestCase()
{
    m_env.reset(new WidgetTestEnv);
    m_skin = new Skin;
}

void tst_PlayListSlider::cleanupTestCase()
{
    delete m_skin;
}

void tst_PlayListSlider::knobPlacementAndPicture_data()
{
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("knobY");

    QTest::newRow("top") << 0 << 100 << 0;
    QTest::newRow("middle") << 50 << 100 << 50;
    QTest::newRow("bottom") << 100 << 100 << 100;
    QTest::newRow("rounded up") << 1 << 3 << 34; // ceil(100 / 3)
}

void tst_PlayListSlider::knobPlacementAndPicture()
{
    QFETCH(int, pos);
    QFETCH(int, max);
    QFETCH(int, knobY);
    PlayListSlider slider;
    slider.resize(10, 118);
    slider.setPos(pos, max);
    const QImage image = render(slider);
    QCOMPARE(slider.knobPosition(), knobY);

    const QImage normal = m_skin->getButtonPixmap(Skin::ListSliderNormal).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.copy(0, knobY, 8, 18), normal);
    if (knobY > 0)
        QCOMPARE(qAlpha(image.pixel(4, knobY - 1)), 0);

    // While pressed the knob shows the pressed picture.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(4, knobY + 5));
    const QImage pressed = m_skin->getButtonPixmap(Skin::ListSliderPressed).toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(render(slider).copy(0, knobY, 8, 18), pressed);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(4, knobY + 5));
    QCOMPARE(render(slider).copy(0, knobY, 8, 18), normal);
}

void tst_PlayListSlider::dragKeepsGrabOffset()
{
    PlayListSlider slider;
    slider.resize(10, 118);
    slider.setPos(50, 100);
    paint(slider);
    QSignalSpy moved(&slider, &PlayListSlider::sliderMoved);

    // 4 pixels into the knob: no jump, the value stays.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(4, 54));
    QCOMPARE(moved.count(), 0);
    QCOMPARE(slider.value(), 50);

    drag(slider, 74);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.last().at(0).toInt(), 70);
    // The list answers while dragging: stored, but the knob follows the mouse.
    slider.setPos(70, 100);
    paint(slider);
    QCOMPARE(slider.knobPosition(), 70);

    drag(slider, 104); // p = 100, the very bottom
    QCOMPARE(moved.last().at(0).toInt(), 100);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(4, 104));
    QVERIFY(!slider.isPressed());

    // After the release moves do nothing.
    drag(slider, 40);
    QCOMPARE(moved.count(), 2);
}

// A fast drag reaches a point past the end of the track in one move, from
// well inside it: the list goes to its end, as the knob does.
void tst_PlayListSlider::dragPastAnEndStopsAtIt_data()
{
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("value");

    QTest::newRow("past the bottom") << 100 << 130 << 100;
    QTest::newRow("far past the bottom") << 100 << 900 << 100;
    QTest::newRow("past the top") << 100 << 2 << 0;
    QTest::newRow("far past the top") << 100 << -400 << 0;
    QTest::newRow("long list past the bottom") << 19976 << 140 << 19976;
    QTest::newRow("long list past the top") << 19976 << -20 << 0;
}

void tst_PlayListSlider::dragPastAnEndStopsAtIt()
{
    QFETCH(int, max);
    QFETCH(int, y);
    QFETCH(int, value);
    PlayListSlider slider;
    slider.resize(10, 118);
    slider.setPos(max / 2, max);
    paint(slider);
    QSignalSpy moved(&slider, &PlayListSlider::sliderMoved);
    // Grabbed 4 pixels into the knob (at 50), dragged once inside the track.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(4, 54));
    drag(slider, 64);
    QCOMPARE(moved.count(), 1);

    drag(slider, y);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.last().at(0).toInt(), value);
    QCOMPARE(slider.value(), value);
    paint(slider);
    QCOMPARE(slider.knobPosition(), value == 0 ? 0 : 100);
    // Further past the same end: nothing new to tell the list.
    drag(slider, y + (value == 0 ? -10 : 10));
    QCOMPARE(moved.count(), 2);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(4, y));
}

void tst_PlayListSlider::jumpsCentreTheKnob_data()
{
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("value");

    // The knob sits at 50 to 67.
    QTest::newRow("below the knob") << 100 << 91;
    QTest::newRow("above the knob") << 30 << 21;
    QTest::newRow("clamped to the bottom") << 117 << 100;
    QTest::newRow("clamped to the top; 0 was the last value") << 3 << 0;
    QTest::newRow("knob edge is not the knob") << 68 << 59;
}

void tst_PlayListSlider::jumpsCentreTheKnob()
{
    QFETCH(int, y);
    QFETCH(int, value);
    PlayListSlider slider;
    slider.resize(10, 118);
    slider.setPos(50, 100);
    paint(slider);
    QSignalSpy moved(&slider, &PlayListSlider::sliderMoved);

    QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(4, y)); // any button
    QCOMPARE(slider.value(), value);
    QCOMPARE(moved.count(), value == 0 ? 0 : 1);
    // The knob's middle is now under the mouse: moving by n moves by n.
    if (value > 0 && value < 95) {
        drag(slider, y + 5);
        QCOMPARE(moved.last().at(0).toInt(), value + 5);
    }
}

void tst_PlayListSlider::listCorrectionIsRemembered()
{
    PlayListSlider slider;
    slider.resize(10, 118);
    slider.setPos(0, 100);
    paint(slider);
    // The list clamps every request one row lower, answering during the
    // signal; the slider remembers the corrected value as the last one.
    connect(&slider, &PlayListSlider::sliderMoved, &slider, [&slider](int v) { slider.setPos(v - 1, 100); });
    QSignalSpy moved(&slider, &PlayListSlider::sliderMoved);

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(4, 60)); // value 51
    QCOMPARE(moved.count(), 1);
    QCOMPARE(slider.value(), 50);
    drag(slider, 59); // p = 50: equals the corrected value
    QCOMPARE(moved.count(), 1);
    drag(slider, 60); // 51 again: reported
    QCOMPARE(moved.count(), 2);
}

void tst_PlayListSlider::fittingListAndTinySlider()
{
    // A list that fits: no knob, and a press reports nothing new.
    PlayListSlider fits;
    fits.resize(10, 118);
    fits.setPos(0, 0);
    const QImage image = render(fits);
    for (int y = 0; y < image.height(); ++y)
        QCOMPARE(qAlpha(image.pixel(4, y)), 0);
    QSignalSpy fitsMoved(&fits, &PlayListSlider::sliderMoved);
    QTest::mousePress(&fits, Qt::LeftButton, {}, QPoint(4, 60));
    QCOMPARE(fitsMoved.count(), 0);
    QCOMPARE(fits.value(), 0);

    // No track at all: the mouse cannot change the value.
    for (int height : {18, 10}) {
        PlayListSlider tiny;
        tiny.resize(10, height);
        tiny.setPos(3, 10);
        paint(tiny);
        QSignalSpy moved(&tiny, &PlayListSlider::sliderMoved);
        QTest::mousePress(&tiny, Qt::LeftButton, {}, QPoint(4, 30));
        drag(tiny, 40);
        QTest::mouseRelease(&tiny, Qt::LeftButton, {}, QPoint(4, 40));
        QCOMPARE(moved.count(), 0);
        QCOMPARE(tiny.value(), 3);
    }
}

QTEST_MAIN(tst_PlayListSlider)
#include "tst_playlistslider.moc"
