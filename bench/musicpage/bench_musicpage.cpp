// My-music page benchmark: a local list of 50,000 tracks shown by the page
// (loadLocalFolderList) until its first rows are painted, sorted twice by
// title through the page until repainted, the resident memory the shown
// list adds, and a web message of 500 new tracks appended to it. Beside
// each, in the same run, the floor: the bare list model loading and
// sorting the same rows, the sqlite3 tool reading them, and the sqlite3
// tool running the message's statements in one transaction. Last, every
// second row of the list selected and removed through the page's command
// until repainted, beside the sqlite3 tool running the same unlinks; and
// the rows left, selected and copied into another list through the page's
// command, beside the sqlite3 tool running the look-ups and links.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

#include "benchstore.h"
#include "benchsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/musicrows.h"
#include "pages/locallistcommands.h"
#include "pages/m_music_widget3.h"
#include "playback/playlistitem.h"
#include "player/foldermanager.h"
#include "player/playlistmanager.h"
#include "player/playlistmodel.h"
#include "startup/startupsteps.h"
#include "utility/globalvariables.h"
#include "widgets/listwidget.h"
#include "widgets/skin.h"

namespace {

using BenchSupport::fillList;
using BenchSupport::msSince;
using BenchSupport::timePeer;

constexpr int kTracks = 50000;
constexpr int kMessageTracks = 500;

// Bytes the allocator has handed out and not had back.
double heapMegabytes()
{
    return double(BenchSupport::heapInUse()) / (1024 * 1024);
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024) : 0;
}

// A page message of `count` tracks whose addresses start with prefix.
QString message(int count, const QString &prefix)
{
    QStringList records;
    for (int i = 0; i < count; ++i) {
        records << QStringLiteral("{\"a\":\"%1\",\"b\":\"web%20%1\",\"c\":\"%2%1.mp3\",\"d\":\"04%3A10\",\"e\":\"9.1M\","
                                  "\"f\":\"dj\",\"g\":\"1\",\"h\":\"7\",\"i\":\"3\",\"j\":\"0\"}")
                       .arg(700000 + i)
                       .arg(prefix);
    }
    return records.join(QLatin1Char(','));
}

// The statements the store runs for the message, as one sqlite3 script:
// the test of the list, the guarded song insert and the guarded link.
QString messageScript(int count, int folderId, const QString &prefix)
{
    QString script = QStringLiteral("BEGIN IMMEDIATE;\n");
    for (int i = 0; i < count; ++i) {
        const QString key = QString::number(800000 + i);
        script += QStringLiteral("SELECT 1 FROM local_music_list m JOIN folder_music_list f ON f.musickey = m.musickey "
                                 "WHERE m.upload_url = '%2%1.mp3' AND +f.folderid = %3 LIMIT 1;\n"
                                 "INSERT INTO local_music_list (musicid, name, playtime, filesize, uploadhy, TuiJian, "
                                 "upload_url, ding, cai, HYhomeID, musictype, musickey) SELECT %1, 'web %1', '04:10', "
                                 "'9.1M', 'dj', '1', '%2%1.mp3', '3', '0', '7', 0, '%1' WHERE NOT EXISTS "
                                 "(SELECT 1 FROM local_music_list WHERE upload_url = '%2%1.mp3');\n"
                                 "INSERT INTO folder_music_list (musickey, folderid) SELECT '%1', %3 WHERE NOT EXISTS "
                                 "(SELECT 1 FROM folder_music_list WHERE musickey = '%1' AND +folderid = %3);\n")
                      .arg(key, prefix)
                      .arg(folderId);
    }
    return script + QStringLiteral("COMMIT;\n");
}

// The unlinks and song deletes the store runs for removing keys from a
// list, as one sqlite3 script.
QString removalScript(const QStringList &keys, int folderId)
{
    QString script = QStringLiteral("BEGIN IMMEDIATE;\n");
    for (const QString &key : keys)
        script += QStringLiteral("DELETE FROM folder_music_list WHERE musickey = '%1' AND +folderid = %2;\n")
                      .arg(key)
                      .arg(folderId);
    for (const QString &key : keys)
        script += QStringLiteral("DELETE FROM local_music_list WHERE musickey = '%1' AND NOT EXISTS "
                                 "(SELECT 1 FROM folder_music_list WHERE musickey = '%1');\n")
                      .arg(key);
    return script + QStringLiteral("ROLLBACK;\n");
}

// The look-up of each address in the target list and its link, as one
// sqlite3 script.
QString copyScript(const QList<PlayListItem *> &items, int folderId)
{
    QString script = QStringLiteral("BEGIN IMMEDIATE;\n");
    for (const PlayListItem *item : items)
        script += QStringLiteral("SELECT 1 FROM local_music_list m JOIN folder_music_list f ON f.musickey = m.musickey "
                                 "WHERE m.upload_url = '%1' AND +f.folderid = %2 LIMIT 1;\n"
                                 "INSERT INTO folder_music_list (musickey, folderid) VALUES ('%3', %2);\n")
                      .arg(QString(item->value(PlayListItem::UploadUrl)).replace(QLatin1Char('\''), QLatin1String("''")),
                           QString::number(folderId), item->value(PlayListItem::MusicKey));
    return script + QStringLiteral("ROLLBACK;\n");
}

void paintNow(M_Music_Widget3 *page)
{
    page->trackView()->repaint();
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    GlobalVariables::initVariables();
    DatabaseManager *store = GlobalVariables::g_databaseManager;
    if (!store || !store->isOpen()) {
        std::fprintf(stderr, "bench_musicpage: the store did not open\n");
        return 1;
    }
    Entity_Folder folder{0, QStringLiteral("big"), 0};
    const int bigId = store->insertFolder(&folder);
    if (bigId <= 0 || !fillList(bigId, kTracks)) {
        std::fprintf(stderr, "bench_musicpage: could not fill the list\n");
        return 1;
    }

    const double sqliteRead = timePeer(
        QStringLiteral("sqlite3"),
        {DatabaseManager::databaseFilePath(),
         QStringLiteral("SELECT %1 FROM folder_music_list f JOIN local_music_list m ON m.musickey = f.musickey "
                        "WHERE f.folderid = %2 ORDER BY f.id ASC, m.id ASC")
             .arg(MusicRows::selectColumns(QStringLiteral("m.")))
             .arg(bigId)});

    // One read first: the store's page cache fills on the first large read
    // and stays, held by the connection; neither side below pays for it.
    qDeleteAll(store->getFolderMusicList(bigId));

    Skin skin;
    PlayListManager lists;
    FolderManager folders;
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Music;
    GlobalVariables::g_CurrentFolderID = 1;
    M_Music_Widget3 page(&lists);
    page.resize(300, 600);
    page.show();
    app.processEvents();

    const double before = residentMegabytes();
    const double heapBefore = heapMegabytes();
    GlobalVariables::g_CurrentFolderID = bigId;
    QElapsedTimer timer;
    timer.start();
    page.loadLocalFolderList(QStringLiteral("big"));
    paintNow(&page);
    double showMs = msSince(timer);
    const double shownMb = residentMegabytes() - before;
    const double shownHeapMb = heapMegabytes() - heapBefore;
    // A busy machine blurs single runs: the best of three shows.
    for (int round = 1; round < 3; ++round) {
        timer.restart();
        page.loadLocalFolderList(QStringLiteral("big"));
        paintNow(&page);
        showMs = qMin(showMs, msSince(timer));
        app.processEvents();
    }
    if (!lists.selectedPlayList() || lists.selectedPlayList()->count() != kTracks) {
        std::fprintf(stderr, "bench_musicpage: the page shows %d rows\n",
                     lists.selectedPlayList() ? lists.selectedPlayList()->count() : -1);
        return 1;
    }
    // Sorts are short: the best of three rounds, here and for the model.
    double sortMs = 1e9;
    for (int round = 0; round < 3; ++round) {
        timer.restart();
        page.slot_Sort(1);
        paintNow(&page);
        page.slot_Sort(1);
        paintNow(&page);
        sortMs = qMin(sortMs, msSince(timer));
    }

    // The floor: the bare model on the same rows.
    double bareLoadMs = 1e9;
    double bareSortMs = 1e9;
    double bareMb = 0;
    for (int round = 0; round < 3; ++round) {
        const double bareHeapBefore = heapMegabytes();
        PlayListModel bare(QStringLiteral("bare"));
        timer.restart();
        bare.add(store->getFolderMusicList(bigId));
        bareLoadMs = qMin(bareLoadMs, msSince(timer));
        if (round == 0)
            bareMb = heapMegabytes() - bareHeapBefore;
        timer.restart();
        bare.sort(1);
        bare.sort(1);
        bareSortMs = qMin(bareSortMs, msSince(timer));
    }
    const QString prefix = QStringLiteral("/dj/web/");
    const QString text = message(kMessageTracks, prefix);
    timer.restart();
    page.appendMustToList(text, false);
    const double messageMs = msSince(timer);
    if (lists.selectedPlayList()->count() != kTracks + kMessageTracks) {
        std::fprintf(stderr, "bench_musicpage: the message added %d rows\n",
                     lists.selectedPlayList()->count() - kTracks);
        return 1;
    }
    const QString script = home.filePath(QStringLiteral("message.sql"));
    {
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QTextStream(&file) << messageScript(kMessageTracks, bigId, QStringLiteral("/dj/peer/"));
    }
    const double sqliteMessage = timePeer(QStringLiteral("sqlite3"), {DatabaseManager::databaseFilePath()}, script);

    // Every second row selected and removed. The peer's script ends in a
    // rollback, so that it runs first on the same rows the page removes.
    PlayListModel *shownList = lists.selectedPlayList();
    shownList->clearSelection();
    for (int row = 0; row < shownList->count(); row += 2)
        shownList->setSelected(row, true);
    QStringList removedKeys;
    const QList<PlayListItem *> selected = shownList->selectedItems();
    for (const PlayListItem *item : selected)
        removedKeys << item->value(PlayListItem::MusicKey);
    const QString removal = home.filePath(QStringLiteral("removal.sql"));
    {
        QFile file(removal);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QTextStream(&file) << removalScript(removedKeys, bigId);
    }
    const double sqliteRemoval = timePeer(QStringLiteral("sqlite3"), {DatabaseManager::databaseFilePath()}, removal);
    const int rowsBefore = shownList->count();
    timer.restart();
    page.listCommands()->removeTracks();
    paintNow(&page);
    const double removalMs = msSince(timer);
    if (shownList->count() != rowsBefore - removedKeys.count()) {
        std::fprintf(stderr, "bench_musicpage: the removal left %d of %d rows\n", shownList->count(), rowsBefore);
        return 1;
    }

    // The rows left, all selected, copied into an empty list.
    Entity_Folder copyFolder{0, QStringLiteral("copy"), 0};
    const int copyId = store->insertFolder(&copyFolder);
    for (int row = 0; row < shownList->count(); ++row)
        shownList->setSelected(row, true);
    const QList<PlayListItem *> copied = shownList->selectedItems();
    const QString copying = home.filePath(QStringLiteral("copy.sql"));
    {
        QFile file(copying);
        if (copyId <= 0 || !file.open(QIODevice::WriteOnly))
            return 1;
        QTextStream(&file) << copyScript(copied, copyId);
    }
    const double sqliteCopy = timePeer(QStringLiteral("sqlite3"), {DatabaseManager::databaseFilePath()}, copying);
    timer.restart();
    page.listCommands()->copyTracks(QString::number(copyId));
    const double copyMs = msSince(timer);
    const QList<PlayListItem *> copyRows = store->getFolderMusicList(copyId);
    const int copiedRows = copyRows.count();
    qDeleteAll(copyRows);
    if (copiedRows != copied.count()) {
        std::fprintf(stderr, "bench_musicpage: the copy holds %d of %d rows\n", copiedRows, int(copied.count()));
        return 1;
    }

    std::printf("musicpage show 50000 tracks until painted (best of 3): %.1f ms\n", showMs);
    std::printf("bare model load 50000 tracks (best of 3): %.1f ms\n", bareLoadMs);
    std::printf("sqlite3 read 50000 tracks (floor): %.1f ms\n", sqliteRead);
    std::printf("musicpage show ratio to bare model: %.2f\n", showMs / bareLoadMs);
    std::printf("musicpage sort 50000 twice until repainted (best of 3): %.1f ms\n", sortMs);
    std::printf("bare model sort 50000 twice (best of 3): %.1f ms\n", bareSortMs);
    std::printf("musicpage sort ratio to bare model: %.2f\n", sortMs / bareSortMs);
    std::printf("musicpage resident memory growth: %.1f MB\n", shownMb);
    std::printf("musicpage heap growth: %.1f MB\n", shownHeapMb);
    std::printf("bare model heap growth: %.1f MB\n", bareMb);
    std::printf("musicpage heap ratio to bare model: %.2f\n", bareMb > 0 ? shownHeapMb / bareMb : 0.0);
    std::printf("musicpage web message 500 tracks: %.1f ms\n", messageMs);
    std::printf("sqlite3 web message 500 tracks in one transaction: %.1f ms\n", sqliteMessage);
    std::printf("musicpage web message ratio to sqlite3: %.2f\n", messageMs / sqliteMessage);
    std::printf("musicpage remove %d selected of %d tracks until repainted: %.1f ms\n", int(removedKeys.count()),
                rowsBefore, removalMs);
    std::printf("sqlite3 remove %d tracks in one transaction: %.1f ms\n", int(removedKeys.count()), sqliteRemoval);
    std::printf("musicpage remove ratio to sqlite3: %.2f\n", removalMs / sqliteRemoval);
    std::printf("musicpage copy %d selected tracks into another list: %.1f ms\n", copiedRows, copyMs);
    std::printf("sqlite3 copy %d tracks in one transaction: %.1f ms\n", copiedRows, sqliteCopy);
    std::printf("musicpage copy ratio to sqlite3: %.2f\n", copyMs / sqliteCopy);
    std::fflush(stdout);
    return 0;
}
