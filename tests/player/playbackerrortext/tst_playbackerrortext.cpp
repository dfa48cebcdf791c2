/*
 * Checks the notice text for a track that failed, across player states and kinds of address. One
 * temporary folder, filled once before the rows run, gives the local cases a real file and a real
 * folder to point at. Each row carries "~" in its address, which the test swaps for that folder's
 * path before asking for the text.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "player/playbackerrortext.h"

// The words of a failed track's notice, by what the engine was given: the
// reason first, the track's name whole on a line of its own.
class tst_PlaybackErrorText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(m_dir.filePath(QStringLiteral("there.mp3")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not sound");
        // A folder whose name ends in .mp3, so the suffix alone cannot tell it from a track.
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("a folder.mp3")));
    }

    void message_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("address");   // "~" stands for the test's folder
        QTest::addColumn<QString>("reason");    // empty: no notice
        const QString missing = QStringLiteral("本地文件不存在，无法播放：");
        const QString undecodable = QStringLiteral("文件无法解码，无法播放：");
        const QString stream = QStringLiteral("网络音乐加载失败，无法播放：");
        QTest::newRow("missing path") << int(Qmmp::NormalError) << "~/gone.mp3" << missing;
        QTest::newRow("missing file: URL") << int(Qmmp::NormalError) << "file://~/gone.mp3" << missing;
        // An empty address counts as a missing local file, not as a stream.
        QTest::newRow("no address") << int(Qmmp::NormalError) << "" << missing;
        QTest::newRow("file that is there") << int(Qmmp::NormalError) << "~/there.mp3" << undecodable;
        QTest::newRow("file: URL that is there") << int(Qmmp::NormalError) << "file://~/there.mp3" << undecodable;
        QTest::newRow("folder") << int(Qmmp::NormalError) << "~/a folder.mp3"
                                << QStringLiteral("文件无法读取，无法播放：");
        QTest::newRow("service stream") << int(Qmmp::NormalError) << "http://127.0.0.1:1/music/1.mp3" << stream;
        QTest::newRow("https stream") << int(Qmmp::NormalError) << "https://media.example/1.mp3" << stream;
        QTest::newRow("no output") << int(Qmmp::FatalError) << "~/there.mp3"
                                   << QStringLiteral("无法打开声音输出设备，请检查电脑的声音设置。");
        // States other than the two errors give an empty text, even when the file is gone, as in
        // the next row.
        QTest::newRow("playing") << int(Qmmp::Playing) << "~/there.mp3" << "";
        QTest::newRow("stopped") << int(Qmmp::Stopped) << "~/gone.mp3" << "";
    }
    void message()
    {
        QFETCH(int, state);
        QFETCH(QString, address);
        QFETCH(QString, reason);
        address.replace(QLatin1Char('~'), m_dir.path());
        const QString name = QStringLiteral("Track 名字");
        const QString text = PlaybackErrorText::message(Qmmp::State(state), address, name);
        if (reason.isEmpty())
            QCOMPARE(text, QString());
        else if (state == Qmmp::FatalError)
            QCOMPARE(text, reason);
        else
            QCOMPARE(text, reason + QStringLiteral("\r\n ") + name);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(tst_PlaybackErrorText)
#include "tst_playbackerrortext.moc"
