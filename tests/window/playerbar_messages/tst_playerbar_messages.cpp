// What the player bar tells the member when a track cannot play, on the
// real engine: a missing file, a file that does not decode and no sound
// output at all, each in words of its own, with the failed track's name
// whole (the player moves on to the next track at once).

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "playerbartestsupport.h"
#include "soundcore.h"
#include "tonefiles.h"

using namespace PlayerBarTest;

class tst_PlayerBarMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(startWorld(m_home, m_service));
        QVERIFY(m_files.isValid());
    }

    void init() { resetGlobals(); }

    void cleanup()
    {
        SoundCore::instance()->stop();
        qputenv("SONVI_AUDIO_SINK", "fakesink");
    }

    void trackThatFails_data()
    {
        QTest::addColumn<QString>("file");      // written with content, unless "missing"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        const QString missing = QStringLiteral("本地文件不存在，无法播放：");
        const QString undecodable = QStringLiteral("文件无法解码，无法播放：");
        QTest::newRow("missing file") << "missing" << QByteArray() << missing;
        QTest::newRow("text named .mp3") << "notes.mp3" << QByteArray("these are not sounds\n").repeated(200)
                                         << undecodable;
        QTest::newRow("empty file") << "empty.wav" << QByteArray() << undecodable;
        QTest::newRow("cut off after the header") << "cut.wav" << ToneFiles::wavBytes(1.0).left(30)
                                                  << undecodable;
    }
    void trackThatFails()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QString address;
        if (file == QLatin1String("missing")) {
            address = m_files.filePath(QStringLiteral("gone.flac"));
        } else {
            address = m_files.filePath(file);
            QFile out(address);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        }
        // A name longer than a line of the notice: it is shown whole.
        const QString name = QStringLiteral("Club_Session_2024-Extended_Mix_by_DJ_Somebody_with_a_long_name_%1")
                                 .arg(QString::fromLatin1(QTest::currentDataTag()));

        const QString next = m_files.filePath(QStringLiteral("next.wav"));
        QVERIFY(ToneFiles::writeWav(next, 5.0));

        Window w;
        QSignalSpy shown(GlobalVariables::g_PopupWidget, &PopupWidget::shown);
        startTracks({{address, name}, {next, QStringLiteral("下一首")}});
        // The list moves on to the next track, which plays...
        QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->url(), next, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 20000);
        // ... and the notice names the one that failed, and why.
        QCOMPARE(shown.count(), 1);
        const QString expected = reason + QStringLiteral("\r\n ") + name;
        QCOMPARE(shown.last().at(0).toString(), expected);
        QString onScreen = GlobalVariables::g_PopupWidget->textLabel()->text();
        QCOMPARE(onScreen.remove(QLatin1Char('\n')), QString(expected).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')));
    }

    void noSoundOutput_data()
    {
        QTest::addColumn<QByteArray>("output");
        // The desktop's automatic output finds no device that opens: it
        // would play on into nothing.
        QTest::newRow("no device found") << QByteArray("autoaudiosink filter-caps=audio/x-nothing");
        // A named output that cannot be opened.
        QTest::newRow("output refuses") << QByteArray("filesink location=/nonexistent-sonvi-folder/out.raw");
    }
    void noSoundOutput()
    {
        QFETCH(QByteArray, output);
        const QString tone = m_files.filePath(QStringLiteral("tone.wav"));
        QVERIFY(ToneFiles::writeWav(tone, 5.0));
        qputenv("SONVI_AUDIO_SINK", output);

        Window w;
        QSignalSpy shown(GlobalVariables::g_PopupWidget, &PopupWidget::shown);
        QSignalSpy states(SoundCore::instance(), &SoundCore::stateChanged);
        startTracks({{tone, QStringLiteral("正常的音乐")}});
        QVERIFY(shown.wait(20000) || !shown.isEmpty());
        QCOMPARE(shown.last().at(0).toString(), QStringLiteral("无法打开声音输出设备，请检查电脑的声音设置。"));
        // Nothing goes on playing into nothing.
        QTRY_COMPARE(SoundCore::instance()->state(), Qmmp::Stopped);
        for (const QList<QVariant> &change : qAsConst(states))
            QVERIFY(change.at(0).value<Qmmp::State>() != Qmmp::Playing);
    }

    void aTrackThatPlaysSaysNothing()
    {
        const QString tone = m_files.filePath(QStringLiteral("fine.wav"));
        QVERIFY(ToneFiles::writeWav(tone, 5.0));
        Window w;
        QSignalSpy shown(GlobalVariables::g_PopupWidget, &PopupWidget::shown);
        QSignalSpy elapsed(SoundCore::instance(), &SoundCore::elapsedChanged);
        startTracks({{tone, QStringLiteral("正常的音乐")}});
        QTRY_COMPARE_WITH_TIMEOUT(SoundCore::instance()->state(), Qmmp::Playing, 20000);
        QVERIFY(elapsed.wait(20000));
        QVERIFY(shown.isEmpty());
    }

private:
    // The tracks (address and name) as the playing list, its first one
    // started as the controller would.
    static void startTracks(const QList<QPair<QString, QString>> &tracks)
    {
        QList<PlayListItem *> items;
        for (const auto &track : tracks) {
            PlayListItem *item = localTrack(track.second);
            item->setValue(PlayListItem::Url, track.first);
            item->setValue(PlayListItem::UploadUrl, track.first);
            items << item;
        }
        play(items);
        player()->play(-1);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    FakeService m_service;
};

QTEST_MAIN(tst_PlayerBarMessages)
#include "tst_playerbar_messages.moc"
