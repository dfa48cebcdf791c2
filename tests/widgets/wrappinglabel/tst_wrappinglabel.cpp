// The wrapped label of names: a word longer than the line is broken, and
// the label's hints and its painting agree on the lines it takes.

#include <QImage>
#include <QPainter>
#include <QtTest>

#include <cmath>

#include "widgets/wrappinglabel.h"

namespace {

const int kWidth = 150;

// The rows of the picture that carry any dark pixel.
QVector<bool> inkRows(const QImage &image)
{
    QVector<bool> rows(image.height(), false);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width() && !rows[y]; ++x)
            rows[y] = qGray(image.pixel(x, y)) < 128;
    }
    return rows;
}

} // namespace

class tst_WrappingLabel : public QObject
{
    Q_OBJECT
private slots:
    void longNamesStayInTheirWidth_data();
    void longNamesStayInTheirWidth();
    void richTextAndOneLineAreQLabels_data();
    void richTextAndOneLineAreQLabels();
};

void tst_WrappingLabel::longNamesStayInTheirWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::newRow("no spaces") << QStringLiteral("Remix_").repeated(33) << int(Qt::AlignCenter);
    QTest::newRow("digits and letters") << QStringLiteral("2024DJab").repeated(25) << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("words around a long one")
        << QStringLiteral("Club Mix %1 Extended").arg(QString(120, QLatin1Char('W'))) << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("Chinese") << QStringLiteral("夜店舞曲串烧超长版本").repeated(20) << int(Qt::AlignCenter);
    QTest::newRow("given lines") << QStringLiteral("first\n%1").arg(QString(100, QLatin1Char('x'))) << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("right to left") << QStringLiteral("مرحبا").repeated(40) << int(Qt::AlignCenter);
}

void tst_WrappingLabel::longNamesStayInTheirWidth()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    WrappingLabel label(text);
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    label.setAlignment(Qt::Alignment(alignment));
    label.setStyleSheet(QStringLiteral("color:black;background-color:white;font-size:14px;"));
    label.ensurePolished();

    // A layout may give the label its width: the name then takes lines.
    QVERIFY2(label.minimumSizeHint().width() <= kWidth, qPrintable(QString::number(label.minimumSizeHint().width())));
    QVERIFY(label.sizeHint().width() <= label.fontMetrics().averageCharWidth() * 80);
    const QFontMetrics metrics(label.font());
    const int height = label.heightForWidth(kWidth);
    int advance = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        advance = qMax(advance, metrics.horizontalAdvance(line));
    const int lines = int(std::ceil(double(advance) / kWidth));
    QVERIFY2(height >= lines * metrics.lineSpacing(), qPrintable(QStringLiteral("%1 < %2 lines").arg(height).arg(lines)));

    // What is painted is what was measured: ink down to the last line and
    // nothing lost past the label's sides.
    label.resize(kWidth, height);
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label.render(&image);
    const QVector<bool> rows = inkRows(image);
    QVERIFY(rows.contains(true));
    const int lastInk = int(rows.lastIndexOf(true));
    QVERIFY2(lastInk >= height - metrics.lineSpacing(), qPrintable(QStringLiteral("ink ends at %1 of %2").arg(lastInk).arg(height)));
    int inkedLines = 0;
    for (int y = 0; y < rows.size(); ++y)
        inkedLines += rows[y] && (y == 0 || !rows[y - 1]);
    QVERIFY2(inkedLines >= lines, qPrintable(QStringLiteral("%1 lines painted, %2 needed").arg(inkedLines).arg(lines)));
}

// Where no word needs breaking the label is the plain one: rich text, a
// label that does not wrap.
void tst_WrappingLabel::richTextAndOneLineAreQLabels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::newRow("rich") << QStringLiteral("<b>VIP</b> %1").arg(QString(60, QLatin1Char('W'))) << true;
    QTest::newRow("one line") << QString(60, QLatin1Char('W')) << false;
}

void tst_WrappingLabel::richTextAndOneLineAreQLabels()
{
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    WrappingLabel ours(text);
    QLabel plain(text);
    for (QLabel *label : {static_cast<QLabel *>(&ours), &plain})
        label->setWordWrap(wrap);
    QCOMPARE(ours.sizeHint(), plain.sizeHint());
    QCOMPARE(ours.minimumSizeHint(), plain.minimumSizeHint());
    QCOMPARE(ours.heightForWidth(kWidth), plain.heightForWidth(kWidth));
}

QTEST_MAIN(tst_WrappingLabel)
#include "tst_wrappinglabel.moc"
