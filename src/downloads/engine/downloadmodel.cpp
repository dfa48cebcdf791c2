/*
 * Keeps the queue's rows in order and hands them to the view as plain strings. Selection,
 * highlight and moves are delegated to RowSelection, which works directly on m_items; this class
 * adds the signals. Changes to the number of rows emit listChanged() and then countChanged(),
 * after the list itself is up to date. The rows belong to the model once added and are given back
 * through RowSelection::release().
 */
#include "downloads/engine/downloadmodel.h"

#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "playback/rowselection.h"
#include "utility/util.h"

DownloadModel::DownloadModel(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
}

DownloadModel::~DownloadModel()
{
    // Keeps this object's own signals from reaching listeners while the rows are being released.
    blockSignals(true);
    for (PlayListItem *row : qAsConst(m_items))
        RowSelection::release(row);
    m_items.clear();
}

PlayListItem *DownloadModel::item(int index) const
{
    return RowSelection::itemAt(m_items, index);
}

QStringList DownloadModel::getTitles(int first, int count) const
{
    QStringList out;
    // The range is clipped at both ends: first -2 with count 5 gives rows 0 to 2. The other two
    // getters clip alike, so their results match by index.
    for (int i = qMax(0, first); i < first + count && i < m_items.size(); ++i)
        out << m_items.at(i)->value(PlayListItem::Name);
    return out;
}

// Packs each row as progress|size|received|speed|format. The view splits the text and reads it by
// position, so a new field belongs at the end, and a value containing the separator would shift
// those after it.
QStringList DownloadModel::getOtherInfos(int first, int count) const
{
    QStringList out;
    for (int i = qMax(0, first); i < first + count && i < m_items.size(); ++i) {
        const PlayListItem *row = m_items.at(i);
        bool okTotal = false;
        bool okReceived = false;
        qint64 total = row->value(PlayListItem::TotalBytes).toLongLong(&okTotal);
        qint64 received = row->value(PlayListItem::ReceivedBytes).toLongLong(&okReceived);
        if (!okTotal)
            total = 0;
        if (!okReceived)
            received = 0;
        // 1000 of 4000 bytes gives 0.25. An unknown total counts as 0, which avoids the division
        // and makes the size fall back to the FileSize text.
        const double progress = total <= 0 ? 0.0 : double(received) / double(total);
        const QString size = total != 0 ? Util::formatByteSize(double(total)) : row->value(PlayListItem::FileSize);
        out << QStringList{QString::number(progress, 'g', 6), size, Util::formatByteSize(double(received)),
                           row->value(PlayListItem::Speed), row->value(PlayListItem::Format)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QStringList DownloadModel::getStatus(int first, int count) const
{
    QStringList out;
    for (int i = qMax(0, first); i < first + count && i < m_items.size(); ++i)
        out << m_items.at(i)->value(PlayListItem::Status);
    return out;
}

bool DownloadModel::isSelected(int index) const
{
    return RowSelection::isSelected(m_items, index);
}

void DownloadModel::setSelected(int index, bool selected)
{
    if (RowSelection::setSelectedAt(m_items, index, selected))
        emit listChanged();
}

void DownloadModel::selectRows(int from, int to)
{
    if (RowSelection::selectSpan(m_items, from, to))
        emit listChanged();
}

void DownloadModel::clearSelection()
{
    RowSelection::clearSelected(m_items);
    emit listChanged();
}

bool DownloadModel::isHighlighted(int index) const
{
    return RowSelection::isHighlighted(m_items, index);
}

void DownloadModel::setHighlighted(int index, bool highlighted)
{
    if (RowSelection::setHighlightedAt(m_items, index, highlighted))
        emit listChanged();
}

void DownloadModel::clearAllHighlight()
{
    RowSelection::clearHighlighted(m_items);
    emit listChanged();
}

// Copies the record into a new row; the record is neither kept nor deleted, so it remains the
// caller's. A null record is ignored without a signal.
void DownloadModel::add(Entity_Music *music)
{
    if (!music)
        return;
    auto *row = new PlayListItem;
    // Keys in this order, as the queue rows of the dialogs always had them.
    row->setValue(PlayListItem::Id, QString::number(music->id));
    row->setValue(PlayListItem::MusicId, QString::number(music->musicid));
    row->setValue(PlayListItem::Name, music->name);
    row->setValue(PlayListItem::PlayTime, music->playtime);
    row->setValue(PlayListItem::FileSize, music->filesize);
    row->setValue(PlayListItem::UploadHy, music->uploadhy);
    row->setValue(PlayListItem::DownDjbi, music->downdjbi);
    row->setValue(PlayListItem::TuiJian, music->TuiJian);
    row->setValue(PlayListItem::Status, music->status);
    row->setValue(PlayListItem::UploadUrl, music->upload_url);
    row->setValue(PlayListItem::LocalUrl, music->local_url);
    row->setValue(PlayListItem::LocalFolder, music->local_folder);
    row->setValue(PlayListItem::Format, music->format);
    row->setValue(PlayListItem::Album, QString());
    row->setValue(PlayListItem::MusicKey, music->musickey);
    row->setValue(PlayListItem::Ding, music->ding);
    row->setValue(PlayListItem::Cai, music->cai);
    row->setValue(PlayListItem::MusicType, QString::number(music->MusicType));
    row->setValue(PlayListItem::HYhomeID, music->HYhomeID);
    row->setValue(PlayListItem::SortKey, QString());
    row->setValue(PlayListItem::FileLength, QString::number(music->filelength));
    m_items.append(row);
    recomputeCurrent();
    emit itemAdded(row);
    emit listChanged();
    emit countChanged();
}

void DownloadModel::add(const QList<PlayListItem *> &items)
{
    if (items.isEmpty())
        return;
    // All the rows are in place before the first itemAdded(), so a handler sees the complete
    // queue. The batch then costs a single listChanged(). The pointers are not checked for null or
    // duplicates.
    m_items.append(items);
    recomputeCurrent();
    for (PlayListItem *row : items)
        emit itemAdded(row);
    emit listChanged();
    emit countChanged();
}

void DownloadModel::removeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    RowSelection::release(m_items.takeAt(index));
    // With no current row the index is -1, which is below every valid index, so nothing is
    // shifted.
    if (m_currentIndex != 0 && m_currentIndex >= index)
        --m_currentIndex;
    m_currentItem = nullptr;
    emit listChanged();
    emit countChanged();
}

void DownloadModel::removeItem(PlayListItem *row)
{
    // Compared by address: a row that is not in this queue gives -1, and nothing changes or is
    // emitted.
    const int index = m_items.indexOf(row);
    if (index >= 0)
        removeAt(index);
}

void DownloadModel::moveItems(int from, int to)
{
    // A refused move emits nothing, which spares listeners a refresh when an autoscroll tick moves
    // no row.
    if (!RowSelection::moveSelected(m_items, from, to))
        return;
    recomputeCurrent();
    emit listChanged();
}

void DownloadModel::recomputeCurrent()
{
    // No queue row is ever current.
    m_currentIndex = m_items.indexOf(m_currentItem);
}
