#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "playback/playlistselection.h"
#include "player/loadreport.h"

class FileLoader;
class PlayListItem;
class PlayState;
struct Entity_Music;

// One ordered list of tracks with a current row, a selection, hover
// highlights and a play order. The playlist manager owns the models; the
// player takes tracks from the playing one and the track-list view draws
// and edits the shown one. Files and folders added by the user go to the
// model's file loader, which stores each track in the current local list and
// hands it back to add(PlayListItem*).
//
// The current item and the current row change together: every operation
// that changes one re-derives the other. The current row is -1 only when the
// current item is not in the list after a reorder.
//
// Threads: GUI thread only. The file loader's worker reaches the model only
// through a queued connection (one stored batch per signal, in the order
// read) and the end of its run.
class PlayListModel : public QObject
{
    Q_OBJECT
public:
    PlayListModel(const QString &name, QObject *parent = nullptr);
    ~PlayListModel() override;

    QString name() const;
    void setName(const QString &name);

    int count() const;
    PlayListItem *item(int row) const;
    int indexOf(PlayListItem *item) const;
    int currentIndex() const;
    // The item at the current row (clamped to the last row); null when the
    // list is empty or the current row is negative.
    PlayListItem *currentItem() const;
    // A new record of the item at row, owned by the caller; null outside the
    // list.
    Entity_Music *itemMusic(int row) const;
    QStringList getTitles(int first, int n) const;
    QStringList getTimes(int first, int n) const;
    // "musictype|format" of each row.
    QStringList getMusicType(int first, int n) const;
    bool isSelected(int row) const;
    bool isHighlighted(int row) const;
    QList<PlayListItem *> selectedItems() const;
    QList<int> selectedIndexes() const;
    bool isQueued(PlayListItem *item) const;
    int queuedIndex(PlayListItem *item) const;
    // Always true: the play orders wrap.
    bool isRepeatableList() const;
    bool isShuffle() const;
    PlayListSelection *getSelection(int row);
    bool isLoaderRunning() const;
    // True also while the tracks of a finished run are still on their way
    // to the list: they are in the store already.
    bool isLoading() const;
    // Ends the loader's run where it is and waits for its threads; the
    // tracks it has read are stored and in the list when this returns. The
    // run ended so tells no loadReport(): what it came to is returned
    // instead, with that of a run that had ended but not yet reported (an
    // empty report, not stopped, when there was neither).
    LoadReport stopLoading();
    // The play order now installed (for tests and the manager).
    PlayState *playState() const;

    // False and nothing emitted for a row outside the list.
    bool setCurrent(int row);
    bool setCurrent(PlayListItem *item);
    // Moves the current row by the play order.
    bool next();
    bool previous();
    void setSelected(int row, bool selected);
    // Selects the rows from one row to another, both included (a
    // Shift-click), with one listChanged for the span.
    void selectRows(int from, int to);
    void setHighlighted(int row, bool highlighted);
    void removeAt(int row);
    void removeItem(PlayListItem *item);
    // Takes the items out as removeItem would one after the other, in the
    // order given (the current row ends where it would), but with one
    // refresh and one new play order for the lot. Items not in the list are
    // passed over.
    void removeItems(const QList<PlayListItem *> &items);
    void moveItems(int from, int to);
    void doCurrentVisibleRequest();
    // The player starts the current track: a track that moved up into the
    // place of a first row taken out has now been heard, and the next step
    // goes on past it.
    void currentStarted();
    void prepareForShufflePlaying(bool yes);
    void prepareForRepeatablePlaying(bool yes);

public slots:
    void add(PlayListItem *item);
    void add(QList<PlayListItem *> items);
    // A folder goes to the loader; a file the current local list does not
    // hold yet goes to the loader and, when a playlist format claims it, its
    // entries too.
    void add(const QString &path);
    void add(const QStringList &paths);
    void clear();
    void clearSelection();
    void clearAllHighlight();
    // 2 by play time, 3 by file size, any other mode by name; locale-aware
    // text comparison, stable. One direction flag for every model of the
    // process flips on each call.
    void sort(int mode);
    void preparePlayState();

signals:
    void listChanged();
    void currentChanged();
    void countChanged();
    void nameChanged(QString name);
    void itemAdded(PlayListItem *item);
    void loaderFinished();
    // What the member's files and folders came to: once per loader run
    // that was not stopped, with the files this list already held; or, when
    // every file asked for was held already, once for the request on its own.
    void loadReport(const LoadReport &report);

private:
    void takeLoadReport(const LoadReport &report);
    void reportAlreadyListed();

    void dropItem(PlayListItem *item);
    void installPlayState(PlayState *state);
    QStringList keyTexts(int key, int first, int n) const;

    QList<PlayListItem *> m_items;
    QList<PlayListItem *> m_queue;
    PlayListItem *m_currentItem = nullptr;
    int m_current = 0;
    // The playing first row was taken out and the track after it moved up
    // into its place: that track has not been heard, so the next step plays
    // it rather than the one after it.
    bool m_followerUnplayed = false;
    PlayListItem *m_stopItem = nullptr;
    PlayListSelection m_selection;
    bool m_repeatable = false;
    bool m_shuffle = false;
    PlayState *m_playState = nullptr;
    FileLoader *m_loader = nullptr;
    QString m_name;
    // Files skipped as held already, told with the next report.
    int m_alreadyListed = 0;
    int m_reportsTaken = 0;
    bool m_alreadyListedQueued = false;
    bool m_dropReports = false;   // while stopLoading() takes in what a stopped load left queued
    LoadReport m_stoppedReport;   // what the runs it took in came to
};
