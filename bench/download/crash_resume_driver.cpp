// The program's download path alone: a store in the home it is given, one
// queued track, the real queue and scheduler ticking every 100 ms. Exits 0
// once the queue is empty. Run again and again by crash_resume, which kills
// it at random moments and at the completion steps it announces.
//
// Usage: crash_resume_driver BASE_URL HOME
// SONVI_CRASH_PAUSE=1: after announcing a completion step ("marker: <step>")
// wait a while before doing it, so that a kill lands before the step.

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include "benchstore.h"
#include "database/databasemanager.h"
#include "downloads/engine/downloadmanager.h"
#include "downloads/engine/downloadmodel.h"
#include "downloads/engine/downloadscheduler.h"
#include "oneserver.h"
#include "playback/entity_music.h"
#include "playback/playlistitem.h"
#include "utility/entity_setting.h"
#include "utility/entity_userinfo.h"
#include "utility/globalvariables.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonviplayer"));
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: crash_resume_driver BASE_URL HOME\n");
        return 2;
    }
    const QString base = args.at(1) + QStringLiteral("/files/");
    const QString home = args.at(2);
    useOneServer(base);
    GlobalVariables::systemSetting = new Entity_Setting;
    GlobalVariables::systemSetting->download_thread_count = 1;
    GlobalVariables::currentUserInfo = new Entity_Userinfo;
    GlobalVariables::folder_root_music_download_cache = home + QStringLiteral("/downloads/download_cache");
    QDir().mkpath(GlobalVariables::folder_root_music_download_cache);

    DatabaseManager store;
    if (!store.start())
        return 3;
    GlobalVariables::g_databaseManager = &store;

    Entity_Music track;
    track.musicid = 1;
    track.name = QStringLiteral("track");
    track.upload_url = QStringLiteral("track.bin");
    track.local_url = home + QStringLiteral("/downloads/music/320k/track.mp3");
    track.local_folder = GlobalVariables::folder_root_music_download_cache + QStringLiteral("/track.mp3");
    track.musickey = QStringLiteral("1_320k");
    track.format = QStringLiteral("320k");
    track.status = QStringLiteral("waiting");
    if (!store.findMusicDownloadLog(track.musickey))
        store.insertMusicDownloadLog(&track);

    const bool pause = qEnvironmentVariableIsSet("SONVI_CRASH_PAUSE");
    DownloadScheduler::completionStepHook = [pause](const char *step) {
        std::printf("marker: %s\n", step);
        std::fflush(stdout);
        if (pause)
            QThread::msleep(3000);
    };

    int result = 0;
    {
        DownloadManager manager;
        DownloadScheduler scheduler;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, &app, [&] {
            scheduler.updateTaskInfo();
            DownloadModel *queue = manager.selectedPlayList();
            if (queue->count() == 0) {
                app.exit(0);
                return;
            }
            // The member starts a failed row again.
            for (int row = 0; row < queue->count(); ++row) {
                if (queue->item(row)->value(PlayListItem::Status) == QLatin1String("error")) {
                    std::printf("error: requeued\n");
                    std::fflush(stdout);
                    scheduler.slot_startStopDownload(row);
                }
            }
        });
        timer.start(100);
        result = app.exec();
    }
    GlobalVariables::g_databaseManager = nullptr;
    return result;
}
