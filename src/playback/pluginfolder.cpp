/*
 * Turns a folder of shared libraries into a list of live root objects. Each file is filtered by
 * name, then by its metadata, and only then loaded; one that fails a step is skipped and the scan
 * goes on.
 */
#include "playback/pluginfolder.h"

#include <QDir>
#include <QJsonObject>
#include <QLibrary>
#include <QPluginLoader>
#include <QtDebug>

#include "qmmp.h"

QList<PluginFolder::Plugin> PluginFolder::load(const QString &subfolder, const char *iid, const char *logName)
{
    QList<Plugin> plugins;
    QDir dir(Qmmp::pluginsPath());
    if (!dir.cd(subfolder))
        return plugins;

    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &name : names) {
        if (!QLibrary::isLibrary(name))
            continue;
        const QString path = dir.absoluteFilePath(name);
        // Not a QScopedPointer: deleting the loader would not unload the
        // library anyway, and the plug-in must stay for the whole run.
        QPluginLoader loader(path);
        // Reading the metadata does not run the library's code, so the IID can be compared before
        // instance() loads it.
        const QJsonObject meta = loader.metaData();
        if (meta.isEmpty()) {
            qWarning("%s: %s", logName, qPrintable(loader.errorString()));
            continue;
        }
        const QString declared = meta.value(QStringLiteral("IID")).toString();
        if (declared != QLatin1String(iid)) {
            qWarning("%s: %s is a plug-in of another kind (%s)", logName, qPrintable(name), qPrintable(declared));
            continue;
        }
        QObject *root = loader.instance();
        if (loader.isLoaded())
            qDebug("%s: loaded plugin %s", logName, qPrintable(name));
        else
            qWarning("%s: %s", logName, qPrintable(loader.errorString()));
        // Tested apart from isLoaded(), because callers rely on root being non-null in every entry
        // they get.
        if (root)
            plugins.append(Plugin{root, name, path});
    }
    return plugins;
}
