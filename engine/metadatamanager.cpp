#include "metadatamanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <memory>

#include <fileref.h>
#include <modfilebase.h>
#include <mpcproperties.h>
#include <mpegfile.h>
#include <mpegproperties.h>
#include <tag.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <xingheader.h>

#include "fileinfo.h"

namespace {

QString toQString(const TagLib::String &value)
{
    // Most files leave most tags empty. TagLib keeps a text as UTF-16 code
    // units (one per wchar_t), which are copied as they are rather than
    // through a UTF-8 copy of the text.
    if (value.isEmpty())
        return QString();
    const wchar_t *units = value.toCWString();
    QString text(int(value.size()), Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < text.size(); ++i)
        out[i] = QChar(static_cast<ushort>(units[i]));
    return text.trimmed();
}

QString firstProperty(const TagLib::PropertyMap &properties, const char *key)
{
    const auto it = properties.find(key);
    if (it == properties.end() || it->second.isEmpty())
        return QString();
    return toQString(it->second.front());
}

// TagLib takes any file named *.mod for a module (an old Soundtracker
// module has no mark at all), so a ProTracker-style module is told by the
// mark at byte 1080 that names its kind and channels. The marks of the
// trackers the module decoders know.
bool hasModuleMark(const QString &localPath)
{
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(1080))
        return false;
    const QByteArray mark = file.read(4);
    if (mark.size() != 4)
        return false;
    static const char *const known[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81",
                                        "OKTA", "OCTA", "TDZ1", "TDZ2", "TDZ3", "FA04", "FA06", "FA08"};
    for (const char *word : known) {
        if (mark == word)
            return true;
    }
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // "6CHN", "8CHN", ...; "10CH", "32CN", ...
    return (digit(mark[0]) && mark.mid(1) == "CHN")
        || (digit(mark[0]) && digit(mark[1]) && (mark.mid(2) == "CH" || mark.mid(2) == "CN"));
}

// A file read through a name without a suffix, so that TagLib tells its
// type by its first bytes alone.
class UnnamedStream : public TagLib::IOStream
{
public:
    explicit UnnamedStream(TagLib::FileName fileName) : m_file(fileName, true) {}

    TagLib::FileName name() const override { return ""; }
    TagLib::ByteVector readBlock(unsigned long length) override { return m_file.readBlock(length); }
    void writeBlock(const TagLib::ByteVector &) override {}
    void insert(const TagLib::ByteVector &, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_file.isOpen(); }
    void seek(long offset, Position p) override { m_file.seek(offset, p); }
    void clear() override { m_file.clear(); }
    long tell() const override { return m_file.tell(); }
    long length() override { return m_file.length(); }
    void truncate(long) override {}

private:
    TagLib::FileStream m_file;
};

// Whether TagLib found sound it could give a length of. A file it cannot
// parse, or one in which it finds no audio (no sample rate: no frame it
// could read), is not something the player could play either. A tracker
// module is the exception: it holds notes, not sampled sound, so TagLib
// gives it neither a rate nor a length, only the header it checked.
bool holdsSound(const TagLib::FileRef &ref)
{
    if (ref.isNull() || !ref.audioProperties())
        return false;
    const bool module = dynamic_cast<const TagLib::Mod::FileBase *>(ref.file()) != nullptr;
    if (!module && ref.audioProperties()->sampleRate() <= 0)
        return false;
    // A Musepack file without the SV7 or SV8 signature is taken by TagLib
    // for an old SV4-SV6 stream, whose header any bytes pass for; the
    // decoder plays only SV7 and SV8.
    if (const auto *musepack = dynamic_cast<const TagLib::MPC::Properties *>(ref.audioProperties())) {
        if (musepack->mpcVersion() != 7 && musepack->mpcVersion() != 8)
            return false;
    }
    return true;
}

// One MPEG audio frame header, as far as timing goes.
struct FrameHeader {
    int version = 0;     // 1 for MPEG-1, 2 for MPEG-2, 25 for MPEG-2.5
    int layer = 0;
    int bitrate = 0;     // kbit/s
    int sampleRate = 0;
    int bytes = 0;       // the whole frame, header included
    int samples = 0;     // per channel
    bool sameStream(const FrameHeader &other) const
    {
        return version == other.version && layer == other.layer && sampleRate == other.sampleRate;
    }
};

// Reads the four header bytes at data; false for anything a decoder would
// not take for a frame (free-format frames have no size to step by).
bool readFrameHeader(const unsigned char *data, FrameHeader *header)
{
    if (data[0] != 0xff || (data[1] & 0xe0) != 0xe0)
        return false;
    const int versionBits = (data[1] >> 3) & 3;
    const int layerBits = (data[1] >> 1) & 3;
    const int bitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    static const int bitrates[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const int rates[3] = {44100, 48000, 32000};
    header->version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    header->layer = 4 - layerBits;
    header->bitrate = bitrates[header->version == 1 ? 0 : 1][header->layer - 1][bitrateIndex];
    header->sampleRate = rates[rateIndex] / (header->version == 1 ? 1 : header->version == 2 ? 2 : 4);
    const int padding = (data[2] >> 1) & 1;
    const int bitsPerSecond = header->bitrate * 1000;
    if (header->layer == 1) {
        header->samples = 384;
        header->bytes = (12 * bitsPerSecond / header->sampleRate + padding) * 4;
    } else if (header->layer == 2 || header->version == 1) {
        header->samples = 1152;
        header->bytes = 144 * bitsPerSecond / header->sampleRate + padding;
    } else {
        header->samples = 576;
        header->bytes = 72 * bitsPerSecond / header->sampleRate + padding;
    }
    return header->bytes > 4;
}

// Where the sound of an MP3 ends: before an ID3v1 tag and an APE tag at the
// end, whose bytes could otherwise pass for frames.
qint64 soundEnd(TagLib::MPEG::File *file)
{
    qint64 end = file->length();
    if (file->hasID3v1Tag() && end >= 128)
        end -= 128;
    if (file->hasAPETag() && end >= 32) {
        file->seek(long(end - 32));
        const TagLib::ByteVector footer = file->readBlock(32);
        if (footer.size() == 32 && footer.startsWith("APETAGEX")) {
            const qint64 size = footer.toUInt(12, false);
            const bool hasHeader = footer.toUInt(20, false) & 0x80000000u;
            end -= size + (hasHeader ? 32 : 0);
        }
    }
    return end;
}

// A frame header that the next frame's header confirms (or the end of the
// sound), at or after offset, and the bitrates of the two. The block holds
// two of the largest frames.
bool findFrame(TagLib::File *file, qint64 offset, qint64 end, const FrameHeader &first, int *bitrate,
               int *nextBitrate)
{
    file->seek(long(offset));
    const TagLib::ByteVector block = file->readBlock(3 * 1024);
    const auto *data = reinterpret_cast<const unsigned char *>(block.data());
    const int size = int(qMin<qint64>(block.size(), end - offset));
    for (int i = 0; i + 4 <= size; ++i) {
        FrameHeader header;
        if (!readFrameHeader(data + i, &header) || !header.sameStream(first))
            continue;
        const int next = i + header.bytes;
        FrameHeader following;
        if (offset + next >= end) {
            *bitrate = *nextBitrate = header.bitrate;
            return true;
        }
        if (next + 4 <= size && readFrameHeader(data + next, &following) && following.sameStream(first)) {
            *bitrate = header.bitrate;
            *nextBitrate = following.bitrate;
            return true;
        }
    }
    return false;
}

// Whether the frames of an MP3 without a length header differ in bitrate,
// judged by pairs of frames at a few places spread through it: TagLib
// times such a file by its first frame's bitrate, which is right only when
// they all share it. An encoder that varies the bitrate does so from frame
// to frame, so a few places tell it; a constant-bitrate file, the common
// kind, costs no more than these few small reads.
bool bitrateVaries(TagLib::File *file, qint64 start, qint64 end, const FrameHeader &first)
{
    const int places = 4;
    for (int i = 1; i <= places; ++i) {
        const qint64 at = start + (end - start) * i / (places + 1);
        int bitrate = 0;
        int nextBitrate = 0;
        if (findFrame(file, at, end, first, &bitrate, &nextBitrate)
            && (bitrate != first.bitrate || nextBitrate != first.bitrate))
            return true;
    }
    return false;
}

// The length in milliseconds of the frames between start and end, counted
// one by one. Bytes that are no frame (a damaged stretch) are skipped up to
// the next frame of the same stream.
qint64 countedLength(TagLib::File *file, qint64 start, qint64 end, const FrameHeader &first)
{
    const long blockSize = 1 << 20;
    qint64 samples = 0;
    qint64 position = start;
    qint64 blockStart = -1;
    TagLib::ByteVector block;
    while (position + 4 <= end) {
        if (blockStart < 0 || position + 4 > blockStart + qint64(block.size())) {
            file->seek(long(position));
            block = file->readBlock(blockSize);
            blockStart = position;
            if (block.size() < 4)
                break;
        }
        const auto *data = reinterpret_cast<const unsigned char *>(block.data()) + (position - blockStart);
        FrameHeader header;
        if (readFrameHeader(data, &header) && header.sameStream(first)) {
            samples += header.samples;
            position += header.bytes;
        } else {
            ++position;
        }
    }
    return samples * 1000 / first.sampleRate;
}

// The length of an MP3 whose bitrate varies and that has no Xing, Info or
// VBRI header to give it; 0 when its bitrate does not vary or its frames
// cannot be read, and TagLib's figure stands.
qint64 variableBitrateLength(TagLib::MPEG::File *mpeg)
{
    const qint64 start = mpeg->firstFrameOffset();
    if (start < 0)
        return 0;
    // A tag at the end that claims more bytes than the file holds leaves
    // no sound to count.
    const qint64 end = soundEnd(mpeg);
    if (end <= start)
        return 0;
    mpeg->seek(long(start));
    const TagLib::ByteVector bytes = mpeg->readBlock(4);
    FrameHeader first;
    if (bytes.size() < 4 || !readFrameHeader(reinterpret_cast<const unsigned char *>(bytes.data()), &first))
        return 0;
    if (!bitrateVaries(mpeg, start, end, first))
        return 0;
    return countedLength(mpeg, start, end, first);
}

// The length in milliseconds of the sound that the file holds. An MP3's
// Xing or Info header gives the length of the whole stream as it was
// written; a file cut short (a download that broke off, a copy still being
// written) holds only part of it, the share of the bytes that are there.
// Without such a header the frames themselves tell it.
qint64 lengthHeld(const TagLib::FileRef &ref)
{
    const qint64 whole = ref.audioProperties()->lengthInMilliseconds();
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file());
    if (!mpeg || !mpeg->audioProperties())
        return whole;
    const TagLib::MPEG::XingHeader *xing = mpeg->audioProperties()->xingHeader();
    if (!xing) {
        const qint64 counted = variableBitrateLength(mpeg);
        return counted > 0 ? counted : whole;
    }
    if (xing->totalSize() == 0)
        return whole;
    const qint64 announced = qint64(xing->totalSize());
    const qint64 first = mpeg->firstFrameOffset();
    const qint64 held = first >= 0 ? qint64(mpeg->length()) - first : announced;
    // Leave a margin for the header's rounding and its writers' ways.
    if (held <= 0 || held * 100 >= announced * 99)
        return whole;
    return whole * held / announced;
}

} // namespace

MetaDataManager::MetaDataManager()
{
    // Every type that TagLib reads with a length and that Debian's GStreamer
    // plug-ins decode (base, good, bad, ugly and libav), and the tracker
    // modules that the bad set's module decoders play. Left out: the MPEG-4
    // video containers (*.mp4, *.m4v, *.3g2), as a folder walk would put
    // films into the lists; and *.m4p, whose DRM no decoder opens.
    m_formats = {
        {QStringLiteral("MPEG Files"), {QStringLiteral("*.mp3")}},
        {QStringLiteral("FLAC Files"), {QStringLiteral("*.flac")}},
        {QStringLiteral("Ogg Vorbis Files"), {QStringLiteral("*.ogg"), QStringLiteral("*.oga")}},
        {QStringLiteral("Opus Files"), {QStringLiteral("*.opus")}},
        {QStringLiteral("Wave Files"), {QStringLiteral("*.wav")}},
        {QStringLiteral("WavPack Files"), {QStringLiteral("*.wv")}},
        // AAC and ALAC alike.
        {QStringLiteral("MPEG-4 Audio Files"), {QStringLiteral("*.m4a"), QStringLiteral("*.m4b")}},
        {QStringLiteral("AIFF Files"), {QStringLiteral("*.aif"), QStringLiteral("*.aiff"), QStringLiteral("*.aifc")}},
        {QStringLiteral("Windows Media Audio Files"), {QStringLiteral("*.wma")}},
        {QStringLiteral("Monkey's Audio Files"), {QStringLiteral("*.ape")}},
        {QStringLiteral("Musepack Files"), {QStringLiteral("*.mpc")}},
        {QStringLiteral("TrueAudio Files"), {QStringLiteral("*.tta")}},
        {QStringLiteral("Ogg Speex Files"), {QStringLiteral("*.spx")}},
        {QStringLiteral("Tracker Modules"),
         {QStringLiteral("*.mod"), QStringLiteral("*.s3m"), QStringLiteral("*.it"), QStringLiteral("*.xm")}},
    };
    // Every pattern is "*" and a literal suffix. A folder walk asks for each
    // file, so the test is a comparison of suffixes, not a wildcard
    // expression compiled per call.
    for (const Format &format : qAsConst(m_formats)) {
        for (const QString &pattern : format.patterns) {
            Q_ASSERT(pattern.startsWith(QLatin1String("*.")) && pattern.count(QLatin1Char('*')) == 1
                     && !pattern.contains(QLatin1Char('?')) && !pattern.contains(QLatin1Char('[')));
            m_suffixes << pattern.mid(1);
        }
    }
}

MetaDataManager *MetaDataManager::instance()
{
    static MetaDataManager manager;
    return &manager;
}

QStringList MetaDataManager::nameFilters() const
{
    QStringList patterns;
    for (const Format &format : m_formats)
        patterns += format.patterns;
    return patterns;
}

QStringList MetaDataManager::filters() const
{
    QStringList result;
    for (const Format &format : m_formats)
        result << QStringLiteral("%1 (%2)").arg(format.description, format.patterns.join(QLatin1Char(' ')));
    return result;
}

bool MetaDataManager::supports(const QString &fileName) const
{
    // "*" matches any run of characters but "/", and no suffix holds "/",
    // so a pattern matches exactly the paths that end in its suffix.
    for (const QString &suffix : m_suffixes) {
        if (fileName.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

qint64 MetaDataManager::countedMp3Length(const QString &localPath) const
{
    std::lock_guard<std::mutex> locker(m_tagLock);
    TagLib::MPEG::File file(QFile::encodeName(localPath).constData(), true, TagLib::AudioProperties::Average);
    if (!file.isValid() || !file.audioProperties() || file.audioProperties()->xingHeader())
        return 0;
    return variableBitrateLength(&file);
}

void MetaDataManager::prepareForAnotherThread()
{
}

QList<FileInfo *> MetaDataManager::createPlayList(const QString &path, bool readTags,
                                                  QStringList *skipped) const
{
    QString localPath = path;
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        localPath = QUrl(path).toLocalFile();

    const QFileInfo info(localPath);
    auto skip = [&]() {
        if (skipped)
            skipped->append(path);
        return QList<FileInfo *>();
    };
    if (localPath.isEmpty() || !info.isFile() || !info.isReadable() || !supports(localPath))
        return skip();

    FileInfo *record = readFile(localPath, readTags);
    if (!record)
        return skip();
    return {record};
}

QList<FileInfo *> MetaDataManager::readListedFile(const QString &absolutePath, bool readTags) const
{
    if (!supports(absolutePath))
        return {};
    FileInfo *record = readFile(absolutePath, readTags);
    if (!record)
        return {};
    return {record};
}

FileInfo *MetaDataManager::readFile(const QString &localPath, bool readTags) const
{
    if (localPath.endsWith(QLatin1String(".mod"), Qt::CaseInsensitive) && !hasModuleMark(localPath))
        return nullptr;
    auto record = std::make_unique<FileInfo>(localPath);
    {
        std::lock_guard<std::mutex> locker(m_tagLock);
        const QByteArray name = QFile::encodeName(localPath);
        // Declared before the reference that may read through it, so that it
        // outlives it.
        std::unique_ptr<UnnamedStream> byContent;
        TagLib::FileRef ref(name.constData(), true, TagLib::AudioProperties::Average);
        if (!holdsSound(ref)) {
            // A file whose suffix names another type than it holds (an Ogg
            // file named *.mp3) plays all the same, as the decoder goes by
            // the content: so does the reading here.
            byContent = std::make_unique<UnnamedStream>(name.constData());
            if (!byContent->isOpen())
                return nullptr;
            ref = TagLib::FileRef(byContent.get(), true, TagLib::AudioProperties::Average);
            if (!holdsSound(ref))
                return nullptr;
        }
        record->setLength(lengthHeld(ref) / 1000);

        if (readTags && ref.tag()) {
            const TagLib::Tag *tag = ref.tag();
            record->setMetaData(Qmmp::TITLE, toQString(tag->title()));
            record->setMetaData(Qmmp::ARTIST, toQString(tag->artist()));
            record->setMetaData(Qmmp::ALBUM, toQString(tag->album()));
            record->setMetaData(Qmmp::COMMENT, toQString(tag->comment()));
            record->setMetaData(Qmmp::GENRE, toQString(tag->genre()));
            if (tag->year() > 0)
                record->setMetaData(Qmmp::YEAR, QString::number(tag->year()));
            if (tag->track() > 0)
                record->setMetaData(Qmmp::TRACK, QString::number(tag->track()));

            const TagLib::PropertyMap properties = ref.file()->properties();
            record->setMetaData(Qmmp::ALBUMARTIST, firstProperty(properties, "ALBUMARTIST"));
            record->setMetaData(Qmmp::COMPOSER, firstProperty(properties, "COMPOSER"));
            record->setMetaData(Qmmp::DISCNUMBER, firstProperty(properties, "DISCNUMBER"));
        }
    }
    record->setMetaData(Qmmp::URL, localPath);
    return record.release();
}
