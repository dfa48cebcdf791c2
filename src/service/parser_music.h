#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct Entity_Music;

// Reads the service's default track list and stores its tracks in the local
// default list (list 1).
//
// Threads: runs on a pool job of the main window. The store gives each
// thread a connection of its own and serialises writers, so the tracks are
// stored from this thread while the GUI thread keeps using the database.
class parser_music
{
public:
    // Nothing is returned; a failed request stores nothing.
    void startParser(QString url);

    // The walk alone: every "PLANT" before a "zjs" or "ZZs" element is
    // handed to store, which must not keep the record (it is deleted right
    // after). Returns the number of records handed over.
    static int readAnswer(const QByteArray &body, const std::function<void(Entity_Music *)> &store);
};
