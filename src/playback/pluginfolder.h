#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QTranslator>

class QObject;

// Finds the plug-ins of one kind for the registries (playlist formats,
// general plug-ins, file dialogs).
//
// Plug-ins are code run inside the program, so only the program's own
// plug-in folder is trusted: a registry reads exactly its subfolder of
// Qmmp::pluginsPath() and nothing else (a missing subfolder means no
// plug-ins, never the folder above it), only files named like a shared
// library, and only plug-ins whose metadata names the registry's interface
// id; a library is loaded and its root object made only after that check.
// Libraries that loaded stay loaded for the rest of the run.
//
// Threads: GUI thread only, like the registries that call it.
class PluginFolder
{
public:
    struct Plugin
    {
        QObject *root = nullptr;   // the plug-in's root object, never null here
        QString fileName;
        QString filePath;
    };

    // The plug-ins of subfolder that declare iid, in the folder's listing
    // order (by name, without regard to case). logName starts every log
    // line ("PlayListParser: loaded plugin %s", "PlayListParser: %s").
    static QList<Plugin> load(const QString &subfolder, const char *iid, const char *logName);

    // The factories among those plug-ins, appended to factories in the same
    // order, each one's plug-in path put in files and its translator
    // installed in the application.
    template <class Factory>
    static void loadFactories(const QString &subfolder, const char *iid, const char *logName,
                              QList<Factory *> *factories, QHash<Factory *, QString> *files)
    {
        const QList<Plugin> plugins = load(subfolder, iid, logName);
        for (const Plugin &plugin : plugins) {
            Factory *factory = qobject_cast<Factory *>(plugin.root);
            if (!factory)
                continue;
            factories->append(factory);
            files->insert(factory, plugin.filePath);
            if (QTranslator *translator = factory->createTranslator(QCoreApplication::instance()))
                QCoreApplication::installTranslator(translator);
        }
    }
};
