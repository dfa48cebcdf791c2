#include "qmmpsettings.h"

#include <limits>

#include <QSettings>
#include <QStandardPaths>

#include "qmmp.h"

QString QmmpSettings::musicCacheFolder()
{
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    const QString folder = settings.value(QStringLiteral("General/folder_root_music_cache")).toString().trimmed();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/sonviplayer/music_cache");
}

QString QmmpSettings::outputDescription()
{
    const QString fromEnvironment = qEnvironmentVariable("SONVI_AUDIO_SINK").trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    const QString fromSettings = settings.value(QStringLiteral("Output/sink")).toString().trimmed();
    return fromSettings.isEmpty() ? QStringLiteral("autoaudiosink") : fromSettings;
}

qint64 QmmpSettings::streamPrebufferBytes()
{
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    bool ok = false;
    const qint64 kib = settings.value(QStringLiteral("General/stream_prebuffer_kb"), 64).toLongLong(&ok);
    // A count too large to be a number of bytes is as unusable as a negative
    // one: multiplied, it would overflow and come out negative, and a stream
    // would start with nothing buffered.
    if (!ok || kib <= 0 || kib > std::numeric_limits<qint64>::max() / 1024)
        return 64 * 1024;
    return kib * 1024;
}

int QmmpSettings::startTimeoutMs()
{
    const int fallback = 5000;
    const QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    bool ok = false;
    const int ms = settings.value(QStringLiteral("Output/start_timeout_ms"), fallback).toInt(&ok);
    return ok && ms > 0 ? ms : fallback;
}
