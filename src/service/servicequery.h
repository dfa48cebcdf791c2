#pragma once

#include <QString>

// The request addresses of the answer readers, built from the service
// address table of GlobalVariables and the caller's values.
//
// Every value from outside (folder names, comment texts, computer ids,
// dates) is percent-encoded as a whole, so "&", "=", "#", "+" or "%" inside
// it stay part of it. Member names and passwords instead get
// Util::encodeUrlString, the escaping the service decodes them with, after
// "%" has become "%25", so that they too arrive whole. Ids
// that go into a path or a query must be decimal digits (id lists: digits
// separated by ","); for anything else the address is the empty text, which
// the request frame refuses without sending anything.
//
// Stateless apart from reading the address table; any thread.
class ServiceQuery
{
public:
    ServiceQuery() = delete;

    // --- member ----------------------------------------------------------
    // pcid falls back to GlobalVariables::g_default_pcid when empty.
    static QString login(const QString &name, const QString &password, const QString &pcid, bool dayLogon);
    static QString registration(const QString &name, const QString &password);

    // --- favourites -----------------------------------------------------------
    // lowerCaseKey writes the member key as "?hyname=", as the my-music page
    // does.
    static QString collectFolders(const QString &name, bool lowerCaseKey = false);
    static QString collectMusicPage(const QString &name, const QString &folderId, int page);
    // A page of the latest favourites: no folder key.
    static QString collectLatestMusicPage(const QString &name, int page);
    static QString collectMusicAdd(const QString &name, const QString &folderId, const QString &musicIds);
    static QString collectMusicDelete(const QString &name, const QString &musicIds);
    static QString collectMusicMove(const QString &name, const QString &newFolderId, const QString &musicIds);
    static QString collectFolderAdd(const QString &name, const QString &folderName);
    static QString collectFolderUpdate(const QString &name, const QString &folderId, const QString &folderName);
    static QString collectFolderDelete(const QString &name, const QString &folderId);
    static QString collectFolderClear(const QString &name, const QString &folderId);
    static QString collectTrackList(const QString &name, const QString &folderId);
    static QString collectRadio(const QString &name, const QString &id);

    // --- counts and reports ---------------------------------------------------
    static QString upVote(const QString &musicId, int voteType);
    static QString upRenQi(const QString &musicId);
    static QString upTing(const QString &musicId, const QString &name, const QString &homeId);
    static QString registerPcid(const QString &pcid);

    // --- playing track ----------------------------------------------------------
    static QString musicInfo(const QString &musicId, const QString &name);
    static QString chunShao(const QString &musicId, const QString &hyVip, const QString &registered, int days);
    static QString comments(const QString &musicId);
    // playSecond: the second of the track as decimal digits, or empty when
    // the post comes before the first position report (sent empty).
    static QString commentAdd(const QString &musicId, const QString &playSecond, const QString &hyId,
                              const QString &name, const QString &text);

    // --- lists -------------------------------------------------------------------
    static QString defaultList();
    static QString radios();
    static QString radioMusic(const QString &stationId);
    static QString highSongs();
    static QString servers();

    // --- downloads -----------------------------------------------------------------
    // batch picks the several-tracks price address.
    static QString downloadPrice(const QString &ids, const QString &name, const QString &password, bool batch);
    // quality, when not empty, is sent as "&yz=" (the single-track dialog).
    static QString downloadAddress(const QString &ids, const QString &name, const QString &password,
                                   const QString &pcid, const QString &quality = QString());

    // --- checks ----------------------------------------------------------------------
    static bool isDecimalId(const QString &id);
    static bool isDecimalIdList(const QString &ids);
    // The id a track's comment and share pages are opened for. Service ids
    // (5 to 10 digits) run past 32 bits and are kept whole; a local file's
    // clock key (longer) and anything that is no number give 0.
    static qint64 pageMusicId(const QString &musicId);
};
