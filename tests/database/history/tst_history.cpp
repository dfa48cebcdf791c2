// The dated and replaced tables: recent plays by day window, the week's
// listens, and the last-play list saved whole at exit. The store's calendar
// is set by the test, so the window edges are exact.

#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"

using DbTest::Peek;
using TrackTest::Items;

namespace {

// Tuesday 1 March 2016: yesterday is the 29th of February.
const QDate kToday(2016, 3, 1);

// Makes a track whose address follows from the tag, so two items with the same tag are the same
// track to the history. A key left out, or null, becomes the tag; an empty but non-null key stays
// empty, which is how a test gets a track without a key. The id and type are valid numbers, as the
// last-play list skips items without them. The caller owns the item.
PlayListItem *play(const QString &tag, const QString &key = QString())
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, tag);
    item->setValue(PlayListItem::MusicId, QStringLiteral("42"));
    item->setValue(PlayListItem::MusicType, QStringLiteral("0"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/") + tag);
    item->setValue(PlayListItem::MusicKey, key.isNull() ? tag : key);
    return item;
}

// Reads the table directly, past the manager's list methods, so a test can see rows that a day
// window would hide.
QStringList rows(const QString &sql)
{
    return Peek(DbTest::dbPath()).rows(sql);
}

} // namespace

// The tests move through time by assigning m_today: rows are stored under one date and read or
// deleted under another. The store is renewed for each data row, so ids and counts begin afresh.
class tst_History : public QObject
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
        m_today = kToday;
        // The function reads m_today at each call rather than keeping a copy, so a later
        // assignment in a test takes effect at once without setting the source again.
        m_db->setDateSource([this] { return m_today; });
    }
    void cleanup() { m_db.reset(); }

    // --- recent plays ------------------------------------------------------------

    void recentWindow_data()
    {
        // Codes select windows counted from today: -1 is everything, -2 today, -3 yesterday alone,
        // -4, -5 and -6 the last 7, 30 and 90 days. The far edge belongs to the window: with today
        // at 1 March, -4 still lists 23 February and no longer 22 February. Codes outside -1 to -6
        // list nothing, even for a play of today.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("listed");
        QTest::newRow("-1 long ago") << -1 << 400 << true;
        QTest::newRow("-2 today") << -2 << 0 << true;
        QTest::newRow("-2 yesterday") << -2 << 1 << false;
        QTest::newRow("-3 yesterday (29 Feb)") << -3 << 1 << true;
        QTest::newRow("-3 today") << -3 << 0 << false;
        QTest::newRow("-3 two days ago") << -3 << 2 << false;
        QTest::newRow("-4 today") << -4 << 0 << true;
        QTest::newRow("-4 today-7") << -4 << 7 << true;
        QTest::newRow("-4 today-8") << -4 << 8 << false;
        QTest::newRow("-5 today-30") << -5 << 30 << true;
        QTest::newRow("-5 today-31") << -5 << 31 << false;
        QTest::newRow("-6 today-90") << -6 << 90 << true;
        QTest::newRow("-6 today-91") << -6 << 91 << false;
        QTest::newRow("code 0") << 0 << 0 << false;
        QTest::newRow("code 1") << 1 << 0 << false;
        QTest::newRow("code -7") << -7 << 0 << false;
    }
    // Stores one play with the calendar set back, then returns to the fixed day and asks for the
    // window. The play's date is taken when it is inserted, so m_today has to be moved before the
    // insert and restored before the list is read.
    void recentWindow()
    {
        QFETCH(int, code);
        QFETCH(int, daysAgo);
        QFETCH(bool, listed);
        m_today = kToday.addDays(-daysAgo);
        QScopedPointer<PlayListItem> item(play(QStringLiteral("t")));
        QVERIFY(m_db->insertMusicRecent(item.data()));
        m_today = kToday;
        Items list(m_db->getMusicRecentList(code));
        QCOMPARE(list.size(), listed ? 1 : 0);
    }

    // The two flags are separate: "result" is what the call returns, "deleted" whether the row
    // went. A valid code whose window misses the row returns true and deletes nothing; an unknown
    // code returns false.
    void deleteWindow_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("-1 any day") << -1 << 500 << true << true;
        QTest::newRow("-2 today") << -2 << 0 << true << true;
        QTest::newRow("-2 yesterday") << -2 << 1 << true << false;
        QTest::newRow("-3 yesterday") << -3 << 1 << true << true;
        QTest::newRow("-4 today-8") << -4 << 8 << true << false;
        QTest::newRow("-6 today-91, only listed under -1") << -6 << 91 << true << true;
        // Deleting under -6 reaches back 300 days, not the 90 of the list. A play of 91 days ago
        // is thus deleted by a window that does not show it.
        QTest::newRow("-6 today-300") << -6 << 300 << true << true;
        QTest::newRow("-6 today-301") << -6 << 301 << true << false;
        QTest::newRow("code 0") << 0 << 0 << false << false;
        QTest::newRow("code -7") << -7 << 0 << false << false;
    }
    // Two plays of the same day with different keys: the window decides whether k1 can go, and the
    // key keeps k2 in place in each row.
    void deleteWindow()
    {
        QFETCH(int, code);
        QFETCH(int, daysAgo);
        QFETCH(bool, result);
        QFETCH(bool, deleted);
        m_today = kToday.addDays(-daysAgo);
        Items plays({play(QStringLiteral("gone"), QStringLiteral("k1")), play(QStringLiteral("other"), QStringLiteral("k2"))});
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        QVERIFY(m_db->insertMusicRecent(plays.at(1)));
        m_today = kToday;
        // The count uses the window of the delete, not that of the list: for -6 and 91 days it is
        // 2, though the list under -6 would be empty. Both plays share the date, so the count is 2
        // or 0.
        QCOMPARE(m_db->getMusicRecentCount(code), result ? (deleted ? 2 : 0) : 0);
        QCOMPARE(m_db->deleteMusicRecent(QStringLiteral("k1"), code), result);
        QCOMPARE(rows(QStringLiteral("SELECT musickey FROM recent_music_list ORDER BY id")),
                 deleted ? QStringList{QStringLiteral("k2")} : QStringList({QStringLiteral("k1"), QStringLiteral("k2")}));
    }

    // The same empty key means two things, depending on the code. The table starts with "a"
    // without a key on two days and "b" with a key today, so both meanings leave a different
    // remainder.
    void emptyKeyDeletes()
    {
        Items plays({play(QStringLiteral("a"), QStringLiteral("")), play(QStringLiteral("b"), QStringLiteral("kb"))});
        m_today = kToday.addDays(-1);
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        m_today = kToday;
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        QVERIFY(m_db->insertMusicRecent(plays.at(1)));

        // In a window, an empty key means every track of that window.
        QVERIFY(m_db->deleteMusicRecent(QString(), -2));
        // Today's "a" and "b" are gone, key or not; the play of 29 February lies outside the
        // window and stays.
        QCOMPARE(rows(QStringLiteral("SELECT name, play_date FROM recent_music_list")),
                 QStringList{QStringLiteral("a|2016-02-29")});
        // Over all plays it means the tracks without a key only.
        QVERIFY(m_db->insertMusicRecent(plays.at(1)));
        // The null key given here matches the stored empty one: "a" goes and "b", put back just
        // before, stays.
        QVERIFY(m_db->deleteMusicRecent(QString(), -1));
        QCOMPARE(rows(QStringLiteral("SELECT name FROM recent_music_list")), QStringList{QStringLiteral("b")});
        QVERIFY(m_db->clearMusicRecent());
        QVERIFY(m_db->getMusicRecentList(-1).isEmpty());
    }

    // Plays x yesterday, then x, y, x, x today. The replays of today collapse into one row, while
    // yesterday's row is left alone because the date is part of what makes a play the same.
    void sameDayReplayReplaces()
    {
        Items plays({play(QStringLiteral("x")), play(QStringLiteral("y"))});
        m_today = kToday.addDays(-1);
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        m_today = kToday;
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        QVERIFY(m_db->insertMusicRecent(plays.at(1)));
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));
        QVERIFY(m_db->insertMusicRecent(plays.at(0)));

        // One row per address and day; the replay moves it to the top.
        Items today(m_db->getMusicRecentList(-2));
        QCOMPARE(today.values(PlayListItem::Name), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
        // The id of a listed item is its place in the list, counted from 1, and not the row id: x
        // was stored last, yet it carries 1.
        QCOMPARE(today.values(PlayListItem::Id), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        Items all(m_db->getMusicRecentList(-1));
        // Newest first across the days: today's x and y, then x of 29 February.
        QCOMPARE(all.values(PlayListItem::Name), QStringList({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")}));
        Items week(m_db->getMusicRecentList(-4));
        QCOMPARE(week.size(), 3);
        // Three rows remain of the five inserts, one dated 29 February and two 1 March.
        QCOMPARE(rows(QStringLiteral("SELECT play_date FROM recent_music_list ORDER BY id")),
                 QStringList({QStringLiteral("2016-02-29"), QStringLiteral("2016-03-01"), QStringLiteral("2016-03-01")}));
    }

    // --- last-play list ------------------------------------------------------------

    void lastPlayReplacesTheList()
    {
        Items first({play(QStringLiteral("a")), play(QStringLiteral("b")), play(QStringLiteral("c"))});
        QVERIFY(m_db->insertLastPlayMusicList(first.list()));
        Items second({play(QStringLiteral("d")), play(QStringLiteral("e"))});
        QVERIFY(m_db->insertLastPlayMusicList(second.list()));
        Items back(m_db->getLastPlayMusicList());
        QCOMPARE(back.values(PlayListItem::Name), QStringList({QStringLiteral("d"), QStringLiteral("e")}));
        // Places in this list are counted from 0, unlike those of the recent plays.
        QCOMPARE(back.values(PlayListItem::Id), QStringList({QStringLiteral("0"), QStringLiteral("1")}));

        // Saving an empty list answers false but still takes effect: the previous list is gone
        // afterwards. The return value alone does not say whether the stored list changed.
        QVERIFY(!m_db->insertLastPlayMusicList({}));
        QVERIFY(m_db->getLastPlayMusicList().isEmpty());
    }

    // An item without a usable id or type is left out and does not stop the save. This differs
    // from a write the database refuses, which undoes the whole save.
    void lastPlaySkipsUnstorableItems()
    {
        Items items({play(QStringLiteral("a")), play(QStringLiteral("bad")), play(QStringLiteral("c"))});
        // The item without an id is in the middle, so the save still answers true although just
        // two of three tracks are stored.
        items.at(1)->setValue(PlayListItem::MusicId, QString());
        QVERIFY(m_db->insertLastPlayMusicList(items.list()));
        Items back(m_db->getLastPlayMusicList());
        QCOMPARE(back.values(PlayListItem::Name), QStringList({QStringLiteral("a"), QStringLiteral("c")}));

        // The last item decides the answer, the others are still stored.
        items.at(2)->setValue(PlayListItem::MusicType, QStringLiteral("x"));
        // Now two of the three are unusable, the last one among them. The answer is false, yet "a"
        // has replaced the earlier list.
        QVERIFY(!m_db->insertLastPlayMusicList(items.list()));
        back = m_db->getLastPlayMusicList();
        QCOMPARE(back.values(PlayListItem::Name), QStringList{QStringLiteral("a")});
    }

    // Replacing the list removes the old rows and inserts the new ones, so both must belong to one
    // transaction. When the third insert fails, the two before it have to be undone and the old
    // rows brought back.
    void failedSaveKeepsThePreviousList()
    {
        Items previous({play(QStringLiteral("p1")), play(QStringLiteral("p2")), play(QStringLiteral("p3"))});
        QVERIFY(m_db->insertLastPlayMusicList(previous.list()));

        // A write that fails half way through the new list (disk full, I/O
        // error): here a trigger refuses the third row.
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON lastplay_music_list WHEN NEW.name = 'boom' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        // One more track follows the refused one: it must not be stored either, nor may its
        // success hide the failure.
        Items next({play(QStringLiteral("n1")), play(QStringLiteral("n2")), play(QStringLiteral("boom")),
                    play(QStringLiteral("n4"))});
        QVERIFY(!m_db->insertLastPlayMusicList(next.list()));

        Items back(m_db->getLastPlayMusicList());
        QCOMPARE(back.values(PlayListItem::Name), QStringList({QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}));
    }

    // The exit stores the playing list every time, and mostly it is the
    // list stored the time before: that one is left as it is, any other is
    // stored in full, down to a field that was emptied or a stored row that
    // went missing behind the program's back.
    void lastPlayWritesOnlyAChangedList_data()
    {
        // "written" says whether the save must store the rows anew; the first row is the single
        // case where it must not.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("written");
        QTest::newRow("the same list") << QString() << false;
        QTest::newRow("a name changed") << QStringLiteral("rename") << true;
        QTest::newRow("a field emptied") << QStringLiteral("empty album") << true;
        QTest::newRow("two rows swapped") << QStringLiteral("swap") << true;
        QTest::newRow("a row added") << QStringLiteral("add") << true;
        QTest::newRow("a row dropped") << QStringLiteral("drop") << true;
        QTest::newRow("a stored row gone") << QStringLiteral("stored row gone") << true;
    }

    // Saves a list, applies one change, saves again and looks at the row ids to learn whether the
    // table was rewritten. The content is then compared in full, so a rewrite that loses the
    // change fails too.
    void lastPlayWritesOnlyAChangedList()
    {
        QFETCH(QString, change);
        QFETCH(bool, written);
        Items items({play(QStringLiteral("a")), play(QStringLiteral("b")), play(QStringLiteral("c"))});
        // Gives the "empty album" case something to empty; an album that was unset from the start
        // would make it no change.
        items.at(1)->setValue(PlayListItem::Album, QStringLiteral("night mix"));
        QVERIFY(m_db->insertLastPlayMusicList(items.list()));
        // Unchanged ids mean the rows were left alone. This relies on a rewrite giving new ids: if
        // numbering began again at 1, a renamed track would look like an untouched list.
        const QString ids = QStringLiteral("SELECT id FROM lastplay_music_list ORDER BY id");
        const QStringList before = rows(ids);
        QCOMPARE(before.size(), 3);

        // A copy of the list with the same items behind it. A changed field is seen through both,
        // while swapping, adding and dropping alter just this copy and leave the list in items as
        // it was.
        QList<PlayListItem *> next = items.list();
        Items added({play(QStringLiteral("d"))});
        if (change == QLatin1String("rename"))
            items.at(2)->setValue(PlayListItem::Name, QStringLiteral("c2"));
        else if (change == QLatin1String("empty album"))
            items.at(1)->setValue(PlayListItem::Album, QString());
        else if (change == QLatin1String("swap"))
            next.swapItemsAt(0, 2);
        else if (change == QLatin1String("add"))
            next << added.at(0);
        else if (change == QLatin1String("drop"))
            next.removeLast();
        else if (change == QLatin1String("stored row gone"))
            QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("DELETE FROM lastplay_music_list WHERE name = 'b'")));

        // In the "stored row gone" case this is the very list saved before, and it must still be
        // written. The save therefore has to look at the table and cannot rely on remembering what
        // it stored last.
        QVERIFY(m_db->insertLastPlayMusicList(next));
        QCOMPARE(rows(ids) != before, written);
        Items back(m_db->getLastPlayMusicList());
        QCOMPARE(back.values(PlayListItem::Name), TrackTest::values(next, PlayListItem::Name));
        QCOMPARE(back.values(PlayListItem::Album), TrackTest::values(next, PlayListItem::Album));
        QCOMPARE(back.values(PlayListItem::UploadUrl), TrackTest::values(next, PlayListItem::UploadUrl));
    }

    // SQLite has no nested BEGIN, so a save inside an open transaction cannot simply begin its
    // own. It must not commit the caller's either, which the rollback in the second half would
    // reveal.
    void lastPlayInsideACallersTransaction()
    {
        // A caller that holds a transaction open on the connection: the save
        // joins it and lands with the caller's commit.
        Items items({play(QStringLiteral("a")), play(QStringLiteral("b"))});
        QVERIFY(m_db->database.transaction());
        QVERIFY(m_db->insertLastPlayMusicList(items.list()));
        QVERIFY(m_db->database.commit());
        Items back(m_db->getLastPlayMusicList());
        QCOMPARE(back.size(), 2);

        QVERIFY(m_db->database.transaction());
        Items other({play(QStringLiteral("c"))});
        // The save answers true, but that holds just within the transaction. After the rollback
        // the removal of a and b is undone together with the insert of c.
        QVERIFY(m_db->insertLastPlayMusicList(other.list()));
        QVERIFY(m_db->database.rollback());
        back = m_db->getLastPlayMusicList();
        QCOMPARE(back.values(PlayListItem::Name), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    }

    // --- week songs ----------------------------------------------------------------

    void weekSongs_data()
    {
        // Weeks run from Monday to Sunday. An insert clears out rows dated before this week's
        // Monday and keeps later ones; the count then takes the rows of this week, the new one
        // included. On Wednesday 2 March the week began on 29 February, so the 28th goes, two rows
        // are kept and the count is 3.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("stored");   // dates of earlier rows
        QTest::addColumn<QStringList>("kept");     // what the insert leaves of them
        QTest::addColumn<int>("count");            // after the insert
        // 2 March 2016 is a Wednesday.
        QTest::newRow("Wednesday") << QDate(2016, 3, 2)
                                   << QStringList({"2016-02-28", "2016-02-29", "2016-03-01"})
                                   << QStringList({"2016-02-29", "2016-03-01"}) << 3;
        // On a Monday the whole past week goes, even the day before, and the new listen stands
        // alone.
        QTest::newRow("Monday") << QDate(2016, 3, 7) << QStringList({"2016-03-05", "2016-03-06"}) << QStringList() << 1;
        // Sunday still belongs to the week that began on 29 February; a week starting on Sunday
        // would drop both rows that are kept here.
        QTest::newRow("Sunday") << QDate(2016, 3, 6) << QStringList({"2016-02-28", "2016-02-29", "2016-03-05"})
                                << QStringList({"2016-02-29", "2016-03-05"}) << 3;
        // 4 March is the Friday of this week and counts with the new row, which makes 2. 20 April
        // is kept in the table but lies past Sunday, so it is not counted.
        QTest::newRow("clock set back: a row of a later day stays")
            << QDate(2016, 3, 2) << QStringList({"2016-03-04", "2016-04-20"}) << QStringList({"2016-03-04", "2016-04-20"})
            << 2;
    }
    void weekSongs()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, kept);
        QFETCH(int, count);
        // The earlier rows go in by plain SQL under the id '1', because the manager would date
        // them itself. The new listen has another id, so the check on '1' sees the old rows alone.
        for (const QString &date : stored)
            QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("INSERT INTO song_weeks (musicid, datex) VALUES ('1', ?)"), {date}));
        m_today = today;
        QVERIFY(m_db->insertWeekSong(QStringLiteral("2026121395745")));
        QCOMPARE(rows(QStringLiteral("SELECT datex FROM song_weeks WHERE musicid = '1' ORDER BY datex")), kept);
        // Rows of this week only: a date past this Sunday is no listen of
        // this week.
        QCOMPARE(m_db->getWeekSongs(), count);
    }

    // Shows that the count depends on the date even when no insert has cleared the table.
    void weekCountsThisWeekOnly()
    {
        QCOMPARE(m_db->getWeekSongs(), 0);
        m_today = QDate(2016, 3, 4);   // Friday
        QVERIFY(m_db->insertWeekSong(QStringLiteral("7")));
        QVERIFY(m_db->insertWeekSong(QStringLiteral("7")));
        // Repeats of one track count separately, and so does a listen without an id: three inserts
        // give 3.
        QVERIFY(m_db->insertWeekSong(QString()));
        QCOMPARE(m_db->getWeekSongs(), 3);
        m_today = QDate(2016, 3, 6);   // Sunday, same week
        QCOMPARE(m_db->getWeekSongs(), 3);
        // A new week before anything was played in it: last week's listens
        // are still in the table but are not this week's.
        m_today = QDate(2016, 3, 7);
        // Asking for the count does not remove last week's rows, so it must filter by date itself;
        // the three rows are still stored. The next insert then leaves a count of 1.
        QCOMPARE(m_db->getWeekSongs(), 0);
        QCOMPARE(Peek(DbTest::dbPath()).count(QStringLiteral("song_weeks")), 3);
        QVERIFY(m_db->insertWeekSong(QStringLiteral("8")));
        QCOMPARE(m_db->getWeekSongs(), 1);
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
    // The store's calendar: the date source set in init() reads it through this.
    QDate m_today;
};

QTEST_GUILESS_MAIN(tst_History)
#include "tst_history.moc"
