#include "database/taskdatafile.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include "utility/fileutils.h"

namespace {

qint64 field(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? n : 0;
}

} // namespace

QString TaskDataFile::pathFor(const QString &workFile)
{
    return workFile + QStringLiteral("_mata");
}

void TaskDataFile::parse(const QString &word, qint64 *total, qint64 *received)
{
    qint64 t = 0;
    qint64 r = 0;
    bool sane = true;
    const QStringList pieces = word.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        const QStringList fields = piece.split(QLatin1Char(','));
        if (fields.size() != 4)
            continue;
        // index, start, end, current
        t = field(fields.at(2));
        qint64 part = 0;
        if (__builtin_sub_overflow(field(fields.at(3)), field(fields.at(1)), &part) || __builtin_add_overflow(r, part, &r))
            sane = false;
    }
    // A file that claims fewer bytes than none or more than the whole was
    // not written by a task (a download writes only what it has); it shows
    // as no progress rather than as a bar past its end.
    if (!sane || r < 0 || r > t) {
        t = 0;
        r = 0;
    }
    *total = t;
    *received = r;
}

bool TaskDataFile::read(const QString &path, qint64 *total, qint64 *received)
{
    if (!FileUtils::exists(path))
        return false;
    QFile file(FileUtils::getFullPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QTextStream stream(&file);
    QString word;
    stream >> word;
    file.close();
    if (word.isEmpty())
        return false;
    parse(word, total, received);
    return true;
}
