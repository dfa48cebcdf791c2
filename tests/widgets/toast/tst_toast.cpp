#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "../../connectionguard.h"
#include "widgets/popupwidget.h"

class tst_Toast : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ConnectionGuard::install(); }
    void construction();
    void hidesAfterTwoSeconds();
    void newNoticeRestartsTheTime();
    void clickHides();
    void textIsPlainAndNeverWrapped_data();
    void textIsPlainAndNeverWrapped();
    void placedBelowTheCentre();
    void panelPicture();
};

void tst_Toast::construction()
{
    PopupWidget toast;
    QVERIFY(!toast.isVisible());
    QVERIFY(toast.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(toast.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!toast.testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(toast.size(), QSize(290, 118));
    QCOMPARE(toast.windowOpacity(), 0.8);
    QCOMPARE(toast.iconLabel()->size(), QSize(32, 32));
    QVERIFY(toast.hideTimer()->isSingleShot());
    QCOMPARE(toast.hideTimer()->interval(), 2000);
}

void tst_Toast::hidesAfterTwoSeconds()
{
    PopupWidget toast;
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("音乐已收藏."));
    QVERIFY(toast.isVisible());
    QCOMPARE(toast.text(), QStringLiteral("音乐已收藏."));
    QCOMPARE(toast.textLabel()->styleSheet(), QStringLiteral("color:white;font-weight:bold;"));

    // The hide timer (2000 ms, checked above) hides it: never sooner, and a
    // busy machine only later.
    QVERIFY(toast.hideTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
}

void tst_Toast::newNoticeRestartsTheTime()
{
    PopupWidget toast;
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    toast.showMetaData(QStringLiteral("first"));
    // Most of the first notice's time has run.
    QTRY_VERIFY_WITH_TIMEOUT(sinceFirst.elapsed() >= 1500, 30000);
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("second"));
    QCOMPARE(toast.text(), QStringLiteral("second"));
    QVERIFY(toast.isVisible());
    // Hidden a full 2000 ms after the second notice: well past the first's end.
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(sinceFirst.elapsed() >= 3490, qPrintable(QString::number(sinceFirst.elapsed())));
}

void tst_Toast::clickHides()
{
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    QTest::mouseClick(&toast, Qt::LeftButton, {}, QPoint(100, 50));
    QVERIFY(!toast.isVisible());
    // The next notice shows normally, for a full 2000 ms.
    QElapsedTimer clock;
    clock.start();
    toast.showMetaData(QStringLiteral("y"));
    QVERIFY(toast.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!toast.isVisible(), 30000);
    QVERIFY2(clock.elapsed() >= 1990, qPrintable(QString::number(clock.elapsed())));
}

void tst_Toast::textIsPlainAndNeverWrapped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("markup from the service") << QStringLiteral("<b>VIP</b> <img src='http://127.0.0.1:1/x.png'>");
    QTest::newRow("entity") << QStringLiteral("Tom &amp; Jerry");
    QTest::newRow("empty") << QString();
    QTest::newRow("long") << QStringLiteral("这是一条很长很长很长很长很长很长很长很长很长很长很长的提示");
}

void tst_Toast::textIsPlainAndNeverWrapped()
{
    QFETCH(QString, text);
    PopupWidget toast;
    toast.showMetaData(text);
    QVERIFY(toast.isVisible());
    QCOMPARE(toast.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(toast.text(), text);
    QVERIFY(!toast.textLabel()->wordWrap());
    // Shown literally: the label asks for the width of the whole text.
    const int textWidth = toast.textLabel()->fontMetrics().horizontalAdvance(text);
    QVERIFY(toast.textLabel()->sizeHint().width() >= textWidth);
    if (textWidth > 290)
        QVERIFY(toast.width() > 290);
}

void tst_Toast::placedBelowTheCentre()
{
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(toast.pos(), QPoint(area.x() + area.width() / 2 - toast.width() / 2,
                                 area.y() + 5 + area.height() / 2 - toast.height() / 2));
}

void tst_Toast::panelPicture()
{
    QCOMPARE(QPixmap(QStringLiteral(":/dialogui/toast")).size(), QSize(287, 115));
    PopupWidget toast;
    toast.showMetaData(QStringLiteral("x"));
    QImage image(toast.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    toast.render(&image, QPoint(), QRegion(), QWidget::RenderFlags(QWidget::DrawWindowBackground));
    // The stretched blue panel fills the middle.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() - 10);
    QVERIFY2(middle.blue() > middle.red() + 60, qPrintable(middle.name()));
}

QTEST_MAIN(tst_Toast)
#include "tst_toast.moc"
