// The playlist manager: the shown and the playing list built from local
// lists, recent plays, finished downloads and service records, the last
// list and row restored, the play mode applied to every list, and lists
// that hold no role any more freed.
#include <cstring>

#include <sqlite3.h>

#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "tonefiles.h"
#include "database/entity_folder.h"
#include "database/sqlitehandle.h"
#include "playback/entity_music.h"
#include "player/normalplaystate.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "player/shuffleplaystate.h"

using PlaybackTest::track;

namespace {

const QDate kToday(2030, 6, 15);

QStringList names(const PlayListModel *model)
{
    return model ? model->getTitles(0, model->count()) : QStringList({"<none>"});
}

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<Entity_Music *> *records(const QStringList &names)
{
    auto *list = new QList<Entity_Music *>;
    for (const QString &name : names) {
        auto *music = new Entity_Music;
        music->name = name;
        music->musicid = 100 + list->count();
        music->upload_url = QStringLiteral("mp3/") + name + QStringLiteral(".mp3");
        list->append(music);
    }
    return list;
}

int links(int folderId)
{
    return DbTest::Peek(DbTest::dbPath())
        .value(QStringLiteral("SELECT count(*) FROM folder_music_list WHERE folderid = ?"), {folderId})
        .toInt();
}

// Counts the rows the store hands out of a list's tracks on this thread's
// connection, for as long as it lives.
class StoredRowCounter
{
public:
    explicit StoredRowCounter(DatabaseManager *store)
        : m_handle(SqliteHandle::of(store->connection()))
    {
        if (m_handle)
            m_active = sqlite3_trace_v2(m_handle, SQLITE_TRACE_ROW, &StoredRowCounter::traced, this) == SQLITE_OK;
    }
    ~StoredRowCounter()
    {
        if (m_active)
            sqlite3_trace_v2(m_handle, 0, nullptr, nullptr);
    }
    StoredRowCounter(const StoredRowCounter &) = delete;
    StoredRowCounter &operator=(const StoredRowCounter &) = delete;

    bool isActive() const { return m_active; }
    qint64 rows() const { return m_rows; }

private:
    static int traced(unsigned, void *context, void *statement, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql && std::strstr(sql, "FROM folder_music_list f JOIN local_music_list"))
            ++static_cast<StoredRowCounter *>(context)->m_rows;
        return 0;
    }

    sqlite3 *m_handle = nullptr;
    bool m_active = false;
    qint64 m_rows = 0;
};

void deleteRecords(QList<Entity_Music *> *list)
{
    qDeleteAll(*list);
    delete list;
}

} // namespace

class tst_PlayListManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    void init()
    {
        m_store.reset(new PlaybackTest::Store);
        QVERIFY(m_store->isOpen());
        DatabaseManager *db = m_store->get();
        db->setDateSource([] { return kToday; });
        // List 1: d0..d4; list 4 (3 made aside): four0..four4.
        for (int i = 0; i < 5; ++i)
            QVERIFY(db->insertFolderMusicList(QScopedPointer<PlayListItem>(track(QStringLiteral("d%1").arg(i))).data(), 1));
        for (int id : {3, 4}) {
            Entity_Folder folder;
            folder.folder_name = QStringLiteral("list%1").arg(id);
            QCOMPARE(db->insertFolder(&folder), id);
        }
        for (int i = 0; i < 5; ++i)
            QVERIFY(db->insertFolderMusicList(QScopedPointer<PlayListItem>(track(QStringLiteral("four%1").arg(i))).data(), 4));
        // Plays of yesterday (y0 before y1) and of today.
        const QDate yesterday = kToday.addDays(-1);
        db->setDateSource([yesterday] { return yesterday; });
        QVERIFY(db->insertMusicRecent(QScopedPointer<PlayListItem>(track(QStringLiteral("y0"))).data()));
        QVERIFY(db->insertMusicRecent(QScopedPointer<PlayListItem>(track(QStringLiteral("y1"))).data()));
        db->setDateSource([] { return kToday; });
        QVERIFY(db->insertMusicRecent(QScopedPointer<PlayListItem>(track(QStringLiteral("t0"))).data()));
        // Two finished downloads.
        for (const char *name : {"dl0", "dl1"}) {
            QScopedPointer<PlayListItem> item(track(QLatin1String(name)));
            item->setValue(PlayListItem::LocalUrl, QStringLiteral("/downloads/%1.mp3").arg(QLatin1String(name)));
            QVERIFY(db->insertMusicDownloaded(item.data()));
        }
        PlaybackTest::resetSettings();
    }

    void cleanup()
    {
        m_manager.reset();
        flushDeletes();
        m_store.reset();
    }

    void startState()
    {
        start();
        QCOMPARE(m_manager->playLists().count(), 1);
        QCOMPARE(m_manager->selectedPlayList(), m_manager->currentPlayList());
        QCOMPARE(m_manager->selectedPlayList()->name(), QStringLiteral("value"));
        QCOMPARE(names(m_manager->selectedPlayList()), QStringList({"d0", "d1", "d2", "d3", "d4"}));
        QVERIFY(m_manager->selectedPlayList()->isSelected(0));
    }

    void readPlayLists_data()
    {
        QTest::addColumn<int>("folderId");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("folderIdAfter");
        QTest::newRow("0 means the default list") << 0 << QStringList({"d0", "d1", "d2", "d3", "d4"}) << 1;
        QTest::newRow("local list 4") << 4 << QStringList({"four0", "four1", "four2", "four3", "four4"}) << 4;
        QTest::newRow("yesterday, newest first") << -3 << QStringList({"y1", "y0"}) << -3;
        QTest::newRow("today") << -2 << QStringList({"t0"}) << -2;
        QTest::newRow("all plays") << -1 << QStringList({"t0", "y1", "y0"}) << -1;
        QTest::newRow("-7 is no range code") << -7 << QStringList() << -7;
        QTest::newRow("a list that does not exist") << 9 << QStringList() << 9;
    }
    void readPlayLists()
    {
        QFETCH(int, folderId);
        QFETCH(QStringList, expected);
        QFETCH(int, folderIdAfter);
        start();
        QStringList order;
        connect(m_manager.data(), &PlayListManager::selectedPlayListChanged, this,
                [&order](PlayListModel *selected, PlayListModel *) {
                    order << QStringLiteral("selected:%1").arg(selected->count());
                });
        connect(m_manager.data(), &PlayListManager::playListsChanged, this, [&order] { order << "lists"; });
        connect(m_manager.data(), &PlayListManager::repeatableListChanged, this, [&order] { order << "repeat"; });

        GlobalVariables::g_CurrentFolderID = folderId;
        m_manager->readPlayLists();
        QCOMPARE(names(m_manager->selectedPlayList()), expected);
        QCOMPARE(GlobalVariables::g_CurrentFolderID, folderIdAfter);
        QCOMPARE(order, QStringList({QStringLiteral("selected:%1").arg(expected.count()), "lists", "repeat"}));
    }

    void lastRowRestored_data()
    {
        QTest::addColumn<int>("lasttabId");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored row") << 4 << 2 << 2;
        QTest::newRow("row beyond the list") << 4 << 7 << 0;
        QTest::newRow("row equal to the count") << 4 << 5 << 0;
        QTest::newRow("another list was showing") << 3 << 2 << 0;
        QTest::newRow("no row stored") << 4 << -1000 << 0;
    }
    void lastRowRestored()
    {
        QFETCH(int, lasttabId);
        QFETCH(int, lastRow);
        QFETCH(int, expected);
        Entity_Setting *setting = GlobalVariables::systemSetting;
        setting->lasttab_id = lasttabId;
        setting->lasttab_musicid = lastRow;
        GlobalVariables::g_CurrentFolderID = 4;
        start();
        QCOMPARE(m_manager->selectedPlayList()->currentIndex(), expected);
    }

    void shownListThatPlaysStays()
    {
        start();
        QPointer<PlayListModel> first = m_manager->selectedPlayList();
        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        flushDeletes();
        QVERIFY(first);
        QCOMPARE(m_manager->currentPlayList(), first.data());
        QCOMPARE(m_manager->playLists().count(), 2);

        // Once the shown list plays, the first list has no role left.
        m_manager->activatePlayList(m_manager->selectedPlayList());
        flushDeletes();
        QVERIFY(!first);
        QCOMPARE(m_manager->playLists().count(), 1);
    }

    // The member plays a track of list 4, looks at another list and comes
    // back: the list shown again is a model of its own, and its current
    // row, which the track list marks, is the playing track's and moves on
    // with it. Another list keeps its own current row.
    void listShownAgainMarksThePlayingTrack_data()
    {
        QTest::addColumn<int>("shownAgain");
        QTest::addColumn<bool>("firstTrackRemovedMeanwhile");
        QTest::addColumn<QString>("markedOnReturn");
        QTest::addColumn<QString>("markedAfterNext");
        QTest::newRow("the playing list") << 4 << false << "four2" << "four3";
        QTest::newRow("the playing list, a track before it gone") << 4 << true << "four2" << "four3";
        QTest::newRow("another list") << 1 << false << "d0" << "d0";
    }
    void listShownAgainMarksThePlayingTrack()
    {
        QFETCH(int, shownAgain);
        QFETCH(bool, firstTrackRemovedMeanwhile);
        QFETCH(QString, markedOnReturn);
        QFETCH(QString, markedAfterNext);
        start();
        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        PlayListModel *playing = m_manager->selectedPlayList();
        m_manager->activatePlayList(playing);
        QVERIFY(playing->setCurrent(2));

        GlobalVariables::g_CurrentFolderID = 3;
        m_manager->readPlayLists();
        if (firstTrackRemovedMeanwhile)
            QVERIFY(m_store->get()->deleteFolderMusicList(QStringLiteral("key-four0"), 4));
        GlobalVariables::g_CurrentFolderID = shownAgain;
        m_manager->readPlayLists();
        PlayListModel *shown = m_manager->selectedPlayList();
        QCOMPARE(m_manager->currentPlayList(), playing);
        QVERIFY(shown != playing);
        QVERIFY(shown->currentItem());
        QCOMPARE(shown->currentItem()->value(PlayListItem::Name), markedOnReturn);

        QVERIFY(playing->next());
        QCOMPARE(playing->currentItem()->value(PlayListItem::Name), QStringLiteral("four3"));
        QCOMPARE(shown->currentItem()->value(PlayListItem::Name), markedAfterNext);
    }

    void onlyListsWithARoleAreKept()
    {
        start();
        QList<QPointer<PlayListModel>> seen;
        seen << m_manager->selectedPlayList();
        for (int id : {4, 3, -1}) {
            GlobalVariables::g_CurrentFolderID = id;
            m_manager->readPlayLists();
            m_manager->activatePlayList(m_manager->selectedPlayList());
            seen << m_manager->selectedPlayList();
            flushDeletes();
        }
        QCOMPARE(m_manager->playLists().count(), 1);
        QCOMPARE(m_manager->currentPlayList(), seen.last().data());
        for (int i = 0; i < 3; ++i)
            QVERIFY2(seen.at(i).isNull(), qPrintable(QString::number(i)));

        // A shown list replaced while another one plays is freed too.
        QPointer<PlayListModel> shown = m_manager->selectedPlayList();
        m_manager->readCurrentPlayLists(PlaybackTest::tracks({"r0", "r1"}), QStringLiteral("radio"));
        GlobalVariables::g_CurrentFolderID = 1;
        m_manager->readPlayLists();
        flushDeletes();
        QVERIFY(!shown);
        QCOMPARE(m_manager->playLists().count(), 2);
    }

    // A folder is being read into the shown list when the member shows
    // another list (or plays one): every file of the folder still reaches
    // the list it was added to, and the list it was read into goes after.
    void folderLoadOutlivesItsShownList_data()
    {
        QTest::addColumn<bool>("playAnother");
        QTest::newRow("another list shown") << false;
        QTest::newRow("another list played") << true;
    }

    void folderLoadOutlivesItsShownList()
    {
        QFETCH(bool, playAnother);
        QTemporaryDir music;
        QVERIFY(music.isValid());
        const int files = 1000;
        QCOMPARE(showListBesideTones(music, files).size(), files);
        QPointer<PlayListModel> loading = m_manager->selectedPlayList();
        loading->add(QStringList({music.path()}));
        // On a machine busy enough to hold this thread back for the whole
        // folder's reading there is nothing left to switch away from.
        if (!loading->isLoaderRunning())
            QSKIP("the folder was read before the list could be switched");

        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        if (playAnother)
            m_manager->activatePlayList(m_manager->selectedPlayList());
        flushDeletes();
        QVERIFY(!m_manager->playLists().contains(loading.data()));
        QTRY_COMPARE_WITH_TIMEOUT(links(3), files, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(loading.isNull(), 30000);
        QCOMPARE(links(4), 5);

        GlobalVariables::g_CurrentFolderID = 3;
        m_manager->readPlayLists();
        QCOMPARE(m_manager->selectedPlayList()->count(), files);
    }

    // The member goes back to a list while a folder is still being read
    // into it from when it was shown before (or while it plays): the list
    // on screen takes the rest of the folder as it is stored, each file
    // once and in the stored order.
    void listShownAgainTakesTheRestOfItsFolder_data()
    {
        QTest::addColumn<bool>("loadingListPlays");
        QTest::newRow("list shown again") << false;
        QTest::newRow("list shown again while it plays") << true;
    }

    void listShownAgainTakesTheRestOfItsFolder()
    {
        QFETCH(bool, loadingListPlays);
        QTemporaryDir music;
        QVERIFY(music.isValid());
        const int files = 400;
        const QStringList expected = showListBesideTones(music, files);
        QCOMPARE(expected.size(), files);
        QPointer<PlayListModel> loading = m_manager->selectedPlayList();
        if (loadingListPlays)
            m_manager->activatePlayList(loading);
        loading->add(QStringList({music.path()}));

        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        GlobalVariables::g_CurrentFolderID = 3;
        m_manager->readPlayLists();
        PlayListModel *shown = m_manager->selectedPlayList();
        QVERIFY(shown != loading);

        QTRY_COMPARE_WITH_TIMEOUT(links(3), files, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(shown->count(), files, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!loading || !loading->isLoaderRunning(), 30000);
        QCoreApplication::processEvents();
        QCOMPARE(m_manager->selectedPlayList(), shown);
        QCOMPARE(names(shown), expected);
    }

    // A large folder goes on loading into a list the member has left and
    // come back to: the list on screen takes it batch by batch, and the
    // store gives each stored track about once, not all the folder stored
    // so far again for each batch.
    void listShownAgainReadsEachStoredTrackOnce()
    {
        QTemporaryDir music;
        QVERIFY(music.isValid());
        const int files = 3000;
        const QStringList expected = showListBesideTones(music, files);
        QCOMPARE(expected.size(), files);
        QPointer<PlayListModel> loading = m_manager->selectedPlayList();
        loading->add(QStringList({music.path()}));
        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();

        StoredRowCounter counter(m_store->get());
        QVERIFY(counter.isActive());
        GlobalVariables::g_CurrentFolderID = 3;
        m_manager->readPlayLists();
        PlayListModel *shown = m_manager->selectedPlayList();
        QVERIFY(shown != loading);
        if (shown->count() == files)
            QSKIP("the folder was read before the list was shown again");

        QTRY_COMPARE_WITH_TIMEOUT(links(3), files, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!loading || !loading->isLoaderRunning(), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(shown->count(), files, 60000);
        QCoreApplication::processEvents();
        QCOMPARE(names(shown), expected);
        // The reading on showing the list, and then only what came since.
        QVERIFY2(counter.rows() <= files, qPrintable(QStringLiteral("%1 rows read").arg(counter.rows())));
    }

    // Tracks stored into the list on screen (a download that landed, the
    // rest of a folder read into it earlier) are taken while a folder the
    // member added to it is still being read: the loader has stored files
    // it has not handed to the list yet, and each of them shows once.
    void storedTracksTakenWhileTheListLoadsComeOnce()
    {
        QTemporaryDir music;
        QVERIFY(music.isValid());
        const int files = 300;
        const QStringList expected = showListBesideTones(music, files);
        QCOMPARE(expected.size(), files);
        PlayListModel *shown = m_manager->selectedPlayList();
        shown->add(QStringList({music.path()}));
        // This thread's events wait: the batches the loader stores stay on
        // their way to the list.
        QDeadlineTimer deadline(30000);
        while (links(3) == 0 && !deadline.hasExpired())
            QThread::msleep(2);
        QVERIFY(links(3) > 0);
        QCOMPARE(shown->count(), 0);

        m_manager->takeStoredTracks(3);

        QTRY_VERIFY_WITH_TIMEOUT(!shown->isLoaderRunning() && links(3) == files, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(shown->count() >= files, 30000);
        QCoreApplication::processEvents();
        QCOMPARE(m_manager->selectedPlayList(), shown);
        QCOMPARE(names(shown), expected);
    }

    void activateDoesNothingForForeignLists()
    {
        start();
        QSignalSpy lists(m_manager.data(), &PlayListManager::playListsChanged);
        m_manager->activatePlayList(m_manager->currentPlayList());
        m_manager->activatePlayList(nullptr);
        PlayListModel foreign(QStringLiteral("value"));
        m_manager->activatePlayList(&foreign);
        QCOMPARE(lists.count(), 0);
        QCOMPARE(m_manager->currentPlayList(), m_manager->selectedPlayList());
    }

    void downloadsShownSilently()
    {
        start();
        QSignalSpy selected(m_manager.data(), &PlayListManager::selectedPlayListChanged);
        QSignalSpy lists(m_manager.data(), &PlayListManager::playListsChanged);
        m_manager->readDownloadedPlayLists();
        QCOMPARE(selected.count(), 0);
        QCOMPARE(lists.count(), 0);
        QCOMPARE(m_manager->selectedPlayList()->name(), QStringLiteral("downloaded"));
        QCOMPARE(names(m_manager->selectedPlayList()), QStringList({"dl0", "dl1"}));
        QCOMPARE(m_manager->selectedPlayList()->item(1)->url(), QStringLiteral("/downloads/dl1.mp3"));
    }

    void serviceRecords()
    {
        start();
        QList<Entity_Music *> *page = records({"c0", "c1"});
        QSignalSpy selected(m_manager.data(), &PlayListManager::selectedPlayListChanged);
        m_manager->readPlayLists(page);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(names(m_manager->selectedPlayList()), QStringList({"c0", "c1"}));
        QCOMPARE(m_manager->selectedPlayList()->item(1)->value(PlayListItem::MusicId), QStringLiteral("101"));

        QList<Entity_Music *> *more = records({"c2"});
        QSignalSpy lists(m_manager.data(), &PlayListManager::playListsChanged);
        m_manager->appendPlayLists(more);
        m_manager->appendPlayLists(nullptr);
        QCOMPARE(names(m_manager->selectedPlayList()), QStringList({"c0", "c1", "c2"}));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(lists.count(), 0);

        m_manager->readPlayLists(nullptr);
        QCOMPARE(m_manager->selectedPlayList()->count(), 0);

        m_manager->readCurrentPlayLists(page, QStringLiteral("radio"));
        QCOMPARE(m_manager->currentPlayList()->name(), QStringLiteral("radio"));
        QCOMPARE(m_manager->currentPlayList()->currentIndex(), 0);
        QVERIFY(m_manager->currentPlayList() != m_manager->selectedPlayList());
        // The records stay the caller's.
        QCOMPARE(page->count(), 2);
        deleteRecords(page);
        deleteRecords(more);
    }

    void lastListRestored_data()
    {
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("expected");
        QTest::newRow("stored row") << 2 << 2;
        QTest::newRow("no settings row") << -1000 << 0;
        QTest::newRow("row beyond the list") << 3 << 0;
    }
    void lastListRestored()
    {
        QFETCH(int, lastRow);
        QFETCH(int, expected);
        start();
        PlayListModel *shown = m_manager->selectedPlayList();
        GlobalVariables::systemSetting->lasttab_musicid = lastRow;
        QSignalSpy lists(m_manager.data(), &PlayListManager::playListsChanged);
        m_manager->readCurrentPlayLists(m_store->get()->getFolderMusicList(4).mid(0, 3), QString());
        QCOMPARE(lists.count(), 1);
        QCOMPARE(m_manager->selectedPlayList(), shown);
        QCOMPARE(names(m_manager->currentPlayList()), QStringList({"four0", "four1", "four2"}));
        QCOMPARE(m_manager->currentPlayList()->currentIndex(), expected);
    }

    void playModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shuffled");
        QTest::addColumn<int>("repeatSignals");
        QTest::addColumn<int>("shuffleSignals");
        QTest::newRow("sequential") << 1 << false << 1 << 0;
        QTest::newRow("shuffle") << 2 << true << 0 << 1;
        QTest::newRow("repeat one track") << 3 << false << 0 << 0;
    }
    void playModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, shuffled);
        QFETCH(int, repeatSignals);
        QFETCH(int, shuffleSignals);
        GlobalVariables::systemSetting->playmode = mode;
        start();
        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        QCOMPARE(m_manager->playLists().count(), 2);

        QSignalSpy repeat(m_manager.data(), &PlayListManager::repeatableListChanged);
        QSignalSpy shuffle(m_manager.data(), &PlayListManager::shuffleChanged);
        m_manager->setRepeatableList(false);
        m_manager->setShuffle(false);
        QCOMPARE(repeat.count(), repeatSignals);
        QCOMPARE(shuffle.count(), shuffleSignals);
        if (repeatSignals)
            QCOMPARE(repeat.first().first().toBool(), true);
        if (shuffleSignals)
            QCOMPARE(shuffle.first().first().toBool(), true);
        for (PlayListModel *model : m_manager->playLists()) {
            QCOMPARE(dynamic_cast<ShufflePlayState *>(model->playState()) != nullptr, shuffled);
            QCOMPARE(dynamic_cast<NormalPlayState *>(model->playState()) != nullptr, !shuffled);
        }

        // appendPlayLists applies the mode even when it adds nothing.
        repeat.clear();
        shuffle.clear();
        m_manager->appendPlayLists(nullptr);
        QCOMPARE(repeat.count(), repeatSignals);
        QCOMPARE(shuffle.count(), shuffleSignals);
    }

    // In shuffle mode the playing list walks one round of its rows. Looking
    // at other lists (each build applies the play mode) must not start a new
    // round there: tracks of the round would come again and others never.
    // A member starts a shuffled list from a row of their choice: its round
    // starts there and visits every other row once.
    void shuffledListStartedFromAChosenRow()
    {
        GlobalVariables::systemSetting->playmode = 2;
        start();
        GlobalVariables::g_CurrentFolderID = 4;
        m_manager->readPlayLists();
        PlayListModel *shown = m_manager->selectedPlayList();
        QVERIFY(shown != m_manager->currentPlayList());
        QVERIFY(shown->setCurrent(3));
        m_manager->activatePlayList(shown);
        QCOMPARE(m_manager->currentPlayList(), shown);

        QStringList heard = {shown->currentItem()->value(PlayListItem::Name)};
        for (int i = 0; i < 4; ++i) {
            QVERIFY(shown->next());
            heard << shown->currentItem()->value(PlayListItem::Name);
        }
        QCOMPARE(heard.first(), QStringLiteral("four3"));
        heard.sort();
        QCOMPARE(heard, QStringList({"four0", "four1", "four2", "four3", "four4"}));
    }

    void browsingKeepsThePlayingRound_data()
    {
        QTest::addColumn<QString>("browse");
        QTest::newRow("another local list") << "local";
        QTest::newRow("recent plays") << "recent";
        QTest::newRow("finished downloads") << "downloads";
        QTest::newRow("a page of favourites and its next page") << "favourites";
        QTest::newRow("shuffle chosen again") << "mode";
    }
    void browsingKeepsThePlayingRound()
    {
        QFETCH(QString, browse);
        GlobalVariables::systemSetting->playmode = 2;
        start();
        PlayListModel *playing = m_manager->currentPlayList();
        QCOMPARE(playing->count(), 5);
        QStringList heard = {playing->currentItem()->value(PlayListItem::Name)};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(playing->next());
            heard << playing->currentItem()->value(PlayListItem::Name);
        }

        if (browse == QLatin1String("local") || browse == QLatin1String("recent")) {
            GlobalVariables::g_CurrentFolderID = browse == QLatin1String("local") ? 4 : -1;
            m_manager->readPlayLists();
        } else if (browse == QLatin1String("downloads")) {
            m_manager->readDownloadedPlayLists();
        } else if (browse == QLatin1String("favourites")) {
            QList<Entity_Music *> *page = records({"c0", "c1"});
            m_manager->readPlayLists(page);
            deleteRecords(page);
            page = records({"c2"});
            m_manager->appendPlayLists(page);
            deleteRecords(page);
        } else {
            m_manager->setShuffle(true);
        }
        QCOMPARE(m_manager->currentPlayList(), playing);
        auto *order = dynamic_cast<ShufflePlayState *>(playing->playState());
        QVERIFY(order);
        QCOMPARE(order->position(), 2);
        if (browse != QLatin1String("mode")) {
            PlayListModel *shown = m_manager->selectedPlayList();
            QVERIFY(shown != playing);
            QVERIFY(dynamic_cast<ShufflePlayState *>(shown->playState()));
        }

        // The round goes on: the other two rows, each once.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(playing->next());
            heard << playing->currentItem()->value(PlayListItem::Name);
        }
        heard.sort();
        QCOMPARE(heard, QStringList({"d0", "d1", "d2", "d3", "d4"}));
    }

    void sortsTheShownList()
    {
        start();
        m_manager->sort(1);
        const QStringList once = names(m_manager->selectedPlayList());
        m_manager->sort(1);
        QStringList reversed;
        for (const QString &name : once)
            reversed.prepend(name);
        QCOMPARE(names(m_manager->selectedPlayList()), reversed);
    }

private:
    // count short tones t000.wav, t001.wav, … in folder; their names
    // without the extension, in order, or fewer where one could not be
    // written.
    static QStringList writeTones(const QTemporaryDir &folder, int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            // Names sort as the files were written.
            const QString name = QStringLiteral("t%1").arg(i, QString::number(count - 1).size() < 3 ? 3 : QString::number(count - 1).size(), 10, QLatin1Char('0'));
            if (!ToneFiles::writeWav(folder.filePath(name + QStringLiteral(".wav")), 0.05, 440.0, 0.5, 8000, 1))
                break;
            names << name;
        }
        return names;
    }

    void start()
    {
        m_manager.reset(new PlayListManager(nullptr));
        QCOMPARE(PlayListManager::instance(), m_manager.data());
    }

    // count tones written into folder (writeTones()), the manager started
    // and list 3 shown; the tones' names.
    QStringList showListBesideTones(const QTemporaryDir &folder, int count)
    {
        const QStringList names = writeTones(folder, count);
        start();
        GlobalVariables::g_CurrentFolderID = 3;
        m_manager->readPlayLists();
        return names;
    }

    QTemporaryDir m_home;
    QScopedPointer<PlaybackTest::Store> m_store;
    QScopedPointer<PlayListManager> m_manager;
};

QTEST_GUILESS_MAIN(tst_PlayListManager)
#include "tst_playlistmanager.moc"
