#include "utility/configfile.h"

#include <QStandardPaths>

QString ConfigFile::path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sonviplayer/sonviplayer.ini");
}
