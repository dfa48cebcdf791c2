// Fontconfig's configuration is read on a thread of its own before the
// application exists, as the start does: the font database must then find
// every font it finds without that, and a warm-up must never be left
// running, waited for or not.
#include <QtTest>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include "startup/fontconfigwarmup.h"

class tst_FontConfigWarmUp : public QObject
{
    Q_OBJECT
public:
    explicit tst_FontConfigWarmUp(bool readEarly)
        : m_readEarly(readEarly)
    {
    }

private slots:
    void fontsAsWithoutIt();
    void waitedTwiceOrNotAtAll();

private:
    bool m_readEarly;
};

void tst_FontConfigWarmUp::fontsAsWithoutIt()
{
    QVERIFY(m_readEarly);
    const QStringList families = QFontDatabase().families();
    // Installed with the program's packages; the start's Chinese texts
    // fall back on it.
    QVERIFY2(families.contains(QStringLiteral("WenQuanYi Micro Hei")), qPrintable(families.join(QLatin1String(", "))));
    const QFont chinese(QStringLiteral("WenQuanYi Micro Hei"), 12);
    QVERIFY(QFontMetrics(chinese).horizontalAdvance(QStringLiteral("我的音乐")) > 0);
    QCOMPARE(QFontInfo(chinese).family(), QStringLiteral("WenQuanYi Micro Hei"));
}

void tst_FontConfigWarmUp::waitedTwiceOrNotAtAll()
{
    {
        FontConfigWarmUp again;
        QVERIFY(again.wait());
        QVERIFY(again.wait());
    }
    {
        // Dropped while it may still be reading: it is waited for, not
        // left behind (a thread never joined would end the process).
        FontConfigWarmUp dropped;
    }
}

int main(int argc, char **argv)
{
    FontConfigWarmUp early;
    const bool readEarly = early.wait();
    QGuiApplication app(argc, argv);
    tst_FontConfigWarmUp test(readEarly);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfigwarmup.moc"
