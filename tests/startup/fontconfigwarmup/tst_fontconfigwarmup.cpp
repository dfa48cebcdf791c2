// Fontconfig's configuration is read on a thread of its own before the
// application exists, as the start does: the font database must then find
// every font it finds without that, and a warm-up must never be left
// running, waited for or not.
#include <QtTest>

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>

#include "startup/fontconfigwarmup.h"
#include "utility/cores.h"

#include <sched.h>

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
    void readsAheadWithACoreToSpare_data();
    void readsAheadWithACoreToSpare();
    void countsTheCoresItMayRunOn();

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
        FontConfigWarmUp again(4);
        QVERIFY(again.wait());
        QVERIFY(again.wait());
    }
    {
        // Dropped while it may still be reading: it is waited for, not
        // left behind (a thread never joined would end the process).
        FontConfigWarmUp dropped(4);
    }
}

void tst_FontConfigWarmUp::readsAheadWithACoreToSpare_data()
{
    QTest::addColumn<int>("cores");
    QTest::addColumn<bool>("readsAhead");
    QTest::newRow("unknown") << 0 << false;
    QTest::newRow("one") << 1 << false;
    QTest::newRow("two") << 2 << false;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("eight") << 8 << true;
}

// With fewer than three cores nothing is read ahead: wait() says so at
// once, and the fonts are read where they are first needed, as always.
void tst_FontConfigWarmUp::readsAheadWithACoreToSpare()
{
    QFETCH(int, cores);
    QFETCH(bool, readsAhead);
    QCOMPARE(FontConfigWarmUp::readsAhead(cores), readsAhead);
    FontConfigWarmUp warmUp(cores);
    QCOMPARE(warmUp.wait(), readsAhead);
}

// A process kept to some cores (taskset, a container) counts those, not
// the machine's.
void tst_FontConfigWarmUp::countsTheCoresItMayRunOn()
{
    cpu_set_t all;
    QCOMPARE(sched_getaffinity(0, sizeof(all), &all), 0);
    const int machine = CPU_COUNT(&all);
    QCOMPARE(usableCores(), machine);
    if (machine < 2)
        QSKIP("one core: nothing to keep the process from");
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof(one), &one), 0);
    const int kept = usableCores();
    QCOMPARE(sched_setaffinity(0, sizeof(all), &all), 0);
    QCOMPARE(kept, 1);
}

int main(int argc, char **argv)
{
    // As the start does on a machine with cores to spare, whatever this one
    // has.
    FontConfigWarmUp early(4);
    const bool readEarly = early.wait();
    QGuiApplication app(argc, argv);
    tst_FontConfigWarmUp test(readEarly);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fontconfigwarmup.moc"
