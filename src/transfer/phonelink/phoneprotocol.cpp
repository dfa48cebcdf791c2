/*
 * Turns what the phone sends into words, header fields and file names, and builds the header block
 * for the opposite direction. Reads are percent-decoded before they are classed, loosely by
 * idleWord and strictly by receivingWord. For a header, headerEnd finds the end in the raw bytes
 * and headerFields splits the text into the fields that headerLength, qualityWord and storedName
 * interpret. Nothing is kept between calls, so a caller must join split reads itself.
 */
#include "transfer/phonelink/phoneprotocol.h"

#include <QtEndian>

#include <cmath>

namespace {
// The byte searches use this constant, while idleWord, headerFields and headerText spell the word
// out; all must agree.
const QByteArray kSeparator("sonvi");

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

double storageFigure(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 2147483647.0)
        return 0;
    return value;
}

void appendLength(QByteArray *out, quint32 length)
{
    char bytes[4];
    qToBigEndian(length, bytes);
    out->append(bytes, 4);
}
} // namespace

QByteArray PhoneProtocol::percentDecode(const QByteArray &raw, QVector<int> *offsets)
{
    QByteArray out;
    out.reserve(raw.size());
    if (offsets) {
        offsets->clear();
        offsets->reserve(raw.size() + 1);
    }
    const int n = raw.size();
    for (int i = 0; i < n;) {
        if (offsets)
            offsets->append(i);
        // A "%" without two hexadecimal digits after it is copied as it stands. Output is not
        // decoded again: "%2541" gives "%41". For "a%20b" the offsets are 0, 1, 4 and the end, 5.
        if (raw.at(i) == '%' && i + 2 < n) {
            const int hi = hexValue(raw.at(i + 1));
            const int lo = hexValue(raw.at(i + 2));
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 3;
                continue;
            }
        }
        out.append(raw.at(i));
        ++i;
    }
    if (offsets)
        offsets->append(n);
    return out;
}

QString PhoneProtocol::testText(const QByteArray &raw)
{
    QByteArray decoded = percentDecode(raw);
    const int zero = decoded.indexOf('\0');
    if (zero >= 0)
        decoded.truncate(zero);
    return QString::fromUtf8(decoded);
}

PhoneProtocol::Word PhoneProtocol::idleWord(const QString &text)
{
    // Must come first: a title inside a header may contain "stop" or "disconnect" and would
    // otherwise be taken for that word.
    if (text.startsWith(QLatin1String("sonvi")))
        return Header;
    if (text.contains(QLatin1String("gotheader")))
        return GotHeader;
    if (text.contains(QLatin1String("testconnect")))
        return TestConnect;
    if (text.contains(QLatin1String("disconnect")))
        return Disconnect;
    if (text.contains(QLatin1String("stop")))
        return Stop;
    if (text.contains(QLatin1String("sonvi")))
        return Header;
    return NoWord;
}

bool PhoneProtocol::beginsHeader(const QString &text)
{
    // Every text starts with the empty one, so emptiness has to be ruled out separately.
    return !text.isEmpty() && text.size() < kSeparator.size() && QLatin1String(kSeparator).startsWith(text);
}

PhoneProtocol::Word PhoneProtocol::receivingWord(const QByteArray &raw)
{
    // Longer reads are data: a word is at most "disconnected" with a little
    // white space or encoding around it.
    if (raw.size() > 64)
        return NoWord;
    // The whole text is compared, unlike in idleWord, because file bytes may contain these words.
    const QString text = QString::fromUtf8(percentDecode(raw)).trimmed();
    if (text == QLatin1String("stop"))
        return Stop;
    if (text == QLatin1String("disconnect") || text == QLatin1String("disconnected"))
        return Disconnect;
    return NoWord;
}

bool PhoneProtocol::parseHello(const QString &text, Hello *hello)
{
    const QStringList fields = text.split(QLatin1Char(';'));
    // hello stays untouched on this path. Field 2 is skipped below: "a;b;c;100;50" gives address
    // "a", model "c", 100 and 50.
    if (fields.size() < 5)
        return false;
    hello->address = fields.at(0).trimmed();
    hello->model = fields.at(2).trimmed();
    hello->totalMb = storageFigure(fields.at(3));
    hello->freeMb = storageFigure(fields.at(4));
    return true;
}

int PhoneProtocol::headerEnd(const QByteArray &raw)
{
    QVector<int> offsets;
    const QByteArray decoded = percentDecode(raw, &offsets);
    const int zero = decoded.indexOf('\0');
    const int limit = zero >= 0 ? zero : decoded.size();
    int from = 0;
    for (int found = 0; found < HeaderFieldCount + 1; ++found) {
        const int at = decoded.indexOf(kSeparator, from);
        // indexOf also looks past the zero byte, so a separator that reaches beyond limit is
        // refused here.
        if (at < 0 || at + kSeparator.size() > limit)
            return -1;
        from = at + kSeparator.size();
    }
    // from counts decoded bytes, and each escape is two bytes longer in raw; returning from itself
    // would pass the header's tail on as file data.
    return offsets.at(from);
}

QStringList PhoneProtocol::headerFields(const QString &text)
{
    const QStringList parts = text.split(QLatin1String("sonvi"));
    // Part 0 is whatever precedes the first separator and is dropped. A text lacking only its last
    // separator still has twelve parts, so headerEnd has to settle completeness first.
    if (parts.size() < HeaderFieldCount + 1)
        return {};
    QStringList fields;
    for (int i = 1; i <= HeaderFieldCount; ++i)
        fields << parts.at(i).trimmed();
    return fields;
}

qint64 PhoneProtocol::headerLength(const QString &field)
{
    const QString text = field.trimmed();
    // Eighteen digits fit a qint64, so toLongLong cannot overflow. The digit check below refuses
    // signs, which toLongLong would accept.
    if (text.isEmpty() || text.size() > 18)
        return -1;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    const qint64 length = text.toLongLong();
    return length > 0 ? length : -1;
}

QString PhoneProtocol::qualityWord(const QString &format)
{
    const QString text = format.trimmed();
    if (text.contains(QLatin1String("320k")))
        return QStringLiteral("320k");
    if (text.contains(QLatin1String("flac")))
        return QStringLiteral("flac");
    return QStringLiteral("64k");
}

namespace {

// Direction marks, embeddings, overrides and isolates, and the invisible
// joiners and spaces: in a file name they hide or reorder what the member
// reads ("ctl\u202E3pm.exe" shows as "ctlexe.mp3").
bool isHiddenFormat(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2060 && u <= 0x2064)
           || (u >= 0x2066 && u <= 0x2069) || u == 0x061C || u == 0xFEFF;
}

} // namespace

QString PhoneProtocol::storedName(const QString &field, const QString &musicId, const QString &quality)
{
    QString name = field.trimmed();
    // A missing slash gives -1, so the later one wins, and with neither the name stays whole.
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    QString clean;
    // Runs before the strip below, so that an invisible character in front cannot shield a leading
    // dot.
    for (const QChar c : qAsConst(name)) {
        if (c.category() != QChar::Other_Control && !isHiddenFormat(c))
            clean.append(c);
    }
    // Dots and white space go from the front in any mix: ". .." would
    // otherwise come out as "..", which names no file, and the move into
    // place would fail only once the whole file had been received.
    int start = 0;
    while (start < clean.size() && (clean.at(start) == QLatin1Char('.') || clean.at(start).isSpace()))
        ++start;
    clean = clean.mid(start).trimmed();

    // The work file's "_meta" adds 5 bytes, making 255. For 300 ASCII letters plus ".mp3", room is
    // 246, so 246 letters and the extension remain.
    const int limit = 250;
    if (clean.toUtf8().size() > limit) {
        const int dot = clean.lastIndexOf(QLatin1Char('.'));
        QString extension = dot > 0 ? clean.mid(dot) : QString();
        if (extension.toUtf8().size() > 16)
            extension.clear();
        QString base = extension.isEmpty() ? clean : clean.left(dot);
        const int room = limit - extension.toUtf8().size();
        // Cut whole characters (a surrogate pair stays whole).
        while (!base.isEmpty() && base.toUtf8().size() > room) {
            base.chop(1);
            if (!base.isEmpty() && base.at(base.size() - 1).isHighSurrogate())
                base.chop(1);
        }
        clean = base + extension;
    }
    // A field of "..." with musicId "42" ends up here; a blank musicId gives "track_0".
    if (clean.isEmpty()) {
        const QString id = musicId.trimmed().isEmpty() ? QStringLiteral("0") : musicId.trimmed();
        clean = QStringLiteral("track_%1%2").arg(id, quality == QLatin1String("flac") ? QStringLiteral(".flac")
                                                                                        : QStringLiteral(".mp3"));
    }
    return clean;
}

QString PhoneProtocol::headerText(const QStringList &tenFields, qint64 length)
{
    QString text = QStringLiteral("sonvi");
    for (int i = 0; i < HeaderFieldCount - 1; ++i) {
        // value() gives an empty string past the end of a short list, so the field count stays
        // eleven.
        QString field = tenFields.value(i);
        field.replace(QLatin1String("sonvi"), QLatin1String("Sonvi"));
        text += field + QLatin1String("sonvi");
    }
    text += QString::number(length) + QLatin1String("sonvi");
    return text;
}

QByteArray PhoneProtocol::headerBlock(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // A 100-byte text gets 696 zero bytes, 804 in all; one of 800 bytes is not cut, gets none and
    // makes 808.
    const int padding = qMax(0, HeaderBlockPayload - utf8.size());
    QByteArray block;
    block.reserve(8 + utf8.size() + padding);
    appendLength(&block, quint32(utf8.size()));
    block.append(utf8);
    appendLength(&block, quint32(padding));
    block.append(padding, '\0');
    return block;
}
