// Every reader against a failing service: an error status whose body holds
// a perfectly good answer, an empty body, and a time-out each give the
// reader's empty result (empty list, null record, empty signal record,
// nothing stored). And requests running at once on pool threads each get
// their own answer.

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <functional>

#include "../../racechecktestmain.h"
#include "../servicetestsupport.h"
#include "../../database/dbtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/entity_radio.h"
#include "fakeservice.h"
#include "playback/entity_music.h"
#include "service/entity_chunshao.h"
#include "service/entity_download_info.h"
#include "service/entity_download_req.h"
#include "service/entity_highsong.h"
#include "service/entity_musicifo.h"
#include "service/entity_result.h"
#include "service/parser_chunshao.h"
#include "service/parser_collect_action.h"
#include "service/parser_collect_folder.h"
#include "service/parser_collect_music.h"
#include "service/parser_download.h"
#include "service/parser_download_real.h"
#include "service/parser_highsong.h"
#include "service/parser_login.h"
#include "service/parser_music.h"
#include "service/parser_music_comment.h"
#include "service/parser_musicifo.h"
#include "service/parser_radio.h"
#include "service/servicequery.h"
#include "utility/entity_userinfo.h"

namespace {

// A good answer for every reader at once: each picks what it knows.
const QByteArray kAnswer =
    "<root><CATALOG><HYname>dj</HYname><backValue>1</backValue></CATALOG>"
    "<TingCount>3</TingCount><backInfo>ok</backInfo>"
    "<PLANT><ID>9</ID><DJNAME>t</DJNAME><PLAYURL>/m/9.mp4</PLAYURL><ZJID>4</ZJID><ZZname>s</ZZname>"
    "<CQsecond>5</CQsecond><NAME>n</NAME><homeID>2</homeID><PLTXT>hi</PLTXT><playTime>1</playTime></PLANT></root>";

// Consumes the list: the elements and the list itself are deleted here, so the caller must not
// touch it again. A null pointer gives "null" and an empty list "0", which keeps the two kinds of
// empty result apart in the expected texts.
template <typename T>
QString listSize(QList<T *> *list)
{
    if (!list)
        return QStringLiteral("null");
    // The size has to be taken before the list is deleted.
    const QString out = QString::number(list->size());
    qDeleteAll(*list);
    delete list;
    return out;
}

// Ties a reader to the address it is run against. Turning every result into text lets one table
// cover lists, records, signals and stored rows alike. The address serves twice: its path sets the
// route in the fake service, and the whole address goes to run().
struct Reader
{
    QString address;
    std::function<QString(const QString &)> run;   // the result, summarised
};

// The map is built anew on each call, so it takes the service addresses as they are at that moment
// and not as they were at program start. Each function creates its own reader, so no reader state
// passes from one row to the next.
QMap<QString, Reader> readers()
{
    QMap<QString, Reader> out;
    out.insert(QStringLiteral("login"), {GlobalVariables::dj_login_url, [](const QString &url) {
                   QScopedPointer<Entity_Userinfo> r(parser_login().startParser(url));
                   return r ? r->HYname : QStringLiteral("null");
               }});
    out.insert(QStringLiteral("action"), {GlobalVariables::dj_collect_add_url, [](const QString &url) {
                   QScopedPointer<Entity_Result> r(parser_collect_action().startParser(url));
                   return r ? r->backValue : QStringLiteral("null");
               }});
    // This reader is judged by the rows in the local music list, not by a returned value. The
    // count is meaningful because init() installs a fresh store before every row.
    out.insert(QStringLiteral("default list"), {GlobalVariables::dj_default_load, [](const QString &url) {
                   parser_music().startParser(url);
                   return QString::number(DbTest::count(QStringLiteral("local_music_list")));
               }});
    // The reader needs a name here because its page and record counts are read after the call. The
    // good answer gives "1 1/0": one track, page count 1, record count 0. On failure only the
    // track count changes, to "0 1/0".
    out.insert(QStringLiteral("folder page"), {GlobalVariables::dj_collect_music_url, [](const QString &url) {
                   parser_collect_music reader;
                   const QString size = listSize(reader.startParser(url));
                   return QStringLiteral("%1 %2/%3").arg(size).arg(reader.pagecount).arg(reader.recordcount);
               }});
    out.insert(QStringLiteral("folders"), {GlobalVariables::dj_collect_url, [](const QString &url) {
                   return listSize(parser_collect_folder().startParser(url));
               }});
    // The size is taken in a statement of its own, so the reader has finished before the table is
    // counted. "1 stored 1" means that the station was both returned and saved.
    out.insert(QStringLiteral("stations"), {GlobalVariables::dj_radio_url, [](const QString &url) {
                   const QString size = listSize(parser_radio().startParser(url));
                   return QStringLiteral("%1 stored %2").arg(size).arg(DbTest::count(QStringLiteral("radio")));
               }});
    out.insert(QStringLiteral("prices"), {GlobalVariables::dj_download_url, [](const QString &url) {
                   return listSize(parser_download().startParser(url));
               }});
    // A failed purchase is still a record, with an empty message and an empty address list. That
    // is why the table expects " 0", with the blank in front, and not "null".
    out.insert(QStringLiteral("purchase"), {GlobalVariables::dj_dj_download_url, [](const QString &url) {
                   QScopedPointer<Entity_Download_Req> r(parser_download_real().startParser(url));
                   return r ? QStringLiteral("%1 %2").arg(r->backInfo).arg(r->urls->size()) : QStringLiteral("null");
               }});
    // The result comes through a signal. The lambda runs directly during startParser(), so the
    // list is filled by the time it is joined, and the lambda deletes the record it receives. With
    // the separator, two emissions would give "3 1;3 1" and none an empty text, so the row also
    // checks that the signal comes exactly once.
    out.insert(QStringLiteral("statistics"), {GlobalVariables::dj_musicinfo_url, [](const QString &url) {
                   parser_musicifo reader;
                   QStringList got;
                   QObject::connect(&reader, &parser_musicifo::dataReady, [&got](Entity_MusicIfo *r) {
                       got << QStringLiteral("%1 %2").arg(r->TingCount).arg(r->homeID->size());
                       delete r;
                   });
                   reader.startParser(url);
                   return got.join(QLatin1Char(';'));
               }});
    // Works like the statistics entry, with a list that listSize() deletes. An emitted empty list
    // gives "0", while a missing signal would give an empty text and fail the row.
    out.insert(QStringLiteral("segments"), {GlobalVariables::dj_chunshaoinfo_url, [](const QString &url) {
                   parser_chunshao reader;
                   QStringList got;
                   QObject::connect(&reader, &parser_chunshao::dataReady, [&got](QList<Entity_ChunShao *> *l) {
                       got << listSize(l);
                   });
                   reader.startParser(url);
                   return got.join(QLatin1Char(';'));
               }});
    // takeComments() hands the map over, so it has to be released here with deleteComments(),
    // which is also called when the map is null. The size must be read before that.
    out.insert(QStringLiteral("comments"), {GlobalVariables::dj_music_comment_url, [](const QString &url) {
                   parser_music_comment reader;
                   reader.startParser(url);
                   parser_music_comment::CommentMap *map = reader.takeComments();
                   const QString count = map ? QString::number(map->size()) : QStringLiteral("null");
                   parser_music_comment::deleteComments(map);
                   return count;
               }});
    out.insert(QStringLiteral("trial songs"), {GlobalVariables::dj_download_highsong_url, [](const QString &url) {
                   return listSize(parser_highsong().startParser(url));
               }});
    return out;
}

} // namespace

// Runs every reader through the same set of outcomes. initTestCase() starts the fake service once;
// init() then gives each row clean failure settings, an empty request record and a fresh store.
// failures() sets the route and the failure for one reader and compares its summary with the
// table. The last case leaves the table aside and runs two kinds of reader side by side.
class tst_ReaderFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ServiceTest::startIn(m_home, m_service);
        // Each row that hangs has to wait this time-out out, so it is kept short. It must stay
        // above the longest delay in concurrentReadersStayIndependent(), which is 400 ms.
        ServiceTest::shortTimeout(600);
    }
    // Runs before every data row, not just once per slot. Clearing the failures matters for the
    // empty-body rows, which set none themselves and would otherwise meet the one left by the row
    // before.
    void init()
    {
        m_service.clearFailures();
        m_service.clearRequests();
        QVERIFY(ServiceTest::installFreshStore(m_store));
    }
    void cleanup() { ServiceTest::removeStore(m_store); }

    void failures_data()
    {
        // "failure" holds a FakeService value, or -1 for an empty body sent with success. "param"
        // is the status code in the error rows and 0 in the others.
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("param");
        QTest::addColumn<QString>("expected");

        // What each reader gives for the good answer, and when it fails.
        const QList<QPair<QString, QPair<QString, QString>>> table = {
            {QStringLiteral("login"), {QStringLiteral("dj"), QStringLiteral("null")}},
            {QStringLiteral("action"), {QStringLiteral("1"), QStringLiteral("null")}},
            {QStringLiteral("default list"), {QStringLiteral("1"), QStringLiteral("0")}},
            {QStringLiteral("folder page"), {QStringLiteral("1 1/0"), QStringLiteral("0 1/0")}},
            {QStringLiteral("folders"), {QStringLiteral("1"), QStringLiteral("0")}},
            {QStringLiteral("stations"), {QStringLiteral("1 stored 1"), QStringLiteral("0 stored 0")}},
            {QStringLiteral("prices"), {QStringLiteral("1"), QStringLiteral("0")}},
            {QStringLiteral("purchase"), {QStringLiteral("ok 1"), QStringLiteral(" 0")}},
            {QStringLiteral("statistics"), {QStringLiteral("3 1"), QStringLiteral(" 0")}},
            {QStringLiteral("segments"), {QStringLiteral("1"), QStringLiteral("0")}},
            {QStringLiteral("comments"), {QStringLiteral("1"), QStringLiteral("null")}},
            {QStringLiteral("trial songs"), {QStringLiteral("1"), QStringLiteral("0")}},
        };
        // An empty body read with success: what an answer without records gives.
        const QMap<QString, QString> emptyBody = {
            {QStringLiteral("comments"), QStringLiteral("0")},
        };
        // Twelve readers with five outcomes each make 60 rows. A new reader needs an entry in
        // readers() and one here under the same name, because the name is the only link between
        // the two.
        for (const auto &row : table) {
            const QByteArray name = row.first.toUtf8();
            QTest::newRow(name + ": answered") << row.first << int(FakeService::None) << 0 << row.second.first;
            // The body sent with status 500 is the same good answer as in the first row, so a
            // reader that ignored the status would give the good result and fail here.
            QTest::newRow(name + ": error status with a body") << row.first << int(FakeService::Status) << 500 << row.second.second;
            QTest::newRow(name + ": time-out") << row.first << int(FakeService::Hang) << 0 << row.second.second;
            QTest::newRow(name + ": refused") << row.first << int(FakeService::Refuse) << 0 << row.second.second;
            // Only the comments reader departs from its failure result: an answer without records
            // gives it an empty map, "0", while a failed request gives no map, "null". For all the
            // others the failure text is the default.
            QTest::newRow(name + ": empty body") << row.first << -1 << 0 << emptyBody.value(row.first, row.second.second);
        }
    }
    void failures()
    {
        QFETCH(QString, reader);
        QFETCH(int, failure);
        QFETCH(int, param);
        QFETCH(QString, expected);
        const Reader r = readers().value(reader);
        const QString path = ServiceTest::pathOf(r.address);
        // The route is set in either case, so a negative value yields a successful answer with
        // nothing in it, not a missing page.
        m_service.setRoute(path, failure < 0 ? QByteArray() : kAnswer);
        if (failure > 0)
            m_service.setFailure(path, FakeService::Failure(failure), param);
        QCOMPARE(r.run(r.address), expected);
    }

    // Several readers at once on pool threads, each answered with its own
    // document at its own pace: every one gets exactly its own answer.
    void concurrentReadersStayIndependent()
    {
        // How many jobs really overlap depends on the size of the thread pool; the expected
        // answers do not.
        const int jobs = 8;
        QList<QFuture<QString>> futures;
        for (int i = 0; i < jobs; ++i) {
            // A path of its own per job keeps the routes and the delays apart.
            const QString path = QStringLiteral("/concurrent/%1.xml").arg(i);
            // arg() replaces every %1, so the document of job 3 carries 3 in its ZJID and in both
            // of its IDs. A mixed-up answer shows at once.
            m_service.setRoute(path, QStringLiteral("<r><CATALOG><ZJID>%1</ZJID><backValue>1</backValue></CATALOG>"
                                                    "<PLANT><ID>%1</ID></PLANT><PLANT><ID>%1</ID></PLANT></r>")
                                         .arg(i)
                                         .toUtf8());
            // The delays run backwards, from 400 ms for job 0 down to 50 ms for job 7. Jobs
            // started later tend to be answered first, which would expose answers matched by
            // order.
            m_service.setFailure(path, FakeService::Delay, 50 * (jobs - i));
            const QString address = m_service.baseUrl() + path;
            // Address and number are captured by value, because both change or go out of scope
            // while the job is still waiting to run.
            futures << QtConcurrent::run([address, i] {
                // Odd jobs read one record and even jobs a list, so two kinds of reader work at
                // the same time.
                if (i % 2) {
                    QScopedPointer<Entity_Result> r(parser_collect_action().startParser(address));
                    return r ? r->ZJID : QStringLiteral("null");
                }
                parser_collect_music reader;
                QList<Entity_Music *> *list = reader.startParser(address);
                QStringList ids;
                // The list can be used without a null check: the folder page rows above show that
                // this reader gives an empty list even on failure.
                for (const Entity_Music *m : *list)
                    ids << m->musickey;
                qDeleteAll(*list);
                delete list;
                return ids.join(QLatin1Char(','));
            });
        }
        // result() waits for its job, so the answers are checked in job order whatever order they
        // arrived in. Job 4 must give "4,4" and job 5 just "5".
        for (int i = 0; i < jobs; ++i)
            QCOMPARE(futures[i].result(), i % 2 ? QString::number(i) : QStringLiteral("%1,%1").arg(i));
    }

private:
    // Members are destroyed in reverse order: the store goes first and the temporary directory
    // last, after everything that may still use files in it.
    QTemporaryDir m_home;
    FakeService m_service;
    QScopedPointer<DatabaseManager> m_store;
};

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_ReaderFailures)
#include "tst_readerfailures.moc"
