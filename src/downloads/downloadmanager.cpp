/*
 * Registers one object for the whole process; the destructor clears the pointer, so instance() is
 * null before and after its lifetime.
 */
#include "downloads/downloadmanager.h"

DownloadManager *DownloadManager::m_instance = nullptr;

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("DownloadManager: only one instance is allowed");
    m_instance = this;
}

DownloadManager::~DownloadManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

DownloadManager *DownloadManager::instance()
{
    return m_instance;
}
