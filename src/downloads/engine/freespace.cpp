#include "downloads/engine/freespace.h"

#include <QFile>

#include <sys/statvfs.h>

qint64 freeBytesAt(const QString &folder)
{
    // One call to the file system: tasks ask every few megabytes while they
    // write, and a mount-table read each time would cost more than the
    // answer.
    struct statvfs info;
    if (folder.isEmpty() || statvfs(QFile::encodeName(folder).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}
