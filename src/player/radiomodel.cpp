#include "player/radiomodel.h"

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
    return row >= 0 && row < m_items.count() ? m_items.at(row) : nullptr;
}

bool RadioModel::setCurrent(int row)
{
    if (row < 0 || row >= m_items.count())
        return false;
    m_current = row;
    m_currentItem = m_items.at(row);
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
    const RadioItem *it = item(row);
    return it && it->isSelected();
}

void RadioModel::setSelected(int row, bool selected)
{
    RadioItem *it = item(row);
    if (!it)
        return;
    it->setSelected(selected);
    emit listChanged();
}

bool RadioModel::isHighlighted(int row) const
{
    const RadioItem *it = item(row);
    return it && it->isHighlight();
}

void RadioModel::setHighlighted(int row, bool highlighted)
{
    RadioItem *it = item(row);
    if (!it)
        return;
    it->setHighlight(highlighted);
    emit listChanged();
}

QList<int> RadioModel::selectedIndexes() const
{
    QList<int> rows;
    for (int row = 0; row < m_items.count(); ++row) {
        if (m_items.at(row)->isSelected())
            rows << row;
    }
    return rows;
}

const RadioSelection &RadioModel::getSelection(int row)
{
    const int n = m_items.count();
    int top = row;
    if (row == 0) {
        top = 0;
    } else if (row <= n - 1) {
        for (int r = row - 1; r >= 0 && m_items.at(r)->isSelected(); --r)
            top = r;
    }
    int bottom = row;
    if (row < n - 1) {
        for (int r = row + 1; r < n && m_items.at(r)->isSelected(); ++r)
            bottom = r;
    }
    m_selection.top = top;
    m_selection.bottom = bottom;
    m_selection.anchor = row;
    m_selection.selectedRows = selectedIndexes();
    return m_selection;
}

void RadioModel::moveItems(int from, int to)
{
    if (from == to)
        return;
    const QList<int> rows = selectedIndexes();
    if (from == -1)
        return;
    const int offset = to - from;
    if (offset < 0) {
        for (int r : rows) {
            if (r + offset < 0)
                break;
            m_items.move(r, r + offset);
        }
    } else {
        for (int i = rows.count() - 1; i >= 0; --i) {
            const int r = rows.at(i);
            if (r + offset >= m_items.count())
                break;
            m_items.move(r, r + offset);
        }
    }
    recomputeCurrent();
    emit listChanged();
}

QStringList RadioModel::window(int first, int n, int key, const QString &suffix) const
{
    QStringList texts;
    if (n <= 0 || first < 0 || first >= m_items.count())
        return texts;
    const int end = qMin(first + n, m_items.count());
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
    items.removeAll(nullptr);
    if (items.isEmpty())
        return;
    m_items.append(items);
    recomputeCurrent();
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
    if (m_current >= row && m_current != 0)
        --m_current;
    if (!m_items.isEmpty() && m_current != -1 && m_current < m_items.count()) {
        m_currentItem = m_items.at(m_current);
        m_currentItem->setSelected(true);
    } else {
        m_currentItem = nullptr;
    }
    emit listChanged();
    emit countChanged();
}

void RadioModel::clear()
{
    m_current = 0;
    m_currentItem = nullptr;
    while (!m_items.isEmpty())
        release(m_items.takeFirst());
    emit listChanged();
    emit countChanged();
}

void RadioModel::clearSelection()
{
    for (RadioItem *it : qAsConst(m_items))
        it->setSelected(false);
    emit listChanged();
}

void RadioModel::clearAllHighlight()
{
    for (RadioItem *it : qAsConst(m_items))
        it->setHighlight(false);
    emit listChanged();
}
