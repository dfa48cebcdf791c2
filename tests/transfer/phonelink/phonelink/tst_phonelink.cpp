// Pairing with the phone and who may talk to the link: only the phone that
// announced its own address pairs; while it is paired nobody else is
// listened to; "disconnect" from either side ends the pairing; a burst of
// connections never holds more than four open nor harms the paired
// transfer. Also the wire words, texts and header block on their own.

#include <QtTest>

#include "../phonetestsupport.h"
#include "transfer/phonelink/phoneprotocol.h"

using PhoneTest::World;
using PhoneTest::fileBytes;
using PhoneTest::header;
using PhoneTest::hello;

class tst_PhoneLink : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test, so one temporary home serves the whole run.
    // The folder is checked before use because a failed QVERIFY leaves the function at once.
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_home.isValid());
        DbTest::useHome(m_home);
    }

    void pairing_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QString>("model");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("free");
        QTest::newRow("own address") << hello() << true << "Pixel 7" << 16384.0 << 4096.0;
        QTest::newRow("encoded, word not second")
            << QByteArray("127.0.0.2%3Bx%3BMi%209%3B65536.5%3B512%3Btestconnect") << true << "Mi 9" << 65536.5 << 512.0;
        // An unusable size does not spoil the pairing: the phone is still accepted and the size is
        // stored as 0.
        QTest::newRow("figures that are no numbers") << hello(QStringLiteral("127.0.0.2"), QStringLiteral("M"), QStringLiteral("abc"), QStringLiteral(""))
                                                     << true << "M" << 0.0 << 0.0;
        QTest::newRow("figures not finite or negative") << hello(QStringLiteral("127.0.0.2"), QStringLiteral("M"), QStringLiteral("inf"), QStringLiteral("-5"))
                                                        << true << "M" << 0.0 << 0.0;
        // The limit itself is allowed: 3e9 lies above 2147483647 and becomes 0, while 2147483647
        // is kept as it is.
        QTest::newRow("figure over 2^31-1") << hello(QStringLiteral("127.0.0.2"), QStringLiteral("M"), QStringLiteral("3e9"), QStringLiteral("2147483647"))
                                            << true << "M" << 0.0 << 2147483647.0;
        QTest::newRow("another address") << hello(QStringLiteral("10.1.2.3")) << false << "" << 0.0 << 0.0;
        // The address and the word are both right here, but splitting at the semicolons gives four
        // fields against the six of the encoded row, so the message must not pair.
        QTest::newRow("four fields") << QByteArray("127.0.0.2;testconnect;Pixel;100") << false << "" << 0.0 << 0.0;
    }
    void pairing()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, paired);
        QFETCH(QString, model);
        QFETCH(double, total);
        QFETCH(double, free);
        World world;
        QVERIFY(world.ready());
        // The spy has to exist before the phone connects, or a quick pairing signal would be
        // missed.
        QSignalSpy connected(world.server.data(), &MusicFileSenderServer::signal_connect_to_mobile);
        const int id = world.phone.connectTo(world.server->listenPort());
        QVERIFY(id > 0);
        world.phone.send(id, message);
        if (paired) {
            QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connected"), 30000);
            QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));
        } else {
            // A refusal sends nothing that could be waited for, so the link gets a fixed 200 ms in
            // which a wrong answer or signal would show.
            QTest::qWait(200);
            QCOMPARE(connected.count(), 0);
            QCOMPARE(world.phone.received(id), QByteArray());
            QVERIFY(GlobalVariables::ip_mobile_address.isEmpty());
        }
        // These checks run for refused rows too, which expect an empty model and sizes of 0: a
        // refused message must leave none of its figures behind.
        QCOMPARE(GlobalVariables::mobile_model, model);
        QCOMPARE(GlobalVariables::mobile_hd_size, total);
        QCOMPARE(GlobalVariables::mobile_avahd_size, free);
    }

    // The phone's "disconnect" (or "disconnected") ends the pairing; a
    // closed connection does not.
    void phoneDisconnects_data()
    {
        QTest::addColumn<QByteArray>("word");
        QTest::newRow("disconnect") << QByteArray("disconnect");
        QTest::newRow("disconnected") << QByteArray("disconnected");
    }
    void phoneDisconnects()
    {
        QFETCH(QByteArray, word);
        World world;
        QVERIFY(world.ready());
        QSignalSpy gone(world.server.data(), &MusicFileSenderServer::signal_disconnect_to_mobile);
        const int first = world.pair();
        QVERIFY(first > 0);
        world.phone.close(first);
        // Gives the link time to notice the closed connection; without the wait the next check
        // could pass before the close had any effect.
        QTest::qWait(100);
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));
        // The pairing connection is closed by now, so the word travels on a new one from the
        // phone. The link must know the phone by its address, not by the connection it paired on.
        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, word);
        QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("disconnected"), 30000);
        QVERIFY(GlobalVariables::ip_mobile_address.isEmpty());
    }

    // Before any phone is paired, other hosts' connections do not push the
    // phone's out: a host that keeps connecting only replaces its own, and
    // up to four hosts are kept. The phone then pairs on its connection,
    // and the others are closed.
    void othersConnectingBeforePairing_data()
    {
        QTest::addColumn<QStringList>("strangers");   // one connection per entry
        QTest::addColumn<int>("strangersOpen");
        // Twenty connections from one host leave one open, since each replaces the one before;
        // three different hosts keep one each. With the phone's own connection the link then holds
        // 2 and 4.
        QTest::newRow("one host, 20 times") << QStringList(QVector<QString>(20, QStringLiteral("127.0.0.3")).toList()) << 1;
        QTest::newRow("three hosts") << QStringList{QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4"), QStringLiteral("127.0.0.5")}
                                     << 3;
    }
    void othersConnectingBeforePairing()
    {
        QFETCH(QStringList, strangers);
        QFETCH(int, strangersOpen);
        World world;
        QVERIFY(world.ready());
        const int id = world.phone.connectTo(world.server->listenPort());
        QVERIFY(id > 0);
        // The phone's connection must be taken first. That makes it the oldest, the one that
        // dropping by age would lose when the strangers arrive.
        QTRY_COMPARE(world.server->incomingCount(), 1);
        for (const QString &from : qAsConst(strangers))
            world.phone.burst(world.server->listenPort(), from, 1);
        // This counts connections made, including those replaced since: 20 in the first row, where
        // only 1 stays open.
        QTRY_COMPARE(world.phone.burstConnected(), strangers.size());
        // Every connection has been taken: the replaced ones are closed.
        QTRY_COMPARE(world.phone.burstOpen(), strangersOpen);
        QTRY_COMPARE(world.server->incomingCount(), strangersOpen + 1);

        world.phone.send(id, hello());
        QTRY_COMPARE(world.phone.received(id), QByteArray("connected"));
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));
        QTRY_COMPARE(world.phone.burstOpen(), 0);
        QCOMPARE(world.server->incomingCount(), 1);
    }

    // While paired, a second address is refused; after the pairing ends it
    // may pair.
    void secondAddress()
    {
        World world;
        QVERIFY(world.ready());
        QVERIFY(world.pair() > 0);
        const int stranger = world.phone.connectTo(world.server->listenPort(), QStringLiteral("127.0.0.3"));
        // The stranger may fail to connect at all, which is a refusal as well. If it does connect,
        // its hello must get no answer and its connection must be closed.
        if (stranger > 0) {
            world.phone.send(stranger, hello(QStringLiteral("127.0.0.3")));
            QTRY_VERIFY_WITH_TIMEOUT(!world.phone.isOpen(stranger), 30000);
            QCOMPARE(world.phone.received(stranger), QByteArray());
        }
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));

        const int id = world.phone.connectTo(world.server->listenPort());
        world.phone.send(id, "disconnect");
        QTRY_VERIFY_WITH_TIMEOUT(GlobalVariables::ip_mobile_address.isEmpty(), 30000);
        // The same address that was refused above now pairs, so the earlier refusal must leave no
        // lasting ban.
        QCOMPARE(world.pair(QStringLiteral("127.0.0.3")) > 0, true);
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.3"));
    }

    // Our own "disconnect": a fresh connection to the phone carrying exactly
    // the word, closed once it is out.
    void sendDisconnect()
    {
        World world;
        QVERIFY(world.ready());
        QVERIFY(world.pair() > 0);
        world.server->SendDisconnect();
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.incomingCount(), 1, 30000);
        // The bytes are compared only after the close, when no more can follow, so anything sent
        // after the word would fail the test too.
        QTRY_VERIFY_WITH_TIMEOUT(world.phone.incoming().at(0).closed, 30000);
        QCOMPARE(world.phone.incoming().at(0).bytes, QByteArray("disconnect"));
    }

    // 200 connections at once: at most four open at any moment, and the
    // paired phone's file arrives whole.
    void burst_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from a stranger") << QStringLiteral("127.0.0.3");
        QTest::newRow("from the phone's own address") << QStringLiteral("127.0.0.2");
    }
    void burst()
    {
        QFETCH(QString, from);
        World world;
        QVERIFY(world.ready());
        const int id = world.pair();
        QVERIFY(id > 0);
        const QByteArray content = fileBytes(400000);
        const QByteArray head = header(QStringLiteral("Burst"), QStringLiteral("burst.mp3"), QString::number(content.size()));
        world.phone.send(id, head);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheader"), 30000);
        const bool stranger = from != QLatin1String("127.0.0.2");
        // A stranger's burst must leave the phone's connection alone, so the file is split around
        // it: 100000 bytes before and 300000 after, on the same connection. A burst from the
        // phone's own address may replace that connection, so nothing is sent beforehand in that
        // row.
        if (stranger)
            world.phone.send(id, content.left(100000));
        world.phone.burst(world.server->listenPort(), from, 200);
        int most = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 1500) {
            most = qMax(most, world.server->incomingCount());
            // Runs the event loop between samples; the server lives in this process and could take
            // no connections while the loop merely spun.
            QTest::qWait(1);
        }
        QVERIFY2(most <= MusicFileSenderServer::MaxIncoming, qPrintable(QString::number(most)));
        // (The phone's side cannot be counted: the system completes
        // connections from its queue long after the link has taken the
        // ones it could.)
        QVERIFY(world.phone.burstConnected() > MusicFileSenderServer::MaxIncoming);
        if (stranger) {
            world.phone.send(id, content.mid(100000));
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinished"), 30000);
        } else {
            // The phone's newest connection carries the rest.
            const int again = world.phone.connectTo(world.server->listenPort());
            QVERIFY(again > 0);
            world.phone.send(again, content);
            // Only "finished" is expected, because "connected" and "gotheader" went out on the
            // first connection. The header is not sent again: the transfer goes on across
            // connections.
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(again), QByteArray("finished"), 30000);
        }
        // Read as soon as "finished" has arrived, so the file must be complete on disk before the
        // link sends that word.
        QFile file(world.device + QStringLiteral("/burst.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == content);
    }

    // --- the words and blocks on their own -----------------------------------

    void headerBlock_data()
    {
        QTest::addColumn<int>("textBytes");
        QTest::addColumn<QByteArray>("lengths");
        QTest::addColumn<int>("blockBytes");
        // The block is a four-byte big-endian text length, the text, a four-byte padding length
        // and that many zero bytes. Here 0x61 is 97 and 0x2bb is 699, and 4 + 97 + 4 + 699 = 804.
        QTest::newRow("97 bytes") << 97 << QByteArray::fromHex("00000061000002bb") << 804;
        QTest::newRow("796 bytes") << 796 << QByteArray::fromHex("0000031c00000000") << 804;
        // Text over 796 bytes gets no padding and the block simply grows: 900 + 8 = 908.
        QTest::newRow("900 bytes") << 900 << QByteArray::fromHex("0000038400000000") << 908;
    }
    void headerBlock()
    {
        QFETCH(int, textBytes);
        QFETCH(QByteArray, lengths);
        QFETCH(int, blockBytes);
        // The two markers take 10 bytes, so textBytes must be at least 10. All characters are
        // ASCII, which keeps the UTF-8 size equal to the character count.
        const QString text = QStringLiteral("sonvi") + QString(textBytes - 10, QLatin1Char('x')) + QStringLiteral("sonvi");
        const QByteArray block = PhoneProtocol::headerBlock(text);
        QCOMPARE(block.size(), blockBytes);
        QCOMPARE(block.left(4), lengths.left(4));
        QCOMPARE(block.mid(4, textBytes), text.toUtf8());
        QCOMPARE(block.mid(4 + textBytes, 4), lengths.mid(4));
        QCOMPARE(block.mid(8 + textBytes), QByteArray(blockBytes - 8 - textBytes, '\0'));
    }

    void idleWords_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<int>("word");
        // When one read holds several words, a fixed precedence decides and not the position; the
        // rows pin down that order.
        QTest::newRow("gotheader first") << QByteArray("gotheader testconnect") << int(PhoneProtocol::GotHeader);
        QTest::newRow("testconnect before disconnect") << QByteArray("a;testconnect;disconnect") << int(PhoneProtocol::TestConnect);
        QTest::newRow("disconnected") << QByteArray("disconnected") << int(PhoneProtocol::Disconnect);
        QTest::newRow("Stop is no word") << QByteArray("Stop") << int(PhoneProtocol::NoWord);
        QTest::newRow("plus stays") << QByteArray("st+op") << int(PhoneProtocol::NoWord);
        QTest::newRow("encoded stop") << QByteArray("%73top") << int(PhoneProtocol::Stop);
        // The length is given because the literal holds a zero byte: 2 + 1 + 4 = 7. Without it the
        // array would end at "ab" and the row would test nothing.
        QTest::newRow("word after a zero byte") << QByteArray("ab\0stop", 7) << int(PhoneProtocol::NoWord);
        // The header marker outranks all the words, so a song title containing "stop" or
        // "gotheader" cannot be taken for a command.
        QTest::newRow("header holding words") << QByteArray("sonvi1sonvigotheader stopsonvi") << int(PhoneProtocol::Header);
        QTest::newRow("sonvi later") << QByteArray("xsonvi") << int(PhoneProtocol::Header);
    }
    void idleWords()
    {
        QFETCH(QByteArray, read);
        QFETCH(int, word);
        QCOMPARE(int(PhoneProtocol::idleWord(PhoneProtocol::testText(read))), word);
    }

    void receivingWords_data()
    {
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<int>("word");
        QTest::newRow("stop") << QByteArray("stop") << int(PhoneProtocol::Stop);
        QTest::newRow("stop with white space") << QByteArray(" stop\r\n") << int(PhoneProtocol::Stop);
        QTest::newRow("disconnected") << QByteArray("disconnected") << int(PhoneProtocol::Disconnect);
        // During a transfer a word counts only when it is the whole read, apart from white space
        // around it; otherwise file bytes that happen to spell "stop" would end the transfer.
        QTest::newRow("stop inside data") << QByteArray("xxstopxx") << int(PhoneProtocol::NoWord);
        QTest::newRow("testconnect is data") << QByteArray("testconnect") << int(PhoneProtocol::NoWord);
        QTest::newRow("header is data") << header(QStringLiteral("t"), QStringLiteral("n"), QStringLiteral("1")) << int(PhoneProtocol::NoWord);
    }
    void receivingWords()
    {
        QFETCH(QByteArray, read);
        QFETCH(int, word);
        // The raw bytes go in directly, without the testText() step that idleWords() needs.
        QCOMPARE(int(PhoneProtocol::receivingWord(read)), word);
    }

private:
    // A member, so that the folder outlives every test; QTemporaryDir deletes it when the test
    // object goes.
    QTemporaryDir m_home;
};

QTEST_GUILESS_MAIN(tst_PhoneLink)
#include "tst_phonelink.moc"
