// Tracks to the phone: the header block, the file in 3072-byte chunks with
// one chunk in flight, progress, and the rows of the phone queue moving
// "saved" → "started" → "finished", or "error" (then the next row), or
// staying "saved" when the phone cannot be reached.

#include <QtTest>

#include "../phonetestsupport.h"
#include "transfer/phonelink/phoneprotocol.h"

using PhoneTest::World;
using PhoneTest::fileBytes;

namespace {

// Runs the sending side of the link against a fake phone on loopback. A test builds a World, sets
// the phone's address, queues rows in the store through queue(), attaches signal spies and calls
// SendFile(). From there the event loop, turned by the QTRY macros and qWait, carries the
// transfer. Results are read from three places: what the phone received, what the spies recorded,
// and the row states that statuses() reads back from the store. The phone's answer mode picks the
// course of a transfer and can be changed while one is running.
enum Trouble { None, Unreadable, PhoneClosesMidFile, FileCutWhileSent, Silent, Refused };

QString writeFile(const QString &path, const QByteArray &content)
{
    // The file is closed, and so flushed, when this local goes out of scope, so the bytes are on
    // disk before the caller queues the path. A path that cannot be opened gives a null string.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(content);
    return path;
}

// Queues a local file for the phone under key.
void queue(DatabaseManager *store, const QString &key, const QString &path, const QString &title = QString())
{
    PlayListItem item;
    // Without a title the key is used as the name too, so such a row carries its key in two header
    // fields.
    item.setValue(PlayListItem::Name, title.isEmpty() ? key : title);
    item.setValue(PlayListItem::MusicId, QStringLiteral("12"));
    item.setValue(PlayListItem::FileSize, QStringLiteral("3.5M"));
    item.setValue(PlayListItem::PlayTime, QStringLiteral("04:00"));
    item.setValue(PlayListItem::UploadHy, QStringLiteral("dj"));
    item.setValue(PlayListItem::HYhomeID, QStringLiteral("9"));
    item.setValue(PlayListItem::Format, QStringLiteral("320k"));
    item.setValue(PlayListItem::TuiJian, QStringLiteral("2"));
    item.setValue(PlayListItem::UploadUrl, path);
    item.setValue(PlayListItem::LocalUrl, path);
    item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
    item.setValue(PlayListItem::MusicKey, key);
    store->insertTransferMusicList(&item);
}

QStringList statuses(DatabaseManager *store)
{
    // The list comes back in the store's order, which the tests compare as well as the states. The
    // items belong to the caller and are deleted here once their text is copied out.
    QStringList out;
    const QList<PlayListItem *> items = store->getTransferMusicList();
    for (PlayListItem *item : items)
        out << item->value(PlayListItem::MusicKey) + QLatin1Char('=') + item->value(PlayListItem::Status);
    qDeleteAll(items);
    return out;
}

} // namespace

// QFETCH and addColumn carry these types through QVariant, which needs them declared as metatypes.
// The macro must stand at global scope, so it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(FakePhone::Answer)

class tst_PhoneSend : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ConnectionGuard::install();
        // A failure in initTestCase makes Qt Test skip the test functions, so none of them runs
        // without a private home.
        QVERIFY(m_home.isValid());
        DbTest::useHome(m_home);
    }

    // A 1,000,000-byte file: the block, 326 chunks with their progress, the
    // bytes unchanged, "finished" after the phone's.
    void wholeFile()
    {
        World world;
        QVERIFY(world.ready());
        // World's constructor clears this address, so it has to be set after world is built and
        // before SendFile().
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        const QByteArray content = fileBytes(1000000);
        const QString path = writeFile(world.device + QStringLiteral("/local one.mp3"), content);
        queue(world.store(), QStringLiteral("k1"), path, QStringLiteral("Title with sonvi inside"));
        QSignalSpy progress(world.server.data(), &MusicFileSenderServer::signal_send_file_progress);
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        world.server->SendFile();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // Compared without waiting: the row must already be stored as finished when the wait above
        // has seen the signal.
        QCOMPARE(statuses(world.store()), QStringList{QStringLiteral("k1=finished")});

        const QList<FakePhone::Incoming> in = world.phone.incoming();
        QCOMPARE(in.size(), 1);
        // The "sonvi" inside the title arrives as "Sonvi". Left in lower case it would read as a
        // separator and shift the fields after it. The name field is the last part of the path,
        // and the last field is the file's length in bytes.
        const QString text = QStringLiteral("sonvi12sonviTitle with Sonvi insidesonvilocal one.mp3sonvi3.5Msonvi04:00sonvi"
                                            "djsonvi9sonvi320ksonvik1sonvi2sonvi1000000sonvi");
        QCOMPARE(in.at(0).headerText, text);
        QVERIFY(in.at(0).bytes.left(804) == PhoneProtocol::headerBlock(text));
        QVERIFY(in.at(0).file == content);

        // 325 full chunks of 3072 make 998,400 bytes; the remaining 1,600 go in a 326th.
        QCOMPARE(progress.count(), 326);
        for (int k = 1; k <= progress.count(); ++k) {
            QCOMPARE(progress.at(k - 1).at(0).toString(), QStringLiteral("k1"));
            // Whole percent, rounded down: chunk 1 gives 307,200 / 1,000,000 = 0 and chunk 4 gives
            // 1. For chunk 326 the product is 1,001,472, so it is capped at the file size to give
            // exactly 100.
            QCOMPARE(progress.at(k - 1).at(1).toInt(), int(qMin<qint64>(3072LL * k, 1000000) * 100 / 1000000));
        }
        QVERIFY(!world.server->isSending());
        QVERIFY(world.server->sendingKey().isNull());
    }

    // An empty file: no chunk and no progress; the phone's "gotheader" and
    // "finished" in one read count as both.
    void emptyFile_data()
    {
        QTest::addColumn<FakePhone::Answer>("answer");
        QTest::newRow("answers one by one") << FakePhone::Prompt;
        QTest::newRow("answers together") << FakePhone::Together;
    }
    void emptyFile()
    {
        QFETCH(FakePhone::Answer, answer);
        World world;
        QVERIFY(world.ready());
        world.phone.setAnswer(answer);
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        queue(world.store(), QStringLiteral("e"), writeFile(world.device + QStringLiteral("/empty.mp3"), QByteArray()));
        QSignalSpy progress(world.server.data(), &MusicFileSenderServer::signal_send_file_progress);
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        world.server->SendFile();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QCOMPARE(progress.count(), 0);
        // 804 bytes is the header block alone, so no file byte followed it.
        QCOMPARE(world.phone.incoming().at(0).byteCount, qint64(804));
        QCOMPARE(statuses(world.store()), QStringList{QStringLiteral("e=finished")});
    }

    // Three rows, in id order, each on its own connection after the
    // previous one's "finished".
    void threeRowsInOrder()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        // Deliberately not alphabetical: a queue sorted by key would send a, b, c and fail the
        // checks below.
        const QStringList keys = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
        QList<QByteArray> contents;
        for (int i = 0; i < keys.size(); ++i) {
            // fileBytes() starts from the same seed on every call, so a shorter content is the
            // beginning of a longer one. The lengths 10,000, 15,000 and 20,000 are what tells the
            // three files apart.
            contents << fileBytes(10000 + i * 5000);
            queue(world.store(), keys.at(i), writeFile(world.device + QStringLiteral("/%1.mp3").arg(keys.at(i)), contents.last()));
        }
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        world.server->SendFile();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 3, 30000);
        const QList<FakePhone::Incoming> in = world.phone.incoming();
        QCOMPARE(in.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // With a separator on both sides the key must fill a whole field; the file name
            // "c.mp3" does not match.
            QVERIFY(in.at(i).headerText.contains(QStringLiteral("sonvi%1sonvi").arg(keys.at(i))));
            QVERIFY(in.at(i).file == contents.at(i));
        }
        QCOMPARE(statuses(world.store()),
                 QStringList({QStringLiteral("c=finished"), QStringLiteral("a=finished"), QStringLiteral("b=finished")}));
    }

    // A row that fails after its connection was made becomes "error" and
    // the next row goes; a phone that cannot be reached leaves the row
    // "saved" and stops the queue.
    void troubles_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<QString>("firstStatus");
        QTest::addColumn<QString>("secondStatus");
        QTest::newRow("unreadable local file") << Unreadable << "error" << "finished";
        QTest::newRow("phone closes mid-file") << PhoneClosesMidFile << "error" << "finished";
        QTest::newRow("file cut while sent") << FileCutWhileSent << "error" << "finished";
        // The answer mode stays Never for both rows, so the second runs into the idle timeout as
        // well.
        QTest::newRow("silent phone") << Silent << "error" << "error";
        QTest::newRow("refused connection") << Refused << "saved" << "saved";
    }
    void troubles()
    {
        QFETCH(Trouble, trouble);
        QFETCH(QString, firstStatus);
        QFETCH(QString, secondStatus);
        // 400 ms lets both silent rows time out quickly. The 60,000 ms of the other cases is
        // longer than the 30-second waits below, so an idle timeout cannot produce their result.
        World world(trouble == Silent ? 400 : 60000);
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = trouble == Refused ? QStringLiteral("127.0.0.5") : QStringLiteral("127.0.0.2");
        const QByteArray big = fileBytes(3000000);
        const QString first = world.device + QStringLiteral("/first.mp3");
        // For Unreadable the path is queued but no file is created there.
        if (trouble != Unreadable)
            writeFile(first, big);
        queue(world.store(), QStringLiteral("first"), first);
        queue(world.store(), QStringLiteral("second"), writeFile(world.device + QStringLiteral("/second.mp3"), fileBytes(7000)));
        if (trouble == PhoneClosesMidFile) {
            world.phone.setAnswer(FakePhone::CloseMidFile);
            // Well inside the first file's 3,000,000 bytes but above the second's 7,000, so the
            // second row can finish although the mode is still set.
            world.phone.setCloseAfterBytes(100000);
        }
        if (trouble == FileCutWhileSent)
            world.phone.setAnswer(FakePhone::StopReading);
        if (trouble == Silent)
            world.phone.setAnswer(FakePhone::Never);

        world.server->SendFile();
        if (trouble == FileCutWhileSent) {
            // The header must have arrived before the cut, so that the phone has been promised
            // 3,000,000 bytes and the file then ends at 50,000. The phone is not reading
            // meanwhile, which holds the transfer open.
            QTRY_VERIFY_WITH_TIMEOUT(world.phone.incomingCount() == 1 && !world.phone.incoming().at(0).headerText.isEmpty(), 30000);
            QTest::qWait(100);
            QFile::resize(first, 50000);
            world.phone.setAnswer(FakePhone::Prompt);
            world.phone.resumeReading();
        }
        QTRY_COMPARE_WITH_TIMEOUT(statuses(world.store()), QStringList({QStringLiteral("first=") + firstStatus,
                                                           QStringLiteral("second=") + secondStatus}), 30000);
        // For a refused connection the expected states are also the starting ones, so the wait
        // above can succeed at once. Looking again after 100 ms catches a row that moves later.
        QTest::qWait(100);
        QCOMPARE(statuses(world.store()), QStringList({QStringLiteral("first=") + firstStatus,
                                                       QStringLiteral("second=") + secondStatus}));
        QVERIFY(!world.server->isSending());
    }

    // A stop drops the running file: at once after "gotheader" arrives when
    // it came before, without a byte of it; the next row goes.
    void stop_data()
    {
        QTest::addColumn<bool>("beforeHeaderAnswer");
        QTest::addColumn<bool>("deleteRow");
        QTest::newRow("before gotheader") << true << false;
        QTest::newRow("after gotheader") << false << false;
        QTest::newRow("deleting the row in flight") << false << true;
    }
    void stop()
    {
        QFETCH(bool, beforeHeaderAnswer);
        QFETCH(bool, deleteRow);
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(beforeHeaderAnswer ? FakePhone::Late : FakePhone::StopReading);
        // Leaves 300 ms in which the stop can come before the late "gotheader".
        world.phone.setAnswerDelayMs(300);
        queue(world.store(), QStringLiteral("first"), writeFile(world.device + QStringLiteral("/1.mp3"), fileBytes(3000000)));
        queue(world.store(), QStringLiteral("second"), writeFile(world.device + QStringLiteral("/2.mp3"), fileBytes(5000)));
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        QSignalSpy progress(world.server.data(), &MusicFileSenderServer::signal_send_file_progress);
        world.server->SendFile();
        QTRY_VERIFY_WITH_TIMEOUT(world.server->isSending(), 30000);
        QCOMPARE(world.server->sendingKey(), QStringLiteral("first"));
        // Progress shows that the header was answered and file data is on its way, so this stop
        // falls inside the file.
        if (!beforeHeaderAnswer)
            QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, 30000);
        world.server->StopSendFiles();
        if (deleteRow)
            QVERIFY(world.store()->deleteTransferMusicList(QStringLiteral("first")));
        // Set before reading resumes, so the second row's connection meets a phone that answers
        // normally.
        world.phone.setAnswer(FakePhone::Prompt);
        world.phone.resumeReading();
        // Only the second row may report finished; the stopped one must not.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        const QList<FakePhone::Incoming> in = world.phone.incoming();
        QCOMPARE(in.size(), 2);
        if (beforeHeaderAnswer)
            QCOMPARE(in.at(0).fileBytes, qint64(0));
        QVERIFY(in.at(0).fileBytes < 3000000);
        QCOMPARE(in.at(1).fileBytes, qint64(5000));
        // The stored state is spelled "stoped", and the comparison needs exactly that text. A row
        // deleted in flight must be gone, not written back by the stop.
        QStringList expected = {QStringLiteral("first=stoped"), QStringLiteral("second=finished")};
        if (deleteRow)
            expected.removeFirst();
        QCOMPARE(statuses(world.store()), expected);
    }

    // A phone that stops reading: the program holds at most one chunk back
    // and the file completes once the phone reads again.
    void phoneStopsReading()
    {
        World world;
        QVERIFY(world.ready());
        GlobalVariables::ip_mobile_address = QStringLiteral("127.0.0.2");
        world.phone.setAnswer(FakePhone::StopReading);
        // Large enough to fill the socket buffers between both ends, so that sending really
        // stalls.
        const QByteArray content = fileBytes(20000000);
        queue(world.store(), QStringLiteral("big"), writeFile(world.device + QStringLiteral("/big.mp3"), content));
        QSignalSpy progress(world.server.data(), &MusicFileSenderServer::signal_send_file_progress);
        QSignalSpy finished(world.server.data(), &MusicFileSenderServer::signal_send_file_finished);
        world.server->SendFile();
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() > 0, 30000);
        // Wait until the pipe is full: no progress for a while.
        int last = -1;
        // Ends once two counts taken 200 ms apart are equal; the -1 forces at least one wait.
        while (progress.count() != last) {
            last = progress.count();
            QTest::qWait(200);
        }
        // Below 100 percent the stall is in mid-file. Had everything been sent, the buffer check
        // below would prove nothing.
        QVERIFY(progress.last().at(1).toInt() < 100);
        for (int i = 0; i < 20; ++i) {
            // bytesToWrite() counts what Qt still holds and has not handed to the system. A sender
            // that queued chunks without waiting would push it past 3072 here.
            for (const QTcpSocket *socket : world.server->findChildren<QTcpSocket *>())
                QVERIFY2(socket->bytesToWrite() <= 3072, qPrintable(QString::number(socket->bytesToWrite())));
            QTest::qWait(10);
        }
        world.phone.resumeReading();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        QVERIFY(world.phone.incoming().at(0).file == content);
        QCOMPARE(statuses(world.store()), QStringList{QStringLiteral("big=finished")});
    }

private:
    // The folder is removed when this member is destroyed, so it has to outlive the test functions
    // that use it as home.
    QTemporaryDir m_home;
};

// Creates a QCoreApplication, which gives the sockets an event loop without needing a display.
QTEST_GUILESS_MAIN(tst_PhoneSend)
#include "tst_phonesend.moc"
