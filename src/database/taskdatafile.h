#pragma once

#include <QString>

// The progress file that a download task keeps beside its work file (the
// work file's path followed by "_mata"): one word without blanks, for each
// download thread ";index,start,end,current". The downloads area writes it;
// the store reads it back when the queue is loaded, so that a restarted
// program shows how far each download had come.
//
// Offsets are 64-bit: files over 2 GiB are downloaded too.
class TaskDataFile
{
public:
    static QString pathFor(const QString &workFile);

    // Total length (end of the last record) and bytes received (sum of
    // current - start over the records) from the text of the file.
    // Pieces without exactly four fields are skipped and a field that is no
    // number counts as 0, so a text without any record gives 0 and 0; so
    // does one whose received count is below 0, above the total or past
    // 64 bits.
    static void parse(const QString &word, qint64 *total, qint64 *received);

    // Reads the first whitespace-delimited word of the file at path and
    // parses it. False, with the outputs untouched, when there is no such
    // file, it cannot be read, or the word is empty.
    static bool read(const QString &path, qint64 *total, qint64 *received);
};
