// Playlist benchmark: folders of 5,000 and 20,000 small audio files walked
// through the file loader into a list model, local lists of 50,000 and
// 200,000 tracks loaded from the store into a list model, 50,000 sorted by
// name (Chinese collation, as members have it), and 1,000 selected rows
// removed. Each step prints its time and the process's peak memory so far,
// beside the floor where a peer does the same work: a TagLib-only walk of
// the same tree in one process (bench_walk_floor), the sqlite3 tool reading
// the same rows and columns, find listing the same folder. The loads also
// print the heap the list holds per track above the empty model; each load
// runs in a fresh process of its own (the binary started again with
// --load-list), the two sizes alternately, and the median is printed. Each
// walk, too, runs in a fresh process with a fresh store (--walk-tree),
// alternately with its floor, and the medians are compared.
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVector>

#include <QEventLoop>
#include <QLocale>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "benchstore.h"
#include "benchsupport.h"
#include "database/databasemanager.h"
#include "database/entity_folder.h"
#include "database/musicrows.h"
#include "playback/playlistitem.h"
#include "playback/trackkey.h"
#include "player/playlistmodel.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

namespace {

// Opens the store for the lists the bench loads and makes it, and settings
// that play in order, the program's own.
bool usePlaylistStore(DatabaseManager &store)
{
    auto *setting = new Entity_Setting;
    setting->playmode = 1;
    GlobalVariables::systemSetting = setting;
    if (!store.start())
        return false;
    GlobalVariables::g_databaseManager = &store;
    return true;
}

using BenchSupport::fillList;
using BenchSupport::heapInUse;
using BenchSupport::msSince;
using BenchSupport::timePeer;

constexpr int kTracks = 50000;
constexpr int kLargeTracks = 200000;
constexpr int kRemoved = 1000;
constexpr int kFiles = 5000;
constexpr int kManyFiles = 20000;

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void report(const char *name, double ms)
{
    std::printf("%s: %.1f ms\n", name, ms);
    std::printf("%s peak memory: %.1f MB\n", name, peakMegabytes());
    std::fflush(stdout);
}

// The smallest WAV the engine reads: 50 ms of silence, mono, 8 kHz.
QByteArray silentWav()
{
    const int samples = 400;
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (int i = 0; i < samples; ++i)
        out << qint16(0);
    return data;
}

// What one load of a list into a model cost, in a process of its own.
struct LoadFigures
{
    double ms = -1;
    qint64 held = 0;    // heap the list holds above the empty model
    qint64 cache = 0;   // of which the store's page cache
    double peakMb = 0;
};

constexpr int kLoadRounds = 5;
const char kLoadArgument[] = "--load-list";

// The child's side: opens the store the parent filled, loads list
// folderId into a model and prints its figures on one line.
int loadList(int folderId, int tracks)
{
    GlobalVariables::initServiceAddresses();
    DatabaseManager store;
    if (!usePlaylistStore(store))
        return 1;

    // The store reads its stored track keys on a thread of its own; a key
    // handed out waits until they are in. The list is loaded after that,
    // alone: loaded meanwhile, it would share the machine with that reading
    // and the heap figures would count the keys' memory as the list's.
    TrackKey::next();

    PlayListModel model(QStringLiteral("value"));
    // Opening the store read every stored key and freed its buffers: left
    // in the heap, they would hold much of a small list for free while a
    // large one faults in most of its memory, and the ratio of the two
    // would measure that. Both sizes start from a heap with nothing free.
    malloc_trim(0);
    const qint64 empty = heapInUse();
    const qint64 sqliteBefore = sqlite3_memory_used();
    QElapsedTimer timer;
    timer.start();
    model.add(store.getFolderMusicList(folderId));
    const double ms = msSince(timer);
    const qint64 held = heapInUse() - empty;
    // The store's page cache fills on the first large read and stays at
    // its bound: held by the connection, not by the list.
    const qint64 cache = sqlite3_memory_used() - sqliteBefore;
    if (model.count() != tracks)
        return 1;
    std::printf("%.3f %lld %lld %.1f\n", ms, static_cast<long long>(held), static_cast<long long>(cache),
                peakMegabytes());
    return 0;
}

// Runs this program again with arguments and returns the figures it printed
// on one line; none when it failed or printed another count of them.
QList<QByteArray> figuresOfChild(const char *self, const QStringList &arguments, int count)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromLocal8Bit(self), arguments);
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return {};
    const QList<QByteArray> fields = child.readAllStandardOutput().simplified().split(' ');
    return fields.size() == count ? fields : QList<QByteArray>();
}

LoadFigures loadInChild(const char *self, int folderId, int tracks)
{
    LoadFigures figures;
    const QList<QByteArray> fields = figuresOfChild(
        self, {QString::fromLatin1(kLoadArgument), QString::number(folderId), QString::number(tracks)}, 4);
    if (fields.isEmpty())
        return figures;
    figures.ms = fields.at(0).toDouble();
    figures.held = fields.at(1).toLongLong();
    figures.cache = fields.at(2).toLongLong();
    figures.peakMb = fields.at(3).toDouble();
    return figures;
}

// The run with the median time.
LoadFigures medianOf(QVector<LoadFigures> runs)
{
    std::sort(runs.begin(), runs.end(), [](const LoadFigures &a, const LoadFigures &b) { return a.ms < b.ms; });
    return runs.at(runs.size() / 2);
}

void reportLoad(int tracks, const LoadFigures &figures)
{
    std::printf("playlist load %d tracks: %.1f ms (median of %d, each in a fresh process)\n", tracks, figures.ms,
                kLoadRounds);
    std::printf("playlist load %d tracks peak memory: %.1f MB\n", tracks, figures.peakMb);
    std::printf("playlist load %d tracks memory per track: %.0f bytes\n", tracks, double(figures.held) / tracks);
    std::printf("playlist load %d tracks memory per track without the store's page cache: %.0f bytes\n", tracks,
                double(figures.held - figures.cache) / tracks);
}

// What one walk of a tree into a list cost, in a process of its own.
struct WalkFigures
{
    double ms = -1;
    double cpuMs = 0;   // of every thread of the process, for the walk
    double peakMb = 0;
};

double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

constexpr int kWalkRounds = 5;
const char kWalkArgument[] = "--walk-tree";

// The child's side: opens a fresh store, walks tree into a list model, as a
// member adds a folder, and prints its figures on one line.
int walkTree(const QString &tree, int files)
{
    GlobalVariables::initServiceAddresses();
    DatabaseManager store;
    if (!usePlaylistStore(store))
        return 1;
    GlobalVariables::g_CurrentFolderID = 1;

    PlayListModel model(QStringLiteral("value"));
    QEventLoop loop;
    QObject::connect(&model, &PlayListModel::loaderFinished, &loop, &QEventLoop::quit);
    const double cpuBefore = cpuMilliseconds();
    QElapsedTimer timer;
    timer.start();
    model.add(tree);
    loop.exec();
    QCoreApplication::processEvents();
    const double ms = msSince(timer);
    const double cpuMs = cpuMilliseconds() - cpuBefore;
    if (model.count() != files) {
        std::fprintf(stderr, "bench_playlist: the walk gave %d of %d files\n", model.count(), files);
        return 1;
    }
    std::printf("%.3f %.3f %.1f\n", ms, cpuMs, peakMegabytes());
    return 0;
}

WalkFigures walkInChild(const char *self, const QString &tree, int files)
{
    WalkFigures figures;
    const QList<QByteArray> fields =
        figuresOfChild(self, {QString::fromLatin1(kWalkArgument), tree, QString::number(files)}, 3);
    if (fields.isEmpty())
        return figures;
    figures.ms = fields.at(0).toDouble();
    figures.cpuMs = fields.at(1).toDouble();
    figures.peakMb = fields.at(2).toDouble();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && qstrcmp(argv[1], kWalkArgument) == 0) {
        // A walk process: a home and a store of its own.
        QTemporaryDir home;
        BenchSupport::usePrivateHome(home.path());
        qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
        QCoreApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        return walkTree(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], kLoadArgument) == 0) {
        // A load process: the parent's home and store, from its environment.
        QCoreApplication app(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        return loadList(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    QTemporaryDir home;
    BenchSupport::usePrivateHome(home.path());
    qputenv("SONVI_SERVICE_BASE", "http://127.0.0.1:9");
    QCoreApplication app(argc, argv);
    GlobalVariables::initServiceAddresses();
    // Members' lists sort under Chinese collation.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    DatabaseManager store;
    if (!usePlaylistStore(store)) {
        std::fprintf(stderr, "bench_playlist: the store did not open\n");
        return 1;
    }

    // --- folder walks, each in a process with a fresh store ------------------
    // A walk in this process would start on a heap and a store that earlier
    // steps have grown, and a single run on a shared machine swings with its
    // neighbours' load: the walk and its floor each start a fresh process,
    // alternately, and the medians are compared.
    QTemporaryDir trees;
    const QByteArray wav = silentWav();
    for (const int files : {kFiles, kManyFiles}) {
        const QString tree = trees.filePath(QStringLiteral("walk%1").arg(files));
        for (int i = 0; i < files; ++i) {
            const QString folder = QStringLiteral("%1/set%2").arg(tree).arg(i / 500);
            QDir().mkpath(folder);
            QFile file(QStringLiteral("%1/track%2.wav").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
                return 1;
        }
        QVector<WalkFigures> walks;
        QVector<double> floors;
        for (int round = 0; round < kWalkRounds; ++round) {
            const bool floorFirst = round % 2 == 1;
            if (floorFirst)
                floors.append(timePeer(QStringLiteral(WALK_FLOOR_BINARY), {tree}));
            walks.append(walkInChild(argv[0], tree, files));
            if (!floorFirst)
                floors.append(timePeer(QStringLiteral(WALK_FLOOR_BINARY), {tree}));
            if (walks.last().ms < 0 || floors.last() < 0) {
                std::fprintf(stderr, "bench_playlist: a walk process failed\n");
                return 1;
            }
        }
        std::sort(walks.begin(), walks.end(), [](const WalkFigures &a, const WalkFigures &b) { return a.ms < b.ms; });
        const WalkFigures walk = walks.at(walks.size() / 2);
        const double floorMs = BenchSupport::median(floors);
        std::printf("playlist walk %d files: %.1f ms (median of %d, each in a fresh process)\n", files, walk.ms,
                    kWalkRounds);
        std::printf("playlist walk %d files peak memory: %.1f MB\n", files, walk.peakMb);
        // What a machine with no core to spare would wait: the time of every
        // thread of the walk (the floor runs on one).
        std::printf("playlist walk %d files CPU time: %.1f ms\n", files, walk.cpuMs);
        std::printf("playlist walk %d files per file: %.1f us\n", files, walk.ms * 1000 / files);
        std::printf("taglib walk %d files (floor): %.1f ms (median of %d)\n", files, floorMs, kWalkRounds);
        std::printf("taglib walk %d files per file: %.1f us\n", files, floorMs * 1000 / files);
        std::printf("playlist walk %d files ratio to floor: %.2f\n", files, walk.ms / floorMs);
        std::printf("find list %d files: %.1f ms\n", files,
                    timePeer(QStringLiteral("find"), {tree, QStringLiteral("-type"), QStringLiteral("f")}));
        std::fflush(stdout);
    }

    // --- 50,000 and 200,000 tracks: load; 50,000: sort, remove --------------
    auto makeList = [&store](const char *name, int tracks, int firstKey) {
        Entity_Folder folder;
        folder.folder_name = QString::fromLatin1(name);
        const int id = store.insertFolder(&folder);
        return id > 0 && fillList(id, tracks, firstKey, QStringLiteral("/home/dj/music")) ? id : 0;
    };
    const int bigId = makeList("big", kTracks, 0);
    const int largeId = makeList("large", kLargeTracks, kTracks);
    if (!bigId || !largeId)
        return 1;

    auto sqliteReadOnce = [](int folderId) {
        return timePeer(QStringLiteral("sqlite3"),
                        {DatabaseManager::databaseFilePath(),
                         QStringLiteral("SELECT %1 FROM folder_music_list f JOIN local_music_list m "
                                        "ON m.musickey = f.musickey WHERE f.folderid = %2 ORDER BY f.id ASC, m.id ASC")
                             .arg(MusicRows::selectColumns(QStringLiteral("m.")))
                             .arg(folderId)});
    };
    // The floor as the loads are taken: the median of as many runs.
    auto sqliteRead = [&sqliteReadOnce](int folderId) {
        QVector<double> runs;
        for (int round = 0; round < kLoadRounds; ++round)
            runs.append(sqliteReadOnce(folderId));
        std::sort(runs.begin(), runs.end());
        return runs.at(runs.size() / 2);
    };
    // Each size is loaded in processes of its own, alternately, and the
    // median kept: a load in a process that has already held and freed a
    // larger list reuses memory the first load had to fault in, which made
    // the order of the loads, not their size, the larger part of the ratio.
    QVector<LoadFigures> small, large;
    for (int round = 0; round < kLoadRounds; ++round) {
        const bool largeFirst = round % 2 == 0;
        for (int step = 0; step < 2; ++step) {
            const bool isLarge = (step == 0) == largeFirst;
            const LoadFigures figures = loadInChild(argv[0], isLarge ? largeId : bigId, isLarge ? kLargeTracks : kTracks);
            if (figures.ms < 0) {
                std::fprintf(stderr, "bench_playlist: a load process failed\n");
                return 1;
            }
            (isLarge ? large : small).append(figures);
        }
    }
    const LoadFigures largeLoad = medianOf(large);
    const LoadFigures smallLoad = medianOf(small);
    reportLoad(kLargeTracks, largeLoad);
    const double largeFloorMs = sqliteRead(largeId);
    std::printf("sqlite3 read 200000 tracks: %.1f ms (median of %d)\n", largeFloorMs, kLoadRounds);
    reportLoad(kTracks, smallLoad);
    const double floorMs = sqliteRead(bigId);
    std::printf("sqlite3 read 50000 tracks: %.1f ms (median of %d)\n", floorMs, kLoadRounds);
    std::printf("sqlite3 read 200000 tracks ratio to 50000: %.2f\n", largeFloorMs / floorMs);
    std::printf("playlist load 50000 tracks ratio to floor: %.2f\n", smallLoad.ms / floorMs);
    std::printf("playlist load 200000 tracks ratio to 50000: %.2f\n", largeLoad.ms / smallLoad.ms);
    std::printf("playlist load memory per track 200000 vs 50000: %.2f\n",
                (double(largeLoad.held) / kLargeTracks) / (double(smallLoad.held) / kTracks));
    // The connection's page cache fills during either load up to its bound,
    // the same for both sizes: the list's own memory per track, without it.
    std::printf("playlist load memory per track without the store's page cache 200000 vs 50000: %.2f\n",
                (double(largeLoad.held - largeLoad.cache) / kLargeTracks)
                    / (double(smallLoad.held - smallLoad.cache) / kTracks));
    std::fflush(stdout);

    // The list the sort and the removal work on.
    PlayListModel model(QStringLiteral("value"));
    model.add(store.getFolderMusicList(bigId));
    if (model.count() != kTracks)
        return 1;

    QElapsedTimer timer;
    timer.start();
    model.sort(1);
    report("playlist sort 50000 by name", msSince(timer));

    for (int row = 0; row < kTracks; row += kTracks / kRemoved)
        model.setSelected(row, true);
    timer.restart();
    const QList<int> selected = model.selectedIndexes();
    for (int i = selected.count() - 1; i >= 0; --i)
        model.removeAt(selected.at(i));
    report("playlist remove 1000 selected rows", msSince(timer));
    if (model.count() != kTracks - kRemoved)
        return 1;
    return 0;
}
