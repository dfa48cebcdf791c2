#include "downloads/engine/freespace.h"

#include <QStorageInfo>

qint64 freeBytesAt(const QString &folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() && storage.isReady() ? storage.bytesAvailable() : -1;
}
