// Serves every file of a folder at "/files/<name>" from disk, with Range
// support, on 127.0.0.1; prints "port <n>" and runs until it is ended.
// Usage: download_server FOLDER [BYTES_PER_SECOND]

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "fakeservice.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: download_server FOLDER [BYTES_PER_SECOND]\n");
        return 2;
    }
    const int throttle = args.size() > 2 ? args.at(2).toInt() : 0;
    FakeService service;
    if (!service.start())
        return 1;
    const QFileInfoList files = QDir(args.at(1)).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files)
        service.setFileFromDisk(QStringLiteral("/files/") + file.fileName(), file.absoluteFilePath(),
                                "application/octet-stream", throttle);
    std::printf("port %u\n", unsigned(service.port()));
    std::fflush(stdout);
    return app.exec();
}
