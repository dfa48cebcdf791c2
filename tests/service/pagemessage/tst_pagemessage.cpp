// The page messages as the service's pages write them: bare objects wrapped
// into an array, the Latin-1 step, members by key with their three readings,
// the tracks a page may hand over and the bounds on them, and the folder
// record that is cut rather than parsed.

#include <QtTest>

#include "playback/entity_music.h"
#include "service/pagemessage.h"

#include <memory>

// Runs the page-message helpers directly on literal texts, with no service and no database. Qt
// Test calls each slot once per row of the slot named like it with _data, so a new case is usually
// one more row. Track messages take two steps: parse() splits the text into records or fails as a
// whole, then musicFromRecord() turns one record into a track or refuses it alone. The other slots
// check the readings of a single member, the cutting of a folder record and the decoding of stored
// text. No state is shared between the cases.
class tst_PageMessage : public QObject
{
    Q_OBJECT

private slots:
    // "ok" and "count" describe what parse() gives, "last" what musicFromRecord() makes of the
    // final record. The two differ for a bad record in sound JSON: it still counts, and just that
    // track is refused. Rows with count 0 leave "last" empty because it is not looked at.
    void musicRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        // Fields of the last record: id|name|path|time|size|uploader|class|home|likes|dislikes,
        // or "refused" when it gives no track.
        QTest::addColumn<QString>("last");

        QTest::newRow("one object without brackets")
            << QStringLiteral(R"({"a":"12","b":"Mix","c":"/mp3/x.mp3","d":"04:10","e":"9.1M","f":"dj","g":"3","h":"77","i":"5","j":"1"})")
            << true << 1 << QStringLiteral("12|Mix|/mp3/x.mp3|04:10|9.1M|dj|3|77|5|1");
        // The count shows that no object was lost, and the last one being track 3 shows that the
        // order was kept. Ten fields need nine bars, so the seven that stay empty after the path
        // end the text with seven bars.
        QTest::newRow("several objects in order")
            << QStringLiteral(R"({"a":"1","b":"one","c":"/1"},{"a":"2","b":"two","c":"/2"},{"a":"3","b":"three","c":"/3"})")
            << true << 3 << QStringLiteral("3|three|/3|||||||");
        // JSON numbers come out as their decimal text, and a zero stays "0" instead of turning
        // into an empty field.
        QTest::newRow("id and counts given as numbers") << QStringLiteral(R"({"a":12,"c":"/x","i":5,"j":0})") << true
                                                        << 1 << QStringLiteral("12||/x||||||5|0");
        // The six escaped bytes of "b" are the UTF-8 form of two characters, %2F is a slash and
        // %3A a colon. Name, path, time and uploader are thus decoded after parsing.
        QTest::newRow("percent-encoded UTF-8")
            << QStringLiteral(R"({"a":"7","b":"%E6%B5%8B%E8%AF%95","c":"%2Fmp3%2Fx.mp3","d":"04%3A10","f":"%E5%BC%A0"})")
            << true << 1 << QStringLiteral("7|测试|/mp3/x.mp3|04:10||张||||");
        // Each of the two characters lies above U+00FF and has no Latin-1 byte, so each becomes
        // one question mark. The record itself stays valid.
        QTest::newRow("raw non-Latin-1 text becomes question marks")
            << QStringLiteral(R"({"a":"7","b":"测试","c":"/x"})") << true << 1 << QStringLiteral("7|??|/x|||||||");
        // The letter is U+00E9 and fits into one Latin-1 byte, so it comes back unchanged.
        QTest::newRow("raw Latin-1 text survives") << QStringLiteral(R"({"a":"7","c":"/x","g":"é"})") << true << 1
                                                   << QStringLiteral("7||/x||||é|||");
        // The keys g, i and j are taken as written: %41 must not become "A", nor %31 the digit 1.
        QTest::newRow("class and counts are not decoded")
            << QStringLiteral(R"({"a":"7","c":"/x","g":"%41","i":"%31","j":"%32"})") << true << 1
            << QStringLiteral("7||/x||||%41||%31|%32");
        // No text at all counts as success, so a caller can tell an empty list from a broken
        // message by the flag alone.
        QTest::newRow("empty text is an empty list") << QString() << true << 0 << QString();
        QTest::newRow("invalid JSON fails") << QStringLiteral(R"({"a":"1")") << false << 0 << QString();
        // Once wrapped, the text ends in a comma before the closing bracket, which JSON does not
        // allow.
        QTest::newRow("a trailing comma fails") << QStringLiteral(R"({"a":"1"},)") << false << 0 << QString();
        QTest::newRow("bare words fail") << QStringLiteral("hello") << false << 0 << QString();

        // A track must say which it is: the id keys it in every list.
        QTest::newRow("an array is one element that is not an object")
            << QStringLiteral(R"([{"a":"1","c":"/x"}])") << true << 1 << QStringLiteral("refused");
        // Wrapped into an array, 42 is valid JSON with one element, so parse() succeeds and the
        // refusal comes from musicFromRecord().
        QTest::newRow("a bare number is not an object") << QStringLiteral("42") << true << 1
                                                         << QStringLiteral("refused");
        QTest::newRow("no id") << QStringLiteral(R"({"b":"only a name","c":"/x"})") << true << 1
                               << QStringLiteral("refused");
        // The digits in front do not count: "12x" must not be read as 12.
        QTest::newRow("non-numeric id") << QStringLiteral(R"({"a":"12x","c":"/x"})") << true << 1
                                        << QStringLiteral("refused");
        // A fraction is refused and not rounded or cut to 12.
        QTest::newRow("fractional id") << QStringLiteral(R"({"a":12.5,"c":"/x"})") << true << 1
                                       << QStringLiteral("refused");
        // Zero is also what number() gives for a missing or unreadable member, so it cannot stand
        // for a track.
        QTest::newRow("zero id") << QStringLiteral(R"({"a":"0","c":"/x"})") << true << 1 << QStringLiteral("refused");
        QTest::newRow("negative id") << QStringLiteral(R"({"a":"-3","c":"/x"})") << true << 1
                                     << QStringLiteral("refused");
        QTest::newRow("no play path: still a track to price by its id")
            << QStringLiteral(R"({"a":"12","b":"x"})") << true << 1 << QStringLiteral("12|x||||||||");

        // Bounds: on the text as it will be shown and stored (decoded), and on
        // the message before it is parsed.
        const auto track = [](const QString &name, const QString &path) {
            // The two-argument arg() fills both places in one pass. Percent escapes inside the
            // name, such as %E6%B5%8B, are therefore not searched for a place to put the path.
            return QStringLiteral(R"({"a":"5","b":"%1","c":"%2"})").arg(name, path);
        };
        // The length comes from the constant, so these rows follow the bound when it changes.
        const QString name256 = QString(PageMessage::kMaxNameLength, QLatin1Char('n'));
        QTest::newRow("a name at its bound") << track(name256, QStringLiteral("/x")) << true << 1
                                             << QStringLiteral("5|%1|/x|||||||").arg(name256);
        // One character more than the row before. Together the two rows fix the bound as
        // inclusive, and the count of 1 shows that parse() does not apply it.
        QTest::newRow("a name past its bound")
            << track(name256 + QLatin1Char('n'), QStringLiteral("/x")) << true << 1 << QStringLiteral("refused");
        // Nine written characters decode to one, so the record passes only if the bound counts the
        // decoded name.
        QTest::newRow("an encoded name at its bound, three times as long written")
            << track(QStringLiteral("%E6%B5%8B").repeated(PageMessage::kMaxNameLength), QStringLiteral("/x")) << true
            << 1 << QStringLiteral("5|%1|/x|||||||").arg(QStringLiteral("测").repeated(PageMessage::kMaxNameLength));
        // The leading slash brings the path to one character over its bound.
        QTest::newRow("a play path past its bound")
            << track(QStringLiteral("n"), QLatin1Char('/') + QString(PageMessage::kMaxAddressLength, QLatin1Char('p')))
            << true << 1 << QStringLiteral("refused");
        QTest::newRow("an uploader past its bound")
            << QStringLiteral(R"({"a":"5","c":"/x","f":"%1"})").arg(QString(PageMessage::kMaxNameLength + 1, QLatin1Char('u')))
            << true << 1 << QStringLiteral("refused");
        QTest::newRow("a play time past its bound")
            << QStringLiteral(R"({"a":"5","c":"/x","d":"%1"})").arg(QString(PageMessage::kMaxFieldLength + 1, QLatin1Char('9')))
            << true << 1 << QStringLiteral("refused");
        // Here parse() itself fails, with ok false and no records, unlike the overlong name above,
        // where just the track is refused.
        QTest::newRow("a title of two megabytes: the message is refused unread")
            << track(QString(2 * 1024 * 1024, QLatin1Char('t')), QStringLiteral("/x")) << false << 0 << QString();
        // Every record carries the id 5, since track() writes it fixed. The full count is thus
        // expected although the ids repeat; the number goes into the name and the path instead.
        QStringList many;
        for (int i = 1; i <= PageMessage::kMaxRecords; ++i)
            many << track(QString::number(i), QStringLiteral("/%1").arg(i));
        QTest::newRow("records up to the bound") << many.join(QLatin1Char(',')) << true << PageMessage::kMaxRecords
                                                 << QStringLiteral("5|%1|/%1|||||||").arg(PageMessage::kMaxRecords);
        // The row above already holds its own joined text, so growing the list now does not change
        // it.
        many << track(QStringLiteral("x"), QStringLiteral("/x"));
        QTest::newRow("one record more: the message is refused") << many.join(QLatin1Char(',')) << false << 0
                                                                 << QString();
    }
    void musicRecords()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, last);

        // Starting from the opposite of the expected value makes the comparison fail if parse()
        // leaves the flag unset.
        bool parsed = !ok;
        const QList<PageMessage::Record> records = PageMessage::parse(text, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(records.size(), count);
        // last() must not be called on an empty list.
        if (count == 0)
            return;
        // The caller owns the track. The smart pointer also frees it when a failed check leaves
        // the slot early.
        std::unique_ptr<Entity_Music> music(PageMessage::musicFromRecord(records.last()));
        if (last == QLatin1String("refused")) {
            QVERIFY(!music);
            return;
        }
        QVERIFY(music);
        // The order must match the one given in the data slot. Joining makes a null and an empty
        // string look alike, so the rows do not tell them apart.
        const QStringList fields{QString::number(music->musicid), music->name, music->upload_url, music->playtime,
                                 music->filesize, music->uploadhy, music->TuiJian, music->HYhomeID, music->ding,
                                 music->cai};
        QCOMPARE(fields.join(QLatin1Char('|')), last);
        // No key of the message feeds these three members; an accepted track keeps them at zero
        // and empty.
        QCOMPARE(music->MusicType, 0);
        QVERIFY(music->downdjbi.isEmpty());
        QVERIFY(music->djname.isEmpty());
    }

    // How a member reads, whatever record it is in.
    void memberReadings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<qint64>("asNumber");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("missing") << QStringLiteral(R"({"b":"x"})") << QString() << qint64(0) << QString();
        // Qt Test stores a plain literal as a QString, so it fits the column. The number must be
        // cast to qint64, because the type of a value has to match its column exactly.
        QTest::newRow("decimal text") << QStringLiteral(R"({"a":"12"})") << "12" << qint64(12) << "12";
        QTest::newRow("number") << QStringLiteral(R"({"a":12})") << "12" << qint64(12) << "12";
        QTest::newRow("not a number") << QStringLiteral(R"({"a":"12x"})") << "12x" << qint64(0) << "12x";
        // The text reading keeps "12.5", while the number reading gives 0 and not 12, as it does
        // for a missing member.
        QTest::newRow("fraction") << QStringLiteral(R"({"a":12.5})") << "12.5" << qint64(0) << "12.5";
        QTest::newRow("percent escapes") << QStringLiteral(R"({"a":"%E5%BC%A0"})") << "%E5%BC%A0" << qint64(0)
                                         << "张";
    }
    void memberReadings()
    {
        QFETCH(QString, text);
        QFETCH(QString, asText);
        QFETCH(qint64, asNumber);
        QFETCH(QString, decoded);
        bool ok = false;
        const QList<PageMessage::Record> records = PageMessage::parse(text, &ok);
        QVERIFY(ok);
        QCOMPARE(PageMessage::text(records.first(), QStringLiteral("a")), asText);
        QCOMPARE(PageMessage::number(records.first(), QStringLiteral("a")), asNumber);
        QCOMPARE(PageMessage::decoded(records.first(), QStringLiteral("a")), decoded);
    }

    void folderRecordIsCutNotParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folderId");
        QTest::newRow("prefix, id, suffix") << QStringLiteral("{\"a\": \"12\"}") << QStringLiteral("12");
        // The prefix is matched to the letter, blank included. Without the blank only the suffix
        // is removed, and the rest stays in the result.
        QTest::newRow("no blank after the colon keeps the prefix")
            << QStringLiteral("{\"a\":\"12\"}") << QStringLiteral("{\"a\":\"12");
        // This text is not valid JSON. Removing both prefixes and both suffixes leaves 3, which
        // shows that the cut is not limited to the first match.
        QTest::newRow("every occurrence goes") << QStringLiteral("{\"a\": \"{\"a\": \"3\"}\"}") << QStringLiteral("3");
        QTest::newRow("plain text stays") << QStringLiteral("99") << QStringLiteral("99");
        // One digit over the bound gives an empty id, not a shortened one that could name another
        // folder.
        QTest::newRow("an id past its bound is none")
            << QStringLiteral("{\"a\": \"%1\"}").arg(QString(PageMessage::kMaxFieldLength + 1, QLatin1Char('1')))
            << QString();
    }
    void folderRecordIsCutNotParsed()
    {
        QFETCH(QString, text);
        QFETCH(QString, folderId);
        QCOMPARE(PageMessage::folderIdFromRecord(text), folderId);
    }

    void storedTextsAsThePagesReceiveThem_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("answer");
        QTest::newRow("ordinary name") << QStringLiteral("dj_fan") << QStringLiteral("dj_fan");
        QTest::newRow("plain characters") << QStringLiteral("张三") << QStringLiteral("张三");
        QTest::newRow("percent escapes decoded") << QStringLiteral("%E5%BC%A0") << QStringLiteral("张");
        QTest::newRow("empty") << QString() << QString();
    }
    void storedTextsAsThePagesReceiveThem()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QCOMPARE(PageMessage::urlText(stored), answer);
    }
};

// Starts the slots with a core application and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_PageMessage)
#include "tst_pagemessage.moc"
