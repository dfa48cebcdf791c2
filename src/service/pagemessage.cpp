#include "service/pagemessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QUrl>

#include "playback/entity_music.h"

namespace {

// The text form of a JSON value as the pages' original reader gave it.
QString textForm(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

} // namespace

QList<PageMessage::Record> PageMessage::parse(const QString &pageText, bool *ok)
{
    QList<Record> records;
    if (ok)
        *ok = false;
    if (pageText.size() > kMaxMessageLength) {
        qWarning("PageMessage: a page message of %d characters is refused", int(pageText.size()));
        return records;
    }
    // Steps 1 and 2. QJsonDocument reads UTF-8, so the Latin-1 bytes are
    // turned back into text before they are handed over: a Latin-1
    // character survives, anything beyond it is already "?".
    const QByteArray latin1 = QStringLiteral("[%0]").arg(pageText).toLatin1();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromLatin1(latin1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return records;
    const QJsonArray array = document.array();
    if (array.size() > kMaxRecords) {
        qWarning("PageMessage: a page message of %d records is refused", int(array.size()));
        return records;
    }
    for (const QJsonValue &element : array) {
        // toObject() gives an empty object for anything that is not one.
        records.append(element.toObject());
    }
    if (ok)
        *ok = true;
    return records;
}

bool PageMessage::fits(const Record &record, std::initializer_list<Bound> bounds)
{
    for (const Bound &bound : bounds) {
        const QString key = QString::fromLatin1(bound.key);
        const QString value = bound.form == Decoded ? decoded(record, key) : text(record, key);
        if (value.size() > bound.length)
            return false;
    }
    return true;
}

QString PageMessage::text(const Record &record, const QString &key)
{
    return textForm(record.value(key));
}

qint64 PageMessage::number(const Record &record, const QString &key)
{
    bool ok = false;
    const qint64 n = text(record, key).toLongLong(&ok, 10);
    return ok ? n : 0;
}

QString PageMessage::decoded(const Record &record, const QString &key)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text(record, key).toLatin1()));
}

Entity_Music *PageMessage::musicFromRecord(const Record &record)
{
    // The id keys the track in every list (its music key) and names it to
    // the service, so a track without one would join every other such
    // track's rows.
    if (number(record, QStringLiteral("a")) <= 0)
        return nullptr;
    if (!fits(record, {{"a", AsText, kMaxFieldLength},
                       {"b", Decoded, kMaxNameLength},
                       {"c", Decoded, kMaxAddressLength},
                       {"d", Decoded, kMaxFieldLength},
                       {"e", Decoded, kMaxFieldLength},
                       {"f", Decoded, kMaxNameLength},
                       {"g", AsText, kMaxFieldLength},
                       {"h", Decoded, kMaxFieldLength},
                       {"i", AsText, kMaxFieldLength},
                       {"j", AsText, kMaxFieldLength}}))
        return nullptr;
    auto *music = new Entity_Music;
    music->musicid = number(record, QStringLiteral("a"));
    music->name = decoded(record, QStringLiteral("b"));
    music->upload_url = decoded(record, QStringLiteral("c"));
    music->playtime = decoded(record, QStringLiteral("d"));
    music->filesize = decoded(record, QStringLiteral("e"));
    music->uploadhy = decoded(record, QStringLiteral("f"));
    music->TuiJian = text(record, QStringLiteral("g"));
    music->HYhomeID = decoded(record, QStringLiteral("h"));
    music->ding = text(record, QStringLiteral("i"));
    music->cai = text(record, QStringLiteral("j"));
    music->MusicType = 0;
    return music;
}

QString PageMessage::folderIdFromRecord(const QString &pageText)
{
    QString id = pageText;
    id.remove(QStringLiteral("{\"a\": \""));
    id.remove(QStringLiteral("\"}"));
    return id.size() > kMaxFieldLength ? QString() : id;
}

QString PageMessage::urlText(const QString &stored)
{
    return QUrl::fromEncoded(stored.toUtf8(), QUrl::TolerantMode).toString();
}
