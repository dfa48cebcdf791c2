#pragma once

#include <QString>

class DatabaseManager;

// Whether the store knows a path as a local audio file: a song that the file
// loader stored (its local_url) or a finished download. The player asks
// before it plays an address as a local file, because a catalogue track
// from a web page may carry any text as its address.
//
// Threads: any; it runs on the calling thread's connection of the store.
class StoredFiles
{
public:
    // False when store is null or closed, or the query fails.
    static bool isKnownLocalFile(const DatabaseManager *store, const QString &path);
};
