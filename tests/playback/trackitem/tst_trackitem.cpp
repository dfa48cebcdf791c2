// The track item and the two rules between a track record and an item.

#include <QSet>
#include <QtTest>

#include <cstdlib>
#include <new>

#include "fileinfo.h"
#include "../entitymusictext.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/trackconversion.h"

// Every pointer handed to operator delete in this program, so that a test
// can see that an item frees the file record it took over (FileInfo has no
// virtual destructor to hook). operator new is replaced too, so that every
// block comes from malloc() and goes back to free() (AddressSanitizer
// reports new paired with free()).
namespace {
// Null except while a test records deletes: the test points it at a set of its own just before one
// delete and back to null straight after. Recording takes no lock, so it counts on a single thread
// freeing memory during that time.
QSet<void *> *s_deleted = nullptr;
}
void *operator new(std::size_t size)
{
    // malloc(0) may return null, which would look like a failed allocation here, so a request for
    // zero bytes asks for one. Each successful new then has an address of its own, as the language
    // requires.
    if (void *p = std::malloc(size ? size : 1))
        return p;
    // This form of operator new may not return null: callers use the result without testing it, so
    // failure has to leave as an exception.
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept
{
    // Noted before the block is freed, while the pointer still has a valid value. Deleting null is
    // legal and frees nothing, so it is not recorded.
    if (s_deleted && p)
        s_deleted->insert(p);
    std::free(p);
}
// The form that C++14 and later may call when the size of the type is known. It forwards to the
// plain form, so a delete is recorded whichever of the two is chosen.
void operator delete(void *p, std::size_t) noexcept
{
    ::operator delete(p);
}

namespace {

// A record whose every field holds a value of its own, with the texts a
// store must keep byte for byte.
Entity_Music fullRecord()
{
    Entity_Music m;
    m.id = 7;
    // Too large for 32 bits, so a narrower integer anywhere on the way to the item and back would
    // change it.
    m.musicid = Q_INT64_C(2026121395745);   // a local file's clock key: 13 digits
    m.name = QStringLiteral("舞曲 It's \"live\", 1");
    m.upload_url = QStringLiteral("/music/2026/o'neil.mp3");
    m.local_url = QStringLiteral("/home/dj/音乐/o'neil.mp3");
    m.local_folder = QStringLiteral("/home/dj/音乐");
    m.playtime = QStringLiteral("05:07");
    m.filesize = QStringLiteral("11.7 MB");
    m.uploadhy = QStringLiteral("DJ 小明");
    m.downdjbi = QStringLiteral("3");
    m.TuiJian = QStringLiteral("2");
    m.HYhomeID = QStringLiteral("9981");
    m.ding = QStringLiteral("12");
    m.cai = QStringLiteral("1");
    // The item has no key for this field or for thread_count below. Both are given values here so
    // that the round trip shows them being dropped, not merely empty from the start.
    m.djname = QStringLiteral("second copy");
    m.MusicType = 1;
    m.status = QStringLiteral("saved");
    m.thread_count = 4;
    // 3 * 1024^3 is above 2147483647, the largest signed 32-bit number, so a length cut to an int
    // would come back wrong.
    m.filelength = Q_INT64_C(3221225472);   // 3 GiB
    m.musickey = QStringLiteral("2026121395745");
    m.format = QStringLiteral("320k");
    return m;
}

} // namespace

// The first tests use PlayListItem alone, as a store of texts under integer keys; the later ones
// pass records through TrackConversion, itemFromMusic() one way and musicFromItem() the other.
// Both conversions hand back heap objects that the caller owns, hence the scoped pointers. Tests
// share no items, only the delete recorder, which is null between them.
class tst_TrackItem : public QObject
{
    Q_OBJECT

private slots:
    void newItemIsEmpty()
    {
        PlayListItem item;
        QVERIFY(item.metaData().isEmpty());
        QVERIFY(!item.isSelected() && !item.isCurrent() && !item.isHighlight());
        QCOMPARE(item.flag(), PlayListItem::FLAG_FREE);
        QCOMPARE(item.length(), qint64(0));
        QVERIFY(!item.fileInfo());

        // Reading an absent key gives empty text and adds nothing.
        QCOMPARE(item.value(PlayListItem::MusicKey), QString());
        // Asked after the read above, because a lookup that inserts what it misses, as
        // QMap::operator[] does, would show itself only now.
        QVERIFY(!item.hasValue(PlayListItem::MusicKey));
        QVERIFY(item.metaData().isEmpty());
    }

    void textIsKeyZeroNotTheDisplayText()
    {
        PlayListItem item;
        item.setText(QStringLiteral("display"));
        // setText() keeps its text apart from the keys, so text() stays empty until the Name key
        // is written.
        QCOMPARE(item.text(), QString());
        item.setValue(PlayListItem::Name, QStringLiteral("name"));
        item.setValue(PlayListItem::UploadUrl, QStringLiteral("/a.mp3"));
        item.setValue(PlayListItem::PlayTime, QStringLiteral("03:00"));
        QCOMPARE(item.text(), QStringLiteral("name"));
        QCOMPARE(item.url(), QStringLiteral("/a.mp3"));
        QCOMPARE(item.playTime(), QStringLiteral("03:00"));

        // Writing a key replaces its earlier text.
        item.setValue(PlayListItem::Name, QStringLiteral("renamed"));
        QCOMPARE(item.text(), QStringLiteral("renamed"));
    }

    // A read list numbers its tracks without a text apiece; the key reads,
    // lists and changes as any other.
    void idKeptAsNumberReadsAsText_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("first row") << qint64(1) << QStringLiteral("1");
        QTest::newRow("large list") << qint64(200000) << QStringLiteral("200000");
        QTest::newRow("track key") << Q_INT64_C(2026121395745) << QStringLiteral("2026121395745");
        QTest::newRow("negative") << qint64(-3) << QStringLiteral("-3");
    }

    void idKeptAsNumberReadsAsText()
    {
        QFETCH(qint64, number);
        QFETCH(QString, text);
        PlayListItem item;
        // An ordinary text comes first, so the number has to take the place of something already
        // stored under the key.
        item.setValue(PlayListItem::Id, QStringLiteral("old text"));
        item.setIdNumber(number);
        QVERIFY(item.hasValue(PlayListItem::Id));
        QCOMPARE(item.value(PlayListItem::Id), text);
        // Comparing the whole map shows that the number is listed once, as text, and that the old
        // text is not listed beside it.
        QCOMPARE(item.metaData(), (QMap<int, QString>{{PlayListItem::Id, text}}));

        // Text set afterwards replaces the number, and so does removing it.
        item.setValue(PlayListItem::Id, QStringLiteral("A1"));
        QCOMPARE(item.value(PlayListItem::Id), QStringLiteral("A1"));
        item.setIdNumber(number);
        const QString moved = QStringLiteral("B2");
        // The argument is a temporary copy that setValue() is free to move from, while the
        // variable keeps its text for the comparison that follows.
        item.setValue(PlayListItem::Id, QString(moved));
        QCOMPARE(item.value(PlayListItem::Id), moved);
        // The number is put back so that removeValue() meets a number here, not the text just
        // written.
        item.setIdNumber(number);
        item.removeValue(PlayListItem::Id);
        QVERIFY(!item.hasValue(PlayListItem::Id));
        QCOMPARE(item.value(PlayListItem::Id), QString());
        QVERIFY(item.metaData().isEmpty());
    }

    // However many keys an item holds, in whatever order they were set,
    // emptied, replaced or removed, it reads back what a plain map of the
    // same writes holds: empty and null texts as they were given, keys far
    // outside the usual range included.
    void keysReadBackAsWritten_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QList<int> ascending;
        for (int key = 0; key <= PlayListItem::Speed; ++key)
            ascending << key;
        QList<int> descending(ascending.rbegin(), ascending.rend());
        QList<int> scattered;
        // Stepping by 13 and wrapping round reaches each index once as long as the size is no
        // multiple of 13. With 31 keys, for example, the order would begin 0, 13, 26, 8, 21.
        for (int i = 0; i < ascending.size(); ++i)
            scattered << ascending.at((i * 13) % ascending.size());
        QTest::newRow("a stored row's keys") << QList<int>{0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                                           24, 25, 26, 27, 28, 29, 30};
        QTest::newRow("every key, ascending") << ascending;
        QTest::newRow("every key, descending") << descending;
        QTest::newRow("every key, scattered") << scattered;
        QTest::newRow("keys beyond the usual range") << QList<int>{63, 64, 1000, -1, 5, 62, 0};
    }

    void keysReadBackAsWritten()
    {
        QFETCH(QList<int>, keys);
        PlayListItem item;
        QMap<int, QString> expected;
        // Writes the item and the reference map together; a write made to only one of them would
        // fail the next check.
        auto set = [&item, &expected](int key, const QString &text) {
            item.setValue(key, text);
            expected.insert(key, text);
        };
        // A failing QCOMPARE or QVERIFY2 returns from this lambda only, not from the test. Callers
        // therefore ask currentTestFailed() after a check, or the later steps would run on from a
        // state already known to differ.
        auto check = [&item, &expected](const char *step) {
            QCOMPARE(item.metaData(), expected);
            // The range takes in keys that no row writes, such as -2, so absent keys are asked for
            // as well. Key 1000 lies outside it and is covered by the map comparison above.
            for (int key = -2; key <= 70; ++key) {
                const QString value = item.value(key);
                const QByteArray where = QByteArray(step) + ", key " + QByteArray::number(key);
                QVERIFY2(item.hasValue(key) == expected.contains(key), where.constData());
                QVERIFY2(value == expected.value(key), where.constData());
                // QString's == treats null and empty as equal, so the difference needs a check of
                // its own. For an absent key the map gives a null text, and the item must do the
                // same.
                QVERIFY2(value.isNull() == expected.value(key).isNull(), where.constData());
            }
        };

        // Texts, empty texts and null texts mixed, some not Latin-1.
        for (int i = 0; i < keys.size(); ++i) {
            const int key = keys.at(i);
            // By position, not by key: 1, 6, 11 and so on get an empty text, 3, 8, 13 and so on a
            // null one, and the rest a text naming position and key.
            const QString text = i % 5 == 1 ? QStringLiteral("")
                : i % 5 == 3                ? QString()
                                            : QStringLiteral("值 %1 of key %2").arg(i).arg(key);
            set(key, text);
        }
        check("written");
        if (QTest::currentTestFailed())
            return;

        // Every third key emptied, every fourth replaced by a longer text
        // (moved in), every fifth removed.
        for (int i = 0; i < keys.size(); ++i) {
            const int key = keys.at(i);
            // The three conditions overlap and their order matters. Position 12 is emptied and
            // then replaced, 15 is emptied and then removed, and 0 goes through all three and ends
            // up removed.
            if (i % 3 == 0)
                set(key, QStringLiteral(""));
            if (i % 4 == 0) {
                QString moved = QStringLiteral("replaced %1 — ещё").arg(key);
                // The reference takes its copy first, since the text is unspecified once it has
                // been moved into the item.
                expected.insert(key, moved);
                item.setValue(key, std::move(moved));
            }
            if (i % 5 == 0) {
                item.removeValue(key);
                expected.remove(key);
            }
        }
        check("changed");
        if (QTest::currentTestFailed())
            return;

        // Emptied keys take text again; removed ones come back.
        for (int i = 0; i < keys.size(); ++i)
            set(keys.at(i), QStringLiteral("again %1").arg(i));
        check("written again");
        if (QTest::currentTestFailed())
            return;

        for (const int key : qAsConst(keys)) {
            item.removeValue(key);
            expected.remove(key);
        }
        check("all removed");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(item.metaData().isEmpty());
    }

    void itemFromFileTakesTheRecord()
    {
        // Left as a plain pointer because the item made from it becomes its owner; a scoped
        // pointer here would free it twice.
        auto *info = new FileInfo(QStringLiteral("/music/a b.flac"));
        info->setLength(245);
        info->setMetaData(Qmmp::TITLE, QStringLiteral("Tag title"));
        info->setMetaData(Qmmp::ARTIST, QStringLiteral("歌手"));

        QSet<void *> deleted;
        {
            auto *item = new PlayListItem(info);
            QCOMPARE(item->fileInfo(), info);
            QCOMPARE(item->length(), qint64(245));
            QCOMPARE(item->value(Qmmp::URL), QStringLiteral("/music/a b.flac"));
            QCOMPARE(item->value(Qmmp::TITLE), QStringLiteral("Tag title"));
            QCOMPARE(item->value(Qmmp::ARTIST), QStringLiteral("歌手"));
            QCOMPARE(item->flag(), PlayListItem::FLAG_FREE);
            // Recording starts right before the delete, so the set holds only what was freed from
            // here on, not an earlier block that happened to have the same address.
            s_deleted = &deleted;
            delete item;
            // Has to be reset before the local set goes out of scope, or later deletes would
            // insert into a destroyed set.
            s_deleted = nullptr;
        }
        // The record is gone by now: its address is only looked up, never followed.
        QVERIFY2(deleted.contains(info), "deleting the item must delete its file record");
    }

    void recordToItemToRecordKeepsEveryCarriedField()
    {
        const Entity_Music original = fullRecord();
        QScopedPointer<PlayListItem> item(TrackConversion::itemFromMusic(original));

        // The key table, as the record rule fills it.
        const QMap<int, QString> expected{
            {0, original.name},           {11, original.TuiJian},     {12, QStringLiteral("7")},
            {13, QStringLiteral("2026121395745")},                    {14, original.playtime},
            {15, original.filesize},      {16, original.uploadhy},    {17, original.downdjbi},
            {18, original.upload_url},    {19, original.status},      {20, original.local_url},
            {21, original.local_folder},  {22, original.format},      {23, QString()},
            {24, original.musickey},      {25, original.ding},        {26, original.cai},
            {27, QStringLiteral("1")},    {28, original.HYhomeID},    {29, QString()},
            {30, QStringLiteral("3221225472")},
        };
        // QMap equality compares the keys too, so 23 and 29 must be present although their texts
        // are empty, and no key from 1 to 10 may appear. Literal numbers are used so that a
        // renumbered key fails here.
        QCOMPARE(item->metaData(), expected);

        QScopedPointer<Entity_Music> back(TrackConversion::musicFromItem(*item));
        Entity_Music want = original;
        // The item carried neither field, so the record made from it has them at these empty
        // values; the other fields must match the original.
        want.djname.clear();
        want.thread_count = 0;
        QCOMPARE(describeMusic(*back), describeMusic(want));
    }

    void numberFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("number");
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("13-digit clock key") << "2026121395745" << Q_INT64_C(2026121395745);
        // Seventeen digits still fit in a signed 64-bit number, whose largest value has nineteen.
        QTest::newRow("17-digit clock key") << "20261213235959999" << Q_INT64_C(20261213235959999);
        QTest::newRow("more row") << "-1" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("not a number") << "abc" << qint64(0);
        // The whole text must be an integer: this gives 0, not the 1 in front of the point.
        QTest::newRow("decimal") << "1.5" << qint64(0);
        // Twenty digits exceed the 64-bit range; the result is 0, not a wrapped or clamped number.
        QTest::newRow("too large") << "99999999999999999999" << qint64(0);
    }
    void numberFields()
    {
        QFETCH(QString, text);
        QFETCH(qint64, number);
        PlayListItem item;
        // The same text goes under all three keys, so that the three number fields are held to one
        // rule.
        item.setValue(PlayListItem::Id, text);
        item.setValue(PlayListItem::MusicId, text);
        item.setValue(PlayListItem::FileLength, text);
        QScopedPointer<Entity_Music> m(TrackConversion::musicFromItem(item));
        QCOMPARE(m->id, number);
        QCOMPARE(m->musicid, number);
        QCOMPARE(m->filelength, number);
    }

    void typeOneWithZeroLength()
    {
        Entity_Music m;
        m.MusicType = 1;
        QScopedPointer<PlayListItem> item(TrackConversion::itemFromMusic(m));
        // Zeros are written out as "0" and not left empty, and the type stands by itself: a length
        // of zero does not change it.
        QCOMPARE(item->value(27), QStringLiteral("1"));
        QCOMPARE(item->value(30), QStringLiteral("0"));
        QCOMPARE(item->value(12), QStringLiteral("0"));
        QScopedPointer<Entity_Music> back(TrackConversion::musicFromItem(*item));
        QCOMPARE(back->MusicType, 1);
        QCOMPARE(back->filelength, qint64(0));
        QCOMPARE(back->id, qint64(0));
    }

    void moreRow()
    {
        Entity_Music more;
        // A row that invites a double click for more instead of naming a track. Its negative id
        // and time act as markers, so both have to pass through unchanged in each direction.
        more.musicid = -1;
        more.playtime = QStringLiteral("-99");
        more.name = QStringLiteral("共%0首 双击查看更多...").replace(QStringLiteral("%0"), QStringLiteral("120"));
        QScopedPointer<PlayListItem> item(TrackConversion::itemFromMusic(more));
        QCOMPARE(item->value(13), QStringLiteral("-1"));
        QCOMPARE(item->playTime(), QStringLiteral("-99"));
        QScopedPointer<Entity_Music> back(TrackConversion::musicFromItem(*item));
        QCOMPARE(back->musicid, qint64(-1));
        QCOMPARE(back->playtime, QStringLiteral("-99"));
    }

    void itemWithoutKeysGivesEmptyRecord()
    {
        PlayListItem item;
        // This key belongs to the engine, not to the track record. Its path must not turn up in
        // any field, so the result has to equal a fresh record.
        item.setValue(Qmmp::URL, QStringLiteral("/only/the/engine/key"));
        QScopedPointer<Entity_Music> m(TrackConversion::musicFromItem(item));
        QCOMPARE(describeMusic(*m), describeMusic(Entity_Music()));
    }
};

QTEST_GUILESS_MAIN(tst_TrackItem)
#include "tst_trackitem.moc"
