// The playlist model: current row kept through adds and removals, rows out
// of range, the stable sort with its process-wide direction, dragging the
// selection and the selection block.
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "playback/entity_music.h"
#include "player/playlistmodel.h"

using PlaybackTest::track;

namespace {

// Titles of the whole list in row order, so a single compare checks both which rows are left and
// where they stand.
QStringList names(const PlayListModel &model)
{
    return model.getTitles(0, model.count());
}

// A model of n rows named t0 .. t(n-1).
PlayListModel *rowsModel(int n)
{
    // The model has no parent and passes to the caller, so each test here puts the result in a
    // QScopedPointer.
    auto *model = new PlayListModel(QStringLiteral("value"));
    QList<PlayListItem *> items;
    for (int i = 0; i < n; ++i)
        items << track(QStringLiteral("t%1").arg(i));
    // One add for the whole batch. The model was empty, so row 0 becomes the current row without a
    // call to setCurrent.
    model->add(items);
    return model;
}

// Turns "5,6" into {5, 6}, keeping the given order and any repeats. Skipping empty parts matters
// for "": without it the split would give one empty part, which toInt() reads as row 0.
QList<int> toInts(const QString &text)
{
    QList<int> out;
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        out << part.toInt();
    return out;
}

} // namespace

// Each test builds its own models, but the sort direction outlives them. Qt Test runs the slots in
// the order they are declared, so sortDirectionAndStability, which expects the first sort of the
// process to ascend, has to stay above sortFollowsLocaleAwareCompare, which accepts either
// direction.
class tst_PlayListModel : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test; if the check in it fails, none of the tests
    // run.
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    // itemAdded comes once per row, while listChanged and countChanged come once per call of add:
    // after one row and then a batch of two, the counts are 3, 2 and 2.
    void addKeepsCurrent()
    {
        PlayListModel model(QStringLiteral("value"));
        QSignalSpy added(&model, &PlayListModel::itemAdded);
        QSignalSpy changed(&model, &PlayListModel::listChanged);
        QSignalSpy counted(&model, &PlayListModel::countChanged);

        // Adding an empty list has to stay silent. Counts can't be negative, so a sum of 0 means
        // that none of the three signals fired.
        model.add(QList<PlayListItem *>());
        QCOMPARE(added.count() + changed.count() + counted.count(), 0);

        PlayListItem *first = track(QStringLiteral("first"));
        // The first row put into an empty model becomes the current one by itself.
        model.add(first);
        QCOMPARE(model.currentIndex(), 0);
        QCOMPARE(model.currentItem(), first);
        QCOMPARE(added.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(counted.count(), 1);

        model.add(PlaybackTest::tracks({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(model.count(), 3);
        QCOMPARE(model.currentItem(), first);
        QCOMPARE(added.count(), 3);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(counted.count(), 2);

        // Moves off row 0 first; otherwise an add that reset the current row to 0 would go
        // unnoticed.
        QVERIFY(model.setCurrent(2));
        model.add(track(QStringLiteral("c")));
        QCOMPARE(model.currentIndex(), 2);
    }

    void setCurrentOutOfRange_data()
    {
        // The model has three rows, so 3 is the first row past the end, the usual off-by-one
        // value.
        QTest::addColumn<int>("row");
        QTest::newRow("negative") << -1;
        QTest::newRow("count") << 3;
        QTest::newRow("far") << 100;
    }
    void setCurrentOutOfRange()
    {
        QFETCH(int, row);
        QScopedPointer<PlayListModel> model(rowsModel(3));
        // The middle row is made current, so that clamping a bad row to either end (0 or 2) would
        // show as a change.
        QVERIFY(model->setCurrent(1));
        // The spies are created after the valid setCurrent, whose signals must not be counted.
        QSignalSpy current(model.data(), &PlayListModel::currentChanged);
        QSignalSpy changed(model.data(), &PlayListModel::listChanged);
        QVERIFY(!model->setCurrent(row));
        QCOMPARE(current.count() + changed.count(), 0);
        QCOMPARE(model->currentIndex(), 1);
        QVERIFY(!model->item(row));
        QVERIFY(!model->itemMusic(row));
        QVERIFY(!model->isSelected(row));
        QVERIFY(!model->isHighlighted(row));
        // The setters report nothing back, so the silence of listChanged is what shows that they
        // ignored the row.
        model->setSelected(row, true);
        model->setHighlighted(row, true);
        QCOMPARE(changed.count(), 0);
    }

    void removeAroundCurrent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("expectedRow");
        QTest::addColumn<QString>("expectedItem");
        // Taking out the current row moves the current row one back, 3 to 2. A following next()
        // then reaches row 3, where t4, the track after the removed one, now stands.
        QTest::newRow("current row 3 removed") << 5 << 3 << 3 << 2 << "t2";
        // Row 0 has no row before it, so the index stays at 0 and t1, which moved up, becomes
        // current.
        QTest::newRow("row 0 removed while current") << 5 << 0 << 0 << 0 << "t1";
        QTest::newRow("only row removed") << 1 << 0 << 0 << 0 << "";
        QTest::newRow("row after current") << 5 << 1 << 3 << 1 << "t1";
        // The index drops from 3 to 2, but the item stays t3: the current row follows its track
        // when a row above it goes.
        QTest::newRow("row before current") << 5 << 3 << 1 << 2 << "t3";
        QTest::newRow("last row while current") << 3 << 2 << 2 << 1 << "t1";
        QTest::newRow("row out of range") << 3 << 1 << 3 << 1 << "t1";
        QTest::newRow("negative row") << 3 << 1 << -1 << 1 << "t1";
    }
    void removeAroundCurrent()
    {
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, expectedRow);
        QFETCH(QString, expectedItem);
        QScopedPointer<PlayListModel> model(rowsModel(rows));
        QVERIFY(model->setCurrent(current));
        QSignalSpy counted(model.data(), &PlayListModel::countChanged);
        model->removeAt(removed);
        // A row out of range must leave the count alone and emit nothing, so both expectations
        // depend on this flag.
        const bool inRange = removed >= 0 && removed < rows;
        QCOMPARE(counted.count(), inRange ? 1 : 0);
        QCOMPARE(model->count(), inRange ? rows - 1 : rows);
        QCOMPARE(model->currentIndex(), expectedRow);
        PlayListItem *item = model->currentItem();
        // With the list emptied there is no current item. The null QString used then equals the ""
        // in the data row, because QString compares null and empty as equal.
        QCOMPARE(item ? item->text() : QString(), expectedItem);
    }

    // The track that ends is taken out of the list while it plays: the step
    // that follows goes to the track that came after it, wherever it stood.
    void stepAfterRemovingPlayingRow_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<bool>("shuffled");
        // A value of -1 means that no row is picked between the removal and the step.
        QTest::addColumn<int>("picked");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("expected");
        // After the removal t1 is already current at row 0, yet it hasn't been played. The first
        // next() therefore has to stay on t1; a plain step would skip it and land on t2.
        QTest::newRow("first row playing, next") << 5 << 0 << 0 << false << -1 << true << "t1";
        QTest::newRow("first row playing, shuffled next") << 3 << 0 << 0 << true << -1 << true << "t1";
        QTest::newRow("middle row playing, next") << 5 << 2 << 2 << false << -1 << true << "t3";
        // Removing t2 leaves t1 current on the last row, so the step forward wraps to row 0.
        QTest::newRow("last row playing, next wraps") << 3 << 2 << 2 << false << -1 << true << "t0";
        QTest::newRow("row above the playing one, next") << 5 << 2 << 0 << false << -1 << true << "t3";
        // The four rows left are t1 to t4 with row 0 current; going back wraps to row 3, which is
        // t4.
        QTest::newRow("first row playing, previous wraps") << 5 << 0 << 0 << false << -1 << false << "t4";
        // Row 2 of the remaining t1 to t4 is t3. Choosing a row drops the held step, so next()
        // moves on to t4 rather than staying on t3.
        QTest::newRow("first row playing, then a row picked") << 5 << 0 << 0 << false << 2 << true << "t4";
    }
    void stepAfterRemovingPlayingRow()
    {
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(bool, shuffled);
        QFETCH(int, picked);
        QFETCH(bool, forward);
        QFETCH(QString, expected);
        QScopedPointer<PlayListModel> model(rowsModel(rows));
        QVERIFY(model->setCurrent(current));
        if (shuffled)
            model->prepareForShufflePlaying(true);
        model->removeAt(removed);
        if (picked >= 0)
            QVERIFY(model->setCurrent(picked));
        QVERIFY(forward ? model->next() : model->previous());
        PlayListItem *item = model->currentItem();
        QCOMPARE(item ? item->text() : QString(), expected);
        // The step after that one moves on as usual.
        if (!shuffled && forward) {
            // The stay on a row that moved up is good for one step; this next() has to advance by
            // one row again, wrapping at the end. A shuffled list is left out because its next row
            // isn't row + 1.
            const int row = model->currentIndex();
            QVERIFY(model->next());
            QCOMPARE(model->currentIndex(), (row + 1) % model->count());
        }
    }

    // Taking many rows out at once ends where taking them out one after
    // the other ends (rows, current row and item, the next step), with one
    // refresh: the view redrew, and a shuffled order was drawn anew, for
    // every row taken.
    void removeItemsAsOneAtATime_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("removed"); // rows of the full list, in the order given
        QTest::newRow("block below the current row") << 10 << 2 << "5,6,7";
        QTest::newRow("block above the current row") << 10 << 7 << "1,2,3";
        QTest::newRow("block holding the current row") << 10 << 5 << "4,5,6";
        QTest::newRow("current row at the top, taken") << 10 << 0 << "0,1,4";
        QTest::newRow("current row last, taken") << 10 << 9 << "7,8,9";
        QTest::newRow("every row") << 6 << 3 << "0,1,2,3,4,5";
        QTest::newRow("every row but the current one") << 6 << 3 << "0,1,2,4,5";
        // The order in which the items are handed over must not matter to the result, so this row
        // and the scattered one give them unsorted.
        QTest::newRow("given bottom up") << 10 << 5 << "9,6,5,2,0";
        QTest::newRow("scattered order") << 12 << 6 << "3,11,6,0,7";
        QTest::newRow("one row twice") << 5 << 2 << "1,1,3";
        QTest::newRow("nothing") << 5 << 2 << "";
    }
    void removeItemsAsOneAtATime()
    {
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(QString, removed);
        const QList<int> taken = toInts(removed);
        // Two equal models, each with its own list of items, since an item of one model can't
        // stand for a row of the other.
        QScopedPointer<PlayListModel> once(rowsModel(rows));
        QScopedPointer<PlayListModel> stepwise(rowsModel(rows));
        QList<PlayListItem *> onceItems;
        QList<PlayListItem *> stepItems;
        // The items are looked up before anything is removed. Row numbers shift with each removal:
        // once row 5 is gone, the old row 6 stands at 5.
        for (int row : taken) {
            onceItems << once->item(row);
            stepItems << stepwise->item(row);
        }
        QVERIFY(once->setCurrent(current));
        QVERIFY(stepwise->setCurrent(current));
        QSignalSpy changed(once.data(), &PlayListModel::listChanged);
        QSignalSpy counted(once.data(), &PlayListModel::countChanged);

        once->removeItems(onceItems);
        // The reference result: removeItem handles one row at a time, and the batch call has to
        // end in the same state.
        for (PlayListItem *item : qAsConst(stepItems))
            stepwise->removeItem(item);

        // One listChanged and one countChanged for the whole batch, however many rows it holds,
        // and none for an empty one.
        const int expectedSignals = taken.isEmpty() ? 0 : 1;
        QCOMPARE(changed.count(), expectedSignals);
        QCOMPARE(counted.count(), expectedSignals);
        QCOMPARE(names(*once), names(*stepwise));
        QCOMPARE(once->currentIndex(), stepwise->currentIndex());
        PlayListItem *onceCurrent = once->currentItem();
        PlayListItem *stepCurrent = stepwise->currentItem();
        QCOMPARE(onceCurrent ? onceCurrent->text() : QString(), stepCurrent ? stepCurrent->text() : QString());
        // The step after the removal (a track moved up into a first row
        // taken out is played next) and the one after it.
        for (int step = 0; step < 2; ++step) {
            // The return values are compared too, because next() fails on an emptied list and has
            // to do so in both models. The second pass shows that a held step was used up by the
            // first.
            QCOMPARE(once->next(), stepwise->next());
            QCOMPARE(once->currentIndex(), stepwise->currentIndex());
        }
    }

    // The removal of many rows of a shuffled list draws one new order, and
    // that order still holds every row left once.
    void removeItemsFromAShuffledList()
    {
        QScopedPointer<PlayListModel> model(rowsModel(50));
        QVERIFY(model->setCurrent(20));
        model->prepareForShufflePlaying(true);
        QList<PlayListItem *> items;
        // Takes the 25 even rows, the current row 20 among them.
        for (int row = 0; row < 50; row += 2)
            items << model->item(row);
        model->removeItems(items);
        QCOMPARE(model->count(), 25);
        // Of rows 0 to 19 the ten odd ones stay and now fill rows 0 to 9. The current row 20 was
        // taken, so the current row falls back to the one before it, t19 at row 9.
        QCOMPARE(model->currentIndex(), 9);
        QSet<QString> heard;
        // Each pass notes the current track before stepping, so the 25 tracks noted begin with the
        // one current after the removal. A set of 25 names leaves no room for a repeat; the last
        // step already starts another round, and its track isn't noted.
        for (int step = 0; step < 25; ++step) {
            heard.insert(model->currentItem()->text());
            QVERIFY(model->next());
        }
        QCOMPARE(heard.count(), 25);
        QVERIFY(!heard.contains(QStringLiteral("t0")));
    }

    // Sorting is the only test that sorts: the direction flag is shared by
    // every model of the process and starts ascending.
    void sortDirectionAndStability()
    {
        PlayListModel model(QStringLiteral("value"));
        const QStringList order = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("a"),
                                   QStringLiteral("b")};
        QList<PlayListItem *> items;
        for (int i = 0; i < order.count(); ++i) {
            PlayListItem *item = track(order.at(i));
            // The key holds the row in which the item was added, which tells apart items of equal
            // name once they are sorted.
            item->setValue(PlayListItem::MusicKey, QString::number(i));
            item->setValue(PlayListItem::PlayTime, i == 0 ? QStringLiteral("9:30") : QStringLiteral("10:00"));
            items << item;
        }
        model.add(items);
        QVERIFY(model.setCurrent(2));   // "c"
        PlayListItem *current = model.currentItem();
        auto keys = [&model] {
            QStringList out;
            for (int row = 0; row < model.count(); ++row)
                out << model.item(row)->value(PlayListItem::MusicKey);
            return out;
        };

        QSignalSpy changed(&model, &PlayListModel::listChanged);
        // Mode 1 sorts by name. The names b, a, c, a, b with keys 0 to 4 become a(1), a(3), b(0),
        // b(4), c(2), and the current "c" is followed from row 2 to row 4.
        model.sort(1);
        QCOMPARE(names(model), QStringList({"a", "a", "b", "b", "c"}));
        QCOMPARE(keys(), QStringList({"1", "3", "0", "4", "2"}));   // equal names keep their order
        QCOMPARE(model.currentItem(), current);
        QCOMPARE(model.currentIndex(), 4);
        QCOMPARE(changed.count(), 1);

        // The same call again sorts the other way. Equal names still keep their order, 0 before 4
        // and 1 before 3, so the result isn't the first list read backwards, which would give 2,
        // 4, 0, 3, 1.
        model.sort(1);
        QCOMPARE(names(model), QStringList({"c", "b", "b", "a", "a"}));
        QCOMPARE(keys(), QStringList({"2", "0", "4", "1", "3"}));
        QCOMPARE(model.currentIndex(), 0);

        // Third call of the process: ascending again, whatever the mode. Play
        // times are text: "10:00" sorts before "9:30".
        model.sort(2);
        QCOMPARE(model.getTimes(0, 5).first(), QStringLiteral("10:00"));
        QCOMPARE(model.getTimes(0, 5).last(), QStringLiteral("9:30"));
        // Four items share "10:00" and keep the order the second sort left them in: 2, 4, 1, 3.
        // Item 0 with "9:30" goes last.
        QCOMPARE(keys(), QStringList({"2", "4", "1", "3", "0"}));
    }

    // The collation keys give the order of the locale-aware compare, both
    // ways, equal texts in their earlier order, on texts where a collator
    // and a plain compare part ways.
    void sortFollowsLocaleAwareCompare()
    {
        // Mixes case, accents, digits, punctuation, leading spaces, several scripts and a letter
        // in composed and decomposed form. Null strings and repeated texts are in the list to
        // check that equal entries stay stable.
        const QStringList texts = {
            QStringLiteral("zebra"), QStringLiteral("Apple"), QStringLiteral("apple"), QStringLiteral("äpfel"),
            QStringLiteral("Zebra"), QStringLiteral("10 mix"), QStringLiteral("9 mix"), QString(),
            QStringLiteral("中文"), QStringLiteral("énorme"), QStringLiteral("Enorme"), QStringLiteral("e"),
            QStringLiteral("ß"), QStringLiteral("ss"), QStringLiteral("-a"), QStringLiteral("_b"),
            QStringLiteral("apple"), QStringLiteral("DJ Ω"), QStringLiteral("dj w"), QStringLiteral("  x"),
            QStringLiteral("Apple"), QString(), QStringLiteral("a\u0301"), QStringLiteral("\u00e1")};
        PlayListModel model(QStringLiteral("value"));
        QList<PlayListItem *> items;
        for (int i = 0; i < texts.count(); ++i) {
            PlayListItem *item = track(QStringLiteral("t%1").arg(i));
            item->setValue(PlayListItem::Name, texts.at(i));
            // Texts repeat, so the position in the list serves as the identity of an item.
            item->setValue(PlayListItem::MusicKey, QString::number(i));
            items << item;
        }
        model.add(items);
        // Builds the reference order from row numbers alone, independently of the model.
        auto expected = [&texts](bool ascending) {
            QList<int> rows;
            for (int i = 0; i < texts.count(); ++i)
                rows << i;
            // Descending swaps the two arguments instead of reversing an ascending result; a
            // reversal would also turn round the equal texts, which have to stay in their earlier
            // order.
            std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
                return ascending ? QString::localeAwareCompare(texts.at(a), texts.at(b)) < 0
                                 : QString::localeAwareCompare(texts.at(b), texts.at(a)) < 0;
            });
            QStringList keys;
            for (int row : rows)
                keys << QString::number(row);
            return keys;
        };
        auto keys = [&model] {
            QStringList out;
            for (int row = 0; row < model.count(); ++row)
                out << model.item(row)->value(PlayListItem::MusicKey);
            return out;
        };
        // The direction flag is the process's; two calls give both ways.
        model.sort(1);
        const QStringList first = keys();
        // Finds out which way this call sorted. An order that fits neither way can't slip through:
        // it makes the flag false, and the next line then fails against the descending order.
        const bool ascending = first == expected(true);
        QCOMPARE(first, expected(ascending));
        model.sort(1);
        // The second sort starts from the sorted list, not from the original one. The expected
        // keys still hold, because the first sort left equal texts in their original order.
        QCOMPARE(keys(), expected(!ascending));
    }

    void moveItems_data()
    {
        // The selected rows all shift by to - from; "from" and "to" give the distance of the drag,
        // not the rows to be moved.
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("emits");
        // The shift is 3 - 5 = -2, so rows 5 and 6 go to 3 and 4, and t3 and t4 slide down behind
        // them.
        QTest::newRow("block of two up by two") << 7 << "5,6" << 5 << 3
                                                << QStringList({"t0", "t1", "t2", "t5", "t6", "t3", "t4"}) << true;
        // A shift of -1 would put row 0 at -1, so the whole block stays where it is, row 1
        // included. listChanged is still emitted once.
        QTest::newRow("top row would pass the top") << 4 << "0,1" << 1 << 0
                                                    << QStringList({"t0", "t1", "t2", "t3"}) << true;
        QTest::newRow("block down by one") << 4 << "0,1" << 0 << 1
                                           << QStringList({"t2", "t0", "t1", "t3"}) << true;
        QTest::newRow("bottom row would pass the end") << 4 << "2,3" << 2 << 3
                                                       << QStringList({"t0", "t1", "t2", "t3"}) << true;
        // Each row moves by the same -1, from 2 to 1 and from 4 to 3; the gap between them is kept
        // and not closed up.
        QTest::newRow("scattered rows up") << 5 << "2,4" << 4 << 3
                                           << QStringList({"t0", "t2", "t1", "t4", "t3"}) << true;
        QTest::newRow("from equals to") << 4 << "1" << 1 << 1 << QStringList({"t0", "t1", "t2", "t3"}) << false;
        // A negative start is ignored without a signal, even though the target row exists.
        QTest::newRow("from -1") << 4 << "1" << -1 << 2 << QStringList({"t0", "t1", "t2", "t3"}) << false;
    }
    void moveItems()
    {
        QFETCH(int, rows);
        QFETCH(QString, selected);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QFETCH(bool, emits);
        QScopedPointer<PlayListModel> model(rowsModel(rows));
        QVERIFY(model->setCurrent(1));
        PlayListItem *current = model->currentItem();
        // The selection is made before the spy exists, so that the count below covers moveItems
        // alone.
        for (int row : toInts(selected))
            model->setSelected(row, true);
        QSignalSpy changed(model.data(), &PlayListModel::listChanged);
        model->moveItems(from, to);
        QCOMPARE(names(*model), expected);
        QCOMPARE(changed.count(), emits ? 1 : 0);
        QCOMPARE(model->currentItem(), current);
        // The current index has to follow its item: in "block down by one" t1 is current and moves
        // from row 1 to row 2.
        QCOMPARE(model->currentIndex(), model->indexOf(current));
    }

    void selectionBlock_data()
    {
        // The block runs from "top" to "bottom" around the pressed row, over the selected rows
        // that adjoin it without a gap.
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottom");
        QTest::newRow("inside a run") << "2,3,4,5" << 3 << 2 << 5;
        // Row 3 isn't selected but joins the runs on both sides, 1 to 2 and 4 to 5, into a single
        // block from 1 to 5.
        QTest::newRow("row itself not selected") << "1,2,4,5" << 3 << 1 << 5;
        QTest::newRow("first row") << "0,1" << 0 << 0 << 1;
        QTest::newRow("last row") << "6,7" << 7 << 6 << 7;
        // With no selected neighbour the block shrinks to the pressed row itself, so top and
        // bottom are both 4.
        QTest::newRow("nothing selected") << "" << 4 << 4 << 4;
        // A pressed row the list has lost adjoins no run of the rows left.
        QTest::newRow("row past the end") << "6,7" << 8 << 8 << 8;
        // Row 0 is selected and numerically next to -1, but a row outside the list must not be
        // joined to it.
        QTest::newRow("row before the start") << "0,1" << -1 << -1 << -1;
    }
    void selectionBlock()
    {
        QFETCH(QString, selected);
        QFETCH(int, row);
        QFETCH(int, top);
        QFETCH(int, bottom);
        QScopedPointer<PlayListModel> model(rowsModel(8));
        for (int r : toInts(selected))
            model->setSelected(r, true);
        const PlayListSelection *block = model->getSelection(row);
        QCOMPARE(block->top, top);
        QCOMPARE(block->bottom, bottom);
        QCOMPARE(block->row, row);
        // The selected rows come back as a complete ascending list, including any that lie outside
        // the block.
        QCOMPARE(block->selectedRows, toInts(selected));
        QCOMPARE(model->selectedIndexes(), toInts(selected));
        QCOMPARE(model->selectedItems().count(), toInts(selected).count());
        model->clearSelection();
        QVERIFY(model->selectedIndexes().isEmpty());
    }

    void rowTexts()
    {
        QScopedPointer<PlayListModel> model(rowsModel(10));
        model->item(9)->setValue(PlayListItem::Format, QStringLiteral("320k"));
        model->item(9)->setValue(PlayListItem::PlayTime, QStringLiteral("03:07"));
        // Asks for five rows from row 8 of ten; the range is cut at the end of the list and gives
        // two.
        QCOMPARE(model->getTitles(8, 5), QStringList({"t8", "t9"}));
        QCOMPARE(model->getTimes(9, 1), QStringList({"03:07"}));
        // A row without a format keeps the separator, so row 8 gives "1|" and the text can be
        // split the same way for each row.
        QCOMPARE(model->getMusicType(8, 2), QStringList({"1|", "1|320k"}));
        // A count of zero, a negative count and a start past the end each give an empty list.
        QVERIFY(model->getTitles(3, 0).isEmpty());
        QVERIFY(model->getTitles(3, -2).isEmpty());
        QVERIFY(model->getTitles(12, 3).isEmpty());

        // itemMusic hands over an object that the caller has to delete, hence the scoped pointer.
        QScopedPointer<Entity_Music> music(model->itemMusic(9));
        QVERIFY(music);
        QCOMPARE(music->name, QStringLiteral("t9"));
        QCOMPARE(music->format, QStringLiteral("320k"));
        QCOMPARE(music->MusicType, 1);
    }

    void stepAndClear()
    {
        PlayListModel empty(QStringLiteral("value"));
        QSignalSpy changed(&empty, &PlayListModel::listChanged);
        // On an empty list next() returns false but still emits listChanged once.
        QVERIFY(!empty.next());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!empty.previous());
        QVERIFY(!empty.currentItem());

        QScopedPointer<PlayListModel> model(rowsModel(3));
        QVERIFY(model->next());
        QCOMPARE(model->currentIndex(), 1);
        QVERIFY(model->previous());
        // The first previous() goes from row 1 to row 0, the second wraps to the last row, 2.
        QVERIFY(model->previous());
        QCOMPARE(model->currentIndex(), 2);

        QSignalSpy counted(model.data(), &PlayListModel::countChanged);
        model->clear();
        QCOMPARE(model->count(), 0);
        // An emptied model reports row 0, not -1, so the index alone doesn't tell whether there is
        // a current track; currentItem() does.
        QCOMPARE(model->currentIndex(), 0);
        QVERIFY(!model->currentItem());
        QCOMPARE(counted.count(), 1);
        // A null item counts as not queued, and its place in the queue is -1.
        QVERIFY(!model->isQueued(nullptr));
        QCOMPARE(model->queuedIndex(nullptr), -1);
    }

    void nameSignal()
    {
        PlayListModel model(QStringLiteral("value"));
        QSignalSpy named(&model, &PlayListModel::nameChanged);
        // Setting the name the model already has must not emit nameChanged; the signal stands for
        // a real change.
        model.setName(QStringLiteral("value"));
        QCOMPARE(named.count(), 0);
        model.setName(QStringLiteral("radio"));
        QCOMPARE(named.count(), 1);
        QCOMPARE(model.name(), QStringLiteral("radio"));
    }

private:
    // A member rather than a local of initTestCase: QTemporaryDir deletes its directory when
    // destroyed, and the directory has to last for all the tests.
    QTemporaryDir m_home;
};

// Runs the tests on a QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_PlayListModel)
#include "tst_playlistmodel.moc"
