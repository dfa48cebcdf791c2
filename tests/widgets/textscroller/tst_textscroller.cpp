// The title strip: which text wins, the slow-network notice, the scroll and
// drag offsets, the timer of a hidden strip, and a real track through the
// engine.

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include "../../connectionguard.h"
#include "../../paintrecorder.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "utility/globalvariables.h"
#include "widgets/globalwidgets.h"
#include "widgets/popupwidget.h"
#include "widgets/skin.h"
#include "widgets/textscroller.h"

namespace {

// What the strip shows when no explicit text, buffering text or track title is there to take its
// place.
const QString kWelcome = QStringLiteral("欢迎使用Sonvi。");
const QString kSlowNetwork = QStringLiteral("你当前的网速比较慢，建议暂停一会。");

// Calls the strip's step directly instead of waiting for its timer. The timer still runs, but it
// can fire only when events are processed, so offsets are exact as long as a test does not wait in
// between.
void tick(TextScroller &strip, int times = 1)
{
    for (int i = 0; i < times; ++i)
        QVERIFY(QMetaObject::invokeMethod(&strip, "addOffset"));
}

void sendMouse(QWidget *widget, QEvent::Type type, Qt::MouseButton button, int x)
{
    const QPointF pos(x, 8);
    // Follows Qt's rules for mouse events: on release the button is no longer among the held ones,
    // and a move names no button of its own but carries the held ones. Passing NoButton with a
    // move therefore means plain hovering.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    // Delivered before the call returns, so the caller can check the strip right away.
    QCoreApplication::sendEvent(widget, &event);
}

// What the strip paints, without the window's background.
QImage shownImage(QWidget *widget)
{
    // Starts transparent, and the empty render flags leave out the background and child widgets,
    // so a pixel with alpha above 0 was painted by the widget itself.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Scans column by column from the left, counting faint edge pixels as ink. An empty image gives
// -1, so the checks for a 4 pixel indent compare -1 with 3 and fail rather than pass on nothing.
int firstInkColumn(const QImage &image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
    return -1;
}

} // namespace

// The engine and the notice popup live for the whole run, while bar and strip are rebuilt for each
// test. Most tests imitate the engine by emitting its signals through play(); two let it work on
// real addresses.
class tst_TextScroller : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void startsWithTheWelcome();
    void precedence_data();
    void precedence();
    void slowNetworkNoticeOnTheThirdBuffering();
    void slowNetworkOnlyForStreams_data();
    void slowNetworkOnlyForStreams();
    void scrollOffsets();
    void scrollingIsPainted();
    void scrollStepRepaintsTheTextRowsOnly();
    void dragging_data();
    void dragging();
    void otherButtonsAndStaticTexts();
    void dragOutlivingTheTitle_data();
    void dragOutlivingTheTitle();
    void hiddenStripDoesNotTick();
    void followsARealTrack();

private:
    // A failed check inside it ends just the remaining steps; the calling test goes on with the
    // failure recorded.
    void play(const QStringList &steps);

    std::unique_ptr<EngineTestHome> m_home;
    // Child of the test object, which deletes it.
    SoundCore *m_core = nullptr;
    PopupWidget *m_toast = nullptr;
    std::unique_ptr<QWidget> m_bar;
    // Owned by m_bar as its child widget and replaced together with it.
    TextScroller *m_strip = nullptr;
};

void tst_TextScroller::initTestCase()
{
    ConnectionGuard::install();
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    // Creates the shared Skin up front, before any strip is built.
    Skin::instance();
    m_core = new SoundCore(this);
    m_toast = new PopupWidget;
    // The strip is never handed the popup; the notice reaches it through this global pointer.
    GlobalVariables::g_PopupWidget = m_toast;
}

void tst_TextScroller::cleanupTestCase()
{
    // Cleared before the delete so that the global never points at a destroyed popup.
    GlobalVariables::g_PopupWidget = nullptr;
    delete m_toast;
}

void tst_TextScroller::init()
{
    // Popup and engine survive from the previous test, so a notice or title left over there is
    // removed before the new strip exists.
    m_toast->hide();
    m_core->setMetaData(QString(), QString(), 0, QString());
    // Assigning the new bar destroys the old one and with it the old strip, so no cleanup() is
    // needed between tests.
    m_bar = std::make_unique<QWidget>();
    m_bar->resize(400, 60);
    m_strip = new TextScroller(QStringLiteral("#7fbcbd"), m_bar.get());
    m_strip->setGeometry(30, 20, 300, 25);
    m_bar->show();
    // The timer runs just while the strip can be seen, so tests of ticking need the window on
    // screen first.
    QVERIFY(QTest::qWaitForWindowExposed(m_bar.get()));
}

// Each step: "meta:<name>" (the engine reports a new track), "state:<name>",
// "progress:<n>", "text:<t>" (setText), "clear", "buffer:<t>" (the player
// bar's own buffering text followed by updateText()).
void tst_TextScroller::play(const QStringList &steps)
{
    for (const QString &step : steps) {
        // Takes everything after the first colon, so "buffer:缓冲: 10%" yields "缓冲: 10%" with its
        // own colon intact. A step without a colon gives an empty argument.
        const QString arg = step.section(QLatin1Char(':'), 1);
        if (step.startsWith(QLatin1String("meta:"))) {
            // Stores the data first and signals afterwards, so a listener that reads the engine on
            // the signal finds the new title.
            m_core->setMetaData(arg, QStringLiteral("05:00"), 0, QString());
            emit m_core->metaDataChanged();
        } else if (step.startsWith(QLatin1String("state:"))) {
            // An unknown state name yields -1 and fails here instead of being sent as a state.
            const int value = QMetaEnum::fromType<Qmmp::State>().keyToValue(arg.toLatin1().constData());
            QVERIFY2(value >= 0, qPrintable(step));
            // Only the signal is sent: the engine's own state() does not follow.
            emit m_core->stateChanged(Qmmp::State(value));
        } else if (step.startsWith(QLatin1String("progress:"))) {
            emit m_core->bufferingProgress(arg.toInt());
        } else if (step.startsWith(QLatin1String("text:"))) {
            m_strip->setText(arg);
        } else if (step == QLatin1String("clear")) {
            m_strip->clear();
        } else if (step.startsWith(QLatin1String("buffer:"))) {
            m_strip->setBufferingText(arg);
            m_strip->updateText();
        } else {
            // Catches a misspelt step, which would otherwise be skipped and let a row pass without
            // doing its work.
            QFAIL(qPrintable(step));
        }
    }
}

void tst_TextScroller::startsWithTheWelcome()
{
    QCOMPARE(m_strip->shownText(), kWelcome);
    QVERIFY(!m_strip->isScrolling());
    QVERIFY(!m_strip->isTicking());
    // A static text is drawn into a pixmap of this fixed size, whatever its length; a scrolling
    // title has a width of its own.
    QCOMPARE(m_strip->pixmap().size(), QSize(150, 15));
    // Drawn once, 4 pixels in.
    const QImage shown = shownImage(m_strip);
    QCOMPARE(firstInkColumn(shown), firstInkColumn(m_strip->pixmap().toImage()) + 4);
}

void tst_TextScroller::precedence_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("shown");
    // Also the expected state of the timer, since the strip is visible during these rows.
    QTest::addColumn<bool>("scrolling");

    const QString track = QStringLiteral("Club Mix 2024");
    QTest::newRow("new track scrolls") << QStringList{"state:Buffering", "state:Playing", "meta:" + track} << track << true;
    QTest::newRow("empty track name keeps the welcome") << QStringList{"meta:"} << kWelcome << false;
    // The state alone changes nothing; the title stays until a percentage arrives.
    QTest::newRow("buffering waits for its first value")
        << QStringList{"meta:" + track, "state:Buffering"} << track << true;
    QTest::newRow("buffering progress over the title")
        << QStringList{"meta:" + track, "state:Buffering", "progress:37"} << QStringLiteral("缓冲: 37%") << false;
    QTest::newRow("playing again brings the title back")
        << QStringList{"meta:" + track, "state:Buffering", "progress:37", "state:Playing"} << track << true;
    // Percentages count only between a buffering state and the playing state that ends it, so a
    // late one cannot cover the title.
    QTest::newRow("progress without buffering is not heard") << QStringList{"meta:" + track, "progress:10"} << track << true;
    QTest::newRow("progress after playing is not heard")
        << QStringList{"meta:" + track, "state:Buffering", "state:Playing", "progress:10"} << track << true;
    QTest::newRow("the bar's own buffering text")
        << QStringList{"meta:" + track, "buffer:音乐即将开始，请稍后..."} << QStringLiteral("音乐即将开始，请稍后...") << false;
    // The rows from here on fix the ranking: explicit text, then buffering text, then track title,
    // then the welcome.
    QTest::newRow("explicit text over everything")
        << QStringList{"meta:" + track, "text:暂停", "state:Buffering", "progress:50"} << QStringLiteral("暂停") << false;
    // The percentage is recorded while the explicit text hides it, and comes to light once that
    // text is cleared.
    QTest::newRow("clear shows the buffering text under it")
        << QStringList{"meta:" + track, "text:暂停", "state:Buffering", "progress:50", "clear"} << QStringLiteral("缓冲: 50%")
        << false;
    QTest::newRow("clear shows the title under it") << QStringList{"meta:" + track, "text:暂停", "clear"} << track << true;
    QTest::newRow("stop brings the welcome back") << QStringList{"meta:" + track, "state:Stopped"} << kWelcome << false;
    // Stopping drops the title and any buffering text but leaves an explicit text, so an error
    // message outlives the stop that follows it.
    QTest::newRow("stop keeps an explicit text") << QStringList{"text:出错了", "meta:" + track, "state:Stopped"}
                                                 << QStringLiteral("出错了") << false;
    QTest::newRow("stop while buffering ends the buffering text")
        << QStringList{"meta:" + track, "state:Buffering", "progress:37", "state:Stopped"} << kWelcome << false;
    QTest::newRow("pause and errors change nothing")
        << QStringList{"meta:" + track, "state:Paused", "state:NormalError", "state:FatalError"} << track << true;
}

void tst_TextScroller::precedence()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, shown);
    QFETCH(bool, scrolling);
    play(steps);
    QCOMPARE(m_strip->shownText(), shown);
    QCOMPARE(m_strip->isScrolling(), scrolling);
    QCOMPARE(m_strip->isTicking(), scrolling);
    if (!scrolling)
        QCOMPARE(m_strip->pixmap().size(), QSize(150, 15));
}

void tst_TextScroller::slowNetworkNoticeOnTheThirdBuffering()
{
    // The states below are those of a stream: the engine's address is one.
    m_core->play(QStringLiteral("http://127.0.0.1:1/stream.mp3"));
    // Ends the attempt at once, so no states of the real connection get into the count; the
    // address remains the last one played.
    m_core->stop();
    // Two buffering states with a playing state between them: the count is now 2, and playing does
    // not reset it.
    play({"meta:A", "state:Buffering", "state:Playing", "state:Buffering"});
    QVERIFY(!m_toast->isVisible());
    play({"state:Buffering"});
    QVERIFY(m_toast->isVisible());
    QCOMPARE(m_toast->text(), kSlowNetwork);
    // The shown text does not change with the state alone.
    QCOMPARE(m_strip->shownText(), QStringLiteral("A"));

    // The count starts again: three more for the next notice.
    m_toast->hide();
    play({"state:Buffering", "state:Buffering"});
    QVERIFY(!m_toast->isVisible());
    play({"state:Buffering"});
    QVERIFY(m_toast->isVisible());

    // A new track starts the count at 0.
    m_toast->hide();
    // Four buffering states in all, but the new title after the second sets the count back, so it
    // stands at 2 and no notice may appear.
    play({"state:Buffering", "state:Buffering", "meta:B", "state:Buffering", "state:Buffering"});
    QVERIFY(!m_toast->isVisible());
    play({"state:Buffering"});
    QVERIFY(m_toast->isVisible());
}

// Every track starts with a buffering state, files on disk too; tracks
// that fail never reach a new title, so nothing restarts the count.
void tst_TextScroller::slowNetworkOnlyForStreams_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("notice");
    // m_home can be used here because QtTest runs initTestCase() before it asks for any rows.
    QTest::newRow("missing local files") << m_home->filePath(QStringLiteral("missing.mp3")) << false;
    QTest::newRow("unreadable local files") << "<bad>" << false;
    QTest::newRow("streams that fail") << "http://127.0.0.1:1/gone.mp3" << true;
}

void tst_TextScroller::slowNetworkOnlyForStreams()
{
    QFETCH(QString, address);
    QFETCH(bool, notice);
    // A marker for a file that must exist without being audio: 4096 bytes of x. The QFile is local
    // to this block, so the bytes are written out before playing starts.
    if (address == QLatin1String("<bad>")) {
        address = m_home->filePath(QStringLiteral("bad.mp3"));
        QFile bad(address);
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(4096, 'x'));
    }
    for (int k = 0; k < 3; ++k) {
        // Checked ahead of each attempt, so a notice after the first or second failure is caught
        // as too early.
        QVERIFY(!m_toast->isVisible());
        m_core->play(address);
        // Waits for the engine to fail by itself, processing events meanwhile; its real state
        // signals drive the count here, not play().
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::NormalError, 30000);
    }
    QCOMPARE(m_toast->isVisible(), notice);
    if (notice)
        QCOMPARE(m_toast->text(), kSlowNetwork);
    // The engine is shared, so it is left stopped for the next test.
    m_core->stop();
}

void tst_TextScroller::scrollOffsets()
{
    play({"meta:Deep House"});
    const int w = m_strip->pixmap().width();
    // Wider than a static text, so this really is the pixmap of a scrolling title.
    QVERIFY(w > 150);
    QCOMPARE(m_strip->pixmap().height(), 15);
    QCOMPARE(m_strip->firstOffset(), 0);
    // The title is drawn twice, one pixmap width apart, so that the second copy fills the space
    // the first one leaves.
    QCOMPARE(m_strip->secondOffset(), w);

    tick(*m_strip, 3);
    QCOMPARE(m_strip->firstOffset(), -3);
    QCOMPARE(m_strip->secondOffset(), w - 3);
    // Together with the 3 steps above this makes w steps. An offset of exactly -w is still kept;
    // the jump comes one step later.
    tick(*m_strip, w - 3);
    QCOMPARE(m_strip->firstOffset(), -w);
    tick(*m_strip); // past -W: to the right end
    QCOMPARE(m_strip->firstOffset(), w);
    QCOMPARE(m_strip->secondOffset(), -1);
    // Completes a round of 2w + 1 steps. With w = 200, step 201 puts the first copy at 200 and the
    // second at -1; 200 more bring the first to 0, while the second passes -200 and jumps to 200.
    tick(*m_strip, w);
    QCOMPARE(m_strip->secondOffset(), w); // passed -W one tick ago
    QCOMPARE(m_strip->firstOffset(), 0);

    // Any new rendering starts again at 0.
    QElapsedTimer clock;
    // Started before the offsets are reset, so the measured time is never shorter than the time
    // the text had to move.
    clock.start();
    m_strip->updateText();
    QCOMPARE(m_strip->firstOffset(), 0);
    QCOMPARE(m_strip->secondOffset(), w);

    // And the timer moves it one pixel per 50 ms: a busy machine moves it
    // later, never faster.
    QTRY_VERIFY_WITH_TIMEOUT(m_strip->firstOffset() <= -4, 30000);
    const int moved = -m_strip->firstOffset();
    // An upper bound with one pixel of leeway: after 200 ms at most 200 / 50 + 1 = 5 pixels are
    // accepted.
    QVERIFY2(moved <= clock.elapsed() / 50 + 1, qPrintable(QStringLiteral("%1 px in %2 ms").arg(moved).arg(clock.elapsed())));
    QCOMPARE(m_strip->secondOffset(), m_strip->firstOffset() + w);
}

void tst_TextScroller::scrollingIsPainted()
{
    play({"meta:Progressive Night"});
    m_strip->setText(QString()); // no explicit text: still the title
    // Moves the first copy to -20, which is where the 20 in the comparison below comes from.
    tick(*m_strip, 20);
    const QImage pixmap = m_strip->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shown = shownImage(m_strip);
    // The strip's column x shows the pixmap's column x + 20, over the whole
    // width: the second copy follows the first without a gap.
    int compared = 0;
    for (int x = 0; x < shown.width() && x + 20 < pixmap.width(); ++x) {
        for (int y = 0; y < 15; ++y) {
            // Compares fully opaque and fully clear pixels; half-transparent glyph edges are left
            // out.
            if (qAlpha(pixmap.pixel(x + 20, y)) == 255) {
                QCOMPARE(qAlpha(shown.pixel(x, y)), 255);
                ++compared;
            } else if (qAlpha(pixmap.pixel(x + 20, y)) == 0) {
                QCOMPARE(qAlpha(shown.pixel(x, y)), 0);
            }
        }
    }
    // Without this a blank title would pass, since clear pixels match clear pixels.
    QVERIFY(compared > 20);
}

void tst_TextScroller::scrollStepRepaintsTheTextRowsOnly()
{
    play({"meta:Progressive Night"});
    PaintRecorder recorder(m_strip);
    // The new title repaints the whole strip once.
    QTRY_VERIFY(recorder.paints > 0);
    // Forgets the full repaint of the new title, so the region recorded from here on belongs to
    // scroll steps.
    recorder.clear();
    tick(*m_strip);
    // A step merely requests a repaint, which is carried out when events are processed; hence the
    // wait.
    QTRY_VERIFY(recorder.paints > 0);
    // The line of text is 15 rows high; the strip is 25.
    QCOMPARE(recorder.painted.boundingRect(), QRect(0, 0, 300, 15));
}

void tst_TextScroller::dragging_data()
{
    QTest::addColumn<int>("pressX");
    QTest::addColumn<int>("moveX");
    // The first offset after the move, from -10: first + widths * W.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("widths");

    // 60 - 100 moves the text by -40, from -10 to -50, with no wrap.
    QTest::newRow("to the left") << 100 << 60 << -40 << 0;
    // The move of 30 would put the text at 20, leaving a gap at the left edge, so one width is
    // taken off: 20 - w.
    QTest::newRow("to the right wraps") << 100 << 130 << 30 << -1;
    QTest::newRow("no move at all") << 100 << 100 << 0 << 0;
}

void tst_TextScroller::dragging()
{
    QFETCH(int, pressX);
    QFETCH(int, moveX);
    QFETCH(int, first);
    QFETCH(int, widths);
    play({"meta:Trance Anthems"});
    const int w = m_strip->pixmap().width();
    // Starts from -10 rather than 0 to show that a drag adds to the offset already reached.
    tick(*m_strip, 10);
    QCOMPARE(m_strip->firstOffset(), -10);

    sendMouse(m_strip, QEvent::MouseButtonPress, Qt::LeftButton, pressX);
    // A running timer would add its own steps to the drag.
    QVERIFY(!m_strip->isTicking()); // the text follows the pointer
    sendMouse(m_strip, QEvent::MouseMove, Qt::LeftButton, moveX);
    QCOMPARE(m_strip->firstOffset(), first - 10 + widths * w);
    QCOMPARE(m_strip->secondOffset(), m_strip->firstOffset() + w);

    // Far beyond a whole width it wraps around.
    sendMouse(m_strip, QEvent::MouseMove, Qt::LeftButton, moveX + 2 * w);
    // Two extra widths of pointer travel cancel out, leaving the same offset as before them.
    QCOMPARE(m_strip->firstOffset(), first - 10 + widths * w);

    sendMouse(m_strip, QEvent::MouseButtonRelease, Qt::LeftButton, moveX);
    QVERIFY(m_strip->isTicking()); // scrolling resumes from there
    // Read after the release, so the next check shows one step onwards from wherever the drag
    // ended, not a return to the old place.
    const int dragged = m_strip->firstOffset();
    tick(*m_strip);
    QCOMPARE(m_strip->firstOffset(), dragged - 1);
    // After the release moves no longer drag.
    sendMouse(m_strip, QEvent::MouseMove, Qt::NoButton, moveX + 50);
    QCOMPARE(m_strip->firstOffset(), dragged - 1);
}

void tst_TextScroller::otherButtonsAndStaticTexts()
{
    play({"meta:Trance Anthems"});
    tick(*m_strip, 5);
    sendMouse(m_strip, QEvent::MouseButtonPress, Qt::RightButton, 100);
    // Only the left button takes hold of the text; the right one neither stops the timer nor moves
    // the offset.
    QVERIFY(m_strip->isTicking());
    sendMouse(m_strip, QEvent::MouseMove, Qt::RightButton, 40);
    QCOMPARE(m_strip->firstOffset(), -5);
    sendMouse(m_strip, QEvent::MouseButtonRelease, Qt::RightButton, 40);
    QCOMPARE(m_strip->firstOffset(), -5);
    QVERIFY(m_strip->isTicking());

    // A static text cannot be dragged, and a release does not start a timer.
    m_strip->setText(QStringLiteral("暂停"));
    sendMouse(m_strip, QEvent::MouseButtonPress, Qt::LeftButton, 100);
    sendMouse(m_strip, QEvent::MouseMove, Qt::LeftButton, 40);
    sendMouse(m_strip, QEvent::MouseButtonRelease, Qt::LeftButton, 40);
    QVERIFY(!m_strip->isScrolling());
    QVERIFY(!m_strip->isTicking());
    // Offsets say nothing about a static text, so its place is checked in the painted image: still
    // 4 pixels in.
    QCOMPARE(firstInkColumn(shownImage(m_strip)), firstInkColumn(m_strip->pixmap().toImage()) + 4);
}

void tst_TextScroller::dragOutlivingTheTitle_data()
{
    QTest::addColumn<QStringList>("during");
    // Each row replaces the scrolling title by a static text in another way: the welcome, an
    // explicit text, a buffering text.
    QTest::newRow("the track stops") << QStringList{"state:Stopped"};
    QTest::newRow("an explicit text") << QStringList{"text:暂停"};
    QTest::newRow("buffering") << QStringList{"buffer:缓冲: 10%"};
}

// The title can change under a drag: the moves left of the drag neither
// fail nor disturb the static text that took the title's place.
void tst_TextScroller::dragOutlivingTheTitle()
{
    QFETCH(QStringList, during);
    play({"meta:Trance Anthems"});
    sendMouse(m_strip, QEvent::MouseButtonPress, Qt::LeftButton, 100);
    // Happens between press and release, so the strip still holds a drag that began on the old
    // title.
    play(during);
    QVERIFY(!m_strip->isScrolling());
    sendMouse(m_strip, QEvent::MouseMove, Qt::LeftButton, 40);
    sendMouse(m_strip, QEvent::MouseMove, Qt::LeftButton, 0);
    sendMouse(m_strip, QEvent::MouseButtonRelease, Qt::LeftButton, 0);
    // The release would normally restart the timer; with a static text on show it must not.
    QVERIFY(!m_strip->isTicking());
    QCOMPARE(m_strip->pixmap().size(), QSize(150, 15));
    QCOMPARE(firstInkColumn(shownImage(m_strip)), firstInkColumn(m_strip->pixmap().toImage()) + 4);
}

void tst_TextScroller::hiddenStripDoesNotTick()
{
    play({"meta:Deep House"});
    QVERIFY(m_strip->isTicking());
    // Hiding the parent hides the strip with it; the timer must have stopped by the time hide()
    // returns.
    m_bar->hide();
    QVERIFY(!m_strip->isTicking());
    const int offset = m_strip->firstOffset();
    // Long enough for four steps of 50 ms, had the timer gone on.
    QTest::qWait(200);
    QCOMPARE(m_strip->firstOffset(), offset);

    // A new track while hidden waits for the strip to be seen.
    play({"meta:Another Track"});
    // The new title is taken over, but its timer does not start before the strip is shown.
    QVERIFY(!m_strip->isTicking());
    m_bar->show();
    QVERIFY(m_strip->isTicking());

    // Showing a static text starts nothing.
    m_strip->setText(QStringLiteral("暂停"));
    // Hides the strip itself this time, not the bar, and shows it again to trigger the same start
    // check with a static text.
    m_strip->hide();
    m_strip->show();
    QVERIFY(!m_strip->isTicking());
}

void tst_TextScroller::followsARealTrack()
{
    const QString file = m_home->filePath(QStringLiteral("tone.wav"));
    QVERIFY(ToneFiles::writeWav(file, 2.0));
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    // Unlike play(), no signal is emitted by hand here: the title has to reach the strip through
    // the engine's own signals once it plays the file.
    m_core->setMetaData(QStringLiteral("测试曲目 Tone"), QStringLiteral("00:02"), 1, file);
    QVERIFY(m_core->play(file, false, -1));
    QTRY_COMPARE_WITH_TIMEOUT(m_strip->shownText(), QStringLiteral("测试曲目 Tone"), 30000);
    QVERIFY(m_strip->isScrolling());
    // A real start passes through buffering, and nothing of that may remain beside the title.
    QVERIFY(m_strip->bufferingText().isEmpty());
    m_core->stop();
    // Checked directly after stop() without waiting, so the welcome must be back when that call
    // returns.
    QCOMPARE(m_strip->shownText(), kWelcome);
    QVERIFY(!m_strip->isTicking());
}

QTEST_MAIN(tst_TextScroller)
#include "tst_textscroller.moc"
