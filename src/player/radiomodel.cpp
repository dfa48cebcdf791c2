/*
 * Holds the ordered rows of one radio list and its current row, and releases rows as they leave.
 * RowSelection does the selecting, highlighting and moving on m_items, and this class adds the
 * signals. m_current and m_currentItem describe the same row: adding and moving look the row up
 * again from the item, while removeAt() adjusts the row and takes the item from it. Views read
 * their texts a span of rows at a time through window().
 */
#include "player/radiomodel.h"

#include "playback/rowselection.h"

RadioItem *RadioItem::endMarker()
{
    auto *item = new RadioItem;
    for (int key = RadioId; key <= LikeCount; ++key)
        item->setValue(key, QStringLiteral("-1"));
    return item;
}

RadioModel::RadioModel(const QString &name, QObject *parent)
    : QObject(parent)
    , m_name(name)
{
}

RadioModel::~RadioModel()
{
    // Keeps the signals of clear() from reaching receivers while the model is being destroyed.
    blockSignals(true);
    clear();
}

void RadioModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(name);
}

RadioItem *RadioModel::item(int row) const
{
    return RowSelection::itemAt(m_items, row);
}

bool RadioModel::setCurrent(int row)
{
    if (!RowSelection::makeCurrent(m_items, row, m_current, m_currentItem))
        return false;
    emit currentChanged();
    emit listChanged();
    return true;
}

bool RadioModel::setCurrent(RadioItem *item)
{
    const int row = m_items.indexOf(item);
    return row >= 0 && setCurrent(row);
}

bool RadioModel::isSelected(int row) const
{
    return RowSelection::isSelected(m_items, row);
}

void RadioModel::setSelected(int row, bool selected)
{
    if (RowSelection::setSelectedAt(m_items, row, selected))
        emit listChanged();
}

bool RadioModel::isHighlighted(int row) const
{
    return RowSelection::isHighlighted(m_items, row);
}

void RadioModel::setHighlighted(int row, bool highlighted)
{
    if (RowSelection::setHighlightedAt(m_items, row, highlighted))
        emit listChanged();
}

QList<int> RadioModel::selectedIndexes() const
{
    return RowSelection::selectedRows(m_items);
}

// Returns a reference to the one m_selection member, so the next call overwrites what an earlier
// caller still refers to.
const RadioSelection &RadioModel::getSelection(int row)
{
    const QPair<int, int> run = RowSelection::selectedRunAround(m_items, row);
    m_selection.top = run.first;
    m_selection.bottom = run.second;
    m_selection.anchor = row;
    m_selection.selectedRows = selectedIndexes();
    return m_selection;
}

void RadioModel::moveItems(int from, int to)
{
    if (!RowSelection::moveSelected(m_items, from, to))
        return;
    // The current item stays the same when rows move, but its row may not.
    recomputeCurrent();
    emit listChanged();
}

QStringList RadioModel::window(int first, int n, int key, const QString &suffix) const
{
    QStringList texts;
    if (n <= 0 || first < 0 || first >= m_items.count())
        return texts;
    // Cuts the span at the list's end: with 10 rows, first 8 and n 5 give end 10, so rows 8 and 9
    // are returned.
    const int end = qMin(first + n, m_items.count());
    // The two-argument arg() replaces both places in one pass, so a "%1" inside a value stays as
    // text.
    for (int row = first; row < end; ++row)
        texts << (suffix.isEmpty() ? m_items.at(row)->value(key)
                                   : QStringLiteral("%0%1").arg(m_items.at(row)->value(key), suffix));
    return texts;
}

QStringList RadioModel::getTitles(int first, int n) const
{
    return window(first, n, RadioItem::Title);
}

QStringList RadioModel::getImgUrls(int first, int n) const
{
    return window(first, n, RadioItem::ImgUrl);
}

QStringList RadioModel::getLikeCounts(int first, int n) const
{
    return window(first, n, RadioItem::LikeCount, QStringLiteral("人喜欢"));
}

// Gives -1 when there is no current item, so the first add to an empty list turns the row from 0
// to -1 until setCurrent() picks one.
void RadioModel::recomputeCurrent()
{
    m_current = m_currentItem ? m_items.indexOf(m_currentItem) : -1;
}

void RadioModel::add(RadioItem *item)
{
    if (!item)
        return;
    m_items.append(item);
    recomputeCurrent();
    emit itemAdded(item);
    emit listChanged();
    emit countChanged();
}

void RadioModel::add(QList<RadioItem *> items)
{
    // The list is a by-value copy, so dropping nulls leaves the caller's untouched. If nothing
    // remains, no signal is sent.
    items.removeAll(nullptr);
    if (items.isEmpty())
        return;
    m_items.append(items);
    recomputeCurrent();
    // Sent once all rows are in, so a receiver can already look up any item of the batch.
    for (RadioItem *it : items)
        emit itemAdded(it);
    emit listChanged();
    emit countChanged();
}

void RadioModel::add(const QString &)
{
}

void RadioModel::add(const QStringList &)
{
}

// Call this only after the item has left m_items, since a FREE item is deleted at once. A HELD
// item is just marked and outlives its row, even the model.
void RadioModel::release(RadioItem *item)
{
    switch (item->flag()) {
    case RadioItem::FREE:
        delete item;
        break;
    case RadioItem::HELD:
        item->setFlag(RadioItem::RELEASE_PENDING);
        break;
    case RadioItem::RELEASE_PENDING:
        break;
    }
}

void RadioModel::removeAt(int row)
{
    if (row < 0 || row >= m_items.count())
        return;
    RadioItem *gone = m_items.takeAt(row);
    if (gone == m_currentItem)
        m_currentItem = nullptr;
    release(gone);
    // Current 3 with row 1 removed becomes 2, the same item. Removing the current row 2 makes row
    // 1 current, while removing a current row 0 keeps 0, so the follower moves up into it.
    if (m_current >= row && m_current != 0)
        --m_current;
    if (!m_items.isEmpty() && m_current != -1 && m_current < m_items.count()) {
        m_currentItem = m_items.at(m_current);
        // The current row ends up selected after any removal that leaves one, even if another row
        // was taken out.
        m_currentItem->setSelected(true);
    } else {
        m_currentItem = nullptr;
    }
    emit listChanged();
    emit countChanged();
}

void RadioModel::clear()
{
    // The current item is forgotten before the rows are released, so it never points at a deleted
    // one. The row returns to 0 here, not -1.
    m_current = 0;
    m_currentItem = nullptr;
    while (!m_items.isEmpty())
        release(m_items.takeFirst());
    emit listChanged();
    emit countChanged();
}

void RadioModel::clearSelection()
{
    RowSelection::clearSelected(m_items);
    emit listChanged();
}

void RadioModel::clearAllHighlight()
{
    RowSelection::clearHighlighted(m_items);
    emit listChanged();
}
