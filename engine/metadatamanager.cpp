#include "metadatamanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrl>

#include <memory>

#include <fileref.h>
#include <tag.h>
#include <tpropertymap.h>

#include "fileinfo.h"

namespace {

QString toQString(const TagLib::String &value)
{
    return QString::fromUtf8(value.toCString(true)).trimmed();
}

QString firstProperty(const TagLib::PropertyMap &properties, const char *key)
{
    const auto it = properties.find(key);
    if (it == properties.end() || it->second.isEmpty())
        return QString();
    return toQString(it->second.front());
}

} // namespace

MetaDataManager::MetaDataManager()
{
    // Only types that both TagLib reads and the installed GStreamer plug-ins
    // (base and good) decode.
    m_formats = {
        {QStringLiteral("MPEG Files"), {QStringLiteral("*.mp3")}},
        {QStringLiteral("FLAC Files"), {QStringLiteral("*.flac")}},
        {QStringLiteral("Ogg Vorbis Files"), {QStringLiteral("*.ogg"), QStringLiteral("*.oga")}},
        {QStringLiteral("Opus Files"), {QStringLiteral("*.opus")}},
        {QStringLiteral("Wave Files"), {QStringLiteral("*.wav")}},
        {QStringLiteral("WavPack Files"), {QStringLiteral("*.wv")}},
    };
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
    const QString name = QFileInfo(fileName).fileName();
    for (const Format &format : m_formats) {
        for (const QString &pattern : format.patterns) {
            const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                        QRegularExpression::CaseInsensitiveOption);
            if (re.match(name).hasMatch())
                return true;
        }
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

    auto record = std::make_unique<FileInfo>(localPath);
    {
        QMutexLocker locker(&m_tagLock);
        TagLib::FileRef ref(QFile::encodeName(localPath).constData(), true,
                            TagLib::AudioProperties::Average);
        // A file TagLib cannot parse, or one in which it finds no audio (no
        // sample rate: no frame it could read), is not something the player
        // could play either.
        if (ref.isNull() || !ref.audioProperties() || ref.audioProperties()->sampleRate() <= 0)
            return skip();
        record->setLength(ref.audioProperties()->lengthInSeconds());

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
    return {record.release()};
}
