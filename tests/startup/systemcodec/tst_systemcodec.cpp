// The locale codec the program sets at start: the system's, so that names
// on disk and the system's text files decode as the system wrote them.
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <clocale>
#include <cstdlib>

#include "startup/systemcodec.h"

class tst_SystemCodec : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTheLocalesEncoding_data();
    void followsTheLocalesEncoding();

private:
    QTemporaryDir m_locales;
};

// Few systems have these locales made; the C library builds them from its
// locale sources in seconds, into a folder of the test's own (LOCPATH, read
// at every setlocale, then names the only place locales are looked for).
void tst_SystemCodec::initTestCase()
{
    const QList<QStringList> wanted{{"zh_CN", "GB18030", "zh_CN.GB18030"}, {"fr_FR", "ISO-8859-1", "fr_FR.ISO-8859-1"}};
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    bool all = true;
    for (const QStringList &locale : wanted)
        all = all && std::setlocale(LC_ALL, locale.at(2).toLatin1().constData());
    std::setlocale(LC_ALL, before.constData());
    if (all || !QFile::exists(QStringLiteral("/usr/share/i18n/locales/zh_CN")) || !m_locales.isValid())
        return;
    for (const QStringList &locale : wanted) {
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-i"), locale.at(0), QStringLiteral("-f"), locale.at(1),
                         m_locales.filePath(locale.at(2))});
        if (!localedef.waitForFinished(300000) || !QDir(m_locales.filePath(locale.at(2))).exists())
            return;
    }
    qputenv("LOCPATH", QFile::encodeName(m_locales.path()));
}

void tst_SystemCodec::followsTheLocalesEncoding_data()
{
    QTest::addColumn<QStringList>("locales");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("Chinese, GB18030") << QStringList{"zh_CN.GB18030", "zh_CN.gb18030"} << QByteArray("GB18030");
    QTest::newRow("French, Latin-1") << QStringList{"fr_FR.ISO-8859-1", "fr_FR.iso88591", "fr_FR"}
                                     << QByteArray("ISO-8859-1");
    // Plain ASCII says nothing of the names on disk: Qt's own choice stays.
    QTest::newRow("C") << QStringList{"C"} << QByteArray();
}

void tst_SystemCodec::followsTheLocalesEncoding()
{
    QFETCH(QStringList, locales);
    QFETCH(QByteArray, expected);
    const QByteArray before = std::setlocale(LC_ALL, nullptr);
    const auto restore = qScopeGuard([before] { std::setlocale(LC_ALL, before.constData()); });
    QString set;
    for (const QString &name : locales) {
        if (std::setlocale(LC_ALL, name.toLatin1().constData())) {
            set = name;
            break;
        }
    }
    if (set.isEmpty())
        QSKIP("the system has no such locale");

    QTextCodec *codec = SystemCodec::codec();
    if (expected.isEmpty()) {
        QVERIFY(!codec);
    } else {
        QVERIFY2(codec, qPrintable(set));
        QCOMPARE(codec->mibEnum(), QTextCodec::codecForName(expected)->mibEnum());
    }
}

QTEST_GUILESS_MAIN(tst_SystemCodec)
#include "tst_systemcodec.moc"
