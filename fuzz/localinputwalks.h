/*
 * Picks one of three groups of readers by the first input byte and runs the rest of the input
 * through it. Each walk feeds the bytes to its parsers and passes what they return to require(),
 * which ends the process at the first result out of bounds. Some results are dropped on purpose:
 * those calls only have to return without a crash. No state is kept between inputs, so a single
 * input is enough to repeat a failure.
 */
#pragma once

// Every reader of outside input other than the service's answers, run over
// one input, checking the promises each makes about its result. Shared by
// the fuzz target and the test that replays its cases; a broken promise
// aborts with the reason on stderr.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "database/taskdatafile.h"
#include "downloads/engine/httptask.h"
#include "playback/entity_music.h"
#include "service/pagemessage.h"
#include "service/servicequery.h"
#include "transfer/phonelink/phoneprotocol.h"

namespace LocalInputWalks {

// Not an assert(), which a build with NDEBUG would drop: these checks have to hold in every build.
inline void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

inline void storedNameHolds(const QString &name)
{
    // Comes first because the checks below read the character at 0.
    require(!name.isEmpty(), "a stored name is never empty");
    require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')), "a stored name has no folder");
    require(!name.startsWith(QLatin1Char('.')) && !name.at(0).isSpace(), "a stored name has no dot or blank in front");
    // Measured in UTF-8 bytes, not characters: 100 characters of three bytes each already make
    // 300.
    require(name.toUtf8().size() <= 250, "a stored name fits 250 bytes");
    // Its work file "<name>_meta" must fit a file name of the system.
    require((name + QStringLiteral("_meta")).toUtf8().size() <= 255, "the work file's name fits");
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        require(c.category() != QChar::Other_Control, "a stored name has no control character");
        // A name cut to length between the two halves of a surrogate pair would leave one half
        // alone; both directions are checked.
        if (c.isHighSurrogate())
            require(i + 1 < name.size() && name.at(i + 1).isLowSurrogate(), "a stored name keeps pairs whole");
        if (c.isLowSurrogate())
            require(i > 0 && name.at(i - 1).isHighSurrogate(), "a stored name keeps pairs whole");
    }
}

inline void walkPhone(const QByteArray &raw)
{
    QVector<int> offsets;
    const QByteArray decoded = PhoneProtocol::percentDecode(raw, &offsets);
    // For "a%20b" decoded to three bytes, the offsets 0, 1, 4, 5 pass: one more than the bytes,
    // each larger than the one before, the last equal to the raw size of 5.
    require(offsets.size() == decoded.size() + 1, "an offset for every decoded byte and the end");
    for (int i = 1; i < offsets.size(); ++i)
        require(offsets.at(i) > offsets.at(i - 1), "offsets grow");
    require(offsets.last() == raw.size(), "the last offset is the end");

    const QString text = PhoneProtocol::testText(raw);
    PhoneProtocol::idleWord(text);
    PhoneProtocol::beginsHeader(text);
    PhoneProtocol::receivingWord(raw);
    PhoneProtocol::Hello hello;
    // The figures are looked at only when parsing succeeded; a refused hello promises nothing
    // about them.
    if (PhoneProtocol::parseHello(text, &hello)) {
        require(hello.totalMb >= 0 && hello.totalMb <= 2147483647.0, "a storage figure is in range");
        require(hello.freeMb >= 0 && hello.freeMb <= 2147483647.0, "a storage figure is in range");
    }

    const int end = PhoneProtocol::headerEnd(raw);
    require(end == -1 || (end > 0 && end <= raw.size()), "a header ends inside the bytes");
    // Without a header end all the bytes are split, so the field reader also meets unfinished
    // headers.
    const QStringList fields = PhoneProtocol::headerFields(PhoneProtocol::testText(end >= 0 ? raw.left(end) : raw));
    if (end >= 0)
        require(fields.size() == PhoneProtocol::HeaderFieldCount, "a header that ends has its fields");
    if (fields.size() == PhoneProtocol::HeaderFieldCount) {
        PhoneProtocol::headerLength(fields.at(10));
        const QString quality = PhoneProtocol::qualityWord(fields.at(7));
        // Eighteen digits always fit a signed 64-bit number; a longer or non-decimal id is
        // replaced by "0" before the name is built.
        const QString id = ServiceQuery::isDecimalId(fields.at(0)) && fields.at(0).size() <= 18 ? fields.at(0) : QStringLiteral("0");
        storedNameHolds(PhoneProtocol::storedName(fields.at(2), id, quality));
    }
    storedNameHolds(PhoneProtocol::storedName(text, QStringLiteral("42"), QStringLiteral("flac")));

    // What the computer says about its own tracks reads back as it was
    // meant, whatever the fields hold.
    QStringList ten = text.split(QLatin1Char('\n'));
    // Padded or cut to one field less than a full header, because headerText() is given the length
    // separately. The text may hold fewer or more lines than that.
    while (ten.size() < PhoneProtocol::HeaderFieldCount - 1)
        ten << QString();
    ten = ten.mid(0, PhoneProtocol::HeaderFieldCount - 1);
    // The added 1 keeps the length above zero even for empty input.
    const QString header = PhoneProtocol::headerText(ten, raw.size() + 1);
    const QStringList back = PhoneProtocol::headerFields(header);
    require(back.size() == PhoneProtocol::HeaderFieldCount, "a header of ours splits into its fields");
    require(PhoneProtocol::headerLength(back.at(10)) == raw.size() + 1, "a header of ours keeps its length");
    const QByteArray block = PhoneProtocol::headerBlock(header);
    require(block.size() >= 8 + PhoneProtocol::HeaderBlockPayload, "a header block is never short");
}

inline void walkPage(const QByteArray &raw)
{
    const QString text = QString::fromUtf8(raw);
    bool ok = false;
    const QList<PageMessage::Record> records = PageMessage::parse(text, &ok);
    require(ok || records.isEmpty(), "a refused message gives no records");
    require(records.size() <= PageMessage::kMaxRecords, "no more records than allowed");
    for (const PageMessage::Record &record : records) {
        // The record may give no track, hence the null check; the unique_ptr frees the one it
        // gives.
        std::unique_ptr<Entity_Music> music(PageMessage::musicFromRecord(record));
        if (music) {
            require(music->musicid > 0, "a track has a positive id");
            require(music->name.size() <= PageMessage::kMaxNameLength, "a title within bounds");
        }
        PageMessage::number(record, QStringLiteral("a"));
        PageMessage::decoded(record, QStringLiteral("h"));
    }
    require(PageMessage::folderIdFromRecord(text).size() <= PageMessage::kMaxFieldLength, "a folder id within bounds");
    PageMessage::urlText(text);
}

inline void walkTaskData(const QByteArray &raw)
{
    const QString word = QString::fromUtf8(raw);
    // Both start at -1, so a parse that leaves either of them unset fails the check below.
    qint64 total = -1;
    qint64 received = -1;
    TaskDataFile::parse(word, &total, &received);
    require(total >= 0 && received >= 0 && received <= total, "shown progress lies between nothing and the whole");

    QList<TaskRangeRecord> records;
    if (HttpTask::parseRecords(word, &records)) {
        // Checked before records.last() below, which must not be called on an empty list.
        require(!records.isEmpty() && records.size() <= HttpTask::MaxRanges, "a usable record set is not too long");
        for (const TaskRangeRecord &record : qAsConst(records))
            require(record.start >= 0 && record.start <= record.current && record.current <= record.end,
                    "a usable record lies in its range");
        const qint64 last = records.last().end;
        if (HttpTask::recordsCover(records, last)) {
            // Sums what each range has received. Ranges 0 to 50 complete and 50 to 100 stopped at
            // 80 give 50 + 30 = 80, within 100. Two complete ranges over the same 0 to 100 would
            // give 200 and fail.
            qint64 onDisk = 0;
            for (const TaskRangeRecord &record : qAsConst(records))
                onDisk += record.current - record.start;
            require(onDisk >= 0 && onDisk <= last, "covering records hold no more than the file");
        }
    }
}

inline void walk(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const QByteArray rest = input.mid(1);
    // The cast keeps the remainder from being negative where char is signed: byte 255 gives 0 and
    // goes to walkPhone(), while as -1 it would land in the default case. An input of one byte
    // still runs its walk, on empty data.
    switch (quint8(input.at(0)) % 3) {
    case 0:
        walkPhone(rest);
        break;
    case 1:
        walkPage(rest);
        break;
    default:
        walkTaskData(rest);
        break;
    }
}

} // namespace LocalInputWalks
