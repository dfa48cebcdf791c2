#pragma once

#include <QString>
#include <QStringList>

// File-level care of the database and its backup: telling a readable SQLite
// file from a damaged one, keeping damaged files aside instead of deleting
// them, and replacing a file in one atomic step.
//
// Threads: every function is reentrant; each check opens a private
// connection of its own in the calling thread and removes it before it
// returns.
class DatabaseFile
{
public:
    // True when the file exists, starts with the SQLite header and passes
    // SQLite's quick integrity check. A file of zero length is not readable:
    // SQLite would take it for an empty database and lose what it held.
    // readOnly opens without any right to write (for backups); the live file
    // is opened read-write so that a hot journal is rolled back as it would
    // be by a normal open.
    static bool isReadableDatabase(const QString &path, bool readOnly);

    // The check that stands in for isReadableDatabase() when the file is as
    // this program left it: it exists, is not empty and starts with the
    // SQLite header.
    static bool hasDatabaseHeader(const QString &path);

    // A clean close: once the last write of a run is in the main file (its
    // write-ahead log empty or gone, no rollback journal), the run records
    // the file's identity, size and change times in "<path>.clean". The next
    // start takes the record back with takeCleanClose(), which removes it
    // and says whether the file is still exactly as recorded. Only then may
    // that start skip reading the whole file to check it: a run that
    // crashed, was killed or lost power leaves no record or a file that no
    // longer matches it, and so does any change made to the file by
    // anything else, its change time included. recordCleanClose() refuses
    // (false, no record) while a journal holds writes.
    static bool recordCleanClose(const QString &path);
    static bool takeCleanClose(const QString &path);

    // Renames the file and the journal files SQLite keeps beside it to
    // "<path>.<tag>-<yyyyMMdd-hhmmss>[-n]". Returns the new name of the main
    // file, or empty text when the main file could not be renamed. A missing
    // main file with stray journal files only moves the journals.
    static QString setAside(const QString &path, const QString &tag);

    // Copies a file to a new file beside it under a unique name.
    // Returns the new name, or empty text on failure (nothing is left).
    static QString keepCopy(const QString &path, const QString &tag);

    // Copies from -> to through a temporary file in to's folder, so that
    // "to" either does not change or holds the complete copy.
    static bool copyReplacing(const QString &from, const QString &to);

    // Flushes a finished file to disk and renames it over target in one step.
    static bool commitReplacing(const QString &finishedFile, const QString &target);

    // "<folder>/<name>.tmp-XXXXXX": a name free at the time of the call.
    static QString temporaryNameBeside(const QString &target);

    // Removes what an interrupted copy or backup left under the temporary
    // names of target. They are never the only copy of anything.
    static void removeTemporariesOf(const QString &target);

    // The journal files SQLite may keep beside a database file.
    static QStringList journalFiles(const QString &path);

private:
    static QString freeName(const QString &path, const QString &tag);
};
