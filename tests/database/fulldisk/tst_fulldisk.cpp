// A store whose disk is full: every kind of write the member makes is turned
// away whole, says so, and the member is told why once a run.

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include "../dbtestsupport.h"
#include "../tracktestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/storefull.h"
#include "playback/playlistitem.h"

using DbTest::count;

namespace {

using Write = std::function<bool(DatabaseManager &, const QString &)>;

// A value longer than a page of the file: storing it needs new pages.
QString pageFiller(QChar c)
{
    return QString(6000, c);
}

PlayListItem *track(const QString &name)
{
    auto *item = new PlayListItem;
    item->setValue(PlayListItem::Name, name);
    item->setValue(PlayListItem::MusicId, QStringLiteral("7"));
    item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item->setValue(PlayListItem::UploadUrl, QStringLiteral("/music/") + name.left(8) + QStringLiteral(".mp3"));
    item->setValue(PlayListItem::MusicKey, QStringLiteral("key-") + name.left(8));
    return item;
}

// The file may grow no further: SQLite then gives "database or disk is
// full" for any write that needs a new page, as it does on a full disk.
bool fillDisk(DatabaseManager &store)
{
    QSqlQuery count(store.database);
    if (!count.exec(QStringLiteral("PRAGMA page_count")) || !count.next())
        return false;
    const int pages = count.value(0).toInt();
    QSqlQuery cap(store.database);
    return cap.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

// Whether a notice queued before now has had its turn: queued calls run in
// the order they were posted.
bool queuedCallsRan()
{
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&ran] { return ran; });
}

} // namespace

Q_DECLARE_METATYPE(Write)

class tst_FullDisk : public QObject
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
        m_told = 0;
        StoreFull::setNotice([this] { ++m_told; });
    }
    void cleanup()
    {
        StoreFull::setNotice(nullptr);
        m_db.reset();
    }

    void eachWriteFailsAndIsToldOnce_data()
    {
        QTest::addColumn<Write>("write");
        // The table the write goes to and the rows it holds before.
        QTest::addColumn<QString>("table");

        QTest::newRow("tracks added to a list") << Write([](DatabaseManager &db, const QString &name) {
            TrackTest::Items items({track(name + QStringLiteral("a")), track(name + QStringLiteral("b"))});
            return db.insertFolderMusicList(items.list(), 1);
        }) << "folder_music_list";
        QTest::newRow("one track added") << Write([](DatabaseManager &db, const QString &name) {
            QScopedPointer<PlayListItem> item(track(name));
            return db.insertFolderMusicList(item.data(), 1);
        }) << "local_music_list";
        QTest::newRow("new list") << Write([](DatabaseManager &db, const QString &name) {
            Entity_Folder folder;
            folder.folder_name = name;
            return db.insertFolder(&folder) > 0;
        }) << "folder";
        QTest::newRow("list renamed") << Write([](DatabaseManager &db, const QString &name) {
            return db.updateFolder(1, name, 1);
        }) << "folder";
        QTest::newRow("recent play") << Write([](DatabaseManager &db, const QString &name) {
            QScopedPointer<PlayListItem> item(track(name));
            return db.insertMusicRecent(item.data());
        }) << "recent_music_list";
        QTest::newRow("settings row at exit") << Write([](DatabaseManager &db, const QString &name) {
            return db.updateSetting_Field(QStringLiteral("skin_name"), name);
        }) << "setting";
    }
    void eachWriteFailsAndIsToldOnce()
    {
        QFETCH(Write, write);
        QFETCH(QString, table);
        const QStringList before = DbTest::Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT * FROM ") + table);

        QVERIFY(fillDisk(*m_db));
        QVERIFY(!write(*m_db, pageFiller(QLatin1Char('x'))));
        QTRY_COMPARE(m_told, 1);
        // Nothing of the write landed, and the store takes later writes.
        QCOMPARE(DbTest::Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT * FROM ") + table), before);
        QVERIFY(DbTest::noOpenTransaction(*m_db));

        // The member keeps trying: each attempt fails as before, but the
        // notice is not shown again this run.
        QVERIFY(!write(*m_db, pageFiller(QLatin1Char('y'))));
        QVERIFY(!write(*m_db, pageFiller(QLatin1Char('z'))));
        QVERIFY(queuedCallsRan());
        QCOMPARE(m_told, 1);
    }

    void otherFailuresAreNotTakenForAFullDisk()
    {
        QVERIFY(DbTest::failCommitsAfter(*m_db, QStringLiteral("INSERT ON folder")));
        Entity_Folder folder;
        folder.folder_name = QStringLiteral("refused");
        QVERIFY(m_db->insertFolder(&folder) <= 0);
        QVERIFY(!m_db->updateSetting_Field(QStringLiteral("no_such_column"), QStringLiteral("x")));
        QVERIFY(queuedCallsRan());
        QCOMPARE(m_told, 0);
    }

    void aFullDiskBeforeTheWindowIsToldWhenItShows()
    {
        StoreFull::setNotice(nullptr);
        QVERIFY(fillDisk(*m_db));
        Entity_Folder folder;
        folder.folder_name = pageFiller(QLatin1Char('s'));
        QVERIFY(m_db->insertFolder(&folder) <= 0);
        QVERIFY(queuedCallsRan());

        StoreFull::setNotice([this] { ++m_told; });
        QTRY_COMPARE(m_told, 1);
        QVERIFY(!m_db->insertFolder(&folder));
        QVERIFY(queuedCallsRan());
        QCOMPARE(m_told, 1);
    }

private:
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_db;
    int m_told = 0;
};

QTEST_GUILESS_MAIN(tst_FullDisk)
#include "tst_fulldisk.moc"
