// The cloud favourites without a widget, against the fake service's model
// of the favourites: browsing a folder page by page to its end, the cache
// the commands keep in step, the folder commands, answers that fail or do
// not parse, and answers that come back for a member or a folder no longer
// current, which change and say nothing.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "../../service/servicetestsupport.h"
#include "database/entity_folder.h"
#include "fakefavourites.h"
#include "pages/favourites/cloudfavourites.h"
#include "poolwait.h"
#include "service/collectfolders.h"
#include "service/servicequery.h"
#include "service/servicerequest.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"

// Lets the pointer travel in a QVariant, and with it the list of pointers that pageArrived carries
// and pagesToTheEnd reads back.
Q_DECLARE_METATYPE(Entity_Music *)

namespace {

// Used both as the signed-in name and as the owner of the model's folders; the two must be equal
// for the service to find anything.
const QString kMember = QStringLiteral("dj");
// The notice for any page that fails, compared letter by letter.
const QString kPageFailed = QStringLiteral("收藏音乐加载失败，请稍后再试.");

// A track as a command takes it. Both ids get the same number and the name comes from the model,
// so it agrees with what the service lists.
Entity_Music track(qint64 id)
{
    Entity_Music music;
    music.id = id;
    music.musicid = id;
    music.name = FakeFavourites::trackName(id);
    music.playtime = QStringLiteral("03:30");
    return music;
}

// Consecutive ids: range(1000, 3) is 1000, 1001, 1002, the order in which addTracks numbers a
// folder.
QList<qint64> range(qint64 first, int count)
{
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids << first + i;
    return ids;
}

// Reads the global folder list in its order. A missing list and an empty one both give no ids, so
// a case that cares about the difference checks the pointer itself.
QList<qint64> folderIds()
{
    QList<qint64> ids;
    if (const QList<Entity_Folder *> *folders = GlobalVariables::g_CollectFolderList) {
        for (const Entity_Folder *folder : *folders)
            ids << folder->id;
    }
    return ids;
}

// A plan that only fails; the other members keep their defaults, and a caller may still fill them
// in.
FakeFavourites::Plan failing(int failure, int param = 0)
{
    FakeFavourites::Plan plan;
    plan.failure = failure;
    plan.param = param;
    return plan;
}

} // namespace

class tst_CloudFavourites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void pagesToTheEnd();
    void remembersTheFolderOfTheMember();
    void failedPages_data();
    void failedPages();
    void failedCommands_data();
    void failedCommands();
    void trackCommandsKeepTheCache();
    void pagesAfterRowsLeftSkipNone_data();
    void pagesAfterRowsLeftSkipNone();
    void folderCommands();
    void staleAnswersAreDropped_data();
    void staleAnswersAreDropped();

private:
    void signIn();
    void signOut();
    // Opens a folder (-1 the latest favourites) through the folder list, as
    // the tab does, and waits for every answer.
    void openThroughFolders();
    void openFolder(qint64 id);
    void settle();
    QList<RecordedRequest> requestsFor(const char *path) const;

    QTemporaryDir m_home;
    FakeService m_service;
    std::unique_ptr<FakeFavourites> m_model;
    std::unique_ptr<CloudFavourites> m_favourites;
    // Listens from the start of each case to its end. Declared after the favourites, so it is also
    // destroyed before them.
    std::unique_ptr<QSignalSpy> m_notices;
};

// The service has to run before the model is attached to it. The list types are registered so that
// signal spies can store arguments of those types.
void tst_CloudFavourites::initTestCase()
{
    ServiceTest::startIn(m_home, m_service);
    qRegisterMetaType<QList<Entity_Music *>>();
    qRegisterMetaType<QList<qint64>>();
    m_model.reset(new FakeFavourites(m_service));
    // Owned by this test and shared by all cases; init() empties the name and cleanupTestCase()
    // frees it.
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
}

void tst_CloudFavourites::cleanupTestCase()
{
    // Emptied under its lock first, after the service thread's last answer.
    m_model->reset();
    m_model.reset();
    delete GlobalVariables::currentUserInfo;
    GlobalVariables::currentUserInfo = nullptr;
}

// Gives every case the same start: folder 7 with tracks 1000 to 1044, folder 8 with 2000 to 2002,
// an empty request log, nobody signed in, and new favourites with nothing loaded.
void tst_CloudFavourites::init()
{
    m_model->reset();
    m_model->setPageSize(20);
    // Folder 7 pages three times; folder 8 holds three tracks.
    m_model->addFolder(kMember, 7, QStringLiteral("Party"));
    m_model->addTracks(kMember, 7, 45, 1000);
    m_model->addFolder(kMember, 8, QStringLiteral("默认歌单"));
    m_model->addTracks(kMember, 8, 3, 2000);
    m_service.clearRequests();
    m_service.clearFailures();
    GlobalVariables::currentUserInfo->HYname.clear();
    m_favourites.reset(new CloudFavourites);
    m_notices.reset(new QSignalSpy(m_favourites.get(), &CloudFavourites::notice));
}

void tst_CloudFavourites::cleanup()
{
    // Held answers go first: a worker still waiting for one would keep the pool from draining.
    m_service.releaseHeld();
    QVERIFY(PoolWait::drained());
    m_notices.reset();
    m_favourites.reset();
    // The folder list is global and would otherwise be carried into the next case.
    CollectFolders::drop();
}

// The name is set before the call, so requests started from then on carry it.
void tst_CloudFavourites::signIn()
{
    GlobalVariables::currentUserInfo->HYname = kMember;
    m_favourites->memberSignedIn();
}

void tst_CloudFavourites::signOut()
{
    // Cleared first, so the favourites find nobody signed in when they are told.
    GlobalVariables::currentUserInfo->HYname.clear();
    m_favourites->memberSignedOut();
}

// Waits until the pool has nothing left to do, including requests that an answer set off, then
// checks that no page is still marked as on its way. Cases call it before they look at any result.
void tst_CloudFavourites::settle()
{
    QVERIFY(PoolWait::drained());
    QVERIFY(!m_favourites->isBrowsing());
}

// One fetch leads to two answers: the folder list, and then the first page of the remembered
// folder, or of the latest favourites when there is none.
void tst_CloudFavourites::openThroughFolders()
{
    m_favourites->fetchFolders();
    settle();
}

void tst_CloudFavourites::openFolder(qint64 id)
{
    m_favourites->openFolder(id);
    settle();
}

QList<RecordedRequest> tst_CloudFavourites::requestsFor(const char *path) const
{
    return m_service.requestsFor(QLatin1String(path));
}

// --- browsing --------------------------------------------------------------------

void tst_CloudFavourites::pagesToTheEnd()
{
    // The spies are made before anything is fetched, so the first page and the first change of the
    // busy state are counted too.
    signIn();
    QSignalSpy pages(m_favourites.get(), &CloudFavourites::pageArrived);
    QSignalSpy busy(m_favourites.get(), &CloudFavourites::browsingChanged);
    QSignalSpy folderShown(m_favourites.get(), &CloudFavourites::shownFolderChanged);
    openThroughFolders();
    QCOMPARE(folderIds(), (QList<qint64>{7, 8}));
    QCOMPARE(requestsFor(FakeFavourites::kFolders).first().queryValue(QStringLiteral("hyname")), kMember);
    // The latest favourites first, newest first, with the row for more.
    QCOMPARE(m_favourites->folderId(), qint64(-1));
    // The latest favourites are asked for with no folder id in the request; -1 is only the local
    // mark for them.
    QCOMPARE(requestsFor(FakeFavourites::kPage).first().queryValue(QStringLiteral("folderID")), QString());
    QCOMPARE(pages.size(), 1);
    // Twenty tracks and one placeholder row, whose id is -1. The placeholder's text gives the full
    // count: 45 in folder 7 and 3 in folder 8 make 48.
    QCOMPARE(m_favourites->cacheIds().size(), 21);
    QCOMPARE(m_favourites->cacheIds().last(), qint64(-1));
    QVERIFY(CloudFavourites::isPlaceholder(m_favourites->cache()->last()));
    QCOMPARE(m_favourites->cache()->last()->name, QStringLiteral("共48首 双击查看更多..."));
    QCOMPARE(busy.first().first().toBool(), true);
    QCOMPARE(busy.last().first().toBool(), false);

    openFolder(7);
    // One change and not two: opening the latest favourites at the start did not count as one.
    QCOMPARE(folderShown.size(), 1);
    QCOMPARE(m_favourites->folderName(), QStringLiteral("Party"));
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("folderID")), QStringLiteral("7"));
    // 45 tracks at 20 a page make three pages, the last with 5. The first is loaded now, so page 2
    // is next.
    QCOMPARE(m_favourites->pageCount(), 3);
    QCOMPARE(m_favourites->recordCount(), 45);
    QCOMPARE(m_favourites->nextPage(), 2);

    // One page at a time: a second ask while one is on its way sends nothing.
    QVERIFY(m_favourites->fetchNextPage());
    QVERIFY(!m_favourites->fetchNextPage());
    settle();
    QCOMPARE(pages.last().at(0).toInt(), 2);
    // The page's twenty records and a new placeholder.
    QCOMPARE(pages.last().at(1).value<QList<Entity_Music *>>().size(), 21);
    QVERIFY(m_favourites->fetchNextPage());
    settle();
    // 20, 20 and 5 tracks in order, and no -1 at the end: the last page removes the placeholder
    // and puts no new one.
    QCOMPARE(m_favourites->cacheIds(), range(1000, 45));
    // One past the page count of 3, which is how the end is known.
    QCOMPARE(m_favourites->nextPage(), 4);
    // None after the last.
    const int sent = requestsFor(FakeFavourites::kPage).size();
    QVERIFY(!m_favourites->fetchNextPage());
    settle();
    QCOMPARE(requestsFor(FakeFavourites::kPage).size(), sent);
    // Confirms that the refused ask did not go out as a request for page 4.
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("page")), QStringLiteral("3"));
    QCOMPARE(m_notices->size(), 0);
}

void tst_CloudFavourites::remembersTheFolderOfTheMember()
{
    signIn();
    openThroughFolders();
    openFolder(8);
    // Folder 8 bears the default folder's name, which is what makes it the default here.
    QVERIFY(m_favourites->isDefaultFolder());
    QCOMPARE(m_favourites->cacheIds(), range(2000, 3));

    // Signing out forgets the tracks but not the folder: the same member
    // finds it again through the folder list.
    signOut();
    QVERIFY(!m_favourites->cache());
    QVERIFY(!GlobalVariables::g_CollectFolderList);
    QCOMPARE(m_favourites->folderId(), qint64(8));
    // Paging starts over, since the tracks are gone; only the folder id is kept.
    QCOMPARE(m_favourites->nextPage(), 1);
    signIn();
    openThroughFolders();
    QCOMPARE(m_favourites->folderId(), qint64(8));
    QCOMPARE(m_favourites->cacheIds(), range(2000, 3));

    // A member without it gets the latest favourites.
    m_model->reset();
    m_model->addFolder(kMember, 9, QStringLiteral("Other"));
    m_model->addTracks(kMember, 9, 2, 3000);
    signOut();
    signIn();
    openThroughFolders();
    QCOMPARE(m_favourites->folderId(), qint64(-1));
    // Latest favourites run newest first, so the track added second, 3001, leads. In an opened
    // folder the order is the other way round.
    QCOMPARE(m_favourites->cacheIds(), (QList<qint64>{3001, 3000}));
}

// A page that fails or does not parse says so; a first page leaves no
// cache (the next visit asks again), a later one leaves rows and paging for
// a retry.
void tst_CloudFavourites::failedPages_data()
{
    // A FakeService failure kind as a number; param is the HTTP status where the kind is Status
    // and 0 otherwise.
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("param");
    QTest::addColumn<int>("page");

    QTest::newRow("first page, status 500") << int(FakeService::Status) << 500 << 1;
    QTest::newRow("first page, malformed XML") << int(FakeService::Malformed) << 0 << 1;
    QTest::newRow("later page, status 500") << int(FakeService::Status) << 500 << 2;
    QTest::newRow("later page, malformed XML") << int(FakeService::Malformed) << 0 << 2;
    QTest::newRow("later page, cut short") << int(FakeService::Truncate) << 0 << 2;
}

void tst_CloudFavourites::failedPages()
{
    QFETCH(int, failure);
    QFETCH(int, param);
    QFETCH(int, page);

    signIn();
    // Page 1 has to arrive undisturbed first, so this open comes before the failure is planned.
    if (page > 1)
        openFolder(7);
    // Made after that first open, so its page is not counted and arrived must stay at 0 until the
    // retry.
    QSignalSpy failed(m_favourites.get(), &CloudFavourites::pageFailed);
    QSignalSpy arrived(m_favourites.get(), &CloudFavourites::pageArrived);
    // The plan covers one answer only: the retry at the end succeeds without anyone taking it
    // back.
    m_model->plan(QLatin1String(FakeFavourites::kPage), failing(failure, param));
    if (page == 1)
        openFolder(7);
    else
        QVERIFY(m_favourites->fetchNextPage());
    settle();

    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toInt(), page);
    QCOMPARE(arrived.size(), 0);
    QCOMPARE(m_notices->size(), 1);
    QCOMPARE(m_notices->first().first().toString(), kPageFailed);
    if (page == 1) {
        // No cache at all, as opposed to the empty one of a cleared folder: this one still has to
        // be loaded.
        QVERIFY(!m_favourites->cache());
        QCOMPARE(m_favourites->nextPage(), 1);
    } else {
        // The twenty tracks of page 1 and the placeholder remain, and page 2 is still next, so the
        // same row can be used to try again.
        QCOMPARE(m_favourites->cacheIds(), range(1000, 20) << -1);
        QCOMPARE(m_favourites->nextPage(), 2);
    }
    // The same page again, answered this time.
    QVERIFY(m_favourites->fetchNextPage());
    settle();
    QCOMPARE(arrived.size(), 1);
    // Cuts off the placeholder before comparing: 20 ids after a retried page 1, 40 after page 2.
    QCOMPARE(m_favourites->cacheIds().mid(0, page * 20), range(1000, page * 20));
}

// A command whose answer fails, does not parse or holds no result says
// why and changes nothing: not the cache, not the folder list.
void tst_CloudFavourites::failedCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path");
    // A failure kind as a number, or -1 for a refusal: an answer that arrives and parses but says
    // no.
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("said");

    const struct
    {
        const char *command;
        const char *path;
        const char *said;
    } commands[] = {
        {"collect", FakeFavourites::kAdd, "音乐收藏失败."},
        {"move", FakeFavourites::kMove, "音乐移动收藏失败."},
        {"remove", FakeFavourites::kRemove, "删除收藏音乐失败，请稍后再试."},
        {"create", FakeFavourites::kCreate, "创建收藏夹失败，请稍后再试."},
        {"rename", FakeFavourites::kRename, "重命名收藏夹失败，请稍后再试."},
        {"delete", FakeFavourites::kDelete, "删除收藏夹失败，请稍后再试."},
        {"clear", FakeFavourites::kClear, "清空收藏夹失败，请稍后再试."},
    };
    // Seven commands with two failures each make fourteen rows; the two refusals below bring them
    // to sixteen.
    for (const auto &row : commands) {
        QTest::addRow("%s, status 500", row.command)
            << row.command << row.path << int(FakeService::Status) << QString::fromUtf8(row.said);
        QTest::addRow("%s, malformed XML", row.command)
            << row.command << row.path << int(FakeService::Malformed) << QString::fromUtf8(row.said);
    }
    // A refusal is the service's own text.
    QTest::newRow("collect, refused") << "collect" << FakeFavourites::kAdd << -1 << "已满.";
    // Here the expected notice is what the service sent, not the command's fixed text as in the
    // rows above.
    QTest::newRow("delete, refused") << "delete" << FakeFavourites::kDelete << -1 << "已满.";
}

void tst_CloudFavourites::failedCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, path);
    QFETCH(int, failure);
    QFETCH(QString, said);

    signIn();
    openThroughFolders();
    openFolder(7);
    // Taken before the command, so afterwards the cache and the folder list can be compared with
    // what they really were.
    const QList<qint64> cached = m_favourites->cacheIds();
    const QList<qint64> folders = folderIds();
    // For a refusal, -1 becomes kind 0 with param 0, and the plan then gets a back value of "0"
    // and the text to say. For Status the param is 500.
    FakeFavourites::Plan plan = failing(failure > 0 ? failure : 0, failure == FakeService::Status ? 500 : 0);
    if (failure < 0) {
        plan.backValue = QStringLiteral("0");
        plan.backInfo = said;
    }
    m_model->plan(path, plan);
    // These four report changes to what is shown, and none may fire for a failed command.
    QSignalSpy added(m_favourites.get(), &CloudFavourites::tracksAdded);
    QSignalSpy dropped(m_favourites.get(), &CloudFavourites::tracksDropped);
    QSignalSpy shown(m_favourites.get(), &CloudFavourites::shownFolderChanged);
    QSignalSpy cleared(m_favourites.get(), &CloudFavourites::folderCleared);

    // Every command is aimed at something that success would change: 5000 is not cached yet, 1000
    // is, and folder 7 is the one shown. Otherwise an unchanged cache would prove nothing.
    if (command == QLatin1String("collect"))
        m_favourites->collectTracks(QStringLiteral("7"), {track(5000)});
    else if (command == QLatin1String("move"))
        m_favourites->moveTracks(QStringLiteral("8"), {track(1000)});
    else if (command == QLatin1String("remove"))
        m_favourites->removeTracks({track(1000)});
    else if (command == QLatin1String("create"))
        m_favourites->createFolder(QStringLiteral("New"));
    else if (command == QLatin1String("rename"))
        m_favourites->renameFolder(7, QStringLiteral("Renamed"));
    else if (command == QLatin1String("delete"))
        m_favourites->deleteFolder(7);
    else
        m_favourites->clearFolder(7);
    settle();

    // Sent once and not repeated after the failure.
    QCOMPARE(requestsFor(qPrintable(path)).size(), 1);
    QCOMPARE(m_notices->size(), 1);
    QCOMPARE(m_notices->first().first().toString(), said);
    QCOMPARE(m_favourites->cacheIds(), cached);
    QCOMPARE(folderIds(), folders);
    QCOMPARE(m_favourites->folderName(), QStringLiteral("Party"));
    // The counts cannot be negative, so a sum of 0 means that each of them is 0.
    QCOMPARE(added.size() + dropped.size() + shown.size() + cleared.size(), 0);
}

// --- commands ------------------------------------------------------------------------

void tst_CloudFavourites::trackCommandsKeepTheCache()
{
    signIn();
    openThroughFolders();
    openFolder(7);
    QSignalSpy added(m_favourites.get(), &CloudFavourites::tracksAdded);
    QSignalSpy dropped(m_favourites.get(), &CloudFavourites::tracksDropped);

    // Into the folder shown: before the placeholder, once.
    m_favourites->collectTracks(QStringLiteral("7"), {track(5000), track(5000)});
    settle();
    // Both copies go out in the request; only the cache drops the second.
    QCOMPARE(requestsFor(FakeFavourites::kAdd).last().queryValue(QStringLiteral("music_ID")), QStringLiteral("5000,5000"));
    QCOMPARE(added.size(), 1);
    // The new track goes behind the loaded page but before the placeholder, which has to stay last
    // because the paging loops look for it there.
    QCOMPARE(m_favourites->cacheIds(), range(1000, 20) << 5000 << -1);
    QCOMPARE(m_notices->last().first().toString(), QStringLiteral("音乐收藏成功."));
    // 1003 is in the loaded page already, so nothing is added, no signal comes, and the notice is
    // a different one.
    m_favourites->collectTracks(QStringLiteral("7"), {track(1003)});
    settle();
    QCOMPARE(added.size(), 1);
    QCOMPARE(m_notices->last().first().toString(), QStringLiteral("音乐已经收藏过."));
    // Into another folder: the cache stays as it is.
    m_favourites->collectTracks(QStringLiteral("8"), {track(5001)});
    settle();
    QCOMPARE(added.size(), 1);
    // Still 20 tracks of page 1, then 5000 and the placeholder.
    QCOMPARE(m_favourites->cacheIds().size(), 22);

    // Removed and moved tracks leave the cache.
    m_favourites->removeTracks({track(1000), track(1001)});
    settle();
    QCOMPARE(dropped.last().first().value<QList<qint64>>(), (QList<qint64>{1000, 1001}));
    m_favourites->moveTracks(QStringLiteral("8"), {track(1002)});
    settle();
    QCOMPARE(m_notices->last().first().toString(), QStringLiteral("音乐已移动收藏."));
    QCOMPARE(requestsFor(FakeFavourites::kMove).last().queryValue(QStringLiteral("newFolderID")), QStringLiteral("8"));
    // 1000, 1001 and 1002 are gone, which leaves the 17 ids from 1003 to 1019 before 5000.
    QCOMPARE(m_favourites->cacheIds(), range(1003, 17) << 5000 << -1);
    // The service agrees: 5001 was collected into folder 8 and 1002 moved there after it, each
    // added at the end.
    QCOMPARE(m_model->tracks(kMember, 8), (QList<qint64>{2000, 2001, 2002, 5001, 1002}));

    // The track collected here comes again with the last page: kept once.
    for (int asks = 0; CloudFavourites::isPlaceholder(m_favourites->cache()->last()); ++asks) {
        // Bounds the loop, so paging that never reaches the end fails here instead of running on.
        QVERIFY(asks < 4);
        QVERIFY(m_favourites->fetchNextPage());
        settle();
    }
    const QList<qint64> ids = m_favourites->cacheIds();
    // A set drops duplicates, so equal sizes mean that each id is there once.
    QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), ids.size());
    // The three that left moved the folder's later tracks up a page's
    // border; none of them is skipped.
    QCOMPARE(ids.size(), 43);
    // After the 17 tracks kept from page 1 comes 5000, which stays where it was put, and then the
    // ones from 1020 on without a gap.
    QCOMPARE(ids.mid(17, 5), (QList<qint64>{5000, 1020, 1021, 1022, 1023}));
    QCOMPARE(ids.last(), qint64(1044));
}

void tst_CloudFavourites::pagesAfterRowsLeftSkipNone_data()
{
    // Folder 7 pages 20 at a time; the latest favourites list folder 8's
    // three tracks first, then folder 7's newest first.
    QTest::addColumn<qint64>("folder");
    // Pages loaded before the tracks leave. The more are loaded, the further back the shift in the
    // service's pages is felt.
    QTest::addColumn<int>("pagesLoaded");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QList<qint64>>("leaving");

    // Without 1004 the service's first page ends at 1020, so that track is no longer on page 2.
    QTest::newRow("one removed from page 1") << qint64(7) << 1 << "remove" << QList<qint64>{1004};
    // Pages 1 and 2 cover 1000 to 1039. With three of those gone, page 3 starts at 1043, and 1040
    // to 1042 have moved up to page 2.
    QTest::newRow("removed from pages 1 and 2") << qint64(7) << 2 << "remove" << QList<qint64>{1001, 1025, 1030};
    QTest::newRow("moved to another folder") << qint64(7) << 2 << "move" << QList<qint64>{1020, 1021};
    QTest::newRow("taken out by the heart") << qint64(7) << 1 << "heart" << QList<qint64>{1000};
    // 21 tracks, 1005 to 1025, are more than a page. Of 45 only 24 remain, so the service has two
    // pages left and no third one to ask for, although two were loaded.
    QTest::newRow("a whole page's worth") << qint64(7) << 2 << "remove" << range(1005, 21);
    // Takes tracks from both folders in the newest-first order, where the missing rows are not at
    // the low ids.
    QTest::newRow("latest favourites") << qint64(-1) << 2 << "remove" << QList<qint64>{2001, 1040, 1025};
}

void tst_CloudFavourites::pagesAfterRowsLeftSkipNone()
{
    QFETCH(qint64, folder);
    QFETCH(int, pagesLoaded);
    QFETCH(QString, how);
    QFETCH(QList<qint64>, leaving);

    signIn();
    openThroughFolders();
    // The latest favourites need no further step: going through the folder list has opened them.
    if (folder != -1)
        openFolder(folder);
    for (int page = 2; page <= pagesLoaded; ++page) {
        QVERIFY(m_favourites->fetchNextPage());
        settle();
    }
    QList<Entity_Music> tracks;
    for (qint64 id : leaving)
        tracks << track(id);
    if (how == QLatin1String("remove")) {
        m_favourites->removeTracks(tracks);
    } else if (how == QLatin1String("move")) {
        m_favourites->moveTracks(QStringLiteral("8"), tracks);
    } else {
        // The player bar's heart took them out on the service.
        for (qint64 id : leaving)
            QVERIFY(ServiceRequest::get(ServiceQuery::collectMusicDelete(kMember, QString::number(id))).ok);
        // The deletes above went straight to the service, past the favourites, so this call is the
        // only way the cache learns of them.
        m_favourites->forgetTracks(leaving);
    }
    settle();
    // Read from the model after the command, so it holds the service's own order without the
    // tracks that left.
    const QList<qint64> expected = folder == -1 ? m_model->latest(kMember) : m_model->tracks(kMember, folder);
    for (qint64 id : leaving)
        QVERIFY(!expected.contains(id));

    // One ask brings a page's worth, the tracks that moved up included.
    const int held = m_favourites->cacheIds().size() - m_favourites->cacheIds().count(-1);
    QVERIFY(m_favourites->fetchNextPage());
    settle();
    const int now = m_favourites->cacheIds().size() - m_favourites->cacheIds().count(-1);
    // With one of twenty removed, 19 are held and 44 exist, so one ask must bring at least 39.
    // Near the end the folder's size is the limit: for the row with 21 leaving, that is 24. The
    // count is printed on failure.
    QVERIFY2(now >= qMin(int(expected.size()), held + 20), qPrintable(QString::number(now)));
    // To the end through the row for more: every track the folder still
    // holds, once, in the service's order.
    for (int asks = 0; CloudFavourites::isPlaceholder(m_favourites->cache()->last()); ++asks) {
        // Bounds the loop in case the placeholder never goes away.
        QVERIFY(asks < 5);
        QVERIFY(m_favourites->fetchNextPage());
        settle();
    }
    // Compares order as well as content, so a track fetched again to close a gap may neither
    // appear twice nor land in the wrong place.
    QCOMPARE(m_favourites->cacheIds(), expected);
    QVERIFY(!m_favourites->fetchNextPage());
    // Commands have left their own notices here, so the list need not be empty; it only may not
    // hold the page failure.
    for (const QList<QVariant> &notice : qAsConst(*m_notices))
        QVERIFY(notice.first().toString() != kPageFailed);
}

void tst_CloudFavourites::folderCommands()
{
    signIn();
    openThroughFolders();
    openFolder(7);
    QSignalSpy renamed(m_favourites.get(), &CloudFavourites::folderRenamed);
    QSignalSpy cleared(m_favourites.get(), &CloudFavourites::folderCleared);

    // Names the default folder's, or blank, are never sent.
    m_favourites->createFolder(QStringLiteral("默认歌单"));
    m_favourites->createFolder(QStringLiteral("  "));
    m_favourites->renameFolder(7, QStringLiteral("默认歌单"));
    // The name is fine this time; the folder id 0 is what stops the request.
    m_favourites->renameFolder(0, QStringLiteral("Zero"));
    settle();
    QCOMPARE(requestsFor(FakeFavourites::kCreate).size() + requestsFor(FakeFavourites::kRename).size(), 0);

    // Fixes the id that the service gives the next folder, so it can be told from 7 and 8 below.
    m_model->setNextFolderId(40);
    // The & would end the parameter if it went into the query unescaped; the full name in the list
    // below shows that it arrived whole.
    m_favourites->createFolder(QStringLiteral("夜店&车载"));
    settle();
    QCOMPARE(folderIds(), (QList<qint64>{7, 8, 40}));
    QCOMPARE(GlobalVariables::g_CollectFolderList->last()->folder_name, QStringLiteral("夜店&车载"));

    m_favourites->renameFolder(7, QStringLiteral("Loud"));
    settle();
    QCOMPARE(renamed.size(), 1);
    // The name is held in two places, for the folder shown and in the global list, and a rename
    // has to reach both.
    QCOMPARE(m_favourites->folderName(), QStringLiteral("Loud"));
    QCOMPARE(GlobalVariables::g_CollectFolderList->first()->folder_name, QStringLiteral("Loud"));

    // Emptied: an empty, complete cache.
    m_favourites->clearFolder(7);
    settle();
    QCOMPARE(cleared.size(), 1);
    // The cache exists and is empty, which means loaded and complete. So nothing more is fetched,
    // unlike after a failed first page, where there is no cache.
    QVERIFY(m_favourites->cache());
    QVERIFY(m_favourites->cacheIds().isEmpty());
    QVERIFY(!m_favourites->fetchNextPage());

    // The folder shown deleted: the first one left opens.
    m_favourites->deleteFolder(7);
    settle();
    QCOMPARE(folderIds(), (QList<qint64>{8, 40}));
    QCOMPARE(m_favourites->folderId(), qint64(8));
    QCOMPARE(m_favourites->cacheIds(), range(2000, 3));
    // ... and with none left, the latest favourites.
    m_favourites->deleteFolder(40);
    settle();
    m_favourites->deleteFolder(8);
    settle();
    QVERIFY(folderIds().isEmpty());
    QCOMPARE(m_favourites->folderId(), qint64(-1));
    QCOMPARE(requestsFor(FakeFavourites::kPage).last().queryValue(QStringLiteral("folderID")), QString());
}

// --- generations -------------------------------------------------------------------

// An answer held back until the member or the folder shown changed: what
// it brings is dropped, and it says nothing.
void tst_CloudFavourites::staleAnswersAreDropped_data()
{
    // The request whose answer is held back; meanwhile names what happens before it is let go.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("meanwhile");

    QTest::newRow("folder list, signed out") << FakeFavourites::kFolders << "sign-out";
    QTest::newRow("folder list, signed in anew") << FakeFavourites::kFolders << "sign-in";
    QTest::newRow("page, signed out") << FakeFavourites::kPage << "sign-out";
    // The same member signs in again. The name in the request still fits, so the answer cannot be
    // recognised as old by the name alone.
    QTest::newRow("page, signed in anew") << FakeFavourites::kPage << "sign-in";
    QTest::newRow("page, another folder") << FakeFavourites::kPage << "folder";
    QTest::newRow("page, latest favourites") << FakeFavourites::kPage << "latest";
    QTest::newRow("collect, signed out") << FakeFavourites::kAdd << "sign-out";
    QTest::newRow("remove, signed in anew") << FakeFavourites::kRemove << "sign-in";
    QTest::newRow("delete folder, signed out") << FakeFavourites::kDelete << "sign-out";
}

void tst_CloudFavourites::staleAnswersAreDropped()
{
    QFETCH(QString, path);
    QFETCH(QString, meanwhile);

    signIn();
    // For the folder list nothing may be loaded beforehand, because its fetch is the request being
    // held.
    if (path != QLatin1String(FakeFavourites::kFolders)) {
        openThroughFolders();
        openFolder(7);
    }
    // Drops what was said while setting up, so the check for 0 at the end counts only the held
    // answer.
    m_notices->clear();
    QSignalSpy arrived(m_favourites.get(), &CloudFavourites::pageArrived);
    QSignalSpy failed(m_favourites.get(), &CloudFavourites::pageFailed);
    QSignalSpy dropped(m_favourites.get(), &CloudFavourites::tracksDropped);
    QSignalSpy shown(m_favourites.get(), &CloudFavourites::shownFolderChanged);

    // Set before the command is sent; otherwise the answer could be out before the hold exists.
    m_service.holdNext(path);
    if (path == QLatin1String(FakeFavourites::kFolders))
        m_favourites->fetchFolders();
    else if (path == QLatin1String(FakeFavourites::kPage))
        QVERIFY(m_favourites->fetchNextPage());
    else if (path == QLatin1String(FakeFavourites::kAdd))
        m_favourites->collectTracks(QStringLiteral("7"), {track(5000)});
    else if (path == QLatin1String(FakeFavourites::kRemove))
        m_favourites->removeTracks({track(1000)});
    else
        m_favourites->deleteFolder(7);
    QVERIFY(m_service.waitForRequests(1, 30000, path));
    // Seeing the request is not enough: it must also be waiting at its hold, or the change below
    // might come after the answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_service.heldCount(), 1, 30000);

    if (meanwhile == QLatin1String("sign-out")) {
        signOut();
    } else if (meanwhile == QLatin1String("sign-in")) {
        // Called without signing out and with the name unchanged, so this alone must make the
        // earlier answer stale.
        m_favourites->memberSignedIn();
    } else if (meanwhile == QLatin1String("folder")) {
        m_favourites->openFolder(8);
    } else {
        m_favourites->openLatest();
    }
    const bool anotherFolder = meanwhile == QLatin1String("folder") || meanwhile == QLatin1String("latest");
    // Taken after the switch, which may itself report a new folder; only what the late answer adds
    // would show.
    const int shownBefore = shown.size();
    const QList<qint64> foldersBefore = folderIds();
    // The late answer now arrives, along with any page the switch asked for, and settle() waits
    // for both.
    m_service.releaseHeld();
    settle();

    // Only the folder opened meanwhile arrives, and nothing of the stale answer.
    QCOMPARE(arrived.size(), anotherFolder ? 1 : 0);
    QCOMPARE(failed.size(), 0);
    QCOMPARE(dropped.size(), 0);
    QCOMPARE(shown.size(), shownBefore);
    QCOMPARE(m_notices->size(), 0);
    QCOMPARE(folderIds(), foldersBefore);
    // What is left must belong to the new state: folder 8's three tracks, the latest favourites,
    // or no cache after a sign-out or sign-in.
    if (meanwhile == QLatin1String("folder"))
        QCOMPARE(m_favourites->cacheIds(), range(2000, 3));
    else if (meanwhile == QLatin1String("latest"))
        QCOMPARE(m_favourites->folderId(), qint64(-1));
    else
        QVERIFY(!m_favourites->cache());
}

// Runs with a QCoreApplication only, so nothing tested here may need a widget.
QTEST_GUILESS_MAIN(tst_CloudFavourites)
#include "tst_cloudfavourites.moc"
