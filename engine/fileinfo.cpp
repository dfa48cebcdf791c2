/*
 * Keeps one file's record, cleaning values in the setters so that the getters return them as
 * stored.
 */
#include "fileinfo.h"

FileInfo::FileInfo(const QString &path)
    : m_path(path)
{
}

QString FileInfo::path() const
{
    return m_path;
}

void FileInfo::setPath(const QString &path)
{
    m_path = path;
}

qint64 FileInfo::length() const
{
    return m_length;
}

void FileInfo::setLength(qint64 seconds)
{
    // A negative length, say -5, is stored as 0, which means unknown.
    m_length = qMax<qint64>(0, seconds);
}

QMap<Qmmp::MetaData, QString> FileInfo::metaData() const
{
    return m_metaData;
}

QString FileInfo::metaData(Qmmp::MetaData key) const
{
    return m_metaData.value(key);
}

void FileInfo::setMetaData(Qmmp::MetaData key, const QString &value)
{
    // An empty text also clears an earlier value.
    if (value.isEmpty())
        m_metaData.remove(key);
    else
        m_metaData.insert(key, value);
}
