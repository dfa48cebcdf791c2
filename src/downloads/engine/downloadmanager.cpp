/*
 * Loads the stored download log into a model and publishes it as the selected queue. The model is
 * filled before selectedPlayListChanged() goes out, so listeners receive it complete. The first
 * model loaded also becomes the current one and remains so across later reloads.
 */
#include "downloads/engine/downloadmanager.h"

#include "database/databasemanager.h"
#include "downloads/engine/downloadmodel.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"

DownloadManager *DownloadManager::m_instance = nullptr;

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("DownloadManager: only one instance is allowed");
    m_instance = this;
    readPlayLists();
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

void DownloadManager::readPlayLists()
{
    if (!m_models.isEmpty())
        removePlayList(m_selected);
    auto *model = new DownloadModel(QStringLiteral("value"), this);
    m_models.append(model);
    if (GlobalVariables::g_databaseManager)
        model->add(GlobalVariables::g_databaseManager->getMusicDownloadLogList());
    if (m_models.last() != m_selected) {
        DownloadModel *previous = m_selected;
        m_selected = m_models.last();
        emit selectedPlayListChanged(m_selected, previous);
        emit playListsChanged();
    }
    if (!m_current)
        m_current = m_selected;
}

void DownloadManager::removePlayList(DownloadModel *model)
{
    // The current model is refused, so m_current cannot dangle. deleteLater() keeps a removed
    // model alive while readPlayLists() still passes it to listeners as previous.
    if (!model || model == m_current || !m_models.contains(model))
        return;
    m_models.removeAll(model);
    model->deleteLater();
}
