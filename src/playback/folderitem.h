#pragma once

#include <QMap>
#include <QString>

class FileInfo;

// One row of the local-list column: a local list (a row of table "folder")
// or the recent-plays entry (id "-1"). Callers write the keys of the map
// directly: 0 the list id as decimal text, 1 its name, 2 its track count.
// The model that holds an entry owns it.
//
// Threads: GUI thread only.
class FolderItem
{
public:
    // Who may delete the entry; the values of the track item's flags.
    enum FLAGS {
        FLAG_FREE = 0,
        FLAG_IN_EDIT = 1,
        FLAG_DELETE_PENDING = 2
    };

    FolderItem();
    ~FolderItem();
    FolderItem(const FolderItem &) = delete;
    FolderItem &operator=(const FolderItem &) = delete;

    // Open to callers: insert or replace keys here.
    QMap<int, QString> m_metaData;

    QString FolderID() const;
    QString FolderName() const;
    QString FolderMusicCount() const;

    void setHighlight(bool highlight);
    bool isHighlight() const;
    void setText(const QString &text);
    QString text() const;
    void setSelected(bool selected);
    bool isSelected() const;
    void setCurrent(bool current);
    bool isCurrent() const;
    void setFlag(FLAGS flag);
    FLAGS flag() const;
    void setLength(qint64 length);
    qint64 length() const;
    FileInfo *fileInfo() const;

private:
    bool m_highlight = false;
    QString m_text;
    FileInfo *m_info = nullptr;
    bool m_selected = false;
    bool m_current = false;
    FLAGS m_flag = FLAG_FREE;
    qint64 m_length = 0;
};
