#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "playback/entity_music.h"
#include "utility/pooljobs.h"

class PlayListItem;

// The signed-in member's cloud favourites: the folder shown (or the latest
// favourites), its tracks fetched page by page and kept for showing again
// (the cache), and the ten requests that browse and change them: the folder
// list, a folder's page, a page of the latest favourites, collecting,
// moving and removing tracks, and creating, renaming, deleting and emptying
// folders. It holds no widget: the my-music page shows what the signals
// say, and forwards its commands here.
//
// GUI thread only. Every request is a watched job of its own on the global
// pool under m_jobs: the job gets copies of what it sends and returns what
// came back; only its handler, on this object's thread, changes the state.
// Jobs carry the member generation (sign-in and sign-out bump it) and
// browsing jobs also the folder generation (opening a folder, the latest
// favourites, sign-out), so a late answer of an earlier member or folder
// changes and says nothing. The program-wide folder list
// (GlobalVariables::g_CollectFolderList) is replaced and edited here, on
// the same thread as every menu that reads it.
class CloudFavourites : public QObject
{
    Q_OBJECT
public:
    explicit CloudFavourites(QObject *parent = nullptr);
    ~CloudFavourites() override;

    // The member name requests carry; empty when nobody is signed in.
    static QString memberName();
    // The row that offers the next page, as a record and as a list item.
    static bool isPlaceholder(const Entity_Music *music);
    static bool isPlaceholder(const PlayListItem *item);

    // The folder shown or being fetched; -1 the latest favourites.
    qint64 folderId() const { return m_collectFolderId; }
    QString folderName() const { return m_collectFolderName; }
    // The service's own folder, which is never renamed or deleted.
    bool isDefaultFolder() const;
    // Paging of the folder shown: pages in all, next page, tracks in all.
    int pageCount() const { return m_pageCount; }
    int nextPage() const { return m_nextPage; }
    int recordCount() const { return m_recordCount; }
    // Every record loaded so far for the folder shown, the placeholder row
    // at its end while pages remain; null when there is none. The records
    // stay this object's; a reader copies what it keeps.
    const QList<Entity_Music *> *cache() const { return m_collectMusicList; }
    QList<qint64> cacheIds() const;
    // A browsing request (folder list, page) of the folder shown is pending.
    bool isBrowsing() const { return m_browsingJobs > 0; }
    // Bumped by every sign-in and sign-out: a command prepared under one
    // member (a menu, a prompt, a question) checks it before it starts.
    quint64 memberGeneration() const { return m_memberGeneration; }

    // Refuses new jobs and waits for a running one at most timeoutMs.
    bool closeJobs(int timeoutMs);

    // --- browsing ---
    // Fetches the member's folders, then opens the folder shown again (or
    // the latest favourites when this member has no such folder).
    void fetchFolders();
    // Opens a folder at its first page; an id of 0 or less opens the latest
    // favourites.
    void openFolder(qint64 folderId);
    void openLatest();
    // Forgets the folder shown and its pages and stands on the latest
    // favourites, without a request.
    void forgetFolder();
    // Fetches the next page of the folder shown; false when none is left,
    // one is on its way, or nobody is signed in.
    bool fetchNextPage();

    // --- members ---
    // Whoever signed in or out, nothing of an earlier member stays: no
    // cache, fresh paging, no answer of theirs handled. The folder id
    // stays, so the same member finds the folder again.
    void memberSignedIn();
    void memberSignedOut();

    // --- tracks (folderId as the menus carry it: decimal text) ---
    void collectTracks(const QString &folderId, const QList<Entity_Music> &tracks);
    void moveTracks(const QString &folderId, const QList<Entity_Music> &tracks);
    void removeTracks(const QList<Entity_Music> &tracks);
    // Tracks that left the favourites (a removal or move here, or another
    // way such as the player bar's heart) leave the cache and the rows shown.
    void forgetTracks(const QList<qint64> &musicIds);
    // Tracks filed into folderId (here, or another way) join the cache and
    // the rows shown when that folder, or the latest favourites, shows: -1
    // when it does not show, else how many were new to it.
    int takeCollectedTracks(qint64 folderId, const QList<Entity_Music> &tracks);

    // --- folders ---
    // The name may be neither empty nor the default folder's.
    void createFolder(const QString &name);
    void renameFolder(qint64 folderId, const QString &name);
    void deleteFolder(qint64 folderId);
    void clearFolder(qint64 folderId);

signals:
    // The folder shown is another one (or the latest favourites).
    void shownFolderChanged();
    // The folder shown took a new name.
    void folderRenamed(const QString &name);
    // A browsing request is on its way (true), or none is left (false).
    void browsingChanged(bool busy);
    // A page of the folder shown arrived: the first one replaces the
    // cache (replaced), a later one, or page 1 asked again after rows left,
    // was appended to it (fresh: its records new to the cache, its
    // placeholder included).
    void pageArrived(int page, const QList<Entity_Music *> &fresh, bool replaced);
    // A page could not be read; a later page leaves cache and paging for a
    // retry.
    void pageFailed(int page);
    // Collected tracks joined the cache, before its placeholder.
    void tracksAdded(const QList<Entity_Music *> &fresh);
    // Tracks of these music ids left the favourites (and the cache).
    void tracksDropped(const QList<qint64> &musicIds);
    // The folder shown was emptied: the cache is empty and complete.
    void folderCleared();
    // A short text for the member: an outcome or a refusal.
    void notice(const QString &text);

private:
    struct FolderAnswer;
    struct PageAnswer;
    struct ActionAnswer;
    enum class TrackAction { Add, Move, Remove };
    enum class FolderAction { Create, Rename, Delete, Clear };

    static ActionAnswer fetchActionAnswer(const QString &url);
    void applyFolderList(quint64 member, quint64 folder, const FolderAnswer &answer);
    // Fetches page `page` of the folder shown (-1: the latest favourites).
    bool startPage(int page);
    // The page that holds the first track of the folder not yet loaded.
    int pageAfterLoaded() const;
    void applyPage(quint64 member, quint64 folder, int page, const PageAnswer &answer);
    void browsingStarted();
    void browsingEnded(quint64 folder);
    void dropCloudState();
    void dropCache();
    void startTrackAction(TrackAction action, const QString &folderId, const QList<Entity_Music> &tracks);
    void applyTrackAction(TrackAction action, quint64 member, quint64 folder, qint64 folderId,
                          const QList<Entity_Music> &tracks, const ActionAnswer &answer);
    void startFolderAction(FolderAction action, qint64 folderId, const QString &name);
    void applyFolderAction(FolderAction action, quint64 member, qint64 folderId, const QString &name,
                           const ActionAnswer &answer);

    PoolJobs m_jobs;
    qint64 m_collectFolderId = -1;
    QString m_collectFolderName;
    QList<Entity_Music *> *m_collectMusicList = nullptr;
    int m_pageCount = 1;
    int m_nextPage = 1;
    int m_recordCount = 0;
    // Tracks a full page holds (the first page's, when more follow); 0
    // while unknown.
    int m_pageSize = 0;
    // Where the first track not yet loaded stands in the service's order of
    // the folder. Tracks that leave the folder move the later ones up by
    // their number, so the next page starts earlier than the page after the
    // last one fetched.
    int m_loadedCount = 0;
    quint64 m_memberGeneration = 0;
    quint64 m_folderGeneration = 0;
    // A page of the folder shown is on its way.
    bool m_pageFetching = false;
    // Browsing jobs (folder list, pages) of the folder shown not yet answered.
    int m_browsingJobs = 0;
};
