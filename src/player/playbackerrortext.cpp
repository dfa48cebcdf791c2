#include "player/playbackerrortext.h"

#include <QFileInfo>
#include <QUrl>

namespace {

// The track's name on a line of its own, after the reason.
QString withName(const char *reason, const QString &name)
{
    return QString::fromUtf8(reason) + QStringLiteral("\r\n %0").arg(name);
}

// An address of the service's media hosts (or any other host): a
// "scheme://" other than file:.
bool isStream(const QString &address)
{
    return address.contains(QLatin1String("://")) && !address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

QString localPath(const QString &address)
{
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl(address).toLocalFile();
    return address;
}

} // namespace

QString PlaybackErrorText::message(Qmmp::State state, const QString &address, const QString &name)
{
    if (state == Qmmp::FatalError)
        return QStringLiteral("无法打开声音输出设备，请检查电脑的声音设置。");
    if (state != Qmmp::NormalError)
        return QString();
    if (isStream(address))
        return withName("网络音乐加载失败，无法播放：", name);
    const QFileInfo file(localPath(address));
    if (address.isEmpty() || !file.exists())
        return withName("本地文件不存在，无法播放：", name);
    if (!file.isFile() || !file.isReadable())
        return withName("文件无法读取，无法播放：", name);
    return withName("文件无法解码，无法播放：", name);
}
