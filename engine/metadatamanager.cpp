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

// The length in milliseconds of the sound that the file holds. An MP3's
// Xing or Info header gives the length of the whole stream as it was
// written; a file cut short (a download that broke off, a copy still being
// written) holds only part of it, the share of the bytes that are there.
qint64 lengthHeld(const TagLib::FileRef &ref)
{
    const qint64 whole = ref.audioProperties()->lengthInMilliseconds();
    auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(ref.file());
    if (!mpeg || !mpeg->audioProperties())
        return whole;
    const TagLib::MPEG::XingHeader *xing = mpeg->audioProperties()->xingHeader();
    if (!xing || xing->totalSize() == 0)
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
