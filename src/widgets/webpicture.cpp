#include "widgets/webpicture.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>

#include "utility/globalvariables.h"
#include "widgets/picturelimit.h"

namespace WebPicture {

bool isWebAddress(const QString &path)
{
    // Picture hosts may serve over https, and a scheme may come in capitals
    // from the service's pages; either is still a remote address.
    return path.contains(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.contains(QLatin1String("https://"), Qt::CaseInsensitive) || path.contains(QLatin1String("www."));
}

QPixmap fallbackPicture()
{
    return QPixmap(QStringLiteral(":/sysButton/user"));
}

QPixmap readReply(QNetworkReply *reply, const QString &address)
{
    if (reply->error() != QNetworkReply::NoError || reply->bytesAvailable() > PictureLimit::kMostBytes)
        return fallbackPicture();

    // A picture whose header claims more than any label can use would
    // take gigabytes to decode (and to write back to the cache): treated
    // like a download that failed.
    bool tooLarge = false;
    const QPixmap picture = QPixmap::fromImage(PictureLimit::fromData(reply->readAll(), &tooLarge));
    if (tooLarge)
        return fallbackPicture();
    if (picture.isNull())
        return picture;

    // Cache under the last part of the address. A name that is empty or a
    // dot entry could only point at the folder itself: not written.
    const QString fileName = address.section(QLatin1Char('/'), -1);
    const QString suffix = QFileInfo(fileName).suffix();
    const QString folder = GlobalVariables::folder_root_images_cache;
    if (!folder.isEmpty() && !fileName.isEmpty() && fileName != QLatin1String(".") && fileName != QLatin1String("..")) {
        const QString target = QStringLiteral("%0/%1").arg(folder, fileName);
        QFile::remove(target);
        picture.save(target, suffix.isEmpty() ? nullptr : suffix.toLatin1().constData());
    }
    return picture;
}

} // namespace WebPicture
