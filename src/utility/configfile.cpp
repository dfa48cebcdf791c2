/*
 * Derives one INI path and makes its folder private before the file, so a failed folder step
 * leaves the file untouched.
 */
#include "utility/configfile.h"

#include <QFileInfo>
#include <QStandardPaths>

#include "utility/privatefiles.h"

QString ConfigFile::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sonviplayer/sonviplayer.ini");
}

bool ConfigFile::makePrivate()
{
    const QString file = path();
    return PrivateFiles::makeFolder(QFileInfo(file).path()) && PrivateFiles::makeFile(file);
}
