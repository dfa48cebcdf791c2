#include "qmmp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>

#include <mutex>

#include <dlfcn.h>

namespace {

// A standard mutex rather than QMutex, so that the race checker sees it.
std::mutex &playingTypeMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString &playingTypeValue()
{
    static QString value;
    return value;
}

// Folder of this library itself, for callers that ask before the application
// object exists.
QString libraryFolder()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void *>(&Qmmp::pluginsPath), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QString();
}

} // namespace

QString Qmmp::configFile()
{
    // Not tied to QCoreApplication::applicationName(): the program reads its
    // service addresses from this file during static initialisation, before
    // the application object exists.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/sonviplayer/sonviplayer.ini");
}

QString Qmmp::pluginsPath()
{
    // Never an empty text: the registries make a QDir of it, and an empty
    // QDir is the working folder, where anything could lie.
    QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                : libraryFolder();
    if (base.isEmpty())
        base = QDir::rootPath();
    return QDir::cleanPath(base + QStringLiteral("/plugins"));
}

void Qmmp::setPlayingType(const QString &type)
{
    std::lock_guard<std::mutex> locker(playingTypeMutex());
    playingTypeValue() = type;
}

QString Qmmp::playingType()
{
    std::lock_guard<std::mutex> locker(playingTypeMutex());
    return playingTypeValue();
}

void Qmmp::registerMetaTypes()
{
    qRegisterMetaType<Qmmp::State>("Qmmp::State");
    qRegisterMetaType<Qmmp::MetaData>("Qmmp::MetaData");
}

// Listeners connect to stateChanged(Qmmp::State) by name, some of them across
// threads, before any engine object exists; register the name at load time.
static void registerEngineMetaTypesAtLoad()
{
    Qmmp::registerMetaTypes();
}
Q_CONSTRUCTOR_FUNCTION(registerEngineMetaTypesAtLoad)
