#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "player/loadreport.h"

class PlayListItem;
class PlayListModel;
struct Entity_Music;

// The one owner of the track-list models. It holds two roles: the shown
// list (selectedPlayList(), drawn by the track list of the page in front)
// and the playing list (currentPlayList(), from which the player takes
// tracks); both may name the same model. Lists are never edited into other
// lists: each load builds a fresh model and swaps it into a role, and the
// manager applies the play mode of the settings to every model.
//
// A model that no longer holds either role is freed when control returns to
// the event loop (a shown model replaced while it plays stays until it stops
// playing); receivers of selectedPlayListChanged() may compare the previous
// model but must not keep it.
//
// Threads: GUI thread only.
class PlayListManager : public QObject
{
    Q_OBJECT
public:
    // Stops the program when a manager exists already.
    explicit PlayListManager(QObject *parent = nullptr);
    ~PlayListManager() override;

    static PlayListManager *instance();

    PlayListModel *selectedPlayList() const;
    PlayListModel *currentPlayList() const;
    QList<PlayListModel *> playLists() const;

public slots:
    // The shown list becomes the tracks GlobalVariables::g_CurrentFolderID
    // names: recent plays for -6 to -1, else that local list (0: the default
    // list 1, which then becomes the list shown).
    void readPlayLists();
    // The shown list becomes tracks built from service records (a page of
    // cloud favourites); the records stay the caller's.
    void readPlayLists(QList<Entity_Music *> *list);
    // Appends tracks built from service records to the shown list.
    void appendPlayLists(QList<Entity_Music *> *list);
    // The shown list becomes the finished downloads, without any signal.
    void readDownloadedPlayLists();
    // A new model of the items (owned by it from now on) becomes the playing
    // list; its current row is the stored lasttab_musicid when it names one.
    void readCurrentPlayLists(QList<PlayListItem *> items, QString name);
    // A new model built from service records becomes the playing list.
    void readCurrentPlayLists(QList<Entity_Music *> *list, QString name);
    void activatePlayList(PlayListModel *model);
    void removePlayList(PlayListModel *model);
    // Tracks stored in local list listId after the shown list was read from
    // it join the end of the shown list, when it still shows that list: the
    // rest of a folder that a list shown earlier is still reading, a
    // download that has landed. Tracks it holds already are not added again.
    void takeStoredTracks(int listId);
    // Every add still running into local list listId, shown or not, ends
    // where it is, its tracks read so far stored: called before the list is
    // deleted or emptied in the store, as tracks stored after that would
    // belong to no list, or fill the emptied list again. What those adds
    // came to is returned, not told (see PlayListModel::stopLoading()).
    LoadReport stopLoadingInto(int listId);
    // The argument is not used: play mode 1 puts every model into sequential
    // order (and 2, in setShuffle, into shuffled order, where the playing
    // list keeps a shuffled order it has and the round it is in); other
    // modes change nothing.
    void setRepeatableList(bool yes = true);
    void setShuffle(bool yes = true);
    void sort(int mode);
    void readSettings();

signals:
    void selectedPlayListChanged(PlayListModel *selected, PlayListModel *previous);
    void playListsChanged();
    void repeatableListChanged(bool state);
    void shuffleChanged(bool state);
    // A model's report of the member's files added to it (the shown list's,
    // as only the shown list takes files).
    void loadReport(const LoadReport &report);

private:
    PlayListModel *createModel(const QString &name);
    static QList<PlayListItem *> itemsFromRecords(const QList<Entity_Music *> *list);
    void applyPlayMode();
    // Frees a model that has just lost a role and holds none any more.
    void releaseIfUnused(PlayListModel *model);
    // A list that is not shown grew: its new tracks are in the store now,
    // and the shown list, when read from the same local list, takes them.
    void followHiddenGrowth(PlayListModel *model);
    // The shown list, when read again from the local list that plays, is a
    // model of its own: its current row, which the track list marks, is
    // kept on the playing track.
    void followPlayingRow();

    static PlayListManager *m_instance;

    QList<PlayListModel *> m_models;
    PlayListModel *m_current = nullptr;    // playing
    PlayListModel *m_selected = nullptr;   // shown
    bool m_autoSave = true;
    // For each model read from a local list (lists of recent plays,
    // downloads and service records have none): that list (1 or more), and
    // how far the model has read the store: its last link row, and the
    // tracks read up to it, which number the next ones.
    struct LocalRead
    {
        int listId = 0;
        qint64 lastLink = 0;
        qint64 rows = 0;
    };
    QHash<PlayListModel *, LocalRead> m_localReads;
    QList<int> m_pendingTakes;
    // A take put off until the shown list's loader has handed it everything.
    int m_takeAfterLoad = 0;
};
