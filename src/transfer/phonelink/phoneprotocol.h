#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The words, texts and blocks the phone app and this computer exchange.
//
// There is no framing on the wire: whatever one read returns is one message.
// A message may be percent-encoded ("%" and two hexadecimal digits stand for
// a byte; everything else, "+" included, stands for itself). A transfer
// header is the separator "sonvi" followed by eleven fields, each ended by
// "sonvi"; the computer sends it to the phone framed as two length-prefixed
// byte arrays padded to 804 bytes.
//
// Stateless; any thread.
class PhoneProtocol
{
public:
    PhoneProtocol() = delete;

    static const int HeaderFieldCount = 11;
    // The header text and its padding fill this many bytes after the two
    // length words.
    static const int HeaderBlockPayload = 796;
    // Reads of this many bytes or fewer are tested for words.
    static const int MaxMessageBytes = 9999;

    enum Word { NoWord, GotHeader, TestConnect, Disconnect, Stop, Header };

    // Percent-decodes bytes. When offsets is given, it receives for every
    // decoded byte (and once more for the end) the offset of the raw byte it
    // starts at, so that a place in the decoded text can be found again in
    // the raw bytes.
    static QByteArray percentDecode(const QByteArray &raw, QVector<int> *offsets = nullptr);

    // The text a read is tested as: decoded, cut before its first zero
    // byte, read as UTF-8.
    static QString testText(const QByteArray &raw);

    // The word a read says while no file is expected. A text that begins
    // with "sonvi" is a header whatever its fields hold; otherwise the
    // first of "gotheader", "testconnect", "disconnect", "stop" and "sonvi"
    // found anywhere in the text decides.
    static Word idleWord(const QString &text);

    // True when the text is too short to say whether it is a header but
    // may begin one: a proper beginning of "sonvi" (the phone's write was
    // split before the separator was whole).
    static bool beginsHeader(const QString &text);

    // While a file is expected only a whole read that decodes and trims to
    // exactly "stop", "disconnect" or "disconnected" is a word; every other
    // byte is file data.
    static Word receivingWord(const QByteArray &raw);

    // The phone's "testconnect": fields 1 to 5 of the text split at ";".
    struct Hello {
        QString address;
        QString model;
        double totalMb = 0;
        double freeMb = 0;
    };
    // False when the text has fewer than five fields. Storage figures that
    // are no number, not finite, negative or above 2^31 - 1 read as 0.
    static bool parseHello(const QString &text, Hello *hello);

    // Where a header ends in raw bytes: the offset just past its twelfth
    // "sonvi" (counted in the decoded bytes before any zero byte), or -1
    // when the raw bytes do not yet hold twelve.
    static int headerEnd(const QByteArray &raw);

    // The fields of a complete header text (index 0 is field 1); empty when
    // the text has fewer than twelve parts. Every field is trimmed.
    static QStringList headerFields(const QString &text);

    // Field 11 as a byte length: decimal digits only, above 0, else -1.
    static qint64 headerLength(const QString &field);

    // "320k" when the format field contains "320k", "flac" when it contains
    // "flac", otherwise "64k".
    static QString qualityWord(const QString &format);

    // The name a received file is stored under: the part after the last "/"
    // or "\", without control characters, without the invisible and
    // direction format characters (U+200B-U+200F, U+202A-U+202E,
    // U+2060-U+2064, U+2066-U+2069, U+061C, U+FEFF) and without dots and
    // white space in front, cut to 250 UTF-8 bytes keeping the extension;
    // "track_<musicid>.mp3" (".flac" for the lossless grade) when nothing is
    // left.
    static QString storedName(const QString &field, const QString &musicId, const QString &quality);

    // The header text the computer sends: fields 1 to 10, then the byte
    // length; "sonvi" inside a field is written "Sonvi" so that the phone
    // splits the text where it should.
    static QString headerText(const QStringList &tenFields, qint64 length);

    // The header block: 4-byte big-endian length N, the UTF-8 text, 4-byte
    // big-endian length P = 796 - N (0 when N is above 796), P zero bytes.
    static QByteArray headerBlock(const QString &text);
};
