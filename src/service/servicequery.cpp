/*
 * Joins a base address from GlobalVariables with query keys and the caller's values to give one
 * complete request address per call. Two local helpers do the escaping: value() for ordinary text,
 * member() for names and passwords, and the two are not interchangeable. Track, folder and station
 * ids are checked before anything is joined, which is why they are then appended unescaped; home
 * ids are not checked but escaped like other text. Nothing is kept between calls.
 */
#include "service/servicequery.h"

#include <QUrl>

#include "utility/globalvariables.h"
#include "utility/util.h"

namespace {

// A value that is not a member name or password: every byte but the
// unreserved ones escaped, from its UTF-8 form.
QString value(const QString &text)
{
    // The encoded bytes are plain ASCII, so reading them as Latin-1 loses nothing: "R&B" becomes
    // "R%26B".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A member name or password: the service's own escaping, with "%" escaped
// first. The address is read once more as percent-encoded text before it is
// sent, so a "%41" left as it is would reach the service as "A" and a
// password holding it would never match. Every other character goes out
// exactly as before.
QString member(const QString &text)
{
    QString escaped = text;
    // Must come before encodeUrlString, so that only percent signs typed by the member are doubled
    // up: "a%41" is handed on as "a%2541", which the extra decoding turns back into "a%41".
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"));
    return Util::encodeUrlString(escaped);
}

// True for one or more ASCII digits. Signs, spaces and an empty part fail; leading zeros pass and
// the length is not limited.
bool isDigits(const QStringRef &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        // Compared with '0' and '9' rather than by QChar::isDigit(), which also accepts the digits
        // of other scripts; those would go into an address unescaped.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

bool ServiceQuery::isDecimalId(const QString &id)
{
    // The reference lets whole ids and the parts of a list share one check without copying; it
    // points into id and is used only during this call.
    return isDigits(QStringRef(&id));
}

qint64 ServiceQuery::pageMusicId(const QString &musicId)
{
    // The length limit also keeps the conversion below from overflowing: ten digits give at most
    // 9999999999, too large for 32 bits but far inside qint64. "1234" is too short and gives 0.
    if (musicId.size() < 5 || musicId.size() > 10 || !isDecimalId(musicId))
        return 0;
    return musicId.toLongLong();
}

bool ServiceQuery::isDecimalIdList(const QString &ids)
{
    if (ids.isEmpty())
        return false;
    // splitRef keeps empty parts, so a stray comma refuses the list: "12,,15" and "12," each yield
    // an empty part, which isDigits rejects. The parts point into ids.
    const QVector<QStringRef> parts = ids.splitRef(QLatin1Char(','));
    for (const QStringRef &part : parts) {
        if (!isDigits(part))
            return false;
    }
    return true;
}

QString ServiceQuery::login(const QString &name, const QString &password, const QString &pcid, bool dayLogon)
{
    const QString computer = pcid.isEmpty() ? GlobalVariables::g_default_pcid : pcid;
    // Nothing is checked here, so an empty name or password still gives an address. The inner
    // parentheses are needed because + binds tighter than ?:.
    return GlobalVariables::dj_login_url + QLatin1String("?HYname=") + member(name) + QLatin1String("&HYpwd=")
        + member(password) + QLatin1String("&PCid=") + value(computer) + QLatin1String("&dayLogon=")
        + (dayLogon ? QLatin1String("1") : QLatin1String("0"));
}

QString ServiceQuery::registration(const QString &name, const QString &password)
{
    return GlobalVariables::dj_register_url + QLatin1String("?HYname=") + member(name) + QLatin1String("&HYpwd=")
        + member(password);
}

QString ServiceQuery::collectFolders(const QString &name, bool lowerCaseKey)
{
    return GlobalVariables::dj_collect_url + (lowerCaseKey ? QLatin1String("?hyname=") : QLatin1String("?HYname="))
        + member(name);
}

QString ServiceQuery::collectMusicPage(const QString &name, const QString &folderId, int page)
{
    // Page 0 is accepted; only negative pages are refused.
    if (!isDecimalId(folderId) || page < 0)
        return QString();
    return GlobalVariables::dj_collect_music_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId + QLatin1String("&page=") + QString::number(page);
}

QString ServiceQuery::collectLatestMusicPage(const QString &name, int page)
{
    if (page < 0)
        return QString();
    // The same base address as collectMusicPage; leaving out folderID is the only difference
    // between the two requests.
    return GlobalVariables::dj_collect_music_url + QLatin1String("?HYname=") + member(name) + QLatin1String("&page=")
        + QString::number(page);
}

QString ServiceQuery::collectMusicAdd(const QString &name, const QString &folderId, const QString &musicIds)
{
    // One bad id refuses the whole list: "12,x" gives no address rather than a request for 12
    // alone. The commas of a good list go out unescaped.
    if (!isDecimalId(folderId) || !isDecimalIdList(musicIds))
        return QString();
    return GlobalVariables::dj_collect_music_add_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId + QLatin1String("&music_ID=") + musicIds;
}

QString ServiceQuery::collectMusicDelete(const QString &name, const QString &musicIds)
{
    if (!isDecimalIdList(musicIds))
        return QString();
    return GlobalVariables::dj_collect_music_delete_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&music_ID=") + musicIds;
}

QString ServiceQuery::collectMusicMove(const QString &name, const QString &newFolderId, const QString &musicIds)
{
    if (!isDecimalId(newFolderId) || !isDecimalIdList(musicIds))
        return QString();
    // Only the destination folder is sent; the folder the tracks come from is not part of the
    // request.
    return GlobalVariables::dj_collect_music_move_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&newFolderID=") + newFolderId + QLatin1String("&music_ID=") + musicIds;
}

QString ServiceQuery::collectFolderAdd(const QString &name, const QString &folderName)
{
    // The folder name is free text and is not checked, so an empty one is sent as an empty
    // folder_Name.
    return GlobalVariables::dj_collect_add_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folder_Name=") + value(folderName);
}

QString ServiceQuery::collectFolderUpdate(const QString &name, const QString &folderId, const QString &folderName)
{
    if (!isDecimalId(folderId))
        return QString();
    return GlobalVariables::dj_collect_update_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId + QLatin1String("&folder_Name=") + value(folderName);
}

QString ServiceQuery::collectFolderDelete(const QString &name, const QString &folderId)
{
    if (!isDecimalId(folderId))
        return QString();
    return GlobalVariables::dj_collect_delete_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId;
}

QString ServiceQuery::collectFolderClear(const QString &name, const QString &folderId)
{
    if (!isDecimalId(folderId))
        return QString();
    // Takes the same keys as collectFolderDelete; only the base address tells clearing a folder
    // from deleting it.
    return GlobalVariables::dj_collect_clear_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId;
}

QString ServiceQuery::collectTrackList(const QString &name, const QString &folderId)
{
    if (!isDecimalId(folderId))
        return QString();
    return GlobalVariables::dj_sc_gedan_url + QLatin1String("?HYname=") + member(name)
        + QLatin1String("&folderID=") + folderId;
}

QString ServiceQuery::collectRadio(const QString &name, const QString &id)
{
    if (!isDecimalId(id))
        return QString();
    return GlobalVariables::dj_radio_sc_url + QLatin1String("?HYname=") + member(name) + QLatin1String("&id=") + id;
}

QString ServiceQuery::upVote(const QString &musicId, int voteType)
{
    // voteType has no upper limit here; only negative values are refused.
    if (!isDecimalId(musicId) || voteType < 0)
        return QString();
    return GlobalVariables::dj_dj_upVote_url + QLatin1String("?id=") + musicId + QLatin1String("&voteType=")
        + QString::number(voteType);
}

QString ServiceQuery::upRenQi(const QString &musicId)
{
    if (!isDecimalId(musicId))
        return QString();
    return GlobalVariables::dj_dj_upRenQi_url + QLatin1String("?id=") + musicId;
}

QString ServiceQuery::upTing(const QString &musicId, const QString &name, const QString &homeId)
{
    if (!isDecimalId(musicId))
        return QString();
    // An empty homeId is sent as an empty value, while a bad track id stops the request.
    return GlobalVariables::dj_dj_upting_url + QLatin1String("?musicID=") + musicId + QLatin1String("&HYname=")
        + member(name) + QLatin1String("&homeID=") + value(homeId);
}

QString ServiceQuery::registerPcid(const QString &pcid)
{
    // Unlike login(), an empty pcid is not replaced by the default one.
    return GlobalVariables::dj_pcid_url + QLatin1String("?pcid=") + value(pcid);
}

QString ServiceQuery::musicInfo(const QString &musicId, const QString &name)
{
    if (!isDecimalId(musicId))
        return QString();
    return GlobalVariables::dj_musicinfo_url + QLatin1String("?HYname=") + member(name) + QLatin1String("&musicID=")
        + musicId;
}

QString ServiceQuery::chunShao(const QString &musicId, const QString &hyVip, const QString &registered, int days)
{
    if (!isDecimalId(musicId))
        return QString();
    // The first two values are escaped as text, so a space in the date becomes "%20"; days is sent
    // as given, even when negative.
    return GlobalVariables::dj_chunshaoinfo_url + QLatin1String("?musicID=") + musicId + QLatin1String("&HYVIP=")
        + value(hyVip) + QLatin1String("&HYzhuchedate=") + value(registered) + QLatin1String("&Usedays=")
        + QString::number(days);
}

QString ServiceQuery::comments(const QString &musicId)
{
    // The address already ends in "?musicid=".
    if (!isDecimalId(musicId))
        return QString();
    return GlobalVariables::dj_music_comment_url + musicId;
}

QString ServiceQuery::commentAdd(const QString &musicId, const QString &playSecond, const QString &hyId,
                                 const QString &name, const QString &text)
{
    // The address already ends in "?musicID=".
    if (!isDecimalId(musicId) || (!playSecond.isEmpty() && !isDecimalId(playSecond)))
        return QString();
    // With track 12345 and no second yet, the base address is followed by "12345&playTime=&HYid=":
    // the key stays, with nothing after it.
    return GlobalVariables::dj_music_comment_url_add + musicId + QLatin1String("&playTime=") + playSecond
        + QLatin1String("&HYid=") + value(hyId) + QLatin1String("&HYname=") + member(name) + QLatin1String("&PLtxt=")
        + value(text);
}

QString ServiceQuery::defaultList()
{
    // No caller value goes in, so the table entry is returned as it stands, with nothing to check
    // or escape.
    return GlobalVariables::dj_default_load;
}

QString ServiceQuery::radios()
{
    return GlobalVariables::dj_radio_url;
}

QString ServiceQuery::radioMusic(const QString &stationId)
{
    // The id becomes part of the path.
    if (!isDecimalId(stationId))
        return QString();
    // Station "12" ends the address in "12.xml". Digits alone cannot hold "/" or "?", so the id
    // stays a single path segment.
    return GlobalVariables::dj_radio_music_url + stationId + QLatin1String(".xml");
}

QString ServiceQuery::highSongs()
{
    return GlobalVariables::dj_download_highsong_url;
}

QString ServiceQuery::servers()
{
    return GlobalVariables::dj_servers;
}

QString ServiceQuery::downloadPrice(const QString &ids, const QString &name, const QString &password, bool batch)
{
    if (!isDecimalIdList(ids))
        return QString();
    // batch is not compared with the number of ids; the caller has to pick the one that fits the
    // list.
    return (batch ? GlobalVariables::dj_downloadmore_url : GlobalVariables::dj_download_url) + QLatin1String("?id=")
        + ids + QLatin1String("&HYname=") + member(name) + QLatin1String("&HYpwd=") + member(password);
}

QString ServiceQuery::downloadAddress(const QString &ids, const QString &name, const QString &password,
                                      const QString &pcid, const QString &quality)
{
    if (!isDecimalIdList(ids))
        return QString();
    QString address = GlobalVariables::dj_dj_download_url + QLatin1String("?id=") + ids + QLatin1String("&HYname=")
        + member(name) + QLatin1String("&HYpwd=") + member(password) + QLatin1String("&PCid=") + value(pcid);
    // An empty quality leaves the key out altogether instead of sending it without a value.
    if (!quality.isEmpty())
        address += QLatin1String("&yz=") + value(quality);
    return address;
}
