/*
 * Finds the media host for an id by searching lists of inclusive id ranges, then appends a path to
 * it to form a play or download address. playUrl and downloadUrl request the built-in servers when
 * a play list is empty, and append the path directly to the entry found. The NoEncry methods
 * search the no-link lists instead, have no such fallback, and pass entries through plainHostBase
 * to gain a scheme and slash. An empty lookup gives an empty address throughout. The five static
 * pointers own their lists, and whoever swaps one out frees it after leaving the lock.
 */
#include "utility/globalvariables.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include "utility/entity_server.h"
#include "utility/entity_setting.h"

// Media-server lists and the play and download addresses built from them.
//
// The lists are replaced from the server-list loader's pool thread while the
// GUI thread builds addresses, so every read and every swap happens under
// serverListLock, and a list is only published once it is complete.

namespace {

using ServerList = QList<Entity_Server *>;

struct Range {
    int min;
    int max;
};

// Sorted, without gaps or overlaps. A range's position selects its host, so adding or removing one
// shifts the host list too. Id 100000 falls at index 1 here but at index 7 in kHighRanges;
// negative ids and ids above 999999 match nothing.
const Range kLowRanges[] = {
    {0, 97160}, {97161, 105558}, {105559, 113933}, {113934, 123781}, {123782, 129389},
    {129390, 138471}, {138472, 144784}, {144785, 151966}, {151967, 160431}, {160432, 167639},
    {167640, 182926}, {182927, 198890}, {198891, 213214}, {213215, 227251}, {227252, 240890},
    {240891, 268960}, {268961, 999999},
};

// Serves both the high play list and the built-in download list, so both sets of hosts must follow
// this order.
const Range kHighRanges[] = {
    {0, 57672}, {57673, 67974}, {67975, 71641}, {71642, 77598}, {77599, 83437},
    {83438, 85190}, {85191, 94762}, {94763, 107048}, {107049, 123781}, {123782, 129389},
    {129390, 138471}, {138472, 149570}, {149571, 156622}, {156623, 162676}, {162677, 171096},
    {171097, 179776}, {179777, 186416}, {186417, 193369}, {193370, 204557}, {204558, 214687},
    {214688, 226322}, {226323, 243583}, {243584, 999999},
};

// Pairs range i with host i. The caller owns the list and its entries, and must either install it
// or pass it to deleteList.
template <size_t N>
ServerList *builtinList(const Range (&ranges)[N], const QStringList &hosts)
{
    auto *list = new ServerList;
    for (size_t i = 0; i < N; ++i) {
        auto *server = new Entity_Server;
        server->min_n = ranges[i].min;
        server->max_n = ranges[i].max;
        // value() gives an empty string when there are fewer hosts than ranges; ids in such a
        // range then get no address.
        server->key_name = hosts.value(int(i));
        list->append(server);
    }
    return list;
}

// Returns a reference to the static pointer itself, so the caller must hold serverListLock for as
// long as it uses the result.
ServerList *&listRef(GlobalVariables::ServerListKind kind)
{
    switch (kind) {
    case GlobalVariables::LowPlay: return GlobalVariables::g_LowServerList;
    case GlobalVariables::HighPlay: return GlobalVariables::g_HighServerList;
    case GlobalVariables::LowNoLink: return GlobalVariables::g_LowServerList_NoLink;
    case GlobalVariables::HighNoLink: return GlobalVariables::g_HighServerList_NoLink;
    case GlobalVariables::HighDownload: break;
    }
    return GlobalVariables::g_HighDownloadServerList;
}

// Caller holds serverListLock.
QString findLocked(const ServerList *list, qint64 id)
{
    if (!list)
        return QString();
    // The first matching range wins, which matters only if a loaded list has overlaps. The name is
    // returned by value, so it outlives the lock and the entry.
    for (const Entity_Server *server : *list) {
        if (server && server->min_n <= id && id <= server->max_n)
            return server->key_name;
    }
    return QString();
}

bool emptyLocked(const ServerList *list)
{
    return !list || list->isEmpty();
}

void deleteList(ServerList *list)
{
    if (!list)
        return;
    qDeleteAll(*list);
    delete list;
}

QString plusToSpace(QString path)
{
    return path.replace(QLatin1Char('+'), QLatin1String("%20"));
}

// Anything but exactly "320k", missing settings included, counts as low quality.
bool playsHighQuality()
{
    return GlobalVariables::systemSetting
        && GlobalVariables::systemSetting->playing_music_type == QLatin1String("320k");
}

// The main builders install the built-in servers when either play list is
// missing or empty, whatever list they then search.
void ensurePlayLists()
{
    // The inner scope releases the lock before InsertServerPath takes it again; std::mutex is not
    // recursive, so calling it with the lock held would deadlock.
    bool missing;
    {
        std::lock_guard<std::mutex> locker(GlobalVariables::serverListLock);
        missing = emptyLocked(GlobalVariables::g_LowServerList) || emptyLocked(GlobalVariables::g_HighServerList);
    }
    if (missing)
        GlobalVariables::InsertServerPath();
}

QString plainHostBase(const QString &keyName)
{
    if (keyName.isEmpty())
        return QString();
    // An entry that names its scheme keeps it: prefixing "http://" to an
    // https entry would give an address no server answers.
    if (keyName.contains(QLatin1String("http://")) || keyName.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)
        || keyName.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        return keyName;
    return QLatin1String("http://") + keyName + QLatin1Char('/');
}

QString playUrl(QString path, qint64 id, bool pumpEvents)
{
    path = plusToSpace(path);
    ensurePlayLists();
    if (pumpEvents) {
        // Lets pending events of this thread run before the address is built,
        // as callers of the player expect.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Read after the event loop, so a quality change handled during the wait already applies to
    // this address.
    const bool high = playsHighQuality();
    const QString base = GlobalVariables::lookupServer(high ? GlobalVariables::HighPlay : GlobalVariables::LowPlay, id);
    if (base.isEmpty())
        return QString();
    // Records the quality the address was built for, and only once a server was found; a failed
    // lookup leaves the previous value.
    if (GlobalVariables::systemSetting)
        GlobalVariables::systemSetting->current_music_type = high ? QStringLiteral("320k") : QStringLiteral("64k");
    return base + path;
}

// Only quality 1 selects the download list; any other value uses the low play list. Unlike
// playUrl, it leaves current_music_type alone.
QString downloadUrl(QString path, int quality, qint64 id)
{
    path = plusToSpace(path);
    ensurePlayLists();
    const QString base = GlobalVariables::lookupServer(
        quality == 1 ? GlobalVariables::HighDownload : GlobalVariables::LowPlay, id);
    return base.isEmpty() ? QString() : base + path;
}

// Replaces one letter per pass over the whole string. The replacements are digits only, so no
// later pass can match them and the order of the table does not matter. Characters outside the
// table stay.
QString replaceLetters(QString code, const char *const letters[15], const char *const numbers[15])
{
    for (int i = 0; i < 15; ++i)
        code.replace(QLatin1String(letters[i]), QLatin1String(numbers[i]), Qt::CaseSensitive);
    return code;
}

} // namespace

QString GlobalVariables::lookupServer(ServerListKind kind, qint64 id)
{
    std::lock_guard<std::mutex> locker(serverListLock);
    return findLocked(listRef(kind), id);
}

int GlobalVariables::serverListSize(ServerListKind kind)
{
    std::lock_guard<std::mutex> locker(serverListLock);
    const ServerList *list = listRef(kind);
    return list ? list->size() : 0;
}

// Takes ownership of all five lists; a null one becomes an empty list. Never pass a list that is
// already installed, or the same list twice: the old lists are deleted below, and a shared one
// would be freed while still in use.
void GlobalVariables::replaceServerLists(QList<Entity_Server *> *low, QList<Entity_Server *> *high,
                                         QList<Entity_Server *> *lowNoLink, QList<Entity_Server *> *highNoLink,
                                         QList<Entity_Server *> *highDownload)
{
    ServerList *old[5];
    {
        std::lock_guard<std::mutex> locker(serverListLock);
        old[0] = g_LowServerList;
        old[1] = g_HighServerList;
        old[2] = g_LowServerList_NoLink;
        old[3] = g_HighServerList_NoLink;
        old[4] = g_HighDownloadServerList;
        g_LowServerList = low ? low : new ServerList;
        g_HighServerList = high ? high : new ServerList;
        g_LowServerList_NoLink = lowNoLink ? lowNoLink : new ServerList;
        g_HighServerList_NoLink = highNoLink ? highNoLink : new ServerList;
        g_HighDownloadServerList = highDownload ? highDownload : new ServerList;
    }
    // Readers only touch the lists under the lock, so nobody can still see
    // the old ones now.
    for (ServerList *list : old)
        deleteList(list);
}

// Builds the lists before locking, to keep the locked part short. Returns true only if this call
// installed them.
bool GlobalVariables::InsertServerPath()
{
    ServerList *low = builtinList(kLowRanges, builtinMediaHosts(LowPlay));
    ServerList *high = builtinList(kHighRanges, builtinMediaHosts(HighPlay));
    ServerList *download = builtinList(kHighRanges, builtinMediaHosts(HighDownload));

    ServerList *old[3] = {nullptr, nullptr, nullptr};
    bool installed = false;
    {
        // Test and install in one step, so that a rebuild in between cannot be
        // overwritten by the fallback.
        std::lock_guard<std::mutex> locker(serverListLock);
        // The high play list alone decides. When it is empty, the low and download lists are
        // replaced with it, so all three come from the built-in set.
        if (emptyLocked(g_HighServerList)) {
            old[0] = g_LowServerList;
            old[1] = g_HighServerList;
            old[2] = g_HighDownloadServerList;
            g_LowServerList = low;
            g_HighServerList = high;
            g_HighDownloadServerList = download;
            // No-link lists are only created when missing; loaded entries are kept.
            if (!g_LowServerList_NoLink)
                g_LowServerList_NoLink = new ServerList;
            if (!g_HighServerList_NoLink)
                g_HighServerList_NoLink = new ServerList;
            installed = true;
        }
    }
    if (installed) {
        for (ServerList *list : old)
            deleteList(list);
    } else {
        // Nothing was published, so the lists built above still belong to this call.
        deleteList(low);
        deleteList(high);
        deleteList(download);
    }
    return installed;
}

// The size check and the lookup lock separately. The lists may be swapped in between, which is
// harmless because no pointer is kept across the two calls.
QString GlobalVariables::getLowServerPath(qint64 id)
{
    if (serverListSize(LowPlay) == 0)
        InsertServerPath();
    return lookupServer(LowPlay, id);
}

QString GlobalVariables::getHighServerPath(qint64 id)
{
    if (serverListSize(HighPlay) == 0)
        InsertServerPath();
    return lookupServer(HighPlay, id);
}

// Has no built-in fallback: a missing or empty list gives an empty string.
QString GlobalVariables::getHighDownloadServerPath(qint64 id)
{
    return lookupServer(HighDownload, id);
}

bool GlobalVariables::isAcceptableServerAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 2048)
        return false;
    for (const QChar c : address) {
        if (c.isSpace() || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    const QString lower = address.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
        // A path appended after a query or fragment would become part of it, so an address
        // carrying either is refused, as are user names and passwords.
        const QUrl url(address, QUrl::StrictMode);
        return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty()
            && url.query().isEmpty() && url.fragment().isEmpty();
    }
    // A bare host name, optionally with a port.
    static const QRegularExpression hostName(QStringLiteral(
        "^[A-Za-z0-9](?:[A-Za-z0-9-]{0,62})(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,62}))*(?::[0-9]{1,5})?$"));
    return hostName.match(address).hasMatch();
}

// Runs a nested event loop for about 10 ms, so other handlers of this thread, even the caller's
// own, can run before it returns. getActualPlayUrl_X skips that wait.
QString GlobalVariables::getActualPlayUrl(QString path, qint64 id)
{
    return playUrl(path, id, true);
}

QString GlobalVariables::getActualPlayUrl_X(QString path, qint64 id)
{
    return playUrl(path, id, false);
}

QString GlobalVariables::getDownloadUrl(QString path, int quality, qint64 id)
{
    return downloadUrl(path, quality, id);
}

QString GlobalVariables::getDownloadUrl_X(QString path, int quality, qint64 id)
{
    return downloadUrl(path, quality, id);
}

// Neither installs built-in servers nor updates current_music_type.
QString GlobalVariables::getActualPlayUrl_NoEncry(QString path, qint64 id)
{
    const QString base = plainHostBase(lookupServer(playsHighQuality() ? HighNoLink : LowNoLink, id));
    return base.isEmpty() ? QString() : base + plusToSpace(path);
}

QString GlobalVariables::getDownloadUrl_NoEncry(QString path, int quality, qint64 id)
{
    const QString base = plainHostBase(lookupServer(quality == 1 ? HighNoLink : LowNoLink, id));
    return base.isEmpty() ? QString() : base + plusToSpace(path);
}

QString GlobalVariables::getLowServerPath_NoEncry(qint64 id)
{
    return plainHostBase(lookupServer(LowNoLink, id));
}

QString GlobalVariables::getHighServerPath_NoEncry(qint64 id)
{
    return plainHostBase(lookupServer(HighNoLink, id));
}

// "QY7" becomes "1707": Q gives 17, Y gives 0 and the 7 stays. Lower-case letters are untouched.
QString GlobalVariables::getDecryCodeHigh(QString code)
{
    static const char *const letters[15] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D", "F", "G"};
    static const char *const numbers[15] = {"17", "29", "38", "46", "54", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    return replaceLetters(code, letters, numbers);
}

// Lower-case counterpart with its own table: "zk" becomes "610".
QString GlobalVariables::getDecryCodeLow(QString code)
{
    static const char *const letters[15] = {"z", "x", "c", "v", "b", "n", "m", "a", "s", "d", "f", "g", "h", "j", "k"};
    static const char *const numbers[15] = {"61", "73", "85", "92", "14", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
    return replaceLetters(code, letters, numbers);
}
