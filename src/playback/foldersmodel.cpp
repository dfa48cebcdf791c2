#include "playback/foldersmodel.h"

#include <QDateTime>

#include "playback/folderitem.h"
#include "utility/globalvariables.h"

FoldersModel::FoldersModel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
    // Every list model restarts the process-wide sequence the shuffled play
    // orders draw from.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    QT_WARNING_POP
}

FoldersModel::~FoldersModel()
{
    blockSignals(true);
    clear();
}

QString FoldersModel::name() const { return m_name; }
int FoldersModel::count() const { return m_items.count(); }
const QList<FolderItem *> &FoldersModel::items() const { return m_items; }
int FoldersModel::currentIndex() const { return m_current; }

FolderItem *FoldersModel::item(int row) const
{
    return row >= 0 && row < m_items.count() ? m_items.at(row) : nullptr;
}

FolderItem *FoldersModel::currentItem() const
{
    if (m_items.isEmpty() || m_current < 0)
        return nullptr;
    return m_items.at(qMin(m_current, m_items.count() - 1));
}

bool FoldersModel::isSelected(int row) const
{
    const FolderItem *entry = item(row);
    return entry && entry->isSelected();
}

bool FoldersModel::isHighlighted(int row) const
{
    const FolderItem *entry = item(row);
    return entry && entry->isHighlight();
}

QStringList FoldersModel::getTitles(int first, int n) const
{
    QStringList titles;
    for (int row = qMax(first, 0); row < first + n && row < m_items.count(); ++row)
        titles << m_items.at(row)->FolderName();
    return titles;
}

QList<int> FoldersModel::selectedIndexes() const
{
    QList<int> rows;
    for (int row = 0; row < m_items.count(); ++row) {
        if (m_items.at(row)->isSelected())
            rows << row;
    }
    return rows;
}

PlayListSelection *FoldersModel::getSelection(int row)
{
    int top = row;
    if (row <= 0) {
        top = 0;
    } else if (row <= m_items.count()) {
        while (top >= 1 && isSelected(top - 1))
            --top;
    }
    int bottom = row;
    if (row < m_items.count() - 1) {
        while (bottom + 1 < m_items.count() && isSelected(bottom + 1))
            ++bottom;
    }
    m_selection.top = top;
    m_selection.bottom = bottom;
    m_selection.row = row;
    m_selection.selectedRows = selectedIndexes();
    return &m_selection;
}

void FoldersModel::publishCurrent()
{
    if (m_currentItem)
        GlobalVariables::g_CurrentFolderID = m_currentItem->FolderID().toInt();
}

bool FoldersModel::setCurrent(int row)
{
    if (row < 0 || row >= m_items.count())
        return false;
    m_current = row;
    m_currentItem = m_items.at(row);
    publishCurrent();
    emit currentChanged();
    emit listChanged();
    return true;
}

bool FoldersModel::setCurrent(FolderItem *entry)
{
    const int row = m_items.indexOf(entry);
    return row >= 0 && setCurrent(row);
}

void FoldersModel::setSelected(int row, bool selected)
{
    if (FolderItem *entry = item(row)) {
        entry->setSelected(selected);
        emit listChanged();
    }
}

void FoldersModel::setHighlighted(int row, bool highlighted)
{
    if (FolderItem *entry = item(row)) {
        entry->setHighlight(highlighted);
        emit listChanged();
    }
}

void FoldersModel::clearAllHighlight()
{
    for (FolderItem *entry : qAsConst(m_items))
        entry->setHighlight(false);
    emit listChanged();
}

void FoldersModel::clearSelection()
{
    for (FolderItem *entry : qAsConst(m_items))
        entry->setSelected(false);
    emit listChanged();
}

void FoldersModel::clearSelectionAndCurrent()
{
    m_current = -1;
    m_currentItem = nullptr;
    for (FolderItem *entry : qAsConst(m_items))
        entry->setSelected(false);
    emit listChanged();
}

void FoldersModel::add(FolderItem *entry)
{
    if (!entry)
        return;
    if (m_items.isEmpty())
        m_currentItem = entry;
    m_items.append(entry);
    m_current = m_items.indexOf(m_currentItem);
    emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void FoldersModel::add(QList<FolderItem *> entries)
{
    entries.removeAll(nullptr);
    if (entries.isEmpty())
        return;
    if (m_items.isEmpty())
        m_currentItem = entries.first();
    m_items.append(entries);
    m_current = m_items.indexOf(m_currentItem);
    for (FolderItem *entry : qAsConst(entries))
        emit itemAdded(entry);
    emit listChanged();
    emit countChanged();
}

void FoldersModel::dropEntry(FolderItem *entry)
{
    switch (entry->flag()) {
    case FolderItem::FLAG_FREE:
        delete entry;
        break;
    case FolderItem::FLAG_IN_EDIT:
        entry->setFlag(FolderItem::FLAG_DELETE_PENDING);
        break;
    case FolderItem::FLAG_DELETE_PENDING:
        break;
    }
}

void FoldersModel::removeSelected()
{
    int lastRemoved = -1;
    int i = 0;
    while (i < m_items.count()) {
        FolderItem *entry = m_items.at(i);
        if (!entry->isSelected()) {
            ++i;
            continue;
        }
        m_items.removeAt(i);
        if (entry == m_currentItem)
            m_currentItem = nullptr;
        dropEntry(entry);
        if (m_current >= i && m_current != 0)
            --m_current;
        lastRemoved = i;
    }

    // With no row current (after a tab switch) there is no entry to re-read:
    // the model then keeps none rather than reading outside the list.
    if (m_items.isEmpty() || m_current < 0) {
        m_currentItem = nullptr;
    } else {
        m_current = qMin(m_current, m_items.count() - 1);
        m_currentItem = m_items.at(m_current);
    }
    if (lastRemoved >= 0 && !m_items.isEmpty())
        m_items.at(qMin(lastRemoved, m_items.count() - 1))->setSelected(true);
    publishCurrent();
    emit listChanged();
    emit countChanged();
}

void FoldersModel::moveItems(int from, int to)
{
    if (from == to)
        return;
    const QList<int> selected = selectedIndexes();
    if (from == -1)
        return;
    const int delta = to - from;
    if (delta < 0) {
        for (int row : selected) {
            if (row + delta < 0)
                break;
            m_items.move(row, row + delta);
        }
    } else {
        for (int k = selected.count() - 1; k >= 0; --k) {
            const int row = selected.at(k);
            if (row + delta >= m_items.count())
                break;
            m_items.move(row, row + delta);
        }
    }
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void FoldersModel::moveItems_noselection(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_items.count() || to >= m_items.count())
        return;
    m_items.move(from, to);
    m_current = m_items.indexOf(m_currentItem);
    emit listChanged();
}

void FoldersModel::nameChanged()
{
    emit listChanged();
}

void FoldersModel::clear()
{
    m_current = 0;
    m_currentItem = nullptr;
    while (!m_items.isEmpty())
        dropEntry(m_items.takeFirst());
    emit listChanged();
    emit countChanged();
}
