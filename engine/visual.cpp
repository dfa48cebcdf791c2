/*
 * Keeps the list of registered displays and passes the start and end of sound output on to them.
 * The first add() installs outputChanged() as the listener of VisualBuffer, which calls it on each
 * change. Samples take the other way: each display pulls them through takeData() and remembers the
 * sequence number it saw last.
 */
#include "visual.h"

#include <QPointer>

#include "visualbuffer.h"

namespace {

// The list holds plain pointers, so ~Visual() must take itself out; the two QPointers clear
// themselves when their objects die.
struct VisualRegistry {
    QList<Visual *> visuals;
    QPointer<QWidget> parent;
    QPointer<QObject> receiver;
    QByteArray member;
};

VisualRegistry &registry()
{
    static VisualRegistry instance;
    return instance;
}

} // namespace

Visual::Visual(QWidget *parent, Qt::WindowFlags f)
    : QWidget(parent, f)
    , m_lastSequence(VisualBuffer::instance()->sequence())
{
}

Visual::~Visual()
{
    registry().visuals.removeAll(this);
}

void Visual::initialize(QWidget *parent, QObject *receiver, const char *member)
{
    registry().parent = parent;
    registry().receiver = receiver;
    registry().member = member ? QByteArray(member) : QByteArray();
}

void Visual::add(Visual *visual)
{
    if (!visual || registry().visuals.contains(visual))
        return;
    // Only a registered display needs the engine's word, so the first one
    // asks for it; asking again changes nothing.
    VisualBuffer::instance()->setOutputListener(&Visual::outputChanged);
    registry().visuals.append(visual);
    // The listener reports changes only, so a display that comes while output is running has to be
    // started here.
    if (VisualBuffer::instance()->isOutputRunning())
        visual->start();
}

void Visual::remove(Visual *visual)
{
    registry().visuals.removeAll(visual);
}

QList<Visual *> Visual::visuals()
{
    return registry().visuals;
}

void Visual::start()
{
}

void Visual::stop()
{
}

bool Visual::takeData(float *left, float *right)
{
    bool fresh = false;
    m_lastSequence = VisualBuffer::instance()->read(left, right, m_lastSequence, &fresh);
    return fresh;
}

void Visual::outputChanged(bool running)
{
    // A display's start() or stop() may add or remove displays; walk a copy.
    const QList<Visual *> current = registry().visuals;
    for (Visual *visual : current) {
        // An earlier display in this walk may have removed or deleted this one. Only the pointer
        // is compared, so nothing is read through it before it is known to be registered.
        if (!registry().visuals.contains(visual))
            continue;
        if (running)
            visual->start();
        else
            visual->stop();
    }
}
