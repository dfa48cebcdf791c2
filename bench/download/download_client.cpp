// Downloads files with the program's download task, all at once, each into
// WORK_FOLDER/<name> (resuming from a task data file found there).
// Usage: download_client BASE_URL WORK_FOLDER NAME...
// Exit status 0 when every task completed.

#include <QCoreApplication>
#include <QDir>
#include <QList>

#include <cstdio>
#include <memory>

#include "downloads/engine/httptask.h"
#include "oneserver.h"
#include "playback/playlistitem.h"
#include "utility/globalvariables.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: download_client BASE_URL WORK_FOLDER NAME...\n");
        return 2;
    }
    const QString base = args.at(1) + QStringLiteral("/files/");
    useOneServer(base);
    std::vector<std::unique_ptr<PlayListItem>> rows;
    std::vector<std::unique_ptr<HttpTask>> tasks;
    int left = args.size() - 3;
    int failed = 0;
    for (int i = 3; i < args.size(); ++i) {
        auto row = std::make_unique<PlayListItem>();
        row->setValue(PlayListItem::MusicId, QStringLiteral("1"));
        row->setValue(PlayListItem::UploadUrl, args.at(i));
        row->setValue(PlayListItem::LocalFolder, QDir(args.at(2)).filePath(args.at(i)));
        row->setValue(PlayListItem::Format, QStringLiteral("320k"));
        auto task = std::make_unique<HttpTask>(row.get());
        QObject::connect(task.get(), &HttpTask::signal_taskFinished, &app, [&](PlayListItem *, bool error) {
            failed += error;
            if (--left == 0)
                app.exit(failed ? 1 : 0);
        });
        rows.push_back(std::move(row));
        tasks.push_back(std::move(task));
    }
    for (auto &task : tasks)
        task->run();
    return app.exec();
}
