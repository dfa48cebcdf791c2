#include "player/playlistmanager.h"

#include <QSet>
#include <QtGlobal>

#include "database/databasemanager.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/sonviuisettings.h"
#include "playback/trackconversion.h"
#include "player/playlistmodel.h"
#include "player/shuffleplaystate.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "utility/shownview.h"

PlayListManager *PlayListManager::m_instance = nullptr;

namespace {

Entity_Setting *settings()
{
    return GlobalVariables::systemSetting;
}

int playMode()
{
    return settings() ? settings()->playmode : 1;
}

} // namespace

PlayListManager::PlayListManager(QObject *parent)
    : QObject(parent)
{
    if (m_instance)
        qFatal("PlayListManager: only one instance is allowed");
    m_instance = this;
    SonviUiSettings *ui = SonviUiSettings::instance();
    m_autoSave = ui->autoSavePlayList();
    connect(ui, &SonviUiSettings::playListSettingsChanged, this, &PlayListManager::readSettings);
    readPlayLists();
}

PlayListManager::~PlayListManager()
{
    if (m_instance == this)
        m_instance = nullptr;
}

PlayListManager *PlayListManager::instance()
{
    return m_instance;
}

PlayListModel *PlayListManager::selectedPlayList() const
{
    return m_selected;
}

PlayListModel *PlayListManager::currentPlayList() const
{
    return m_current;
}

QList<PlayListModel *> PlayListManager::playLists() const
{
    return m_models;
}

PlayListModel *PlayListManager::createModel(const QString &name)
{
    auto *model = new PlayListModel(name, this);
    connect(model, &PlayListModel::loadReport, this, &PlayListManager::loadReport);
    connect(model, &PlayListModel::countChanged, this, [this, model] { followHiddenGrowth(model); });
    connect(model, &PlayListModel::currentChanged, this, [this, model] {
        if (model == m_current)
            followPlayingRow();
    });
    connect(model, &QObject::destroyed, this, [this, model] {
        m_localReads.remove(model);
    });
    connect(model, &PlayListModel::loaderFinished, this, [this, model] {
        if (model != m_selected || m_takeAfterLoad < 1)
            return;
        const int listId = m_takeAfterLoad;
        m_takeAfterLoad = 0;
        takeStoredTracks(listId);
    });
    m_models.append(model);
    return model;
}

QList<PlayListItem *> PlayListManager::itemsFromRecords(const QList<Entity_Music *> *list)
{
    QList<PlayListItem *> items;
    if (!list)
        return items;
    for (const Entity_Music *music : *list) {
        if (music)
            items.append(TrackConversion::itemFromMusic(*music));
    }
    return items;
}

void PlayListManager::applyPlayMode()
{
    setRepeatableList();
    setShuffle();
}

void PlayListManager::readPlayLists()
{
    if (!m_models.isEmpty())
        removePlayList(m_selected);
    PlayListModel *model = createModel(QStringLiteral("value"));

    int id = GlobalVariables::g_CurrentFolderID;
    QList<PlayListItem *> items;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (id >= -6 && id <= -1) {
        if (store)
            items = store->getMusicRecentList(id);
    } else {
        if (id == 0 || (settings() && settings()->lasttab != 0)) {
            ShownView::instance()->showList(1);
            id = 1;
        }
        LocalRead read;
        read.listId = id;
        if (store) {
            items = store->getFolderMusicListAfter(id, 0, 1, &read.lastLink);
            read.rows = items.size();
        }
        m_localReads.insert(model, read);
    }
    model->add(items);

    PlayListModel *previous = m_selected;
    m_selected = model;
    emit selectedPlayListChanged(model, previous);
    emit playListsChanged();
    model->setSelected(0, true);
    if (!m_current)
        m_current = model;

    int row = 0;
    if (settings() && settings()->lasttab == 0 && settings()->lasttab_id == GlobalVariables::g_CurrentFolderID
        && settings()->lasttab_musicid >= 0) {
        row = settings()->lasttab_musicid <= items.count() ? settings()->lasttab_musicid : 0;
    }
    model->setCurrent(row);
    followPlayingRow();
    applyPlayMode();
}

void PlayListManager::readPlayLists(QList<Entity_Music *> *list)
{
    if (!m_models.isEmpty())
        removePlayList(m_selected);
    PlayListModel *model = createModel(QStringLiteral("value"));
    model->add(itemsFromRecords(list));

    PlayListModel *previous = m_selected;
    m_selected = model;
    emit selectedPlayListChanged(model, previous);
    emit playListsChanged();
    if (!m_current)
        m_current = model;
    applyPlayMode();
}

void PlayListManager::appendPlayLists(QList<Entity_Music *> *list)
{
    if (list && m_selected)
        m_selected->add(itemsFromRecords(list));
    applyPlayMode();
}

void PlayListManager::readDownloadedPlayLists()
{
    if (!m_models.isEmpty())
        removePlayList(m_selected);
    PlayListModel *model = createModel(QStringLiteral("downloaded"));
    if (DatabaseManager *store = GlobalVariables::g_databaseManager)
        model->add(store->getMusicDownloadedList());
    m_selected = model;
    if (!m_current)
        m_current = model;
    applyPlayMode();
}

void PlayListManager::readCurrentPlayLists(QList<PlayListItem *> items, QString name)
{
    PlayListModel *model = createModel(name);
    model->add(items);
    PlayListModel *previous = m_current;
    m_current = model;
    if (settings())
        model->setCurrent(settings()->lasttab_musicid);
    releaseIfUnused(previous);
    applyPlayMode();
    emit playListsChanged();
}

void PlayListManager::readCurrentPlayLists(QList<Entity_Music *> *list, QString name)
{
    PlayListModel *model = createModel(name);
    model->add(itemsFromRecords(list));
    PlayListModel *previous = m_current;
    m_current = model;
    releaseIfUnused(previous);
    applyPlayMode();
    emit playListsChanged();
}

void PlayListManager::activatePlayList(PlayListModel *model)
{
    if (!model || model == m_current || !m_models.contains(model))
        return;
    PlayListModel *previous = m_current;
    m_current = model;
    // A shuffled list drew its round when it was built, from the row that
    // was current then; the member has since chosen the row to start from.
    // The round starts there, or that row would come again in it and the
    // first one of the draw never.
    if (dynamic_cast<ShufflePlayState *>(model->playState()))
        model->preparePlayState();
    releaseIfUnused(previous);
    emit playListsChanged();
}

void PlayListManager::removePlayList(PlayListModel *model)
{
    if (!model || !m_models.contains(model) || model == m_current)
        return;
    m_models.removeAll(model);
    // Deleting the list stops its loader where it is: the rest of a folder
    // the member is adding would never reach the list. A loading list goes
    // once its loader has stored everything it was asked for.
    if (model->isLoaderRunning()) {
        connect(model, &PlayListModel::loaderFinished, model, &QObject::deleteLater);
        return;
    }
    model->deleteLater();
}

void PlayListManager::followHiddenGrowth(PlayListModel *model)
{
    const int listId = m_localReads.value(model).listId;
    if (model == m_selected || listId < 1 || m_pendingTakes.contains(listId))
        return;
    // A folder's batches come one after another: the store is read once
    // for those that came together.
    m_pendingTakes.append(listId);
    QMetaObject::invokeMethod(
        this,
        [this, listId] {
            m_pendingTakes.removeAll(listId);
            takeStoredTracks(listId);
        },
        Qt::QueuedConnection);
}

void PlayListManager::followPlayingRow()
{
    PlayListModel *shown = m_selected;
    PlayListModel *playing = m_current;
    if (!shown || !playing || shown == playing)
        return;
    const int listId = m_localReads.value(shown).listId;
    if (listId < 1 || m_localReads.value(playing).listId != listId)
        return;
    const PlayListItem *track = playing->currentItem();
    if (!track)
        return;
    // Both were read from the same list, so the playing row is the place to
    // look first; a list changed since is searched by address, which is
    // unique in a local list.
    const QString address = track->value(PlayListItem::UploadUrl);
    if (address.isEmpty())
        return;
    const auto holds = [shown, &address](int row) {
        const PlayListItem *item = row >= 0 && row < shown->count() ? shown->item(row) : nullptr;
        return item && item->value(PlayListItem::UploadUrl) == address;
    };
    int row = playing->currentIndex();
    if (!holds(row)) {
        row = -1;
        for (int r = 0; r < shown->count() && row < 0; ++r) {
            if (holds(r))
                row = r;
        }
    }
    if (row >= 0 && row != shown->currentIndex())
        shown->setCurrent(row);
}

void PlayListManager::takeStoredTracks(int listId)
{
    PlayListModel *shown = m_selected;
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!shown || !store || listId < 1 || m_localReads.value(shown).listId != listId)
        return;
    // The list's own loader stores each batch before handing it over: what
    // it has stored and not yet handed would come to the list twice.
    if (shown->isLoading()) {
        m_takeAfterLoad = listId;
        return;
    }
    // Only the links stored since the last reading: a folder of many
    // thousand files, taken batch by batch, would otherwise read all that
    // was stored before it again for each batch.
    LocalRead &read = m_localReads[shown];
    const QList<PlayListItem *> stored = store->getFolderMusicListAfter(listId, read.lastLink, read.rows + 1, &read.lastLink);
    read.rows += stored.size();
    if (stored.isEmpty())
        return;
    QSet<QString> held;
    for (int row = 0; row < shown->count(); ++row)
        held.insert(shown->item(row)->value(PlayListItem::UploadUrl));
    QList<PlayListItem *> fresh;
    for (PlayListItem *item : stored) {
        const QString address = item->value(PlayListItem::UploadUrl);
        if (held.contains(address)) {
            delete item;
            continue;
        }
        held.insert(address);
        fresh.append(item);
    }
    shown->add(fresh);
}

LoadReport PlayListManager::stopLoadingInto(int listId)
{
    // A model left while it was loading is no longer among m_models but
    // still runs its loader until it goes.
    QList<PlayListModel *> models;
    for (auto it = m_localReads.cbegin(); it != m_localReads.cend(); ++it) {
        if (it.value().listId == listId)
            models.append(it.key());
    }
    LoadReport report;
    for (PlayListModel *model : models)
        report += model->stopLoading();
    return report;
}

void PlayListManager::releaseIfUnused(PlayListModel *model)
{
    // A list that has stopped playing and is not shown either has no user
    // left: keeping it would hold its tracks until exit.
    if (model && model != m_current && model != m_selected)
        removePlayList(model);
}

void PlayListManager::setRepeatableList(bool)
{
    if (playMode() != 1)
        return;
    for (PlayListModel *model : qAsConst(m_models))
        model->prepareForRepeatablePlaying(true);
    emit repeatableListChanged(true);
}

void PlayListManager::setShuffle(bool)
{
    if (playMode() != 2)
        return;
    for (PlayListModel *model : qAsConst(m_models)) {
        // The playing list goes on with the round it is walking: every list
        // build applies the mode, and a fresh round there, each time the
        // member looked at another list, would bring tracks of this round
        // again while others never came.
        if (model == m_current && dynamic_cast<ShufflePlayState *>(model->playState()))
            continue;
        model->prepareForShufflePlaying(true);
    }
    emit shuffleChanged(true);
}

void PlayListManager::sort(int mode)
{
    if (m_selected)
        m_selected->sort(mode);
}

void PlayListManager::readSettings()
{
    m_autoSave = SonviUiSettings::instance()->autoSavePlayList();
}
