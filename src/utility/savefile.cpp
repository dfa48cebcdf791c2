/*
 * Ends a one-call write and a caller's piecewise writes with the same flush and commit.
 */
#include "utility/savefile.h"

#include <QByteArray>
#include <QSaveFile>
#include <QString>

bool SaveFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // An error's -1 fails this test just as a short count does; empty bytes pass with 0.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return commit(file);
}

bool SaveFile::commit(QSaveFile &file)
{
    if (!file.isOpen())
        return false;
    if (!file.flush()) {
        file.cancelWriting();
        // Removes the work file, and reports the cancellation as a failure.
        file.commit();
        return false;
    }
    return file.commit();
}
