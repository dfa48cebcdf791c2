// The local-list column: current row and the list id it publishes, removal
// of selected rows, moves, no current row after a tab switch, and the
// manager that reads the lists from the store and writes their order back.
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../playbacktestsupport.h"
#include "database/entity_folder.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "player/foldermanager.h"

namespace {

// Builds an unparented row from three metadata slots: 0 holds the list id as text, 1 the name the
// tests compare, 2 a plain "0". The id stays text, so a case can pass one that is no number.
FolderItem *entry(const QString &id, const QString &name)
{
    auto *item = new FolderItem;
    item->m_metaData.insert(0, id);
    item->m_metaData.insert(1, name);
    item->m_metaData.insert(2, QStringLiteral("0"));
    return item;
}

// Rows P, Q, R, ... with ids 10, 11, 12, ...
FoldersModel *lettersModel(int n)
{
    // Ids start at 10, so they stay apart from the row indexes: with three rows, R sits at row 2
    // and has id 12. A mix-up of row and id would show in the comparisons.
    auto *model = new FoldersModel(QStringLiteral("value"));
    QList<FolderItem *> items;
    for (int i = 0; i < n; ++i)
        items << entry(QString::number(10 + i), QString(QChar('P' + i)));
    model->add(items);
    return model;
}

QStringList names(const FoldersModel &model)
{
    return model.getTitles(0, model.count());
}

QStringList folderOrder(DatabaseManager *store)
{
    // The caller owns both the list and the records in it, hence the two deletions once the names
    // are copied out.
    QList<Entity_Folder *> *rows = store->getFolderList();
    QStringList out;
    for (const Entity_Folder *folder : *rows)
        out << folder->folder_name;
    qDeleteAll(*rows);
    delete rows;
    return out;
}

} // namespace

// The model cases build their lists in memory with lettersModel(); the manager cases open a fresh
// store each. What ties them together is GlobalVariables::g_CurrentFolderID, the global through
// which the chosen list becomes known, so each case puts it to a known value before checking it.
class tst_FoldersModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(DbTest::useHome(m_home));
    }

    void init()
    {
        // 99 is the id of no row made here, so finding it later proves that nothing was published.
        GlobalVariables::g_CurrentFolderID = 99;
    }

    void currentRowPublishesListId()
    {
        QScopedPointer<FoldersModel> model(lettersModel(3));
        QCOMPARE(model->currentIndex(), 0);
        QSignalSpy current(model.data(), &FoldersModel::currentChanged);
        QSignalSpy changed(model.data(), &FoldersModel::listChanged);

        // The rows run from 0 to count() - 1, so count() is the first one too high. A refused row
        // must leave the signals and the published id alone; the 99 also shows that filling the
        // model publishes nothing.
        QVERIFY(!model->setCurrent(model->count()));
        QVERIFY(!model->setCurrent(-1));
        QCOMPARE(current.count() + changed.count(), 0);
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 99);

        QVERIFY(model->setCurrent(1));
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 11);
        // Overwrites the 11 just published, so that the second setCurrent(1) has to write it again
        // to pass.
        GlobalVariables::g_CurrentFolderID = 5;
        QVERIFY(model->setCurrent(1));   // again: emits and publishes again
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 11);
        QCOMPARE(current.count(), 2);
        QCOMPARE(changed.count(), 2);

        // The new entry lands at row 3, behind P, Q and R. Its id text can't be read as a number,
        // and 0 is what gets published.
        model->add(entry(QStringLiteral("not a number"), QStringLiteral("odd")));
        QVERIFY(model->setCurrent(3));
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 0);
    }

    void removeSelected_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QString>("currentName");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<int>("folderId");
        // Q (row 1) goes while current: the row before it, P, becomes current and its id 10 is
        // published. The selection stays at row 1, which now holds R.
        QTest::newRow("current and selected in the middle")
            << 1 << QList<int>({1}) << QStringList({"P", "R"}) << "P" << QList<int>({1}) << 10;
        // There is no row before the first, so the current index stays 0 and now means Q, with id
        // 11.
        QTest::newRow("current and selected first")
            << 0 << QList<int>({0}) << QStringList({"Q", "R"}) << "Q" << QList<int>({0}) << 11;
        QTest::newRow("nothing selected")
            << 2 << QList<int>() << QStringList({"P", "Q", "R"}) << "R" << QList<int>() << 12;
        // With no row left there is no id to publish, so the 99 set before the removal survives.
        // The empty name stands for a null current item.
        QTest::newRow("every row") << 1 << QList<int>({0, 1, 2}) << QStringList() << "" << QList<int>() << 99;
        // R stays the current entry although its row shifts from 2 to 1, and its id 12 is
        // published again. The selection falls on Q, which moved up into row 0.
        QTest::newRow("selection and current apart")
            << 2 << QList<int>({0}) << QStringList({"Q", "R"}) << "R" << QList<int>({0}) << 12;
    }
    void removeSelected()
    {
        QFETCH(int, current);
        QFETCH(QList<int>, selected);
        QFETCH(QStringList, left);
        QFETCH(QString, currentName);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(int, folderId);
        QScopedPointer<FoldersModel> model(lettersModel(3));
        QVERIFY(model->setCurrent(current));
        // setCurrent() has just published an id; resetting it here makes the later check see only
        // what removeSelected() publishes.
        GlobalVariables::g_CurrentFolderID = 99;
        for (int row : selected)
            model->setSelected(row, true);
        QSignalSpy changed(model.data(), &FoldersModel::listChanged);
        QSignalSpy counted(model.data(), &FoldersModel::countChanged);
        QSignalSpy current2(model.data(), &FoldersModel::currentChanged);
        model->removeSelected();
        QCOMPARE(names(*model), left);
        FolderItem *now = model->currentItem();
        QCOMPARE(now ? now->FolderName() : QString(), currentName);
        QCOMPARE(model->selectedIndexes(), selectedAfter);
        QCOMPARE(GlobalVariables::g_CurrentFolderID, folderId);
        // One signal each for the whole removal, not one for each row, and they come even when
        // nothing was selected. currentChanged stays silent even where another entry has become
        // current.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(counted.count(), 1);
        QCOMPARE(current2.count(), 0);
    }

    // After a tab switch no row is current: the model gives no entry and
    // removal reads nothing outside the list.
    void noCurrentRow()
    {
        QScopedPointer<FoldersModel> model(lettersModel(3));
        QVERIFY(model->setCurrent(2));
        model->clearSelectionAndCurrent();
        QCOMPARE(model->currentIndex(), -1);
        QVERIFY(!model->currentItem());
        // Clearing the current row doesn't clear the published id: 12, from row 2, stays in force,
        // also through the removal below.
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 12);
        model->setSelected(0, true);
        model->removeSelected();
        QCOMPARE(names(*model), QStringList({"Q", "R"}));
        QVERIFY(!model->currentItem());
        QCOMPARE(GlobalVariables::g_CurrentFolderID, 12);
        QCOMPARE(model->selectedIndexes(), QList<int>({0}));

        FoldersModel empty(QStringLiteral("value"));
        QVERIFY(!empty.currentItem());
        QSignalSpy changed(&empty, &FoldersModel::listChanged);
        empty.add(QList<FolderItem *>());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!empty.item(0));
    }

    void moves_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("emitted");
        // The distance is to - from = -2 and applies to the whole selected block: R and S go from
        // rows 2 and 3 to 0 and 1. The current Q is pushed from row 1 to row 3.
        QTest::newRow("block up to the top") << 5 << QList<int>({2, 3}) << 2 << 0
                                             << QStringList({"R", "S", "P", "Q", "T"}) << 1;
        // Moving by 3 would put Q at row 4, beyond the last row 3, so the order stays as it was.
        // listChanged is still expected once, unlike in the two cases below.
        QTest::newRow("block would pass the end") << 4 << QList<int>({0, 1}) << 0 << 3
                                                  << QStringList({"P", "Q", "R", "S"}) << 1;
        QTest::newRow("from equals to") << 4 << QList<int>({1}) << 2 << 2 << QStringList({"P", "Q", "R", "S"}) << 0;
        QTest::newRow("from -1") << 4 << QList<int>({1}) << -1 << 2 << QStringList({"P", "Q", "R", "S"}) << 0;
    }
    void moves()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        QFETCH(int, emitted);
        QScopedPointer<FoldersModel> model(lettersModel(rows));
        QVERIFY(model->setCurrent(1));
        // Kept as a pointer because the index may change in the move: the same entry must stay
        // current, wherever its row ends up.
        FolderItem *current = model->currentItem();
        for (int row : selected)
            model->setSelected(row, true);
        QSignalSpy changed(model.data(), &FoldersModel::listChanged);
        model->moveItems(from, to);
        QCOMPARE(names(*model), expected);
        QCOMPARE(changed.count(), emitted);
        QCOMPARE(model->currentItem(), current);
        QCOMPARE(model->currentIndex(), model->items().indexOf(current));
    }

    void newListMovesAboveRecentPlays()
    {
        QScopedPointer<FoldersModel> model(lettersModel(2));
        model->add(entry(QStringLiteral("-1"), QStringLiteral("最近播放")));
        QVERIFY(model->setCurrent(2));
        model->add(entry(QStringLiteral("20"), QStringLiteral("new")));
        // The added list sits last, at row 3, with the recent plays at row 2. Moving row 2 to row
        // 3 swaps them without touching a selection, and the current index follows the recent
        // plays to 3.
        model->moveItems_noselection(model->count() - 2, model->count() - 1);
        QCOMPARE(names(*model), QStringList({"P", "Q", "new", "最近播放"}));
        QCOMPARE(model->currentIndex(), 3);
        const PlayListSelection *block = model->getSelection(0);
        QCOMPARE(block->top, 0);
        QCOMPARE(block->bottom, 0);
    }

    void managerReadsAndWritesLists_data()
    {
        QTest::addColumn<int>("lasttab");
        QTest::addColumn<int>("lasttabId");
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<int>("folderId");
        // The rows are lists 1, 5, 3 and then the recent plays with id -1, so stored id 3 means
        // row 2 and -1 means row 3. The stored id counts only while lasttab is 0; otherwise, or
        // when no list has that id, row 0 with list 1 is taken.
        QTest::newRow("stored list 3") << 0 << 3 << 2 << 3;
        QTest::newRow("recent plays") << 0 << -1 << 3 << -1;
        QTest::newRow("no settings row") << -1000 << -1000 << 0 << 1;
        QTest::newRow("another page in front") << 2 << 3 << 0 << 1;
        QTest::newRow("a list that is gone") << 0 << 7 << 0 << 1;
    }
    void managerReadsAndWritesLists()
    {
        QFETCH(int, lasttab);
        QFETCH(int, lasttabId);
        QFETCH(int, currentRow);
        QFETCH(int, folderId);
        PlaybackTest::Store store;
        QVERIFY(store.isOpen());
        // Lists 1, 5, 3 in that order (the seed rows 1 and 2, then 5 and 3
        // made and 2 dropped).
        store->deleteFolder(2);
        for (int id : {3, 4, 5}) {
            Entity_Folder folder;
            folder.folder_name = QStringLiteral("list%1").arg(id);
            // The ids go on from 3 although list 2 was deleted before; the later updates and the
            // expected rows rely on these exact numbers.
            QCOMPARE(store->insertFolder(&folder), id);
        }
        store->deleteFolder(4);
        // The last argument is the position. List 5 is put before list 3, so that reading in
        // position order gives another result than reading by id.
        store->updateFolder(1, QStringLiteral("默认列表"), 1);
        store->updateFolder(5, QStringLiteral("list5"), 2);
        store->updateFolder(3, QStringLiteral("list3"), 3);
        Entity_Setting *setting = PlaybackTest::resetSettings();
        setting->lasttab = lasttab;
        setting->lasttab_id = lasttabId;

        {
            // The inner block ends the manager's life before the store is read, so the order
            // checked below is what remains after its destruction.
            FolderManager manager(nullptr);
            FoldersModel *model = FolderManager::instance()->selectedPlayList();
            QCOMPARE(model, manager.currentPlayList());
            QCOMPARE(names(*model), QStringList({"默认列表", "list5", "list3", "最近播放"}));
            QCOMPARE(model->currentIndex(), currentRow);
            QCOMPARE(GlobalVariables::g_CurrentFolderID, folderId);

            // The member drags list3 to the top.
            model->clearSelection();
            // Only row 2 may be selected here, since moveItems() carries the selected rows along.
            model->setSelected(2, true);
            model->moveItems(2, 0);
        }
        QVERIFY(!FolderManager::instance());
        // The recent plays entry was the last row of the model but is not among the stored lists.
        QCOMPARE(folderOrder(store.get()), QStringList({"list3", "默认列表", "list5"}));
    }

    void managerWithNoLists()
    {
        PlaybackTest::Store store;
        QVERIFY(store.isOpen());
        store->deleteFolder(1);
        store->deleteFolder(2);
        // The settings name list 1, which was just deleted, and set the published id to 1. The -1
        // below must therefore come from the manager falling back to its only row, the recent
        // plays.
        PlaybackTest::resetSettings();
        FolderManager manager(nullptr);
        QCOMPARE(names(*manager.selectedPlayList()), QStringList({"最近播放"}));
        QCOMPARE(GlobalVariables::g_CurrentFolderID, -1);
    }

private:
    QTemporaryDir m_home;
};

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(tst_FoldersModel)
#include "tst_foldersmodel.moc"
