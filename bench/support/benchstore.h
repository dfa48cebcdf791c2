#pragma once

// Fills a list of the store with generated tracks for a benchmark.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include "database/databasemanager.h"
#include "database/musicrows.h"
#include "playback/playlistitem.h"

namespace BenchSupport {

// Fills list folderId with `tracks` songs in one transaction on a connection
// of its own: the set-up is not what is measured. Keys start at firstKey;
// names come in a scattered order, so that a sort has work to do; with
// localFolder the tracks say they lie there.
inline bool fillList(int folderId, int tracks, int firstKey = 0, const QString &localFolder = QString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_fill"));
    db.setDatabaseName(DatabaseManager::databaseFilePath());
    bool ok = db.open() && db.transaction();
    {
        QSqlQuery song(db);
        QSqlQuery link(db);
        ok = ok
            && song.prepare(QStringLiteral("INSERT INTO local_music_list (%1) VALUES (%2)")
                                .arg(MusicRows::insertColumns(), MusicRows::placeholders(MusicRows::WriteColumnCount)))
            && link.prepare(QStringLiteral("INSERT INTO folder_music_list (musickey, folderid) VALUES (?, ?)"));
        for (int i = 0; ok && i < tracks; ++i) {
            const QString key = QString::number(Q_INT64_C(2016030112000000) + firstKey + i);
            const QString name = QStringLiteral("track %1 mix").arg((i * 7919) % tracks, 6, 10, QLatin1Char('0'));
            const QString path = QStringLiteral("/home/dj/music/%1.mp3").arg(name);
            PlayListItem item;
            item.setValue(PlayListItem::Name, name);
            item.setValue(PlayListItem::MusicId, key);
            item.setValue(PlayListItem::PlayTime, QStringLiteral("05:07"));
            item.setValue(PlayListItem::FileSize, QStringLiteral("11.7 MB"));
            item.setValue(PlayListItem::UploadHy, QStringLiteral("System"));
            item.setValue(PlayListItem::UploadUrl, path);
            item.setValue(PlayListItem::LocalUrl, path);
            if (!localFolder.isEmpty())
                item.setValue(PlayListItem::LocalFolder, localFolder);
            item.setValue(PlayListItem::MusicKey, key);
            item.setValue(PlayListItem::MusicType, QStringLiteral("1"));
            QVariantList values;
            ok = MusicRows::valuesFromItem(item, &values);
            for (const QVariant &value : qAsConst(values))
                song.addBindValue(value);
            link.addBindValue(key);
            link.addBindValue(folderId);
            ok = ok && song.exec() && link.exec();
        }
    }
    ok = ok && db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_fill"));
    return ok;
}

} // namespace BenchSupport
