#include "player/playlistmodel.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QtDebug>

#include <algorithm>
#include <vector>

#include "database/databasemanager.h"
#include "playback/playlistformat.h"
#include "playback/playlistitem.h"
#include "playback/playlistparser.h"
#include "playback/rowselection.h"
#include "playback/trackconversion.h"
#include "player/fileloader.h"
#include "player/normalplaystate.h"
#include "player/shuffleplaystate.h"
#include "utility/globalvariables.h"

namespace {

// One direction for every model and every sort call of the process, so the
// same sort request alternates between ascending and descending.
bool s_sortAscending = true;

// How many of the rows below a row have been taken out so far (a Fenwick
// tree over the rows as they stood): a row's place in the list as it stands
// after some removals, in log time.
class TakenRows
{
public:
    explicit TakenRows(int rows)
        : m_tree(size_t(rows) + 1, 0)
    {
    }
    void take(int row)
    {
        for (size_t i = size_t(row) + 1; i < m_tree.size(); i += i & (~i + 1))
            ++m_tree[i];
    }
    int takenBelow(int row) const
    {
        int taken = 0;
        for (size_t i = size_t(row); i > 0; i -= i & (~i + 1))
            taken += m_tree[i];
        return taken;
    }

private:
    std::vector<int> m_tree;
};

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
    connect(m_loader, &FileLoader::newPlayListItems, this,
            static_cast<void (PlayListModel::*)(QList<PlayListItem *>)>(&PlayListModel::add), Qt::QueuedConnection);
    connect(m_loader, &QThread::finished, this, &PlayListModel::preparePlayState);
    connect(m_loader, &QThread::finished, this, &PlayListModel::loaderFinished);
    connect(m_loader, &FileLoader::loadFinished, this, &PlayListModel::takeLoadReport, Qt::QueuedConnection);
}

PlayListModel::~PlayListModel()
{
    blockSignals(true);
    m_loader->finish();
    // Items the loader emitted before it stopped wait in this thread's event
    // queue, and Qt drops queued calls to a destroyed receiver: take them in
    // now so that clear() frees them with the rest.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    clear();
    delete m_playState;
    m_playState = nullptr;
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

PlayListItem *PlayListModel::item(int row) const { return RowSelection::itemAt(m_items, row); }

int PlayListModel::indexOf(PlayListItem *item) const { return m_items.indexOf(item); }
int PlayListModel::currentIndex() const { return m_current; }

PlayListItem *PlayListModel::currentItem() const { return RowSelection::currentEntry(m_items, m_current); }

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

bool PlayListModel::isSelected(int row) const { return RowSelection::isSelected(m_items, row); }
bool PlayListModel::isHighlighted(int row) const { return RowSelection::isHighlighted(m_items, row); }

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
    return RowSelection::selectedRows(m_items);
}

bool PlayListModel::isQueued(PlayListItem *item) const { return m_queue.contains(item); }
int PlayListModel::queuedIndex(PlayListItem *item) const { return m_queue.indexOf(item); }
bool PlayListModel::isRepeatableList() const { return true; }
bool PlayListModel::isShuffle() const { return m_shuffle; }
bool PlayListModel::isLoaderRunning() const { return m_loader->isRunning(); }
LoadReport PlayListModel::stopLoading()
{
    m_loader->finish();
    // What it emitted before it stopped waits in this thread's event queue
    // and would join the list later, after a clear() or a deletion in the
    // store that the stop was made for: it comes in now. Its report is not
    // told: the tracks it counts are about to leave with the list. Should
    // the store refuse to let them go, the caller tells it.
    m_stoppedReport = LoadReport();
    m_dropReports = true;
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    m_dropReports = false;
    return m_stoppedReport;
}
bool PlayListModel::isLoading() const
{
    return m_loader->isRunning() || m_reportsTaken != m_loader->runsStarted();
}
PlayState *PlayListModel::playState() const { return m_playState; }

PlayListSelection *PlayListModel::getSelection(int row)
{
    const QPair<int, int> run = RowSelection::selectedRunAround(m_items, row);
    m_selection.top = run.first;
    m_selection.bottom = run.second;
    m_selection.row = row;
    m_selection.selectedRows = selectedIndexes();
    return &m_selection;
}

void PlayListModel::add(PlayListItem *item)
{
    if (!item)
        return;
    RowSelection::append(m_items, {item}, m_current, m_currentItem);
    emit itemAdded(item);
    emit listChanged();
    emit countChanged();
}

void PlayListModel::add(QList<PlayListItem *> items)
{
    items.removeAll(nullptr);
    if (items.isEmpty())
        return;
    RowSelection::append(m_items, items, m_current, m_currentItem);
    for (PlayListItem *entry : qAsConst(items))
        emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void PlayListModel::add(const QString &path)
{
    add(QStringList(path));
}

// Far above any list of tracks a member keeps; the file is read in one go
// on the GUI thread.
static const qint64 kLargestPlayListFile = 32 * 1024 * 1024;

// The paths a play-list file names, relative ones taken from its folder;
// empty (with a word on the log) when it cannot be read or names none.
static QStringList playListEntries(PlayListFormat *format, const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringList();
    // Only a plain file is read: opening a pipe waits for a writer, and a
    // device such as /dev/zero never ends; either would hold the window.
    if (!info.isFile() || info.size() > kLargestPlayListFile) {
        qWarning("PlayListModel: %s is no play-list file that can be read", qPrintable(path));
        return QStringList();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("PlayListModel: %s", qPrintable(file.errorString()));
        return QStringList();
    }
    // Bounded as well: the file may have grown since it was looked at.
    const QByteArray text = file.read(kLargestPlayListFile + 1);
    if (text.size() > kLargestPlayListFile) {
        qWarning("PlayListModel: %s is no play-list file that can be read", qPrintable(path));
        return QStringList();
    }
    QStringList entries = format->parsePaths(QString::fromUtf8(text));
    if (entries.isEmpty())
        qWarning("PlayListModel: error opening %s", qPrintable(path));
    const QString folder = QFileInfo(path).canonicalPath();
    for (QString &entry : entries) {
        if (!entry.contains(QLatin1String("://")) && QFileInfo(entry).isRelative())
            entry.prepend(folder + QDir::separator());
    }
    return entries;
}

void PlayListModel::takeLoadReport(const LoadReport &report)
{
    ++m_reportsTaken;
    LoadReport told = report;
    told.alreadyListed += m_alreadyListed;
    m_alreadyListed = 0;
    // A load is stopped only when its list is emptied or deleted (or the
    // model goes): "added" would name tracks the member no longer has.
    if (m_dropReports) {
        m_stoppedReport += told;
        return;
    }
    if (told.stopped)
        return;
    emit loadReport(told);
}

void PlayListModel::reportAlreadyListed()
{
    m_alreadyListedQueued = false;
    if (m_dropReports)
        m_alreadyListed = 0;
    // While a run has still to report, its report carries these files.
    if (m_alreadyListed == 0 || m_reportsTaken != m_loader->runsStarted())
        return;
    LoadReport report;
    report.alreadyListed = m_alreadyListed;
    m_alreadyListed = 0;
    emit loadReport(report);
}

void PlayListModel::add(const QStringList &paths)
{
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    // The files of one call go to the loader as one request, so a dialog's
    // or a drop's files are told of in one report.
    QStringList files;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        if (QFileInfo(path).isDir()) {
            m_loader->loadDirectory(path);
            continue;
        }
        if (store && store->checkIsExistFolderMusic(GlobalVariables::g_CurrentFolderID, path)) {
            ++m_alreadyListed;
            // Told once, after the last of them, or with the report of the
            // run under way.
            if (!m_alreadyListedQueued) {
                m_alreadyListedQueued = true;
                QMetaObject::invokeMethod(this, &PlayListModel::reportAlreadyListed, Qt::QueuedConnection);
            }
            continue;
        }
        if (PlayListFormat *format = PlayListParser::findByPath(path))
            m_loader->loadPlayListFile(path, playListEntries(format, path));
        else
            files << path;
    }
    m_loader->loadFiles(files);
}

bool PlayListModel::setCurrent(int row)
{
    m_followerUnplayed = false;
    if (!RowSelection::makeCurrent(m_items, row, m_current, m_currentItem))
        return false;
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
    if (m_followerUnplayed && m_currentItem) {
        m_followerUnplayed = false;
        return setCurrent(m_currentItem);
    }
    if (m_loader->isRunning())
        m_playState->prepare();
    return m_playState->next();
}

bool PlayListModel::previous()
{
    m_followerUnplayed = false;
    if (m_loader->isRunning())
        m_playState->prepare();
    return m_playState->previous();
}

void PlayListModel::setSelected(int row, bool selected)
{
    if (RowSelection::setSelectedAt(m_items, row, selected))
        emit listChanged();
}

void PlayListModel::selectRows(int from, int to)
{
    if (RowSelection::selectSpan(m_items, from, to))
        emit listChanged();
}

void PlayListModel::setHighlighted(int row, bool highlighted)
{
    if (RowSelection::setHighlightedAt(m_items, row, highlighted))
        emit listChanged();
}

void PlayListModel::clearSelection()
{
    RowSelection::clearSelected(m_items);
    emit listChanged();
}

void PlayListModel::clearAllHighlight()
{
    RowSelection::clearHighlighted(m_items);
    emit listChanged();
}

void PlayListModel::dropItem(PlayListItem *entry)
{
    m_queue.removeAll(entry);
    if (entry == m_stopItem)
        m_stopItem = nullptr;
    RowSelection::release(entry);
}

void PlayListModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.count())
        return;
    PlayListItem *entry = m_items.takeAt(row);
    const bool wasCurrent = entry == m_currentItem;
    if (wasCurrent)
        m_currentItem = nullptr;
    dropItem(entry);
    if (m_current >= row && m_current != 0)
        --m_current;
    m_currentItem = RowSelection::currentEntry(m_items, m_current);
    // Anywhere else the row above becomes current and the step after it is
    // the track that followed the one taken out; at the top that track is
    // current already.
    if (wasCurrent)
        m_followerUnplayed = row == 0 && m_current == 0 && m_currentItem;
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

void PlayListModel::removeItems(const QList<PlayListItem *> &items)
{
    // Where removeAt would leave the current row, worked out from the rows'
    // places alone; the list itself is then compacted once. One removeAt a
    // row redrew the view and drew a shuffled order of the whole list for
    // each row: deleting thousands of selected rows held the window for
    // seconds.
    const int count = m_items.count();
    QHash<const PlayListItem *, int> rowOf;
    rowOf.reserve(count);
    for (int row = 0; row < count; ++row)
        rowOf.insert(m_items.at(row), row);
    std::vector<char> taken(size_t(count), 0);
    TakenRows takenRows(count);
    int current = m_current;
    bool followerUnplayed = m_followerUnplayed;
    int left = count;
    for (PlayListItem *entry : items) {
        const auto found = rowOf.constFind(entry);
        if (found == rowOf.cend() || taken[size_t(*found)])
            continue;
        const int row = *found - takenRows.takenBelow(*found);
        // Before the first removal the current item is the one the model
        // holds; after each, it is the one at the current row (clamped).
        const bool wasCurrent =
            left == count ? entry == m_currentItem : current >= 0 && qMin(current, left - 1) == row;
        taken[size_t(*found)] = 1;
        takenRows.take(*found);
        --left;
        if (current >= row && current != 0)
            --current;
        if (wasCurrent)
            followerUnplayed = row == 0 && current == 0 && left > 0;
    }
    if (left == count)
        return;
    QList<PlayListItem *> kept;
    kept.reserve(left);
    QList<PlayListItem *> gone;
    gone.reserve(count - left);
    for (int row = 0; row < count; ++row)
        (taken[size_t(row)] ? gone : kept).append(m_items.at(row));
    m_items = kept;
    m_current = current;
    m_currentItem = RowSelection::currentEntry(m_items, m_current);
    m_followerUnplayed = followerUnplayed;
    for (PlayListItem *entry : qAsConst(gone))
        dropItem(entry);
    m_playState->prepare();
    emit listChanged();
    emit countChanged();
}

void PlayListModel::clear()
{
    // Tracks the loader read before the stop leave with the rest instead of
    // arriving in the emptied list.
    stopLoading();
    m_current = 0;
    m_currentItem = nullptr;
    m_followerUnplayed = false;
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
    // The order is QString::localeAwareCompare's: the collator of the
    // default locale, with an empty text before every other as that compare
    // takes it. Each text is turned into its collation key once, so that a
    // comparison is a comparison of bytes rather than a collation of two
    // texts: a list of 50,000 tracks sorts in a fraction of the time.
    const QList<PlayListItem *> before = m_items;
    struct Row
    {
        QCollatorSortKey sortKey;
        bool empty;
        PlayListItem *item;
    };
    const QCollator collator;
    std::vector<Row> rows;
    rows.reserve(size_t(m_items.count()));
    for (PlayListItem *entry : qAsConst(m_items)) {
        const QString text = entry->value(key);
        rows.push_back(Row{collator.sortKey(text), text.isEmpty(), entry});
    }
    auto less = [](const Row &a, const Row &b) {
        if (a.empty || b.empty)
            return a.empty && !b.empty;
        return a.sortKey.compare(b.sortKey) < 0;
    };
    if (ascending)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&less](const Row &a, const Row &b) { return less(b, a); });
    for (int i = 0; i < int(rows.size()); ++i)
        m_items[i] = rows[size_t(i)].item;
    m_current = m_items.indexOf(m_currentItem);
    m_playState->rowsReordered(before);
    emit listChanged();
}

void PlayListModel::moveItems(int from, int to)
{
    const QList<PlayListItem *> before = m_items;
    if (!RowSelection::moveSelected(m_items, from, to))
        return;
    m_current = m_items.indexOf(m_currentItem);
    m_playState->rowsReordered(before);
    emit listChanged();
}

void PlayListModel::doCurrentVisibleRequest()
{
    emit currentChanged();
    emit listChanged();
}

void PlayListModel::currentStarted()
{
    m_followerUnplayed = false;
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
