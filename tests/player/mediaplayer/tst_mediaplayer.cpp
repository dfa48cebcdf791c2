// The media player with the real engine playing into a fake sink and the
// media servers played from the loopback fake service: where a track's
// sound comes from, what is recorded, moving on at the end of a track,
// skipping tracks that fail, repeating one track, and the comment fetch.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopedPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "../playerworld.h"
#include "fakeservice.h"
#include "player/mediaplayer.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "qmmp.h"
#include "service/entity_comment.h"
#include "soundcore.h"
#include "tonefiles.h"

using PlaybackTest::track;

namespace {

const int kInRange = 500;
const int kOutOfRange = 5000;

bool writeTone(const QString &path, double seconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ToneFiles::writeWav(path, seconds, 440.0, 0.3, 8000, 1);
}

void clearFolder(const QString &folder)
{
    QDir dir(folder);
    const QStringList files = dir.entryList(QDir::Files);
    for (const QString &name : files)
        dir.remove(name);
}

int lastRecentRow()
{
    return DbTest::Peek(DbTest::dbPath()).value(QStringLiteral("SELECT coalesce(max(id), 0) FROM recent_music_list")).toInt();
}

} // namespace

class tst_MediaPlayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_service.start());
        QVERIFY(PlaybackTest::startPlayerWorld(m_home, m_service, m_store));
        QVERIFY(QDir(GlobalVariables::folder_root_music_flac).exists());

        QVERIFY(writeTone(m_files.filePath(QStringLiteral("one.wav")), 1.0));
        QVERIFY(writeTone(m_files.filePath(QStringLiteral("two.wav")), 1.0));
        QVERIFY(writeTone(m_files.filePath(QStringLiteral("long.wav")), 4.0));
        m_service.setFileFromDisk(QStringLiteral("/media/a.wav"), m_files.filePath(QStringLiteral("one.wav")), "audio/x-wav");
        m_service.setFileFromDisk(QStringLiteral("/high/media/a.wav"), m_files.filePath(QStringLiteral("one.wav")), "audio/x-wav");

        m_player = new MediaPlayer(this);
        QCOMPARE(MediaPlayer::instance(), m_player);
        m_core = m_player->soundCore();
    }

    void init()
    {
        m_player->setRepeatable(false);
        GlobalVariables::g_ispop_message = false;
        GlobalVariables::systemSetting->playing_music_type = QStringLiteral("64k");
        GlobalVariables::systemSetting->lasttab_musicid = 0;
        for (const QString &folder : {GlobalVariables::folder_root_music_flac, GlobalVariables::folder_root_music_320k,
                                      GlobalVariables::folder_root_music_64k})
            clearFolder(folder);
    }

    void cleanup()
    {
        m_player->stop();
        QCOMPARE(m_core->state(), Qmmp::Stopped);
    }

    void sourceChoice_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("musicId");
        QTest::addColumn<QStringList>("copies");        // quality folders holding a copy of the file
        QTest::addColumn<QString>("choice");            // the member's quality
        QTest::addColumn<QString>("expectedAddress");   // "<flac>/a.wav" style, or a literal
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("plain");
        // Among recent plays: a file that is not there is never played.
        QTest::addColumn<bool>("recent");

        const QStringList none;
        QTest::newRow("flac copy first") << "media/a.wav" << 0 << kInRange << QStringList({"flac", "320k", "64k"})
                                         << "64k" << "<flac>/a.wav" << "flac" << false << true;
        QTest::newRow("320k copy before 64k") << "media/a.wav" << 0 << kInRange << QStringList({"320k", "64k"})
                                              << "64k" << "<320k>/a.wav" << "320k" << false << true;
        QTest::newRow("64k copy") << "media/a.wav" << 0 << kInRange << QStringList({"64k"}) << "320k"
                                  << "<64k>/a.wav" << "64k" << false << true;
        QTest::newRow("media server, 64k") << "media/a.wav" << 0 << kInRange << none << "64k"
                                           << "<base>/media/a.wav" << "64k" << true << true;
        QTest::newRow("media server, 320k") << "media/a.wav" << 0 << kInRange << none << "320k"
                                            << "<base>/high/media/a.wav" << "320k" << true << true;
        QTest::newRow("stored local file") << "<stored>" << 0 << kInRange << none << "64k" << "<stored>" << "320k"
                                           << false << true;
        QTest::newRow("local file the store does not know") << "<stray>" << 0 << kInRange << none << "64k"
                                                            << "<base>/<stray>" << "64k" << true << true;
        QTest::newRow("direct path in a 320k folder") << "/x/Music/320k/a.wav" << 1 << 0 << none << "64k"
                                                      << "/x/Music/320k/a.wav" << "320k" << false << false;
        QTest::newRow("direct path in a flac folder") << "/x/flac/a.wav" << 1 << 0 << none << "64k"
                                                      << "/x/flac/a.wav" << "flac" << false << false;
        QTest::newRow("direct path in a device folder") << "/x/device/a.wav" << 1 << 0 << none << "64k"
                                                        << "/x/device/a.wav" << "320k" << false << false;
        QTest::newRow("direct path elsewhere") << "/x/a.wav" << 1 << 0 << none << "320k" << "/x/a.wav" << "64k"
                                               << false << false;
        QTest::newRow("direct path that is there") << "<stray>" << 1 << 0 << none << "320k" << "<stray>" << "64k"
                                                   << false << true;
        QTest::newRow("drive prefix looks for copies") << "D://music/a.wav" << 1 << 0 << QStringList({"64k"})
                                                       << "64k" << "<64k>/a.wav" << "64k" << false << true;
        QTest::newRow("http address looks for copies") << "http://127.0.0.1:9/set/a.wav" << 1 << 0
                                                       << QStringList({"320k"}) << "64k" << "<320k>/a.wav" << "320k"
                                                       << false << true;
    }
    void sourceChoice()
    {
        QFETCH(QString, address);
        QFETCH(int, type);
        QFETCH(int, musicId);
        QFETCH(QStringList, copies);
        QFETCH(QString, choice);
        QFETCH(QString, expectedAddress);
        QFETCH(QString, quality);
        QFETCH(bool, plain);
        QFETCH(bool, recent);

        const QString stored = m_files.filePath(QStringLiteral("local/stored.wav"));
        const QString stray = m_files.filePath(QStringLiteral("local/stray.wav"));
        QVERIFY(writeTone(stored, 0.5));
        QVERIFY(writeTone(stray, 0.5));
        {
            QScopedPointer<PlayListItem> local(track(QStringLiteral("stored"), stored));
            local->setValue(PlayListItem::LocalUrl, stored);
            m_store->get()->insertFolderMusicList(local.data(), 1);
        }
        const QHash<QString, QString> folders = {{"flac", GlobalVariables::folder_root_music_flac},
                                                 {"320k", GlobalVariables::folder_root_music_320k},
                                                 {"64k", GlobalVariables::folder_root_music_64k}};
        for (const QString &copy : copies)
            QVERIFY(QFile::copy(m_files.filePath(QStringLiteral("one.wav")), folders.value(copy) + QStringLiteral("/a.wav")));
        auto expand = [&](QString text) {
            for (auto it = folders.constBegin(); it != folders.constEnd(); ++it)
                text.replace(QLatin1Char('<') + it.key() + QLatin1Char('>'), it.value());
            text.replace(QStringLiteral("<base>"), m_service.baseUrl());
            text.replace(QStringLiteral("<stored>"), stored);
            text.replace(QStringLiteral("<stray>"), stray);
            return text;
        };

        GlobalVariables::systemSetting->playing_music_type = choice;
        playList({track(QStringLiteral("a"), expand(address), type, QString::number(musicId))});
        const int recentBefore = lastRecentRow();
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        QSignalSpy problems(m_player, &MediaPlayer::signal_problems);
        m_player->play(-1);

        QCOMPARE(started.count(), 1);
        QCOMPARE(problems.count(), 0);
        QString played = m_core->url();
        // "<base>/<stray>" joins a base ending in "/" to an absolute path.
        played.replace(QStringLiteral("//"), QStringLiteral("/"));
        QString wanted = expand(expectedAddress);
        wanted.replace(QStringLiteral("//"), QStringLiteral("/"));
        QCOMPARE(played, wanted);
        QCOMPARE(GlobalVariables::systemSetting->current_music_type, quality);
        QCOMPARE(Qmmp::playingType(), quality);
        QCOMPARE(!m_core->mplainUrl().isEmpty(), plain);
        QCOMPARE(m_core->mname(), QStringLiteral("a"));
        QCOMPARE(m_core->m_localFileSize, address == QLatin1String("<stored>") ? QFileInfo(stored).size() : 0);
        QCOMPARE(lastRecentRow(), recentBefore + (recent ? 1 : 0));
    }

    // The media server's address is built with the event loop running; a
    // clear already queued then frees the track being started.
    void listClearedWhileTheAddressIsBuilt()
    {
        playList({track(QStringLiteral("a"), QStringLiteral("media/a.wav"), 0, QString::number(kInRange))});
        const int recentBefore = lastRecentRow();
        QMetaObject::invokeMethod(playing(), &PlayListModel::clear, Qt::QueuedConnection);
        m_player->play(-1);
        QCOMPARE(playing()->count(), 0);
        QCOMPARE(m_core->url(), m_service.baseUrl() + QStringLiteral("/media/a.wav"));
        QCOMPARE(m_core->mname(), QStringLiteral("a"));
        QCOMPARE(lastRecentRow(), recentBefore + 1);
    }

    void noServerForTheTrack()
    {
        playList({track(QStringLiteral("far"), QStringLiteral("media/far.wav"), 0, QString::number(kOutOfRange))});
        const int recentBefore = lastRecentRow();
        const QString urlBefore = m_core->url();
        QSignalSpy problems(m_player, &MediaPlayer::signal_problems);
        QSignalSpy states(m_core, &SoundCore::stateChanged);
        m_player->play(-1);
        QCOMPARE(problems.count(), 1);
        QCOMPARE(lastRecentRow(), recentBefore);
        QCOMPARE(m_core->url(), urlBefore);
        QCOMPARE(states.count(), 0);

        // An empty address plays nothing and reports nothing.
        playList({track(QStringLiteral("empty"), QStringLiteral(""), 1)});
        m_player->play(-1);
        QCOMPARE(problems.count(), 1);
        QCOMPARE(lastRecentRow(), recentBefore);
    }

    void resumeRecordsNothing()
    {
        playList({track(QStringLiteral("long"), m_files.filePath(QStringLiteral("long.wav")))});
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
        m_core->pause();
        QCOMPARE(m_core->state(), Qmmp::Paused);
        const int recentBefore = lastRecentRow();
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        QSignalSpy states(m_core, &SoundCore::stateChanged);
        m_player->play(-1);
        QCOMPARE(started.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
        QCOMPARE(lastRecentRow(), recentBefore);
        // Resumed, not restarted: no buffering of a new track.
        for (const QList<QVariant> &state : qAsConst(states))
            QVERIFY(state.first().value<Qmmp::State>() != Qmmp::Buffering);
    }

    void movesOnAtTheEnd()
    {
        const QString second = m_files.filePath(QStringLiteral("two.wav"));
        playList({track(QStringLiteral("one"), m_files.filePath(QStringLiteral("one.wav"))),
                  track(QStringLiteral("two"), second)});
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 30000);
        QCOMPARE(playing()->currentIndex(), 1);
        QCOMPARE(m_core->url(), second);
        // After the last track the list wraps to the first one.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 3, 30000);
        QCOMPARE(playing()->currentIndex(), 0);
    }

    void failingTracksSkippedThenStop()
    {
        QList<PlayListItem *> items;
        for (int i = 0; i < 3; ++i) {
            const QString path = m_files.filePath(QStringLiteral("bad%1.wav").arg(i));
            QFile bad(path);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("this is no audio at all, only text");
            bad.close();
            items << track(QStringLiteral("bad%1").arg(i), path);
        }
        playList(items);
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        m_player->play(-1);
        // The first try and then n + 1 skips for a list of n rows.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 5, 30000);
        QTest::qWait(500);
        QCOMPARE(started.count(), 5);
        QCOMPARE(m_player->skipCount(), 4);
        QCOMPARE(m_core->state(), Qmmp::Stopped);
    }

    void playingTrackResetsTheSkips()
    {
        const QString bad = m_files.filePath(QStringLiteral("bad0.wav"));
        playList({track(QStringLiteral("bad"), bad), track(QStringLiteral("good"), m_files.filePath(QStringLiteral("long.wav")))});
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
        QCOMPARE(playing()->currentIndex(), 1);
        QCOMPARE(m_player->skipCount(), 0);
    }

    void trackThatNeverStartsIsSkipped()
    {
        // A reader that spins on a file cut after its header: the start
        // bound ends the track as an error, and the player goes on to the
        // next one as for any track that fails. A short bound keeps the
        // test short.
        const QString stuck = m_files.filePath(QStringLiteral("stuck.ape"));
        QFile file(stuck);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ToneFiles::apeHeaderOnlyBytes());
        file.close();
        QSettings(Qmmp::configFile(), QSettings::IniFormat).setValue(QStringLiteral("Output/start_timeout_ms"), 1000);
        playList({track(QStringLiteral("stuck"), stuck), track(QStringLiteral("good"), m_files.filePath(QStringLiteral("long.wav")))});
        QSignalSpy states(m_core, &SoundCore::stateChanged);
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
        QSettings(Qmmp::configFile(), QSettings::IniFormat).remove(QStringLiteral("Output/start_timeout_ms"));
        QCOMPARE(playing()->currentIndex(), 1);
        QVERIFY(states.contains({QVariant::fromValue(Qmmp::NormalError)}));
        QCOMPARE(m_player->skipCount(), 0);
    }

    void repeatToggledLeavesOneConnection()
    {
        m_player->setRepeatable(true);
        m_player->setRepeatable(false);
        m_player->setRepeatable(true);
        m_player->setRepeatable(true);
        QVERIFY(m_player->isRepeatable());
        playList({track(QStringLiteral("one"), m_files.filePath(QStringLiteral("one.wav"))),
                  track(QStringLiteral("two"), m_files.filePath(QStringLiteral("two.wav")))});
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        QSignalSpy finished(m_core, &SoundCore::finished);
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // The same item once more, started once.
        QCOMPARE(started.count(), 2);
        QCOMPARE(playing()->currentIndex(), 0);
        QTest::qWait(200);
        QCOMPARE(started.count(), 2);

        m_player->setRepeatable(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 30000);
        QCOMPARE(started.count(), 3);
        QCOMPARE(playing()->currentIndex(), 1);
    }

    // The first row is taken out while the player stands still, and play
    // then starts the track that moved up into its place: at its end the
    // list goes on to the track after it, not to the same track again.
    void followerStartedAfterTheFirstRowWentIsNotPlayedTwice()
    {
        const QString follower = m_files.filePath(QStringLiteral("one.wav"));
        const QString after = m_files.filePath(QStringLiteral("two.wav"));
        playList({track(QStringLiteral("gone"), m_files.filePath(QStringLiteral("long.wav"))),
                  track(QStringLiteral("follower"), follower), track(QStringLiteral("after"), after)});
        playing()->removeAt(0);
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(m_core->url(), follower, 30000);
        // The start at the follower's end is the one after it.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, 30000);
        QCOMPARE(m_core->url(), after);
        QCOMPARE(playing()->currentIndex(), 1);
    }

    void nextWhileStoppedOnlyMoves()
    {
        playList(PlaybackTest::tracks({"n0", "n1", "n2"}));
        QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);
        m_player->next();
        QCOMPARE(playing()->currentIndex(), 1);
        m_player->previous();
        m_player->previous();
        QCOMPARE(playing()->currentIndex(), 2);
        QCOMPARE(started.count(), 0);
        QCOMPARE(m_core->state(), Qmmp::Stopped);
    }

    void commentsOfCatalogueTracksOnly()
    {
        m_service.setRoute(QStringLiteral("/loadPLxml.asp"),
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                           "<PLANT><HYID>7</HYID><PLTXT>hello</PLTXT><playTime>3</playTime></PLANT>"
                           "<PLANT><HYID>8</HYID><PLTXT>again</PLTXT><playTime>3</playTime></PLANT></root>");
        m_service.clearRequests();
        GlobalVariables::g_ispop_message = true;
        QSignalSpy downloaded(m_player, &MediaPlayer::signal_downloadedPopMessage);

        playList({track(QStringLiteral("a"), QStringLiteral("media/a.wav"), 0, QString::number(kInRange)),
                  track(QStringLiteral("local"), m_files.filePath(QStringLiteral("long.wav")), 1,
                        QStringLiteral("2026121395745"))});
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, 30000);
        const QList<RecordedRequest> requests = m_service.requestsFor(QStringLiteral("/loadPLxml.asp"));
        QCOMPARE(requests.count(), 1);
        QCOMPARE(requests.first().queryValue(QStringLiteral("musicid")), QString::number(kInRange));
        QVERIFY(GlobalVariables::g_CommentList);
        QCOMPARE(GlobalVariables::g_CommentList->value(QStringLiteral("3"))->count(), 2);

        // A local file: the comments are emptied and none are asked for.
        m_player->stop();
        m_player->next();
        m_player->play(-1);
        QTest::qWait(400);
        QCOMPARE(m_service.requestsFor(QStringLiteral("/loadPLxml.asp")).count(), 1);
        QVERIFY(GlobalVariables::g_CommentList->isEmpty());
        QCOMPARE(downloaded.count(), 1);
    }

    // A fetch still out when its track no longer wants comments installs
    // nothing, whatever comes after.
    void lateCommentsAreDropped_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("player stopped") << "stop";
        QTest::newRow("comments switched off") << "off";
        QTest::newRow("next track with comments off") << "off, next";
    }
    void lateCommentsAreDropped()
    {
        QFETCH(QString, meanwhile);
        const QString path = QStringLiteral("/loadPLxml.asp");
        m_service.setRoute(path, "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                                 "<PLANT><HYID>7</HYID><PLTXT>late</PLTXT><playTime>1</playTime></PLANT></root>");
        m_service.clearRequests();
        // The answer comes only after the change.
        m_service.holdNext(path);
        GlobalVariables::g_ispop_message = true;
        QSignalSpy downloaded(m_player, &MediaPlayer::signal_downloadedPopMessage);

        playList({track(QStringLiteral("a"), QStringLiteral("media/a.wav"), 0, QString::number(kInRange)),
                  track(QStringLiteral("local"), m_files.filePath(QStringLiteral("long.wav")), 1,
                        QStringLiteral("2026121395745"))});
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 1, 30000);
        if (meanwhile == QLatin1String("stop")) {
            m_player->stop();
        } else {
            GlobalVariables::g_ispop_message = false;
            if (meanwhile.endsWith(QLatin1String("next")))
                m_player->next();
        }
        m_service.releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 0, 30000);
        // The fetch's thread reads and hands over the late answer meanwhile:
        // what it would install shows here.
        QTest::qWait(800);
        QCOMPARE(downloaded.count(), 0);
        QVERIFY(!GlobalVariables::g_CommentList || GlobalVariables::g_CommentList->isEmpty());
    }

    // The next track never inherits the comments of the one before: with
    // comments off it fetches none, and switching them on during it must
    // not show the other track's comments at its seconds; the count is told.
    void commentsOfTheTrackBeforeGo_data()
    {
        QTest::addColumn<bool>("onForNext");
        QTest::addColumn<bool>("nextIsLocal");
        QTest::newRow("comments off, catalogue track") << false << false;
        QTest::newRow("comments off, local file") << false << true;
        QTest::newRow("comments on, local file") << true << true;
    }
    void commentsOfTheTrackBeforeGo()
    {
        QFETCH(bool, onForNext);
        QFETCH(bool, nextIsLocal);
        m_service.setRoute(QStringLiteral("/loadPLxml.asp"),
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?><root>"
                           "<PLANT><HYID>7</HYID><PLTXT>first</PLTXT><playTime>3</playTime></PLANT></root>");
        GlobalVariables::g_ispop_message = true;
        QSignalSpy downloaded(m_player, &MediaPlayer::signal_downloadedPopMessage);
        QSignalSpy cleared(m_player, &MediaPlayer::commentsCleared);

        PlayListItem *next = nextIsLocal ? track(QStringLiteral("local"), m_files.filePath(QStringLiteral("long.wav")), 1,
                                                 QStringLiteral("2026121395745"))
                                         : track(QStringLiteral("b"), QStringLiteral("media/a.wav"), 0,
                                                 QString::number(kInRange + 1));
        playList({track(QStringLiteral("a"), QStringLiteral("media/a.wav"), 0, QString::number(kInRange)), next});
        m_player->play(-1);
        QTRY_COMPARE_WITH_TIMEOUT(downloaded.count(), 1, 30000);
        QCOMPARE(GlobalVariables::g_CommentList->size(), 1);
        // What an earlier test left in the map went with this first start.
        const int clearedBefore = cleared.count();

        GlobalVariables::g_ispop_message = onForNext;
        m_player->stop();
        m_player->next();
        m_player->play(-1);
        QCOMPARE(playing()->currentIndex(), 1);
        QVERIFY(GlobalVariables::g_CommentList->isEmpty());
        QCOMPARE(cleared.count(), clearedBefore + 1);
        QCOMPARE(downloaded.count(), 1);
    }

private:
    PlayListModel *playing() const
    {
        return m_player->playListManager()->currentPlayList();
    }

    void playList(const QList<PlayListItem *> &items)
    {
        m_player->stop();
        m_player->playListManager()->readCurrentPlayLists(items, QStringLiteral("test"));
        QCOMPARE(playing()->count(), items.count());
        QCOMPARE(playing()->currentIndex(), 0);
    }

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    FakeService m_service;
    QScopedPointer<PlaybackTest::Store> m_store;
    MediaPlayer *m_player = nullptr;
    SoundCore *m_core = nullptr;
};

QTEST_GUILESS_MAIN(tst_MediaPlayer)
#include "tst_mediaplayer.moc"
