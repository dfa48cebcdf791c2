#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include "../widgettestenv.h"
#include "qmmp.h"
#include "widgets/pixmapwidget.h"
#include "widgets/skin.h"
#include "widgets/timeindicator.h"

namespace {

// Digit d of the test skin is painted in a colour of its own, the blank
// glyph transparent, so the canvas tells which glyph went where.
QColor digitColour(int d)
{
    return QColor(10 + d * 20, 100, 200);
}

// The digit drawn with its left edge at x, -1 for none.
int digitAt(const QImage &image, int x)
{
    const QColor c = image.pixelColor(x + 9, 9);
    if (c.alpha() == 0)
        return -1;
    for (int d = 0; d < 10; ++d)
        if (c == digitColour(d))
            return d;
    return -2;
}

// Reads the five digit places of the canvas: "h" then "mm" "ss".
QString reading(TimeIndicator &indicator)
{
    const QImage image = indicator.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QString text;
    for (int x : {2, 26, 52, 86, 112}) {
        const int d = digitAt(image, x);
        text += d < 0 ? QLatin1Char('_') : QChar('0' + d);
    }
    return text;
}

class ParentCatcher : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

} // namespace

class tst_TimeIndicator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pixmapWidget();
    void drawsDigits_data();
    void drawsDigits();
    void blanksAfterStop();
    void clickFlipsElapsedAndIsKept();
    void followsSkinChange();

private:
    std::unique_ptr<WidgetTestEnv> m_env;
    Skin *m_skin = nullptr;
};

void tst_TimeIndicator::init()
{
    m_env.reset(new WidgetTestEnv);
    const QString dir = m_env->path() + QStringLiteral("/skin");
    QDir().mkpath(dir);
    QImage sheet(209, 19, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    for (int d = 0; d < 10; ++d)
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 19; ++x)
                sheet.setPixelColor(d * 19 + x, y, digitColour(d));
    QVERIFY(sheet.save(dir + QStringLiteral("/numbers.png")));
    QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Skinned/skin_path"), dir);
    m_skin = new Skin;
}

void tst_TimeIndicator::cleanup()
{
    delete m_skin;
    m_env.reset();
}

void tst_TimeIndicator::pixmapWidget()
{
    QWidget parent;
    PixmapWidget widget(&parent);
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    widget.setPixmap(QPixmap::fromImage(picture));
    QCOMPARE(widget.size(), QSize(40, 20));

    // A bigger owner size draws the picture centred.
    widget.setFixedSize(60, 30);
    widget.setPixmap(QPixmap::fromImage(picture));
    QCOMPARE(widget.size(), QSize(60, 30));
    QImage shown(60, 30, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    widget.render(&shown, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(shown.pixelColor(30, 15), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(11, 15).alpha(), 255);
    QCOMPARE(shown.pixelColor(9, 15).alpha(), 0);
    QCOMPARE(shown.pixelColor(30, 4).alpha(), 0);
}

void tst_TimeIndicator::drawsDigits_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("shown");

    QTest::newRow("zero") << 0 << "_0000";
    QTest::newRow("one minute five") << 65 << "_0105";
    QTest::newRow("negative draws zeros") << -5 << "_0000";
    QTest::newRow("99:59, no hundreds glyph") << 5999 << "_9959";
    QTest::newRow("100 minutes") << 6000 << "10000";
    QTest::newRow("minutes wrap at 1000") << 60000 << "00000";
    QTest::newRow("123:45") << 123 * 60 + 45 << "12345";
}

void tst_TimeIndicator::drawsDigits()
{
    QFETCH(int, seconds);
    QFETCH(QString, shown);
    TimeIndicator indicator;
    QCOMPARE(indicator.size(), QSize(130, 26));
    QCOMPARE(reading(indicator), QStringLiteral("_____")); // blank at start
    indicator.setTime(seconds);
    QCOMPARE(indicator.time(), seconds);
    QCOMPARE(reading(indicator), shown);
    // Nothing in the 15-pixel gap between minutes and seconds.
    const QImage image = indicator.pixmap().toImage();
    QCOMPARE(image.pixelColor(78, 9).alpha(), 0);
}

void tst_TimeIndicator::blanksAfterStop()
{
    TimeIndicator indicator;
    indicator.setNeedToShowTime(true);
    indicator.setTime(61);
    indicator.setNeedToShowTime(false);
    QCOMPARE(reading(indicator), QStringLiteral("_0101"));
    // Back within 125 ms: the digits stay.
    indicator.setNeedToShowTime(true);
    QTest::qWait(250);
    QCOMPARE(reading(indicator), QStringLiteral("_0101"));

    indicator.setNeedToShowTime(false);
    QTRY_COMPARE_WITH_TIMEOUT(reading(indicator), QStringLiteral("_____"), 30000);
}

void tst_TimeIndicator::clickFlipsElapsedAndIsKept()
{
    {
        ParentCatcher parent;
        auto *indicator = new TimeIndicator(&parent);
        QCOMPARE(indicator->elapsed(), true); // default of "disp_elapsed"
        indicator->setTime(70);

        // Not showing: a left click changes nothing but reaches the parent.
        QTest::mouseClick(indicator, Qt::LeftButton);
        QCOMPARE(indicator->elapsed(), true);
        QCOMPARE(parent.presses, 1);
        QCOMPARE(parent.releases, 0); // releases stop at the digits

        indicator->setNeedToShowTime(true);
        QTest::mouseClick(indicator, Qt::RightButton);
        QTest::mouseClick(indicator, Qt::MiddleButton);
        QCOMPARE(indicator->elapsed(), true);
        QTest::mouseClick(indicator, Qt::LeftButton);
        QCOMPARE(indicator->elapsed(), false);
        QCOMPARE(parent.presses, 4);
        QCOMPARE(reading(*indicator), QStringLiteral("_0110"));
    }
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Skinned/disp_elapsed")).toBool(), false);
    TimeIndicator next;
    QCOMPARE(next.elapsed(), false);
}

void tst_TimeIndicator::followsSkinChange()
{
    TimeIndicator indicator;
    indicator.setTime(5);
    // Not showing: a new skin leaves the picture as it is.
    m_skin->setSkin(QStringLiteral(":/default"));
    QCOMPARE(reading(indicator), QStringLiteral("_0005"));
    // Showing: redrawn with the new glyphs (none of the test colours).
    indicator.setNeedToShowTime(true);
    m_skin->setSkin(QStringLiteral(":/default"));
    QCOMPARE(indicator.pixmap().size(), QSize(130, 26));
    QVERIFY(reading(indicator) != QStringLiteral("_0005"));
}

QTEST_MAIN(tst_TimeIndicator)
#include "tst_timeindicator.moc"
