// Local lists: lists made, renamed, filled, emptied and deleted; every song
// stored once per play address and linked once per list; lists read back in
// the order their songs were added.

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "playback/entity_music.h"

using DbTest::count;
using DbTest::Peek;
using TrackTest::Items;

namespace {

// A plain track: address, key and name from one tag.
PlayListItem *track(const QString &tag, const QString &key = QString())
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, tag);
    item->setValue(PlayListItem::MusicId, QStringLiteral("7"));
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/") + tag + QStringLiteral(".mp3"));
    item->setValue(PlayListItem::MusicKey, key.isNull() ? QStringLiteral("key-") + tag : key);
    return item;
}

QStringList folders(DatabaseManager &db)
{
    QList<Entity_Folder *> *list = db.getFolderList();
    QStringList out;
    for (const Entity_Folder *f : *list)
        out << QStringLiteral("%1|%2|%3").arg(f->id).arg(f->folder_name).arg(f->music_count);
    qDeleteAll(*list);
    delete list;
    return out;
}

// Tracks from a short description, one entry each: "tag" a plain track,
// "tag:key" one with its own key (empty: no key), "tag!" one whose id is
// no number, "-" no item at all.
QList<PlayListItem *> describedTracks(const QStringList &entries)
{
    QList<PlayListItem *> items;
    for (const QString &entry : entries) {
        if (entry == QLatin1String("-")) {
            items << nullptr;
            continue;
        }
        QString tag = entry;
        const bool badId = tag.endsWith(QLatin1Char('!'));
        if (badId)
            tag.chop(1);
        const int colon = tag.indexOf(QLatin1Char(':'));
        PlayListItem *item = colon < 0 ? track(tag) : track(tag.left(colon), tag.mid(colon + 1));
        if (badId)
            item->setValue(PlayListItem::MusicId, QStringLiteral("x7"));
        items << item;
    }
    return items;
}

// Every song and link of the store, in the order stored.
QStringList storedRows()
{
    Peek peek(DbTest::dbPath());
    return peek.rows(QStringLiteral("SELECT musickey, name, upload_url, musicid, musictype, status FROM local_music_list "
                                    "ORDER BY id"))
        + peek.rows(QStringLiteral("SELECT musickey, folderid FROM folder_music_list ORDER BY id"));
}

QStringList names(DatabaseManager &db, int folderId)
{
    Items items(db.getFolderMusicList(folderId));
    return items.values(PlayListItem::Name);
}

} // namespace

class tst_LocalLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }
    void init()
    {
        QVERIFY(DbTest::startFreshStore(m_db));
    }
    void cleanup() { m_db.reset(); }

    void createRenameDelete()
    {
        QCOMPARE(folders(*m_db), QStringList({QStringLiteral("1|默认列表|0"), QStringLiteral("2|我的设备|0")}));

        Entity_Folder folder;
        folder.folder_name = QStringLiteral("Party 'mix', 派对");
        folder.music_count = 5;
        const int id = m_db->insertFolder(&folder);
        QCOMPARE(id, 3);
        // A new list has no place in the order yet: it comes first.
        QCOMPARE(folders(*m_db).first(), QStringLiteral("3|Party 'mix', 派对|5"));
        QCOMPARE(m_db->findFolder(QStringLiteral("Party 'mix', 派对")), 3);
        QCOMPARE(m_db->findFolder(QStringLiteral("party 'mix', 派对")), 0);
        QCOMPARE(m_db->findFolder(QStringLiteral("Party 'mix', 派对 ")), 0);

        QVERIFY(m_db->updateFolder(id, QStringLiteral("Renamed"), 3));
        QCOMPARE(folders(*m_db), QStringList({QStringLiteral("1|默认列表|0"), QStringLiteral("2|我的设备|0"),
                                              QStringLiteral("3|Renamed|5")}));
        QVERIFY(m_db->updateFolder(99, QStringLiteral("nobody"), 1));

        // Names are not unique: the lookup gives the first.
        Entity_Folder twin;
        twin.folder_name = QStringLiteral("Renamed");
        QCOMPARE(m_db->insertFolder(&twin), 4);
        QCOMPARE(m_db->findFolder(QStringLiteral("Renamed")), 3);

        QVERIFY(!m_db->deleteFolder(0));
        QVERIFY(m_db->deleteFolder(99));
        QVERIFY(m_db->deleteFolder(3));
        QCOMPARE(m_db->findFolder(QStringLiteral("Renamed")), 4);
        QCOMPARE(folders(*m_db).size(), 3);
    }

    void fillAndReadInOrder()
    {
        Items items({track(QStringLiteral("c")), track(QStringLiteral("a")), track(QStringLiteral("b"))});
        QVERIFY(m_db->insertFolderMusicList(items.list(), 1));
        QCOMPARE(names(*m_db, 1), QStringList({QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")}));
        QVERIFY(m_db->checkIsExistFolderMusic(1, QStringLiteral("/music/a.mp3")));
        QVERIFY(!m_db->checkIsExistFolderMusic(2, QStringLiteral("/music/a.mp3")));
        QVERIFY(!m_db->checkIsExistFolderMusic(1, QStringLiteral("/music/A.mp3")));
        QCOMPARE(names(*m_db, 2), QStringList());
        QCOMPARE(names(*m_db, 42), QStringList());

        // An empty batch links nothing and says so.
        QVERIFY(!m_db->insertFolderMusicList(QList<PlayListItem *>(), 1));
    }

    void oneSongPerAddressOneLinkPerList()
    {
        QScopedPointer<PlayListItem> song(track(QStringLiteral("s")));
        QVERIFY(m_db->insertFolderMusicList(song.data(), 1));
        QVERIFY(!m_db->insertFolderMusicList(song.data(), 1));   // already linked
        QVERIFY(m_db->insertFolderMusicList(song.data(), 2));
        QCOMPARE(count(QStringLiteral("local_music_list")), 1);
        QCOMPARE(count(QStringLiteral("folder_music_list")), 2);

        // The same address under another key: the stored song and its key
        // win, nothing is rewritten.
        QScopedPointer<PlayListItem> again(track(QStringLiteral("s"), QStringLiteral("other-key")));
        again->setValue(PlayListItem::Name, QStringLiteral("changed"));
        Entity_Folder f;
        f.folder_name = QStringLiteral("third");
        const int third = m_db->insertFolder(&f);
        QVERIFY(m_db->insertFolderMusicList(again.data(), third));
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musickey, folderid FROM folder_music_list ORDER BY id")),
                 QStringList({QStringLiteral("key-s|1"), QStringLiteral("key-s|2"), QStringLiteral("key-s|%1").arg(third)}));
        QCOMPARE(names(*m_db, third), QStringList{QStringLiteral("s")});

        // Taking it out of one list keeps the song while others link it.
        QVERIFY(!m_db->deleteFolderMusicList(QStringLiteral("key-s"), 1));
        QVERIFY(!m_db->deleteFolderMusicList(QStringLiteral("key-s"), third));
        QCOMPARE(count(QStringLiteral("local_music_list")), 1);
        QVERIFY(m_db->deleteFolderMusicList(QStringLiteral("key-s"), 2));
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
    }

    void recordFormStoresOnce()
    {
        Entity_Music m;
        m.musicid = 501;
        m.name = QStringLiteral("service track");
        m.upload_url = QStringLiteral("/2016/501.mp3");
        m.musickey = QStringLiteral("501");
        QVERIFY(m_db->insertFolderMusicList(&m, 1));
        QVERIFY(!m_db->insertFolderMusicList(&m, 1));
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT musicid, name, status, Album, sortkey FROM local_music_list")),
                 QStringList{QStringLiteral("501|service track|saved||")});
        QCOMPARE(m_db->findLocalMusicKey(QStringLiteral("/2016/501.mp3")), QStringLiteral("501"));
        QCOMPARE(m_db->findLocalMusicID(QStringLiteral("/2016/501.mp3")), qint64(501));
        QCOMPARE(m_db->findLocalMusicKey(QStringLiteral("/nothing")), QString());
        QCOMPARE(m_db->findLocalMusicID(QStringLiteral("/nothing")), qint64(0));
    }

    void clockKeyIsFoundWhole()
    {
        QScopedPointer<PlayListItem> local(TrackTest::fullItem(QStringLiteral("f"), QStringLiteral("20261213235959999")));
        QVERIFY(m_db->insertFolderMusicList(local.data(), 1));
        QCOMPARE(m_db->findLocalMusicID(local->url()), Q_INT64_C(20261213235959999));
        QCOMPARE(m_db->findLocalMusicKey(local->url()), QStringLiteral("20261213235959999"));
    }

    void emptyKeyIsNeverLinked()
    {
        // A song stored without a key: linking it would link "" to the list,
        // which names every keyless song at once.
        QScopedPointer<PlayListItem> keyless(track(QStringLiteral("k"), QStringLiteral("")));
        QVERIFY(!m_db->insertFolderMusicList(keyless.data(), 1));
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
        // Nor is it stored unlinked, where nothing could ever reach it.
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        QVERIFY(m_db->insertLocalMusicList(keyless.data()).isEmpty());
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        QVERIFY(!m_db->insertFolderMusicList(keyless.data(), 1));
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
        QCOMPARE(names(*m_db, 1), QStringList());

        // An item that cannot be stored gives no key either.
        QScopedPointer<PlayListItem> bad(track(QStringLiteral("bad")));
        bad->setValue(PlayListItem::MusicId, QString());
        QVERIFY(m_db->insertLocalMusicList(bad.data()).isEmpty());
        QVERIFY(!m_db->insertFolderMusicList(bad.data(), 1));
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
    }

    // A large batch is stored many rows per statement; what it leaves and
    // what it answers must be what storing its tracks one by one gives.
    void largeBatchStoresAsOneByOne_data()
    {
        QTest::addColumn<QStringList>("before");   // stored in list 2 first
        QTest::addColumn<QStringList>("batch");
        QStringList plain;
        for (int i = 0; i < 75; ++i)
            plain << QStringLiteral("t%1").arg(i, 3, 10, QLatin1Char('0'));
        auto with = [&plain](std::initializer_list<std::pair<int, const char *>> changes) {
            QStringList out = plain;
            for (const auto &change : changes)
                out[change.first] = QString::fromUtf8(change.second);
            return out;
        };
        QTest::newRow("all new") << QStringList() << plain;
        QTest::newRow("an address twice in one chunk")
            << QStringList() << with({{9, "t005:another-key"}, {40, "t040"}});
        QTest::newRow("an address again in a later chunk") << QStringList() << with({{70, "t003:k70"}});
        QTest::newRow("one key for two addresses") << QStringList() << with({{12, "t012:key-t011"}});
        QTest::newRow("songs stored before") << QStringList({"t001", "t033", "t074"}) << plain;
        QTest::newRow("ids that are no numbers") << QStringList() << with({{3, "t003!"}, {34, "t034!"}});
        QTest::newRow("no key, and no item") << QStringList() << with({{7, "t007:"}, {50, "-"}});
        QTest::newRow("the last one not stored") << QStringList() << with({{74, "t074!"}});
        QTest::newRow("the last one linked already") << QStringList() << with({{74, "t010"}});
        QTest::newRow("the last one no item") << QStringList() << with({{74, "-"}});
    }
    void largeBatchStoresAsOneByOne()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, batch);

        Items earlier(describedTracks(before));
        for (PlayListItem *item : earlier.list())
            QVERIFY(m_db->insertFolderMusicList(item, 2));
        Items tracks(describedTracks(batch));
        QVector<bool> batchListed;
        const bool batchAnswer = m_db->insertFolderMusicList(tracks.list(), 1, &batchListed);
        const QStringList batchRows = storedRows();

        QVERIFY(DbTest::startFreshStore(m_db));
        for (PlayListItem *item : earlier.list())
            QVERIFY(m_db->insertFolderMusicList(item, 2));
        bool oneByOneAnswer = false;
        // Which tracks the list held by their address as each came.
        QVector<bool> heldBefore;
        for (PlayListItem *item : tracks.list()) {
            heldBefore << (item && m_db->checkIsExistFolderMusic(1, item->value(PlayListItem::UploadUrl)));
            oneByOneAnswer = m_db->insertFolderMusicList(item, 1);
        }
        QCOMPARE(batchRows, storedRows());
        QCOMPARE(batchAnswer, oneByOneAnswer);
        QCOMPARE(batchListed, heldBefore);
    }

    // A batch again, in part or whole, tells which of its tracks the list
    // held already and which it holds afterwards; a batch that does not
    // land tells of none.
    void batchTellsWhatWasListed_data()
    {
        QTest::addColumn<QStringList>("first");   // stored in list 1 first
        QTest::addColumn<QString>("breakage");    // "", "commit", "closed", "links refused"
        QTest::addColumn<QString>("expected");    // one mark per item of the batch: 'L' listed
        QTest::addColumn<QString>("afterwards");  // one mark per item: 'I' in the list after the call
        QTest::newRow("same batch again") << QStringList{"a", "b", "c"} << "" << "LLL" << "III";
        QTest::newRow("new beside listed") << QStringList{"b"} << "" << ".L." << "III";
        QTest::newRow("listed in another list only") << QStringList() << "" << "..." << "III";
        QTest::newRow("commit fails") << QStringList{"b"} << "commit" << "..." << "...";
        QTest::newRow("store closed") << QStringList{"a", "b", "c"} << "closed" << "..." << "...";
        QTest::newRow("new links refused") << QStringList{"b"} << "links refused" << ".L." << ".I.";
    }
    void batchTellsWhatWasListed()
    {
        QFETCH(QStringList, first);
        QFETCH(QString, breakage);
        QFETCH(QString, expected);
        QFETCH(QString, afterwards);
        Items earlier(describedTracks(first));
        QVERIFY(first.isEmpty() || m_db->insertFolderMusicList(earlier.list(), 1));
        Items elsewhere(describedTracks({"a", "b", "c"}));
        QVERIFY(m_db->insertFolderMusicList(elsewhere.list(), 2));
        QSqlQuery q(m_db->connection());
        if (breakage == QLatin1String("commit"))
            QVERIFY(DbTest::failCommitsAfter(*m_db, QStringLiteral("INSERT ON folder_music_list")));
        else if (breakage == QLatin1String("closed"))
            m_db->connection().close();
        else if (breakage == QLatin1String("links refused"))
            QVERIFY(q.exec(QStringLiteral("CREATE TEMP TRIGGER refuse_links BEFORE INSERT ON folder_music_list "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        Items batch(describedTracks({"a", "b", "c"}));
        QVector<bool> listed{true};
        QVector<bool> inList{true};
        m_db->insertFolderMusicList(batch.list(), 1, &listed, &inList);
        if (breakage == QLatin1String("links refused"))
            QVERIFY(q.exec(QStringLiteral("DROP TRIGGER refuse_links")));
        auto marks = [](const QVector<bool> &flags, QChar mark) {
            QString text;
            for (bool flag : flags)
                text += flag ? mark : QLatin1Char('.');
            return text;
        };
        QCOMPARE(marks(listed, QLatin1Char('L')), expected);
        QCOMPARE(marks(inList, QLatin1Char('I')), afterwards);
        // What the flags say is what the store holds.
        if (breakage.isEmpty() || breakage == QLatin1String("links refused")) {
            for (int i = 0; i < batch.list().size(); ++i)
                QCOMPARE(m_db->checkIsExistFolderMusic(1, batch.list().at(i)->value(PlayListItem::UploadUrl)),
                         inList.at(i));
        }
    }

    // A batch's tracks show in their list with the keys they carry after
    // the store: a track whose address a song of another list holds is
    // linked under that song's key, and taking the tracks out of the list
    // again by those keys must empty it and leave the other list whole.
    void batchItemsTakeTheKeysTheirLinksName_data()
    {
        QTest::addColumn<QStringList>("elsewhere");   // stored in list 2 first
        QTest::addColumn<QStringList>("batch");       // stored in list 1
        QTest::addColumn<QStringList>("keys");        // the batch's keys after the store
        QTest::newRow("songs of another list")
            << QStringList{"a", "b"} << QStringList{"a:new-a", "c:new-c", "b:new-b"}
            << QStringList{"key-a", "new-c", "key-b"};
        QTest::newRow("an address twice in the batch")
            << QStringList() << QStringList{"c:new-c", "c:again-c"} << QStringList{"new-c", "new-c"};
        QStringList many;
        QStringList manyKeys;
        for (int i = 0; i < 40; ++i) {
            const QString tag = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
            many << tag + QStringLiteral(":new-") + tag;
            manyKeys << (i % 13 == 5 ? QStringLiteral("key-") : QStringLiteral("new-")) + tag;
        }
        QTest::newRow("many rows at once") << QStringList{"m05", "m18", "m31"} << many << manyKeys;
    }
    void batchItemsTakeTheKeysTheirLinksName()
    {
        QFETCH(QStringList, elsewhere);
        QFETCH(QStringList, batch);
        Items other(describedTracks(elsewhere));
        QVERIFY(elsewhere.isEmpty() || m_db->insertFolderMusicList(other.list(), 2));
        Items tracks(describedTracks(batch));
        // The answer tells of the last item only: in the list already, it
        // is false.
        m_db->insertFolderMusicList(tracks.list(), 1);
        const QStringList shownKeys = tracks.values(PlayListItem::MusicKey);

        QVERIFY(m_db->deleteFolderMusicLists(shownKeys, 1));
        QCOMPARE(names(*m_db, 1), QStringList());
        QCOMPARE(names(*m_db, 2), elsewhere);
        QTEST(shownKeys, "keys");
    }

    void failedBatchCommitStoresNothingAndSaysSo()
    {
        QVERIFY(DbTest::failCommitsAfter(*m_db, QStringLiteral("INSERT ON folder_music_list")));
        // Enough tracks for the many-row statements as well.
        QList<PlayListItem *> tracks{track(QStringLiteral("a")), track(QStringLiteral("b"))};
        for (int i = 0; i < 40; ++i)
            tracks << track(QStringLiteral("many%1").arg(i));
        Items items(tracks);
        QVERIFY(!m_db->insertFolderMusicList(items.list(), 1));
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
        QVERIFY(DbTest::noOpenTransaction(*m_db));
    }

    // A song and its link to the list land together: when the link cannot
    // be stored the song is not left behind without a list, and a song
    // stored before stays.
    void songAndLinkLandTogether_data()
    {
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<bool>("storedBefore");
        QTest::newRow("link refused") << "refuse" << false;
        QTest::newRow("commit fails") << "commit" << false;
        QTest::newRow("link refused, song stored before") << "refuse" << true;
    }
    void songAndLinkLandTogether()
    {
        QFETCH(QString, breakage);
        QFETCH(bool, storedBefore);
        QScopedPointer<PlayListItem> song(track(QStringLiteral("a")));
        if (storedBefore)
            QVERIFY(!m_db->insertLocalMusicList(song.data()).isEmpty());
        if (breakage == QLatin1String("refuse"))
            QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral(
                "CREATE TRIGGER link_refused BEFORE INSERT ON folder_music_list BEGIN SELECT RAISE(ABORT, 'no'); END")));
        else
            QVERIFY(DbTest::failCommitsAfter(*m_db, QStringLiteral("INSERT ON folder_music_list")));

        QVERIFY(!m_db->insertFolderMusicList(song.data(), 1));
        QCOMPARE(count(QStringLiteral("local_music_list")), storedBefore ? 1 : 0);
        QCOMPARE(count(QStringLiteral("folder_music_list")), 0);
        QVERIFY(DbTest::noOpenTransaction(*m_db));
    }

    void emptyAndDelete()
    {
        Items items({track(QStringLiteral("only1")), track(QStringLiteral("both")), track(QStringLiteral("only3"))});
        Entity_Folder f;
        f.folder_name = QStringLiteral("three");
        const int three = m_db->insertFolder(&f);
        QVERIFY(m_db->insertFolderMusicList(items.at(0), 1));
        QVERIFY(m_db->insertFolderMusicList(items.at(1), 1));
        QVERIFY(m_db->insertFolderMusicList(items.at(1), three));
        QVERIFY(m_db->insertFolderMusicList(items.at(2), three));

        QVERIFY(!m_db->clearFolderMusic(0));
        QCOMPARE(count(QStringLiteral("folder_music_list")), 4);

        // Deleting a list keeps its songs until any list is emptied.
        QVERIFY(m_db->deleteFolder(three));
        QCOMPARE(count(QStringLiteral("local_music_list")), 3);
        QCOMPARE(names(*m_db, three), QStringList());

        QVERIFY(m_db->clearFolderMusic(2));   // another, already empty list
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT name FROM local_music_list ORDER BY id")),
                 QStringList({QStringLiteral("only1"), QStringLiteral("both")}));

        QVERIFY(m_db->clearFolderMusic(1));
        QCOMPARE(names(*m_db, 1), QStringList());
        QCOMPARE(count(QStringLiteral("local_music_list")), 0);
        QCOMPARE(folders(*m_db).size(), 2);
    }

    void localSongsWithFiles()
    {
        QTemporaryDir files;
        const QString kept = files.filePath(QStringLiteral("kept 歌.mp3"));
        const QString gone = files.filePath(QStringLiteral("gone.mp3"));
        for (const QString &path : {kept, gone}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        Items items({track(QStringLiteral("gone")), track(QStringLiteral("kept")), track(QStringLiteral("nofile")),
                     track(QStringLiteral("folder"))});
        items.at(0)->setValue(PlayListItem::LocalUrl, gone);
        items.at(1)->setValue(PlayListItem::LocalUrl, kept);
        items.at(3)->setValue(PlayListItem::LocalUrl, files.path());   // a folder is no file
        QVERIFY(m_db->insertFolderMusicList(items.list(), 1));
        QVERIFY(QFile::remove(gone));

        Items local(m_db->getLocalMusicList());
        QCOMPARE(local.values(PlayListItem::LocalUrl), QStringList{kept});
        QCOMPARE(local.values(PlayListItem::Id), QStringList{QStringLiteral("1")});
    }

    void unlinkedKeyGivesNoItem()
    {
        // A finished download deleted with its file removes the song and
        // leaves its links: such a link reads as nothing.
        Items items({track(QStringLiteral("a")), track(QStringLiteral("b"))});
        QVERIFY(m_db->insertFolderMusicList(items.list(), 1));
        QVERIFY(m_db->deleteMusicDownloadedAll(QStringLiteral("/x"), QStringLiteral("key-a")));
        Items back(m_db->getFolderMusicList(1));
        QCOMPARE(back.values(PlayListItem::Name), QStringList{QStringLiteral("b")});
        QCOMPARE(back.values(PlayListItem::Id), QStringList{QStringLiteral("1")});
    }

    void loaderThreadAndGuiThreadStoreOneSong()
    {
        // The file loader stores from its own thread while the GUI thread
        // stores too; the same file dropped twice must still be one song.
        constexpr int kTracks = 200;
        QFuture<int> worker = QtConcurrent::run([this] {
            int linked = 0;
            for (int i = 0; i < kTracks; ++i) {
                QScopedPointer<PlayListItem> item(track(QStringLiteral("t%1").arg(i)));
                linked += m_db->insertFolderMusicList(item.data(), 1) ? 1 : 0;
            }
            return linked;
        });
        int linked = 0;
        for (int i = 0; i < kTracks; ++i) {
            QScopedPointer<PlayListItem> item(track(QStringLiteral("t%1").arg(i)));
            linked += m_db->insertFolderMusicList(item.data(), 1) ? 1 : 0;
        }
        linked += worker.result();
        QCOMPARE(linked, kTracks);
        QCOMPARE(count(QStringLiteral("local_music_list")), kTracks);
        QCOMPARE(count(QStringLiteral("folder_music_list")), kTracks);
    }

    void defaultListOperations()
    {
        Entity_Music m;
        m.musicid = 9;
        m.name = QStringLiteral("d'efault");
        m.upload_url = QStringLiteral("/9.mp3");
        m.local_url = QStringLiteral("/not/stored");
        m.musickey = QStringLiteral("not stored either");
        m.MusicType = 0;
        QVERIFY(m_db->insertDefaultMusicList(&m));
        QVERIFY(!m_db->insertDefaultMusicList(&m));
        m.musicid = 10;
        QVERIFY(m_db->insertDefaultMusicList(&m));

        QList<Entity_Music *> *list = m_db->getDefaultMusicList();
        QCOMPARE(list->size(), 2);
        QCOMPARE(list->at(0)->id, qint64(1));
        QCOMPARE(list->at(1)->id, qint64(2));
        QCOMPARE(list->at(0)->musicid, qint64(9));
        QCOMPARE(list->at(0)->name, QStringLiteral("d'efault"));
        QCOMPARE(list->at(0)->local_url, QString());
        QCOMPARE(list->at(0)->musickey, QString());
        qDeleteAll(*list);
        delete list;

        QVERIFY(m_db->deleteDefaultMusicList(9));
        QCOMPARE(count(QStringLiteral("default_music_list")), 1);
        QVERIFY(m_db->deleteDefaultMusicList(0));
        QCOMPARE(count(QStringLiteral("default_music_list")), 0);
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
};

QTEST_GUILESS_MAIN(tst_LocalLists)
#include "tst_locallists.moc"
