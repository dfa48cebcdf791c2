// The download queue: rows loaded from the store with their progress,
// rows added from track records, the texts the list view draws, row
// operations at and past the ends, dragging, and the one-manager rule.

#include <QProcess>
#include <QtTest>

#include "../downloadtestsupport.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "utility/util.h"

using namespace DownloadTest;

namespace {

// Tests the download queue through real DownloadManager and DownloadModel objects. Rows reach a
// model either from the store, which a manager reads while it is constructed, or by being added
// directly, and the tests then read them back through the model's accessors. The store is renewed
// before each case, so a test that needs stored rows must insert them before it creates its
// manager. The last test starts this same program again with the environment variable named here,
// which makes main() create two managers instead of running the tests.
const char *const kSecondManager = "SONVI_TEST_SECOND_MANAGER";

QStringList names(const DownloadModel *model)
{
    return model->getTitles(0, model->count());
}

// Names each row after its starting position, so that the titles later show which row moved where.
// The rows are not deleted here: add() hands them to the model, which lets them go on removal or
// with itself.
void fill(DownloadModel *model, int n)
{
    QList<PlayListItem *> rows;
    for (int i = 0; i < n; ++i) {
        auto *row = new PlayListItem;
        row->setValue(PlayListItem::Name, QString::number(i));
        rows << row;
    }
    model->add(rows);
}

} // namespace

class tst_DownloadModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_env.start()); }
    // Qt Test calls this before every test function and every data row, so no case loads rows
    // stored by an earlier one.
    void init() { QVERIFY(m_env.freshStore()); }
    void cleanupTestCase() { m_env.stop(); }

    void emptyStoreLoadsQuietly();
    void loadedStatusAndProgress_data();
    void loadedStatusAndProgress();
    void secondLoadKeepsTheFirstModel();
    void addFromRecord();
    void otherInfos_data();
    void otherInfos();
    void rowOperationsAtTheEnds();
    void goingModelLeavesHeldRows_data();
    void goingModelLeavesHeldRows();
    void moveSelected_data();
    void moveSelected();
    void secondManagerIsFatal();

private:
    Environment m_env;
};

void tst_DownloadModel::emptyStoreLoadsQuietly()
{
    DownloadModel model(QStringLiteral("value"), nullptr);
    QSignalSpy added(&model, &DownloadModel::itemAdded);
    QSignalSpy changed(&model, &DownloadModel::listChanged);
    QSignalSpy counted(&model, &DownloadModel::countChanged);
    model.add(m_env.store()->getMusicDownloadLogList());
    QCOMPARE(model.count(), 0);
    // Adding an empty list must emit nothing at all, not even a change of count.
    QVERIFY(added.isEmpty() && changed.isEmpty() && counted.isEmpty());
    DownloadManager manager;
    // Even with nothing stored the manager offers a selected model, so callers have a list to add
    // to.
    QVERIFY(manager.selectedPlayList());
    QCOMPARE(manager.selectedPlayList()->count(), 0);
    QCOMPARE(manager.selectedPlayList()->name(), QStringLiteral("value"));
}

// The side column is the content of the task's data file, and a null array means that no file is
// written. In the last row the expected 500 received bytes fit the sum of fourth minus second
// number in each record: 400 - 0 plus 500 - 400. The total of 800 is the third number of the last
// record.
void tst_DownloadModel::loadedStatusAndProgress_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("side");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("received");
    QTest::newRow("waiting") << "waiting" << QByteArray() << "waiting" << "" << "";
    QTest::newRow("downing loads waiting") << "downing" << QByteArray(";0,0,800,300") << "waiting" << "800" << "300";
    QTest::newRow("error loads waiting") << "error" << QByteArray() << "waiting" << "" << "";
    // Of the four stored states, "downing" and "error" come back as "waiting", while "stop" is
    // kept, so a stopped download does not rejoin the waiting ones on loading.
    QTest::newRow("stop stays") << "stop" << QByteArray(";0,0,400,400;1,400,800,500") << "stop" << "800" << "500";
}

void tst_DownloadModel::loadedStatusAndProgress()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, side);
    QFETCH(QString, status);
    QFETCH(QString, total);
    QFETCH(QString, received);
    Entity_Music m = m_env.music(QStringLiteral("load"));
    m.status = stored;
    QVERIFY(m_env.store()->insertMusicDownloadLog(&m));
    if (!side.isNull())
        QVERIFY(writeFile(HttpTask::taskDataPath(m.local_folder), side));
    // The constructor loads the queue, so both the stored row and its data file must be in place
    // by now.
    DownloadManager manager;
    DownloadModel *model = manager.selectedPlayList();
    QCOMPARE(model->count(), 1);
    QCOMPARE(model->item(0)->value(PlayListItem::Status), status);
    QCOMPARE(model->item(0)->value(PlayListItem::TotalBytes), total);
    QCOMPARE(model->item(0)->value(PlayListItem::ReceivedBytes), received);
    QCOMPARE(model->currentIndex(), -1);
}

void tst_DownloadModel::secondLoadKeepsTheFirstModel()
{
    QScopedPointer<PlayListItem> row(m_env.queue(QStringLiteral("a")));
    DownloadManager manager;
    DownloadModel *first = manager.selectedPlayList();
    // Attached after the constructor's own load, so the spy counts only the reloads that follow.
    QSignalSpy selected(&manager, &DownloadManager::selectedPlayListChanged);
    manager.readPlayLists();
    QCOMPARE(selected.size(), 1);
    QVERIFY(manager.selectedPlayList() != first);
    // A reload moves the selection to a new model but leaves the current list on the first one,
    // which therefore has to stay alive.
    QCOMPARE(manager.currentPlayList(), first);
    QCOMPARE(manager.playLists().size(), 2);
    QCOMPARE(names(manager.selectedPlayList()), QStringList{"a"});
    // A third load drops the second model, never the first.
    QPointer<DownloadModel> second = manager.selectedPlayList();
    manager.readPlayLists();
    QTest::qWait(0);
    // Deferred deletions are sent explicitly, so that a model released with deleteLater() is
    // really gone before the guarded pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!second);
    QCOMPARE(manager.playLists().size(), 2);
    QCOMPARE(manager.playLists().first(), first);
}

void tst_DownloadModel::addFromRecord()
{
    DownloadModel model(QStringLiteral("value"), nullptr);
    QSignalSpy added(&model, &DownloadModel::itemAdded);
    QSignalSpy counted(&model, &DownloadModel::countChanged);
    Entity_Music m = m_env.music(QStringLiteral("rec"));
    m.id = 12;
    m.musicid = 345;
    m.MusicType = 0;
    m.filelength = 9876;
    model.add(&m);
    QCOMPARE(added.size(), 1);
    QCOMPARE(counted.size(), 1);
    const PlayListItem *row = model.item(0);
    QCOMPARE(row->value(PlayListItem::Id), QStringLiteral("12"));
    QCOMPARE(row->value(PlayListItem::MusicId), QStringLiteral("345"));
    QCOMPARE(row->value(PlayListItem::Status), QStringLiteral("waiting"));
    QCOMPARE(row->value(PlayListItem::UploadUrl), m.upload_url);
    QCOMPARE(row->value(PlayListItem::LocalFolder), m.local_folder);
    QCOMPARE(row->value(PlayListItem::MusicKey), m.musickey);
    QCOMPARE(row->value(PlayListItem::MusicType), QStringLiteral("0"));
    QCOMPARE(row->value(PlayListItem::FileLength), QStringLiteral("9876"));
    // hasValue() tells a field set to an empty text from one never set: Album is present but
    // empty, while TotalBytes stays absent until there is progress to show.
    QVERIFY(row->hasValue(PlayListItem::Album) && row->value(PlayListItem::Album).isEmpty());
    QVERIFY(!row->hasValue(PlayListItem::TotalBytes));
    QCOMPARE(model.currentIndex(), -1);
    // Dropped files are not queued.
    model.add(QStringLiteral("/tmp/x.mp3"));
    QCOMPARE(model.count(), 1);
}

// The expected text has five parts split by "|": progress, total size, received size, speed and
// format. With 1048576 of 2097152 bytes the progress is 0.5. Without a usable total, the second
// part falls back to the row's FileSize text and the progress is 0, which also keeps a zero total
// out of the division.
void tst_DownloadModel::otherInfos_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("never started") << QString() << QString() << QString()
                                   << QStringLiteral("0|14.1 MB|%1||320k").arg(Util::formatByteSize(0));
    QTest::newRow("half") << "2097152" << "1048576" << "120.5KB/S"
                          << QStringLiteral("0.5|%1|%2|120.5KB/S|320k").arg(Util::formatByteSize(2097152), Util::formatByteSize(1048576));
    QTest::newRow("not numbers") << "x" << "y" << "" << QStringLiteral("0|14.1 MB|%1||320k").arg(Util::formatByteSize(0));
}

void tst_DownloadModel::otherInfos()
{
    QFETCH(QString, total);
    QFETCH(QString, received);
    QFETCH(QString, speed);
    QFETCH(QString, expected);
    DownloadModel model(QStringLiteral("value"), nullptr);
    auto *row = new PlayListItem;
    row->setValue(PlayListItem::FileSize, QStringLiteral("14.1 MB"));
    row->setValue(PlayListItem::Format, QStringLiteral("320k"));
    // A null text leaves the field unset, as in a row that never started, whereas an empty one is
    // stored as a value.
    if (!total.isNull())
        row->setValue(PlayListItem::TotalBytes, total);
    if (!received.isNull())
        row->setValue(PlayListItem::ReceivedBytes, received);
    if (!speed.isNull())
        row->setValue(PlayListItem::Speed, speed);
    model.add(QList<PlayListItem *>{row});
    QCOMPARE(model.getOtherInfos(0, 1), QStringList{expected});
}

void tst_DownloadModel::rowOperationsAtTheEnds()
{
    DownloadModel model(QStringLiteral("value"), nullptr);
    fill(&model, 7);
    QCOMPARE(model.getTitles(5, 10), (QStringList{"5", "6"}));
    // Start 6 with 3 yields one entry, so the second argument is a count rather than an end index,
    // and it is cut off at the last of the seven rows.
    QCOMPARE(model.getStatus(6, 3).size(), 1);
    QCOMPARE(model.item(-1), nullptr);
    QCOMPARE(model.item(model.count()), nullptr);
    QVERIFY(!model.isSelected(7));
    // Created after the rows were filled in, so any signal it records comes from the out-of-range
    // calls below.
    QSignalSpy changed(&model, &DownloadModel::listChanged);
    model.removeAt(model.count());
    model.removeAt(-1);
    model.setSelected(9, true);
    model.removeItem(nullptr);
    QVERIFY(changed.isEmpty());
    QCOMPARE(model.count(), 7);
    model.removeAt(0);
    QCOMPARE(names(&model).first(), QStringLiteral("1"));
    QCOMPARE(model.currentIndex(), -1);
    // A row someone else holds is marked, not deleted.
    PlayListItem *held = model.item(0);
    held->setFlag(PlayListItem::FLAG_IN_EDIT);
    model.removeItem(held);
    // Reading the row after its removal is valid only because the flag kept it from being deleted;
    // the test now plays the other holder and must delete it.
    QCOMPARE(held->flag(), PlayListItem::FLAG_DELETE_PENDING);
    delete held;
}

// A queue that goes lets its rows go as removeAt() does: a row already
// marked for its other holder is that holder's to delete, not the queue's.
void tst_DownloadModel::goingModelLeavesHeldRows_data()
{
    QTest::addColumn<int>("flag");
    QTest::addColumn<int>("after");
    QTest::newRow("held: marked") << int(PlayListItem::FLAG_IN_EDIT) << int(PlayListItem::FLAG_DELETE_PENDING);
    QTest::newRow("already marked: left alone") << int(PlayListItem::FLAG_DELETE_PENDING)
                                                << int(PlayListItem::FLAG_DELETE_PENDING);
}

void tst_DownloadModel::goingModelLeavesHeldRows()
{
    QFETCH(int, flag);
    QFETCH(int, after);
    auto *model = new DownloadModel(QStringLiteral("value"), nullptr);
    fill(model, 3);
    PlayListItem *held = model->item(1);
    held->setFlag(PlayListItem::FLAGS(flag));
    // Rows 0 and 2 go with the model, while row 1 must outlive it, since its flag and name are
    // read next.
    delete model;
    QCOMPARE(int(held->flag()), after);
    QCOMPARE(held->value(PlayListItem::Name), QStringLiteral("1"));
    delete held;
}

// Rows 2 and 3 are selected in each case and shift together by to - from. From 2 to 0 they land on
// 0 and 1; from 2 to 4 row 3 would land on 5, outside the five rows, so nothing moves at all. From
// -1 to 0 the shift of 1 would fit, but the invalid start alone stops the move.
void tst_DownloadModel::moveSelected_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("up to the top") << 2 << 0 << QStringList{"2", "3", "0", "1", "4"};
    QTest::newRow("down past the end moves nothing") << 2 << 4 << QStringList{"0", "1", "2", "3", "4"};
    QTest::newRow("down by one") << 2 << 3 << QStringList{"0", "1", "4", "2", "3"};
    QTest::newRow("no move") << 2 << 2 << QStringList{"0", "1", "2", "3", "4"};
    QTest::newRow("from -1") << -1 << 0 << QStringList{"0", "1", "2", "3", "4"};
}

void tst_DownloadModel::moveSelected()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);
    DownloadModel model(QStringLiteral("value"), nullptr);
    fill(&model, 5);
    model.setSelected(2, true);
    model.setSelected(3, true);
    model.moveItems(from, to);
    QCOMPARE(names(&model), order);
    QCOMPARE(model.currentIndex(), -1);
}

void tst_DownloadModel::secondManagerIsFatal()
{
    // Run in a child: the second manager ends its process.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Added to a copy of the present environment, so the child keeps every other setting and the
    // parent's own environment is untouched.
    env.insert(QString::fromLatin1(kSecondManager), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForFinished(30000));
    // Either way of dying counts, a crash or a non-zero exit code, because how a fatal message
    // ends the process can differ.
    QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
    // The text is checked as well, so that a child failing for some other reason does not pass.
    QVERIFY(child.readAllStandardError().contains("DownloadManager: only one instance is allowed"));
}

// Written by hand because the child has to branch off before any test object exists; a generated
// main would run the whole suite again in the child, including the test that starts it.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(kSecondManager)) {
        QCoreApplication app(argc, argv);
        DownloadManager first;
        DownloadManager second;
        // Reached only if the second manager was allowed, and the exit code 0 then makes the
        // parent's check fail.
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_DownloadModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloadmodel.moc"
