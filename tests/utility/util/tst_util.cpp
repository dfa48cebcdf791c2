/*
 * Checks the static helpers of Util, mostly with tables of input and expected text. The rows pin
 * the borders where a result changes form, such as the step to the next size unit, zero time or a
 * missing separator. updateText() is measured with the real application font, and the ini helpers
 * work on files in temporary folders. The size texts depend on the default locale, which
 * initTestCase() sets before the tests run.
 */
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

#include "utility/util.h"

class tst_Util : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void formatByteSize_data();
    void formatByteSize();
    void formatSecondTime_data();
    void formatSecondTime();
    void getLastSplitValue_data();
    void getLastSplitValue();
    void encodeUrlString_data();
    void encodeUrlString();
    void firstUsableIPv4_data();
    void firstUsableIPv4();
    void updateText();
    void iniFile();
};

void tst_Util::initTestCase()
{
    // The expected sizes use a comma for thousands and a point for decimals; under another system
    // locale "1,023.0 B" would not match.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_Util::formatByteSize_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("expected");

    const double GiB = 1073741824.0;
    QTest::newRow("zero") << 0.0 << "0 B";
    QTest::newRow("negative") << -5.0 << "0 B";
    // NaN compares false with everything, so a test for "below or equal to zero" alone would let
    // it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0 B";
    QTest::newRow("half a byte") << 0.5 << "0.5 B";
    QTest::newRow("512") << 512.0 << "512.0 B";
    QTest::newRow("1023 groups thousands") << 1023.0 << "1,023.0 B";
    QTest::newRow("1024") << 1024.0 << "1.0 KB";
    QTest::newRow("1536") << 1536.0 << "1.5 KB";
    // The unit is chosen before rounding: 1048575 is below one MB, and 1048575 / 1024 = 1023.999
    // is then shown as 1,024.0.
    QTest::newRow("just under a MB rounds up") << 1048575.0 << "1,024.0 KB";
    QTest::newRow("one MB") << 1048576.0 << "1.0 MB";
    QTest::newRow("one GB") << GiB << "1.0 GB";
    // The step to TB comes only above 1024 GB, whereas exactly 1024 bytes already count as 1.0 KB.
    QTest::newRow("1024 GB stays in GB") << 1024.0 * GiB << "1,024.0 GB";
    // 1025 / 1024 is about 1.001, shown with one decimal.
    QTest::newRow("1025 GB is TB") << 1025.0 * GiB << "1.0 TB";
}

void tst_Util::formatByteSize()
{
    QFETCH(double, bytes);
    QFETCH(QString, expected);
    QCOMPARE(Util::formatByteSize(bytes), expected);
}

void tst_Util::formatSecondTime_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<QString>("words");

    // Not zero, so it is formatted, though the fraction is cut off. Only an exact zero gives the
    // null string checked in formatSecondTime().
    QTest::newRow("half a second") << 0.5 << "00:00" << "0分0秒";
    QTest::newRow("nine") << 9.0 << "00:09" << "0分9秒";
    QTest::newRow("ten") << 10.0 << "00:10" << "0分10秒";
    QTest::newRow("59") << 59.0 << "00:59" << "0分59秒";
    QTest::newRow("59.9 truncates") << 59.9 << "00:59" << "0分59秒";
    QTest::newRow("75") << 75.0 << "01:15" << "1分15秒";
    QTest::newRow("600") << 600.0 << "10:00" << "10分0秒";
    // There is no hour field: 3725 = 62 * 60 + 5.
    QTest::newRow("minutes past two digits") << 3725.0 << "62:05" << "62分5秒";
}

void tst_Util::formatSecondTime()
{
    QFETCH(double, seconds);
    QFETCH(QString, clock);
    QFETCH(QString, words);

    QCOMPARE(Util::formatSecondTime(seconds), clock);
    QCOMPARE(Util::formatSecondTime_Ex(seconds), words);

    // Zero is "no time", not 00:00.
    QVERIFY(Util::formatSecondTime(0).isNull());
    QVERIFY(Util::formatSecondTime_Ex(0).isNull());
}

void tst_Util::getLastSplitValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("expected");

    QTest::newRow("path") << "a/b/c" << "/" << "c";
    QTest::newRow("ends in separator") << "a/b/" << "/" << "";
    // Text without the separator gives an empty result, not the whole text back.
    QTest::newRow("no separator") << "abc" << "/" << "";
    QTest::newRow("only the separator") << "/" << "/" << "";
    QTest::newRow("empty text") << "" << "/" << "";
    QTest::newRow("longer separator") << "x--y--z.mp3" << "--" << "z.mp3";
    QTest::newRow("case-sensitive") << "aXbxc" << "x" << "c";
}

void tst_Util::getLastSplitValue()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QString, expected);
    QCOMPARE(Util::getLastSplitValue(text, separator), expected);
}

void tst_Util::encodeUrlString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plus, equals, ampersand") << "a+b=c&d" << "a%2Bb%3Dc%26d";
    QTest::newRow("all eight") << "+=&$/?@#" << "%2B%3D%26%24%2F%3F%40%23";
    // Only the eight characters of the row above are escaped. The percent sign stays as it is,
    // which is what keeps already escaped text unchanged.
    QTest::newRow("percent, blank, chinese untouched") << "50% 舞曲" << "50% 舞曲";
    QTest::newRow("already escaped") << "%2B%3D%26" << "%2B%3D%26";
    QTest::newRow("empty") << "" << "";
}

void tst_Util::encodeUrlString()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const QString once = Util::encodeUrlString(text);
    QCOMPARE(once, expected);
    // A second pass must change nothing. If "%" were escaped too, "%2B" would turn into "%252B".
    QCOMPARE(Util::encodeUrlString(once), once);
}

void tst_Util::firstUsableIPv4_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("expected");

    QTest::newRow("loopback and link-local only")
        << QStringList { "127.0.0.1", "169.254.3.7", "::1" } << "";
    QTest::newRow("first usable in list order")
        << QStringList { "127.0.0.1", "fe80::1", "192.168.1.20", "10.0.0.5" } << "192.168.1.20";
    QTest::newRow("other 127 addresses skipped")
        << QStringList { "127.0.1.1", "10.0.0.5" } << "10.0.0.5";
    QTest::newRow("IPv6 only") << QStringList { "2001:db8::1" } << "";
    QTest::newRow("none") << QStringList() << "";
}

void tst_Util::firstUsableIPv4()
{
    QFETCH(QStringList, addresses);
    QFETCH(QString, expected);

    QList<QHostAddress> list;
    for (const QString &text : addresses)
        list.append(QHostAddress(text));
    list.append(QHostAddress()); // a null address never counts
    QCOMPARE(Util::firstUsableIPv4(list), expected);

    // The machine's own answer follows the same rules.
    const QString own = Util::getLocalHostIP();
    // A machine without a network may have no usable address, so an empty answer is accepted.
    if (!own.isEmpty()) {
        QHostAddress address(own);
        QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!own.startsWith(QLatin1String("127.")));
    }
}

// Returns false for a width of zero or an empty text and clears the output in both cases.
// Otherwise it returns true, whether the text fits or has to be shortened.
void tst_Util::updateText()
{
    QString out = QStringLiteral("stale");
    QVERIFY(!Util::updateText(QStringLiteral("text"), 0, out));
    QVERIFY(out.isEmpty());

    out = QStringLiteral("stale");
    QVERIFY(!Util::updateText(QString(), 100, out));
    QVERIFY(out.isEmpty());

    const QFontMetrics metrics(QGuiApplication::font());
    const QString shortText = QStringLiteral("ok");
    // Ten pixels to spare, so the text must come back unchanged.
    QVERIFY(Util::updateText(shortText, metrics.horizontalAdvance(shortText) + 10, out));
    QCOMPARE(out, shortText);

    const QString longText(200, QLatin1Char('w'));
    QVERIFY(Util::updateText(longText, 60, out));
    QVERIFY(out.size() < longText.size());
    // U+2026 is the single ellipsis character, and its width counts towards the 60 pixels checked
    // next.
    QVERIFY(out.endsWith(QChar(0x2026)));
    QVERIFY(metrics.horizontalAdvance(out) <= 60);
}

void tst_Util::iniFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("user.ini"));

    QString out = QStringLiteral("stale");
    // An empty file name or an empty key is refused, and a refused read still clears the output.
    QVERIFY(!Util::writeInit(QString(), QStringLiteral("skin"), QStringLiteral("x")));
    QVERIFY(!Util::writeInit(file, QString(), QStringLiteral("x")));
    QVERIFY(!Util::readInit(file, QString(), out));
    QVERIFY(out.isEmpty());

    // The file does not exist yet. A missing value counts as a successful read with an empty
    // result, so callers have to look at the text and not only at the return value.
    QVERIFY(Util::readInit(file, QStringLiteral("skin"), out));
    QVERIFY(out.isEmpty());

    QVERIFY(Util::writeInit(file, QStringLiteral("skin"), QStringLiteral("3_big")));
    QVERIFY(Util::readInit(file, QStringLiteral("skin"), out));
    QCOMPARE(out, QStringLiteral("3_big"));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // Reads the file directly, because readInit() and writeInit() would agree with each other
    // under any group name.
    QVERIFY(raw.readAll().contains("[config]"));
    raw.close();

    // getSkinName reads "./user.ini" of the working folder.
    const QString previous = QDir::currentPath();
    // A folder without user.ini shows the built-in fallback; switching to the first folder then
    // finds the value written above.
    QTemporaryDir empty;
    QVERIFY(QDir::setCurrent(empty.path()));
    QCOMPARE(Util::getSkinName(), QStringLiteral(":/skin/10_big"));
    QVERIFY(QDir::setCurrent(dir.path()));
    QCOMPARE(Util::getSkinName(), QStringLiteral("3_big"));
    // Restored while both temporary folders still exist, since they are deleted at the end of this
    // function.
    QDir::setCurrent(previous);

    QCOMPARE(Util::getSkinName_dialog(), QStringLiteral(":/skin/-1_big"));
}

// QFontMetrics and QGuiApplication::font() need a GUI application, so the guiless main would not
// do here.
QTEST_MAIN(tst_Util)
#include "tst_util.moc"
