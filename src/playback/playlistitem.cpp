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
        m_metaData.insert(int(it.key()), it.value());
    m_length = info->length();
    m_metaData.insert(Url, info->path());
}

PlayListItem::~PlayListItem()
{
    delete m_info;
}

QString PlayListItem::value(int key) const
{
    return m_metaData.value(key);
}

void PlayListItem::setValue(int key, const QString &value)
{
    m_metaData.insert(key, value);
}

bool PlayListItem::hasValue(int key) const
{
    return m_metaData.contains(key);
}

void PlayListItem::removeValue(int key)
{
    m_metaData.remove(key);
}

const QMap<int, QString> &PlayListItem::metaData() const
{
    return m_metaData;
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
