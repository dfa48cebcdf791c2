/*
 * Holds one process-wide factory, which setFactory() replaces and create() calls, turning to the
 * platform's tray while it is empty.
 */
#include "window/desktoptray.h"

namespace {
DesktopTray::Factory &installedFactory()
{
    // Built empty on first use, so callers need not mind static initialisation order.
    static DesktopTray::Factory factory;
    return factory;
}
} // namespace

DesktopTray::DesktopTray(QObject *parent)
    : QObject(parent)
{
}

DesktopTray::~DesktopTray() = default;

DesktopTray *DesktopTray::create(QObject *parent)
{
    const Factory &factory = installedFactory();
    return factory ? factory(parent) : createPlatformTray(parent);
}

void DesktopTray::setFactory(Factory factory)
{
    installedFactory() = std::move(factory);
}
