#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class PlayListItem;
struct Entity_Music;

// The download queue as a list of track rows (waiting, downloading,
// stopped or failed). The model owns its rows; the scheduler changes their
// status and progress keys and removes them, the running tasks read them.
// It never writes the store.
//
// Threads: GUI thread only.
class DownloadModel : public QObject
{
    Q_OBJECT
public:
    DownloadModel(const QString &name, QObject *parent);
    ~DownloadModel() override;

    int count() const { return m_items.size(); }
    PlayListItem *item(int index) const;
    int indexOf(PlayListItem *item) const { return m_items.indexOf(item); }
    QList<PlayListItem *> items() const { return m_items; }
    int currentIndex() const { return m_currentIndex; }
    QString name() const { return m_name; }

    // Key 0 of rows first ... first + count - 1 (fewer at the end).
    QStringList getTitles(int first, int count) const;
    // "progress|size|received|speed|quality" of the same rows.
    QStringList getOtherInfos(int first, int count) const;
    // Key 19 of the same rows.
    QStringList getStatus(int first, int count) const;

    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    // Selects the rows from one row to another, both included, with one
    // listChanged for the span.
    void selectRows(int from, int to);
    bool isHighlighted(int index) const;
    void setHighlighted(int index, bool highlighted);
    void clearAllHighlight();
    // Moves the selected rows by to - from, as far as they fit.
    void moveItems(int from, int to);
    bool isQueued(PlayListItem *) const { return false; }
    int queuedIndex(PlayListItem *) const { return -1; }

public slots:
    void add(Entity_Music *music);
    void add(const QList<PlayListItem *> &items);
    // Files dropped on the list are not queued.
    void add(const QString &) {}
    void clearSelection();
    void removeAt(int index);
    void removeItem(PlayListItem *item);

signals:
    void listChanged();
    void countChanged();
    void itemAdded(PlayListItem *item);
    void currentChanged();
    void nameChanged(const QString &name);
    void loaderFinished();

private:
    void recomputeCurrent();

    QList<PlayListItem *> m_items;
    QString m_name;
    PlayListItem *m_currentItem = nullptr;
    int m_currentIndex = 0;
};
