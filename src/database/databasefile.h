#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// File-level care of the database and its backup: telling a readable SQLite
// file from a damaged one, keeping damaged files aside instead of deleting
// them, and replacing a file in one atomic step. Every copy of the store
// this class puts in place is its owner's alone (PrivateFiles).
//
// Threads: every function is reentrant; each check opens a private
// connection of its own in the calling thread and closes it before it
// returns.
class DatabaseFile
{
public:
    // What a check of a store file found. Damaged only on SQLite's own word
    // (no database, corrupt pages, a failed quick check) or when the file
    // holds no SQLite header at all; a file of zero length is damaged too,
    // as SQLite would take it for an empty database and lose what it held.
    // Unknown when the check could not be made: no room for the
    // shared-memory file on a full disk, no right to read the file or to
    // make the files SQLite keeps beside it, a hot journal that a read-only
    // connection may not roll back. Want of room or of rights never makes
    // a file damaged.
    enum class Health { Sound, Damaged, Unknown };

    // The header, then SQLite's quick check on a read-only connection: the
    // check writes nothing, so it can be made on a full disk.
    static Health checkDatabase(const QString &path);
    // The check that stands in for checkDatabase() when the file is as this
    // program left it: it is not empty and starts with the SQLite header.
    static Health checkHeader(const QString &path);
    // The quick check through an open connection of the store; with
    // quickCheck false only the schema is read, which shows whether the
    // connection can read at all.
    static Health checkConnection(const QSqlDatabase &db, bool quickCheck);
    // checkDatabase() found the file sound.
    static bool isReadableDatabase(const QString &path);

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

    // Narrows a finished file to its owner, flushes it to disk and renames it
    // over target in one step.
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
