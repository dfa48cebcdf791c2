// Track, folder and station lists: the record map of each reader, the
// default list stopping at its folder section and landing in local list 1,
// the stations stored once, from pool threads through the store.

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "../servicetestsupport.h"
#include "../../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/entity_radio.h"
#include "fakeanswers.h"
#include "fakeservice.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "service/parser_collect_folder.h"
#include "service/parser_collect_music.h"
#include "service/parser_music.h"
#include "service/parser_radio.h"
#include "service/servicequery.h"

namespace {

// The fields a track reader fills, "name=value" for those set.
QString summary(const Entity_Music *m)
{
    // Each value that is set becomes one entry, in a fixed order, so a whole track can be compared
    // as a single string and a failing comparison shows which field differs.
    QStringList out;
    auto add = [&out](const char *name, const QString &value) {
        // Unset text is left out, so an expected string names only what the answer really filled.
        // A single blank is not empty and stays visible, as in "ding= ".
        if (!value.isEmpty())
            out << QStringLiteral("%1=%2").arg(QLatin1String(name), value);
    };
    // A number never turns into empty text, so musicid appears in each summary, even as
    // "musicid=0" when the id could not be read.
    add("musicid", QString::number(m->musicid));
    add("musickey", m->musickey);
    add("name", m->name);
    add("djname", m->djname);
    add("upload_url", m->upload_url);
    add("playtime", m->playtime);
    add("filesize", m->filesize);
    add("uploadhy", m->uploadhy);
    add("TuiJian", m->TuiJian);
    add("HYhomeID", m->HYhomeID);
    add("ding", m->ding);
    add("cai", m->cai);
    // Never touched by a reader.
    if (m->id || m->MusicType || m->thread_count || m->filelength || !m->local_url.isEmpty()
        || !m->local_folder.isEmpty() || !m->downdjbi.isEmpty() || !m->status.isEmpty() || !m->format.isEmpty())
        out << QStringLiteral("unexpected");
    return out.join(QLatin1Char(';'));
}

// Takes over the list and its items: they are described first and freed afterwards, so callers
// must not use the pointer again. The list must not be null; a reader that fails has to return an
// empty list for these tests to work.
template <typename T, typename F>
QStringList summaries(QList<T *> *list, F describe)
{
    QStringList out;
    for (T *item : *list)
        out << describe(item);
    // This frees the items only. The container was allocated separately and needs its own delete,
    // and the texts in the result no longer depend on either.
    qDeleteAll(*list);
    delete list;
    return out;
}

// The count at the end is 0 in each expected row, because the answers used here carry no element
// for it.
QString folderSummary(const Entity_Folder *f)
{
    return QStringLiteral("%1:%2:%3").arg(f->id).arg(f->folder_name).arg(f->music_count);
}

// Fields that were not filled still keep their place between the colons, so a station with nothing
// but the id 12 reads "12:::0".
QString radioSummary(const Entity_Radio *r)
{
    return QStringLiteral("%1:%2:%3:%4").arg(r->RID).arg(r->ZZname, r->imgURL).arg(r->SCcount);
}

// The id has leading zeros, the title an escaped ampersand and the address a plus sign, so number
// parsing, entity decoding and untouched text are covered by one record. The downdjbi element is
// there to be ignored: a reader that stored it would add "unexpected" to the summary.
const QByteArray kTrack = "<PLANT><ID>0042</ID><DJNAME>夜色 &amp; Remix</DJNAME><PLAYURL>/a/b+c.mp4</PLAYURL><TIME>05:12</TIME>"
                          "<FILESIZE>4.8</FILESIZE><UPLOADHY>dj1</UPLOADHY><tuiJian>3</tuiJian><HYhomeID>77</HYhomeID>"
                          "<Ding>5</Ding><Cai>1</Cai><downdjbi>9</downdjbi></PLANT>";
// ID 0042 gives 42 for both musicid and musickey, so the key comes from the parsed number and not
// from the raw text. DJNAME fills both name and djname.
const QString kTrackSummary = QStringLiteral("musicid=42;musickey=42;name=夜色 & Remix;djname=夜色 & Remix;"
                                             "upload_url=/a/b+c.mp4;playtime=05:12;filesize=4.8;uploadhy=dj1;TuiJian=3;"
                                             "HYhomeID=77;ding=5;cai=1");

} // namespace

// Qt Test runs the private slots in declaration order and feeds each test from the function of the
// same name ending in _data. The tests share one fake service but get a new store each time.
class tst_ListAnswers : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. The shortened timeout matters for the test that lets the
    // service hang, which would otherwise sit through the normal wait.
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        ServiceTest::shortTimeout();
    }
    // Runs before each test function and again before each data row. A failure set by an earlier
    // test would otherwise still be active on the shared service; tests that send requests set
    // their own route first.
    void init()
    {
        m_service.clearFailures();
        m_service.clearRequests();
        QVERIFY(ServiceTest::installFreshStore(m_store));
    }
    // Also runs when a comparison has failed and left the test early, so the next test does not
    // meet the old store.
    void cleanup() { ServiceTest::removeStore(m_store); }

    // Without usable page information the expected counts are 1 page and 0 records, the values the
    // reader starts from.
    void trackPage_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("tracks");
        QTest::addColumn<int>("pagecount");
        QTest::addColumn<int>("recordcount");

        QTest::newRow("well formed") << "<plants><pages><pagecount>3</pagecount><recordcount>61</recordcount></pages>" + kTrack
                                            + "<PLANT><ID>7</ID></PLANT></plants>"
                                     << QStringList{kTrackSummary, QStringLiteral("musicid=7;musickey=7")} << 3 << 61;
        QTest::newRow("id not a number") << QByteArray("<r><PLANT><ID>x1</ID><DJNAME>n</DJNAME></PLANT></r>")
                                         << QStringList{QStringLiteral("musicid=0;musickey=0;name=n;djname=n")} << 1 << 0;
        QTest::newRow("records at any depth, several CATALOG blocks")
            << QByteArray("<r><CATALOG><x><PLANT><ID>1</ID></PLANT></x></CATALOG><CATALOG><PLANT><ID>2</ID></PLANT></CATALOG></r>")
            << QStringList{QStringLiteral("musicid=1;musickey=1"), QStringLiteral("musicid=2;musickey=2")} << 1 << 0;
        // Text counts only when it directly follows the opening tag: FILESIZE begins with a child
        // element, so its later "2" is ignored. Empty and self-closing fields stay unset, while
        // the blank in Ding is kept because text is not trimmed.
        QTest::newRow("empty, self-closing, child first")
            << QByteArray("<r><PLANT><ID>5</ID><DJNAME></DJNAME><TIME/><FILESIZE><b>1</b>2</FILESIZE><Ding> </Ding></PLANT></r>")
            << QStringList{QStringLiteral("musicid=5;musickey=5;ding= ")} << 1 << 0;
        // Pins down how strict the reader is about layout: with line breaks between the tags the
        // counts 3 and 61 are not picked up and the start values 1 and 0 remain.
        QTest::newRow("pages pretty printed")
            << QByteArray("<r><pages>\n <pagecount>3</pagecount>\n <recordcount>61</recordcount>\n</pages></r>")
            << QStringList() << 1 << 0;
        // A count that is present but unreadable becomes 0, not the start value 1, and does not
        // keep the record count 9 from being read.
        QTest::newRow("pages count not a number")
            << QByteArray("<r><pages><pagecount>many</pagecount><recordcount>9</recordcount></pages></r>")
            << QStringList() << 0 << 9;
        // The counts are taken only with pagecount first. In the reverse order both are passed
        // over, so neither 2 nor 9 arrives.
        QTest::newRow("pages in the other order")
            << QByteArray("<r><pages><recordcount>9</recordcount><pagecount>2</pagecount></pages></r>")
            << QStringList() << 1 << 0;
        // A record that has begun is kept with the fields completed so far: the second track has
        // its id and title, and the tag broken off after them adds nothing.
        QTest::newRow("cut off inside a record")
            << QByteArray("<r><PLANT><ID>1</ID></PLANT><PLANT><ID>2</ID><DJNAME>half</DJNAME><TI")
            << QStringList{QStringLiteral("musicid=1;musickey=1"), QStringLiteral("musicid=2;musickey=2;name=half;djname=half")}
            << 1 << 0;
        QTest::newRow("empty body") << QByteArray() << QStringList() << 1 << 0;
    }
    void trackPage()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, tracks);
        QFETCH(int, pagecount);
        QFETCH(int, recordcount);
        // The tracks are returned but the counts are left in the reader object, so each row needs
        // a new reader and the counts may be checked only after readAnswer has run.
        parser_collect_music reader;
        QCOMPARE(summaries(reader.readAnswer(xml), summary), tracks);
        QCOMPARE(reader.pagecount, pagecount);
        QCOMPARE(reader.recordcount, recordcount);
    }

    // A failed page request after a good one reports the start counts.
    void failedPageResetsCounts()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_collect_music_url);
        // 4 and 80 both differ from the start values 1 and 0, so a reader that merely kept its old
        // counts after the failure would be noticed.
        m_service.setRoute(path, "<r><pages><pagecount>4</pagecount><recordcount>80</recordcount></pages>" + kTrack + "</r>");
        // One reader serves both requests on purpose, since a new one would have the start counts
        // anyway.
        parser_collect_music reader;
        const QString address = ServiceQuery::collectMusicPage(QStringLiteral("dj"), QStringLiteral("12"), 2);
        QCOMPARE(summaries(reader.startParser(address), summary), QStringList{kTrackSummary});
        QCOMPARE(reader.pagecount, 4);
        // The route stays set, but the failure takes precedence over it, so the same address now
        // gets status 500.
        m_service.setFailure(path, FakeService::Status, 500);
        QCOMPARE(summaries(reader.startParser(address), summary), QStringList());
        QCOMPARE(reader.pagecount, 1);
        QCOMPARE(reader.recordcount, 0);
    }

    // Expected entries read id, name and count. A PLANT element makes a folder even if nothing in
    // it can be read.
    void folders_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("well formed") << QByteArray("<plants><PLANT><ZJID>3</ZJID><ZJNAME>默认收藏</ZJNAME></PLANT>"
                                                   "<PLANT><ZJID>8</ZJID><ZJNAME>a&amp;b</ZJNAME></PLANT></plants>")
                                     << QStringList{QStringLiteral("3:默认收藏:0"), QStringLiteral("8:a&b:0")};
        // The first CATALOG holds a ZJID but no PLANT and therefore yields no folder; the PLANT
        // inside the second is found at its depth.
        QTest::newRow("CATALOG passed over") << QByteArray("<r><CATALOG><ZJID>1</ZJID></CATALOG><CATALOG><PLANT><ZJID>2</ZJID>"
                                                           "</PLANT></CATALOG></r>")
                                             << QStringList{QStringLiteral("2::0")};
        QTest::newRow("empty and child first") << QByteArray("<r><PLANT><ZJID/><ZJNAME><i/>x</ZJNAME></PLANT></r>")
                                               << QStringList{QStringLiteral("0::0")};
        // The second id is cut inside its text. As more digits could follow, the 5 is not
        // delivered, and the folder appears with id 0 and no name.
        QTest::newRow("cut off") << QByteArray("<r><PLANT><ZJID>4</ZJID><ZJNAME>n</ZJNAME></PLANT><PLANT><ZJID>5")
                                 << QStringList{QStringLiteral("4:n:0"), QStringLiteral("0::0")};
        // 3000000001 is above 2147483647, the largest signed 32-bit value. Narrowing the id to int
        // anywhere on its way would change it and fail this row.
        QTest::newRow("id past 32 bits") << QByteArray("<r><PLANT><ZJID>3000000001</ZJID><ZJNAME>n</ZJNAME></PLANT></r>")
                                         << QStringList{QStringLiteral("3000000001:n:0")};
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void folders()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, folders);
        QCOMPARE(summaries(parser_collect_folder::readAnswer(xml), folderSummary), folders);
    }

    // A station needs only its PLANT element; absent texts stay empty and absent numbers are 0.
    void stations_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("stations");
        QTest::newRow("well formed") << QByteArray("<r><PLANT><ID>11</ID><ZZname>DJ 阿福</ZZname><imgURL>p/11.jpg</imgURL>"
                                                   "<SCcount>230</SCcount></PLANT><PLANT><ID>12</ID></PLANT></r>")
                                     << QStringList{QStringLiteral("11:DJ 阿福:p/11.jpg:230"), QStringLiteral("12:::0")};
        // Numbers are read as plain integers, so "1e3" gives 0 and not 1000.
        QTest::newRow("numbers not numbers") << QByteArray("<r><PLANT><ID>a</ID><SCcount>1e3</SCcount></PLANT></r>")
                                             << QStringList{QStringLiteral("0:::0")};
        QTest::newRow("deep, self-closing") << QByteArray("<a><b><PLANT><ID>3</ID><ZZname/></PLANT></b></a>")
                                            << QStringList{QStringLiteral("3:::0")};
        QTest::newRow("cut off") << QByteArray("<r><PLANT><ID>3</ID><ZZname>n</ZZname><imgU")
                                 << QStringList{QStringLiteral("3:n::0")};
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void stations()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, stations);
        // Filled by the callback during parsing. Turning the station into text at that moment
        // shows whether its fields were already complete: a call made too early would record
        // "11:::0" for the first one.
        QStringList stored;
        QList<Entity_Radio *> *list = parser_radio::readAnswer(xml, [&stored](Entity_Radio *r) { stored << radioSummary(r); });
        // Each station is stored once it is complete, in answer order.
        QCOMPARE(summaries(list, radioSummary), stations);
        // Equality with the same expected list also rules out a station being reported twice or in
        // another order. Only texts are compared here, as the stations themselves are already
        // freed.
        QCOMPARE(stored, stations);
    }

    // Expected are the tracks handed to the callback before reading ends.
    void defaultListStopsAtItsFolderSection_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("stored");
        // Track 3 lies inside the section and track 4 after it, and both are missing from the
        // result: the section ends the reading instead of just being skipped.
        QTest::newRow("zjs") << QByteArray("<r><plants><PLANT><ID>1</ID></PLANT><PLANT><ID>2</ID></PLANT></plants>"
                                           "<zjs><PLANT><ID>3</ID></PLANT></zjs><PLANT><ID>4</ID></PLANT></r>")
                             << QStringList{QStringLiteral("musicid=1;musickey=1"), QStringLiteral("musicid=2;musickey=2")};
        // A self-closing section tag stops the reader as well, so the track after it is not
        // reported.
        QTest::newRow("ZZs, empty") << QByteArray("<r><ZZs/><PLANT><ID>3</ID></PLANT></r>") << QStringList();
        QTest::newRow("zjs differs in case from ZJS") << QByteArray("<r><ZJS/><PLANT><ID>3</ID></PLANT></r>")
                                                      << QStringList{QStringLiteral("musicid=3;musickey=3")};
        // The unfinished last record is still handed over, with the id and title it had received
        // before the cut.
        QTest::newRow("cut off") << QByteArray("<r><PLANT><ID>1</ID></PLANT><PLANT><ID>2</ID><DJNAME>x</DJ")
                                 << QStringList{QStringLiteral("musicid=1;musickey=1"), QStringLiteral("musicid=2;musickey=2;name=x;djname=x")};
    }
    void defaultListStopsAtItsFolderSection()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, stored);
        // This reader delivers tracks through its callback alone. Each is turned into text during
        // the call and no pointer is kept, so the test does not depend on how long a track lives.
        QStringList seen;
        parser_music::readAnswer(xml, [&seen](Entity_Music *m) { seen << summary(m); });
        QCOMPARE(seen, stored);
    }

    // The default list lands in local list 1 through the store, from a pool
    // thread, while this thread uses the store too; a second load adds no
    // duplicate and a failed one changes nothing.
    void defaultListIsStoredFromAPoolThread()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_default_load);
        // Two tracks come before the section and kTrack, with id 42, inside it. If 42 turned up
        // among the stored rows, the stop at the section would have failed on the way through the
        // store.
        m_service.setRoute(path, FakeAnswers::document(
                                     FakeAnswers::plants({{{QStringLiteral("ID"), QStringLiteral("101")},
                                                           {QStringLiteral("DJNAME"), QStringLiteral("one")},
                                                           {QStringLiteral("PLAYURL"), QStringLiteral("/m/101.mp4")}},
                                                          {{QStringLiteral("ID"), QStringLiteral("102")},
                                                           {QStringLiteral("DJNAME"), QStringLiteral("two")},
                                                           {QStringLiteral("PLAYURL"), QStringLiteral("/m/102.mp4")}}})
                                     + "<zjs>" + kTrack + "</zjs>"));
        for (int round = 0; round < 2; ++round) {
            // The reader and its address are both created inside the job, so nothing of this test
            // object is captured. The store is not passed in; the reader reaches it by itself.
            QFuture<void> job = QtConcurrent::run([] { parser_music().startParser(ServiceQuery::defaultList()); });
            while (!job.isFinished()) {
                m_store->getFolderMusicList(1);   // the GUI thread keeps reading meanwhile
                // Gives the job time between two polls and keeps this thread's events running.
                QTest::qWait(5);
            }
        }
        // The third load fails after two good ones, so the rows checked below must be those the
        // first round stored.
        m_service.setFailure(path, FakeService::Status, 500);
        parser_music().startParser(ServiceQuery::defaultList());

        QStringList rows;
        const QList<PlayListItem *> items = m_store->getFolderMusicList(1);
        for (PlayListItem *item : items)
            rows << QStringLiteral("%1 %2 %3 %4").arg(item->value(PlayListItem::MusicId), item->value(PlayListItem::Name),
                                                       item->value(PlayListItem::UploadUrl), item->value(PlayListItem::MusicType));
        // The returned list is a value but its items belong to the caller, so they are freed once
        // their texts have been copied.
        qDeleteAll(items);
        // Three loads leave exactly two rows, in answer order, each with music type 0.
        QCOMPARE(rows, QStringList({QStringLiteral("101 one /m/101.mp4 0"), QStringLiteral("102 two /m/102.mp4 0")}));
    }

    void stationsAreStoredOnce()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_radio_url);
        // Station 11 is stored before the answer brings it again under another name, which makes
        // it visible which of the two names survives.
        Entity_Radio known;
        known.RID = 11;
        known.ZZname = QStringLiteral("stored before");
        QVERIFY(m_store->insertRadioList(&known));
        m_service.setRoute(path, "<r><PLANT><ID>11</ID><ZZname>new name</ZZname></PLANT><PLANT><ID>12</ID>"
                                 "<ZZname>b</ZZname></PLANT></r>");
        QList<Entity_Radio *> *list = QtConcurrent::run([] { return parser_radio().startParser(ServiceQuery::radios()); }).result();
        // The returned list shows the answer as received, so station 11 has its new name here
        // although the store keeps the old one.
        QCOMPARE(summaries(list, radioSummary), QStringList({QStringLiteral("11:new name::0"), QStringLiteral("12:b::0")}));

        // A request that gets no answer has to end in an empty list and must leave the stored
        // stations alone.
        m_service.setFailure(path, FakeService::Hang);
        QCOMPARE(summaries(parser_radio().startParser(ServiceQuery::radios()), radioSummary), QStringList());
        // Station 11 keeps the name from the first insert and only 12 was added, so an id already
        // known is neither duplicated nor overwritten.
        QCOMPARE(summaries(m_store->getRadioList(), radioSummary),
                 QStringList({QStringLiteral("11:stored before::0"), QStringLiteral("12:b::0")}));
    }

private:
    // Members are destroyed in reverse order: the store goes first, then the service, and the
    // temporary directory is removed last, when neither can still be using it.
    QTemporaryDir m_home;
    FakeService m_service;
    // Filled by init and given up in cleanup, so it is usable only while a test runs.
    QScopedPointer<DatabaseManager> m_store;
};

// Creates an application object without a window system, so the tests run without a display. The
// moc file has to be included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ListAnswers)
#include "tst_listanswers.moc"
