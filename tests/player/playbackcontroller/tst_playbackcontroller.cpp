// The playback controller with the real store, the real engine playing into
// a fake sink and a stream from the loopback fake service: play, pause and
// resume, starting a row of the shown list, next and previous in each play
// order, the stored play mode, the quality rule, the list of the last exit,
// tracks sent by a web page, the cache trim that every start runs, a quality
// button's restart, a radio's next, and a comparison sample outside the
// lists.
#include <QDir>
#include <QFile>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "../playerworld.h"
#include "fakeservice.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "player/foldermanager.h"
#include "player/mediaplayer.h"
#include "player/pagetrackimporter.h"
#include "player/playbackcontroller.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/shuffleplaystate.h"
#include "qmmp.h"
#include "soundcore.h"
#include "tonefiles.h"
#include "utility/entity_userinfo.h"
#include "utility/membersession.h"

namespace {

// Track ids the media server list covers.
const int kServedId = 500;

// A web page's music record, as the pages send it.
QString pageRecord(int id, const QString &name, const QString &path)
{
    return QStringLiteral("{\"a\":\"%1\",\"b\":\"%2\",\"c\":\"%3\",\"d\":\"0:20\",\"e\":\"2.9M\",\"f\":\"dj\","
                          "\"g\":\"1\",\"h\":\"77\",\"i\":\"3\",\"j\":\"0\"}")
        .arg(QString::number(id), QString::fromLatin1(QUrl::toPercentEncoding(name)), path);
}

void clearFolder(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

void writeAgedFile(const QString &path, qint64 size, int daysOld)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    if (size >= 0)
        QVERIFY(file.resize(size));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-daysOld), QFileDevice::FileModificationTime));
}

enum class Before { Stopped, Playing, Paused, Buffering };

// How the track after a member change starts.
enum class Then { Next, TrackEnds, PlayRequest };

// Signs name in with the VIP flag vip, or signs out when name is empty, as
// the account bar and the sign-in dialog do.
void becomeMember(const QString &name, const QString &vip)
{
    if (name.isEmpty()) {
        MemberSession::instance()->signOut();
        return;
    }
    Entity_Userinfo record;
    record.HYname = name;
    record.HYVIP = vip;
    record.backValue = QStringLiteral("1");
    MemberSession::instance()->signIn(record);
}

} // namespace

Q_DECLARE_METATYPE(Before)
Q_DECLARE_METATYPE(Then)

class tst_PlaybackController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playTogglesAndTrims_data();
    void playTogglesAndTrims();
    void engineAsksForTheCurrentTrack();
    void startRowOfTheShownList_data();
    void startRowOfTheShownList();
    void nextAndPreviousInEachOrder_data();
    void nextAndPreviousInEachOrder();
    void playModeStoredAndApplied_data();
    void playModeStoredAndApplied();
    void qualityRule_data();
    void qualityRule();
    void lastListAtStart_data();
    void lastListAtStart();
    void pageTracksStoredOnce_data();
    void pageTracksStoredOnce();
    void pageTrackReachesThePlayer();
    void trimSparesTheTrackAboutToPlay();
    void restartKeepsTheChosenQuality_data();
    void restartKeepsTheChosenQuality();
    void nextInPlayingListIgnoresRepeatOne_data();
    void nextInPlayingListIgnoresRepeatOne();
    void sampleOutsideTheLists();
    void memberChangeRetakesQuality_data();
    void memberChangeRetakesQuality();

private:
    PlayListManager *lists() const { return m_player->playListManager(); }
    PlayListModel *playing() const { return lists()->currentPlayList(); }
    PlayListModel *shown() const { return lists()->selectedPlayList(); }
    void waitForPlaying(const QString &url);

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    FakeService m_service;
    QScopedPointer<PlaybackTest::Store> m_store;
    MediaPlayer *m_player = nullptr;
    SoundCore *m_core = nullptr;
    FolderManager *m_folders = nullptr;
    PlaybackController *m_controller = nullptr;
    QStringList m_tones;
};

void tst_PlaybackController::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(PlaybackTest::startPlayerWorld(m_home, m_service, m_store));
    QVERIFY(QDir(GlobalVariables::folder_root_music_cache).exists());
    m_service.setFile(QStringLiteral("/media/page.wav"), ToneFiles::wavBytes(20.0, 440.0, 0.3, 8000, 1), "audio/wav");
    // Streams in both qualities: the low media server at "/", the high one
    // at "/high/".
    for (const QString &quality : {QString(), QStringLiteral("/high")}) {
        m_service.setFile(quality + QStringLiteral("/media/long.wav"), ToneFiles::wavBytes(20.0, 440.0, 0.3, 8000, 1),
                          "audio/wav");
        m_service.setFile(quality + QStringLiteral("/media/short.wav"), ToneFiles::wavBytes(1.5, 550.0, 0.3, 8000, 1),
                          "audio/wav");
        m_service.setFile(quality + QStringLiteral("/media/after.wav"), ToneFiles::wavBytes(20.0, 660.0, 0.3, 8000, 1),
                          "audio/wav");
    }

    // The default list: four tones long enough not to end during a case.
    const QStringList names = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")};
    for (int i = 0; i < names.size(); ++i) {
        const QString path = m_files.filePath(names.at(i) + QStringLiteral(".wav"));
        QVERIFY(ToneFiles::writeWav(path, 20.0, 330.0 + 110.0 * i, 0.3, 8000, 1));
        QScopedPointer<PlayListItem> item(PlaybackTest::track(names.at(i), path, 1, QString::number(1000 + i)));
        QVERIFY(m_store->get()->insertFolderMusicList(item.data(), 1));
        m_tones << path;
    }

    m_player = new MediaPlayer(this);
    m_core = m_player->soundCore();
    m_folders = new FolderManager(this);
    delete GlobalVariables::currentUserInfo;
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
}

void tst_PlaybackController::init()
{
    PlaybackTest::resetSettings();
    GlobalVariables::shownVIP = 0;
    GlobalVariables::currentUserInfo->HYname.clear();
    GlobalVariables::currentUserInfo->HYVIP.clear();
    m_player->stop();
    m_player->setRepeatable(false);
    lists()->readPlayLists();
    lists()->activatePlayList(shown());
    // The tones first, then what web pages added in earlier cases.
    QVERIFY(shown()->count() >= 4);
    m_controller = new PlaybackController(m_player, this);
}

void tst_PlaybackController::cleanup()
{
    m_player->stop();
    // A trim still running is waited for: the next case measures the folder.
    QVERIFY(m_controller->closeJobs(5000));
    delete m_controller;
    m_controller = nullptr;
    m_service.clearFailures();
}

void tst_PlaybackController::waitForPlaying(const QString &url)
{
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(m_core->url(), url);
}

void tst_PlaybackController::playTogglesAndTrims_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<Qmmp::State>("after");
    QTest::addColumn<bool>("trims");

    QTest::newRow("stopped: starts the current track") << Before::Stopped << Qmmp::Playing << true;
    QTest::newRow("playing: pauses") << Before::Playing << Qmmp::Paused << false;
    QTest::newRow("paused: resumes") << Before::Paused << Qmmp::Playing << true;
    QTest::newRow("buffering: nothing") << Before::Buffering << Qmmp::Buffering << false;
}

void tst_PlaybackController::playTogglesAndTrims()
{
    QFETCH(Before, before);
    QFETCH(Qmmp::State, after);
    QFETCH(bool, trims);

    playing()->setCurrent(1);
    switch (before) {
    case Before::Stopped:
        break;
    case Before::Playing:
    case Before::Paused:
        m_player->play(-1);
        waitForPlaying(m_tones.at(1));
        if (before == Before::Paused)
            m_core->pause();
        break;
    case Before::Buffering:
        m_service.setFailure(QStringLiteral("/hang.wav"), FakeService::Hang);
        m_core->play(m_service.baseUrl() + QStringLiteral("/hang.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Buffering, 30000);
        break;
    }
    const QString url = before == Before::Buffering ? m_core->url() : m_tones.at(1);
    QSignalSpy trimmed(m_controller, &PlaybackController::cacheTrimmed);

    m_controller->play();
    if (after == Qmmp::Playing)
        QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    else
        QCOMPARE(m_core->state(), after);
    QCOMPARE(m_core->url(), url);
    if (trims)
        QVERIFY(trimmed.count() == 1 || trimmed.wait(30000));
    else
        QVERIFY(!trimmed.wait(200));
}

void tst_PlaybackController::engineAsksForTheCurrentTrack()
{
    // Resume with nothing to resume (the track ended): the engine asks, and
    // the playing list's current track starts.
    playing()->setCurrent(2);
    m_core->paused_replay();
    waitForPlaying(m_tones.at(2));
}

void tst_PlaybackController::startRowOfTheShownList_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("starts");
    QTest::newRow("a row") << 2 << true;
    QTest::newRow("the first row") << 0 << true;
    QTest::newRow("past the end") << 4 << false;
    QTest::newRow("negative") << -1 << false;
}

void tst_PlaybackController::startRowOfTheShownList()
{
    QFETCH(int, row);
    QFETCH(bool, starts);
    // Another list plays; a row of the shown list replaces it.
    lists()->readCurrentPlayLists(PlaybackTest::tracks({QStringLiteral("other")}), QStringLiteral("other"));
    PlayListModel *other = playing();
    QVERIFY(other != shown());
    QSignalSpy starting(m_controller, &PlaybackController::shownListStarting);
    QSignalSpy started(m_player, &MediaPlayer::signal_playMusic);

    QCOMPARE(m_controller->playShownRow(row), starts);
    QCOMPARE(starting.count(), starts ? 1 : 0);
    QCOMPARE(started.count(), starts ? 1 : 0);
    if (!starts) {
        QCOMPARE(playing(), other);
        QCOMPARE(m_core->state(), Qmmp::Stopped);
        return;
    }
    QCOMPARE(playing(), shown());
    QCOMPARE(playing()->currentIndex(), row);
    waitForPlaying(m_tones.at(row));
}

void tst_PlaybackController::nextAndPreviousInEachOrder_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("in order") << 1;
    QTest::newRow("shuffle") << 2;
    QTest::newRow("repeat one") << 3;
}

void tst_PlaybackController::nextAndPreviousInEachOrder()
{
    QFETCH(int, mode);
    m_controller->setPlayMode(mode);
    QVERIFY(m_controller->playShownRow(1));
    waitForPlaying(m_tones.at(1));

    m_controller->next();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    const int after = playing()->currentIndex();
    QCOMPARE(m_core->url(), m_tones.at(after));
    switch (mode) {
    case 1:
        QCOMPARE(after, 2);
        break;
    case 2: {
        // The round drawn when the order was chosen (on row 0, which never
        // played) starts at the started row and plays every other row once.
        const QSet<int> rows = PlaybackTest::shuffledRows(
            after, [this] { m_controller->next(); }, [this] { return playing(); }, m_tones);
        QCOMPARE(rows, QSet<int>({0, 2, 3}));
        return;
    }
    case 3: {
        // The shown list's current track starts again, also when another
        // list was playing.
        QCOMPARE(after, 1);
        lists()->readCurrentPlayLists(PlaybackTest::tracks({QStringLiteral("other")}), QStringLiteral("other"));
        m_controller->next();
        QCOMPARE(playing(), shown());
        waitForPlaying(m_tones.at(1));
        break;
    }
    }

    // Previous moves back in every order but shuffle's.
    m_controller->previous();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(playing()->currentIndex(), after - 1);
    QCOMPARE(m_core->url(), m_tones.at(after - 1));
}

void tst_PlaybackController::playModeStoredAndApplied_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stored");
    QTest::newRow("1 in order") << 1 << 1;
    QTest::newRow("2 shuffle") << 2 << 2;
    QTest::newRow("3 repeat one") << 3 << 3;
    QTest::newRow("0 changes nothing") << 0 << 2;
    QTest::newRow("4 changes nothing") << 4 << 2;
}

void tst_PlaybackController::playModeStoredAndApplied()
{
    QFETCH(int, mode);
    QFETCH(int, stored);
    m_controller->setPlayMode(2);
    QSignalSpy changed(m_controller, &PlaybackController::playModeChanged);

    m_controller->setPlayMode(mode);
    QCOMPARE(changed.count(), mode == stored ? 1 : 0);
    QCOMPARE(m_controller->playMode(), stored);
    QCOMPARE(GlobalVariables::systemSetting->playmode, stored);
    QCOMPARE(m_store->get()->getSystemSettingField(QStringLiteral("playmode")), QString::number(stored));
    // Repeat one leaves the list order as the mode before made it.
    QCOMPARE(dynamic_cast<ShufflePlayState *>(playing()->playState()) != nullptr, stored != 1);
    QCOMPARE(m_player->isRepeatable(), stored == 3);

    // A controller made later applies the stored repeat at once.
    m_player->setRepeatable(false);
    PlaybackController later(m_player);
    QCOMPARE(m_player->isRepeatable(), stored == 3);
}

void tst_PlaybackController::qualityRule_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("vip");
    QTest::addColumn<int>("shownVip");
    QTest::addColumn<QString>("firstQuality");
    QTest::addColumn<int>("notices");
    QTest::newRow("nobody signed in") << QString() << QString() << 0 << "flac" << 0;
    QTest::newRow("member without VIP") << "li" << "0" << 0 << "64k" << 0;
    QTest::newRow("VIP member") << "wang" << "1" << 0 << "320k" << 1;
    QTest::newRow("VIP member, notice shown before") << "wang" << "1" << 1 << "flac" << 0;
}

void tst_PlaybackController::qualityRule()
{
    QFETCH(QString, member);
    QFETCH(QString, vip);
    QFETCH(int, shownVip);
    QFETCH(QString, firstQuality);
    QFETCH(int, notices);
    GlobalVariables::currentUserInfo->HYname = member;
    GlobalVariables::currentUserInfo->HYVIP = vip;
    GlobalVariables::shownVIP = shownVip;
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("flac");
    m_store->get()->updateSetting_Field(QStringLiteral("playing_music_type"), QStringLiteral("flac"));
    QSignalSpy notice(m_controller, &PlaybackController::vipNoticeWanted);

    // Buffering or not, every play request applies the rule.
    m_service.setFailure(QStringLiteral("/hang.wav"), FakeService::Hang);
    m_core->play(m_service.baseUrl() + QStringLiteral("/hang.wav"));
    m_controller->play();
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, firstQuality);
    QCOMPARE(notice.count(), notices);
    // Memory only: the stored row keeps the member's choice.
    QCOMPARE(m_store->get()->getSystemSettingField(QStringLiteral("playing_music_type")), QStringLiteral("flac"));

    // The member picks low quality afterwards: a VIP keeps it, a member
    // without VIP gets 64k anyway; one notice per run.
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("64k");
    m_controller->play();
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    QCOMPARE(notice.count(), notices);
}

void tst_PlaybackController::lastListAtStart_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("currentRow");
    QTest::newRow("two tracks, the second current") << 2 << 1;
    QTest::newRow("nothing stored") << 0 << 0;
}

void tst_PlaybackController::lastListAtStart()
{
    QFETCH(int, stored);
    QFETCH(int, currentRow);
    QList<PlayListItem *> items;
    for (int i = 0; i < stored; ++i)
        items << PlaybackTest::track(QStringLiteral("last %1").arg(i), m_tones.at(2 + i), 1, QString::number(2000 + i));
    // Storing no tracks empties the stored list and reports false.
    const bool written = m_store->get()->insertLastPlayMusicList(items);
    QVERIFY(written || stored == 0);
    qDeleteAll(items);
    GlobalVariables::systemSetting->lasttab_musicid = currentRow;
    PlayListModel *before = shown();

    m_controller->playLastList();
    QCOMPARE(playing()->count(), stored);
    // The shown list stays.
    QCOMPARE(shown(), before);
    QVERIFY(playing() != shown());
    if (stored == 0) {
        // A start would have left the engine buffering at once.
        QCoreApplication::processEvents();
        QCOMPARE(m_core->state(), Qmmp::Stopped);
        return;
    }
    waitForPlaying(m_tones.at(2 + currentRow));
}

void tst_PlaybackController::pageTracksStoredOnce_data()
{
    QTest::addColumn<QString>("known");          // a message taken before
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("firstAddress");
    QTest::addColumn<QStringList>("newNames");

    auto record = [](int n, const QString &name, const QString &path) {
        return pageRecord(kServedId + n, name, path);
    };
    QTest::newRow("two new tracks")
        << QString() << record(10, "网页舞曲 A", "page/a1.wav") + ',' + record(11, "A2", "page/a2.wav")
        << "page/a1.wav" << QStringList({"网页舞曲 A", "A2"});
    QTest::newRow("a known track is not stored again")
        << record(20, "B1", "page/b1.wav") << record(20, "B1", "page/b1.wav") + ',' + record(21, "B2", "page/b2.wav")
        << "page/b1.wav" << QStringList({"B2"});
    QTest::newRow("a record without address is left out")
        << QString() << record(30, "Nowhere", QString()) + ',' + record(31, "C2", "page/c2.wav") << "page/c2.wav"
        << QStringList({"C2"});
    QTest::newRow("not a message") << QString() << "{\"a\": " << QString() << QStringList();
    QTest::newRow("no records") << QString() << QString() << QString() << QStringList();
}

void tst_PlaybackController::pageTracksStoredOnce()
{
    QFETCH(QString, known);
    QFETCH(QString, message);
    QFETCH(QString, firstAddress);
    QFETCH(QStringList, newNames);
    DatabaseManager *store = m_store->get();
    if (!known.isEmpty())
        QVERIFY(!PageTrackImporter::importToDefaultList(known, store).isEmpty());
    auto names = [store] {
        QStringList out;
        const QList<PlayListItem *> items = store->getFolderMusicList(1);
        for (PlayListItem *item : items)
            out << item->value(PlayListItem::Name);
        qDeleteAll(items);
        return out;
    };
    const QStringList before = names();

    QCOMPARE(PageTrackImporter::importToDefaultList(message, store), firstAddress);
    QCOMPARE(names(), before + newNames);
    // A catalogue track is keyed by its id.
    const QList<PlayListItem *> items = store->getFolderMusicList(1);
    for (PlayListItem *item : items) {
        if (newNames.contains(item->value(PlayListItem::Name)))
            QCOMPARE(item->value(PlayListItem::MusicKey), item->value(PlayListItem::MusicId));
    }
    qDeleteAll(items);
}

void tst_PlaybackController::pageTrackReachesThePlayer()
{
    // Recent plays are shown; a web page sends a track to play.
    FoldersModel *column = m_folders->selectedPlayList();
    QVERIFY(column->setCurrent(column->count() - 1));
    QVERIFY(GlobalVariables::g_CurrentFolderID != 1);
    lists()->readPlayLists();

    const QString address = PageTrackImporter::importToDefaultList(
        pageRecord(kServedId, QStringLiteral("网页舞曲"), QStringLiteral("media/page.wav")), m_store->get());
    QCOMPARE(address, QStringLiteral("media/page.wav"));
    PageTrackImporter::selectDefaultList(column);
    QCOMPARE(GlobalVariables::g_CurrentFolderID, 1);
    QCOMPARE(column->currentItem()->FolderID(), QStringLiteral("1"));
    // What the page does to show the list; the row is then started.
    lists()->readPlayLists();
    const int row = PageTrackImporter::rowOf(shown(), address);
    QCOMPARE(row, shown()->count() - 1);
    QCOMPARE(PageTrackImporter::rowOf(shown(), QStringLiteral("media/elsewhere.wav")), -1);

    m_service.clearRequests();
    QVERIFY(m_controller->playShownRow(row));
    QCOMPARE(playing(), shown());
    QCOMPARE(m_core->mname(), QStringLiteral("网页舞曲"));
    QVERIFY(m_service.waitForRequests(1, 30000, QStringLiteral("/media/page.wav")));
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
}

void tst_PlaybackController::trimSparesTheTrackAboutToPlay()
{
    const QString cache = GlobalVariables::folder_root_music_cache;
    clearFolder(cache);
    // The page's stream, played once so that the cache holds it, then a
    // local tone, then back to the stream: the engine will replay it from
    // the cache folder.
    lists()->readCurrentPlayLists(
        {PlaybackTest::track(QStringLiteral("streamed"), QStringLiteral("media/page.wav"), 0, QString::number(kServedId)),
         PlaybackTest::track(QStringLiteral("local"), m_tones.at(0), 1)},
        QStringLiteral("test"));
    QSignalSpy downloaded(m_core, &SoundCore::signal_downloadFinished);
    m_player->play(-1);
    QVERIFY(downloaded.count() == 1 || downloaded.wait(30000));
    const QString cached = m_core->cacheFilePath();
    QCOMPARE(QFileInfo(cached).absolutePath(), QDir(cache).absolutePath());
    m_player->next();
    waitForPlaying(m_tones.at(0));
    m_player->stop();
    QVERIFY(QFile::exists(cached));

    // The folder is over its limit, and the stream's file is its oldest.
    // The others carry names the engine gives its cache files.
    for (int i = 0; i < 5; ++i)
        writeAgedFile(QDir(cache).filePath(QStringLiteral("00000000000%1_old%1.mp3").arg(i)), 100000, 10 - i);
    writeAgedFile(cached, -1, 30);
    GlobalVariables::systemSetting->auto_cache = false;
    GlobalVariables::systemSetting->auto_cache_size = 0;
    QVERIFY(playing()->setCurrent(0));

    QSignalSpy trimmed(m_controller, &PlaybackController::cacheTrimmed);
    m_controller->play();
    QVERIFY(trimmed.count() == 1 || trimmed.wait(30000));
    const QStringList deleted = trimmed.first().first().toStringList();
    QVERIFY2(!deleted.contains(cached), qPrintable(deleted.join(QLatin1Char(' '))));
    QCOMPARE(deleted, QStringList({QDir(cache).filePath(QStringLiteral("000000000000_old0.mp3"))}));
    QVERIFY(QFile::exists(cached));
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(m_core->cacheFilePath(), cached);
}

void tst_PlaybackController::restartKeepsTheChosenQuality_data()
{
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("startsOver");
    QTest::newRow("stopped: starts") << Before::Stopped << true;
    QTest::newRow("playing: starts over") << Before::Playing << true;
    QTest::newRow("paused: resumes") << Before::Paused << false;
}

// A quality button: the current track sounds in the quality the member just
// chose, even where the quality rule would pick another.
void tst_PlaybackController::restartKeepsTheChosenQuality()
{
    QFETCH(Before, before);
    QFETCH(bool, startsOver);
    playing()->setCurrent(1);
    if (before != Before::Stopped) {
        m_player->play(-1);
        waitForPlaying(m_tones.at(1));
        if (before == Before::Paused) {
            m_core->pause();
            QCOMPARE(m_core->state(), Qmmp::Paused);
        }
    }
    // A VIP member before the first notice: the rule would switch to 320k.
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("wang");
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("1");
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("64k");
    QSignalSpy notice(m_controller, &PlaybackController::vipNoticeWanted);
    QSignalSpy states(m_core, &SoundCore::stateChanged);
    QSignalSpy trimmed(m_controller, &PlaybackController::cacheTrimmed);

    m_controller->restartCurrent();
    waitForPlaying(m_tones.at(1));
    QCOMPARE(playing()->currentIndex(), 1);
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("64k"));
    QCOMPARE(notice.count(), 0);
    bool buffered = false;
    for (const QList<QVariant> &change : states)
        buffered = buffered || change.first().value<Qmmp::State>() == Qmmp::Buffering;
    if (startsOver)
        QVERIFY(buffered);
    QVERIFY(trimmed.count() == 1 || trimmed.wait(30000));
}

void tst_PlaybackController::nextInPlayingListIgnoresRepeatOne_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sounding");
    QTest::newRow("in order, playing") << 1 << true;
    QTest::newRow("repeat one, playing") << 3 << true;
    QTest::newRow("repeat one, stopped") << 3 << false;
}

// A radio's next button: the playing list moves on whatever the play mode,
// and the shown list is left alone.
void tst_PlaybackController::nextInPlayingListIgnoresRepeatOne()
{
    QFETCH(int, mode);
    QFETCH(bool, sounding);
    // In order first: repeat one keeps the order the mode before made.
    m_controller->setPlayMode(1);
    m_controller->setPlayMode(mode);
    lists()->readCurrentPlayLists(
        {PlaybackTest::track(QStringLiteral("r1"), m_tones.at(2), 1), PlaybackTest::track(QStringLiteral("r2"), m_tones.at(3), 1)},
        QStringLiteral("radio"));
    PlayListModel *radio = playing();
    QVERIFY(radio != shown());
    radio->setCurrent(0);
    if (sounding) {
        m_controller->play();
        waitForPlaying(m_tones.at(2));
    }

    m_controller->nextInPlayingList();
    QCOMPARE(playing(), radio);
    QCOMPARE(radio->currentIndex(), 1);
    if (sounding) {
        waitForPlaying(m_tones.at(3));
    } else {
        QCoreApplication::processEvents();
        QCOMPARE(m_core->state(), Qmmp::Stopped);
    }
}

// The quality comparison: a sample replaces the member's track without
// touching any list or the quality, pauses and resumes as itself, and with
// nothing to resume the playing list's track comes back.
void tst_PlaybackController::sampleOutsideTheLists()
{
    playing()->setCurrent(1);
    m_player->play(-1);
    waitForPlaying(m_tones.at(1));
    GlobalVariables::currentUserInfo->HYname = QStringLiteral("li");
    GlobalVariables::currentUserInfo->HYVIP = QStringLiteral("0");
    GlobalVariables::systemSetting->playing_music_type = QStringLiteral("320k");
    QSignalSpy trimmed(m_controller, &PlaybackController::cacheTrimmed);

    m_controller->playSample(QString(), QStringLiteral("0:20"));
    QCOMPARE(m_core->url(), m_tones.at(1));

    const QString sample = m_service.baseUrl() + QStringLiteral("/media/page.wav");
    m_controller->playSample(sample, QStringLiteral("0:20"));
    waitForPlaying(sample);
    QCOMPARE(m_core->mtype(), 1);
    QVERIFY(!m_player->playsOwnTrack());
    QCOMPARE(playing()->currentIndex(), 1);
    QCOMPARE(GlobalVariables::systemSetting->playing_music_type, QStringLiteral("320k"));
    QVERIFY(trimmed.count() == 1 || trimmed.wait(30000));

    m_controller->pauseOrResume();
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Paused, 30000);
    m_controller->pauseOrResume();
    waitForPlaying(sample);

    m_core->stop();
    m_controller->pauseOrResume();
    waitForPlaying(m_tones.at(1));
}


void tst_PlaybackController::memberChangeRetakesQuality_data()
{
    QTest::addColumn<QString>("firstVip");
    QTest::addColumn<QString>("nextMember");
    QTest::addColumn<QString>("nextVip");
    QTest::addColumn<Then>("then");
    QTest::addColumn<QString>("quality");
    // A VIP's first play raises the quality to 320k; then the member changes
    // while that track sounds.
    QTest::newRow("VIP signs out, next") << "1" << QString() << QString() << Then::Next << "64k";
    QTest::newRow("VIP signs out, the track ends") << "1" << QString() << QString() << Then::TrackEnds << "64k";
    QTest::newRow("VIP, then a member without VIP, next") << "1" << "guest" << "0" << Then::Next << "64k";
    QTest::newRow("VIP, then a member without VIP, the track ends")
        << "1" << "guest" << "0" << Then::TrackEnds << "64k";
    QTest::newRow("VIP, then another VIP, next") << "1" << "zhao" << "1" << Then::Next << "320k";
    // A VIP signing in changes nothing by itself; the next play request
    // raises the quality with the first notice of the run.
    QTest::newRow("member without VIP, then a VIP, next") << "0" << "zhao" << "1" << Then::Next << "64k";
    QTest::newRow("member without VIP, then a VIP, play") << "0" << "zhao" << "1" << Then::PlayRequest << "320k";
}

// The media servers do not know who listens: only the quality set decides
// what the next track streams.
void tst_PlaybackController::memberChangeRetakesQuality()
{
    QFETCH(QString, firstVip);
    QFETCH(QString, nextMember);
    QFETCH(QString, nextVip);
    QFETCH(Then, then);
    QFETCH(QString, quality);
    clearFolder(GlobalVariables::folder_root_music_cache);
    const QString first = then == Then::TrackEnds ? QStringLiteral("media/short.wav") : QStringLiteral("media/long.wav");
    lists()->readCurrentPlayLists(
        {PlaybackTest::track(QStringLiteral("first"), first, 0, QString::number(kServedId + 1)),
         PlaybackTest::track(QStringLiteral("after"), QStringLiteral("media/after.wav"), 0,
                             QString::number(kServedId + 2))},
        QStringLiteral("test"));
    becomeMember(QStringLiteral("wang"), firstVip);
    m_store->get()->updateSetting_Field(QStringLiteral("playing_music_type"), QStringLiteral("320k"));
    QSignalSpy notice(m_controller, &PlaybackController::vipNoticeWanted);

    m_service.clearRequests();
    m_controller->play();
    const QString firstQuality = firstVip == QLatin1String("1") ? QStringLiteral("320k") : QStringLiteral("64k");
    const QString firstPrefix = firstVip == QLatin1String("1") ? QStringLiteral("/high/") : QStringLiteral("/");
    QVERIFY(m_service.waitForRequests(1, 30000, firstPrefix + first));
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QCOMPARE(GlobalVariables::systemSetting->current_music_type, firstQuality);
    const QString firstUrl = m_core->url();
    QCOMPARE(notice.count(), firstVip == QLatin1String("1") ? 1 : 0);
    notice.clear();

    becomeMember(nextMember, nextVip);
    // The track sounding is the one started for the member before, and it
    // goes on.
    QCOMPARE(m_core->state(), Qmmp::Playing);
    QCOMPARE(m_core->url(), firstUrl);
    QCOMPARE(GlobalVariables::systemSetting->current_music_type, firstQuality);

    m_service.clearRequests();
    QString started = QStringLiteral("media/after.wav");
    switch (then) {
    case Then::Next:
        m_player->next();
        break;
    case Then::TrackEnds:
        break;
    case Then::PlayRequest:
        m_player->stop();
        m_controller->play();
        started = first;
        break;
    }
    const QString prefix = quality == QLatin1String("320k") ? QStringLiteral("/high/") : QStringLiteral("/");
    const QString other = quality == QLatin1String("320k") ? QStringLiteral("/") : QStringLiteral("/high/");
    QVERIFY(m_service.waitForRequests(1, 30000, prefix + started));
    QTRY_COMPARE_WITH_TIMEOUT(m_core->state(), Qmmp::Playing, 30000);
    QVERIFY(m_service.requestsFor(other + started).isEmpty());
    QCOMPARE(GlobalVariables::systemSetting->current_music_type, quality);
    QCOMPARE(notice.count(), then == Then::PlayRequest ? 1 : 0);
    // Memory only: the stored row keeps its value.
    QCOMPARE(m_store->get()->getSystemSettingField(QStringLiteral("playing_music_type")), QStringLiteral("320k"));
    MemberSession::instance()->signOut();
}

QTEST_GUILESS_MAIN(tst_PlaybackController)
#include "tst_playbackcontroller.moc"
