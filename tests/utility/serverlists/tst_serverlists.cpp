/*
 * Checks how GlobalVariables chooses a media server by id and builds play and download addresses
 * from it. A server record holds an id range and a host; lists of such records are installed with
 * replaceServerLists() or, while the high play list is empty, from the built-in table. init()
 * empties the lists and resets the settings record before each row, because both are global state
 * that the address functions read and partly change. The last test replaces the lists from a
 * second thread while the test thread keeps looking up servers.
 */
#include <QAtomicInt>
#include <QtConcurrent>
#include <QtTest>

#include "../../racechecktestmain.h"
#include "utility/entity_server.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

using ServerList = QList<Entity_Server *>;

namespace {

// Both ends of the range belong to it. The host becomes the start of the address, so short texts
// such as "L1/" are enough to show which record answered.
Entity_Server *server(int min, int max, const QString &name)
{
    auto *s = new Entity_Server;
    s->min_n = min;
    s->max_n = max;
    s->key_name = name;
    return s;
}

ServerList *list(std::initializer_list<Entity_Server *> servers)
{
    return new ServerList(servers);
}

// The five positions are low play, high play, the two plain-host lists and high download. With the
// play lists empty, the next getter call may install the built-in table.
void clearLists()
{
    GlobalVariables::replaceServerLists(nullptr, nullptr, nullptr, nullptr, nullptr);
}

QString builtin(GlobalVariables::ServerListKind kind, int entry)
{
    return GlobalVariables::builtinMediaHosts(kind).value(entry - 1);
}

} // namespace

class tst_ServerLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void builtinTable();
    void builtinLookup_data();
    void builtinLookup();
    void insertOnlyWhenHighPlayListEmpty();
    void storedRowsFirstMatchWins();
    void invertedRangeNeverMatches();

    void playAddress_data();
    void playAddress();
    void playAddressMissKeepsQuality();
    void downloadAddress_data();
    void downloadAddress();
    void plainHostAddresses_data();
    void plainHostAddresses();
    void lowListEmptyHighFull();

    void acceptableServerAddress_data();
    void acceptableServerAddress();

    void lookupsDuringRebuilds();

private:
    Entity_Setting m_setting;
};

void tst_ServerLists::initTestCase()
{
    // The variable must be gone before initServiceAddresses() runs, so that an address set in the
    // caller's environment has no effect.
    qunsetenv("SONVI_SERVICE_BASE");
    QStandardPaths::setTestModeEnabled(true);
    GlobalVariables::initServiceAddresses();
    GlobalVariables::systemSetting = &m_setting;
}

void tst_ServerLists::init()
{
    m_setting = Entity_Setting();
    m_setting.playing_music_type = QStringLiteral("64k");
    m_setting.current_music_type = QStringLiteral("64k");
    clearLists();
}

void tst_ServerLists::builtinTable()
{
    QVERIFY(GlobalVariables::InsertServerPath());
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 17);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighPlay), 23);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighDownload), 23);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowNoLink), 0);
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::HighNoLink), 0);

    // Every entry has a host of its own, written out in full.
    QSet<QString> hosts;
    for (auto kind : {GlobalVariables::LowPlay, GlobalVariables::HighPlay, GlobalVariables::HighDownload}) {
        for (const QString &host : GlobalVariables::builtinMediaHosts(kind)) {
            QVERIFY2(host.startsWith(QLatin1String("http://")) && host.endsWith(QLatin1String(":8080/")), qPrintable(host));
            hosts.insert(host);
        }
    }
    // 17 + 23 + 23 = 63, so a host used twice, within or across the lists, would make the set
    // smaller.
    QCOMPARE(hosts.size(), 63);
}

// Many ids sit next to a range border: the first low range ends at 97160 and the next starts at
// 97161, so a gap, an overlap or an exclusive end would show.
void tst_ServerLists::builtinLookup_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("entry"); // 1-based; 0 means no server

    QTest::newRow("low 0") << int(GlobalVariables::LowPlay) << Q_INT64_C(0) << 1;
    QTest::newRow("low 97160") << int(GlobalVariables::LowPlay) << Q_INT64_C(97160) << 1;
    QTest::newRow("low 97161") << int(GlobalVariables::LowPlay) << Q_INT64_C(97161) << 2;
    QTest::newRow("low 123781") << int(GlobalVariables::LowPlay) << Q_INT64_C(123781) << 4;
    QTest::newRow("low 123782") << int(GlobalVariables::LowPlay) << Q_INT64_C(123782) << 5;
    QTest::newRow("low 999999") << int(GlobalVariables::LowPlay) << Q_INT64_C(999999) << 17;
    QTest::newRow("low 1000000") << int(GlobalVariables::LowPlay) << Q_INT64_C(1000000) << 0;
    QTest::newRow("low -1") << int(GlobalVariables::LowPlay) << Q_INT64_C(-1) << 0;
    QTest::newRow("high 57672") << int(GlobalVariables::HighPlay) << Q_INT64_C(57672) << 1;
    QTest::newRow("high 57673") << int(GlobalVariables::HighPlay) << Q_INT64_C(57673) << 2;
    QTest::newRow("high 999999") << int(GlobalVariables::HighPlay) << Q_INT64_C(999999) << 23;
    QTest::newRow("high 1000000") << int(GlobalVariables::HighPlay) << Q_INT64_C(1000000) << 0;
    QTest::newRow("high -1") << int(GlobalVariables::HighPlay) << Q_INT64_C(-1) << 0;
    QTest::newRow("download 57673") << int(GlobalVariables::HighDownload) << Q_INT64_C(57673) << 2;
    QTest::newRow("download 999999") << int(GlobalVariables::HighDownload) << Q_INT64_C(999999) << 23;
    // Service ids run past 32 bits: an id that only its low bits would put
    // into a range is served by no server.
    QTest::newRow("low 2^32") << int(GlobalVariables::LowPlay) << Q_INT64_C(4294967296) << 0;
    // Cut to 32 bits, 4294967296 becomes 0 and would find entry 1, and 4295024969 becomes 57673
    // and would find entry 2. The comparison therefore needs the full 64 bits.
    QTest::newRow("high 2^32 + 57673") << int(GlobalVariables::HighPlay) << Q_INT64_C(4295024969) << 0;
    QTest::newRow("download -1") << int(GlobalVariables::HighDownload) << Q_INT64_C(-1) << 0;
}

void tst_ServerLists::builtinLookup()
{
    QFETCH(int, kind);
    QFETCH(qint64, id);
    QFETCH(int, entry);
    GlobalVariables::InsertServerPath();
    const auto k = GlobalVariables::ServerListKind(kind);
    const QString expected = entry ? builtin(k, entry) : QString();
    QCOMPARE(GlobalVariables::lookupServer(k, id), expected);
}

void tst_ServerLists::insertOnlyWhenHighPlayListEmpty()
{
    // The low play list is empty but the high one is not. That is enough to make
    // InsertServerPath() return false and leave the low list as it is.
    GlobalVariables::replaceServerLists(list({}), list({server(0, 10, "high/")}), nullptr, nullptr, nullptr);
    QVERIFY(!GlobalVariables::InsertServerPath());
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 0);
    QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 5), QString());

    // The getters fall back only while a play list is empty, and the
    // fallback itself looks at the high play list alone.
    QCOMPARE(GlobalVariables::getLowServerPath(5), QString());
    QCOMPARE(GlobalVariables::getHighServerPath(5), QStringLiteral("high/"));

    // With the high list empty too, the getter installs the table itself; id 97161 is the first of
    // the second low range.
    clearLists();
    QCOMPARE(GlobalVariables::getLowServerPath(97161), builtin(GlobalVariables::LowPlay, 2));
}

// The ranges share ids 50 to 100. Id 75 lies in both and gets the earlier record, so the order of
// the rows decides; 150 lies only in the second.
void tst_ServerLists::storedRowsFirstMatchWins()
{
    GlobalVariables::replaceServerLists(
        list({server(0, 100, "first/"), server(50, 200, "second/")}),
        list({server(0, 999999, "h/")}), nullptr, nullptr, nullptr);
    QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 75), QStringLiteral("first/"));
    QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, 150), QStringLiteral("second/"));
}

// No id can be at least 500 and at most 100 at once. A lookup that swapped the limits would be
// caught at 100, 300 and 500.
void tst_ServerLists::invertedRangeNeverMatches()
{
    GlobalVariables::replaceServerLists(list({server(500, 100, "x/")}), nullptr, nullptr, nullptr, nullptr);
    for (int id : {100, 300, 500, 0})
        QCOMPARE(GlobalVariables::lookupServer(GlobalVariables::LowPlay, id), QString());
}

// The host prefix in expected shows which list and range answered; currentType is the quality that
// must be recorded afterwards. Anything but the exact text "320k" is played as "64k".
void tst_ServerLists::playAddress_data()
{
    QTest::addColumn<QString>("playingType");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("currentType");

    QTest::newRow("64k") << "64k" << 97161 << "a/b.mp3" << "L2/a/b.mp3" << "64k";
    QTest::newRow("320k") << "320k" << 57673 << "a/b.mp3" << "H2/a/b.mp3" << "320k";
    QTest::newRow("320K is not 320k") << "320K" << 97161 << "x.mp3" << "L2/x.mp3" << "64k";
    QTest::newRow("empty choice plays low") << "" << 0 << "x.mp3" << "L1/x.mp3" << "64k";
    QTest::newRow("two plus signs") << "64k" << 5 << "DJ+mix+2.mp3" << "L1/DJ%20mix%202.mp3" << "64k";
}

void tst_ServerLists::playAddress()
{
    QFETCH(QString, playingType);
    QFETCH(int, id);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QFETCH(QString, currentType);

    GlobalVariables::replaceServerLists(
        list({server(0, 97160, "L1/"), server(97161, 105558, "L2/")}),
        list({server(0, 57672, "H1/"), server(57673, 67974, "H2/")}), nullptr, nullptr, nullptr);
    m_setting.playing_music_type = playingType;
    // "flac" is neither possible result, so a missing write is noticed. It is set again before the
    // second function, which could otherwise pass on the value left by the first.
    m_setting.current_music_type = QStringLiteral("flac");
    QCOMPARE(GlobalVariables::getActualPlayUrl(path, id), expected);
    QCOMPARE(m_setting.current_music_type, currentType);
    m_setting.current_music_type = QStringLiteral("flac");
    QCOMPARE(GlobalVariables::getActualPlayUrl_X(path, id), expected);
    QCOMPARE(m_setting.current_music_type, currentType);
}

void tst_ServerLists::playAddressMissKeepsQuality()
{
    // A high request outside every high range gives nothing, even though a
    // low server would serve the id.
    GlobalVariables::replaceServerLists(list({server(0, 999999, "L/")}), list({server(0, 10, "H/")}),
                                        nullptr, nullptr, nullptr);
    m_setting.playing_music_type = QStringLiteral("320k");
    m_setting.current_music_type = QStringLiteral("64k");
    QCOMPARE(GlobalVariables::getActualPlayUrl(QStringLiteral("x.mp3"), 500), QString());
    // The quality is recorded only when a server was found, so "320k" must not appear here.
    QCOMPARE(m_setting.current_music_type, QStringLiteral("64k"));
}

void tst_ServerLists::downloadAddress_data()
{
    QTest::addColumn<int>("quality");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quality 1 uses the high download list") << 1 << "D/a%20b.mp3";
    QTest::newRow("quality 0 uses the low play list") << 0 << "L/a%20b.mp3";
    QTest::newRow("quality 2 is low") << 2 << "L/a%20b.mp3";
    QTest::newRow("quality -1 is low") << -1 << "L/a%20b.mp3";
}

void tst_ServerLists::downloadAddress()
{
    QFETCH(int, quality);
    QFETCH(QString, expected);
    // Each list has its own host, so the result shows that high downloads do not use the high play
    // list "H/".
    GlobalVariables::replaceServerLists(list({server(0, 999999, "L/")}), list({server(0, 999999, "H/")}),
                                        nullptr, nullptr, list({server(0, 999999, "D/")}));
    m_setting.current_music_type = QStringLiteral("flac");
    QCOMPARE(GlobalVariables::getDownloadUrl(QStringLiteral("a+b.mp3"), quality, 7), expected);
    QCOMPARE(GlobalVariables::getDownloadUrl_X(QStringLiteral("a+b.mp3"), quality, 7), expected);
    // Downloads leave the recorded play quality alone, unlike the play functions.
    QCOMPARE(m_setting.current_music_type, QStringLiteral("flac"));
}

void tst_ServerLists::plainHostAddresses_data()
{
    QTest::addColumn<QString>("keyName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bare host gets scheme and slash") << "m1.example" << "http://m1.example/x%20y.mp3";
    QTest::newRow("full address is used as it is") << "http://m2.example/dj/" << "http://m2.example/dj/x%20y.mp3";
    QTest::newRow("https address keeps its scheme") << "https://cdn.example/dj/" << "https://cdn.example/dj/x%20y.mp3";
    QTest::newRow("scheme in capitals keeps it") << "HTTPS://cdn.example/" << "HTTPS://cdn.example/x%20y.mp3";
}

void tst_ServerLists::plainHostAddresses()
{
    QFETCH(QString, keyName);
    QFETCH(QString, expected);
    const QString path = QStringLiteral("x+y.mp3");

    // No fallback for the plain-host lists.
    QCOMPARE(GlobalVariables::getActualPlayUrl_NoEncry(path, 5), QString());

    GlobalVariables::replaceServerLists(nullptr, nullptr, list({server(0, 100, keyName)}),
                                        list({server(0, 100, keyName)}), nullptr);
    m_setting.playing_music_type = QStringLiteral("64k");
    QCOMPARE(GlobalVariables::getActualPlayUrl_NoEncry(path, 5), expected);
    m_setting.playing_music_type = QStringLiteral("320k");
    QCOMPARE(GlobalVariables::getActualPlayUrl_NoEncry(path, 5), expected);
    for (int quality : {0, 1})
        QCOMPARE(GlobalVariables::getDownloadUrl_NoEncry(path, quality, 5), expected);
    QCOMPARE(GlobalVariables::getDownloadUrl_NoEncry(path, 1, 101), QString());
    QVERIFY(expected.startsWith(GlobalVariables::getLowServerPath_NoEncry(5)));
    QVERIFY(expected.startsWith(GlobalVariables::getHighServerPath_NoEncry(5)));
}

// A low request does not move over to the high list, and the filled high list keeps the built-in
// table out, so the address stays empty.
void tst_ServerLists::lowListEmptyHighFull()
{
    GlobalVariables::replaceServerLists(list({}), list({server(0, 999999, "H/")}), nullptr, nullptr, nullptr);
    m_setting.playing_music_type = QStringLiteral("64k");
    QCOMPARE(GlobalVariables::getActualPlayUrl(QStringLiteral("x"), 5), QString());
    QCOMPARE(GlobalVariables::serverListSize(GlobalVariables::LowPlay), 0);
    m_setting.playing_music_type = QStringLiteral("320k");
    QCOMPARE(GlobalVariables::getActualPlayUrl(QStringLiteral("x"), 5), QStringLiteral("H/x"));
}

// Accepted are http and https addresses and bare hosts with an optional port. A query is refused:
// a file path appended to it would land inside the query.
void tst_ServerLists::acceptableServerAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("ok");
    QTest::newRow("http base") << "http://m1.example.com:8080/" << true;
    QTest::newRow("https base with path") << "https://cdn.example.com/dj/" << true;
    QTest::newRow("bare host") << "m1.example.com" << true;
    QTest::newRow("bare host with port") << "10.0.0.5:8080" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("file scheme") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    QTest::newRow("credentials") << "http://user:pw@m1.example.com/" << false;
    QTest::newRow("query") << "http://m1.example.com/?x=1" << false;
    QTest::newRow("blank inside") << "http://m1 example.com/" << false;
    QTest::newRow("path as host") << "../../secret" << false;
    QTest::newRow("undeciphered noise") << QString::fromUtf8("\xe2\x82\xac\x01garbage") << false;
}

void tst_ServerLists::acceptableServerAddress()
{
    QFETCH(QString, address);
    QFETCH(bool, ok);
    QCOMPARE(GlobalVariables::isAcceptableServerAddress(address), ok);
}

void tst_ServerLists::lookupsDuringRebuilds()
{
    // The loader replaces the lists from a pool thread while the GUI thread
    // builds addresses: a lookup must always see one whole list, old or new.
    QAtomicInt stop(0);
    QFuture<int> rebuilds = QtConcurrent::run([&stop] {
        int rounds = 0;
        while (!stop.loadAcquire()) {
            auto *low = new ServerList;
            auto *high = new ServerList;
            // Entry i covers i * 1000 to i * 1000 + 999, so the right host for an id can be
            // computed: 12345 belongs to "L12/" and "H12/". A mixed-up list would give a different
            // number.
            for (int i = 0; i < 40; ++i) {
                low->append(server(i * 1000, i * 1000 + 999, QStringLiteral("L%1/").arg(i)));
                high->append(server(i * 1000, i * 1000 + 999, QStringLiteral("H%1/").arg(i)));
            }
            GlobalVariables::replaceServerLists(low, high, new ServerList, new ServerList, new ServerList);
            // Every seventh round also empties the lists, so that the getter on the other thread
            // can meet empty lists and install the built-in table.
            if (++rounds % 7 == 0)
                GlobalVariables::replaceServerLists(nullptr, nullptr, nullptr, nullptr, nullptr);
        }
        return rounds;
    });

    int checked = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1500) {
        // 7919 shares no factor with 40000, so the ids jump across the ranges and repeat only
        // after 40000 steps; step 6 gives 47514 % 40000 = 7514. The product is computed in 64 bits
        // because an int would overflow after step 271181.
        const int id = static_cast<int>((qint64(checked) * 7919) % 40000);
        const QString low = GlobalVariables::lookupServer(GlobalVariables::LowPlay, id);
        const QString high = GlobalVariables::lookupServer(GlobalVariables::HighPlay, id);
        // Either the stress lists (exact entry), an emptied list, or the
        // built-in fallback that a builder may have installed meanwhile.
        if (low.startsWith(QLatin1Char('L')))
            QCOMPARE(low, QStringLiteral("L%1/").arg(id / 1000));
        if (high.startsWith(QLatin1Char('H')))
            QCOMPARE(high, QStringLiteral("H%1/").arg(id / 1000));
        // This getter can install the built-in table, which makes the test thread a writer of the
        // lists as well. Stress hosts and built-in ones both end in "/", so an address that was
        // found ends in "/t.mp3".
        const QString url = GlobalVariables::getActualPlayUrl_X(QStringLiteral("t.mp3"), id);
        QVERIFY(url.isEmpty() || url.endsWith(QLatin1String("/t.mp3")));
        ++checked;
    }
    // result() below waits for the worker, so the flag must be set first or the test would not
    // end.
    stop.storeRelease(1);
    // More than 10 rounds include at least one emptying, in round 7; both counts guard against a
    // run in which one thread hardly worked.
    QVERIFY(rebuilds.result() > 10);
    QVERIFY(checked > 100);
}

SONVI_RACE_CHECKED_GUILESS_MAIN(tst_ServerLists)
#include "tst_serverlists.moc"
