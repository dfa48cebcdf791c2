#include "utility/globalvariables.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTextCodec>

#include "utility/configfile.h"
#include "utility/entity_setting.h"
#include "utility/savefile.h"

// The folder tree: application data (database, pictures) and the member's
// download folder (tracks, phone tracks, streaming cache).

namespace {

// One level only, on purpose: a download folder whose parent has gone (an
// unplugged disk) must not be silently recreated somewhere else.
bool makeFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkdir(path);
}

// A folder setting that names no absolute path (a number an older copy kept
// there, or a name typed by hand) would be made wherever the program was
// started from; it counts as unset.
QString storedFolder(const QString &path)
{
    return QDir::isAbsolutePath(path) ? path : QString();
}

QString sub(const QString &parent, const char *name)
{
    return parent + QLatin1Char('/') + QLatin1String(name);
}

QByteArray readMeText()
{
    const QString text = QStringLiteral("文件夹           说明\r\n"
                                        "\r\n"
                                        "64k              低音质下载完成后的音乐文件\r\n"
                                        "\r\n"
                                        "320k             高音质下载完成后的音乐文件\r\n");
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    return QTextCodec::codecForLocale()->fromUnicode(text.constData(), text.size(), &state);
}

// What a write cut short by a full disk (or a crash) left: nothing, or the
// start of our own text. Anything else is the member's to keep, and so is a
// whole read-me.
bool isCutReadMe(const QString &path, const QByteArray &whole)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() >= whole.size())
        return false;
    return whole.startsWith(file.readAll());
}

// Written once, whole or not at all: a read-me cut short would otherwise
// stay cut, since an existing one is left alone.
void writeReadMe(const QString &musicFolder)
{
    const QString path = musicFolder + QStringLiteral("/Sonvi目录说明.txt");
    const QByteArray whole = readMeText();
    if (QFile::exists(path) && !isCutReadMe(path, whole))
        return;
    SaveFile::write(path, whole);
}

} // namespace

void GlobalVariables::createFolders()
{
    Entity_Setting *setting = systemSetting;
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    makeFolder(appData);

    QString downloadFolder = setting ? storedFolder(setting->download_folder) : QString();
    if (downloadFolder.isEmpty()) {
        downloadFolder = sub(appData, "download");
        if (setting)
            setting->download_folder = downloadFolder;
    }

    folder_root = appData;
    folder_root_images = sub(folder_root, "images");
    folder_root_images_cache = sub(folder_root_images, "cache");
    folder_root_images_cache_120 = sub(folder_root_images_cache, "120");
    folder_root_images_cache_zhuoZhe = sub(folder_root_images_cache, "zhuoZhe");
    folder_root_images_background = sub(folder_root_images, "background");

    makeFolder(downloadFolder);
    folder_root_music = sub(downloadFolder, "music");
    makeFolder(folder_root_music);

    QString cacheFolder = setting ? storedFolder(setting->cache_folder) : QString();
    if (cacheFolder.isEmpty())
        cacheFolder = sub(folder_root_music, "cache");
    if (!makeFolder(cacheFolder)) {
        cacheFolder = sub(downloadFolder, "cache");
        if (!makeFolder(cacheFolder)) {
            cacheFolder = sub(appData, "cache");
            makeFolder(cacheFolder);
        }
    }
    if (setting)
        setting->cache_folder = cacheFolder;

    folder_root_music_cache = cacheFolder;
    folder_root_music_download_cache = sub(folder_root_music_cache, "download_cache");
    folder_root_music_64k = sub(folder_root_music, "64k");
    folder_root_music_320k = sub(folder_root_music, "320k");
    folder_root_music_flac = sub(folder_root_music, "flac");
    folder_root_music_device = sub(folder_root_music, "device");

    const QString inOrder[] = {
        folder_root, folder_root_images, folder_root_images_cache, folder_root_images_cache_120,
        folder_root_images_cache_zhuoZhe, folder_root_images_background, downloadFolder,
        folder_root_music_cache, folder_root_music_download_cache, folder_root_music_64k,
        folder_root_music_320k, folder_root_music_flac, folder_root_music_device,
    };
    for (const QString &folder : inOrder)
        makeFolder(folder);

    writeReadMe(folder_root_music);

    // Written only when it changes: a write rewrites and syncs the whole
    // file, at every start.
    QSettings engineSettings(ConfigFile::path(), QSettings::IniFormat);
    if (engineSettings.value(QStringLiteral("General/folder_root_music_cache")).toString() != folder_root_music_cache) {
        engineSettings.setValue(QStringLiteral("General/folder_root_music_cache"), folder_root_music_cache);
        engineSettings.sync();
    }
}
