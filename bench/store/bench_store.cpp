// Store benchmark: 10,000 local files added to a list, the list read back,
// and 10,000 plays recorded, each beside the same statements run by the
// sqlite3 command-line tool in one transaction on a copy of the same fresh
// database (the floor: no per-call work, one commit).
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include "benchstore.h"
#include "benchsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/musicrows.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"

namespace {

using BenchSupport::median;

constexpr int kTracks = 10000;
// The medians of a few runs, each beside a floor measured on the same data
// (a copy of the same fresh file, with the same indexes).
constexpr int kRuns = 3;
const char kDay[] = "2016-03-01";

QList<PlayListItem *> makeTracks()
{
    QList<PlayListItem *> items;
    for (int i = 0; i < kTracks; ++i) {
        const QString key = QString::number(Q_INT64_C(2026121395745) + i);
        const QString path = QStringLiteral("/home/dj/音乐/track %1 'mix'.mp3").arg(i);
        auto *item = new PlayListItem;
        item->setValue(PlayListItem::Name, QStringLiteral("track %1 'mix'").arg(i));
        item->setValue(PlayListItem::Id, key);
        item->setValue(PlayListItem::MusicId, key);
        item->setValue(PlayListItem::PlayTime, QStringLiteral("05:07"));
        item->setValue(PlayListItem::FileSize, QStringLiteral("11.7 MB"));
        item->setValue(PlayListItem::UploadHy, QStringLiteral("System"));
        item->setValue(PlayListItem::UploadUrl, path);
        item->setValue(PlayListItem::Status, QStringLiteral("saved"));
        item->setValue(PlayListItem::LocalUrl, path);
        item->setValue(PlayListItem::LocalFolder, QStringLiteral("/home/dj/音乐"));
        item->setValue(PlayListItem::MusicKey, key);
        item->setValue(PlayListItem::MusicType, QStringLiteral("1"));
        item->setValue(PlayListItem::FileLength, QStringLiteral("12268339"));
        items << item;
    }
    return items;
}

QString quoted(const QVariant &v)
{
    if (v.type() == QVariant::LongLong || v.type() == QVariant::Int)
        return v.toString();
    return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QString valuesOf(const PlayListItem &item)
{
    QVariantList values;
    MusicRows::valuesFromItem(item, &values);
    QStringList out;
    for (const QVariant &v : values)
        out << quoted(v);
    return out.join(QStringLiteral(", "));
}

// The statements the store runs for the same work, as one script: for each
// run of 32 tracks (fewer at the end go one by one), each address looked up
// and the new songs inserted in one statement, then each link looked up and
// the new links inserted in one statement.
QByteArray addScript(const QList<PlayListItem *> &items)
{
    constexpr int kRowsPerInsert = 32;
    QString sql = QStringLiteral("BEGIN;\n");
    for (int first = 0; first < items.size(); first += kRowsPerInsert) {
        const QList<PlayListItem *> run = items.mid(first, kRowsPerInsert);
        QStringList songs;
        QStringList links;
        for (const PlayListItem *item : run) {
            sql += QStringLiteral("SELECT musickey FROM local_music_list WHERE upload_url = %1 ORDER BY id LIMIT 1;\n")
                       .arg(quoted(item->url()));
            songs << QStringLiteral("(%1)").arg(valuesOf(*item));
        }
        for (const PlayListItem *item : run) {
            const QString key = quoted(item->value(PlayListItem::MusicKey));
            sql += QStringLiteral("SELECT 1 FROM folder_music_list WHERE musickey = %1 AND +folderid = 3 LIMIT 1;\n")
                       .arg(key);
            links << QStringLiteral("(%1, 3)").arg(key);
        }
        const QString songInsert = QStringLiteral("INSERT INTO local_music_list (%1) VALUES %2;\n");
        const QString linkInsert = QStringLiteral("INSERT INTO folder_music_list (musickey, folderid) VALUES %1;\n");
        if (run.size() == kRowsPerInsert) {
            sql += songInsert.arg(MusicRows::insertColumns(), songs.join(QStringLiteral(", ")));
            sql += linkInsert.arg(links.join(QStringLiteral(", ")));
        } else {
            for (const QString &song : qAsConst(songs))
                sql += songInsert.arg(MusicRows::insertColumns(), song);
            for (const QString &link : qAsConst(links))
                sql += linkInsert.arg(link);
        }
    }
    sql += QStringLiteral("COMMIT;\n");
    return sql.toUtf8();
}

QByteArray readScript()
{
    return QStringLiteral("SELECT %1 FROM folder_music_list f JOIN local_music_list m ON m.musickey = f.musickey "
                          "WHERE f.folderid = 3 ORDER BY f.id ASC, m.id ASC;\n")
        .arg(MusicRows::selectColumns(QStringLiteral("m.")))
        .toUtf8();
}

QByteArray playScript(const QList<PlayListItem *> &items)
{
    QString sql = QStringLiteral("BEGIN;\n");
    for (const PlayListItem *item : items) {
        sql += QStringLiteral("DELETE FROM recent_music_list WHERE upload_url = %1 AND +play_date = '%2';\n")
                   .arg(quoted(item->url()), QLatin1String(kDay));
        sql += QStringLiteral("INSERT INTO recent_music_list (%1, play_date) VALUES (%2, '%3');\n")
                   .arg(MusicRows::insertColumns(), valuesOf(*item), QLatin1String(kDay));
    }
    sql += QStringLiteral("COMMIT;\n");
    return sql.toUtf8();
}

// Milliseconds for sqlite3 to run the script on the file; -1 on failure.
double sqlite3Cli(const QString &file, const QByteArray &script)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), file});
    if (!p.waitForStarted(10000))
        return -1;
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

void print(const char *name, double ms)
{
    std::printf("%s: %.1f ms\n", name, ms);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
    GlobalVariables::initServiceAddresses();

    const QList<PlayListItem *> tracks = makeTracks();
    const QByteArray add = addScript(tracks);
    const QByteArray plays = playScript(tracks);
    QVector<double> addMs, readMs, playMs, playOneTxMs, floorAdd, floorRead, floorPlay;

    for (int run = 0; run < kRuns; ++run) {
        QDir(DatabaseManager::dataFolder()).removeRecursively();
        const QString floorFile = home.filePath(QStringLiteral("floor.sqlite"));
        QFile::remove(floorFile);
        {
            DatabaseManager db;
            if (!db.start())
                return 1;
            db.setDateSource([] { return QDate::fromString(QLatin1String(kDay), Qt::ISODate); });
            // A list of the member's own, as the music page makes it (id 3,
            // which the floor's script names).
            Entity_Folder folder;
            folder.folder_name = QStringLiteral("bench");
            if (db.insertFolder(&folder) != 3)
                return 1;
            db.writeBackup();
            QFile::copy(DatabaseManager::backupFilePath(), floorFile);

            QElapsedTimer timer;
            timer.start();
            if (!db.insertFolderMusicList(tracks, 3))
                return 2;
            addMs << timer.nsecsElapsed() / 1e6;

            timer.restart();
            const QList<PlayListItem *> back = db.getFolderMusicList(3);
            readMs << timer.nsecsElapsed() / 1e6;
            if (back.size() != kTracks)
                return 3;
            qDeleteAll(back);

            // As the player records them: one call, one commit per play.
            timer.restart();
            for (PlayListItem *item : tracks)
                db.insertMusicRecent(item);
            playMs << timer.nsecsElapsed() / 1e6;

            // The same calls inside one transaction of the caller's, from the
            // same empty history.
            db.clearMusicRecent();
            timer.restart();
            db.database.transaction();
            for (PlayListItem *item : tracks)
                db.insertMusicRecent(item);
            db.database.commit();
            playOneTxMs << timer.nsecsElapsed() / 1e6;
        }
        floorAdd << sqlite3Cli(floorFile, add);
        floorRead << sqlite3Cli(floorFile, readScript());
        floorPlay << sqlite3Cli(floorFile, plays);
    }

    print("store_add_10000_tracks_to_list", median(addMs));
    print("store_add_10000_tracks_to_list_sqlite3", median(floorAdd));
    print("store_read_list_of_10000", median(readMs));
    print("store_read_list_of_10000_sqlite3", median(floorRead));
    print("store_record_10000_plays", median(playMs));
    print("store_record_10000_plays_in_one_transaction", median(playOneTxMs));
    print("store_record_10000_plays_sqlite3", median(floorPlay));
    std::printf("store_add_10000_tracks_to_list ratio to floor: %.2f\n", median(addMs) / median(floorAdd));
    std::printf("store_read_list_of_10000 ratio to floor: %.2f\n", median(readMs) / median(floorRead));
    std::printf("store_record_10000_plays_in_one_transaction ratio to floor: %.2f\n",
                median(playOneTxMs) / median(floorPlay));
    qDeleteAll(tracks);
    return 0;
}
