#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <mutex>

class DatabaseManager;
class PopupWidget;
class MsgBox;
class QNetworkAccessManager;
class QWidget;
class QListWidget;
struct Entity_Setting;
struct Entity_Userinfo;
struct Entity_Server;
struct Entity_Folder;
struct Entity_Comment;
struct Entity_Music;

// Process-wide state of the program: settings and member records, the one
// database manager, the app-wide toast and confirm dialog, the media-server
// lists, the service addresses and the folder paths.
//
// Threads: everything is written on the GUI thread, except the media-server
// lists, which the server-list loader replaces from a pool thread. Those lists
// are guarded by serverListLock: a rebuild builds new lists aside and
// publishes them whole with replaceServerLists(); readers go through
// lookupServer()/serverListSize() (or hold the lock themselves) and never keep
// a list pointer past the lock.
class GlobalVariables
{
public:
    enum MainPage { Page_Music = 0, Page_Collect = 1, Page_Radio = 2, Page_Download = 3, Page_Transfer = 4 };
    enum UiMode { Mode_Expanded = 1, Mode_Shrunk = 2, Mode_Mini = 3 };
    enum ServerListKind { LowPlay = 0, HighPlay = 1, LowNoLink = 2, HighNoLink = 3, HighDownload = 4 };

    // --- records and services -------------------------------------------
    static Entity_Setting *systemSetting;
    static Entity_Userinfo *currentUserInfo;
    static DatabaseManager *g_databaseManager;
    static PopupWidget *g_PopupWidget;
    static MsgBox *msg_box;
    static QNetworkAccessManager *g_manager;

    // --- service data -----------------------------------------------------
    static QList<Entity_Server *> *g_LowServerList;
    static QList<Entity_Server *> *g_HighServerList;
    static QList<Entity_Server *> *g_HighDownloadServerList;
    static QList<Entity_Server *> *g_LowServerList_NoLink;
    static QList<Entity_Server *> *g_HighServerList_NoLink;
    // A standard mutex rather than QMutex so that thread checkers see it.
    static std::mutex serverListLock;
    static int lowSecurity;
    static int highSecurity;
    static QList<Entity_Folder *> *g_CollectFolderList;
    static QMap<QString, QList<Entity_Comment *> *> *g_CommentList;

    // --- UI state shared between pages and dialogs --------------------------
    static int g_CurrentPage;
    static int g_CurrentFolderID;
    static int g_CurrentUIMode;
    static int g_FontSize;
    static float g_WindowRatio;
    static bool g_ispop_message;
    static int g_PopMessageWidth;
    static int g_PopMessageHeight;
    static int g_timeStopSelection;
    static int g_timeStopValue;
    static int g_isconnect_internet;
    static int shownVIP;

    // --- identity, version and phone ----------------------------------------
    static QString g_global_version;
    static QString g_default_pcid;
    static QString mac_address;
    static QString ip_address;
    static QString ip_mobile_address;
    static QString mobile_model;
    static double mobile_hd_size;
    static double mobile_avahd_size;

    // --- folder paths (createFolders) ---------------------------------------
    static QString folder_root;
    static QString folder_root_images;
    static QString folder_root_images_cache;
    static QString folder_root_images_cache_120;
    static QString folder_root_images_cache_zhuoZhe;
    static QString folder_root_images_background;
    static QString folder_root_music;
    static QString folder_root_music_cache;
    static QString folder_root_music_download_cache;
    static QString folder_root_music_64k;
    static QString folder_root_music_320k;
    static QString folder_root_music_flac;
    static QString folder_root_music_device;

    // --- service addresses (initServiceAddresses) ----------------------------
    static QString dj_default_load;
    static QString dj_servers;
    static QString dj_update_url;
    static QString dj_update2_url;
    static QString dj_radio_url;
    static QString dj_radio_music_url;
    static QString dj_download_highsong_url;
    static QString dj_dj_news_url;
    static QString dj_update_bkurl;
    static QString dj_pcid_url;
    static QString dj_login_url;
    static QString dj_register_url;
    static QString dj_download_url;
    static QString dj_downloadmore_url;
    static QString dj_dj_download_url;
    static QString dj_dj_qqlogin_url;
    static QString dj_dj_weixinlogin_url;
    static QString dj_collect_url;
    static QString dj_collect_add_url;
    static QString dj_collect_update_url;
    static QString dj_collect_delete_url;
    static QString dj_collect_clear_url;
    static QString dj_collect_music_url;
    static QString dj_collect_music_add_url;
    static QString dj_collect_music_move_url;
    static QString dj_collect_music_delete_url;
    static QString dj_sc_gedan_url;
    static QString dj_radio_image_url;
    static QString dj_dj_image_url;
    static QString dj_dj_image120_url;
    static QString dj_radio_sc_url;
    static QString dj_dj_upVote_url;
    static QString dj_dj_upRenQi_url;
    static QString dj_musicinfo_url;
    static QString dj_chunshaoinfo_url;
    static QString dj_dj_share_url;
    static QString dj_dj_comment_url;
    static QString dj_music_comment_url;
    static QString dj_music_comment_url_add;
    static QString dj_dj_upting_url;
    static QString dj_dj_ting_url;
    static QString dj_dj_message_url;
    static QString dj_dj_loadVote_url;
    static QString dj_dj_playLow_url;
    static QString dj_dj_playHigh_url;
    static QString dj_dj_affiliates_url;
    static QString dj_send_networkcard_url;

    // Recomputes every dj_ address (and the built-in media hosts) from the
    // "Service" group of the INI file and SONVI_SERVICE_BASE. Runs during
    // static initialisation and again in initVariables, before any worker
    // exists; tests call it after pointing the base at their fake service.
    static void initServiceAddresses();
    // Base address ("http://host:port", no trailing slash) of a host role:
    // "content", "update_mirror", "union", "member", "favourites", "image",
    // "score", "track_info", "comment", "listen", "feedback", and the web
    // pages' "help", "mobile", "user_image".
    static QString serviceBase(const QString &role);
    // The program-wide key of the text cipher ("Service/cipher_key", or
    // SONVI_CIPHER_KEY).
    static quint64 cipherKey();
    // Base addresses ("http://host:8080/") of the built-in media servers of a
    // list: 17 for LowPlay, 23 for HighPlay and HighDownload, none otherwise.
    static QStringList builtinMediaHosts(ServerListKind kind);

    // --- start-up -------------------------------------------------------------
    static void initVariables();
    // List font size and window ratio for a screen's logical DPI.
    static int fontSizeForDpi(int dpi);
    static float windowRatioForDpi(int dpi);
    static bool initDatabase();
    static void clearSystemUserInfo();
    static bool addDownloadItemAndTask(Entity_Music *music, QWidget *parent, QListWidget *list);

    // --- folder tree and backup -------------------------------------------------
    static void createFolders();
    static void backupDatabase();

    // --- reports to the service ---------------------------------------------------
    static QString sendErrorMessage(QString text);
    static QString sendAffiliates();
    static QString sendNetworkCard(QString pcid, QString exename);
    // Channel code of the installer's last line: a literal leading
    // "SonviSetup" and a literal trailing ".exe" are removed.
    static QString channelCodeFromLine(const QString &line);

    // --- media servers ----------------------------------------------------------
    static bool InsertServerPath();
    static QString getLowServerPath(int id);
    static QString getHighServerPath(int id);
    static QString getHighDownloadServerPath(int id);
    // Base address of the first server of a list whose range holds the id;
    // empty text when none does. Takes serverListLock.
    static QString lookupServer(ServerListKind kind, int id);
    static int serverListSize(ServerListKind kind);
    // Publishes five new lists at once (ownership passes here); the previous
    // lists are deleted once no reader can see them.
    static void replaceServerLists(QList<Entity_Server *> *low, QList<Entity_Server *> *high,
                                   QList<Entity_Server *> *lowNoLink, QList<Entity_Server *> *highNoLink,
                                   QList<Entity_Server *> *highDownload);
    // True when a deciphered server address may be stored: an http(s) base
    // address or a bare host name.
    static bool isAcceptableServerAddress(const QString &address);

    // --- play and download addresses ---------------------------------------------
    static QString getActualPlayUrl(QString path, int id);
    static QString getActualPlayUrl_X(QString path, int id);
    static QString getDownloadUrl(QString path, int quality, int id);
    static QString getDownloadUrl_X(QString path, int quality, int id);
    static QString getActualPlayUrl_NoEncry(QString path, int id);
    static QString getDownloadUrl_NoEncry(QString path, int quality, int id);
    static QString getLowServerPath_NoEncry(int id);
    static QString getHighServerPath_NoEncry(int id);
    static QString getDecryCodeHigh(QString code);
    static QString getDecryCodeLow(QString code);
};
