#include "playback/playlistitem.h"

#include "fileinfo.h"

PlayListItem::PlayListItem() = default;

PlayListItem::PlayListItem(FileInfo *info)
    : m_info(info)
{
    if (!info)
        return;
    const QMap<Qmmp::MetaData, QString> tags = info->metaData();
    for (auto it = tags.constBegin(); it != tags.constEnd(); ++it)
        setValue(int(it.key()), it.value());
    m_length = info->length();
    setValue(Url, info->path());
}

PlayListItem::~PlayListItem()
{
    delete m_info;
}

QString PlayListItem::value(int key) const
{
    if (key == Id && m_idIsNumber)
        return QString::number(m_idNumber);
    return inSlots(key) ? m_slots[key] : m_otherKeys.value(key);
}

void PlayListItem::setValue(int key, const QString &value)
{
    if (!inSlots(key)) {
        m_otherKeys.insert(key, value);
        return;
    }
    m_slots[key] = value;
    m_present |= quint64(1) << key;
    if (key == Id)
        m_idIsNumber = false;
}

void PlayListItem::setValue(int key, QString &&value)
{
    if (!inSlots(key)) {
        m_otherKeys.insert(key, value);
        return;
    }
    m_slots[key] = std::move(value);
    m_present |= quint64(1) << key;
    if (key == Id)
        m_idIsNumber = false;
}

void PlayListItem::setIdNumber(qint64 number)
{
    m_slots[Id] = QString();
    m_present |= quint64(1) << Id;
    m_idNumber = number;
    m_idIsNumber = true;
}

bool PlayListItem::hasValue(int key) const
{
    return inSlots(key) ? (m_present >> key) & 1 : m_otherKeys.contains(key);
}

void PlayListItem::removeValue(int key)
{
    if (!inSlots(key)) {
        m_otherKeys.remove(key);
        return;
    }
    m_slots[key] = QString();
    m_present &= ~(quint64(1) << key);
    if (key == Id)
        m_idIsNumber = false;
}

QMap<int, QString> PlayListItem::metaData() const
{
    QMap<int, QString> out = m_otherKeys;
    for (int key = 0; key < SlotCount; ++key) {
        if ((m_present >> key) & 1)
            out.insert(key, value(key));
    }
    return out;
}

void PlayListItem::setSelected(bool selected)
{
    m_selected = selected;
}

bool PlayListItem::isSelected() const
{
    return m_selected;
}

void PlayListItem::setHighlight(bool highlight)
{
    m_highlight = highlight;
}

bool PlayListItem::isHighlight() const
{
    return m_highlight;
}

void PlayListItem::setCurrent(bool current)
{
    m_current = current;
}

bool PlayListItem::isCurrent() const
{
    return m_current;
}

void PlayListItem::setFlag(FLAGS flag)
{
    m_flag = flag;
}

PlayListItem::FLAGS PlayListItem::flag() const
{
    return m_flag;
}

void PlayListItem::setLength(qint64 seconds)
{
    m_length = seconds;
}

qint64 PlayListItem::length() const
{
    return m_length;
}

void PlayListItem::setText(const QString &text)
{
    m_text = text;
}

FileInfo *PlayListItem::fileInfo() const
{
    return m_info;
}

QString PlayListItem::text() const
{
    return value(Name);
}

QString PlayListItem::url() const
{
    return value(UploadUrl);
}

QString PlayListItem::playTime() const
{
    return value(PlayTime);
}
