/*
 * Makes the one RadioManager reachable through a static pointer that its constructor sets and its
 * destructor clears; the model is its child and is deleted with it.
 */
#include "pages/radiomanager.h"

RadioModel::RadioModel(QObject *parent)
    : QObject(parent)
{
}

RadioModel::~RadioModel() = default;

RadioManager *RadioManager::m_instance = nullptr;

RadioManager::RadioManager(QObject *parent)
    : QObject(parent)
    , m_model(new RadioModel(this))
{
    if (m_instance)
        qFatal("RadioManager: only one instance is allowed");
    m_instance = this;
}

RadioManager::~RadioManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

RadioManager *RadioManager::instance()
{
    return m_instance;
}
