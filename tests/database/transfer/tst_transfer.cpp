// The phone queue: tracks wait in the order they were queued, are taken one
// by one as "saved", "started" and "finished", come back "saved" when a send
// was cut off, and leave singly or by a checked list of musicids.

#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"

using DbTest::Peek;
using TrackTest::Items;

namespace {

// Builds a local track whose key fields all derive from tag: for "a" the address is
// "/home/dj/a.mp3" and the key "key-a". The tests rely on this to name a row by its key later, and
// two items made with one tag share an address. The caller owns the item and must delete it.
PlayListItem *track(const QString &tag, const QString &musicid)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, tag);
    item->setValue(PlayListItem::MusicId, musicid);
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/home/dj/") + tag + QStringLiteral(".mp3"));
    item->setValue(PlayListItem::LocalUrl, QStringLiteral("/home/dj/") + tag + QStringLiteral(".mp3"));
    item->setValue(PlayListItem::MusicKey, QStringLiteral("key-") + tag);
    return item;
}

// Flattens the whole queue to "name|status" texts, for instance "a|saved", in the order the store
// returns the rows, so one comparison checks order, names and statuses together.
QStringList queue(DatabaseManager &db)
{
    // The list's items belong to the caller; Items deletes them on return, after their texts are
    // copied out.
    Items items(db.getTransferMusicList());
    QStringList out;
    for (const PlayListItem *item : items.list())
        out << item->value(PlayListItem::Name) + QLatin1Char('|') + item->value(PlayListItem::Status);
    return out;
}

// Reads the next waiting row without claiming it: the row moves on only when a test calls
// updateTransferMusicStatus(). A null result means nothing waits and becomes "(none)", so it can
// be compared like a name.
QString nextName(DatabaseManager &db)
{
    QScopedPointer<PlayListItem> item(db.getOneTransferMusic());
    return item ? item->value(PlayListItem::Name) : QStringLiteral("(none)");
}

} // namespace

// Each test, and each data row of commaListDelete, gets a fresh store from init(), so musicids and
// keys can be reused between them. Rows are updated and deleted singly by MusicKey, but deleted in
// bulk by musicid.
class tst_Transfer : public QObject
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
    // Runs after a failed test too, so no manager stays open on the data folder when the next
    // init() prepares it.
    void cleanup() { m_db.reset(); }

    void queueOrderAndStatus()
    {
        QVERIFY(m_db->getTransferMusicList().isEmpty());
        QCOMPARE(nextName(*m_db), QStringLiteral("(none)"));

        Items items({track(QStringLiteral("a"), QStringLiteral("1")), track(QStringLiteral("b"), QStringLiteral("2")),
                     track(QStringLiteral("c"), TrackTest::clockKey())});
        for (PlayListItem *item : items.list())
            QCOMPARE(m_db->insertTransferMusicList(item), item->value(PlayListItem::MusicKey));
        QCOMPARE(queue(*m_db), QStringList({QStringLiteral("a|saved"), QStringLiteral("b|saved"), QStringLiteral("c|saved")}));

        // The server's road: take the next waiting row, mark it started,
        // then finished, take the next.
        QCOMPARE(nextName(*m_db), QStringLiteral("a"));
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-a"), QStringLiteral("started")));
        // "a" is still in the table, but as "started" it no longer counts as waiting, so the same
        // track is not handed out twice.
        QCOMPARE(nextName(*m_db), QStringLiteral("b"));
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-a"), QStringLiteral("finished")));
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-b"), QStringLiteral("started")));
        // "c" goes from "saved" straight to "finished"; the update does not require "started" in
        // between. With "b" still started, no row is left waiting.
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-c"), QStringLiteral("finished")));
        QCOMPARE(nextName(*m_db), QStringLiteral("(none)"));
        QCOMPARE(queue(*m_db), QStringList({QStringLiteral("a|finished"), QStringLiteral("b|started"),
                                            QStringLiteral("c|finished")}));

        // Not queued: true, nothing changes.
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-zz"), QStringLiteral("saved")));
        QVERIFY(m_db->deleteTransferMusicList(QStringLiteral("key-zz")));
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("transfer_music_list")), 3);
    }

    // The Id of a fetched item is its position in that result, not the row's place in the table:
    // "s1" was queued second and "s2" third, yet each comes back as "1".
    void nextWaitingRowIsNumberedOne()
    {
        Items items({track(QStringLiteral("f"), QStringLiteral("1")), track(QStringLiteral("s1"), QStringLiteral("2")),
                     track(QStringLiteral("s2"), QStringLiteral("3"))});
        for (PlayListItem *item : items.list())
            QVERIFY(!m_db->insertTransferMusicList(item).isEmpty());
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-f"), QStringLiteral("finished")));
        QScopedPointer<PlayListItem> next(m_db->getOneTransferMusic());
        QCOMPARE(next->value(PlayListItem::Name), QStringLiteral("s1"));
        QCOMPARE(next->value(PlayListItem::Id), QStringLiteral("1"));

        // Asking by key passes over the queue order: "s2" is returned although "s1" is still
        // waiting ahead of it. An unknown key gives null.
        QScopedPointer<PlayListItem> byKey(m_db->getOneTransferMusic(QStringLiteral("key-s2")));
        QCOMPARE(byKey->value(PlayListItem::Name), QStringLiteral("s2"));
        QCOMPARE(byKey->value(PlayListItem::Id), QStringLiteral("1"));
        QVERIFY(!m_db->getOneTransferMusic(QStringLiteral("key-none")));
    }

    void interruptedSendWaitsAgainAfterRestart()
    {
        Items items({track(QStringLiteral("done"), QStringLiteral("1")), track(QStringLiteral("cut"), QStringLiteral("2")),
                     track(QStringLiteral("later"), QStringLiteral("3"))});
        for (PlayListItem *item : items.list())
            QVERIFY(!m_db->insertTransferMusicList(item).isEmpty());
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-done"), QStringLiteral("finished")));
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-cut"), QStringLiteral("started")));

        // The program ends mid-send; the next start resets the queue before
        // the server takes a row.
        m_db.reset(new DatabaseManager);
        QVERIFY(m_db->start());
        QVERIFY(m_db->resetStartedTransferMusic());
        // Only the started row goes back to "saved"; the finished one stays finished and is not
        // sent again. "cut" also keeps its place, so it comes before "later".
        QCOMPARE(queue(*m_db), QStringList({QStringLiteral("done|finished"), QStringLiteral("cut|saved"),
                                            QStringLiteral("later|saved")}));
        QCOMPARE(nextName(*m_db), QStringLiteral("cut"));
    }

    void queuedTwiceKeepsTheFirstRow()
    {
        QScopedPointer<PlayListItem> first(track(QStringLiteral("t"), QStringLiteral("1")));
        QCOMPARE(m_db->insertTransferMusicList(first.data()), QStringLiteral("key-t"));
        QVERIFY(m_db->updateTransferMusicStatus(QStringLiteral("key-t"), QStringLiteral("finished")));
        QScopedPointer<PlayListItem> again(track(QStringLiteral("t"), QStringLiteral("1")));
        again->setValue(PlayListItem::MusicKey, QStringLiteral("another"));
        QVERIFY(m_db->checkTransferMusicList(again.data()));
        // The new item has the address of the stored row but the key "another". The insert adds
        // nothing and returns the stored row's key, so a caller must go on with the returned key,
        // not its own. The finished status stays as well.
        QCOMPARE(m_db->insertTransferMusicList(again.data()), QStringLiteral("key-t"));
        QCOMPARE(queue(*m_db), QStringList{QStringLiteral("t|finished")});

        // Without key 18 the empty address is the key of the check.
        QScopedPointer<PlayListItem> noAddress(track(QStringLiteral("n"), QStringLiteral("5")));
        noAddress->removeValue(PlayListItem::UploadUrl);
        QVERIFY(!m_db->checkTransferMusicList(noAddress.data()));
        QCOMPARE(m_db->insertTransferMusicList(noAddress.data()), QStringLiteral("key-n"));
        QScopedPointer<PlayListItem> noAddress2(track(QStringLiteral("n2"), QStringLiteral("6")));
        noAddress2->removeValue(PlayListItem::UploadUrl);
        // "n2" differs from "n" in name, musicid and key, but both lack an address, so the check
        // takes them for the same track and the insert below answers "key-n".
        QVERIFY(m_db->checkTransferMusicList(noAddress2.data()));
        QCOMPARE(m_db->insertTransferMusicList(noAddress2.data()), QStringLiteral("key-n"));

        // An empty musicid is refused: the insert returns an empty key and stores no row. The two
        // rows counted below are "t" and "n".
        QScopedPointer<PlayListItem> bad(track(QStringLiteral("bad"), QString()));
        QCOMPARE(m_db->insertTransferMusicList(bad.data()), QString());
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("transfer_music_list")), 2);
    }

    void commaListDelete_data()
    {
        QTest::addColumn<QString>("musicids");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("left");
        const QStringList all{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        // The test queues a, b, c and d with musicids 12, 8, 7 and 2026121395745. Here 12 and 7
        // remove a and c, while -1 matches no row and does no harm.
        QTest::newRow("dialog's list") << "12,7,-1" << true << QStringList({QStringLiteral("b"), QStringLiteral("d")});
        QTest::newRow("13-digit key") << "2026121395745" << true
                                      << QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        QTest::newRow("matches nothing") << "-1" << true << all;
        QTest::newRow("empty text") << "" << true << all;
        // From here on one bad entry refuses the whole list: 12 alone would match a, yet all four
        // rows must stay.
        QTest::newRow("empty entry") << "12,,7" << false << all;
        QTest::newRow("trailing comma") << "12,7," << false << all;
        QTest::newRow("letters") << "12,7a" << false << all;
        QTest::newRow("blank") << "12, 7" << false << all;
        // Put unchanged into a parenthesised SQL list, this text would close it and add a
        // condition true for every row.
        QTest::newRow("injection") << "12) OR (1=1" << false << all;
        // Twenty digits, above the largest signed 64-bit value, 9223372036854775807.
        QTest::newRow("past 64 bits") << "12,99999999999999999999" << false << all;
    }
    void commaListDelete()
    {
        QFETCH(QString, musicids);
        QFETCH(bool, ok);
        QFETCH(QStringList, left);
        Items items({track(QStringLiteral("a"), QStringLiteral("12")), track(QStringLiteral("b"), QStringLiteral("8")),
                     track(QStringLiteral("c"), QStringLiteral("7")), track(QStringLiteral("d"), TrackTest::clockKey())});
        for (PlayListItem *item : items.list())
            QVERIFY(!m_db->insertTransferMusicList(item).isEmpty());
        QCOMPARE(m_db->deleteTransferMusicLists(musicids), ok);
        QCOMPARE(Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT name FROM transfer_music_list ORDER BY id")), left);
        // Run again: nothing more to delete, same answer.
        QCOMPARE(m_db->deleteTransferMusicLists(musicids), ok);
    }

    void deleteOneAndAll()
    {
        Items items({track(QStringLiteral("a"), QStringLiteral("1")), track(QStringLiteral("all"), QStringLiteral("2"))});
        // The key is the plain word "all", to show that deleting by key treats it as any other key
        // and removes one row, leaving "a".
        items.at(1)->setValue(PlayListItem::MusicKey, QStringLiteral("all"));
        for (PlayListItem *item : items.list())
            QVERIFY(!m_db->insertTransferMusicList(item).isEmpty());
        QVERIFY(m_db->deleteTransferMusicList(QStringLiteral("all")));
        QCOMPARE(queue(*m_db), QStringList{QStringLiteral("a|saved")});
        QVERIFY(m_db->deleteAllTransferMusicList());
        QVERIFY(m_db->getTransferMusicList().isEmpty());
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
};

QTEST_GUILESS_MAIN(tst_Transfer)
#include "tst_transfer.moc"
