/*
 * Loads the plug-in factories on first need and keeps them in static tables. A table pointer that
 * is set also marks its step as done, which makes repeated calls harmless.
 */
#include "playback/general.h"

#include "playback/generalfactory.h"
#include "playback/pluginfolder.h"

QList<GeneralFactory *> *General::m_factories = nullptr;
QHash<GeneralFactory *, QString> *General::m_files = nullptr;
QHash<GeneralFactory *, QObject *> *General::m_generals = nullptr;
QObject *General::m_parent = nullptr;

void General::checkFactories()
{
    if (m_factories)
        return;
    m_factories = new QList<GeneralFactory *>;
    m_files = new QHash<GeneralFactory *, QString>;
    PluginFolder::loadFactories(QStringLiteral("General"), "GeneralFactory/1.0", "General", m_factories, m_files);
}

void General::create(QObject *parent)
{
    if (m_generals)
        return;
    // Set before any plug-in runs, so a create() called from inside a plug-in returns at once.
    m_generals = new QHash<GeneralFactory *, QObject *>;
    m_parent = parent;
    checkFactories();
    for (GeneralFactory *factory : qAsConst(*m_factories))
        m_generals->insert(factory, factory->create(m_parent));
}

QList<GeneralFactory *> General::factories()
{
    checkFactories();
    return *m_factories;
}

QString General::file(GeneralFactory *factory)
{
    checkFactories();
    // A factory that is not in the table gives an empty path.
    return m_files->value(factory);
}
