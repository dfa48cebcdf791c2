// Start-up benchmark: time from exec to the main window shown and to the
// web view's first page loaded from the (fake) service, for the program
// and for a bare Qt window and a bare web view started the same way (the
// floors), and the time a second start takes to hand over to the running
// copy and exit. The program is timed at its first start (an empty data
// folder: the store is created) and at a usual start (the data folder that
// first run left), and at a usual start over a library of 200,000 stored
// tracks (in a list other than the one shown at start, so that the figure
// is the store's own start work, not the loading of a list).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

#include "benchsupport.h"
#include "fakeservice.h"

namespace {

using BenchSupport::median;
using BenchSupport::stop;

// Start-up times of one binary spread by a fifth between runs on a shared
// machine, the floors' too: enough runs that the medians hold still.
constexpr int kRuns = 21;
const char kShown[] = "MainWidget: shown";
const char kPageLoaded[] = "MainRightWidget: first page loaded (ok)";

QByteArray homePage()
{
    return QByteArrayLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sonvi</title>"
                             "<style>body{background:#11151f;color:#dfe6f0;font-family:sans-serif}</style></head>"
                             "<body><h1>Sonvi</h1><p>today's tracks</p></body></html>");
}

QProcessEnvironment environmentFor(const QTemporaryDir &home, const QString &serviceBase)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    env.insert("XDG_CACHE_HOME", home.path() + "/cache");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SONVI_SERVICE_BASE", serviceBase);
    env.insert("SONVI_AUDIO_SINK", "fakesink");
    return env;
}

struct Times
{
    double shown = -1;
    double pageLoaded = -1;
};

// Starts the binary and returns the milliseconds until it reports its window
// shown and, when asked, its first page loaded; the process is left
// running in *process.
Times timeToWindow(const QString &binary, const QProcessEnvironment &env, bool waitForPage, QProcess *process)
{
    Times times;
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process->start(binary, QStringList());
    QByteArray output;
    while (times.shown < 0 || (waitForPage && times.pageLoaded < 0)) {
        if (!process->waitForReadyRead(20000))
            return times;
        output += process->readAll();
        if (times.shown < 0 && output.contains(kShown))
            times.shown = timer.nsecsElapsed() / 1e6;
        if (times.pageLoaded < 0 && output.contains(kPageLoaded))
            times.pageLoaded = timer.nsecsElapsed() / 1e6;
        if (output.contains("first page loaded (failed)"))
            return times;
    }
    return times;
}

constexpr int kLibraryTracks = 200000;

// Stores tracks songs in the store of the program's data folder under
// home, linked to list 2, in one transaction.
bool fillLibrary(const QTemporaryDir &home, int tracks)
{
    const QString name = QStringLiteral("bench_library");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(home.path() + QStringLiteral("/data/sonviplayer/my.db.sqlite"));
        ok = db.open() && db.transaction();
        QSqlQuery song(db);
        QSqlQuery link(db);
        ok = ok
            && song.prepare(QStringLiteral("INSERT INTO local_music_list (musicid, name, playtime, filesize, uploadhy, "
                                           "upload_url, local_url, local_folder, musickey, musictype) "
                                           "VALUES (?, ?, '05:07', '11.7 MB', 'System', ?, ?, '/home/dj/music', ?, '1')"))
            && link.prepare(QStringLiteral("INSERT INTO folder_music_list (musickey, folderid) VALUES (?, 2)"));
        for (int i = 0; ok && i < tracks; ++i) {
            const QString key = QString::number(Q_INT64_C(2016030112000000) + i);
            const QString title = QStringLiteral("track %1 mix").arg((i * 7919) % tracks, 6, 10, QLatin1Char('0'));
            const QString path = QStringLiteral("/home/dj/music/%1.mp3").arg(title);
            song.addBindValue(key);
            song.addBindValue(title);
            song.addBindValue(path);
            song.addBindValue(path);
            song.addBindValue(key);
            link.addBindValue(key);
            ok = song.exec() && link.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeService service;
    if (!service.start()) {
        std::fprintf(stderr, "bench_startup: the fake service did not start\n");
        return 1;
    }
    service.setRoute(QStringLiteral("/txt/index.htm"), homePage(), 200, "text/html; charset=utf-8");

    QVector<double> shown, page, usualShown, usualPage, bareShown, barePage, handover;
    for (int i = 0; i < kRuns; ++i) {
        QTemporaryDir home;
        const QProcessEnvironment env = environmentFor(home, service.baseUrl());
        QProcess first;
        const Times program = timeToWindow(QStringLiteral(SONVI_PLAYER_BINARY), env, true, &first);
        shown.append(program.shown);
        page.append(program.pageLoaded);

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer timer;
        timer.start();
        second.start(QStringLiteral(SONVI_PLAYER_BINARY), QStringList());
        second.waitForFinished(10000);
        handover.append(timer.nsecsElapsed() / 1e6);
        stop(&first);

        // The usual start: the data folder an earlier run left.
        QProcess again;
        const Times usual = timeToWindow(QStringLiteral(SONVI_PLAYER_BINARY), env, true, &again);
        usualShown.append(usual.shown);
        usualPage.append(usual.pageLoaded);
        stop(&again);

        QProcess floor;
        bareShown.append(timeToWindow(QStringLiteral(BARE_WINDOW_BINARY), env, false, &floor).shown);
        stop(&floor);

        QProcessEnvironment pageEnv = env;
        pageEnv.insert("BENCH_PAGE_URL", service.baseUrl() + QStringLiteral("/txt/index.htm"));
        QProcess pageFloor;
        barePage.append(timeToWindow(QStringLiteral(BARE_WEBVIEW_BINARY), pageEnv, true, &pageFloor).pageLoaded);
        stop(&pageFloor);
    }

    // A member's library: the store holds 200,000 tracks.
    QVector<double> libraryShown, libraryBare;
    QTemporaryDir libraryHome;
    const QProcessEnvironment libraryEnv = environmentFor(libraryHome, service.baseUrl());
    {
        QProcess first;
        timeToWindow(QStringLiteral(SONVI_PLAYER_BINARY), libraryEnv, false, &first);
        stop(&first);
    }
    if (!fillLibrary(libraryHome, kLibraryTracks)) {
        std::fprintf(stderr, "bench_startup: the library could not be stored\n");
        return 1;
    }
    for (int i = 0; i < kRuns; ++i) {
        QProcess usual;
        libraryShown.append(timeToWindow(QStringLiteral(SONVI_PLAYER_BINARY), libraryEnv, false, &usual).shown);
        stop(&usual);
        QProcess floor;
        libraryBare.append(timeToWindow(QStringLiteral(BARE_WINDOW_BINARY), libraryEnv, false, &floor).shown);
        stop(&floor);
    }

    std::printf("startup_window_shown: %.1f ms\n", median(shown));
    std::printf("startup_window_shown_usual_start: %.1f ms\n", median(usualShown));
    std::printf("startup_window_shown_bare_qt: %.1f ms\n", median(bareShown));
    std::printf("startup_window_shown_ratio: %.2f (usual start %.2f)\n", median(shown) / median(bareShown),
                median(usualShown) / median(bareShown));
    std::printf("startup_first_page_loaded: %.1f ms\n", median(page));
    std::printf("startup_first_page_loaded_usual_start: %.1f ms\n", median(usualPage));
    std::printf("startup_first_page_loaded_bare_webview: %.1f ms\n", median(barePage));
    std::printf("startup_first_page_loaded_ratio: %.2f (usual start %.2f)\n", median(page) / median(barePage),
                median(usualPage) / median(barePage));
    std::printf("startup_second_start_handover: %.1f ms\n", median(handover));
    std::printf("startup_window_shown_usual_start_%d_tracks_stored: %.1f ms\n", kLibraryTracks, median(libraryShown));
    std::printf("startup_window_shown_bare_qt_same_runs: %.1f ms\n", median(libraryBare));
    std::printf("startup_window_shown_usual_start_%d_tracks_stored_ratio: %.2f\n", kLibraryTracks,
                median(libraryShown) / median(libraryBare));
    return 0;
}
