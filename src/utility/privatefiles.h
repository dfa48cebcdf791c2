#pragma once

#include <QString>

// Files that only the member may read: the store holds member names and a
// reversible password, the settings the cipher key. Their folders are the
// owner's alone (0700) and the files the owner's to read and write (0600),
// whether this program makes them or finds them made wider by an earlier
// version.
//
// Any thread; each call stands on its own.
class PrivateFiles
{
public:
    // Makes the folder (and missing parents, which keep the usual mode) and
    // narrows the folder itself to its owner, where it may. False when it is
    // no folder afterwards.
    static bool makeFolder(const QString &path);
    // Narrows an existing file to its owner; true when there is none.
    static bool narrowFile(const QString &path);
    // An empty file only its owner may read and write, or an existing one
    // narrowed so; false when neither could be done.
    static bool makeFile(const QString &path);
};
