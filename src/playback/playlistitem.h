#pragma once

#include <QMap>
#include <QString>

class FileInfo;

// One track of a list: a map from a metadata key number to text, plus the
// row flags of the list views. Keys 0 to 10 are the engine's Qmmp::MetaData
// numbering, keys 11 to 30 carry the service's track fields under the names
// of the music columns of the store, keys 31 to 33 a download's progress.
// Every value is text, numbers included; a key the item lacks reads as
// empty text and reading it does not add it.
//
// Threads: the file loader builds items on its own thread and hands them
// over by a queued signal; from then on an item is read and changed only on
// the GUI thread. Items carry no lock.
class PlayListItem
{
public:
    // Who may delete the item. A list owns FLAG_FREE items and deletes them
    // when it drops them; an item another holder keeps alive is
    // FLAG_IN_EDIT, and a list that drops it marks it FLAG_DELETE_PENDING
    // for that holder to delete.
    enum FLAGS {
        FLAG_FREE = 0,
        FLAG_IN_EDIT = 1,
        FLAG_DELETE_PENDING = 2
    };

    // Key numbers above the engine's own (0 title ... 10 address). The
    // names are those of the music columns the keys mirror.
    enum MetaKey : int {
        Name = 0,
        Url = 10,              // the play address again, under the engine's key
        TuiJian = 11,
        Id = 12,               // position in the list just read, or a track key
        MusicId = 13,
        PlayTime = 14,         // "-99" marks the more row of a paged list
        FileSize = 15,
        UploadHy = 16,
        DownDjbi = 17,
        UploadUrl = 18,        // the play address
        Status = 19,
        LocalUrl = 20,
        LocalFolder = 21,
        Format = 22,
        Album = 23,
        MusicKey = 24,
        Ding = 25,
        Cai = 26,
        MusicType = 27,        // 0 catalogue track, 1 path played directly
        HYhomeID = 28,
        SortKey = 29,
        FileLength = 30,
        TotalBytes = 31,       // download queue only
        ReceivedBytes = 32,    // download queue only
        Speed = 33             // download queue only, e.g. "0KB/S"
    };

    PlayListItem();
    // Takes the engine's record of a local file: its tags, its length and
    // its path (as key 10). The record is deleted with the item.
    explicit PlayListItem(FileInfo *info);
    ~PlayListItem();

    PlayListItem(const PlayListItem &) = delete;
    PlayListItem &operator=(const PlayListItem &) = delete;

    QString value(int key) const;
    void setValue(int key, const QString &value);
    // The same, taking the text over: a list read from the store sets some
    // twenty keys a track without touching their texts' counts again.
    void setValue(int key, QString &&value);
    // Key Id as the decimal text of number, kept as the number: a list read
    // from the store numbers each of its tracks, and a text apiece would
    // cost a string a track. value(Id) gives the text; setting Id as text
    // again replaces the number.
    void setIdNumber(qint64 number);
    bool hasValue(int key) const;
    void removeValue(int key);
    // Every key the item holds with its text, in key order.
    QMap<int, QString> metaData() const;

    void setSelected(bool selected);
    bool isSelected() const;
    void setHighlight(bool highlight);
    bool isHighlight() const;
    void setCurrent(bool current);
    bool isCurrent() const;
    void setFlag(FLAGS flag);
    FLAGS flag() const;
    void setLength(qint64 seconds);
    qint64 length() const;
    void setText(const QString &text);

    FileInfo *fileInfo() const;

    // Key 0, not the display text: lists always show the track name.
    QString text() const;
    // Key 18.
    QString url() const;
    // Key 14.
    QString playTime() const;

private:
    // Lists of a hundred thousand tracks hold one item per track, and most
    // of what such a list holds is its items. Keys 0 to 63
    // are bits of m_held; most of a stored track's keys are empty, so a key
    // held with empty text costs its bits alone. The other texts lie packed
    // in key order: the first InlineTexts inside the item, which covers a
    // local file's stored row, the rest in a block of their own. A key
    // outside that range, which no part of the program sets, goes to the
    // map.
    static constexpr int MaskedKeys = 64;
    static constexpr int InlineTexts = 13;
    static bool inMask(int key) { return key >= 0 && key < MaskedKeys; }
    static quint64 bit(int key) { return quint64(1) << key; }

    int packedIndex(int key) const;
    QString &packedAt(int index)
    {
        return index < InlineTexts ? m_inlineTexts[index] : m_moreTexts[index - InlineTexts];
    }
    const QString &packedAt(int index) const
    {
        return index < InlineTexts ? m_inlineTexts[index] : m_moreTexts[index - InlineTexts];
    }
    template <class Text>
    void store(int key, Text &&value);
    void insertPacked(int key, QString &&value);
    void erasePacked(int key);

    quint64 m_held = 0;                // bit n: key n is held
    quint64 m_packed = 0;              // bit n: key n's text is packed
    quint64 m_nullTexts = 0;           // bit n: key n is held as null text
    QString *m_moreTexts = nullptr;    // packed texts after the inline ones
    QMap<int, QString> m_otherKeys;
    QString m_text;
    FileInfo *m_info = nullptr;
    qint64 m_idNumber = 0;             // key Id, when m_idIsNumber
    qint64 m_length = 0;
    quint8 m_packedCount = 0;          // bits of m_packed
    quint8 m_moreCapacity = 0;
    quint8 m_flag = FLAG_FREE;
    bool m_idIsNumber = false;
    bool m_selected = false;
    bool m_current = false;
    bool m_highlight = false;
    QString m_inlineTexts[InlineTexts];
};
