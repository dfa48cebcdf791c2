/*
 * Holds a process-wide pointer to the one server object: the constructor sets it and ends the
 * program through qFatal() on a second object, and the destructor clears it.
 */
#include "player/musicfilesenderserver.h"

MusicFileSenderServer *MusicFileSenderServer::m_instance = nullptr;

MusicFileSenderServer::MusicFileSenderServer(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("MusicFileSenderServer: only one instance is allowed");
    m_instance = this;
}

MusicFileSenderServer::~MusicFileSenderServer()
{
    if (m_instance == this)
        m_instance = nullptr;
}

MusicFileSenderServer *MusicFileSenderServer::instance()
{
    return m_instance;
}
