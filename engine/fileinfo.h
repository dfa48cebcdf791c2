#pragma once

#include <QMap>
#include <QString>

#include "qmmp.h"

// What the engine knows of one local audio file: its path, its length in whole
// seconds and its tags under the Qmmp::MetaData keys. A plain record; whoever
// receives it from MetaDataManager::createPlayList() owns it.
class FileInfo
{
public:
    explicit FileInfo(const QString &path = QString());

    QString path() const;
    void setPath(const QString &path);

    // Length in seconds, 0 when unknown.
    qint64 length() const;
    void setLength(qint64 seconds);

    // Only keys that hold a non-empty text are present.
    QMap<Qmmp::MetaData, QString> metaData() const;
    QString metaData(Qmmp::MetaData key) const;
    void setMetaData(Qmmp::MetaData key, const QString &value);

private:
    QString m_path;
    qint64 m_length = 0;
    QMap<Qmmp::MetaData, QString> m_metaData;
};
