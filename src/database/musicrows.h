#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

class PlayListItem;
class QSqlQuery;
class SqliteReader;
class SqliteStatement;
struct Entity_Music;

// The two conversions shared by the seven music-row tables: a row read into a
// new track item, and an item (or, for the local list, a record) written as
// the nineteen columns of a new row. The tables' own files add their
// filters, orders and the columns in which they differ.
//
// Stateless; any thread.
class MusicRows
{
public:
    // The nineteen written columns, in the order of insertColumns(); a
    // table's operation overrides single values by these indexes.
    enum WriteColumn {
        W_musicid,
        W_name,
        W_playtime,
        W_filesize,
        W_uploadhy,
        W_downdjbi,
        W_TuiJian,
        W_status,
        W_upload_url,
        W_local_url,
        W_local_folder,
        W_format,
        W_Album,
        W_musickey,
        W_ding,
        W_cai,
        W_musictype,
        W_HYhomeID,
        W_sortkey,
        WriteColumnCount
    };

    // "musicid, name, ..., filelength": the twenty columns in table order,
    // each prefixed (e.g. "m.") when a join needs it.
    static QString selectColumns(const QString &prefix = QString());
    // "musicid, name, ..., sortkey": the nineteen written columns.
    static QString insertColumns();
    // "?, ?, ..." with n placeholders.
    static QString placeholders(int n);

    // A new item from the twenty columns that start at column `first` of the
    // query's current row: every key 0 and 11 to 30 set (empty text for an
    // empty or null value), key 10 the play address again, key 12 the given
    // position.
    static PlayListItem *readItem(const QSqlQuery &query, int first, qint64 position);
    static PlayListItem *readItem(SqliteReader &rows, int first, qint64 position);

    // The written columns from an item: absent keys give empty text, status
    // "saved", Album key 23, sortkey empty. False when key 13 or key 27 is
    // not a whole number: such a track is not stored. A caller that stores
    // a type of its own passes it as musicType; key 27 is then not read.
    static bool valuesFromItem(const PlayListItem &item, QVariantList *values, const qint64 *musicType = nullptr);
    // The same values bound onto a statement's placeholders first to first +
    // WriteColumnCount - 1 (key 27 read), without a QVariant each: a batch
    // of thousands of tracks feels those. False when not all were bound.
    static bool bindItem(SqliteStatement &statement, int first, const PlayListItem &item);
    // The same from a record: status "saved", Album and sortkey empty.
    static QVariantList valuesFromMusic(const Entity_Music &music);

    // An optional minus sign and decimal digits that fit 64 bits. A local
    // file's track key has thirteen or more digits, so nothing narrower will
    // do.
    static bool wholeNumber(const QString &text, qint64 *number = nullptr);
    // A column's value as the text an item holds: decimal for integers,
    // empty text for null.
    static QString cellText(const QVariant &value);
    // Text to bind: never null, so that an absent value is stored as empty
    // text rather than NULL.
    static QString bindText(const QString &value);
};
