/*
 * Checks RadioModel and RadioManager through their public calls, with signal spies counting what
 * each call emits. The static helpers carry most of the row tests: model() builds rows with
 * predictable ids and titles, and ids() turns a model back into a list that can be compared with
 * an expected order. Slots with a _data partner run once per table row, on a freshly built model
 * each time. The manager tests build their own RadioManager on the stack, so no playlist state
 * passes from one to the next, and the last test relies on those managers being gone.
 */
#include <QSignalSpy>
#include <QtTest>

#include "../../connectionguard.h"
#include "database/entity_radio.h"
#include "player/radiomanager.h"
#include "player/radiomodel.h"

// The radio rows, their model and the manager that builds models from
// station records.
class tst_RadioModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        // QSignalSpy stores signal arguments as QVariants, so the pointer types carried by
        // itemAdded and selectedPlayListChanged must be known to the meta-type system before the
        // first spy on them is created.
        qRegisterMetaType<RadioItem *>();
        qRegisterMetaType<RadioModel *>();
        // The manager reads the engine's settings file: a private one.
        QStandardPaths::setTestModeEnabled(true);
    }

    void addAndClear();
    void setCurrentRange_data();
    void setCurrentRange();
    void removeAtMovesCurrent_data();
    void removeAtMovesCurrent();
    void releaseFollowsFlags();
    void windowGetters_data();
    void windowGetters();
    void selectionBlock_data();
    void selectionBlock();
    void moveItems_data();
    void moveItems();
    void dropsTakeNothing();
    void destructionIsSilent();

    void managerStartsWithOneEmptyModel();
    void managerBuildsStationModels();
    void managerKeepsCurrentModel();
    void repeatableSignals();
    void createPlayListSuffixes();
    void instanceEndsWithManager();

private:
    // A model of n rows with ids 10, 11, ... and titles "r0", "r1", ...
    static RadioModel *model(int n, QObject *parent = nullptr);
    static QStringList ids(const RadioModel *m);
};

// Row i gets id 10 + i, so tables can name an item by id after it has moved: id "12" is the item
// that began at row 2. Like counts are i * 7, which makes row 6 read 42. The caller owns the
// result unless it passes a parent.
RadioModel *tst_RadioModel::model(int n, QObject *parent)
{
    auto *m = new RadioModel(QStringLiteral("value"), parent);
    QList<RadioItem *> items;
    for (int i = 0; i < n; ++i) {
        auto *item = new RadioItem;
        item->setValue(RadioItem::RadioId, QString::number(10 + i));
        item->setValue(RadioItem::Title, QStringLiteral("r%1").arg(i));
        item->setValue(RadioItem::ImgUrl, QStringLiteral("/pic/%1.jpg").arg(i));
        item->setValue(RadioItem::LikeCount, QString::number(i * 7));
        items << item;
    }
    // All rows go in with one call, which leaves a filled model with current index -1. With n = 0
    // the list is empty and the model keeps the state it was constructed with.
    m->add(items);
    return m;
}

// Row order is kept, so comparing the result with an expected list checks the order as well as the
// content.
QStringList tst_RadioModel::ids(const RadioModel *m)
{
    QStringList out;
    for (const RadioItem *item : m->items())
        out << item->radioID();
    return out;
}

void tst_RadioModel::addAndClear()
{
    std::unique_ptr<RadioModel> m(model(3));
    QCOMPARE(m->currentIndex(), -1);   // filled: no current item yet
    QVERIFY(m->setCurrent(1));

    // The spies are created after setCurrent(1) because that call emits listChanged itself and
    // would spoil the zero count below.
    QSignalSpy list(m.get(), &RadioModel::listChanged);
    QSignalSpy counts(m.get(), &RadioModel::countChanged);
    QSignalSpy added(m.get(), &RadioModel::itemAdded);
    // An empty list counts as no change: no signal goes out and the current row stays at 1.
    m->add(QList<RadioItem *>());
    QCOMPARE(list.count() + counts.count() + added.count(), 0);
    QCOMPARE(m->currentIndex(), 1);

    auto *a = new RadioItem;
    auto *b = new RadioItem;
    // itemAdded is sent once per item, in list order, while listChanged and countChanged are sent
    // once for the whole batch. Two items therefore give 2, 1 and 1.
    m->add(QList<RadioItem *>{a, b});
    QCOMPARE(added.count(), 2);
    QCOMPARE(added.at(0).at(0).value<RadioItem *>(), a);
    QCOMPARE(list.count(), 1);
    QCOMPARE(counts.count(), 1);
    QCOMPARE(m->currentIndex(), 1);

    // An emptied model reports index 0 with no item behind it, while a newly filled one reports
    // -1. Code that wants to know whether something is current has to test currentItem(), not the
    // index alone.
    m->clear();
    QCOMPARE(m->count(), 0);
    QCOMPARE(m->currentIndex(), 0);
    QVERIFY(!m->currentItem());
    // The first item added to an emptied model moves the index from 0 back to -1, so the new row
    // does not become current by itself.
    m->add(new RadioItem);
    QCOMPARE(m->currentIndex(), -1);
}

void tst_RadioModel::setCurrentRange_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ok");
    QTest::newRow("first") << 0 << true;
    QTest::newRow("last") << 3 << true;
    QTest::newRow("count") << 4 << false;
    QTest::newRow("-1") << -1 << false;
}

// Valid rows run from 0 to count - 1, here 0 to 3. A refused row returns false, emits nothing and
// leaves the index at -1, and the item and flag getters accept wild rows such as 99 without
// failing.
void tst_RadioModel::setCurrentRange()
{
    QFETCH(int, row);
    QFETCH(bool, ok);
    std::unique_ptr<RadioModel> m(model(4));
    QSignalSpy current(m.get(), &RadioModel::currentChanged);
    QSignalSpy list(m.get(), &RadioModel::listChanged);
    QCOMPARE(m->setCurrent(row), ok);
    QCOMPARE(current.count(), ok ? 1 : 0);
    QCOMPARE(list.count(), ok ? 1 : 0);
    QCOMPARE(m->currentIndex(), ok ? row : -1);
    QCOMPARE(m->item(row) != nullptr, ok);
    QVERIFY(!m->item(99));
    QCOMPARE(m->isSelected(99), false);
    QCOMPARE(m->isHighlighted(-1), false);
}

void tst_RadioModel::removeAtMovesCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("remove");
    QTest::addColumn<int>("newCurrent");
    QTest::addColumn<QString>("currentId");   // empty: no current item
    QTest::addColumn<bool>("selected");       // the new current row is marked selected

    // Removing current row 3 of ids 10 to 14 makes the row above it current: index 2, id "12".
    QTest::newRow("current removed goes up") << 5 << 3 << 3 << 2 << "12" << true;
    // There is no row above row 0, so the index stays at 0 and now means the next item, id "11".
    QTest::newRow("first removed while current") << 5 << 0 << 0 << 0 << "11" << true;
    // The current item stays the same, id "13", but its index drops from 3 to 2 because a row
    // above it has gone.
    QTest::newRow("row above current") << 5 << 3 << 1 << 2 << "13" << true;
    QTest::newRow("row below current") << 5 << 1 << 3 << 1 << "11" << true;
    // Once the last item is gone the index is 0 and currentItem() is null, the same state that
    // clear() leaves.
    QTest::newRow("only row") << 1 << 0 << 0 << 0 << "" << false;
    // Row 3 of 3 does not exist, so nothing changes. The false in the last column also shows that
    // setCurrent() alone does not mark a row as selected; in the rows above, the mark comes with
    // the removal.
    QTest::newRow("out of range") << 3 << 1 << 3 << 1 << "11" << false;
    QTest::newRow("fresh model") << 3 << -1 << 1 << -1 << "" << false;
}

void tst_RadioModel::removeAtMovesCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, remove);
    QFETCH(int, newCurrent);
    QFETCH(QString, currentId);
    QFETCH(bool, selected);

    std::unique_ptr<RadioModel> m(model(rows));
    if (current >= 0)
        QVERIFY(m->setCurrent(current));
    QSignalSpy counts(m.get(), &RadioModel::countChanged);
    m->removeAt(remove);
    QCOMPARE(m->currentIndex(), newCurrent);
    // A missing current item is read as an empty string, which is how the table writes "no current
    // item".
    QCOMPARE(m->currentItem() ? m->currentItem()->radioID() : QString(), currentId);
    // Without a current item there is no row whose mark could be checked, so the selected column
    // is ignored for those cases.
    if (!currentId.isEmpty())
        QCOMPARE(m->isSelected(newCurrent), selected);
    QCOMPARE(counts.count(), remove < rows ? 1 : 0);
}

// An item flagged HELD outlives its removal from the model. Both removeAt() and clear() only mark
// it RELEASE_PENDING, and whoever holds it deletes it, as the end of this test does.
void tst_RadioModel::releaseFollowsFlags()
{
    std::unique_ptr<RadioModel> m(model(0));
    auto *held = new RadioItem;
    held->setFlag(RadioItem::HELD);
    m->add(held);
    m->removeAt(0);
    QCOMPARE(held->flag(), RadioItem::RELEASE_PENDING);   // still alive, still ours
    m->add(held);
    m->clear();
    QCOMPARE(held->flag(), RadioItem::RELEASE_PENDING);
    delete held;
}

void tst_RadioModel::windowGetters_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("titles");
    // The window is cut at the end of the model: ten titles asked from row 5 of 7 give only rows 5
    // and 6.
    QTest::newRow("end of model") << 5 << 10 << QStringList{"r5", "r6"};
    QTest::newRow("middle") << 1 << 2 << QStringList{"r1", "r2"};
    QTest::newRow("past the end") << 7 << 3 << QStringList();
    QTest::newRow("no rows asked") << 0 << 0 << QStringList();
}

void tst_RadioModel::windowGetters()
{
    QFETCH(int, first);
    QFETCH(int, n);
    QFETCH(QStringList, titles);
    std::unique_ptr<RadioModel> m(model(7));
    QCOMPARE(m->getTitles(first, n), titles);
    QCOMPARE(m->getImgUrls(first, n).count(), titles.count());

    // The end marker becomes row 7 and is not filtered out by the getters. Of the five like counts
    // asked from row 6, two exist: 6 * 7 = 42 and the marker's -1.
    m->add(RadioItem::endMarker());
    QCOMPARE(m->getLikeCounts(6, 5), (QStringList{QStringLiteral("42人喜欢"), QStringLiteral("-1人喜欢")}));
}

// The block is the asked row plus the unbroken run of selected rows touching it on either side.
// The asked row itself need not be selected.
void tst_RadioModel::selectionBlock_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");

    QTest::newRow("row 0, rows below selected") << QList<int>{1, 2} << 0 << 0 << 2;
    QTest::newRow("row 0 alone") << QList<int>{} << 0 << 0 << 0;
    QTest::newRow("last row") << QList<int>{3, 4} << 5 << 3 << 5;
    // Row 3 is not selected but joins its neighbours: 1 and 2 above, 4 below, so the block runs
    // from 1 to 4.
    QTest::newRow("block around") << QList<int>{1, 2, 4} << 3 << 1 << 4;
    // Row 2 is not selected, so the run upwards ends at once and selected row 1 stays outside the
    // block.
    QTest::newRow("gap above") << QList<int>{1} << 3 << 3 << 3;
    // A row outside the model gives a block of just that number, with no clamping, and
    // selectedRows still lists the whole selection.
    QTest::newRow("beyond the end") << QList<int>{5} << 8 << 8 << 8;
    QTest::newRow("before the start") << QList<int>{0, 1} << -1 << -1 << -1;
}

void tst_RadioModel::selectionBlock()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, row);
    QFETCH(int, top);
    QFETCH(int, bottom);
    std::unique_ptr<RadioModel> m(model(6));
    for (int r : selected)
        m->setSelected(r, true);
    const RadioSelection &block = m->getSelection(row);
    QCOMPARE(block.top, top);
    QCOMPARE(block.bottom, bottom);
    QCOMPARE(block.anchor, row);
    QCOMPARE(block.selectedRows, selected);
}

// from and to only give a distance, to - from, by which all selected rows move. The moved rows
// keep their order among themselves, and the current index follows its item.
void tst_RadioModel::moveItems_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("current");   // row of the item that was current at row 2
    QTest::addColumn<int>("emits");

    // The distance is 1 - 3 = -2, so rows 2 and 3 land on 0 and 1. Item "12", current at row 2, is
    // now at row 0.
    QTest::newRow("two rows up by 2") << QList<int>{2, 3} << 3 << 1
                                      << QStringList{"12", "13", "10", "11", "14"} << 0 << 1;
    QTest::newRow("down by 1") << QList<int>{1, 2} << 1 << 2
                               << QStringList{"10", "13", "11", "12", "14"} << 3 << 1;
    // Row 1 moved by -2 would land on -1, so the order stays as it was. listChanged is still sent
    // once, so the signal does not prove that the order changed.
    QTest::newRow("past the top stops") << QList<int>{1, 2} << 1 << -1
                                        << QStringList{"10", "11", "12", "13", "14"} << 2 << 1;
    QTest::newRow("past the end stops") << QList<int>{3, 4} << 3 << 4
                                        << QStringList{"10", "11", "12", "13", "14"} << 2 << 1;
    QTest::newRow("nothing selected") << QList<int>{} << 0 << 2
                                      << QStringList{"10", "11", "12", "13", "14"} << 2 << 1;
    // A distance of zero and a negative from both return before the signal, unlike the blocked
    // moves above.
    QTest::newRow("same row") << QList<int>{1} << 1 << 1
                              << QStringList{"10", "11", "12", "13", "14"} << 2 << 0;
    QTest::newRow("from -1") << QList<int>{1} << -1 << 1
                             << QStringList{"10", "11", "12", "13", "14"} << 2 << 0;
}

void tst_RadioModel::moveItems()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    QFETCH(int, current);
    QFETCH(int, emits);
    std::unique_ptr<RadioModel> m(model(5));
    QVERIFY(m->setCurrent(2));
    for (int r : selected)
        m->setSelected(r, true);
    QSignalSpy list(m.get(), &RadioModel::listChanged);
    m->moveItems(from, to);
    QCOMPARE(ids(m.get()), order);
    QCOMPARE(m->currentIndex(), current);
    QCOMPARE(list.count(), emits);
}

// The overloads for a path and for a list of addresses exist but add no row and send no signal.
void tst_RadioModel::dropsTakeNothing()
{
    std::unique_ptr<RadioModel> m(model(2));
    QSignalSpy list(m.get(), &RadioModel::listChanged);
    m->add(QStringLiteral("/tmp/x.mp3"));
    m->add(QStringList{QStringLiteral("http://x/y")});
    QCOMPARE(m->count(), 2);
    QCOMPARE(list.count(), 0);
}

void tst_RadioModel::destructionIsSilent()
{
    auto *m = model(3);
    QSignalSpy list(m, &RadioModel::listChanged);
    QSignalSpy counts(m, &RadioModel::countChanged);
    // The model is deleted by hand while the spies are still alive, so that a signal sent from its
    // destructor would be counted. The spies keep their own records and can be read afterwards.
    delete m;
    QCOMPARE(list.count() + counts.count(), 0);
}

void tst_RadioModel::managerStartsWithOneEmptyModel()
{
    RadioManager manager;
    QVERIFY(manager.selectedPlayList());
    QCOMPARE(manager.selectedPlayList(), manager.currentPlayList());
    QCOMPARE(manager.selectedPlayList()->name(), QStringLiteral("value"));
    QCOMPARE(manager.selectedPlayList()->count(), 0);
    QCOMPARE(manager.count(), 1);
}

// readPlayLists() puts the station model beside the current one and selects it without making it
// current. A second call replaces the earlier station model, so the count stays at 2.
void tst_RadioModel::managerBuildsStationModels()
{
    RadioManager manager;
    RadioModel *empty = manager.currentPlayList();
    QList<Entity_Radio *> records;
    for (int i = 0; i < 3; ++i)
        records << new Entity_Radio{100 + i, QStringLiteral("台%1").arg(i), QStringLiteral("/p/%1.jpg").arg(i), i};

    QSignalSpy selected(&manager, &RadioManager::selectedPlayListChanged);
    manager.readPlayLists(&records);
    QCOMPARE(manager.count(), 2);
    RadioModel *first = manager.selectedPlayList();
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).value<RadioModel *>(), first);
    // The second argument of the signal is the model that was selected before.
    QCOMPARE(selected.at(0).at(1).value<RadioModel *>(), empty);
    QCOMPARE(manager.currentPlayList(), empty);
    // Three records give four rows: the manager appends an end marker whose fields all read "-1".
    QCOMPARE(ids(first), (QStringList{"100", "101", "102", "-1"}));
    const RadioItem *marker = first->item(3);
    QCOMPARE(marker->text(), QStringLiteral("-1"));
    QCOMPARE(marker->imgUrl(), QStringLiteral("-1"));
    QCOMPARE(marker->likeCount(), QStringLiteral("-1"));
    QCOMPARE(first->item(1)->text(), QStringLiteral("台1"));

    QPointer<RadioModel> old(first);
    manager.readPlayLists(&records);
    QCOMPARE(manager.count(), 2);
    QVERIFY(manager.selectedPlayList() != first);
    QCOMPARE(selected.at(1).at(1).value<RadioModel *>(), first);
    // No event loop runs inside a test function, so deferred deletions are delivered by hand
    // before checking that the replaced model is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    QCOMPARE(records.count(), 3);   // the caller's records stay
    qDeleteAll(records);

    QList<Entity_Radio *> none;
    manager.readPlayLists(&none);
    // Even without records the new model holds one row, the end marker, so its count is never 0
    // right after reading.
    QCOMPARE(ids(manager.selectedPlayList()), QStringList{"-1"});
}

// A request to remove the current model is ignored. Posted deletions are flushed first, so that a
// deletion merely scheduled would have happened before the checks.
void tst_RadioModel::managerKeepsCurrentModel()
{
    RadioManager manager;
    RadioModel *current = manager.currentPlayList();
    QSignalSpy all(&manager, &RadioManager::playListsChanged);
    manager.removePlayList(current);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(manager.count(), 1);
    QCOMPARE(manager.currentPlayList(), current);
    QCOMPARE(all.count(), 0);
}

void tst_RadioModel::repeatableSignals()
{
    RadioManager manager;
    QSignalSpy spy(&manager, &RadioManager::repeatableListChanged);
    // The setting starts as false, so setting false again is no change and sends nothing. Only a
    // real change is signalled, and it also reaches the current model.
    manager.setRepeatableList(false);
    QCOMPARE(spy.count(), 0);
    manager.setRepeatableList(true);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QVERIFY(manager.currentPlayList()->isRepeatableList());
    manager.setRepeatableList(true);
    QCOMPARE(spy.count(), 1);
}

void tst_RadioModel::createPlayListSuffixes()
{
    RadioManager manager;
    QList<Entity_Radio *> none;
    manager.readPlayLists(&none);   // two models named "value" now
    QSignalSpy added(&manager, &RadioManager::playListAdded);
    RadioModel *one = manager.createPlayList(QStringLiteral("value"));
    // The suffix is the first free number, not a count of equal names: two models are called
    // "value" already, yet the new one gets (1).
    QCOMPARE(one->name(), QStringLiteral("value (1)"));
    // Two models existed before, so the new one is added at position 2.
    QCOMPARE(added.at(0).at(0).toInt(), 2);
    RadioModel *two = manager.createPlayList(QStringLiteral("value"));
    QCOMPARE(two->name(), QStringLiteral("value (2)"));
    QCOMPARE(manager.createPlayList()->name(), QStringLiteral("Playlist"));
}

void tst_RadioModel::instanceEndsWithManager()
{
    // This holds only because the managers of the earlier tests lived on the stack and have been
    // destroyed.
    QVERIFY(!RadioManager::instance());
    {
        RadioManager manager;
        QCOMPARE(RadioManager::instance(), &manager);
    }
    QVERIFY(!RadioManager::instance());
}

QTEST_GUILESS_MAIN(tst_RadioModel)
#include "tst_radiomodel.moc"
