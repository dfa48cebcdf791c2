#include "communite.h"

#include <QtGlobal>

Communite *Communite::m_instance = nullptr;
MediaPlayer *Communite::m_player = nullptr;

Communite::Communite(QObject *parent, MediaPlayer *player)
    : QObject(parent)
{
    // Two relays would split the listeners between them and one of the two
    // would announce events nobody hears: refuse outright.
    if (m_instance)
        qFatal("Communite: only one instance is allowed");
    m_player = player;
    m_instance = this;
}

Communite::~Communite()
{
    m_instance = nullptr;
}

Communite *Communite::instance()
{
    return m_instance;
}

void Communite::Event_ClickClose()
{
    emit clickClose();
}

void Communite::Event_ClickExitApp()
{
    emit clickExitApp();
}

void Communite::Event_ClickHideIcon()
{
    emit clickHideIcon();
}
