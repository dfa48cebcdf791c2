// The engine's settings as the INI file gives them: a value the member (or
// an old program) wrote that makes no sense falls back to the default
// instead of reaching the stream's buffering as a nonsense count.

#include <QSettings>
#include <QtTest>

#include <limits>
#include <memory>

#include "qmmp.h"
#include "qmmpsettings.h"
#include "tonefiles.h"

class tst_EngineSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void streamPrebufferBytes_data();
    void streamPrebufferBytes();

private:
    std::unique_ptr<EngineTestHome> m_home;
};

void tst_EngineSettings::initTestCase()
{
    m_home = std::make_unique<EngineTestHome>();
    QVERIFY(m_home->isValid());
}

void tst_EngineSettings::streamPrebufferBytes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<qint64>("bytes");

    const qint64 fallback = 64 * 1024;
    QTest::newRow("unset") << QString() << fallback;
    QTest::newRow("one KiB") << QStringLiteral("1") << qint64(1024);
    QTest::newRow("a megabyte") << QStringLiteral("1024") << qint64(1024) * 1024;
    QTest::newRow("zero") << QStringLiteral("0") << fallback;
    QTest::newRow("negative") << QStringLiteral("-8") << fallback;
    QTest::newRow("not a number") << QStringLiteral("lots") << fallback;
    // The largest count whose bytes still fit, and the first one that does not.
    const qint64 largest = std::numeric_limits<qint64>::max() / 1024;
    QTest::newRow("largest that fits") << QString::number(largest) << largest * 1024;
    QTest::newRow("one past what fits") << QString::number(largest + 1) << fallback;
    QTest::newRow("largest integer") << QString::number(std::numeric_limits<qint64>::max()) << fallback;
}

void tst_EngineSettings::streamPrebufferBytes()
{
    QFETCH(QString, stored);
    QFETCH(qint64, bytes);

    {
        QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
        if (stored.isNull())
            settings.remove(QStringLiteral("General/stream_prebuffer_kb"));
        else
            settings.setValue(QStringLiteral("General/stream_prebuffer_kb"), stored);
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    QCOMPARE(QmmpSettings::streamPrebufferBytes(), bytes);
}

QTEST_GUILESS_MAIN(tst_EngineSettings)
#include "tst_enginesettings.moc"
