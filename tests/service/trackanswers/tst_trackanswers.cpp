// What the player shows about the playing track: statistics and mix
// segments handed over by signal (also after a failure), on-screen comments
// grouped by second and handed to the GUI thread only for the track still
// playing, and the trial songs.

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "../servicetestsupport.h"
#include "fakeservice.h"
#include "service/entity_chunshao.h"
#include "service/entity_comment.h"
#include "service/entity_highsong.h"
#include "service/entity_musicifo.h"
#include "service/parser_chunshao.h"
#include "service/parser_highsong.h"
#include "service/parser_music_comment.h"
#include "service/parser_musicifo.h"
#include "service/servicequery.h"

namespace {

using CommentMap = parser_music_comment::CommentMap;

// Borrows the info and frees nothing. The brackets hold one entry per listener, joined by commas,
// so an entry without an id shows as a gap: "7,,9". An empty list and a list with a single empty
// id both print as "[]".
QString infoSummary(const Entity_MusicIfo *info)
{
    return QStringLiteral("%1|%2|%3|%4 [%5]")
        .arg(info->TingCount, info->SCgequ, info->PLcount, info->CQcount, QStringList(*info->homeID).join(QLatin1Char(',')));
}

// Takes over the list: records and container are gone on return, so a caller can pass a reader's
// result straight in but must not touch it afterwards. A null list is not allowed.
QStringList segmentSummary(QList<Entity_ChunShao *> *list)
{
    QStringList out;
    // current is filled in by a second arg() call and prints as a number. The expected rows all
    // end in 0, the value it has after reading.
    for (const Entity_ChunShao *s : *list)
        out << QStringLiteral("%1|%2|%3|%4").arg(s->showTime, s->CQsecond, s->QSmusicName).arg(s->current);
    // qDeleteAll frees the records but not the container, which needs its own delete.
    qDeleteAll(*list);
    delete list;
    return out;
}

// "second: text by poster, ..." per key, in key order.
QStringList commentSummary(const CommentMap *map)
{
    // Borrows the map, so the caller still has to free it. A null map gives the line "no map",
    // which keeps it apart from an empty map, whose summary is an empty list.
    QStringList out;
    if (!map)
        return {QStringLiteral("no map")};
    for (auto it = map->cbegin(); it != map->cend(); ++it) {
        QStringList texts;
        for (const Entity_Comment *c : *it.value())
            texts << QStringLiteral("%1 by %2").arg(c->PLTXT, c->HYID);
        out << QStringLiteral("%1: %2").arg(it.key(), texts.join(QStringLiteral(", ")));
    }
    return out;
}

// Builds one comment record. The text goes in without XML escaping, so it must not contain "<" or
// "&".
QByteArray comment(const QString &second, const QString &text, const QString &poster = QStringLiteral("9"))
{
    QByteArray out = "<PLANT><HYID>" + poster.toUtf8() + "</HYID><PLTXT>" + text.toUtf8() + "</PLTXT>";
    // A null second leaves the playTime element out altogether, whereas an empty but non-null one
    // would still write an empty element.
    if (!second.isNull())
        out += "<playTime>" + second.toUtf8() + "</playTime>";
    return out + "</PLANT>";
}

// Frees the songs and the list, as segmentSummary does.
QStringList songSummary(QList<Entity_HighSong *> *list)
{
    QStringList out;
    for (const Entity_HighSong *s : *list)
        out << QStringLiteral("%1|%2|%3|%4").arg(s->NAME, s->PLAYURL64, s->PLAYURL320, s->TIME);
    qDeleteAll(*list);
    delete list;
    return out;
}

} // namespace

// Most tests feed bytes straight to a readAnswer function and compare a one-line summary of each
// record. The two hand-over tests go through the fake service. State shared between tests is the
// service and g_CommentList, both put in order around each one by init and cleanup.
class tst_TrackAnswers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        ServiceTest::shortTimeout();
    }
    // QtTest calls this before each test function and each data row, so a hang or error status set
    // for one row does not reach the next. Routes are not cleared here, so each test sets those it
    // needs.
    void init()
    {
        m_service.clearFailures();
        m_service.clearRequests();
    }
    void cleanup()
    {
        // Runs after failed tests too. The pointer must be nulled after the map is freed, or the
        // next test would install into freed memory or free it twice. Tests that never touch the
        // map bring null here.
        parser_music_comment::deleteComments(GlobalVariables::g_CommentList);
        GlobalVariables::g_CommentList = nullptr;
    }

    void statistics_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("expected");
        // One entry per PLANT: the second has no homeID and leaves a gap, and the third has two,
        // of which the last wins. That gives [7,,9].
        QTest::newRow("well formed")
            << QByteArray("<r><TingCount>120</TingCount><SCgequ>1</SCgequ><PLcount>4</PLcount><CQcount>2</CQcount>"
                          "<plants><PLANT><homeID>7</homeID></PLANT><PLANT><x>1</x></PLANT><PLANT><homeID>8</homeID>"
                          "<homeID>9</homeID></PLANT></plants></r>")
            << QStringLiteral("120|1|4|2 [7,,9]");
        // The values are found by name at any depth and in any order. Fields that do not occur
        // stay empty, and without a PLANT there are no listeners.
        QTest::newRow("values at any depth, not collected")
            << QByteArray("<a><b><SCgequ>0</SCgequ></b><c><d><TingCount>3</TingCount></d></c></a>")
            << QStringLiteral("3|0|| []");
        QTest::newRow("empty value elements") << QByteArray("<r><TingCount/><PLcount></PLcount></r>") << QStringLiteral("||| []");
        // The first token inside TingCount is the start of <b>, not text, so the value is empty
        // and the 5 is not picked up. The single space in PLcount is text and is kept.
        QTest::newRow("a value's first token is taken whatever it is")
            << QByteArray("<r><TingCount><b>5</b></TingCount><PLcount> </PLcount></r>")
            << QStringLiteral("|| | []");
        // A later block overwrites single values, so 2 replaces 1, but the listeners of the first
        // block stay.
        QTest::newRow("several CATALOG blocks")
            << QByteArray("<r><CATALOG><TingCount>1</TingCount><PLANT><homeID>a</homeID></PLANT></CATALOG>"
                          "<CATALOG><TingCount>2</TingCount></CATALOG></r>")
            << QStringLiteral("2||| [a]");
        // What was read before the cut is kept. The second PLANT had been opened, so it counts as
        // a listener with an empty id: [1,].
        QTest::newRow("cut off in a listener") << QByteArray("<r><TingCount>9</TingCount><PLANT><homeID>1</homeID></PLANT><PLANT><hom")
                                               << QStringLiteral("9||| [1,]");
        QTest::newRow("empty body") << QByteArray() << QStringLiteral("||| []");
    }
    void statistics()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, expected);
        // Reads bytes without any request. The result is an object even for an empty body, and it
        // belongs to the caller.
        QScopedPointer<Entity_MusicIfo> info(parser_musicifo::readAnswer(xml));
        QCOMPARE(infoSummary(info.data()), expected);
    }

    void segments_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("well formed")
            << QByteArray("<r><PLANT><showTime>00:00</showTime><CQsecond>0</CQsecond><QSmusicName>Intro</QSmusicName></PLANT>"
                          "<PLANT><showTime>03:10</showTime><CQsecond>190</CQsecond><QSmusicName>B</QSmusicName></PLANT></r>")
            << QStringList{QStringLiteral("00:00|0|Intro|0"), QStringLiteral("03:10|190|B|0")};
        // One record, found two levels down. CQsecond starts with a child element, so the 5 behind
        // it is ignored, and the empty elements give empty texts.
        QTest::newRow("empty, child first, deep")
            << QByteArray("<a><b><PLANT><showTime/><CQsecond><i/>5</CQsecond><QSmusicName></QSmusicName></PLANT></b></a>")
            << QStringList{QStringLiteral("|||0")};
        // The record still open at the cut is delivered with the 7 it already had.
        QTest::newRow("cut off") << QByteArray("<r><PLANT><CQsecond>7</CQsecond><QSmusic")
                                 << QStringList{QStringLiteral("|7||0")};
        // No records means an empty list and not a null one, which segmentSummary could not take.
        QTest::newRow("no records") << QByteArray("<r><CATALOG/></r>") << QStringList();
    }
    void segments()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        QCOMPARE(segmentSummary(parser_chunshao::readAnswer(xml)), expected);
    }

    // Both signal readers emit exactly once per call, also after a failure,
    // and their records reach a receiver on another thread.
    void signalReadersDeliverAcrossThreads_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("answered") << false;
        QTest::newRow("timed out") << true;
    }
    void signalReadersDeliverAcrossThreads()
    {
        QFETCH(bool, fail);
        // The path is taken from the program's own address, so the route matches whatever query
        // the reader adds.
        const QString infoPath = ServiceTest::pathOf(GlobalVariables::dj_musicinfo_url);
        const QString segmentPath = ServiceTest::pathOf(GlobalVariables::dj_chunshaoinfo_url);
        m_service.setRoute(infoPath, "<r><TingCount>5</TingCount><PLANT><homeID>1</homeID></PLANT></r>");
        m_service.setRoute(segmentPath, "<r><PLANT><CQsecond>30</CQsecond></PLANT></r>");
        if (fail) {
            // The failing row covers two kinds of failure: the statistics request gets no answer
            // and runs into the shortened time-out, while the segments request gets status 500.
            m_service.setFailure(infoPath, FakeService::Hang);
            m_service.setFailure(segmentPath, FakeService::Status, 500);
        }

        QStringList infos;
        QStringList segmentLists;
        // As context object of both connections it decides where the lambdas run. The signals are
        // emitted on the worker, so the calls are queued to this thread, and the two string lists
        // are touched by one thread and need no lock.
        QObject receiver;   // lives on this thread
        // The readers live on the worker and are gone when the job ends, possibly before the
        // queued calls run. The records therefore must not belong to the readers; the receiving
        // side frees them.
        QFuture<void> job = QtConcurrent::run([&receiver, &infos, &segmentLists] {
            parser_musicifo info;
            parser_chunshao segments;
            QObject::connect(&info, &parser_musicifo::dataReady, &receiver, [&infos](Entity_MusicIfo *r) {
                infos << infoSummary(r);
                delete r;
            });
            QObject::connect(&segments, &parser_chunshao::dataReady, &receiver, [&segmentLists](QList<Entity_ChunShao *> *l) {
                // A failed check leaves just this lambda. Nothing is appended then, so the wait
                // for two results below fails as well.
                QVERIFY(l);
                segmentLists << segmentSummary(l).join(QLatin1Char(','));
            });
            info.startParser(ServiceQuery::musicInfo(QStringLiteral("55"), QStringLiteral("dj")));
            segments.startParser(ServiceQuery::chunShao(QStringLiteral("55"), QStringLiteral("1"), QStringLiteral("2015-1-1"), 3));
        });
        // The QTRY macros keep handling events while they wait, which lets the queued calls run.
        // Blocking on the future here would hold them back.
        QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 30000);
        // A finished job does not mean its signals have been delivered, so this waits until both
        // results are in.
        QTRY_COMPARE_WITH_TIMEOUT(infos.size() + segmentLists.size(), 2, 30000);
        // After a failure the signal still carries an info object, with empty fields. Comparing
        // the whole list also fixes the number of emissions at one.
        QCOMPARE(infos, QStringList{fail ? QStringLiteral("||| []") : QStringLiteral("5||| [1]")});
        // The failed row expects one empty text: one emission whose list had no segments.
        QCOMPARE(segmentLists, QStringList{fail ? QString() : QStringLiteral("|30||0")});
        // value(0) gives a default request if none was recorded, so a missing one fails the
        // comparison and does not crash. The number of days, 3, must arrive under Usedays.
        const RecordedRequest request = m_service.requestsFor(segmentPath).value(0);
        QCOMPARE(request.queryValue(QStringLiteral("Usedays")), QStringLiteral("3"));
    }

    void commentsGroupedBySecond_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("5 5 7") << "<r>" + comment("5", "a") + comment("5", "b") + comment("7", "c") + "</r>"
                               << QStringList{QStringLiteral("5: a by 9, b by 9"), QStringLiteral("7: c by 9")};
        // Grouping goes by the second and not by neighbouring records: the third comment joins the
        // first under 5, behind it in reading order.
        QTest::newRow("5 7 5: the later run joins the group")
            << "<r>" + comment("5", "a") + comment("7", "b") + comment("5", "c", "4") + "</r>"
            << QStringList{QStringLiteral("5: a by 9, c by 4"), QStringLiteral("7: b by 9")};
        // Comments without a second share the empty key, which sorts before "3".
        QTest::newRow("first without play second")
            << "<r>" + comment(QString(), "a") + comment("3", "b") + comment(QString(), "c") + "</r>"
            << QStringList{QStringLiteral(": a by 9, c by 9"), QStringLiteral("3: b by 9")};
        // Poster and text come out empty, as the one element is empty and the other starts with a
        // child. The second is still read, so the comment is kept under 2.
        QTest::newRow("empty and child-first fields")
            << QByteArray("<r><PLANT><HYID/><PLTXT><b>x</b></PLTXT><playTime>2</playTime></PLANT></r>")
            << QStringList{QStringLiteral("2:  by ")};
        // The text "1" was complete when the closing tag broke off, so the second comment still
        // joins group 1, with its poster left empty.
        QTest::newRow("cut off") << "<r>" + comment("1", "a") + "<PLANT><PLTXT>b</PLTXT><playTime>1</pla"
                                 << QStringList{QStringLiteral("1: a by 9, b by ")};
        // An empty body gives a map without entries; a null map would show up as "no map".
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void commentsGroupedBySecond()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        CommentMap *map = parser_music_comment::readAnswer(xml);
        QCOMPARE(commentSummary(map), expected);
        parser_music_comment::deleteComments(map);
    }

    // The comment job's map reaches g_CommentList only for the track still
    // playing, replacing the earlier track's comments; a failed fetch has
    // nothing to hand over.
    void commentsHandedOverForThePlayingTrack()
    {
        const QString path = ServiceTest::pathOf(GlobalVariables::dj_music_comment_url);
        m_service.setRoute(path, "<r>" + comment("5", "a") + comment("7", "b") + comment("5", "c") + "</r>");

        // What was shown for the previous track.
        GlobalVariables::g_CommentList = parser_music_comment::readAnswer("<r>" + comment("1", "old") + "</r>");

        // Fetches on a worker as the comment job does. takeComments hands the map over before the
        // reader goes out of scope, and result() waits for the job to end.
        CommentMap *fetched = QtConcurrent::run([] {
            parser_music_comment reader;
            reader.startParser(ServiceQuery::comments(QStringLiteral("301")));
            return reader.takeComments();
        }).result();
        QCOMPARE(m_service.requestsFor(path).value(0).queryValue(QStringLiteral("musicid")), QStringLiteral("301"));
        // Another track started meanwhile: the late comments are dropped.
        QVERIFY(!parser_music_comment::installComments(fetched, QStringLiteral("301"), QStringLiteral("302")));
        // Comments fetched for 301 were refused while 302 played, and the old map must be left
        // untouched.
        QCOMPARE(commentSummary(GlobalVariables::g_CommentList), QStringList{QStringLiteral("1: old by 9")});

        parser_music_comment reader;
        reader.startParser(ServiceQuery::comments(QStringLiteral("302")));
        // Kept to show that installing fills the existing map, so that pointers to it held
        // elsewhere stay valid.
        CommentMap *const shown = GlobalVariables::g_CommentList;
        QVERIFY(parser_music_comment::installComments(reader.takeComments(), QStringLiteral("302"), QStringLiteral("302")));
        QCOMPARE(GlobalVariables::g_CommentList, shown);   // same map object, new contents
        // The old comment under 1 is gone: the contents are replaced and not merged.
        QCOMPARE(commentSummary(GlobalVariables::g_CommentList),
                 QStringList({QStringLiteral("5: a by 9, c by 9"), QStringLiteral("7: b by 9")}));
        // The first take passed the map on, so a second one finds nothing and the map cannot get
        // two owners.
        QVERIFY(!reader.takeComments());

        // The same reader is used again, to show that a failed fetch leaves no map from the
        // earlier one behind.
        m_service.setFailure(path, FakeService::Status, 500);
        reader.startParser(ServiceQuery::comments(QStringLiteral("302")));
        CommentMap *failed = reader.takeComments();
        QVERIFY(!failed);
        QVERIFY(!parser_music_comment::installComments(failed, QStringLiteral("302"), QStringLiteral("302")));
        // Even with matching track ids a null map installs nothing, so a failure does not wipe
        // what is shown. The size counts seconds, 5 and 7, not the three comments.
        QCOMPARE(GlobalVariables::g_CommentList->size(), 2);
    }

    void installMakesTheMapWhenMissing()
    {
        // Relies on cleanup having nulled the pointer after the previous test.
        QVERIFY(!GlobalVariables::g_CommentList);
        // With no map yet, the install has to provide one; cleanup frees it afterwards.
        QVERIFY(parser_music_comment::installComments(parser_music_comment::readAnswer("<r>" + comment("4", "x") + "</r>"),
                                                      QStringLiteral("1"), QStringLiteral("1")));
        QCOMPARE(commentSummary(GlobalVariables::g_CommentList), QStringList{QStringLiteral("4: x by 9")});
    }

    void trialSongs_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("well formed")
            << QByteArray("<r><PLANT><NAME>试听</NAME><PLAYURL64>http://m/64.mp3</PLAYURL64><PLAYURL320>http://m/320.mp3"
                          "</PLAYURL320><TIME>01:30</TIME></PLANT><PLANT><NAME>b</NAME></PLANT></r>")
            << QStringList{QStringLiteral("试听|http://m/64.mp3|http://m/320.mp3|01:30"), QStringLiteral("b|||")};
        // Records are found at any depth and in each block. A self-closing PLANT still counts as a
        // song, with all its fields empty.
        QTest::newRow("several CATALOG blocks, deep, self-closing")
            << QByteArray("<r><CATALOG><x><PLANT><NAME/><TIME>1</TIME></PLANT></x></CATALOG><CATALOG><PLANT/></CATALOG></r>")
            << QStringList{QStringLiteral("|||1"), QStringLiteral("|||")};
        // The address was cut within its text, so "http" is dropped and does not end up as half an
        // address. The name before it was complete and stays.
        QTest::newRow("cut off") << QByteArray("<r><PLANT><NAME>n</NAME><PLAYURL64>http")
                                 << QStringList{QStringLiteral("n|||")};
        QTest::newRow("empty body") << QByteArray() << QStringList();
    }
    void trialSongs()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QStringList, expected);
        // songSummary frees the list it is given, so nothing is left to clean up here.
        QCOMPARE(songSummary(parser_highsong::readAnswer(xml)), expected);
    }

private:
    QTemporaryDir m_home;
    FakeService m_service;
};

QTEST_GUILESS_MAIN(tst_TrackAnswers)
#include "tst_trackanswers.moc"
