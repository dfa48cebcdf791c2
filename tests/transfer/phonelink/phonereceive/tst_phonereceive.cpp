// Tracks from the phone: each either ends byte-identical in the device
// folder, stored once and linked to "我的设备", with "finished" sent only
// then, or leaves nothing behind at all: no file, no work file, no row.

#include <QtTest>

#include "../phonetestsupport.h"
#include "playback/trackkey.h"

using PhoneTest::World;
using PhoneTest::fileBytes;
using PhoneTest::header;

namespace {

// The condition a row of receive() runs under. ShortTimeout and SmallCap become constructor
// arguments of World; DeviceFolderIsFile, NoDeviceList and LittleFreeSpace are arranged after the
// world is ready and before the phone pairs. Plain changes nothing. A new value needs its own
// branch in receive(), or its rows run as Plain.
enum Setup { Plain, DeviceFolderIsFile, NoDeviceList, LittleFreeSpace, ShortTimeout, SmallCap };

struct Expected {
    QString name;      // stored file name; empty when nothing may be left
    QByteArray content;
};

// Percent-encodes the whole text, leaving only ASCII letters, digits and - . _ ~ as they are. A
// space becomes %20 and a percent sign %25, so the receiver has to decode a header before it can
// split it into the right fields.
QByteArray encoded(const QByteArray &text)
{
    return text.toPercentEncoding();
}

} // namespace

// Lets QTest hold a Setup in a data column and QFETCH read it back. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Setup)

class tst_PhoneReceive : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the first test. The temporary home has to be valid and in use
    // before a World is built, as the tests open the database through DbTest::dbPath().
    void initTestCase()
    {
        ConnectionGuard::install();
        QVERIFY(m_home.isValid());
        DbTest::useHome(m_home);
    }

    // Each row gives the reads the phone sends, then what must be on disk and on the wire
    // afterwards. names and contents are matched by index. replies leaves out the "connected" of
    // the pairing, which receive() puts in front, and an empty replies marks a refused file, for
    // which exactly one toast is expected.
    void receive_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("contents");
        QTest::addColumn<QByteArray>("replies");

        // The announced length must equal the size of small: the receiver counts bytes to find a
        // file's end. With 5000 announced and 5000 sent, one "finished" is due; the mid-file rows
        // send only 2000 and leave it 3000 short.
        const QByteArray small = fileBytes(5000);
        const QByteArray h = header(QStringLiteral("Night Drive"), QStringLiteral("night.mp3"), QStringLiteral("5000"));

        QTest::newRow("header and data in one read")
            << Plain << QList<QByteArray>{h + small} << QStringList{QStringLiteral("night.mp3")}
            << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        // The cuts fall at bytes 20 and 50, so no single read holds the header. One "gotheader" is
        // expected, which means the receiver gathers the pieces and answers only once the header
        // is whole.
        QTest::newRow("header over three reads")
            << Plain << QList<QByteArray>{h.left(20), h.mid(20, 30), h.mid(50), small}
            << QStringList{QStringLiteral("night.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        QTest::newRow("header's first read shorter than its separator")
            << Plain << QList<QByteArray>{h.left(3), h.mid(3), small}
            << QStringList{QStringLiteral("night.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        QTest::newRow("header's first read one byte")
            << Plain << QList<QByteArray>{h.left(1), h.mid(1, 40), h.mid(41) + small}
            << QStringList{QStringLiteral("night.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        // The stray "so" is also how a header starts, so the receiver may hold it back as a
        // beginning. Joined to the next read it gives "so" plus a full header, and the header must
        // still be found behind those two letters.
        QTest::newRow("letters of the separator, then a whole header")
            << Plain << QList<QByteArray>{"so", h + small}
            << QStringList{QStringLiteral("night.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        // The title holds a percent sign and a plus on purpose. After encoding they travel as %25
        // and %2B, while the name's first character travels as three escaped bytes that must
        // decode back to one letter in the stored file name.
        QTest::newRow("encoded header")
            << Plain << QList<QByteArray>{encoded(header(QStringLiteral("夜 100%+"), QStringLiteral("夜.mp3"), QStringLiteral("5000"))), small}
            << QStringList{QStringLiteral("夜.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        // Control words count only as a message of their own. Here "stop" and "connect" are part
        // of a title, and taking either as a command would lose the file.
        QTest::newRow("title holding stop")
            << Plain << QList<QByteArray>{header(QStringLiteral("don't stop testconnect"), QStringLiteral("s.mp3"), QStringLiteral("5000")), small}
            << QStringList{QStringLiteral("s.mp3")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        // The second read holds the last 4000 bytes of the first file and the whole header of the
        // next. The receiver must stop at byte 5000, finish that file and then treat the remainder
        // as a header, hence "finished" before the second "gotheader". The expected names are
        // listed b.mp3 first, so "xyz" comes first in contents too.
        QTest::newRow("data plus the next header in one read")
            << Plain
            << QList<QByteArray>{h + small.left(1000), small.mid(1000) + header(QStringLiteral("B"), QStringLiteral("b.mp3"), QStringLiteral("3")), "xyz"}
            << QStringList{QStringLiteral("b.mp3"), QStringLiteral("night.mp3")} << QList<QByteArray>{"xyz", small}
            << QByteArray("gotheaderfinishedgotheaderfinished");
        // A phone that did not hear "gotheader" says its header again, or
        // announces another file instead, before sending any data.
        QTest::newRow("the header said again")
            << Plain << QList<QByteArray>{h, h, small} << QStringList{QStringLiteral("night.mp3")}
            << QList<QByteArray>{small} << QByteArray("gotheadergotheaderfinished");
        // night.mp3 was announced but got no data, so the second header takes its place. Only
        // b.mp3 may exist at the end: an announced file without bytes leaves neither a stored file
        // nor a work file.
        QTest::newRow("another header before any data")
            << Plain
            << QList<QByteArray>{h, header(QStringLiteral("B"), QStringLiteral("b.mp3"), QStringLiteral("3")) + "xyz"}
            << QStringList{QStringLiteral("b.mp3")} << QList<QByteArray>{"xyz"} << QByteArray("gotheadergotheaderfinished");
        // A "stop" gets no answer, unlike "disconnect" below, so the replies end at "gotheader".
        // The 2000 bytes already received must be gone from the folder.
        QTest::newRow("stop mid-file")
            << Plain << QList<QByteArray>{h + small.left(2000), "stop"} << QStringList() << QList<QByteArray>()
            << QByteArray("gotheader");
        // %73 is the letter s, so this is "stop" after decoding and trimming the blank and the
        // line end. A comparison with the raw bytes would miss it and count them as file data.
        QTest::newRow("encoded stop mid-file")
            << Plain << QList<QByteArray>{h + small.left(2000), " %73top\r\n"} << QStringList() << QList<QByteArray>()
            << QByteArray("gotheader");
        // Both spellings, here and in the next row, are answered with "disconnected", and both
        // drop the partial file.
        QTest::newRow("disconnect mid-file")
            << Plain << QList<QByteArray>{h + small.left(2000), "disconnect"} << QStringList() << QList<QByteArray>()
            << QByteArray("gotheaderdisconnected");
        QTest::newRow("disconnected mid-file")
            << Plain << QList<QByteArray>{h + small.left(2000), "disconnected"} << QStringList() << QList<QByteArray>()
            << QByteArray("gotheaderdisconnected");

        // Each entry pairs the name the phone sends with the name stored. Only the part after the
        // last slash or backslash counts, control and invisible format characters go, and leading
        // dots and blanks go after them. For example "..\ta\x01b.mp3" loses the tab and the \x01,
        // leaving "..ab.mp3", then its dots, leaving "ab.mp3". When nothing is left, the name is
        // made from the track number. The literal is split after \x01 because a hex escape would
        // swallow the following b.
        const struct { const char *row; QString field; QString stored; } names[] = {
            {"name ../../x.mp3", QStringLiteral("../../x.mp3"), QStringLiteral("x.mp3")},
            {"name a\\b.mp3", QStringLiteral("a\\b.mp3"), QStringLiteral("b.mp3")},
            {"name .", QStringLiteral("."), QStringLiteral("track_4711.mp3")},
            {"name . .", QStringLiteral(". ."), QStringLiteral("track_4711.mp3")},
            {"name . ..", QStringLiteral(". .."), QStringLiteral("track_4711.mp3")},
            {"name  . x.mp3", QStringLiteral(" . x.mp3"), QStringLiteral("x.mp3")},
            {"name empty", QString(), QStringLiteral("track_4711.mp3")},
            {"name with control characters", QStringLiteral("..\ta\x01" "b.mp3"), QStringLiteral("ab.mp3")},
            {"name with a right-to-left override", QStringLiteral("ctl\u202E3pm.exe"), QStringLiteral("ctl3pm.exe")},
            {"name with isolates and a letter mark", QStringLiteral("\u2066a\u2069\u061Cb.mp3"), QStringLiteral("ab.mp3")},
            {"name with zero-width characters", QStringLiteral("a\u200B\u200Db\u2060.mp3"), QStringLiteral("ab.mp3")},
            {"name with a byte order mark before dots", QStringLiteral("\uFEFF..x.mp3"), QStringLiteral("x.mp3")},
            {"name of format characters only", QStringLiteral("\u202E\u200F\u2064"), QStringLiteral("track_4711.mp3")},
            {"name keeps other letters", QStringLiteral("\u05D0\u0645 \u00E9.mp3"), QStringLiteral("\u05D0\u0645 \u00E9.mp3")},
            {"name of 400 bytes", QString(400, QLatin1Char('n')) + QStringLiteral(".mp3"), QString(246, QLatin1Char('n')) + QStringLiteral(".mp3")},
        };
        // All these rows send the same 5000 bytes and differ only in the name, so a failure points
        // at the cleaning of names and not at the transfer.
        for (const auto &n : names) {
            QTest::newRow(n.row) << Plain
                                 << QList<QByteArray>{header(QStringLiteral("T"), n.field, QStringLiteral("5000")), small}
                                 << QStringList{n.stored} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
        }
        // The limit counts UTF-8 bytes, not characters. This character takes three, so 81 of them
        // and ".flac" make 243 + 5 = 248 bytes, and one more would make 251. The row above ends at
        // 246 + 4 = 250. With the five bytes of "_meta" added for the work file, 250 becomes 255,
        // the usual limit for a file name.
        QTest::newRow("name of 400 bytes of Chinese keeps whole characters")
            << Plain << QList<QByteArray>{header(QStringLiteral("T"), QString(140, QChar(0x591c)) + QStringLiteral(".flac"), QStringLiteral("5000")), small}
            << QStringList{QString(81, QChar(0x591c)) + QStringLiteral(".flac")} << QList<QByteArray>{small}
            << QByteArray("gotheaderfinished");
        // A name of "/" has no part after the slash, so the fallback name is used. Its number
        // comes from the fourth argument, and "x1" is not a number, which gives 0; its ending
        // follows the last argument, "flac".
        QTest::newRow("lossless name falls back to .flac")
            << Plain << QList<QByteArray>{header(QStringLiteral("T"), QStringLiteral("/"), QStringLiteral("5000"), QStringLiteral("x1"),
                                                QStringLiteral("k"), QStringLiteral("flac")), small}
            << QStringList{QStringLiteral("track_0.flac")} << QList<QByteArray>{small} << QByteArray("gotheaderfinished");

        // Headers that must be turned down before any data is taken. SmallCap sets the cap to 2,
        // and the length here is 2 MiB plus one byte, the smallest that exceeds it. 37 MiB would
        // fit in the 100 MiB the probe reports, so that row expects room to be kept free beyond
        // the file itself.
        const struct { const char *row; Setup setup; QString length; } refused[] = {
            {"length 0", Plain, QStringLiteral("0")},
            {"length abc", Plain, QStringLiteral("abc")},
            {"length negative", Plain, QStringLiteral("-5")},
            {"length over the cap", SmallCap, QString::number(2 * 1024 * 1024 + 1)},
            {"length over the free space", LittleFreeSpace, QString::number(37 * 1024 * 1024)},
            {"device folder unusable", DeviceFolderIsFile, QStringLiteral("5000")},
        };
        // The file's bytes follow the refused header all the same. They must bring no reply, no
        // file and no second toast, which receive() checks through the empty columns.
        for (const auto &r : refused) {
            QTest::newRow(r.row) << r.setup
                                 << QList<QByteArray>{header(QStringLiteral("Refused"), QStringLiteral("r.mp3"), r.length), small}
                                 << QStringList() << QList<QByteArray>() << QByteArray();
        }
        // 2000 of 5000 bytes arrive and then nothing. receive() also waits for the server to close
        // the connection in this setup.
        QTest::newRow("time-out mid-file")
            << ShortTimeout << QList<QByteArray>{h + small.left(2000)} << QStringList() << QList<QByteArray>()
            << QByteArray("gotheader");
        // With its own list gone, the track must still be stored and linked, in list 1. Losing the
        // list is no reason to refuse a file.
        QTest::newRow("device list missing: list 1")
            << NoDeviceList << QList<QByteArray>{h + small} << QStringList{QStringLiteral("night.mp3")}
            << QList<QByteArray>{small} << QByteArray("gotheaderfinished");
    }

    // Sets up the row's condition, pairs, sends the parts, then compares replies, folder, database
    // and toasts. The conditions have to be in place before pairing, since the first part may
    // already be a header that the receiver accepts or refuses on the spot.
    void receive()
    {
        QFETCH(Setup, setup);
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, contents);
        QFETCH(QByteArray, replies);

        // The first argument is the idle time in milliseconds, the second the size cap in MiB. A
        // minute is far longer than a row needs, so only ShortTimeout, with 300 ms, is meant to
        // run into it.
        World world(setup == ShortTimeout ? 300 : 60000, setup == SmallCap ? 2 : 4096);
        QVERIFY(world.ready());
        // Answers 100 MiB for whatever path is asked about, so the result does not depend on the
        // disk of the machine running the test.
        if (setup == LittleFreeSpace)
            MusicFileSenderServer::setFreeSpaceProbe([](const QString &) { return qint64(100) * 1024 * 1024; });
        // A plain file under the folder's name makes it impossible to create anything inside, on
        // any account. The folder must be removed first, or the file could not be opened for
        // writing.
        if (setup == DeviceFolderIsFile) {
            QVERIFY(QDir(world.device).removeRecursively());
            QFile file(world.device);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The check for an id above 1 makes sure the list deleted is the device's own and not list
        // 1, which has to survive to take the track.
        if (setup == NoDeviceList) {
            const int id = world.store()->findFolder(QString::fromUtf8(PhoneTest::kDeviceList));
            QVERIFY(id > 1);
            QVERIFY(world.store()->deleteFolder(id));
        }
        // Created before pairing so that no toast is missed. Pairing raises none itself, which the
        // exact count of 1 for refused files relies on.
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        const int id = world.pair();
        QVERIFY(id > 0);
        // Each part is a read of its own, and everything sent has been
        // handled before anything is looked at.
        QVERIFY(world.sendEachAlone(id, parts));
        // Waits until the phone has written everything out. For a refused file there is no reply
        // to wait for, so this and the pause further down are what separate sending from checking.
        QTRY_VERIFY_WITH_TIMEOUT(world.phone.sent(id), 30000);

        // The received text is cumulative, beginning with the "connected" of the pairing. Waiting
        // for the full text covers both the number of replies and their order.
        if (!replies.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(QString::fromLatin1(world.phone.received(id)), QStringLiteral("connected") + QString::fromLatin1(replies), 30000);
        if (setup == ShortTimeout)
            QTRY_VERIFY_WITH_TIMEOUT(!world.phone.isOpen(id), 30000);
        // Gives an unwanted extra reply time to arrive. The comparison above passes as soon as the
        // text matches once; the one after the pause fails if, say, a second "finished" comes
        // late.
        QTest::qWait(150);
        QCOMPARE(QString::fromLatin1(world.phone.received(id)), QStringLiteral("connected") + QString::fromLatin1(replies));

        // The folder cannot be listed here. What matters is that the receiver has not removed or
        // replaced the file standing in its way.
        if (setup == DeviceFolderIsFile) {
            QVERIFY(QFileInfo(world.device).isFile());
        } else {
            // Sorts a copy to match the folder's listing. names itself has to keep its order,
            // because the loop below pairs it with contents by index. The full comparison also
            // catches a work file left behind.
            QStringList expectedFiles = names;
            expectedFiles.sort();
            QCOMPARE(world.deviceFiles(), expectedFiles);
        }
        for (int i = 0; i < names.size(); ++i) {
            const QString path = world.device + QLatin1Char('/') + names.at(i);
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == contents.at(i));
            QCOMPARE(world.songsAt(path), 1);
            QVERIFY(world.linked(path));
        }
        // Nothing was stored, so the table has to be empty altogether; a row without its file
        // would show up as a song that cannot be played.
        if (names.isEmpty())
            QCOMPARE(DbTest::Peek(DbTest::dbPath()).count(QStringLiteral("local_music_list")), 0);
        if (setup == NoDeviceList)
            QCOMPARE(world.deviceList(), 1);
        // Among the rows, only refused files have no replies. The single toast names the title
        // from the header, so the header was read before the file was turned down.
        if (replies.isEmpty()) {
            QCOMPARE(toasts.count(), 1);
            QCOMPARE(toasts.at(0).at(0).toString(), QStringLiteral("接收音乐失败Refused"));
        }
    }

    // The words inside a file are its bytes, in any write size.
    void wordsInsideTheFile_data()
    {
        // The write sizes put the cuts at different places in the same 300000 bytes. 1024 gives
        // 293 writes and 9999 gives 31, the last of only 30 bytes, so a word in the content may be
        // split between writes or start one.
        QTest::addColumn<int>("writeSize");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("1 KB") << 1024 << 1;
        QTest::newRow("3 KB") << 3072 << 1;
        QTest::newRow("9999 B") << 9999 << 2;
        QTest::newRow("64 KB") << 65536 << 0;
    }
    // The header goes first and its "gotheader" is awaited, so all the content arrives in the data
    // phase. From there only the byte count may end the file, whatever a write happens to begin
    // with.
    void wordsInsideTheFile()
    {
        QFETCH(int, writeSize);
        QFETCH(int, pauseMs);
        World world;
        QVERIFY(world.ready());
        const QByteArray content = fileBytes(300000, true);
        const int id = world.pair();
        QVERIFY(id > 0);
        world.phone.send(id, header(QStringLiteral("Words"), QStringLiteral("w.mp3"), QString::number(content.size())));
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheader"), 30000);
        world.phone.send(id, content, writeSize, pauseMs);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinished"), 30000);
        QFile file(world.device + QStringLiteral("/w.mp3"));
        // Equal content alone shows that no word was cut out. The exact replies before it show
        // that none was answered as a command, for instance with "disconnected".
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == content);
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("w.mp3")});
    }

    // The same name twice: the second file replaces the first, and the song
    // is stored and linked once.
    void sameNameReplaces()
    {
        World world;
        QVERIFY(world.ready());
        const int id = world.pair();
        QVERIFY(id > 0);
        const QByteArray first = fileBytes(4000);
        const QByteArray second = fileBytes(1234);
        world.phone.send(id, header(QStringLiteral("A"), QStringLiteral("same.mp3"), QStringLiteral("4000")) + first);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinished"), 30000);
        world.phone.send(id, header(QStringLiteral("A"), QStringLiteral("same.mp3"), QStringLiteral("1234")) + second);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinishedgotheaderfinished"), 30000);
        const QString path = world.device + QStringLiteral("/same.mp3");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == second);
        QCOMPARE(world.songsAt(path), 1);
        QVERIFY(world.linked(path));
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("same.mp3")});
    }

    // The key the phone announces joins the file to nothing: where another
    // track holds it, the file gets a fresh key of its own; where it is
    // free, the track keeps it, and no local file is given it later.
    void announcedKey_data()
    {
        QTest::addColumn<QString>("announced");
        QTest::addColumn<QString>("heldBy");
        QTest::addColumn<bool>("kept");
        QTest::newRow("free") << "k9000" << "" << true;
        QTest::newRow("held by a song of list 1") << "k4711" << "list song" << false;
        QTest::newRow("held by a recent play") << "k4711" << "recent play" << false;
        QTest::newRow("none") << "" << "" << false;
        // Last: the key clock runs ahead to that moment for the rest of the
        // run.
        QTest::newRow("a local key still free") << TrackKey::format(futureMoment()) << "" << true;
    }
    // Puts the other track in place, receives a file under the announced key and reads back the
    // key stored for it. Both lists are then checked, since a shared key could make one track
    // appear as, or overwrite, the other.
    void announcedKey()
    {
        QFETCH(QString, announced);
        QFETCH(QString, heldBy);
        QFETCH(bool, kept);
        World world;
        QVERIFY(world.ready());
        const QString other = QStringLiteral("/music/other.mp3");
        if (heldBy == QLatin1String("list song")) {
            // The other song has its own path and shares nothing with the received file but the
            // key. Had the paths matched too, joining them would be right and the test would prove
            // nothing.
            PlayListItem song;
            song.setValue(PlayListItem::Name, QStringLiteral("Other"));
            song.setValue(PlayListItem::Url, other);
            song.setValue(PlayListItem::UploadUrl, other);
            song.setValue(PlayListItem::LocalUrl, other);
            song.setValue(PlayListItem::MusicKey, announced);
            song.setValue(PlayListItem::MusicId, QStringLiteral("0"));
            song.setValue(PlayListItem::MusicType, QStringLiteral("1"));
            QVERIFY(world.store()->insertFolderMusicList(&song, 1));
        } else if (heldBy == QLatin1String("recent play")) {
            // Written straight into the table, as the track is to be known from the recent plays
            // alone and in no list.
            QVERIFY(DbTest::Peek(DbTest::dbPath())
                        .exec(QStringLiteral("INSERT INTO recent_music_list (name, musickey, upload_url, local_url, play_date) "
                                             "VALUES ('Other', ?, ?, ?, date('now'))"),
                              {announced, other, other}));
        }

        const int id = world.pair();
        QVERIFY(id > 0);
        const QByteArray content = fileBytes(2000);
        world.phone.send(id, header(QStringLiteral("Mine"), QStringLiteral("mine.mp3"), QStringLiteral("2000"),
                                    QStringLiteral("4711"), announced) + content);
        QTRY_COMPARE(world.phone.received(id), QByteArray("connectedgotheaderfinished"));

        const QString path = world.device + QStringLiteral("/mine.mp3");
        // Looks the row up by path, not by key, because the key is what is being tested.
        const QString stored = DbTest::Peek(DbTest::dbPath())
                                   .value(QStringLiteral("SELECT musickey FROM local_music_list WHERE upload_url = ?"), {path})
                                   .toString();
        if (kept) {
            QCOMPARE(stored, announced);
        } else {
            // Differing from the announced key is not enough, as an empty key would pass that for
            // "k4711". The length of at least 12 asks for a real generated key, and covers the row
            // that announces none.
            QVERIFY2(stored != announced && stored.size() >= 12, qPrintable(stored));
        }
        // Each list holds what it should, and nothing of the other's.
        const QList<PlayListItem *> device = world.store()->getFolderMusicList(world.deviceList());
        // List 1 must hold the other song or nothing. A received track that also landed there, or
        // took over the other's entry, would change the size or the path.
        const QList<PlayListItem *> first = world.store()->getFolderMusicList(1);
        QCOMPARE(device.size(), 1);
        QCOMPARE(device.first()->value(PlayListItem::UploadUrl), path);
        QCOMPARE(first.size(), heldBy == QLatin1String("list song") ? 1 : 0);
        if (!first.isEmpty())
            QCOMPARE(first.first()->value(PlayListItem::UploadUrl), other);
        // The lists hand out items that the caller has to delete.
        qDeleteAll(device);
        qDeleteAll(first);
        // The key generator is given a clock standing at exactly the moment the announced key was
        // formed from. It must notice that this key is taken and return a different one.
        if (announced == TrackKey::format(futureMoment()))
            QVERIFY(TrackKey::next([] { return futureMoment(); }) != announced);
    }

    // The member's "断开" during a receive ends it: the phone's next
    // pairing text is heard as one, and no work file stays.
    void disconnectEndsReceive()
    {
        World world;
        QVERIFY(world.ready());
        const int id = world.pair();
        QVERIFY(id > 0);
        world.phone.send(id, header(QStringLiteral("Cut"), QStringLiteral("cut.mp3"), QStringLiteral("9000")) + fileBytes(3000));
        QTRY_COMPARE(world.phone.received(id), QByteArray("connectedgotheader"));
        // While a file is incomplete it lies under its stored name with "_meta" added. Waiting for
        // it makes sure there is something to clean up when the disconnect comes.
        QTRY_COMPARE(world.deviceFiles(), QStringList{QStringLiteral("cut.mp3_meta")});
        // As the transfer page's button does.
        world.server->SendDisconnect();
        GlobalVariables::ip_mobile_address.clear();
        // Checked without waiting: the work file has to be gone by the time SendDisconnect()
        // returns.
        QCOMPARE(world.deviceFiles(), QStringList());

        world.phone.send(id, PhoneTest::hello());
        QTRY_COMPARE(world.phone.received(id), QByteArray("connectedgotheaderconnected"));
        // Pairing again has to restore the phone's address, which was cleared above. The file that
        // follows then shows that no count of missing bytes survived from the one cut off.
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));
        const QByteArray content = fileBytes(1500);
        world.phone.send(id, header(QStringLiteral("Again"), QStringLiteral("again.mp3"), QStringLiteral("1500")) + content);
        QTRY_COMPARE(world.phone.received(id), QByteArray("connectedgotheaderconnectedgotheaderfinished"));
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("again.mp3")});
    }

    // A header with a zero byte before its end can never end (the text of
    // a read stops at the zero): it is dropped at once with a toast, and
    // the phone's next header is heard, not taken into the broken one.
    void headerWithZeroByte_data()
    {
        QTest::addColumn<QByteArray>("broken");
        QByteArray raw = header(QStringLiteral("Zero"), QStringLiteral("zero.mp3"), QStringLiteral("100"));
        // Four characters into "zero.mp3" is between the "zero" and the dot, well inside a field.
        raw.insert(raw.indexOf("zero.mp3") + 4, '\0');
        QTest::newRow("raw zero") << raw;
        QByteArray encoded = header(QStringLiteral("Zero"), QStringLiteral("zero.mp3"), QStringLiteral("100"));
        encoded.replace("zero.mp3", "zero%00.mp3");
        QTest::newRow("encoded zero") << encoded;
        // The size has to be given, as a QByteArray built from the text alone would end before the
        // zero and hold just "so".
        QTest::newRow("zero in the first letters") << QByteArray("so\0", 3);
    }
    // The toast is awaited before the next header is sent, so the two cannot arrive in one read.
    // Only the start of the toast is compared, because how much of the track is known depends on
    // where the zero stands.
    void headerWithZeroByte()
    {
        QFETCH(QByteArray, broken);
        World world;
        QVERIFY(world.ready());
        const int id = world.pair();
        QVERIFY(id > 0);
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        world.phone.send(id, broken);
        QTRY_COMPARE(toasts.count(), 1);
        QVERIFY(toasts.at(0).at(0).toString().startsWith(QStringLiteral("接收音乐失败")));

        const QByteArray content = fileBytes(1500);
        world.phone.send(id, header(QStringLiteral("Next"), QStringLiteral("next.mp3"), QStringLiteral("1500")) + content);
        // One "gotheader" in total: the broken header was not acknowledged, and the connection
        // stayed open and paired for the next one.
        QTRY_COMPARE(world.phone.received(id), QByteArray("connectedgotheaderfinished"));
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("next.mp3")});
    }

    // A link planted at the work file's name is not written through.
    void workFileIsNeverALink()
    {
        World world;
        QVERIFY(world.ready());
        QTemporaryDir elsewhere;
        // The inner block closes the file, so "keep me" is on disk before the transfer starts.
        const QString victim = elsewhere.path() + QStringLiteral("/victim");
        {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep me");
        }
        QVERIFY(QFile::link(victim, world.device + QStringLiteral("/p.mp3_meta")));
        const int id = world.pair();
        QVERIFY(id > 0);
        const QByteArray content = fileBytes(3000);
        world.phone.send(id, header(QStringLiteral("P"), QStringLiteral("p.mp3"), QStringLiteral("3000")) + content);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinished"), 30000);
        QFile file(victim);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The target keeps its text, and the track still arrives whole. The link is therefore
        // replaced and not a reason to refuse the file.
        QCOMPARE(file.readAll(), QByteArray("keep me"));
        QFile stored(world.device + QStringLiteral("/p.mp3"));
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QVERIFY(stored.readAll() == content);
        // Renaming the link itself to p.mp3 would also give a readable file, but one stored
        // elsewhere. The stored track has to be a file of its own.
        QVERIFY(!QFileInfo(world.device + QStringLiteral("/p.mp3")).isSymLink());
    }

    // The phone reconnects mid-file. The rest of the file on the new
    // connection completes it, also after the phone has paired again
    // there; a header there means the phone gave that file up: the new
    // file is announced at once, stored whole, and the given-up one leaves
    // nothing behind.
    void reconnectMidFile_data()
    {
        QTest::addColumn<bool>("pairAgain");
        QTest::addColumn<bool>("newFile");
        QTest::addColumn<int>("split");
        QTest::newRow("the rest of the file") << false << false << 0;
        QTest::newRow("pairing again, then the rest") << true << false << 0;
        QTest::newRow("a new file") << false << true << 0;
        QTest::newRow("a new file, its header in two reads") << false << true << 12;
    }
    // 3000 of 8000 bytes go over the first connection, and the second carries on from there.
    // Without a new header the receiver keeps its count over the change of connection; with one it
    // has to drop the old file and start afresh.
    void reconnectMidFile()
    {
        QFETCH(bool, pairAgain);
        QFETCH(bool, newFile);
        QFETCH(int, split);
        World world;
        QVERIFY(world.ready());
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        const int first = world.pair();
        QVERIFY(first > 0);
        const QByteArray content = fileBytes(8000);
        world.phone.send(first, header(QStringLiteral("R"), QStringLiteral("r.mp3"), QStringLiteral("8000")) + content.left(3000));
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(first), QByteArray("connectedgotheader"), 30000);
        // "gotheader" may come before all 3000 bytes are handled, since it answers the header
        // alone. The pause lets the rest be read before the new connection takes over; bytes lost
        // there would leave the file short.
        QTest::qWait(50);
        const int second = world.phone.connectTo(world.server->listenPort());
        QVERIFY(second > 0);
        // The server closes the old connection when the new one comes, so the phone has one live
        // connection at a time.
        QTRY_VERIFY_WITH_TIMEOUT(!world.phone.isOpen(first), 30000);
        QByteArray said;
        if (pairAgain) {
            world.phone.send(second, PhoneTest::hello());
            said = "connected";
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), said, 30000);
        }
        // The remaining 5000 bytes follow without a header, so "finished" is the only reply due
        // for them. After pairing again it comes behind that "connected", which said holds.
        if (!newFile) {
            world.phone.send(second, content.mid(3000));
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), said + "finished", 30000);
            QFile file(world.device + QStringLiteral("/r.mp3"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == content);
            return;
        }
        const QByteArray other = fileBytes(4000, true);
        const QByteArray h = header(QStringLiteral("S"), QStringLiteral("s.mp3"), QStringLiteral("4000"));
        if (split > 0) {
            // The two pieces are handled one by one, and "gotheader" is awaited before any data.
            // The file's bytes therefore cannot help the receiver to recognise the header.
            QVERIFY(world.sendEachAlone(second, {h.left(split), h.mid(split)}));
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("gotheader"), 30000);
            world.phone.send(second, other);
        } else {
            world.phone.send(second, h + other);
        }
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("gotheaderfinished"), 30000);
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("s.mp3")});
        QFile file(world.device + QStringLiteral("/s.mp3"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == other);
        QCOMPARE(world.songsAt(file.fileName()), 1);
        QVERIFY(world.linked(file.fileName()));
        QVERIFY(!toasts.isEmpty());
        // The last three toasts are the failure of R, the start of S and the end of S. Counting
        // from the end finds the failure whatever was raised earlier, such as the start of R.
        QCOMPARE(toasts.at(toasts.count() - 3).at(0).toString(), QStringLiteral("接收音乐失败R"));
    }

    // The phone loses its connection while its header is under way and
    // comes back on a new one. What it says there is heard on its own, not
    // as the rest of the lost header: its pairing text is answered, its
    // "disconnect" ends the pairing, and a new header announces its file.
    void headerCutByReconnect_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<QString>("then");
        const QByteArray whole = header(QStringLiteral("Lost"), QStringLiteral("lost.mp3"), QStringLiteral("5000"));
        const QByteArray fields = whole.left(whole.indexOf("lost.mp3") + 2);
        const QList<QPair<const char *, QByteArray>> cuts = {{"in the first separator", QByteArray("son")},
                                                             {"in the fields", fields}};
        for (const auto &cut : cuts) {
            // The row name is a temporary that lives to the end of this statement. That is long
            // enough, because QTest copies it.
            for (const char *then : {"pairing", "disconnect", "new header"})
                QTest::newRow(qPrintable(QStringLiteral("%1, then %2").arg(QLatin1String(cut.first), QLatin1String(then))))
                    << cut.second << QString::fromLatin1(then);
        }
    }
    // No file has begun here, unlike in reconnectMidFile(), so nothing may be carried over to the
    // new connection. If the cut were kept, the next words would be joined to it and go
    // unanswered.
    void headerCutByReconnect()
    {
        QFETCH(QByteArray, cut);
        QFETCH(QString, then);
        World world;
        QVERIFY(world.ready());
        const int first = world.pair();
        QVERIFY(first > 0);
        // Returns once the cut has been handled, so closing the connection cannot discard it
        // unread.
        QVERIFY(world.sendEachAlone(first, {cut}));
        world.phone.close(first);

        const int second = world.phone.connectTo(world.server->listenPort());
        QVERIFY(second > 0);
        if (then == QLatin1String("pairing")) {
            world.phone.send(second, PhoneTest::hello());
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("connected"), 30000);
            QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));
        } else if (then == QLatin1String("disconnect")) {
            world.phone.send(second, "disconnect");
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("disconnected"), 30000);
            // The pairing outlived the lost connection, so there was one to end. An empty address
            // is how the program shows that no phone is paired.
            QVERIFY(GlobalVariables::ip_mobile_address.isEmpty());
        } else {
            const QByteArray content = fileBytes(2000);
            world.phone.send(second, header(QStringLiteral("Next"), QStringLiteral("next.mp3"), QStringLiteral("2000")) + content);
            // No "connected" stands in front, as the phone did not pair again. The earlier pairing
            // is enough for a header on the new connection.
            QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("gotheaderfinished"), 30000);
            QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("next.mp3")});
            QFile file(world.device + QStringLiteral("/next.mp3"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll() == content);
        }
    }

    // The phone goes silent inside a header or a file. On the connection
    // the header began on, the idle time ends it with a notice that names
    // the track as far as it is known. A header whose connection closed
    // goes with it: the idle time then touches neither the phone's next
    // connection nor the member.
    void silenceInsideAHeader_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::addColumn<bool>("reconnect");
        QTest::addColumn<QString>("toast");   // empty: none
        const QByteArray whole = header(QStringLiteral("Lost"), QStringLiteral("lost.mp3"), QStringLiteral("5000"));
        const QByteArray toTitle = whole.left(whole.indexOf("lost.mp3"));
        const QByteArray toName = whole.left(whole.indexOf("3.2M"));
        QTest::newRow("first separator, then a new connection") << QByteArray("son") << true << QString();
        QTest::newRow("fields, then a new connection") << toTitle << true << QString();
        QTest::newRow("first separator, connection kept") << QByteArray("son") << false
                                                         << QStringLiteral("接收音乐失败（未知歌曲）");
        QTest::newRow("after the title, connection kept") << toTitle << false << QStringLiteral("接收音乐失败Lost");
        // The cut is moved to keep its place in a different header. The empty title is four
        // characters shorter than "Lost", and "../x.mp3" is as long as "lost.mp3", so four less
        // than toName still ends right after the name. The toast shows the cleaned name, without
        // "../".
        QTest::newRow("untitled, after the name, connection kept")
            << header(QString(), QStringLiteral("../x.mp3"), QStringLiteral("5000")).left(toName.size() - 4) << false
            << QStringLiteral("接收音乐失败x.mp3");
        // A title of one blank counts as none, so the stored name is used. This row is past the
        // header, with 100 of 5000 bytes received.
        QTest::newRow("untitled, inside the file, connection kept")
            << header(QStringLiteral(" "), QStringLiteral("y.mp3"), QStringLiteral("5000")) + fileBytes(100) << false
            << QStringLiteral("接收音乐失败y.mp3");
    }
    // With the connection kept, the idle time must close it and raise the notice. With a new
    // connection, the same time must pass without any effect, after which a whole header is
    // accepted.
    void silenceInsideAHeader()
    {
        QFETCH(QByteArray, cut);
        QFETCH(bool, reconnect);
        QFETCH(QString, toast);
        const int idleMs = 200;
        World world(idleMs);
        QVERIFY(world.ready());
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        const int first = world.pair();
        QVERIFY(first > 0);
        QVERIFY(world.sendEachAlone(first, {cut}));
        if (!reconnect) {
            QTRY_VERIFY_WITH_TIMEOUT(!world.phone.isOpen(first), 30000);
            // The last toast is looked at, not the first, because the row that reaches the data
            // also raises one at the start of the file.
            QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty()
                                         && toasts.last().at(0).toString().startsWith(QStringLiteral("接收音乐失败")),
                                     30000);
            QCOMPARE(toasts.last().at(0).toString(), toast);
            QVERIFY(world.deviceFiles().isEmpty());
            return;
        }

        // The link has read the cut: its idle time runs from before this
        // timer, which therefore goes off after it would have, whatever the
        // machine's load.
        QTimer past;
        // Twice the idle time, 400 ms, and precise, since Qt's default coarse timer may go off a
        // few percent early.
        past.setSingleShot(true);
        past.setTimerType(Qt::PreciseTimer);
        past.setInterval(2 * idleMs);
        QSignalSpy passed(&past, &QTimer::timeout);
        past.start();
        world.phone.close(first);
        const int second = world.phone.connectTo(world.server->listenPort());
        QVERIFY(second > 0);
        QVERIFY(passed.wait(30000));
        // The new connection has been silent for longer than the idle time as well and must still
        // be open: waiting between files is no failure, and the lost header's timer must not close
        // it.
        QVERIFY(world.phone.isOpen(second));
        // value() gives an empty result where at(0) would fail on an empty list. The message may
        // be built even when there are no toasts.
        QVERIFY2(toasts.isEmpty(), qPrintable(toasts.value(0).value(0).toString()));
        QCOMPARE(GlobalVariables::ip_mobile_address, QStringLiteral("127.0.0.2"));

        // The new connection carries the header again, whole.
        const QByteArray content = fileBytes(5000);
        world.phone.send(second, header(QStringLiteral("Lost"), QStringLiteral("lost.mp3"), QStringLiteral("5000")) + content);
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(second), QByteArray("gotheaderfinished"), 30000);
        QCOMPARE(world.deviceFiles(), QStringList{QStringLiteral("lost.mp3")});
    }

    // The notices of a receive name the track as the failure notice does:
    // the title, else the stored file's name; never nothing.
    void noticesNameTheTrack_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("finished");
        QTest::newRow("titled") << QStringLiteral("Night Drive") << QStringLiteral("night.mp3")
                                << QStringLiteral("开始接收音乐Night Drive") << QStringLiteral("完成接收音乐night.mp3");
        QTest::newRow("untitled") << QString() << QStringLiteral("night.mp3")
                                  << QStringLiteral("开始接收音乐night.mp3") << QStringLiteral("完成接收音乐night.mp3");
        QTest::newRow("title of blanks") << QStringLiteral("  ") << QStringLiteral("../n.mp3")
                                         << QStringLiteral("开始接收音乐n.mp3") << QStringLiteral("完成接收音乐n.mp3");
        QTest::newRow("untitled and unnamed") << QString() << QString()
                                              << QStringLiteral("开始接收音乐track_4711.mp3")
                                              << QStringLiteral("完成接收音乐track_4711.mp3");
    }
    // Two toasts are expected, so pairing and a complete transfer raise nothing else. They are
    // waited for separately, as they need not be there when "finished" reaches the phone.
    void noticesNameTheTrack()
    {
        QFETCH(QString, title);
        QFETCH(QString, name);
        QFETCH(QString, started);
        QFETCH(QString, finished);
        World world;
        QVERIFY(world.ready());
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        const int id = world.pair();
        QVERIFY(id > 0);
        world.phone.send(id, header(title, name, QStringLiteral("100")) + fileBytes(100));
        QTRY_COMPARE_WITH_TIMEOUT(world.phone.received(id), QByteArray("connectedgotheaderfinished"), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 2, 30000);
        QCOMPARE(toasts.at(0).at(0).toString(), started);
        QCOMPARE(toasts.at(1).at(0).toString(), finished);
    }

    // A store that refuses the song: no file, no "finished", a toast and a
    // closed connection.
    void storeRefusal()
    {
        World world;
        QVERIFY(world.ready());
        // The trigger makes SQLite abort each insert into the song table while leaving reads and
        // other tables alone, so pairing and the header still work.
        QVERIFY(DbTest::Peek(DbTest::dbPath())
                    .exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON local_music_list "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
        QSignalSpy toasts(world.server.data(), &MusicFileSenderServer::signal_toast);
        const int id = world.pair();
        QVERIFY(id > 0);
        world.phone.send(id, header(QStringLiteral("No room"), QStringLiteral("n.mp3"), QStringLiteral("100")) + fileBytes(100));
        // Waiting for the close first makes the next check final: no "finished" can follow on a
        // closed connection.
        QTRY_VERIFY_WITH_TIMEOUT(!world.phone.isOpen(id), 30000);
        QCOMPARE(world.phone.received(id), QByteArray("connectedgotheader"));
        QCOMPARE(world.deviceFiles(), QStringList());
        // The start of the file raised a toast of its own, so the failure is the last one.
        QCOMPARE(toasts.last().at(0).toString(), QStringLiteral("接收音乐失败No room"));
    }

private:
    // One fixed moment for the key in the data row, the comparison in the test and the clock
    // handed to TrackKey::next(). They have to agree to the millisecond. Being static, it can be
    // called from a lambda that captures nothing.
    static QDateTime futureMoment() { return QDateTime(QDate(2090, 1, 2), QTime(3, 4, 5, 6)); }

    // Shared by all tests and removed from disk when the test object is destroyed, so it has to
    // outlive each World.
    QTemporaryDir m_home;
};

// Runs the tests with a QCoreApplication, giving an event loop for sockets and timers without
// needing a display. The moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_PhoneReceive)
#include "tst_phonereceive.moc"
