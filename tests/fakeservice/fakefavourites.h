#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <mutex>

#include "fakeservice.h"

// A model of the service's cloud favourites for the fake service: each
// member's folders and their tracks, the latest favourites, and a page
// size. It answers the ten favourites requests by their query (folder
// list, a folder's page, a page of the latest favourites, adding, moving
// and removing tracks, creating, renaming, deleting and emptying folders)
// and applies every change that is answered with success, so a later
// request sees it.
//
// Each request may be given its own answer ahead of time (plan): a delay,
// a failure, a refusal ("0" with a text), an answer without a record, or
// one that leaves the model alone.
//
//   FakeFavourites favourites(service);
//   favourites.addFolder("夜店&车载", 7, "Party");
//   favourites.addTracks("夜店&车载", 7, 45, 1000);   // ids 1000..1044
//   favourites.plan(FakeFavourites::kPage, FakeFavourites::delayed(800));
//
// Threads: the responders run on the service thread; every member locks
// the model, so tests may change and read it at any time.
class FakeFavourites
{
public:
    static const char kFolders[];      // "/qiv_load_folder.asp"
    static const char kPage[];         // "/qiv_load_DJ.asp" (a folder's page or the latest favourites)
    static const char kAdd[];          // "/qiv_add_dj.asp"
    static const char kMove[];         // "/qiv_move_dj.asp"
    static const char kRemove[];       // "/qiv_del_dj.asp"
    static const char kCreate[];       // "/qiv_add_folder.asp"
    static const char kRename[];       // "/qiv_update_folder.asp"
    static const char kDelete[];       // "/qiv_del_folder.asp"
    static const char kClear[];        // "/qiv_clear_folder.asp"

    struct Folder
    {
        qint64 id = 0;
        QString name;
        QList<qint64> tracks;    // in the folder's order
    };

    // The answer of one coming request of a path.
    struct Plan
    {
        int delayMs = 0;
        int failure = 0;          // a FakeService::Failure (Status, Hang, Truncate, Refuse, Malformed)
        int param = 0;
        QString backValue = QStringLiteral("1");
        QString backInfo;         // empty: the path's usual text
        bool noRecord = false;    // a document without a CATALOG
        bool omitPages = false;   // a page without its page block
    };

    // A plan that only delays the answer.
    static Plan delayed(int delayMs)
    {
        Plan plan;
        plan.delayMs = delayMs;
        return plan;
    }

    explicit FakeFavourites(FakeService &service);
    ~FakeFavourites();
    FakeFavourites(const FakeFavourites &) = delete;
    FakeFavourites &operator=(const FakeFavourites &) = delete;

    // Forgets every member, plan and setting.
    void reset();
    void setPageSize(int tracks);
    // The id the next created folder gets.
    void setNextFolderId(qint64 id);

    void addFolder(const QString &member, qint64 id, const QString &name);
    // count tracks with ids firstId, firstId + 1, ... into the folder and the
    // latest favourites (newest first).
    void addTracks(const QString &member, qint64 folderId, int count, qint64 firstId);
    // The name and play time pages give a track ("曲目 <id>" and "03:30"
    // when not set).
    void setTrackName(qint64 id, const QString &name);
    static QString trackName(qint64 id);
    // The play path and time pages give a track ("/dj/<id>.mp3" and
    // "03:30" when not set).
    void setTrackPlay(qint64 id, const QString &playPath, const QString &time);
    // The uploader's name and home id pages give a track ("dj" and none
    // when not set).
    void setTrackUploader(qint64 id, const QString &uploader, const QString &homeId);

    QList<Folder> folders(const QString &member) const;
    QList<qint64> tracks(const QString &member, qint64 folderId) const;
    QList<qint64> latest(const QString &member) const;

    // Queues the answer of the next request of path (one plan per request,
    // in order); requests without a plan are answered at once with success.
    void plan(const QString &path, const Plan &plan);
    // Every request of path waits delayMs from now on (plans may override).
    void setDelay(const QString &path, int delayMs);

private:
    struct Member
    {
        QList<Folder> folders;
        QList<qint64> latest;
    };

    bool answer(const RecordedRequest &request, FakeReply *reply);
    QByteArray folderList(const Member &member) const;
    QByteArray page(const Member &member, const RecordedRequest &request, bool omitPages) const;
    static QByteArray result(const QString &backValue, const QString &backInfo, const QString &zjid = QString(),
                             const QString &zjname = QString());
    // Applies a successful change; returns the new folder's id for a create.
    QString apply(Member &member, const RecordedRequest &request);
    static Folder *folder(Member &member, qint64 id);

    FakeService &m_service;
    mutable std::mutex m_mutex;   // guards the members below
    QHash<QString, Member> m_members;
    QHash<QString, QList<Plan>> m_plans;
    QHash<QString, int> m_delays;
    QHash<qint64, QString> m_trackNames;
    QHash<qint64, QPair<QString, QString>> m_trackPlays;   // play path, time
    QHash<qint64, QPair<QString, QString>> m_trackUploaders;   // name, home id
    int m_pageSize = 20;
    qint64 m_nextFolderId = 100;
};
