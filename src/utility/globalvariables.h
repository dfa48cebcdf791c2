#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

class DatabaseManager;
class QNetworkAccessManager;
struct Entity_Setting;
struct Entity_Userinfo;
struct Entity_Server;
struct Entity_Folder;
struct Entity_Comment;

// Process-wide state of the program: settings and member records, the one
// database manager, the media-server lists, the service addresses and the
// folder paths. The names of the program-wide state live in one namespace;
// each library declares the part it defines: the toast and the confirm
// dialog in widgets/globalwidgets.h, the start-up steps in
// startup/startupsteps.h, the database backup in database/databasebackup.h.
//
// Threads: everything is written on the GUI thread, except the media-server
// lists, which the server-list loader replaces from a pool thread. Those lists
// are guarded by serverListLock: a rebuild builds new lists aside and
// publishes them whole with replaceServerLists(); readers go through
// lookupServer()/serverListSize() (or hold the lock themselves) and never keep
// a list pointer past the lock.
namespace GlobalVariables {

enum MainPage { Page_Music = 0, Page_Collect = 1, Page_Radio = 2, Page_Download = 3, Page_Transfer = 4 };
enum UiMode { Mode_Expanded = 1, Mode_Shrunk = 2, Mode_Mini = 3 };
enum ServerListKind { LowPlay = 0, HighPlay = 1, LowNoLink = 2, HighNoLink = 3, HighDownload = 4 };

// --- records and services -------------------------------------------
extern Entity_Setting *systemSetting;
// Written only by MemberSession (utility/membersession.h).
extern Entity_Userinfo *currentUserInfo;
extern DatabaseManager *g_databaseManager;
// The GUI thread's shared network manager, made on first use: making one
// loads the network stack's plugins, which the window need not wait for.
QNetworkAccessManager *networkManager();

// --- service data -----------------------------------------------------
extern QList<Entity_Server *> *g_LowServerList;
extern QList<Entity_Server *> *g_HighServerList;
extern QList<Entity_Server *> *g_HighDownloadServerList;
extern QList<Entity_Server *> *g_LowServerList_NoLink;
extern QList<Entity_Server *> *g_HighServerList_NoLink;
// A standard mutex rather than QMutex so that thread checkers see it.
extern std::mutex serverListLock;
extern int lowSecurity;
extern int highSecurity;
extern QList<Entity_Folder *> *g_CollectFolderList;
extern QMap<QString, QList<Entity_Comment *> *> *g_CommentList;

// --- UI state shared between pages and dialogs --------------------------
// What is shown: written only by ShownView (utility/shownview.h).
extern int g_CurrentPage;
extern int g_CurrentFolderID;
extern int g_CurrentUIMode;
extern int g_FontSize;
extern float g_WindowRatio;
extern bool g_ispop_message;
extern int g_PopMessageWidth;
extern int g_PopMessageHeight;
extern int g_timeStopSelection;
extern int g_timeStopValue;
extern int g_isconnect_internet;
extern int shownVIP;

// --- identity, version and phone ----------------------------------------
extern QString g_global_version;
extern QString g_default_pcid;
extern QString mac_address;
extern QString ip_address;
extern QString ip_mobile_address;
extern QString mobile_model;
extern double mobile_hd_size;
extern double mobile_avahd_size;

// --- folder paths (createFolders) ---------------------------------------
extern QString folder_root;
extern QString folder_root_images;
extern QString folder_root_images_cache;
extern QString folder_root_images_cache_120;
extern QString folder_root_images_cache_zhuoZhe;
extern QString folder_root_images_background;
extern QString folder_root_music;
extern QString folder_root_music_cache;
extern QString folder_root_music_download_cache;
extern QString folder_root_music_64k;
extern QString folder_root_music_320k;
extern QString folder_root_music_flac;
extern QString folder_root_music_device;

// --- service addresses (initServiceAddresses) ----------------------------
extern QString dj_default_load;
extern QString dj_servers;
extern QString dj_update_url;
extern QString dj_update2_url;
extern QString dj_radio_url;
extern QString dj_radio_music_url;
extern QString dj_download_highsong_url;
extern QString dj_dj_news_url;
extern QString dj_update_bkurl;
extern QString dj_pcid_url;
extern QString dj_login_url;
extern QString dj_register_url;
extern QString dj_download_url;
extern QString dj_downloadmore_url;
extern QString dj_dj_download_url;
extern QString dj_dj_qqlogin_url;
extern QString dj_dj_weixinlogin_url;
extern QString dj_collect_url;
extern QString dj_collect_add_url;
extern QString dj_collect_update_url;
extern QString dj_collect_delete_url;
extern QString dj_collect_clear_url;
extern QString dj_collect_music_url;
extern QString dj_collect_music_add_url;
extern QString dj_collect_music_move_url;
extern QString dj_collect_music_delete_url;
extern QString dj_sc_gedan_url;
extern QString dj_radio_image_url;
extern QString dj_dj_image_url;
extern QString dj_dj_image120_url;
extern QString dj_radio_sc_url;
extern QString dj_dj_upVote_url;
extern QString dj_dj_upRenQi_url;
extern QString dj_musicinfo_url;
extern QString dj_chunshaoinfo_url;
extern QString dj_dj_share_url;
extern QString dj_dj_comment_url;
extern QString dj_music_comment_url;
extern QString dj_music_comment_url_add;
extern QString dj_dj_upting_url;
extern QString dj_dj_ting_url;
extern QString dj_dj_message_url;
extern QString dj_dj_loadVote_url;
extern QString dj_dj_playLow_url;
extern QString dj_dj_playHigh_url;
extern QString dj_dj_affiliates_url;
extern QString dj_send_networkcard_url;

// Recomputes every dj_ address (and the built-in media hosts) from the
// "Service" group of the INI file and SONVI_SERVICE_BASE. Runs during
// static initialisation and again in initVariables, before any worker
// exists; tests call it after pointing the base at their fake service.
void initServiceAddresses();
// Base address ("http://host:port", no trailing slash) of a host role:
// "content", "update_mirror", "union", "member", "favourites", "image",
// "score", "track_info", "comment", "listen", "feedback", and the web
// pages' "help", "mobile", "user_image".
QString serviceBase(const QString &role);
// The program-wide key of the text cipher ("Service/cipher_key", or
// SONVI_CIPHER_KEY).
quint64 cipherKey();
// Base addresses ("http://host:8080/") of the built-in media servers of a
// list: 17 for LowPlay, 23 for HighPlay and HighDownload, none otherwise.
QStringList builtinMediaHosts(ServerListKind kind);

// --- folder tree ------------------------------------------------------------
void createFolders();

// --- reports to the service ---------------------------------------------------
QString sendErrorMessage(QString text);
QString sendAffiliates();
QString sendNetworkCard(QString pcid, QString exename);
// Channel code of the installer's last line: a literal leading
// "SonviSetup" and a literal trailing ".exe" are removed.
QString channelCodeFromLine(const QString &line);

// --- media servers ----------------------------------------------------------
bool InsertServerPath();
QString getLowServerPath(qint64 id);
QString getHighServerPath(qint64 id);
QString getHighDownloadServerPath(qint64 id);
// Base address of the first server of a list whose range holds the id;
// empty text when none does. Takes serverListLock.
QString lookupServer(ServerListKind kind, qint64 id);
int serverListSize(ServerListKind kind);
// Publishes five new lists at once (ownership passes here); the previous
// lists are deleted once no reader can see them.
void replaceServerLists(QList<Entity_Server *> *low, QList<Entity_Server *> *high,
                        QList<Entity_Server *> *lowNoLink, QList<Entity_Server *> *highNoLink,
                        QList<Entity_Server *> *highDownload);
// True when a deciphered server address may be stored: an http(s) base
// address or a bare host name.
bool isAcceptableServerAddress(const QString &address);

// --- play and download addresses ---------------------------------------------
QString getActualPlayUrl(QString path, qint64 id);
QString getActualPlayUrl_X(QString path, qint64 id);
QString getDownloadUrl(QString path, int quality, qint64 id);
QString getDownloadUrl_X(QString path, int quality, qint64 id);
QString getActualPlayUrl_NoEncry(QString path, qint64 id);
QString getDownloadUrl_NoEncry(QString path, int quality, qint64 id);
QString getLowServerPath_NoEncry(qint64 id);
QString getHighServerPath_NoEncry(qint64 id);
QString getDecryCodeHigh(QString code);
QString getDecryCodeLow(QString code);

} // namespace GlobalVariables
