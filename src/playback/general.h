#pragma once

#include <QHash>
#include <QList>
#include <QString>

class GeneralFactory;
class QObject;

// Registry of the general plug-ins of the folder "General" in the engine's
// plug-in folder. create() makes one object from every plug-in found, once
// per run; the objects, factories and libraries stay until the program ends.
//
// Threads: GUI thread only.
class General
{
public:
    // First call: keeps parent, loads the plug-ins, installs their
    // translators and creates one object from each. Later calls do nothing.
    static void create(QObject *parent);

    // The factories found, in listing order (loads them on first call).
    static QList<GeneralFactory *> factories();
    // Path of the plug-in file of a factory.
    static QString file(GeneralFactory *factory);

private:
    static void checkFactories();

    static QList<GeneralFactory *> *m_factories;
    static QHash<GeneralFactory *, QString> *m_files;
    static QHash<GeneralFactory *, QObject *> *m_generals;
    static QObject *m_parent;
};
