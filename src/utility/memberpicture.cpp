/*
 * Maps the web address of a picture to a file path in the image cache folder. An address that is
 * not http or https, an unusable file name or an unset folder gives an empty path, which callers
 * must check for.
 */
#include "utility/memberpicture.h"

#include <QUrl>

#include "utility/globalvariables.h"

bool MemberPicture::isRemoteAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString MemberPicture::cacheFileName(const QString &address)
{
    // Only the part after the last slash is kept, so addresses ending alike share one file.
    const QString name = address.section(QLatin1Char('/'), -1);
    // These names would point to a folder or, with a backslash on Windows, into another one.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\')))
        return QString();
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return QString();
    }
    return name;
}

QString MemberPicture::cachePath(const QString &address)
{
    const QString folder = GlobalVariables::folder_root_images_cache;
    if (folder.isEmpty() || !isRemoteAddress(address))
        return QString();
    const QString name = cacheFileName(address);
    return name.isEmpty() ? QString() : folder + QLatin1Char('/') + name;
}
