#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

// The replay of a fuzz target's kept inputs in the normal test run: a row
// for every file of the given folders (the crash cases and the hostile
// inputs kept beside them, then the seeds), and each file walked through the
// readers, which must read it quickly and keep their promises.
namespace FuzzReplay {

inline void addRows(const QStringList &folders)
{
    QTest::addColumn<QString>("file");
    for (const QString &folder : folders) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &info : files)
            QTest::newRow(qPrintable(info.dir().dirName() + QLatin1Char('/') + info.fileName())) << info.filePath();
    }
}

template <class Walk>
void replay(const QString &file, Walk walk)
{
    QFile input(file);
    QVERIFY(input.open(QIODevice::ReadOnly));
    const QByteArray data = input.readAll();
    QElapsedTimer clock;
    clock.start();
    walk(data);
    QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
}

} // namespace FuzzReplay
