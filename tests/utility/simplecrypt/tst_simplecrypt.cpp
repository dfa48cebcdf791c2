/*
 * Checks SimpleCrypt against itself, against fixed vectors and against ciphertexts built by a
 * separate encoder in this file. A ciphertext is a version byte, a flags byte and an enciphered
 * block made of one random byte, an optional checksum or hash, and the data. referenceCipher()
 * builds such blocks with chosen flags and random byte, which the failure tests then damage in one
 * place. WarningCapture and getLastError() show how a failure is reported, including the cases
 * that stay silent.
 */
#include <QCryptographicHash>
#include <QSet>
#include <QtTest>

#include "utility/simplecrypt.h"

namespace {

// Key bytes are used from the least significant end: 0xEF first, then 0xCD, 0xAB and so on,
// starting over after eight.
const quint64 kKey = Q_UINT64_C(0x0123456789ABCDEF);

// Builds a ciphertext the long way, with a chosen first byte and any flags,
// so that the decipher side can be checked against inputs the program itself
// never makes (the service may send them).
QByteArray referenceCipher(quint64 key, const QByteArray &plain, quint8 flags, quint8 randomByte)
{
    QByteArray data = plain;
    // Compression comes first, so the checksum or hash below covers the compressed bytes and can
    // be verified before anything is inflated.
    if (flags & 0x01)
        data = qCompress(data, 9);

    // The random byte is enciphered like the rest and, through the chain, alters each byte after
    // it.
    QByteArray block(1, char(randomByte));
    // The checksum goes in high byte first. With both 0x02 and 0x04 set, as in flags 6 and 7, only
    // the checksum is written, and the reader has to choose the same way.
    if (flags & 0x02) {
        const quint16 sum = qChecksum(data.constData(), uint(data.size()));
        block.append(char(sum >> 8));
        block.append(char(sum & 0xff));
    } else if (flags & 0x04) {
        // The raw SHA-1 digest, 20 bytes.
        block.append(QCryptographicHash::hash(data, QCryptographicHash::Sha1));
    }
    block.append(data);

    // Each byte is XORed with its key byte and the enciphered byte before it. Empty text with
    // random byte 0x00 and checksum 0x0000 gives 0xEF, then 0xCD ^ 0xEF = 0x22, then 0xAB ^ 0x22 =
    // 0x89, which is the "empty" vector of knownAnswer_data().
    char previous = 0;
    for (int i = 0; i < block.size(); ++i) {
        const char k = char((key >> (8 * (i % 8))) & 0xff);
        block[i] = char(block.at(i) ^ k ^ previous);
        // Read after the assignment, so it is the enciphered byte and not the plain one.
        previous = block.at(i);
    }
    // Version and flags stay in clear in front of the chain. The failure rows rely on this when
    // they swap the flags byte without disturbing the block.
    return QByteArray(1, char(3)) + QByteArray(1, char(flags)) + block;
}

// Collects warnings so a test can assert both the ones expected and the
// absence of any other. Qt's own decompressor complaints are left out: they
// are not ours to word.
class WarningCapture
{
public:
    // The list is static and emptied here, so captures must not overlap. While one lives, messages
    // do not reach the Qt Test handler, and QTest::ignoreMessage() would not see them.
    WarningCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&WarningCapture::handle); }
    ~WarningCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer as handler, hence a static method and a static list.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg && !text.startsWith(QLatin1String("qUncompress")))
            s_lines.append(text);
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList WarningCapture::s_lines;

} // namespace

class tst_SimpleCrypt : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void randomFirstByteVaries();
    void knownAnswer_data();
    void knownAnswer();
    void everyFlagCombination_data();
    void everyFlagCombination();
    void failures_data();
    void failures();
    void shortInputKeepsLastError();
    void noKey();
    void overloadsAgree();
};

// "flags" is what encryption is expected to choose by itself: 0x02 for a checksum alone, 0x03 when
// the data was compressed as well.
void tst_SimpleCrypt::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");

    QTest::newRow("empty") << QString() << 0x02;
    QTest::newRow("ascii password") << QStringLiteral("p@ss+word=1&2") << 0x02;
    QTest::newRow("chinese member name") << QStringLiteral("电子舞曲DJ小明") << 0x02;
    QTest::newRow("media address") << QStringLiteral("http://127.0.0.1:8910/music/64k/") << 0x02;
    QTest::newRow("long repetitive text") << QString(1000, QLatin1Char('a')) << 0x03;
    // 1024 * 1024 = 1,048,576 bytes must still be accepted; failures_data() holds the partner row
    // with one byte more.
    QTest::newRow("compressed to exactly the inflation cap") << QString(1024 * 1024, QLatin1Char('a')) << 0x03;
}

void tst_SimpleCrypt::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, flags);

    SimpleCrypt crypt(kKey);
    const QString cipherText = crypt.encryptToString(text);
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoError));

    const QByteArray bytes = QByteArray::fromBase64(cipherText.toLatin1());
    QCOMPARE(int(bytes.at(0)), 3);
    QCOMPARE(int(bytes.at(1)), flags);

    // A second object shows that nothing but the key is needed to read the text back.
    SimpleCrypt other(kKey);
    const QString back = other.decryptToString(cipherText);
    QCOMPARE(back, text);
    QCOMPARE(other.getLastError(), int(SimpleCrypt::ErrorNoError));
}

void tst_SimpleCrypt::randomFirstByteVaries()
{
    // Equal texts must not give equal ciphertexts, or a stored password could
    // be found by comparison. 32 equal draws happen once in 2^248 runs.
    SimpleCrypt crypt(kKey);
    QSet<QString> seen;
    // After the first draw, 31 more would have to hit the same byte out of 256, and 256^31 is
    // 2^248.
    for (int i = 0; i < 32; ++i) {
        const QString c = crypt.encryptToString(QStringLiteral("secret"));
        QCOMPARE(crypt.decryptToString(c), QStringLiteral("secret"));
        seen.insert(c);
    }
    QVERIFY(seen.size() > 1);
}

void tst_SimpleCrypt::knownAnswer_data()
{
    // Vectors made by an independent encoder (CRC-16/X-25, key byte 0 least
    // significant) with the first plain byte chosen as given.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    // Eight bytes: two of header, one random, two of checksum, three of text. The "a" comes out as
    // 0x61 ^ 0x89 ^ 0x32 = 0xDA, with 0x89 the sixth key byte and 0x32 the enciphered byte before
    // it.
    QTest::newRow("abc, random 0x00") << QStringLiteral("abc")
                                      << QByteArray::fromHex("0302efbc32dadff9");
    QTest::newRow("empty, random 0x00") << QString() << QByteArray::fromHex("0302ef2289");
    QTest::newRow("chinese, random 0x5a")
        << QStringLiteral("电子舞曲 dj")
        << QByteArray::fromHex("0302b5ae06689b6bad017e5b786fee30a1800bac");
}

void tst_SimpleCrypt::knownAnswer()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    SimpleCrypt crypt(kKey);
    QCOMPARE(crypt.decryptToString(QString::fromLatin1(expected.toBase64())), text);
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoError));

    // The chain carries the first plain byte into every enciphered byte by
    // XOR, so one mask turns any fresh ciphertext into the pinned one.
    const QByteArray actual = crypt.encryptToByteArray(text);
    QCOMPARE(actual.size(), expected.size());
    QCOMPARE(actual.left(2), expected.left(2));
    // If the fresh random byte is 0x10 where the vector has 0x00, position 2 holds 0xFF instead of
    // 0xEF. The mask is then 0x10, and it fits all positions from 2 on; the two header bytes are
    // in clear and stay out of it.
    const char mask = char(actual.at(2) ^ expected.at(2));
    QByteArray unmasked = actual;
    for (int i = 2; i < unmasked.size(); ++i)
        unmasked[i] = char(unmasked.at(i) ^ mask);
    QCOMPARE(unmasked.toHex(), expected.toHex());

    if (text.isEmpty()) {
        // Two header bytes, one random byte and two of checksum make five, and Base64 pads these
        // to eight characters.
        QCOMPARE(crypt.encryptToString(text).size(), 8);
    }
}

void tst_SimpleCrypt::everyFlagCombination_data()
{
    QTest::addColumn<int>("flags");
    for (int flags = 0; flags <= 7; ++flags)
        QTest::newRow(qPrintable(QStringLiteral("flags 0x0%1").arg(flags))) << flags;
}

void tst_SimpleCrypt::everyFlagCombination()
{
    QFETCH(int, flags);

    const QByteArray plain = QStringLiteral("舞曲 mix, 舞曲 mix, 舞曲 mix, 舞曲 mix").toUtf8();
    SimpleCrypt crypt(kKey);
    // 0x80 and 0xff are negative where char is signed, so a slip in sign extension would show.
    for (int randomByte : { 0x00, 0x01, 0x5a, 0x80, 0xff }) {
        const QByteArray cipher = referenceCipher(kKey, plain, quint8(flags), quint8(randomByte));
        QCOMPARE(crypt.decryptToByteArray(cipher), plain);
        QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoError));
    }

    // A compressed, hashed vector made outside Qt, as the service would send.
    const QByteArray outside = QByteArray::fromHex(
        "0305dca692037ae7260cd2ae8e17bd182d48781c96df60250607c0750426e98ca1a04f023ea503");
    QCOMPARE(crypt.decryptToByteArray(outside), QByteArray(40, 'x'));
}

// "error" holds the plain numbers of getLastError(): 3 for damaged content, 2 for an unknown
// version. Damaged content is reported without a warning, a wrong version with one.
void tst_SimpleCrypt::failures_data()
{
    QTest::addColumn<QByteArray>("cipher");
    QTest::addColumn<int>("error");
    QTest::addColumn<QStringList>("warnings");

    const QByteArray plain("secret");
    // Works on its own copy. No later byte depends on the last one, so exactly one deciphered bit
    // changes: in the data, or in the checksum when the text is empty.
    auto flipLast = [](QByteArray bytes) {
        bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x01);
        return bytes;
    };
    const QStringList none;

    QTest::newRow("last byte flipped")
        << flipLast(referenceCipher(kKey, plain, 0x02, 0x11)) << 3 << none;
    QTest::newRow("last byte of the empty text flipped")
        << flipLast(referenceCipher(kKey, QByteArray(), 0x02, 0x11)) << 3 << none;
    QTest::newRow("hash does not match")
        << flipLast(referenceCipher(kKey, plain, 0x04, 0x11)) << 3 << none;
    QTest::newRow("compressed and hashed, damaged")
        << flipLast(referenceCipher(kKey, plain, 0x05, 0x11)) << 3 << none;
    // The keys differ only in their second byte. For this nine-byte block that spoils just the
    // high byte of the checksum while "secret" itself deciphers correctly, so only the comparison
    // can catch it.
    QTest::newRow("enciphered with another key")
        << referenceCipher(kKey ^ Q_UINT64_C(0x0000000000000100), plain, 0x02, 0x11) << 3 << none;
    // With flags 0x00 and no text the block is the random byte alone. Setting 0x02 afterwards
    // promises two checksum bytes that are not there.
    QTest::newRow("checksum flag, no room for it")
        << referenceCipher(kKey, QByteArray(), 0x00, 0x11).replace(1, 1, QByteArray(1, 0x02))
        << 3 << none;
    // Ten bytes of data where the hash alone would need twenty.
    QTest::newRow("hash flag, too short for a hash")
        << referenceCipher(kKey, QByteArray(10, 'h'), 0x00, 0x11).replace(1, 1, QByteArray(1, 0x04))
        << 3 << none;
    // qUncompress() data starts with the expected size in four bytes, here 5, but what follows is
    // no zlib stream. Without a checksum flag the failure must come from inflating.
    QTest::newRow("compressed flag, stream not inflatable")
        << referenceCipher(kKey, QByteArray::fromHex("00000005deadbeef"), 0x00, 0x11)
               .replace(1, 1, QByteArray(1, 0x01))
        << 3 << none;

    // Server lists arrive over plain HTTP: a small stream must not make the
    // reader allocate what it expands to.
    QTest::newRow("compressed, inflates one byte beyond the cap")
        << referenceCipher(kKey, QByteArray(1024 * 1024 + 1, 'a'), 0x03, 0x11) << 3 << none;
    // The size in front is overwritten, so it no longer matches the stream. The limit has to hold
    // for the bytes actually produced and not only for the announced number.
    QByteArray understated = qCompress(QByteArray(8 * 1024 * 1024, 'a'), 9);
    understated.replace(0, 4, QByteArray::fromHex("00000005"));
    QTest::newRow("compressed, announces 5 bytes and inflates to 8 MiB")
        << referenceCipher(kKey, understated, 0x00, 0x11).replace(1, 1, QByteArray(1, 0x01)) << 3 << none;
    // The opposite case: the stream is tiny, but 0x7fffffff announces 2,147,483,647 bytes, which
    // must be refused and not reserved.
    QTest::newRow("compressed, announces 2 GiB")
        << referenceCipher(kKey, QByteArray::fromHex("7fffffff789c030000000001"), 0x00, 0x11)
               .replace(1, 1, QByteArray(1, 0x01))
        << 3 << none;

    QByteArray wrongVersion = referenceCipher(kKey, plain, 0x02, 0x11);
    // All but the version byte is valid, so nothing else can cause the error.
    wrongVersion[0] = 2;
    QTest::newRow("wrong version byte")
        << wrongVersion << 2 << QStringList { QStringLiteral("Invalid version or not a cyphertext.") };
    QTest::newRow("not a ciphertext at all")
        << QByteArray("hello") << 2 << QStringList { QStringLiteral("Invalid version or not a cyphertext.") };
}

void tst_SimpleCrypt::failures()
{
    QFETCH(QByteArray, cipher);
    QFETCH(int, error);
    QFETCH(QStringList, warnings);

    SimpleCrypt crypt(kKey);
    QString result;
    {
        // The capture ends with this block, which gives Qt Test its own handler back before the
        // remaining checks.
        WarningCapture capture;
        result = crypt.decryptToString(QString::fromLatin1(cipher.toBase64()));
        QCOMPARE(capture.lines(), warnings);
    }
    QVERIFY(result.isEmpty());
    QCOMPARE(crypt.getLastError(), error);

    // A later good ciphertext clears the error again.
    QCOMPARE(crypt.decryptToString(crypt.encryptToString(QStringLiteral("ok"))), QStringLiteral("ok"));
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoError));
}

// Input of two bytes or fewer gives an empty result, no warning and no change to the error. An
// earlier failure is provoked first, because an untouched "no error" could not be told from a
// reset one.
void tst_SimpleCrypt::shortInputKeepsLastError()
{
    SimpleCrypt crypt(kKey);
    QTest::ignoreMessage(QtWarningMsg, "Invalid version or not a cyphertext.");
    crypt.decryptToByteArray(QByteArray("\x02\x02\x00\x00", 4));
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorUnknownVersion));

    WarningCapture capture;
    QVERIFY(crypt.decryptToString(QString()).isEmpty());
    QVERIFY(crypt.decryptToString(QStringLiteral("AwI=")).isEmpty()); // two bytes: 3, 2
    // None of these characters belong to Base64, so decoding leaves zero bytes.
    QVERIFY(crypt.decryptToString(QStringLiteral("@@@@")).isEmpty());
    QVERIFY(crypt.decryptToByteArray(QByteArray("\x03", 1)).isEmpty());
    QCOMPARE(capture.lines(), QStringList());
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorUnknownVersion));
}

void tst_SimpleCrypt::noKey()
{
    SimpleCrypt crypt;
    QVERIFY(!crypt.hasKey());

    // Must precede the call it covers and accounts for a single message; the test fails if the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(crypt.encryptToString(QStringLiteral("secret")).isEmpty());
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoKeySet));

    const QString valid = QString::fromLatin1(referenceCipher(kKey, "secret", 0x02, 0).toBase64());
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(crypt.decryptToString(valid).isEmpty());
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoKeySet));

    // The key is checked before the length: the same empty input that is silent in
    // shortInputKeepsLastError() warns here.
    QTest::ignoreMessage(QtWarningMsg, "No key set.");
    QVERIFY(crypt.decryptToString(QString()).isEmpty());

    crypt.setKey(kKey);
    QVERIFY(crypt.hasKey());
    QCOMPARE(crypt.decryptToString(valid), QStringLiteral("secret"));
    QCOMPARE(crypt.getLastError(), int(SimpleCrypt::ErrorNoError));
}

// QByteArray ciphertexts are raw bytes and QString ones are Base64, while QString plain text is
// enciphered as UTF-8. Any encrypting overload can thus be paired with any decrypting one.
void tst_SimpleCrypt::overloadsAgree()
{
    SimpleCrypt crypt(kKey);
    const QString text = QStringLiteral("会员 member");
    const QByteArray utf8 = text.toUtf8();

    const QByteArray fromText = crypt.encryptToByteArray(text);
    QCOMPARE(crypt.decryptToString(fromText), text);
    QCOMPARE(crypt.decryptToByteArray(fromText), utf8);

    const QString base64 = crypt.encryptToString(utf8);
    QCOMPARE(crypt.decryptToByteArray(base64), utf8);
    QCOMPARE(crypt.decryptToString(base64), text);

    // Text with an embedded NUL survives: decoding covers the full length.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QCOMPARE(crypt.decryptToString(crypt.encryptToString(withNul)), withNul);
}

QTEST_GUILESS_MAIN(tst_SimpleCrypt)
#include "tst_simplecrypt.moc"
