#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "playback/playlistselection.h"

class FolderItem;

// The rows of the local-list column: the member's local lists followed by
// the recent-plays entry, with a current row, a selection and hover
// highlights. Making a row current shows its list (ShownView::showList),
// which names the list the my-music page and the playlist manager load. The model protects no entry; callers refuse
// to rename or delete the default list, recent plays and "我的设备".
//
// After every change of order or current row, the current row is the row of
// the current entry, except right after clearSelectionAndCurrent() (row -1,
// no entry) and in a new or cleared model (row 0, no entry).
//
// Threads: GUI thread only.
class FoldersModel : public QObject
{
    Q_OBJECT
public:
    FoldersModel(const QString &name, QObject *parent = nullptr);
    ~FoldersModel() override;

    QString name() const;
    int count() const;
    const QList<FolderItem *> &items() const;
    // The entry at row, or null outside the list.
    FolderItem *item(int row) const;
    int currentIndex() const;
    // Null when the list is empty or no row is current; the last entry when
    // the current row lies beyond the last row.
    FolderItem *currentItem() const;
    bool isSelected(int row) const;
    bool isHighlighted(int row) const;
    QStringList getTitles(int first, int n) const;
    QList<int> selectedIndexes() const;
    PlayListSelection *getSelection(int row);

    // False and nothing emitted for a row outside the list; otherwise the
    // row becomes current and g_CurrentFolderID its id (0 for an id that is
    // no number), also when it already was current.
    bool setCurrent(int row);
    bool setCurrent(FolderItem *item);
    void setSelected(int row, bool selected);
    // Selects the rows from one row to another, both included, with one
    // listChanged for the span.
    void selectRows(int from, int to);
    void setHighlighted(int row, bool highlighted);
    void clearAllHighlight();
    void moveItems(int from, int to);
    void moveItems_noselection(int from, int to);
    // Callers changed an entry's name in its map: have the view redraw.
    void nameChanged();

    // Adds the entry of a new local list; it stands above the recent
    // plays, which stay the last entry.
    void addList(int folderId, const QString &name);

public slots:
    void add(FolderItem *item);
    void add(QList<FolderItem *> items);
    void clearSelection();
    void clearSelectionAndCurrent();
    void removeSelected();
    void clear();

signals:
    void listChanged();
    void currentChanged();
    void itemAdded(FolderItem *item);
    void nameChanged(QString name);
    void countChanged();

private:
    void dropEntry(FolderItem *item);
    void publishCurrent();

    QList<FolderItem *> m_items;
    FolderItem *m_currentItem = nullptr;
    int m_current = 0;
    PlayListSelection m_selection;
    QString m_name;
};
