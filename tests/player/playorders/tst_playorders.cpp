// Play orders: sequential wrapping, and the shuffled permutation that starts
// at the current row, drawn from the process-wide generator with a fixed
// seed.
#include <QScopedPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "../../playback/playbacktestsupport.h"
#include "player/normalplaystate.h"
#include "player/playlistmodel.h"
#include "player/shuffleplaystate.h"

namespace {

PlayListModel *rowsModel(int n)
{
    auto *model = new PlayListModel(QStringLiteral("value"));
    QList<PlayListItem *> items;
    for (int i = 0; i < n; ++i)
        items << PlaybackTest::track(QStringLiteral("t%1").arg(i));
    model->add(items);
    return model;
}

void seed(uint value)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(value);
    QT_WARNING_POP
}

} // namespace

class tst_PlayOrders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    void normalOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("expected");
        QTest::newRow("next wraps from the last row") << 5 << 4 << true << true << 0;
        QTest::newRow("next in the middle") << 5 << 2 << true << true << 3;
        QTest::newRow("previous wraps from row 0") << 5 << 0 << false << true << 4;
        QTest::newRow("previous in the middle") << 5 << 2 << false << true << 1;
        QTest::newRow("one row, next") << 1 << 0 << true << true << 0;
        QTest::newRow("one row, previous") << 1 << 0 << false << true << 0;
    }
    void normalOrder()
    {
        QFETCH(int, rows);
        QFETCH(int, current);
        QFETCH(bool, forward);
        QFETCH(bool, result);
        QFETCH(int, expected);
        QScopedPointer<PlayListModel> model(rowsModel(rows));
        QVERIFY(model->setCurrent(current));
        NormalPlayState order(model.data());
        QCOMPARE(forward ? order.next() : order.previous(), result);
        QCOMPARE(model->currentIndex(), expected);
        QCOMPARE(order.nextIndex(), expected == rows - 1 ? 0 : expected + 1);
    }

    void emptyList()
    {
        PlayListModel model(QStringLiteral("value"));
        NormalPlayState normal(&model);
        QVERIFY(!normal.next());
        QVERIFY(!normal.previous());
        QCOMPARE(normal.nextIndex(), -1);
        ShufflePlayState shuffle(&model);
        QVERIFY(!shuffle.next());
        QVERIFY(!shuffle.previous());
        QCOMPARE(shuffle.nextIndex(), -1);
    }

    void shuffleStartsAtCurrent()
    {
        QScopedPointer<PlayListModel> model(rowsModel(5));
        QVERIFY(model->setCurrent(2));
        seed(7);
        ShufflePlayState order(model.data());
        const QList<int> first = order.permutation();
        QCOMPARE(first.count(), 5);
        QCOMPARE(first.first(), 2);
        QCOMPARE(QSet<int>(first.begin(), first.end()), QSet<int>({0, 1, 2, 3, 4}));

        // The same seed draws the same permutation.
        seed(7);
        ShufflePlayState again(model.data());
        QCOMPARE(again.permutation(), first);

        // Four steps visit the four other rows in permutation order.
        QList<int> visited;
        for (int i = 0; i < 4; ++i) {
            QVERIFY(order.next());
            visited << model->currentIndex();
        }
        QCOMPARE(visited, first.mid(1));

        // The fifth draws anew with the row now current in front and moves
        // to the entry after it.
        const int last = model->currentIndex();
        QVERIFY(order.next());
        const QList<int> second = order.permutation();
        QCOMPARE(second.first(), last);
        QCOMPARE(order.position(), 1);
        QCOMPARE(model->currentIndex(), second.at(1));
        QVERIFY(model->currentIndex() != last);
    }

    void shuffleStepsBack()
    {
        QScopedPointer<PlayListModel> model(rowsModel(5));
        QVERIFY(model->setCurrent(0));
        seed(11);
        ShufflePlayState order(model.data());
        const QList<int> permutation = order.permutation();
        QVERIFY(order.next());
        QVERIFY(order.next());
        QVERIFY(order.previous());
        QCOMPARE(model->currentIndex(), permutation.at(1));
        QVERIFY(order.previous());
        QCOMPARE(model->currentIndex(), permutation.at(0));
        // Before the start: a new permutation, its second-to-last entry.
        QVERIFY(order.previous());
        QCOMPARE(order.position(), 3);
        QCOMPARE(model->currentIndex(), order.permutation().at(3));
    }

    void shuffleSmallLists()
    {
        QScopedPointer<PlayListModel> one(rowsModel(1));
        ShufflePlayState single(one.data());
        QVERIFY(single.next());
        QCOMPARE(one->currentIndex(), 0);
        QVERIFY(single.previous());
        QCOMPARE(one->currentIndex(), 0);
        QCOMPARE(single.nextIndex(), 0);

        QScopedPointer<PlayListModel> two(rowsModel(2));
        QVERIFY(two->setCurrent(1));
        ShufflePlayState pair(two.data());
        QCOMPARE(pair.permutation(), QList<int>({1, 0}));
        // At position 0, previous draws anew and lands on entry 0: the
        // current row itself.
        QVERIFY(pair.previous());
        QCOMPARE(two->currentIndex(), 1);
        QVERIFY(pair.next());
        QCOMPARE(two->currentIndex(), 0);
        QVERIFY(pair.next());
        QCOMPARE(two->currentIndex(), 1);
    }

    void appendedRowsWaitForNextDraw()
    {
        QScopedPointer<PlayListModel> model(rowsModel(3));
        seed(3);
        model->prepareForShufflePlaying(true);
        QVERIFY(model->isShuffle());
        model->add(PlaybackTest::tracks({QStringLiteral("t3"), QStringLiteral("t4")}));
        QSet<int> visited;
        for (int i = 0; i < 2; ++i) {
            QVERIFY(model->next());
            visited << model->currentIndex();
        }
        QCOMPARE(visited, QSet<int>({1, 2}));
        // Removing a row redraws the permutation over the rows now present.
        model->removeAt(4);
        auto *order = dynamic_cast<ShufflePlayState *>(model->playState());
        QVERIFY(order);
        QCOMPARE(order->permutation().count(), 4);
        QCOMPARE(order->permutation().first(), model->currentIndex());
    }

    // The member starts another row of the playing list in a shuffled round
    // (a double click). The round goes on without that row: each row not yet
    // heard comes once, and a step back from the chosen row returns to the
    // track heard before it. Before the first step of a round the round
    // starts at the chosen row: its first row may never have played.
    void shuffleRoundAfterChoosingARow_data()
    {
        QTest::addColumn<int>("steps");    // steps taken in the round before
        QTest::addColumn<int>("chosenAt"); // the chosen row's place in the round
        QTest::addColumn<bool>("stepBack");
        QTest::newRow("a row still to come") << 2 << 4 << false;
        QTest::newRow("the last row of the round") << 2 << 5 << false;
        QTest::newRow("a row still to come, back and on again") << 2 << 4 << true;
        QTest::newRow("the row due next, back and on again") << 2 << 3 << true;
        QTest::newRow("a row heard earlier in the round") << 2 << 1 << false;
        QTest::newRow("a row heard earlier, back and on again") << 2 << 1 << true;
        QTest::newRow("before the first step") << 0 << 3 << false;
    }
    void shuffleRoundAfterChoosingARow()
    {
        QFETCH(int, steps);
        QFETCH(int, chosenAt);
        QFETCH(bool, stepBack);
        QScopedPointer<PlayListModel> model(rowsModel(6));
        seed(5);
        model->prepareForShufflePlaying(true);
        auto *order = dynamic_cast<ShufflePlayState *>(model->playState());
        QVERIFY(order);
        const QList<int> round = order->permutation();
        QList<int> heard;
        if (steps > 0)
            heard << model->currentIndex();
        for (int i = 0; i < steps; ++i) {
            QVERIFY(model->next());
            heard << model->currentIndex();
        }
        QCOMPARE(heard, round.mid(0, heard.count()));

        const int chosen = round.at(chosenAt);
        QVERIFY(model->setCurrent(chosen));
        if (stepBack) {
            QVERIFY(model->previous());
            QCOMPARE(model->currentIndex(), heard.last());
            QVERIFY(model->next());
            QCOMPARE(model->currentIndex(), chosen);
        }

        QSet<int> toCome = {0, 1, 2, 3, 4, 5};
        for (int row : qAsConst(heard))
            toCome.remove(row);
        toCome.remove(chosen);
        QList<int> rest;
        for (int i = 0; i < toCome.count(); ++i) {
            QVERIFY(model->next());
            rest << model->currentIndex();
        }
        QCOMPARE(QSet<int>(rest.begin(), rest.end()), toCome);
        // Then a new round, from the row heard last.
        QVERIFY(model->next());
        QCOMPARE(order->position(), 1);
        QCOMPARE(order->permutation().first(), rest.isEmpty() ? chosen : rest.last());
    }

    // Sorting or dragging rows while a shuffled round plays keeps the round:
    // the tracks still to come are those not yet heard, whatever rows they
    // now stand in.
    void shuffleRoundSurvivesReordering_data()
    {
        QTest::addColumn<QString>("reorder");
        QTest::newRow("sorted by name") << QStringLiteral("sort");
        QTest::newRow("sorted by name twice") << QStringLiteral("sort twice");
        QTest::newRow("the first row dragged down") << QStringLiteral("drag");
        QTest::newRow("the playing row dragged up") << QStringLiteral("drag current");
    }
    void shuffleRoundSurvivesReordering()
    {
        QFETCH(QString, reorder);
        const QStringList names = {"f", "b", "d", "a", "e", "c"};
        QScopedPointer<PlayListModel> model(new PlayListModel(QStringLiteral("value")));
        model->add(PlaybackTest::tracks(names));
        seed(9);
        model->prepareForShufflePlaying(true);
        auto playing = [&model] { return model->currentItem()->value(PlayListItem::Name); };
        QStringList heard = {playing()};
        for (int i = 0; i < 2; ++i) {
            QVERIFY(model->next());
            heard << playing();
        }

        if (reorder.startsWith(QLatin1String("sort"))) {
            model->sort(1);
            if (reorder == QLatin1String("sort twice"))
                model->sort(1);
        } else if (reorder == QLatin1String("drag")) {
            model->setSelected(0, true);
            model->moveItems(0, 4);
        } else {
            const int row = model->currentIndex();
            QVERIFY(row > 0);
            model->setSelected(row, true);
            model->moveItems(row, 0);
        }
        QCOMPARE(playing(), heard.last());

        for (int i = 0; i < 3; ++i) {
            QVERIFY(model->next());
            heard << playing();
        }
        heard.sort();
        QStringList all = names;
        all.sort();
        QCOMPARE(heard, all);
    }

    void modelSwitchesOrders()
    {
        QScopedPointer<PlayListModel> model(rowsModel(3));
        QVERIFY(dynamic_cast<NormalPlayState *>(model->playState()));
        model->prepareForShufflePlaying(true);
        QVERIFY(dynamic_cast<ShufflePlayState *>(model->playState()));
        model->prepareForRepeatablePlaying(true);
        QVERIFY(dynamic_cast<NormalPlayState *>(model->playState()));
        model->prepareForRepeatablePlaying(false);
        QVERIFY(dynamic_cast<ShufflePlayState *>(model->playState()));
        model->prepareForShufflePlaying(false);
        QVERIFY(dynamic_cast<NormalPlayState *>(model->playState()));
    }

private:
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_PlayOrders)
#include "tst_playorders.moc"
