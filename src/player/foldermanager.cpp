#include "player/foldermanager.h"

#include <QScopedPointer>

#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "playback/folderitem.h"
#include "playback/foldersmodel.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

FolderManager *FolderManager::m_instance = nullptr;

FolderManager::FolderManager(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("FolderManager: only one instance is allowed");
    m_instance = this;
    readPlayLists();
}

FolderManager::~FolderManager()
{
    writePlayLists();
    if (m_instance == this)
        m_instance = nullptr;
}

FolderManager *FolderManager::instance() { return m_instance; }
FoldersModel *FolderManager::selectedPlayList() const { return m_selected; }
FoldersModel *FolderManager::currentPlayList() const { return m_current; }

void FolderManager::clearSelectionAndCurrent()
{
    if (m_selected)
        m_selected->clearSelectionAndCurrent();
}

void FolderManager::readPlayLists()
{
    auto *model = new FoldersModel(QStringLiteral("value"), this);
    m_models.append(model);

    QList<Entity_Folder *> *rows = GlobalVariables::g_databaseManager
                                       ? GlobalVariables::g_databaseManager->getFolderList()
                                       : nullptr;
    const Entity_Setting *setting = GlobalVariables::systemSetting;
    const int lasttab = setting ? setting->lasttab : -1000;
    const qint64 lasttabId = setting ? setting->lasttab_id : -1000;
    const qint64 target = lasttab != 0 ? 1 : lasttabId;

    int current = 0;
    int folderCount = 0;
    QList<FolderItem *> entries;
    if (rows) {
        for (int n = 0; n < rows->count(); ++n) {
            const Entity_Folder *folder = rows->at(n);
            if (folder->id == target)
                current = n;
            auto *entry = new FolderItem;
            entry->m_metaData.insert(0, QString::number(folder->id));
            entry->m_metaData.insert(1, folder->folder_name);
            entry->m_metaData.insert(2, QString::number(folder->music_count));
            entries.append(entry);
        }
        folderCount = rows->count();
        qDeleteAll(*rows);
        delete rows;
    }
    auto *recent = new FolderItem;
    recent->m_metaData.insert(0, QStringLiteral("-1"));
    recent->m_metaData.insert(1, QStringLiteral("最近播放"));
    recent->m_metaData.insert(2, QStringLiteral("0"));
    entries.append(recent);
    if (lasttabId == -1 && lasttab == 0)
        current = folderCount;

    model->add(entries);
    model->setCurrent(current);
    m_current = model;
    m_selected = model;
}

void FolderManager::writePlayLists()
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store)
        return;
    for (FoldersModel *model : qAsConst(m_models)) {
        int position = 1;
        for (FolderItem *entry : model->items())
            store->updateFolder(entry->FolderID().toInt(), entry->FolderName(), position++);
    }
}
