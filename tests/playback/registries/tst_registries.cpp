// The plug-in registries with test plug-ins built beside the program: a
// playlist format found and used by a list, general plug-ins created once in
// name order, and a plug-in of the wrong kind refused before it is made.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "../../pipewatchdog.h"
#include "../playbacktestsupport.h"
#include "playback/general.h"
#include "playback/generalfactory.h"
#include "playback/playlistformat.h"
#include "playback/playlistparser.h"
#include "player/playlistmodel.h"
#include "qmmp.h"

class tst_Registries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
        QVERIFY(QDir(Qmmp::pluginsPath() + QStringLiteral("/PlayListFormats")).exists());
    }

    void formatFoundByPattern_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("claimed");
        QTest::newRow("extension in lower case") << "/music/sets/friday.sonvilist" << true;
        QTest::newRow("extension in capitals") << "/music/sets/FRIDAY.SONVILIST" << true;
        QTest::newRow("relative path") << "friday.sonvilist" << true;
        QTest::newRow("other extension") << "/music/sets/friday.m3u" << false;
        QTest::newRow("pattern inside the name") << "/music/a.sonvilist.mp3" << false;
    }
    void formatFoundByPattern()
    {
        QFETCH(QString, path);
        QFETCH(bool, claimed);
        PlayListFormat *format = PlayListParser::findByPath(path);
        QCOMPARE(format != nullptr, claimed);
        if (format)
            QCOMPARE(format->properties().shortName, QStringLiteral("sonvilist"));
    }

    void wrongKindRefused()
    {
        // Only the playlist format was taken from its folder, and the plug-in
        // declaring another interface id was never made.
        QCOMPARE(PlayListParser::formats().count(), 1);
        QVERIFY(!QCoreApplication::instance()->property("sonviTestPluginsMade").toStringList().contains(QStringLiteral("wrongkind")));
    }

    void generalObjectsCreatedOnce()
    {
        General::create(nullptr);
        General::create(this);
        QCOMPARE(QCoreApplication::instance()->property("sonviTestObjectsMade").toStringList(), QStringList({"A", "b"}));
        const QList<GeneralFactory *> factories = General::factories();
        QCOMPARE(factories.count(), 2);
        QCOMPARE(factories.first()->properties().name, QStringLiteral("A"));
        QVERIFY(General::file(factories.first()).endsWith(QStringLiteral("/General/A.so")));
    }

    void listReadsPlaylistFile()
    {
        PlaybackTest::resetSettings();
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir().mkpath(tree.filePath(QStringLiteral("sets/tracks"))));
        const QString inside = tree.filePath(QStringLiteral("sets/tracks/one.wav"));
        const QString absolute = tree.filePath(QStringLiteral("two.wav"));
        QVERIFY(writeSilence(inside));
        QVERIFY(writeSilence(absolute));
        const QString listPath = tree.filePath(QStringLiteral("sets/friday.sonvilist"));
        QFile list(listPath);
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(QStringLiteral("tracks/one.wav\n%1\nhttp://127.0.0.1:9/x.mp3\n").arg(absolute).toUtf8());
        list.close();

        PlayListModel model(QStringLiteral("value"));
        QSignalSpy reports(&model, &PlayListModel::loadReport);
        model.add(listPath);
        QTRY_COMPARE_WITH_TIMEOUT(model.count(), 2, 30000);
        QCOMPARE(model.getTitles(0, 2), QStringList({"one", "two"}));
        QCOMPARE(model.item(0)->url(), QFileInfo(inside).canonicalFilePath());
        // The list file and its entries are one request: one report, of the
        // entries.
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(reports.count(), 1);
        QCOMPARE(reports.first().at(0).value<LoadReport>().added, 2);

        // A list file whose format finds nothing in it adds nothing.
        const QString emptyList = tree.filePath(QStringLiteral("empty.sonvilist"));
        QFile empty(emptyList);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlayListModel: error opening ")));
        model.add(emptyList);
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(model.count(), 2);
    }

    // A file named like a list that is no plain file, or one far too large
    // to be one, is not read: a pipe would hold the window until something
    // writes to it, a device never ends.
    void listFileThatCannotBeOneIsNotRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("link to an endless device") << "device";
        QTest::newRow("file far larger than a list") << "large";
    }
    void listFileThatCannotBeOneIsNotRead()
    {
        QFETCH(QString, kind);
        PlaybackTest::resetSettings();
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        const QString listPath = tree.filePath(QStringLiteral("odd.sonvilist"));
        const QByteArray encoded = QFile::encodeName(listPath);
        if (kind == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(encoded.constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), listPath));
        } else {
            QFile large(listPath);
            QVERIFY(large.open(QIODevice::WriteOnly));
            QVERIFY(large.resize(qint64(64) * 1024 * 1024)); // sparse: no disk taken
        }

        PipeWatchdog watchdog(listPath, kind == QLatin1String("pipe"));

        const int parsedBefore = qApp->property("sonviTestListsParsed").toInt();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^PlayListModel: ")));
        PlayListModel model(QStringLiteral("value"));
        model.add(listPath);
        QVERIFY(!watchdog.finish());
        QTRY_VERIFY_WITH_TIMEOUT(!model.isLoaderRunning(), 30000);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(qApp->property("sonviTestListsParsed").toInt(), parsedBefore);
        QCOMPARE(model.count(), 0);
    }

private:
    // The smallest WAV the engine reads: 0.05 s of silence, mono, 8 kHz.
    static bool writeSilence(const QString &path)
    {
        const int samples = 400;
        QByteArray data;
        QDataStream out(&data, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("RIFF", 4);
        out << quint32(36 + samples * 2);
        out.writeRawData("WAVEfmt ", 8);
        out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2)
            << quint16(16);
        out.writeRawData("data", 4);
        out << quint32(samples * 2);
        for (int i = 0; i < samples; ++i)
            out << qint16(0);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }

    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_Registries)
#include "tst_registries.moc"
