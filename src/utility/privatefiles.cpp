#include "utility/privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

namespace {
const QFileDevice::Permissions kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions kOwnerFolder = kOwnerFile | QFileDevice::ExeOwner;
// Qt's owner and user bits both mirror the owner's; the group's and others'
// are what matters beside them.
const QFileDevice::Permissions kEveryPermission = kOwnerFolder | QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                  | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                  | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Only a change: a chmod that changes nothing still moves the change time,
// which the store's clean-close record compares.
bool narrowTo(const QString &path, QFileDevice::Permissions permissions)
{
    if ((QFileInfo(path).permissions() & kEveryPermission) == permissions)
        return true;
    return QFile::setPermissions(path, permissions);
}

} // namespace

bool PrivateFiles::makeFolder(const QString &path)
{
    if (path.isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir())
        return false;
    // A folder someone else owns stays usable as it is.
    if (!narrowTo(path, kOwnerFolder))
        qWarning("PrivateFiles: cannot narrow %s to its owner", qPrintable(path));
    return true;
}

bool PrivateFiles::narrowFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    // A link is left alone: narrowing would change what it points at.
    if (info.isSymLink() || !info.isFile())
        return false;
    return narrowTo(path, kOwnerFile);
}

bool PrivateFiles::makeFile(const QString &path)
{
    QFile file(path);
    // Made empty and then narrowed: nothing is in it before it is private.
    if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
    return narrowFile(path);
}
