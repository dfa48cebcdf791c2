// The intake of a web page's tracks, without a widget: which local list
// takes them from where the page stands, which of them that list lacks,
// the rows of the list shown, the track played and what the member is
// told, over a real store and a page that records what it was asked.

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

#include "../../database/dbtestsupport.h"
#include "database/entity_folder.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "playback/playlistitem.h"
#include "player/pagetrackimporter.h"
#include "player/playlistmodel.h"

namespace {

// Negative like the recent plays entry, but not the -1 that makeColumn gives that entry, so nameOf
// finds no name for it and reload leaves the shown model empty.
const int kRange = -3;   // a range of the recent plays
const QString kAdded = QStringLiteral("音乐成功添加");
const QString kFailed = QStringLiteral("音乐添加失败.");

QString track(qint64 id, const QString &name, const QString &address)
{
    // Name and address go in through one arg call, so percent codes in the encoded name cannot be
    // taken for place markers: a "%2F" there would read as marker 2 to a second call. The address
    // "/dj/900.mp3" becomes "%2Fdj%2F900.mp3".
    return QStringLiteral("{\"a\":\"%1\",\"b\":\"%2\",\"c\":\"%3\",\"d\":\"03%3A05\"}")
        .arg(id)
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(address)));
}

FolderItem *entry(int id, const QString &name)
{
    auto *item = new FolderItem;
    // The id is kept as text, the form in which nameOf compares FolderID().
    item->m_metaData.insert(0, QString::number(id));
    item->m_metaData.insert(1, name);
    item->m_metaData.insert(2, QStringLiteral("0"));
    return item;
}

// Keeps the order of the items, so comparing the result checks the order of a list as well as its
// content. The items stay the caller's to delete.
QStringList names(const QList<PlayListItem *> &items)
{
    QStringList out;
    for (const PlayListItem *item : items)
        out << item->value(PlayListItem::Name);
    return out;
}

// The my-music page as the intake sees it: a column of list entries, a
// model of the list shown, and a log of what it was asked to do.
class RecordingPage : public PageTrackImporter::ListPage
{
public:
    // The store and the column are borrowed and must outlive the page; the model belongs to the
    // page. takeTracks meets this by making the page a local while the test object holds the other
    // two until cleanup.
    RecordingPage(DatabaseManager *store, FoldersModel *column)
        : m_store(store)
        , m_column(column)
        , m_model(new PlayListModel(QStringLiteral("shown")))
    {
    }

    bool front = true;
    // Kept apart from shown because the two can differ: with the favourites in front the column
    // still has its own current list. A successful showList makes them equal again.
    int current = 1;
    int shown = 1;
    // Compared as a whole, so an extra, lacking or misplaced request fails the row. Messages go to
    // told instead, which leaves their order relative to these steps unchecked.
    QStringList steps;
    QStringList told;

    bool onMusicPage() const override { return front; }
    int currentList() const override { return current; }
    int shownList() const override { return shown; }
    PlayListModel *shownModel() const override { return m_model.get(); }
    void showMusicPage() override
    {
        steps << QStringLiteral("music page");
        front = true;
    }
    // Succeeds for a list that has a column entry. Otherwise it logs the bare number, as in "show
    // 1", and returns false with the current list, the shown list and the rows unchanged.
    bool showList(int folderId) override
    {
        const QString name = nameOf(folderId);
        steps << QStringLiteral("show ") + (name.isEmpty() ? QString::number(folderId) : name);
        if (name.isEmpty())
            return false;
        // Set before reload, which reads shown to pick the list. The rows then hold what the store
        // has at this moment; tracks stored later reach them through the model alone.
        current = shown = folderId;
        front = true;
        reload();
        return true;
    }
    void playShown() override
    {
        // Logs the model's current item, so a "play" step also proves that the right row was made
        // current before the page was asked to play.
        const PlayListItem *item = m_model->currentItem();
        steps << QStringLiteral("play ") + (item ? item->value(PlayListItem::Name) : QString());
    }
    void tell(const QString &text) override { told << text; }

    // Fills the model from the store. Ids of 0 and below, meaning the favourites or a range, leave
    // it empty.
    void reload()
    {
        m_model->clear();
        if (shown > 0)
            m_model->add(m_store->getFolderMusicList(shown));
    }
    // Reads the model and not the store, so a track that was stored but never put in the shown
    // rows, or the reverse, shows up as a difference.
    QStringList rows() const
    {
        QStringList out;
        for (int row = 0; row < m_model->count(); ++row)
            out << m_model->item(row)->value(PlayListItem::Name);
        return out;
    }

private:
    // The column's name of a list; empty when the column has no entry.
    QString nameOf(int folderId) const
    {
        for (int row = 0; row < m_column->count(); ++row) {
            if (m_column->item(row)->FolderID() == QString::number(folderId))
                return m_column->item(row)->FolderName();
        }
        return QString();
    }

    DatabaseManager *m_store;
    FoldersModel *m_column;
    std::unique_ptr<PlayListModel> m_model;
};

} // namespace

// Runs one data-driven test over a fresh store for each row. init seeds the default list and one
// own list with a track each and builds the column; takeTracks puts a RecordingPage in the row's
// starting place, runs the import and compares the page's log, the store, the shown rows and the
// column with what the row expects.
class tst_PageTrackImporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init and cleanup around every data row, so no row sees tracks or lists left by
    // another.
    void init();
    void cleanup();

    void takeTracks_data();
    void takeTracks();

private:
    void makeColumn(bool withDefaultList);
    int listId(const QString &name) const;
    // Stores the tracks of a message in a list, as the pages' other intakes do.
    void seed(int folderId, const QString &message);
    void failWrites(bool fail);

    // Declared before the store, so it is destroyed after it and the directory outlives the
    // database.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_store;
    std::unique_ptr<FoldersModel> m_column;
    // Id of the second own list, new in each init. makeColumn reads it, so the list must be
    // inserted first.
    int m_party = 0;
};

void tst_PageTrackImporter::initTestCase()
{
    QVERIFY(DbTest::useHome(m_home));
}

void tst_PageTrackImporter::init()
{
    QVERIFY(DbTest::startFreshStore(m_store));
    Entity_Folder party{0, QStringLiteral("派对"), 0};
    m_party = m_store->insertFolder(&party);
    // Id 1 is the default list and 0 stands for no list; the rows need a list distinct from both.
    QVERIFY(m_party > 1);
    seed(1, track(900, QStringLiteral("默认舞曲"), QStringLiteral("/dj/900.mp3")));
    seed(m_party, track(600, QStringLiteral("派对曲"), QStringLiteral("/dj/600.mp3")));
    makeColumn(true);
}

// The column as the page shows it: the lists, then the recent plays.
void tst_PageTrackImporter::makeColumn(bool withDefaultList)
{
    // Replaces the whole model, so a page made earlier would hold a dangling pointer. takeTracks
    // therefore rebuilds the column before it makes the page.
    m_column.reset(new FoldersModel(QStringLiteral("column")));
    if (withDefaultList)
        m_column->add(entry(1, QStringLiteral("默认列表")));
    m_column->add(entry(m_party, QStringLiteral("派对")));
    // Last on purpose: the end of takeTracks checks that this entry stays last and that a new list
    // lands directly above it.
    m_column->add(entry(-1, QStringLiteral("最近播放")));
}

void tst_PageTrackImporter::cleanup()
{
    m_column.reset();
    m_store.reset();
}

// Turns the names in the data rows into ids. "none" and a name the store does not know both give
// 0, which is why takeTracks requires a positive id before it reads a list.
int tst_PageTrackImporter::listId(const QString &name) const
{
    if (name == QLatin1String("none"))
        return 0;
    if (name == QLatin1String("range"))
        return kRange;
    if (name == QStringLiteral("默认列表"))
        return 1;
    return m_store->findFolder(name);
}

void tst_PageTrackImporter::seed(int folderId, const QString &message)
{
    QList<PlayListItem *> items;
    QVERIFY(PageTrackImporter::readMessage(message, false, &items));
    // storeTracks returns the id of the list it stored into. The items remain the caller's
    // afterwards and are deleted below.
    QCOMPARE(PageTrackImporter::storeTracks(m_store.data(), folderId, QString(), items), folderId);
    qDeleteAll(items);
}

// Every write to the lists is refused while fail holds.
void tst_PageTrackImporter::failWrites(bool fail)
{
    QSqlQuery q(m_store->connection());
    // One table takes the tracks and the other the new lists, so both an append and the making of
    // a named list can be refused.
    const QStringList tables{QStringLiteral("folder_music_list"), QStringLiteral("folder")};
    for (const QString &table : tables) {
        const QString name = QStringLiteral("test_refuse_") + table;
        // Dropping first lets the call work whatever the state before, and makes failWrites(false)
        // the way to undo failWrites(true).
        QVERIFY(q.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name)));
        // The trigger catches inserts; updates and deletes still pass. ABORT undoes the failing
        // statement but leaves an open transaction open, so ending that is up to the code being
        // tested. Trigger and table names cannot be bound as values, hence arg.
        if (fail)
            QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                               .arg(name, table)));
    }
}

// Where the page stands (in front or not, the column's current list, the
// list shown: "none" for the favourites, "range" for the recent plays),
// the slot (add/append, with or without a folder) and the message; then
// what the page was asked, the list stored into and what it holds, the
// rows shown and what the member was told.
void tst_PageTrackImporter::takeTracks_data()
{
    // The values of each row follow the order of these columns, and their types must match the
    // QFETCH lines in takeTracks.
    QTest::addColumn<bool>("front");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("failing");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("told");

    // Repeats the track that init seeds into the default list, so the import meets it as already
    // listed; the next one does the same for the own list.
    const QString known = track(900, QStringLiteral("默认舞曲"), QStringLiteral("/dj/900.mp3"));
    const QString partyKnown = track(600, QStringLiteral("派对曲"), QStringLiteral("/dj/600.mp3"));
    const QString a = track(501, QStringLiteral("甲曲"), QStringLiteral("/dj/501.mp3"));
    const QString b = track(502, QStringLiteral("乙曲"), QStringLiteral("/dj/502.mp3"));
    const QString c = QStringLiteral(",");
    const QString def = QStringLiteral("默认列表");
    const QString party = QStringLiteral("派对");
    const QStringList defaultOnly{QStringLiteral("默认舞曲")};
    const QStringList partyOnly{QStringLiteral("派对曲")};
    const QStringList defaultAndA{QStringLiteral("默认舞曲"), QStringLiteral("甲曲")};
    const QStringList partyAndA{QStringLiteral("派对曲"), QStringLiteral("甲曲")};
    const QStringList none;

    // Which list takes them.
    QTest::newRow("the own list shown") << true << party << party << "append" << a << false << none << party
                                        << partyAndA << partyAndA << kAdded;
    // The column still stands on the own list, but without a folder that does not count: the
    // tracks go to the default list. The next row differs in the slot alone, and there the
    // column's list takes them.
    QTest::newRow("favourites in front: the default list, shown first")
        << false << party << "none" << "append" << a << false << QStringList{"show 默认列表"} << def << defaultAndA
        << defaultAndA << kAdded;
    QTest::newRow("favourites in front, with a folder: the column's own list")
        << false << party << "none" << "appendFolder" << a << false << QStringList{"show 派对"} << party << partyAndA
        << partyAndA << kAdded;
    QTest::newRow("a range shown: the default list") << true << "range" << "range" << "append" << a << false
                                                     << QStringList{"show 默认列表"} << def << defaultAndA << defaultAndA
                                                     << kAdded;
    QTest::newRow("a range current, with a folder: the default list")
        << true << "range" << "range" << "appendFolder" << a << false << QStringList{"show 默认列表"} << def
        << defaultAndA << defaultAndA << kAdded;
    // The default list is already the one shown, yet the page is asked to show it, because the
    // column's current list is another.
    QTest::newRow("another own list current than shown") << true << party << def << "append" << a << false
                                                         << QStringList{"show 默认列表"} << def << defaultAndA
                                                         << defaultAndA << kAdded;
    // The default list cannot be shown: stored, but no row goes to the
    // range's model.
    QTest::newRow("the column lacks the default list") << false << "range" << "range" << "append" << a << false
                                                        << QStringList{"show 1"} << def << defaultAndA << none
                                                        << kAdded;

    // Tracks the list holds already.
    QTest::newRow("play, first already listed: plays it")
        << true << def << def << "add" << known + c + a << false << QStringList{"play 默认舞曲"} << def << defaultAndA
        << defaultAndA << "音乐开始播放.";
    QTest::newRow("append, one listed") << true << def << def << "append" << known + c + a << false << none << def
                                        << defaultAndA << defaultAndA << "音乐已经存在，不需要添加.";
    // The same known record twice is enough for the plural text: repeated records count one by
    // one, not as one track.
    QTest::newRow("append, two listed") << true << party << party << "append" << partyKnown + c + partyKnown + c + a
                                        << false << none << party << partyAndA << partyAndA
                                        << "部分音乐已经存在，不需要添加.";
    QTest::newRow("play, new track") << true << def << def << "add" << a << false << QStringList{"play 甲曲"} << def
                                     << defaultAndA << defaultAndA << kAdded;

    // A message that names its list.
    QTest::newRow("named list, existing") << false << def << "none" << "addFolder" << "{\"n\":\"派对\"}," + b
                                          << false << QStringList{"music page", "show 派对", "play 乙曲"} << party
                                          << QStringList{"派对曲", "乙曲"} << QStringList{"派对曲", "乙曲"} << kAdded;
    // The new track comes twice in one message but is stored once, and the member hears the plain
    // success text. No "music page" step, since the page is already in front.
    QTest::newRow("named list, new") << true << def << def << "addFolder" << "{\"n\":\"新歌单\"}," + b + c + b << false
                                     << QStringList{"show 新歌单", "play 乙曲"} << "新歌单" << QStringList{"乙曲"}
                                     << QStringList{"乙曲"} << kAdded;
    // An empty name does not fall back to the default list: nothing is shown, stored or added to
    // the column.
    QTest::newRow("named list, empty name") << true << def << def << "addFolder" << "{\"n\":\"\"}," + b << false
                                            << none << def << defaultOnly << defaultOnly << kFailed;

    // Nothing added.
    QTest::newRow("not a message, after the switch") << false << party << "none" << "add" << "{\"a\":" << false
                                                     << QStringList{"show 默认列表"} << def << defaultOnly
                                                     << defaultOnly << kFailed;
    QTest::newRow("store refuses") << true << party << party << "append" << a + c + b << true << none << party
                                   << partyOnly << partyOnly << kFailed;
    // Expects the default list because the named one must not exist; the last check of takeTracks
    // confirms that it does not.
    QTest::newRow("store refuses a new list") << true << def << def << "addFolder" << "{\"n\":\"新歌单\"}," + b << true
                                              << none << def << defaultOnly << defaultOnly << kFailed;
}

void tst_PageTrackImporter::takeTracks()
{
    QFETCH(bool, front);
    QFETCH(QString, current);
    QFETCH(QString, shown);
    QFETCH(QString, slot);
    QFETCH(QString, message);
    QFETCH(bool, failing);
    QFETCH(QStringList, steps);
    QFETCH(QString, list);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, rows);
    QFETCH(QString, told);

    // Matched by the row's name, so renaming that row in takeTracks_data means changing it here
    // too.
    if (QByteArray(QTest::currentDataTag()) == "the column lacks the default list")
        makeColumn(false);
    const int entries = m_column->count();
    RecordingPage page(m_store.data(), m_column.get());
    page.front = front;
    page.current = listId(current);
    page.shown = listId(shown);
    page.reload();
    // Switched on after init has seeded and the page has loaded its rows, since seeding needs the
    // inserts that this refuses.
    failWrites(failing);

    // The slot name carries both flags: "add" plays, "append" does not, and the ending "Folder"
    // means with a folder. So "addFolder" gives true and true, "appendFolder" false for play and
    // true for folder.
    const bool play = slot.startsWith(QLatin1String("add"));
    const bool withFolder = slot.endsWith(QLatin1String("Folder"));
    PageTrackImporter::takeTracks(message, withFolder, play, m_store.data(), m_column.get(), &page);
    // Lifted before the first check, because a failing QCOMPARE leaves the function at once.
    failWrites(false);

    QCOMPARE(page.steps, steps);
    // Exactly one message per import, whether it succeeds or fails.
    QCOMPARE(page.told, QStringList{told});
    // Looked up after the import, as a new list has no id before it.
    const int id = listId(list);
    QVERIFY(id > 0);
    const QList<PlayListItem *> items = m_store->getFolderMusicList(id);
    QCOMPARE(names(items), stored);
    qDeleteAll(items);
    // Checked apart from the store: when the column lacks the default list, the track is stored
    // while the shown rows stay empty.
    QCOMPARE(page.rows(), rows);
    // Only a new list gets an entry, just above the recent plays.
    const bool newList = list == QStringLiteral("新歌单");
    QCOMPARE(m_column->count(), entries + (newList ? 1 : 0));
    QCOMPARE(m_column->item(m_column->count() - 1)->FolderID(), QStringLiteral("-1"));
    if (newList)
        QCOMPARE(m_column->item(m_column->count() - 2)->FolderName(), list);
    // A refused list must leave no trace in the store; findFolder gives 0 for a name it does not
    // have.
    if (failing)
        QCOMPARE(m_store->findFolder(QStringLiteral("新歌单")), 0);
}

// The page is a plain object and no widget is made, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(tst_PageTrackImporter)
#include "tst_pagetrackimporter.moc"
