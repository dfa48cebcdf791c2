#pragma once

#include <QList>
#include <QString>
#include <QJsonObject>

#include <initializer_list>

struct Entity_Music;

// Reads the JSON messages that the service's pages send through "api".
//
// The pages were written against a reader that did exactly this, so every
// step is kept:
//  1. the page's text is wrapped as "[%0]": a page sends one object, or
//     several separated by commas, without brackets;
//  2. the wrapped text goes through Latin-1: a character outside Latin-1
//     becomes "?" (which is why pages percent-encode every value that may
//     hold other characters);
//  3. each element of the array is a key map; an element that is not an
//     object is a map without members;
//  4. a member read as text is its text form (numbers as written, missing
//     members empty); read as a number it is that text as a base-10
//     integer, 0 when it is not one; read percent-encoded it is that text
//     as Latin-1 bytes, percent-decoded, and read as UTF-8.
// Parsing reports failure through its flag and gives no elements then.
//
// What a page hands over is bounded, wide enough for every field the
// service fills and small enough that nothing a page sends can stall the
// window or the store (a title of megabytes took seconds to draw, at every
// start once stored): a message longer than kMaxMessageLength characters is
// refused before it is parsed, one of more than kMaxRecords elements right
// after; a record with a field past its bound is refused alone, and so is a
// track without a positive decimal id.
//
// Stateless; any thread.
class PageMessage
{
public:
    PageMessage() = delete;

    using Record = QJsonObject;

    static constexpr int kMaxMessageLength = 1 << 20;
    static constexpr int kMaxRecords = 1000;
    static constexpr int kMaxNameLength = 256;      // titles, names, passwords
    static constexpr int kMaxAddressLength = 2048;  // play paths, picture addresses
    static constexpr int kMaxFieldLength = 64;      // ids, times, sizes, counts, classes, dates, flags

    // How a member is read: as text, or percent-decoded.
    enum Form { AsText, Decoded };
    struct Bound
    {
        const char *key;
        Form form;
        int length;
    };

    static QList<Record> parse(const QString &pageText, bool *ok);
    // Whether each member named reads, in its form, within its length.
    static bool fits(const Record &record, std::initializer_list<Bound> bounds);

    static QString text(const Record &record, const QString &key);
    static qint64 number(const Record &record, const QString &key);
    static QString decoded(const Record &record, const QString &key);

    // A new track record (owned by the caller) from a JSON music record:
    // "a" id, "b" name, "c" play path, "d" play time, "e" size, "f"
    // uploader, "h" uploader home id percent-encoded; "g" class, "i" likes,
    // "j" dislikes as text. downdjbi and djname stay empty and MusicType 0.
    // Null when the record is refused: its id is not a positive decimal, or
    // a field is past its bound. A track without a play path can still be
    // priced and bought by its id; the lists need one (PageTrackImporter).
    static Entity_Music *musicFromRecord(const Record &record);

    // A stored text as the pages receive it: its UTF-8 bytes read as an
    // encoded address (tolerant) and written back as readable text, so an
    // ordinary name comes back unchanged and percent escapes come back
    // decoded.
    static QString urlText(const QString &stored);

    // The folder id of a site track-list message: the text without every
    // occurrence of the prefix {"a": " and then of the suffix "}. The
    // message is not parsed as JSON. An id past kMaxFieldLength is none
    // (empty).
    static QString folderIdFromRecord(const QString &pageText);
};
