// The page messages as the service's pages write them: bare objects wrapped
// into an array, the Latin-1 step, members by key with their three readings,
// and the folder record that is cut rather than parsed.

#include <QtTest>

#include "playback/entity_music.h"
#include "service/pagemessage.h"

#include <memory>

class tst_PageMessage : public QObject
{
    Q_OBJECT

private slots:
    void musicRecords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("count");
        // Fields of the last record: id|name|path|time|size|uploader|class|home|likes|dislikes
        QTest::addColumn<QString>("last");

        QTest::newRow("one object without brackets")
            << QStringLiteral(R"({"a":"12","b":"Mix","c":"/mp3/x.mp3","d":"04:10","e":"9.1M","f":"dj","g":"3","h":"77","i":"5","j":"1"})")
            << true << 1 << QStringLiteral("12|Mix|/mp3/x.mp3|04:10|9.1M|dj|3|77|5|1");
        QTest::newRow("several objects in order")
            << QStringLiteral(R"({"a":"1","b":"one"},{"a":"2","b":"two"},{"a":"3","b":"three"})")
            << true << 3 << QStringLiteral("3|three||||||||");
        QTest::newRow("an array is one element that is not an object")
            << QStringLiteral(R"([{"a":"1","b":"one"},{"a":"2"}])") << true << 1 << QStringLiteral("0|||||||||");
        QTest::newRow("a bare number is not an object") << QStringLiteral("42") << true << 1
                                                         << QStringLiteral("0|||||||||");
        QTest::newRow("missing keys read empty") << QStringLiteral(R"({"b":"only a name"})") << true << 1
                                                 << QStringLiteral("0|only a name||||||||");
        QTest::newRow("non-numeric id gives 0") << QStringLiteral(R"({"a":"12x"})") << true << 1
                                                << QStringLiteral("0|||||||||");
        QTest::newRow("fractional id gives 0") << QStringLiteral(R"({"a":12.5})") << true << 1
                                               << QStringLiteral("0|||||||||");
        QTest::newRow("id and counts given as numbers") << QStringLiteral(R"({"a":12,"i":5,"j":0})") << true << 1
                                                        << QStringLiteral("12||||||||5|0");
        QTest::newRow("percent-encoded UTF-8")
            << QStringLiteral(R"({"a":"7","b":"%E6%B5%8B%E8%AF%95","c":"%2Fmp3%2Fx.mp3","d":"04%3A10","f":"%E5%BC%A0"})")
            << true << 1 << QStringLiteral("7|测试|/mp3/x.mp3|04:10||张||||");
        QTest::newRow("raw non-Latin-1 text becomes question marks")
            << QStringLiteral(R"({"a":"7","b":"测试"})") << true << 1 << QStringLiteral("7|??||||||||");
        QTest::newRow("raw Latin-1 text survives") << QStringLiteral(R"({"a":"7","g":"é"})") << true << 1
                                                   << QStringLiteral("7||||||é|||");
        QTest::newRow("class and counts are not decoded")
            << QStringLiteral(R"({"g":"%41","i":"%31","j":"%32"})") << true << 1
            << QStringLiteral("0||||||%41||%31|%32");
        QTest::newRow("empty text is an empty list") << QString() << true << 0 << QString();
        QTest::newRow("invalid JSON fails") << QStringLiteral(R"({"a":"1")") << false << 0 << QString();
        QTest::newRow("a trailing comma fails") << QStringLiteral(R"({"a":"1"},)") << false << 0 << QString();
        QTest::newRow("bare words fail") << QStringLiteral("hello") << false << 0 << QString();
    }
    void musicRecords()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, count);
        QFETCH(QString, last);

        bool parsed = !ok;
        const QList<PageMessage::Record> records = PageMessage::parse(text, &parsed);
        QCOMPARE(parsed, ok);
        QCOMPARE(records.size(), count);
        if (count == 0)
            return;
        std::unique_ptr<Entity_Music> music(PageMessage::musicFromRecord(records.last()));
        const QStringList fields{QString::number(music->musicid), music->name, music->upload_url, music->playtime,
                                 music->filesize, music->uploadhy, music->TuiJian, music->HYhomeID, music->ding,
                                 music->cai};
        QCOMPARE(fields.join(QLatin1Char('|')), last);
        QCOMPARE(music->MusicType, 0);
        QVERIFY(music->downdjbi.isEmpty());
        QVERIFY(music->djname.isEmpty());
    }

    void folderRecordIsCutNotParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folderId");
        QTest::newRow("prefix, id, suffix") << QStringLiteral("{\"a\": \"12\"}") << QStringLiteral("12");
        QTest::newRow("no blank after the colon keeps the prefix")
            << QStringLiteral("{\"a\":\"12\"}") << QStringLiteral("{\"a\":\"12");
        QTest::newRow("every occurrence goes") << QStringLiteral("{\"a\": \"{\"a\": \"3\"}\"}") << QStringLiteral("3");
        QTest::newRow("plain text stays") << QStringLiteral("99") << QStringLiteral("99");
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

QTEST_GUILESS_MAIN(tst_PageMessage)
#include "tst_pagemessage.moc"
