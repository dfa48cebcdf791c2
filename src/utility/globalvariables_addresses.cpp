/*
 * Reads the host bases, the built-in media hosts and the cipher key, and builds the shared address
 * strings. initServiceAddresses() does the work: it asks for the override, stores the key, fills
 * the role table and the media lists, then joins paths to bases. serviceBase(),
 * builtinMediaHosts() and cipherKey() hand out what was stored. A static object at the end of the
 * file runs this before main, so the objects it writes to must stay above it. The key is atomic,
 * but the tables and strings are plain shared data, so a repeated call must not overlap with
 * readers.
 */
#include "utility/globalvariables.h"

#include <QAtomicInteger>
#include <QHash>
#include <QProcessEnvironment>
#include <QSettings>

#include "utility/configfile.h"

// Every service address is "base of its host role" + path. The bases are
// settings (group "Service" of the INI file) so that the program can be
// pointed at another service, or at a local test double with
// SONVI_SERVICE_BASE, without a rebuild.

QString GlobalVariables::dj_default_load;
// The strings are empty until staticAddressInit has run. The order of static initialisation
// between source files is not fixed, so a static object elsewhere must not copy one of them.
QString GlobalVariables::dj_servers;
QString GlobalVariables::dj_update_url;
QString GlobalVariables::dj_update2_url;
QString GlobalVariables::dj_radio_url;
QString GlobalVariables::dj_radio_music_url;
QString GlobalVariables::dj_download_highsong_url;
QString GlobalVariables::dj_dj_news_url;
QString GlobalVariables::dj_update_bkurl;
QString GlobalVariables::dj_pcid_url;
QString GlobalVariables::dj_login_url;
QString GlobalVariables::dj_register_url;
QString GlobalVariables::dj_download_url;
QString GlobalVariables::dj_downloadmore_url;
QString GlobalVariables::dj_dj_download_url;
QString GlobalVariables::dj_dj_qqlogin_url;
QString GlobalVariables::dj_dj_weixinlogin_url;
QString GlobalVariables::dj_collect_url;
QString GlobalVariables::dj_collect_add_url;
QString GlobalVariables::dj_collect_update_url;
QString GlobalVariables::dj_collect_delete_url;
QString GlobalVariables::dj_collect_clear_url;
QString GlobalVariables::dj_collect_music_url;
QString GlobalVariables::dj_collect_music_add_url;
QString GlobalVariables::dj_collect_music_move_url;
QString GlobalVariables::dj_collect_music_delete_url;
QString GlobalVariables::dj_sc_gedan_url;
QString GlobalVariables::dj_radio_image_url;
QString GlobalVariables::dj_dj_image_url;
QString GlobalVariables::dj_dj_image120_url;
QString GlobalVariables::dj_radio_sc_url;
QString GlobalVariables::dj_dj_upVote_url;
QString GlobalVariables::dj_dj_upRenQi_url;
QString GlobalVariables::dj_musicinfo_url;
QString GlobalVariables::dj_chunshaoinfo_url;
QString GlobalVariables::dj_dj_share_url;
QString GlobalVariables::dj_dj_comment_url;
QString GlobalVariables::dj_music_comment_url;
QString GlobalVariables::dj_music_comment_url_add;
QString GlobalVariables::dj_dj_upting_url;
QString GlobalVariables::dj_dj_ting_url;
QString GlobalVariables::dj_dj_message_url;
QString GlobalVariables::dj_dj_loadVote_url;
QString GlobalVariables::dj_dj_playLow_url;
QString GlobalVariables::dj_dj_playHigh_url;
QString GlobalVariables::dj_dj_affiliates_url;
QString GlobalVariables::dj_send_networkcard_url;

namespace {

// The program's fixed cipher key; the service uses the same one for the
// server addresses it publishes.
constexpr quint64 kDefaultCipherKey = Q_UINT64_C(0x4d9f1c27a3b86e05);

// How many numbered hosts loadMediaHosts() reads for a list, counted from 01. HighPlay and
// HighDownload share the second count but have separate settings keys.
constexpr int kLowHosts = 17;
constexpr int kHighHosts = 23;

// The role name serves twice: as the key in roleBases() and, behind "Service/", as the INI key, so
// "member" is read from "Service/member". Renaming a role therefore drops the user's setting for
// it and breaks lookups by the old name.
struct RoleDefault {
    const char *role;
    const char *base;
};

const RoleDefault kRoleDefaults[] = {
    {"content", "http://content.sonvi.example"},
    {"update_mirror", "http://mirror.sonvi.example"},
    {"union", "http://union.sonvi.example"},
    {"member", "http://member.sonvi.example"},
    {"favourites", "http://favourites.sonvi.example"},
    {"image", "http://image.sonvi.example"},
    {"score", "http://score.sonvi.example"},
    {"track_info", "http://info.sonvi.example"},
    {"comment", "http://comment.sonvi.example"},
    {"listen", "http://listen.sonvi.example"},
    {"feedback", "http://feedback.sonvi.example:8888"},
    // Hosts only the web pages reach: help pages, the mobile site and
    // member pictures.
    {"help", "http://help.sonvi.example"},
    {"mobile", "http://m.sonvi.example"},
    {"user_image", "http://userimage.sonvi.example"},
};

// A function-local static is built on first call, so a caller in another file's static
// initialisation gets a valid table, though perhaps still an empty one.
QHash<QString, QString> &roleBases()
{
    static QHash<QString, QString> bases;
    return bases;
}

// Indexed by ServerListKind, 0 to 4, without a check, so callers must pass a value in range. Only
// slots 0, 1 and 4 are filled; LowNoLink and HighNoLink stay empty.
QStringList &mediaHosts(int kind)
{
    static QStringList hosts[5];
    return hosts[kind];
}

// The paths joined to a base begin with a slash, so the base must end without one. The loop
// removes several at once: "host//" becomes "host".
QString withoutTrailingSlash(QString base)
{
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Empty text means no override. That is the result for an unset variable, for blanks, and for a
// value made of slashes alone.
QString overrideBase()
{
    return withoutTrailingSlash(QString::fromLocal8Bit(qgetenv("SONVI_SERVICE_BASE")).trimmed());
}

// Pads the number to two digits: "media_low" and 3 give "Service/media_low_03". A key written
// without the zero is not found.
QString mediaKey(const char *prefix, int index)
{
    return QStringLiteral("Service/%1_%2").arg(QLatin1String(prefix)).arg(index, 2, 10, QLatin1Char('0'));
}

QString defaultMediaHost(const char *prefix, int index)
{
    return QStringLiteral("http://%1-%2.sonvi.example:8080/").arg(QLatin1String(prefix)).arg(index, 2, 10, QLatin1Char('0'));
}

// Rebuilds the three built-in lists from numbered settings, or from the override alone.
void loadMediaHosts(QSettings &settings, const QString &override)
{
    const struct { int kind; const char *prefix; int count; } lists[] = {
        {GlobalVariables::LowPlay, "media_low", kLowHosts},
        {GlobalVariables::HighPlay, "media_high", kHighHosts},
        {GlobalVariables::HighDownload, "media_download", kHighHosts},
    };
    for (const auto &list : lists) {
        QStringList &hosts = mediaHosts(list.kind);
        // The lists outlive the call; without clearing, a second run would grow the low list from
        // 17 to 34 entries.
        hosts.clear();
        for (int i = 1; i <= list.count; ++i) {
            // An override fills each position with the same host, so a list keeps its length of 17
            // or 23 whichever source is used. Without one, each number falls back to its own
            // default when its key is absent.
            QString host = override.isEmpty()
                ? settings.value(mediaKey(list.prefix, i), defaultMediaHost(list.prefix, i)).toString()
                : override;
            // Media hosts end with a slash, the reverse of the role bases. The override arrives
            // stripped, so it gets its slash back here.
            if (!host.endsWith(QLatin1Char('/')))
                host += QLatin1Char('/');
            hosts.append(host);
        }
    }
}


} // namespace

QString GlobalVariables::serviceBase(const QString &role)
{
    // An unknown role gives empty text, not an error.
    return roleBases().value(role);
}

QStringList GlobalVariables::builtinMediaHosts(ServerListKind kind)
{
    // Guards the unchecked array index in mediaHosts() against a value cast from outside the enum.
    if (kind < LowPlay || kind > HighDownload)
        return QStringList();
    return mediaHosts(kind);
}

namespace {

// The environment variable comes before the INI file, which is opened only when the variable is
// unset or blank.
quint64 readCipherKey()
{
    QString text = QString::fromLocal8Bit(qgetenv("SONVI_CIPHER_KEY")).trimmed();
    if (text.isEmpty()) {
        QSettings settings(ConfigFile::path(), QSettings::IniFormat);
        text = settings.value(QStringLiteral("Service/cipher_key")).toString().trimmed();
    }
    if (text.isEmpty())
        return kDefaultCipherKey;
    bool ok = false;
    // Base 0 lets the prefix decide: "0x10" is 16, "010" is octal 8 and "10" is ten.
    const quint64 key = text.toULongLong(&ok, 0);
    // Text that is no number or does not fit 64 bits gives the default key. An unreadable
    // environment value does not fall back to the INI entry, since the choice of source was made
    // above.
    return ok ? key : kDefaultCipherKey;
}

// Read with the addresses; every encipher and decipher asks for it.
QAtomicInteger<quint64> cachedCipherKey(readCipherKey());

} // namespace

quint64 GlobalVariables::cipherKey()
{
    // Pairs with the storeRelease() in initServiceAddresses(), so any thread can ask for the key
    // without a lock or a file read.
    return cachedCipherKey.loadAcquire();
}

void GlobalVariables::initServiceAddresses()
{
    // Opened by explicit path and format, which needs neither an application object nor its name;
    // the first run happens before main.
    QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    const QString override = overrideBase();
    // The key is read again on each call, so a changed variable or setting takes effect together
    // with the addresses.
    cachedCipherKey.storeRelease(readCipherKey());

    auto &bases = roleBases();
    bases.clear();
    for (const RoleDefault &d : kRoleDefaults) {
        const QString role = QLatin1String(d.role);
        // With an override all roles share one base. Otherwise each role has its own setting, and
        // the built-in default applies only when the key is absent.
        const QString base = override.isEmpty()
            ? settings.value(QStringLiteral("Service/") + role, QLatin1String(d.base)).toString().trimmed()
            : override;
        bases.insert(role, withoutTrailingSlash(base));
    }
    loadMediaHosts(settings, override);

    // These names must match kRoleDefaults exactly: value() answers empty text for a missing role,
    // and the addresses built on it would shrink to a bare path.
    const QString content = bases.value(QStringLiteral("content"));
    const QString mirror = bases.value(QStringLiteral("update_mirror"));
    const QString unionHost = bases.value(QStringLiteral("union"));
    const QString member = bases.value(QStringLiteral("member"));
    const QString favourites = bases.value(QStringLiteral("favourites"));
    const QString image = bases.value(QStringLiteral("image"));
    const QString score = bases.value(QStringLiteral("score"));
    const QString info = bases.value(QStringLiteral("track_info"));
    const QString comment = bases.value(QStringLiteral("comment"));
    const QString listen = bases.value(QStringLiteral("listen"));
    const QString feedback = bases.value(QStringLiteral("feedback"));

    dj_default_load = content + QLatin1String("/xml/morenPlayList.xml");
    dj_servers = content + QLatin1String("/webServer320-64Path-2015.xml");
    dj_update_url = content + QLatin1String("/update/update-new.xml");
    dj_update2_url = content + QLatin1String("/update2/update-new.xml");
    dj_radio_url = content + QLatin1String("/xml/morenDianTai.xml");
    dj_radio_music_url = content + QLatin1String("/xml/diantai");
    dj_download_highsong_url = content + QLatin1String("/xml/tiyan320.xml");
    dj_dj_news_url = content + QLatin1String("/miniweb/index.htm");
    dj_dj_playLow_url = content + QLatin1String("/loadmp3_JMPath_2015.asp");
    dj_dj_playHigh_url = content + QLatin1String("/loadmp3_JMPath_2015HQ.asp");

    // Same path as dj_update_url on another host, so an override makes the two addresses
    // identical.
    dj_update_bkurl = mirror + QLatin1String("/update/update-new.xml");

    dj_pcid_url = unionHost + QLatin1String("/updatePCid.asp");
    dj_dj_affiliates_url = unionHost + QLatin1String("/adduserid.asp");
    dj_send_networkcard_url = unionHost + QLatin1String("/delPCid.asp");

    dj_login_url = member + QLatin1String("/HY_logon.asp");
    dj_register_url = member + QLatin1String("/HY_reg.asp");
    dj_download_url = member + QLatin1String("/download_loadSingle.asp");
    dj_downloadmore_url = member + QLatin1String("/download_loadMore.asp");
    dj_dj_download_url = member + QLatin1String("/download2.asp");
    dj_dj_qqlogin_url = member + QLatin1String("/HY_logon_qq.asp");
    dj_dj_weixinlogin_url = member + QLatin1String("/HY_logon_wx.asp");

    dj_collect_url = favourites + QLatin1String("/qiv_load_folder.asp");
    dj_collect_add_url = favourites + QLatin1String("/qiv_add_folder.asp");
    dj_collect_update_url = favourites + QLatin1String("/qiv_update_folder.asp");
    dj_collect_delete_url = favourites + QLatin1String("/qiv_del_folder.asp");
    dj_collect_clear_url = favourites + QLatin1String("/qiv_clear_folder.asp");
    dj_collect_music_url = favourites + QLatin1String("/qiv_load_DJ.asp");
    dj_collect_music_add_url = favourites + QLatin1String("/qiv_add_dj.asp");
    dj_collect_music_move_url = favourites + QLatin1String("/qiv_move_dj.asp");
    dj_collect_music_delete_url = favourites + QLatin1String("/qiv_del_dj.asp");
    dj_sc_gedan_url = favourites + QLatin1String("/qiv_sc_gedan.asp");

    // The image addresses end with a slash, so a file name can be appended directly.
    dj_radio_image_url = image + QLatin1String("/");
    dj_dj_image_url = image + QLatin1String("/Pic48/");
    dj_dj_image120_url = image + QLatin1String("/Pic120/");

    dj_radio_sc_url = score + QLatin1String("/SC_dianTan.asp");
    dj_dj_upVote_url = score + QLatin1String("/music_upVote.asp");
    dj_dj_upRenQi_url = score + QLatin1String("/music_updateTing.asp");

    dj_musicinfo_url = info + QLatin1String("/load_play.asp");
    dj_chunshaoinfo_url = info + QLatin1String("/play_QSmusicList.asp");
    dj_dj_share_url = info + QLatin1String("/fenXiang.asp");
    dj_dj_loadVote_url = info + QLatin1String("/music_loadVote.asp");

    dj_dj_comment_url = comment + QLatin1String("/index.asp");
    // This address and the next end in an open query parameter, so the track id must be appended
    // directly, with nothing in between.
    dj_music_comment_url = comment + QLatin1String("/loadPLxml.asp?musicid=");
    dj_music_comment_url_add = comment + QLatin1String("/soft_PLadd.asp?musicID=");

    dj_dj_upting_url = listen + QLatin1String("/updateTing.asp");
    // The page number is fixed at 1, and the track id goes at the end.
    dj_dj_ting_url = listen + QLatin1String("/tingList.asp?page=1&musicID=");

    dj_dj_message_url = feedback + QLatin1String("/yiJian.asp");
}

namespace {

// Sets every address once before main runs; initVariables and tests call
// initServiceAddresses() again when the environment or settings changed.
struct StaticAddressInit {
    // Statics within one file are initialised in order of definition, so at this point the strings
    // and cachedCipherKey exist. Placed above them, it would write to objects whose own
    // initialisation could still follow and undo the result.
    StaticAddressInit() { GlobalVariables::initServiceAddresses(); }
} staticAddressInit;

} // namespace
