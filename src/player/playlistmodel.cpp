#include "player/playlistmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>

#include "database/databasemanager.h"
#include "playback/playlistformat.h"
#include "playback/playlistitem.h"
#include "playback/playlistparser.h"
#include "playback/trackconversion.h"
#include "player/fileloader.h"
#include "player/normalplaystate.h"
#include "player/shuffleplaystate.h"
#include "utility/globalvariables.h"

namespace {

// One direction for every model and every sort call of the process, so the
// same sort request alternates between ascending and descending.
bool s_sortAscending = true;

} // namespace

PlayListModel::PlayListModel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    QT_WARNING_POP
    m_playState = new NormalPlayState(this);
    m_loader = new FileLoader(this);
    connect(m_loader, &FileLoader::newPlayListItem, this,
            static_cast<void (PlayListModel::*)(PlayListItem *)>(&PlayListModel::add), Qt::QueuedConnection);
    connect(m_loader, &QThread::finished, this, &PlayListModel::preparePlayState);
    connect(m_loader, &QThread::finished, this, &PlayListModel::loaderFinished);
}

PlayListModel::~PlayListModel()
{
    blockSignals(true);
    clear();
    delete m_playState;
    m_playState = nullptr;
    m_loader->finish();
}

QString PlayListModel::name() const { return m_name; }

void PlayListModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(name);
}

int PlayListModel::count() const { return m_items.count(); }

PlayListItem *PlayListModel::item(int row) const
{
    return row >= 0 && row < m_items.count() ? m_items.at(row) : nullptr;
}

int PlayListModel::indexOf(PlayListItem *item) const { return m_items.indexOf(item); }
int PlayListModel::currentIndex() const { return m_current; }

PlayListItem *PlayListModel::currentItem() const
{
    if (m_items.isEmpty() || m_current < 0)
        return nullptr;
    return m_items.at(qMin(m_current, m_items.count() - 1));
}

Entity_Music *PlayListModel::itemMusic(int row) const
{
    const PlayListItem *entry = item(row);
    return entry ? TrackConversion::musicFromItem(*entry) : nullptr;
}

QStringList PlayListModel::keyTexts(int key, int first, int n) const
{
    QStringList texts;
    for (int row = qMax(first, 0); row < first + n && row < m_items.count(); ++row)
        texts << m_items.at(row)->value(key);
    return texts;
}

QStringList PlayListModel::getTitles(int first, int n) const
{
    return keyTexts(PlayListItem::Name, first, n);
}

QStringList PlayListModel::getTimes(int first, int n) const
{
    return keyTexts(PlayListItem::PlayTime, first, n);
}

QStringList PlayListModel::getMusicType(int first, int n) const
{
    QStringList texts;
    for (int row = qMax(first, 0); row < first + n && row < m_items.count(); ++row) {
        const PlayListItem *entry = m_items.at(row);
        texts << entry->value(PlayListItem::MusicType) + QLatin1Char('|') + entry->value(PlayListItem::Format);
    }
    return texts;
}

bool PlayListModel::isSelected(int row) const
{
    const PlayListItem *entry = item(row);
    return entry && entry->isSelected();
}

bool PlayListModel::isHighlighted(int row) const
{
    const PlayListItem *entry = item(row);
    return entry && entry->isHighlight();
}

QList<PlayListItem *> PlayListModel::selectedItems() const
{
    QList<PlayListItem *> selected;
    for (PlayListItem *entry : m_items) {
        if (entry->isSelected())
            selected << entry;
    }
    return selected;
}

QList<int> PlayListModel::selectedIndexes() const
{
    QList<int> rows;
    for (int row = 0; row < m_items.count(); ++row) {
        if (m_items.at(row)->isSelected())
            rows << row;
    }
    return rows;
}

bool PlayListModel::isQueued(PlayListItem *item) const { return m_queue.contains(item); }
int PlayListModel::queuedIndex(PlayListItem *item) const { return m_queue.indexOf(item); }
bool PlayListModel::isRepeatableList() const { return true; }
bool PlayListModel::isShuffle() const { return m_shuffle; }
bool PlayListModel::isLoaderRunning() const { return m_loader->isRunning(); }
PlayState *PlayListModel::playState() const { return m_playState; }

PlayListSelection *PlayListModel::getSelection(int row)
{
    int top = row;
    while (top >= 1 && isSelected(top - 1))
        --top;
    int bottom = row;
    while (bottom + 1 < m_items.count() && bottom + 1 >= 0 && isSelected(bottom + 1))
        ++bottom;
    m_selection.top = top;
    m_selection.bottom = bottom;
    m_selection.row = row;
    m_selection.selectedRows = selectedIndexes();
    return &m_selection;
}

void PlayListModel::add(PlayListItem *item)
{
    if (!item)
        return;
    if (m_items.isEmpty())
        m_currentItem = item;
    m_items.append(item);
    m_current = m_items.indexOf(m_currentItem);
    emit itemAdded(item);
    emit listChanged();
    emit countChanged();
}

void PlayListModel::add(QList<PlayListItem *> items)
{
    items.removeAll(nullptr);
    if (items.isEmpty())
        return;
    if (m_items.isEmpty())
        m_currentItem = items.first();
    m_items.append(items);
    m_current = m_items.indexOf(m_currentItem);
    for (PlayListItem *entry : qAsConst(items))
        emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void PlayListModel::add(const QString &path)
{
    if (path.isEmpty())
        return;
    if (QFileInfo(path).isDir()) {
        m_loader->loadDirectory(path);
        return;
    }
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (store && store->checkIsExistFolderMusic(GlobalVariables::g_CurrentFolderID, path))
        return;
    m_loader->loadFile(path);

    PlayListFormat *format = PlayListParser::findByPath(path);
    if (!format || !QFile::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("PlayListModel: %s", qPrintable(file.errorString()));
        return;
    }
    QStringList entries = format->parsePaths(QString::fromUtf8(file.readAll()));
    if (entries.isEmpty())
        qWarning("PlayListModel: error opening %s", qPrintable(path));
    const QString folder = QFileInfo(path).canonicalPath();
    for (QString &entry : entries) {
        if (!entry.contains(QLatin1String("://")) && QFileInfo(entry).isRelative())
            entry.prepend(folder + QDir::separator());
    }
    m_loader->loadFiles(entries);
    file.close();
}

void PlayListModel::add(const QStringList &paths)
{
    for (const QString &path : paths)
        add(path);
}

bool PlayListModel::setCurrent(int row)
{
    if (row < 0 || row >= m_items.count())
        return false;
    m_current = row;
    m_currentItem = m_items.at(row);
    emit currentChanged();
    emit listChanged();
    return true;
}

bool PlayListModel::setCurrent(PlayListItem *item)
{
    const int row = m_items.indexOf(item);
    return row >= 0 && setCurrent(row);
}

bool PlayListModel::next()
{
    if (m_items.isEmpty()) {
        emit listChanged();
        return false;
    }
    if (m_loader->isRunning())
        m_playState->prepare();
    return m_playState->next();
}

bool PlayListModel::previous()
{
    if (m_loader->isRunning())
        m_playState->prepare();
    return m_playState->previous();
}

void PlayListModel::setSelected(int row, bool selected)
{
    if (PlayListItem *entry = item(row)) {
        entry->setSelected(selected);
        emit listChanged();
    }
}

void PlayListModel::setHighlighted(int row, bool highlighted)
{
    if (PlayListItem *entry = item(row)) {
        entry->setHighlight(highlighted);
        emit listChanged();
    }
}

void PlayListModel::clearSelection()
{
    for (PlayListItem *entry : qAsConst(m_items))
        entry->setSelected(false);
    emit listChanged();
}

void PlayListModel::clearAllHighlight()
{
    for (PlayListItem *entry : qAsConst(m_items))
        entry->setHighlight(false);
    emit listChanged();
}

void PlayListModel::dropItem(PlayListItem *entry)
{
    m_queue.removeAll(entry);
    if (entry == m_stopItem)
        m_stopItem = nullptr;
    switch (entry->flag()) {
    case PlayListItem::FLAG_FREE:
        delete entry;
        break;
    case PlayListItem::FLAG_IN_EDIT:
        entry->setFlag(PlayListItem::FLAG_DELETE_PENDING);
        break;
    case PlayListItem::FLAG_DELETE_PENDING:
        break;
    }
}

void PlayListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.count())
        return;
    PlayListItem *entry = m_items.takeAt(row);
    if (entry == m_currentItem)
        m_currentItem = nullptr;
    dropItem(entry);
    if (m_current >= row && m_current != 0)
        --m_current;
    m_currentItem = (m_items.isEmpty() || m_current < 0) ? nullptr : m_items.at(qMin(m_current, m_items.count() - 1));
    m_playState->prepare();
    emit listChanged();
    emit countChanged();
}

void PlayListModel::removeItem(PlayListItem *item)
{
    const int row = m_items.indexOf(item);
    if (row >= 0)
        removeAt(row);
}

void PlayListModel::clear()
{
    m_loader->finish();
    m_current = 0;
    m_currentItem = nullptr;
    m_stopItem = nullptr;
    while (!m_items.isEmpty())
        dropItem(m_items.takeFirst());
    m_queue.clear();
    if (m_playState)
        m_playState->resetState();
    emit listChanged();
    emit countChanged();
}

void PlayListModel::sort(int mode)
{
    const int key = mode == 2 ? PlayListItem::PlayTime : mode == 3 ? PlayListItem::FileSize : PlayListItem::Name;
    const bool ascending = s_sortAscending;
    s_sortAscending = !s_sortAscending;
    // The texts are collected once: a comparison then costs one
    // locale-aware compare, not two map look-ups as well.
    QVector<QPair<QString, PlayListItem *>> rows;
    rows.reserve(m_items.count());
    for (PlayListItem *entry : qAsConst(m_items))
        rows.append(qMakePair(entry->value(key), entry));
    if (ascending) {
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(a.first, b.first) < 0;
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
            return QString::localeAwareCompare(b.first, a.first) < 0;
        });
    }
    for (int i = 0; i < rows.count(); ++i)
        m_items[i] = rows.at(i).second;
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void PlayListModel::moveItems(int from, int to)
{
    if (from == to || from == -1)
        return;
    const QList<int> selected = selectedIndexes();
    const int offset = to - from;
    if (offset < 0) {
        for (int row : selected) {
            if (row + offset < 0)
                break;
            m_items.move(row, row + offset);
        }
    } else {
        for (int k = selected.count() - 1; k >= 0; --k) {
            const int row = selected.at(k);
            if (row + offset >= m_items.count())
                break;
            m_items.move(row, row + offset);
        }
    }
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void PlayListModel::doCurrentVisibleRequest()
{
    emit currentChanged();
    emit listChanged();
}

void PlayListModel::installPlayState(PlayState *state)
{
    delete m_playState;
    m_playState = state;
}

void PlayListModel::prepareForShufflePlaying(bool yes)
{
    installPlayState(yes ? static_cast<PlayState *>(new ShufflePlayState(this)) : new NormalPlayState(this));
    m_shuffle = yes;
}

void PlayListModel::prepareForRepeatablePlaying(bool yes)
{
    installPlayState(yes ? static_cast<PlayState *>(new NormalPlayState(this)) : new ShufflePlayState(this));
    m_repeatable = yes;
}

void PlayListModel::preparePlayState()
{
    if (m_playState)
        m_playState->prepare();
}
