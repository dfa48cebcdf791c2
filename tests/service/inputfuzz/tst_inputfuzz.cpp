// Replays, through the readers of the phone's messages, the pages' messages
// and the download tasks' progress files, the inputs the local-input fuzz
// target stopped on and the hostile ones kept beside them, plus its seeds:
// each must be read quickly and keep every promise its reader makes (the
// walk aborts on a broken one; the sanitizer builds catch the rest).

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

#include "localinputwalks.h"

class tst_InputFuzz : public QObject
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
        LocalInputWalks::walk(data);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(tst_InputFuzz)
#include "tst_inputfuzz.moc"
