// Replays, through every reader's XML walk, the inputs the fuzz target
// found crashes with and the hostile documents kept beside them, plus the
// fuzzer's seeds: each must be walked quickly and without a fault (the
// sanitizer builds catch what a plain build would miss).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "serviceanswerwalks.h"

class tst_AnswerFuzz : public QObject
{
    Q_OBJECT

private slots:
    void replay_data()
    {
        QTest::addColumn<QString>("file");
        for (const QString &folder : {QStringLiteral(SONVI_FUZZ_CASES), QStringLiteral(SONVI_FUZZ_SEEDS)}) {
            const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &info : files)
                QTest::newRow(qPrintable(info.dir().dirName() + QLatin1Char('/') + info.fileName())) << info.filePath();
        }
    }
    void replay()
    {
        QFETCH(QString, file);
        QFile input(file);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray data = input.readAll();
        QElapsedTimer clock;
        clock.start();
        ServiceAnswerWalks::walkEveryReader(data);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // The entity bomb is refused, not expanded: no field holds more than the
    // reader's limit.
    void entityExpansionIsNotExpanded()
    {
        QFile input(QStringLiteral(SONVI_FUZZ_CASES "/entity-expansion.xml"));
        QVERIFY(input.open(QIODevice::ReadOnly));
        QScopedPointer<Entity_Result> result(parser_collect_action::readAnswer(input.readAll()));
        QVERIFY(!result || result->backInfo.size() < 100000);
    }
};

QTEST_GUILESS_MAIN(tst_AnswerFuzz)
#include "tst_answerfuzz.moc"
