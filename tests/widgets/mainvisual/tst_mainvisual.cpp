// The spectrum display: its transform, the analyser's bands, falls and
// colours, the oscilloscope, the stored choices, the click cycle and menu,
// a timer that runs only while sound plays into a visible panel, and the
// whole road from a playing tone to the picture.

#include <QActionGroup>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtMath>
#include <QtTest>

#include <complex>
#include <random>

#include "../../connectionguard.h"
#include "../../paintrecorder.h"
#include "qmmp.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "widgets/analyzer.h"
#include "widgets/fft.h"
#include "widgets/mainvisual.h"
#include "widgets/scope.h"
#include "widgets/skin.h"

namespace {

const double kRate = 44100.0;

// A sine whose frequency sits on a bin of the 512-point transform, so that
// its energy stays in that bin.
double binFrequency(int bin)
{
    return bin * kRate / 512.0;
}

QVector<float> sine(double frequency, double amplitude, double phase = 0.0)
{
    QVector<float> block(512);
    for (int i = 0; i < 512; ++i)
        block[i] = float(amplitude * std::sin(phase + 2.0 * M_PI * frequency * i / kRate));
    return block;
}

QVector<float> silence()
{
    return QVector<float>(512, 0.0f);
}

int loudestBand(const QVector<double> &bars)
{
    int best = 0;
    for (int i = 1; i < bars.size(); ++i)
        if (bars.at(i) > bars.at(best))
            best = i;
    return best;
}

QImage drawn(VisualBase &renderer)
{
    QPixmap picture(380, 80);
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        renderer.draw(&painter);
    }
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

QColor visColor(int index)
{
    return Skin::instance()->getVisualColors().at(index);
}

void setSkinned(const QString &key, const QVariant &value)
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Skinned/") + key, value);
}

// The analyser's type, mode and peaks named by the current test row's
// columns "analyzerType", "mode" and "showPeaks", set.
void setAnalyzerLookOfRow()
{
    QFETCH(int, analyzerType);
    QFETCH(int, mode);
    QFETCH(bool, showPeaks);
    setSkinned(QStringLiteral("vis_analyzer_type"), analyzerType);
    setSkinned(QStringLiteral("vis_analyzer_mode"), mode);
    setSkinned(QStringLiteral("vis_show_peaks"), showPeaks);
}

// The line analyser set, and a 20 s steady tone on bin 12 written to
// file: band 9 (x 180 to 190) rises to the top and stays; every other band
// stays below the picture.
bool writeSteadyTone(const QString &file)
{
    setSkinned(QStringLiteral("vis_analyzer_type"), 1);
    return ToneFiles::writeWav(file, 20.0, binFrequency(12), 0.5);
}

QVariant skinned(const QString &key)
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Skinned/") + key);
}

QString checkedData(QActionGroup *group)
{
    QAction *a = group->checkedAction();
    return a ? a->data().toString() : QStringLiteral("none");
}

QActionGroup *groupOf(MainVisual &display, const QString &submenu)
{
    const QList<QAction *> actions = display.menu()->actions();
    for (QAction *a : actions)
        if (a->menu() && a->text() == submenu)
            for (QAction *item : a->menu()->actions())
                if (item->actionGroup())
                    return item->actionGroup();
    return nullptr;
}

QAction *menuItem(MainVisual &display, const QString &text)
{
    const QList<QAction *> actions = display.menu()->actions();
    for (QAction *a : actions)
        if (a->menu())
            for (QAction *item : a->menu()->actions())
                if (item->text() == text)
                    return item;
    return nullptr;
}

bool hasPaint(const QImage &image, int x0, int x1, int y)
{
    for (int x = x0; x <= x1; ++x)
        if (image.pixelColor(x, y).alpha() != 0)
            return true;
    return false;
}

// A ground that changes across its width and height and with its palette,
// as the player bar's picture over the window's skin does.
class GradientGround : public QWidget
{
public:
    // A new picture, as the window's skin: no event tells the widgets on it.
    void setTint(const QColor &tint)
    {
        m_tint = tint;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, m_tint.isValid() ? m_tint : palette().color(QPalette::Window));
        gradient.setColorAt(1, palette().color(QPalette::Highlight));
        painter.fillRect(rect(), gradient);
    }

private:
    QColor m_tint;
};

// A see-through widget painted in one colour: beneath the panel it is part
// of its ground; above it (the position slider's top row) it paints over
// the panel and must not be part of the ground as well.
class Veil : public QWidget
{
public:
    Veil(const QColor &colour, QWidget *parent)
        : QWidget(parent)
        , m_colour(colour)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }

private:
    QColor m_colour;
};

// The player bar in small: a gradient ground, a see-through widget beneath
// the panel (the title strip) and one over its lowest row (the slider).
struct GroundedPanel
{
    GroundedPanel()
    {
        ground.resize(400, 120);
        beneath = new Veil(QColor(255, 255, 255, 60), &ground);
        beneath->setGeometry(30, 40, 300, 25);
        Visual::initialize(&ground, nullptr, "1updateActions()");
        display = new MainVisual(&ground);
        display->setFixedSize(300, 16);
        display->move(30, 56);
        above = new Veil(QColor(0, 0, 255, 90), &ground);
        above->setGeometry(23, 71, 310, 15);
        ground.show();
    }
    // The panel's place as the window shows it; with the sound stopped, its
    // ground alone.
    QImage shown() { return ground.grab(display->geometry()).toImage(); }
    // The same place with the panel taken away.
    QImage bare()
    {
        display->hide();
        const QImage image = ground.grab(display->geometry()).toImage();
        display->show();
        return image;
    }

    GradientGround ground;
    Veil *beneath;
    MainVisual *display;
    Veil *above;
};

// A display on a shown window of its own, at a fixed size when given one;
// null when the window never showed.
MainVisual *showDisplay(QWidget *bar, const QSize &fixedSize = QSize())
{
    Visual::initialize(bar, nullptr, "1updateActions()");
    auto *display = new MainVisual(bar);
    if (fixedSize.isValid())
        display->setFixedSize(fixedSize);
    bar->show();
    return QTest::qWaitForWindowExposed(bar) ? display : nullptr;
}

} // namespace

class tst_MainVisual : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fftMatchesPlainTransform();
    void analyzerFindsTheTone_data();
    void analyzerFindsTheTone();
    void analyzerFallsInSilence();
    void analyzerColours_data();
    void analyzerColours();
    void analyzerSettings_data();
    void analyzerSettings();
    void analyzerPictureIsRowByRow_data();
    void analyzerPictureIsRowByRow();
    void analyzerSaysWhenNothingChanges_data();
    void analyzerSaysWhenNothingChanges();
    void negativeFallsStayInThePicture();
    void scopeTrace();

    void storedChoice_data();
    void storedChoice();
    void clickCycles();
    void rightClickOnlyOpensTheMenu();
    void menuChoiceRebuildsTheDisplay();
    void timerRunsOnlyForSoundAndEyes();
    void stopClearsThePicture();
    void playingToneShowsInItsBand();
    void onlyChangedPixelsAreRepainted();
    void smallPanelShowsTheWholeBar_data();
    void smallPanelShowsTheWholeBar();
    void pauseRestsTheTimer();
    void framesLeaveTheGroundAlone();
    void groundFollowsWhatLiesBeneath_data();
    void groundFollowsWhatLiesBeneath();

private:
    std::unique_ptr<EngineTestHome> m_home;
};

void tst_MainVisual::initTestCase()
{
    ConnectionGuard::install();
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
    Skin::instance();
}

void tst_MainVisual::init()
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.remove(QStringLiteral("Skinned"));
}

void tst_MainVisual::fftMatchesPlainTransform()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    QVector<float> input(512);
    for (float &v : input)
        v = sample(random);

    FftState *state = fft_init();
    QVERIFY(state);
    float power[257];
    fft_perform(input.constData(), power, state);
    fft_close(state);

    for (int k = 0; k <= 256; ++k) {
        std::complex<double> sum = 0;
        for (int n = 0; n < 512; ++n)
            sum += double(input.at(n)) * 32767.0 * std::polar(1.0, -2.0 * M_PI * k * n / 512.0);
        double expected = std::norm(sum);
        if (k == 0 || k == 256)
            expected *= 0.25;
        QVERIFY2(qAbs(power[k] - expected) <= 1e-4 * expected + 1e3,
                 qPrintable(QStringLiteral("bin %1: %2 vs %3").arg(k).arg(power[k]).arg(expected)));
    }
}

void tst_MainVisual::analyzerFindsTheTone_data()
{
    QTest::addColumn<int>("analyzerType");
    QTest::addColumn<int>("bin");
    QTest::addColumn<int>("band");

    // Band i covers amplitudes b(i) to b(i+1) - 1; amplitude j is bin j + 1.
    QTest::newRow("lines, bin 3 (258 Hz)") << 1 << 3 << 2;
    QTest::newRow("lines, bin 12 (1034 Hz)") << 1 << 12 << 9;
    QTest::newRow("lines, bin 60 (5168 Hz)") << 1 << 60 << 14;
    QTest::newRow("lines, bin 150") << 1 << 150 << 18;
    QTest::newRow("dots, bin 12") << 0 << 12 << 11;
    QTest::newRow("dots, bin 90") << 0 << 90 << 64;
}

void tst_MainVisual::analyzerFindsTheTone()
{
    QFETCH(int, analyzerType);
    QFETCH(int, bin);
    QFETCH(int, band);
    setSkinned(QStringLiteral("vis_analyzer_type"), analyzerType);
    mainvisual::Analyzer analyzer;
    QVector<float> block = sine(binFrequency(bin), 0.5);
    QVERIFY(analyzer.process(block.data()));

    const QVector<double> bars = analyzer.bars();
    QCOMPARE(bars.size(), analyzerType == 0 ? 75 : 19);
    QCOMPARE(loudestBand(bars), band);
    QCOMPARE(bars.at(band), 15.0);
    QCOMPARE(analyzer.peaks().at(band), 15.0);
    // A clean tone leaks a little into its neighbours, nothing far away.
    for (int i = 0; i < bars.size(); ++i)
        if (qAbs(i - band) > 3)
            QVERIFY2(bars.at(i) <= 3, qPrintable(QStringLiteral("band %1: %2").arg(i).arg(bars.at(i))));
}

void tst_MainVisual::analyzerFallsInSilence()
{
    mainvisual::Analyzer analyzer;
    QVector<float> tone = sine(binFrequency(12), 0.5);
    analyzer.process(tone.data());
    QCOMPARE(analyzer.bars().at(9), 15.0);

    QVector<float> quiet = silence();
    for (int frame = 1; frame <= 6; ++frame)
        analyzer.process(quiet.data());
    QVERIFY(analyzer.bars().at(9) > 0.0); // 15 - 6 * 2.2 = 1.8
    analyzer.process(quiet.data());
    QCOMPARE(analyzer.bars().at(9), 0.0);

    // The peak falls 0.2 a frame: 75 frames from 15 to 0.
    for (int frame = 8; frame <= 74; ++frame)
        analyzer.process(quiet.data());
    QVERIFY(analyzer.peaks().at(9) > 0.1);
    analyzer.process(quiet.data());
    analyzer.process(quiet.data());
    QVERIFY(analyzer.peaks().at(9) < 1e-9);
    // Nothing is left in the picture: row 0 and a spent peak lie at y = 80.
    const QImage image = drawn(analyzer);
    for (int y = 0; y < 80; ++y)
        QVERIFY(!hasPaint(image, 0, 379, y));
}

void tst_MainVisual::analyzerColours_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("row5");
    QTest::addColumn<int>("row9");

    // A bar of 10 rows (amplitude 18/256 gives level 10).
    QTest::newRow("mode 0: colour by row") << 0 << 17 << 13 << 9;
    QTest::newRow("mode 1: colour by height") << 1 << 12 << 8 << 4;
    QTest::newRow("other: one colour") << 5 << 8 << 8 << 8;
}

void tst_MainVisual::analyzerColours()
{
    QFETCH(int, mode);
    QFETCH(int, row1);
    QFETCH(int, row5);
    QFETCH(int, row9);
    setSkinned(QStringLiteral("vis_analyzer_mode"), mode);
    mainvisual::Analyzer analyzer;
    QVector<float> block = sine(binFrequency(12), 18.0 / 256.0);
    analyzer.process(block.data());
    QCOMPARE(analyzer.bars().at(9), 10.0);

    const QImage image = drawn(analyzer);
    // Band 9 is the line from x 180 to 190; row k at y = 80 - 5k.
    QCOMPARE(image.pixelColor(185, 75), visColor(row1));
    QCOMPARE(image.pixelColor(185, 55), visColor(row5));
    QCOMPARE(image.pixelColor(185, 35), visColor(row9));
    QCOMPARE(image.pixelColor(185, 30), visColor(23)); // the peak covers the top row
    QCOMPARE(image.pixelColor(185, 25).alpha(), 0);
    QCOMPARE(image.pixelColor(195, 75).alpha(), 0); // the gap between bands
}

void tst_MainVisual::analyzerSettings_data()
{
    QTest::addColumn<QVariant>("analyzerType");
    QTest::addColumn<bool>("showPeaks");
    QTest::addColumn<bool>("dots");

    QTest::newRow("defaults") << QVariant() << true << false;
    QTest::newRow("dots") << QVariant(0) << true << true;
    QTest::newRow("unknown type draws lines") << QVariant(7) << true << false;
    QTest::newRow("no peaks") << QVariant(1) << false << false;
}

void tst_MainVisual::analyzerSettings()
{
    QFETCH(QVariant, analyzerType);
    QFETCH(bool, showPeaks);
    QFETCH(bool, dots);
    if (analyzerType.isValid())
        setSkinned(QStringLiteral("vis_analyzer_type"), analyzerType);
    if (!showPeaks)
        setSkinned(QStringLiteral("vis_show_peaks"), false);
    mainvisual::Analyzer analyzer;
    QCOMPARE(analyzer.isDotsMode(), dots);

    QVector<float> tone = sine(binFrequency(12), 0.5);
    analyzer.process(tone.data());
    const int band = loudestBand(analyzer.bars());
    QCOMPARE(analyzer.peaks().at(band), showPeaks ? 15.0 : 0.0);

    const QImage image = drawn(analyzer);
    const int x = dots ? 5 * band : 20 * band;
    QVERIFY(hasPaint(image, x, x, 5));
    if (dots) {
        QCOMPARE(image.pixelColor(x + 2, 5).alpha(), 0); // one point wide
        QCOMPARE(image.pixelColor(x, 7).alpha(), 0);     // 5 pixels between rows
    } else {
        QVERIFY(hasPaint(image, x + 10, x + 10, 5));
    }
}

void tst_MainVisual::analyzerPictureIsRowByRow_data()
{
    QTest::addColumn<int>("analyzerType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("showPeaks");

    QTest::newRow("lines, colour by row") << 1 << 0 << true;
    QTest::newRow("lines, colour by height") << 1 << 1 << true;
    QTest::newRow("lines, one colour, no peaks") << 1 << 5 << false;
    QTest::newRow("dots, colour by row") << 0 << 0 << true;
    QTest::newRow("dots, colour by height, no peaks") << 0 << 1 << false;
    QTest::newRow("dots, one colour") << 0 << 2 << true;
}

// The analyser fills its rows and peaks in as few calls as it can; the
// picture is the one drawing every row and then its peak, band by band,
// gives: a point at (5i, y) or a line from (20i, y) to (20i + 10, y).
void tst_MainVisual::analyzerPictureIsRowByRow()
{
    QFETCH(int, analyzerType);
    QFETCH(int, mode);
    QFETCH(bool, showPeaks);
    setAnalyzerLookOfRow();
    mainvisual::Analyzer analyzer;
    // Noise that grows quieter: bars of every height, falling by fractions
    // of a row, with the peaks left above them or on their top rows.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    QVector<float> block(512);
    for (float loudness : {0.9f, 0.5f, 0.2f, 0.05f}) {
        for (float &v : block)
            v = loudness * sample(random);
        analyzer.process(block.data());
    }

    QPixmap expected(380, 80);
    expected.fill(Qt::transparent);
    {
        QPainter painter(&expected);
        const QVector<double> bars = analyzer.bars();
        const QVector<double> peaks = analyzer.peaks();
        auto strip = [&](int band, int y) {
            if (analyzerType == 0)
                painter.drawPoint(5 * band, y);
            else
                painter.drawLine(20 * band, y, 20 * band + 10, y);
        };
        for (int i = 0; i < bars.size(); ++i) {
            const int whole = int(std::floor(bars.at(i)));
            for (int k = 0; k <= bars.at(i); ++k) {
                const int index = mode == 0 ? 18 - k : mode == 1 ? 3 + whole - k : 18 - whole;
                painter.setPen(visColor(index));
                strip(i, 80 - 5 * k);
            }
            painter.setPen(visColor(23));
            if (showPeaks)
                strip(i, int(80 - 5 * peaks.at(i)));
        }
    }
    const QImage image = drawn(analyzer);
    QVERIFY(hasPaint(image, 0, 379, 75));
    QCOMPARE(image, expected.toImage().convertToFormat(QImage::Format_ARGB32));
}

void tst_MainVisual::analyzerSaysWhenNothingChanges_data()
{
    QTest::addColumn<int>("analyzerType");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("showPeaks");
    QTest::addColumn<double>("falloff");

    QTest::newRow("lines, colour by row") << 1 << 0 << true << 2.2;
    QTest::newRow("lines, colour by height, slow falls") << 1 << 1 << true << 0.3;
    QTest::newRow("dots, one colour, no peaks") << 0 << 2 << false << 2.2;
    QTest::newRow("dots, colour by row, slow falls") << 0 << 0 << true << 0.3;
}

// A block that leaves every column and peak on the rows they were drawn on
// is reported as nothing new, and only such a block: the picture drawn
// after it would be the one drawn before, pixel for pixel.
void tst_MainVisual::analyzerSaysWhenNothingChanges()
{
    QFETCH(double, falloff);
    setAnalyzerLookOfRow();
    setSkinned(QStringLiteral("vis_analyzer_falloff"), falloff);
    mainvisual::Analyzer analyzer;

    // Noise, a held tone, a softer one and silence, long enough for every
    // bar and peak to come to rest.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> level(-0.3f, 0.3f);
    QVector<QVector<float>> blocks;
    for (int i = 0; i < 30; ++i) {
        QVector<float> block(512);
        for (float &sample : block)
            sample = level(random);
        blocks.append(block);
    }
    for (int i = 0; i < 30; ++i)
        blocks.append(sine(binFrequency(12), 0.5, i * 0.7));
    for (int i = 0; i < 30; ++i)
        blocks.append(sine(binFrequency(40), 0.05, i * 0.7));
    for (int i = 0; i < 120; ++i)
        blocks.append(silence());

    QImage last;
    int unchanged = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        const bool changed = analyzer.process(blocks[i].data());
        const QImage image = drawn(analyzer);
        if (last.isNull())
            QVERIFY(changed);
        else
            QVERIFY2(changed == (image != last), qPrintable(QStringLiteral("block %1").arg(i)));
        if (!changed)
            ++unchanged;
        last = image;
    }
    // The held tone and the silence at rest draw nothing new.
    QVERIFY2(unchanged >= 40, qPrintable(QString::number(unchanged)));

    // Cleared, the next block is drawn, whatever it holds.
    analyzer.clear();
    QVERIFY(analyzer.process(silence().data()));
}

void tst_MainVisual::negativeFallsStayInThePicture()
{
    setSkinned(QStringLiteral("vis_analyzer_falloff"), -3.0);
    setSkinned(QStringLiteral("vis_peaks_falloff"), -1.0);
    setSkinned(QStringLiteral("vis_analyzer_mode"), 1);
    mainvisual::Analyzer analyzer;
    QVector<float> tone = sine(binFrequency(12), 18.0 / 256.0);
    for (int i = 0; i < 20; ++i)
        analyzer.process(tone.data());
    for (double bar : analyzer.bars())
        QVERIFY(bar <= 15.0);
    drawn(analyzer); // colour indices stay within the 24 colours
}

void tst_MainVisual::scopeTrace()
{
    mainvisual::Scope scope;
    QCOMPARE(scope.columns(), QVector<int>(76, 5));
    QCOMPARE(scope.kindName(), QStringLiteral("Scope"));

    QVector<float> block(512);
    for (int i = 0; i < 512; ++i)
        block[i] = i < 256 ? 0.45f : -0.9f;
    QVERIFY(scope.process(block.data()));
    const QVector<int> columns = scope.columns();
    // Column i samples index (i + 1) * 1724 / 256.
    QCOMPARE(columns.at(0), 3);   // index 6: 0.45 * 8 = 3.6
    QCOMPARE(columns.at(37), 3);  // index 255
    QCOMPARE(columns.at(38), -4); // index 262: -7.2, limited
    QCOMPARE(columns.at(75), -4); // index 511

    const QImage image = drawn(scope);
    // The flat parts lie at y = 5 * (8 - v): 25 for 3, 60 for -4.
    QCOMPARE(image.pixelColor(50, 25), visColor(21));
    QCOMPARE(image.pixelColor(300, 60), visColor(22));
    for (int y = 0; y < 20; ++y)
        QVERIFY(!hasPaint(image, 0, 379, y));
    for (int y = 61; y < 80; ++y)
        QVERIFY(!hasPaint(image, 0, 379, y));
    QCOMPARE(scope.columns(), QVector<int>(76, 0)); // drawing uses them up
    scope.clear();
    QCOMPARE(scope.columns(), QVector<int>(76, 5));
}

void tst_MainVisual::storedChoice_data()
{
    QTest::addColumn<QVariant>("visType");
    QTest::addColumn<QVariant>("analyzerType");
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<QString>("onOffMark");
    QTest::addColumn<QString>("effectMark");
    QTest::addColumn<int>("storedType");
    QTest::addColumn<QString>("storedVis");

    QTest::newRow("defaults") << QVariant() << QVariant() << "Analyzer" << "Analyzer" << "1" << 1 << "Analyzer";
    QTest::newRow("off") << QVariant("Off") << QVariant(0) << "" << "Off" << "0" << 0 << "Off";
    QTest::newRow("Scope is not stored: off") << QVariant("Scope") << QVariant(1) << "" << "none" << "1" << 1 << "Off";
    QTest::newRow("case matters") << QVariant("analyzer") << QVariant(1) << "" << "none" << "1" << 1 << "Off";
    QTest::newRow("unknown type: no mark, stores 1")
        << QVariant("Analyzer") << QVariant(5) << "Analyzer" << "Analyzer" << "none" << 1 << "Analyzer";
}

void tst_MainVisual::storedChoice()
{
    QFETCH(QVariant, visType);
    QFETCH(QVariant, analyzerType);
    QFETCH(QString, renderer);
    QFETCH(QString, onOffMark);
    QFETCH(QString, effectMark);
    QFETCH(int, storedType);
    QFETCH(QString, storedVis);
    if (visType.isValid())
        setSkinned(QStringLiteral("vis_type"), visType);
    if (analyzerType.isValid())
        setSkinned(QStringLiteral("vis_analyzer_type"), analyzerType);
    {
        MainVisual display;
        QCOMPARE(display.size(), QSize(380, 80));
        QCOMPARE(display.renderer() ? display.renderer()->kindName() : QString(), renderer);
        QCOMPARE(checkedData(groupOf(display, QStringLiteral("频谱开启"))), onOffMark);
        QCOMPARE(checkedData(groupOf(display, QStringLiteral("视觉效果"))), effectMark);
    }
    // The destructor stores the marks.
    QCOMPARE(skinned(QStringLiteral("vis_analyzer_type")).toInt(), storedType);
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), storedVis);
}

void tst_MainVisual::clickCycles()
{
    MainVisual display;
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    QCOMPARE(display.renderer()->kindName(), QStringLiteral("Analyzer"));

    QTest::mouseClick(&display, Qt::LeftButton);
    QCOMPARE(display.renderer()->kindName(), QStringLiteral("Scope"));
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), QStringLiteral("Analyzer"));
    QCOMPARE(checkedData(groupOf(display, QStringLiteral("频谱开启"))), QStringLiteral("Analyzer"));

    QTest::mouseClick(&display, Qt::MiddleButton);
    QVERIFY(!display.renderer());
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), QStringLiteral("Off"));
    QCOMPARE(display.picture().toImage().pixelColor(10, 10).alpha(), 0);

    QTest::mouseClick(&display, Qt::LeftButton);
    QCOMPARE(display.renderer()->kindName(), QStringLiteral("Analyzer"));
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), QStringLiteral("Analyzer"));
    QCOMPARE(checkedData(groupOf(display, QStringLiteral("频谱开启"))), QStringLiteral("Analyzer"));
}

void tst_MainVisual::rightClickOnlyOpensTheMenu()
{
    MainVisual display;
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    VisualBase *before = display.renderer();
    bool opened = false;
    QTimer::singleShot(50, &display, [&] {
        opened = display.menu()->isVisible();
        display.menu()->close();
    });
    QTest::mouseClick(&display, Qt::RightButton);
    QVERIFY(opened);
    QCOMPARE(display.renderer(), before);
    QVERIFY(!skinned(QStringLiteral("vis_type")).isValid()); // nothing stored
}

void tst_MainVisual::menuChoiceRebuildsTheDisplay()
{
    MainVisual display;
    QCOMPARE(display.menu()->actions().size(), 2);
    QAction *dots = menuItem(display, QStringLiteral("点状"));
    QAction *off = menuItem(display, QStringLiteral("关闭"));
    QAction *on = menuItem(display, QStringLiteral("开启"));
    QVERIFY(dots && off && on);
    QVERIFY(menuItem(display, QStringLiteral("线条")));
    // The effect submenu begins with a separator.
    QVERIFY(display.menu()->actions().at(1)->menu()->actions().first()->isSeparator());

    // A submenu's choice reaches the top menu's triggered().
    dots->trigger();
    QCOMPARE(skinned(QStringLiteral("vis_analyzer_type")).toInt(), 0);
    auto *analyzer = dynamic_cast<mainvisual::Analyzer *>(display.renderer());
    QVERIFY(analyzer);
    QVERIFY(analyzer->isDotsMode());

    off->trigger();
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), QStringLiteral("Off"));
    QVERIFY(!display.renderer());
    QVERIFY(on->actionGroup()->isExclusive());
    QVERIFY(!on->isChecked());

    on->trigger();
    QCOMPARE(skinned(QStringLiteral("vis_type")).toString(), QStringLiteral("Analyzer"));
    QVERIFY(display.renderer());
}

void tst_MainVisual::timerRunsOnlyForSoundAndEyes()
{
    QWidget bar;
    auto *display = new MainVisual(&bar);
    // Made, not shown, no sound: nothing ticks (readSettings used to start it).
    QVERIFY(!display->isRefreshing());
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QVERIFY(!display->isRefreshing()); // no sound yet

    display->start();
    QVERIFY(display->isRefreshing());
    display->hide();
    QVERIFY(!display->isRefreshing());
    // A menu choice or a click while hidden installs a renderer but no timer.
    menuItem(*display, QStringLiteral("线条"))->trigger();
    QVERIFY(!display->isRefreshing());
    display->show();
    QVERIFY(display->isRefreshing());

    // A window hidden as a whole counts as hidden.
    bar.hide();
    QVERIFY(!display->isRefreshing());
    bar.show();
    QVERIFY(display->isRefreshing());

    display->stop();
    QVERIFY(!display->isRefreshing());
    QTest::mouseClick(display, Qt::LeftButton); // a new renderer without sound
    QVERIFY(!display->isRefreshing());
    display->start();
    QVERIFY(display->isRefreshing());
    QTest::mouseClick(display, Qt::LeftButton); // off
    QVERIFY(!display->isRefreshing());
    display->stop();
}

void tst_MainVisual::stopClearsThePicture()
{
    setSkinned(QStringLiteral("vis_analyzer_type"), 1);
    MainVisual display;
    display.show();
    QVERIFY(QTest::qWaitForWindowExposed(&display));
    display.start();
    auto *analyzer = dynamic_cast<mainvisual::Analyzer *>(display.renderer());
    QVERIFY(analyzer);
    QVector<float> tone = sine(binFrequency(12), 0.5);
    analyzer->process(tone.data());
    QCOMPARE(analyzer->bars().at(9), 15.0);

    display.stop();
    QCOMPARE(analyzer->bars(), QVector<double>(19, 0.0));
    QCOMPARE(analyzer->peaks(), QVector<double>(19, 0.0));
    const QImage picture = display.picture().toImage();
    QCOMPARE(picture.size(), QSize(380, 80));
    QCOMPARE(picture.pixelColor(185, 40).alpha(), 0);
}

void tst_MainVisual::playingToneShowsInItsBand()
{
    const QString file = m_home->filePath(QStringLiteral("tone.wav"));
    // A tone on bin 12 of the transform: band 9 of the line analyser.
    QVERIFY(ToneFiles::writeWav(file, 3.0, binFrequency(12), 0.5));
    SoundCore core;
    QWidget bar;
    Visual::initialize(&bar, nullptr, "1updateActions()");
    auto *display = new MainVisual(&bar);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    Visual::add(display);

    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(display->isRunning(), 30000);
    QVERIFY(display->isRefreshing());

    // Band 9 is the line from x 180 to 190: its top rows light up; a band
    // far away (x 320 to 330) stays dark above its lowest rows.
    QTRY_VERIFY_WITH_TIMEOUT(hasPaint(display->picture().toImage(), 180, 190, 10), 30000);
    QImage image = display->picture().toImage();
    QVERIFY(!hasPaint(image, 320, 330, 40));
    QVERIFY(!hasPaint(image, 0, 20, 40));
    auto *analyzer = dynamic_cast<mainvisual::Analyzer *>(display->renderer());
    QVERIFY(analyzer);
    QCOMPARE(loudestBand(analyzer->bars()), 9);
    // The widget shows its picture.
    const QImage shown = display->grab().toImage();
    QVERIFY(hasPaint(shown, 180, 190, 10));

    // Hidden: no more frames.
    display->hide();
    QVERIFY(!display->isRefreshing());
    const QImage frozen = display->picture().toImage();
    QTest::qWait(200);
    QCOMPARE(display->picture().toImage(), frozen);
    display->show();
    QVERIFY(display->isRefreshing());

    // The end of the sound stops the display and clears its picture.
    core.stop();
    QVERIFY(!display->isRunning());
    QVERIFY(!display->isRefreshing());
    QVERIFY(!hasPaint(display->picture().toImage(), 0, 379, 10));
    Visual::remove(display);
}

void tst_MainVisual::onlyChangedPixelsAreRepainted()
{
    const QString file = m_home->filePath(QStringLiteral("steady.wav"));
    QVERIFY(writeSteadyTone(file));
    SoundCore core;
    QWidget bar;
    MainVisual *display = showDisplay(&bar);
    QVERIFY(display);
    auto *timer = display->findChild<QTimer *>();
    QVERIFY(timer);
    PaintRecorder recorder(display);
    Visual::add(display);

    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(display->isRefreshing(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(hasPaint(display->picture().toImage(), 180, 190, 10) && recorder.paints > 0, 10000);
    // The band's column is all that was repainted while the tone rose.
    QVERIFY2(QRect(180, 0, 11, 80).contains(recorder.painted.boundingRect()),
             qPrintable(QStringLiteral("repainted %1,%2 %3x%4")
                            .arg(recorder.painted.boundingRect().x())
                            .arg(recorder.painted.boundingRect().y())
                            .arg(recorder.painted.boundingRect().width())
                            .arg(recorder.painted.boundingRect().height())));

    // Held, the note draws the same frame tick after tick: nothing repaints.
    recorder.clear();
    QSignalSpy ticks(timer, &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 20, 20000);
    QVERIFY(core.state() == Qmmp::Playing);
    QCOMPARE(recorder.paints, 0);

    core.stop();
    Visual::remove(display);
}

void tst_MainVisual::smallPanelShowsTheWholeBar_data()
{
    QTest::addColumn<int>("height");
    QTest::newRow("half-height panel") << 50;
    QTest::newRow("the player bar's low band") << 16;
}

// The player bar's panel is smaller than the picture: a tone's bar shows
// there from its foot up, not only the top of it that fits, and as solid
// as in the picture, not thinned to a haze by the squeeze.
void tst_MainVisual::smallPanelShowsTheWholeBar()
{
    QFETCH(int, height);
    setSkinned(QStringLiteral("vis_analyzer_type"), 1);
    const QString file = m_home->filePath(QStringLiteral("high.wav"));
    // Bin 150 lands in band 18, x 360 to 370 of the picture: past the
    // panel's 300 pixels unless the picture is fitted into it.
    QVERIFY(ToneFiles::writeWav(file, 20.0, binFrequency(150), 0.5));
    SoundCore core;
    QWidget bar;
    MainVisual *display = showDisplay(&bar, QSize(300, height));
    QVERIFY(display);
    Visual::add(display);

    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(hasPaint(display->picture().toImage(), 360, 370, 75), 20000);
    // In the panel the band lies at x 284 to 292, its lowest step (row 75
    // of the picture) near the panel's foot.
    const int foot = 75 * height / 80 - 2;
    auto footShown = [display, foot](int x0, int x1) {
        // As solid as the bar's foot in the picture: a haze would be mostly
        // the ground beneath (the panel paints that too, once it keeps it).
        const QColor foot75 = display->picture().toImage().pixelColor(365, 75);
        if (foot75.alpha() < 200)
            return false;
        QImage shown(display->size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        display->render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
        for (int y = foot; y < shown.height(); ++y) {
            for (int x = x0; x <= x1; ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.alpha() >= 200 && qAbs(c.red() - foot75.red()) <= 40 && qAbs(c.green() - foot75.green()) <= 40
                    && qAbs(c.blue() - foot75.blue()) <= 40)
                    return true;
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(footShown(282, 294), 20000);

    core.stop();
    Visual::remove(display);
}

void tst_MainVisual::pauseRestsTheTimer()
{
    const QString file = m_home->filePath(QStringLiteral("paused.wav"));
    QVERIFY(writeSteadyTone(file));
    SoundCore core;
    QWidget bar;
    MainVisual *display = showDisplay(&bar);
    QVERIFY(display);
    auto *timer = display->findChild<QTimer *>();
    QVERIFY(timer);
    Visual::add(display);

    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(display->isRefreshing(), 10000);
    QCOMPARE(timer->interval(), 25);
    QTRY_VERIFY_WITH_TIMEOUT(hasPaint(display->picture().toImage(), 180, 190, 10), 10000);

    // Paused, no samples flow: no tick either, and the bars stay shown.
    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Paused, 10000);
    QVERIFY(display->isRunning());
    QVERIFY(!display->isRefreshing());
    QVERIFY(hasPaint(display->picture().toImage(), 180, 190, 10));

    // Going on, the frames come every 25 ms again.
    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Playing, 10000);
    QVERIFY(display->isRefreshing());
    QCOMPARE(timer->interval(), 25);
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(ticks.wait(5000));

    // A pause while the panel is hidden does not start it when shown.
    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Paused, 10000);
    display->hide();
    display->show();
    QVERIFY(!display->isRefreshing());

    core.stop();
    QVERIFY(!display->isRefreshing());
    Visual::remove(display);
}

// The panel paints its frames over a copy of what lies beneath it: a frame
// repaints the panel and what is stacked above it, never the widgets
// beneath, and the copy is exactly what they paint there.
void tst_MainVisual::framesLeaveTheGroundAlone()
{
    const QString file = m_home->filePath(QStringLiteral("noise.wav"));
    QVERIFY(ToneFiles::writePinkNoise(file, 20.0));
    SoundCore core;
    GroundedPanel bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.ground));
    PaintRecorder groundPaints(&bar.ground);
    PaintRecorder beneathPaints(bar.beneath);
    PaintRecorder panelPaints(bar.display);
    Visual::add(bar.display);

    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(bar.display->isRefreshing() && bar.display->hasGround(), 20000);
    groundPaints.clear();
    beneathPaints.clear();
    panelPaints.clear();
    QTRY_VERIFY_WITH_TIMEOUT(panelPaints.paints >= 40, 20000);
    QVERIFY(core.state() == Qmmp::Playing);
    QCOMPARE(groundPaints.paints, 0);
    QCOMPARE(beneathPaints.paints, 0);

    // Paused on a frame, the panel shows its ground and over it the whole
    // picture folded to its 16 rows (each the brightest of the five picture
    // rows it stands for) and fitted to its width, smoothed. The panel's
    // lowest row lies under the widget above it and is left out.
    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Paused, 10000);
    const QImage picture = bar.display->picture().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage folded(picture.width(), 16, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < picture.width(); ++x) {
            QRgb best = picture.pixel(x, r * 5);
            for (int y = r * 5 + 1; y < r * 5 + 5; ++y)
                if (qAlpha(picture.pixel(x, y)) > qAlpha(best))
                    best = picture.pixel(x, y);
            folded.setPixel(x, r, best);
        }
    }
    QImage expected = bar.bare();
    {
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, 300, 16), folded);
    }
    const QImage shown = bar.shown();
    QCOMPARE(shown.copy(0, 0, 300, 15), expected.copy(0, 0, 300, 15));
    // The frames repainted only what they changed; all together they left
    // on the screen what a whole repaint shows. (A smoothed part starts its
    // sampling where the part starts: a channel may be one step off.)
    const QRect place = bar.display->geometry();
    const QImage screen = bar.ground.screen()
                              ->grabWindow(bar.ground.winId(), place.x(), place.y(), place.width(), place.height())
                              .toImage()
                              .convertToFormat(shown.format());
    QCOMPARE(screen.size(), shown.size());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QColor a = screen.pixelColor(x, y);
            const QColor b = shown.pixelColor(x, y);
            QVERIFY2(qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 && qAbs(a.blue() - b.blue()) <= 1,
                     qPrintable(QStringLiteral("at %1,%2 the screen shows %3, a repaint %4")
                                    .arg(x).arg(y).arg(a.name(), b.name())));
        }
    }

    core.stop();
    const QImage cleared = bar.display->picture().toImage();
    for (int y = 0; y < cleared.height(); ++y)
        QVERIFY(!hasPaint(cleared, 0, cleared.width() - 1, y));
    QCOMPARE(bar.shown(), bar.bare());
    Visual::remove(bar.display);
}

void tst_MainVisual::groundFollowsWhatLiesBeneath_data()
{
    QTest::addColumn<int>("change");
    QTest::newRow("parent resized") << 0;
    QTest::newRow("parent recoloured") << 1;
    QTest::newRow("panel moved") << 2;
    QTest::newRow("window picture changed") << 3;
}

// Whatever changes the ground beneath the panel shows at the next frame.
void tst_MainVisual::groundFollowsWhatLiesBeneath()
{
    QFETCH(int, change);
    const QString file = m_home->filePath(QStringLiteral("noise.wav"));
    QVERIFY(ToneFiles::writePinkNoise(file, 20.0));
    SoundCore core;
    GroundedPanel bar;
    QVERIFY(QTest::qWaitForWindowExposed(&bar.ground));
    Visual::add(bar.display);
    QVERIFY(core.play(file, false, -1));
    QTRY_VERIFY_WITH_TIMEOUT(bar.display->isRefreshing() && bar.display->hasGround(), 20000);

    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Paused, 10000);
    const QImage before = bar.bare();
    QPalette palette = bar.ground.palette();
    switch (change) {
    case 0:
        bar.ground.resize(700, 300);
        break;
    case 1:
        palette.setColor(QPalette::Highlight, QColor(200, 30, 30));
        bar.ground.setPalette(palette);
        break;
    case 2:
        bar.display->move(50, 50);
        break;
    default:
        // The window's own picture is the owner's to announce.
        bar.ground.setTint(QColor(20, 160, 60));
        MainVisual::refreshGrounds(&bar.ground);
        break;
    }
    QVERIFY(bar.bare() != before);
    core.pause();
    QTRY_COMPARE_WITH_TIMEOUT(core.state(), Qmmp::Playing, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(bar.display->hasGround(), 10000);
    core.stop();
    QCOMPARE(bar.shown(), bar.bare());
    Visual::remove(bar.display);
}

QTEST_MAIN(tst_MainVisual)
#include "tst_mainvisual.moc"
