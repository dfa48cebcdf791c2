#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

// Bytes free to the program in the file system that holds a folder; -1
// when that cannot be told. Download tasks ask it before a download starts
// and as it grows; tests hand in a probe of their own.
using FreeSpaceProbe = std::function<qint64(const QString &folder)>;

// The file system's own answer (statvfs); -1 when it gives none.
qint64 freeBytesAt(const QString &folder);
